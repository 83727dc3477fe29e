// A stand-in for the narration editor process in the caller's tests. It edits
// nothing: it records how it was started and ends as its project file's first
// word says.
//
//   exit N        ends at once with code N
//   signal        ends by SIGKILL
//   wait          waits for SIGUSR1 (ends with 0) or SIGTERM (ends with 0)
//   stubborn      as wait, but ignores SIGTERM
//   anything else as wait (a real project file starts with "[Project]")
//
// Into $CALLER_STANDIN_DIR it writes "argv" (one argument per line), "pid",
// then "ready" once its signal handling is set up, and "terminated" when
// SIGTERM ended it.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

volatile sig_atomic_t gSignal = 0;

void OnSignal(int signal) { gSignal = signal; }

std::string Dir() {
  const char* dir = std::getenv("CALLER_STANDIN_DIR");
  return dir ? dir : ".";
}

void Write(const std::string& name, const std::string& text) {
  std::ofstream(Dir() + "/" + name + ".tmp") << text;
  std::rename((Dir() + "/" + name + ".tmp").c_str(), (Dir() + "/" + name).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string args;
  for (int i = 0; i < argc; ++i) args += std::string(argv[i]) + "\n";
  Write("argv", args);
  Write("pid", std::to_string(::getpid()));

  std::string mode = "exit";
  int code = 0;
  if (argc > 1) {
    std::ifstream project(argv[1]);
    project >> mode >> code;
  }
  if (mode == "exit") return code;
  if (mode == "signal") ::raise(SIGKILL);

  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGUSR1);
  sigaddset(&block, SIGTERM);
  sigprocmask(SIG_BLOCK, &block, &old);
  struct sigaction a {};
  a.sa_handler = OnSignal;
  sigaction(SIGUSR1, &a, nullptr);
  if (mode == "stubborn") {
    a.sa_handler = SIG_IGN;
  }
  sigaction(SIGTERM, &a, nullptr);
  Write("ready", "1");
  while (gSignal == 0) sigsuspend(&old);
  if (gSignal == SIGTERM) Write("terminated", "1");
  return 0;
}
