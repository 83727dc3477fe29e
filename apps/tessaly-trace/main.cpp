// tessaly-trace: prints the trace lines the programs send, one line per message.
//
//   tessaly-trace [--socket PATH] [--raw] [--count N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "apps/tessaly-trace/viewer.h"

namespace {

// Set by OnSignal; ViewerSocket::Receive looks at it between waits.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop.store(true); }

int Usage() {
  std::cerr << "usage: tessaly-trace [--socket PATH] [--raw] [--count N]\n"
               "  Prints every trace line the programs send, one per line (TAB shown as \\t).\n"
               "  PATH defaults to $PLX_TRACE_SOCKET, else $XDG_RUNTIME_DIR/tessaly-trace.sock.\n"
               "  --raw    print the lines as they come (converted to UTF-8 only)\n"
               "  --count  stop after N lines\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // May be empty when no environment variable gives a path; the ViewerSocket constructor then
  // reports that.
  std::string path = tessaly_trace::DefaultSocketPath();
  bool raw = false;
  // Negative means no limit. The parser refuses negative input, so this value can only come from
  // here.
  long count = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // As the last word, --socket has no value, fails this test and ends in Usage; --count behaves
    // the same.
    if (arg == "--socket" && i + 1 < argc) {
      path = argv[++i];
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--count" && i + 1 < argc) {
      char* end = nullptr;
      count = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || count < 0) return Usage();
    } else {
      return Usage();
    }
  }

  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // Without this, a reader that closes the pipe would kill the program on the next write, and the
  // socket file would stay behind.
  std::signal(SIGPIPE, SIG_IGN);

  tessaly_trace::ViewerSocket socket(path);
  if (!socket.ok()) {
    std::cerr << "tessaly-trace: " << socket.error() << "\n";
    return 1;
  }
  std::cerr << "tessaly-trace: listening on " << socket.path() << "\n";
  // With --count 0 the socket is bound but the loop ends before it receives anything.
  for (long n = 0; count < 0 || n < count; ++n) {
    const auto message = socket.Receive(g_stop);
    if (!message) break;
    // endl flushes each line, so a pipe or log shows it immediately.
    std::cout << tessaly_trace::FormatMessage(*message, raw) << std::endl;
  }
  return 0;  // the socket file is removed by ~ViewerSocket
}
