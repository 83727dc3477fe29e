// The runner every outside program goes through: an argument vector (never a
// shell), an explicit working folder, captured output, an exit code and a time
// limit after which the program and every process descending from it are
// killed.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string_view>
#include <string>
#include <utility>
#include <vector>

namespace plx {

struct ProcessRequest {
  // argv[0] is the program: a path, or a bare name looked up in PATH.
  std::vector<std::string> argv;
  // Folder the program starts in; empty keeps the caller's current folder.
  std::filesystem::path workingDir;
  // Variables added to (or replacing those of) the caller's environment.
  std::vector<std::pair<std::string, std::string>> env;
  // Text written to the program's standard input, which is then closed.
  // Without it the program reads an empty standard input (/dev/null).
  std::optional<std::string> stdinText;
  // Zero means no limit.
  std::chrono::milliseconds timeLimit{0};
  // Standard error goes into the same pipe as standard output, so `out` holds
  // both in the order they were written and `err` stays empty.
  bool mergeErrorIntoOutput = false;
};

enum class ProcessStatus {
  Exited,       // ran to its end; exitCode holds its code
  Signaled,     // ended by a signal it did not ask for; signal holds it
  TimedOut,     // killed with all its descendants when the time limit passed
  NotFound,     // no such program (or not executable as named)
  StartFailed,  // could not be started for another reason; see error
  Started,      // Start only: the program runs on on its own
};

struct ProcessResult {
  ProcessStatus status = ProcessStatus::StartFailed;
  int exitCode = -1;
  int signal = 0;
  int pid = 0;
  std::string out;    // everything written to standard output
  std::string err;    // everything written to standard error
  std::string error;  // why it did not run, for NotFound / StartFailed

  // Ran to its end with exit code 0.
  bool Succeeded() const { return status == ProcessStatus::Exited && exitCode == 0; }
};

const char* ToString(ProcessStatus status);

// Splits a command line given as one text (as the system's outside command
// lines come) into an argument vector, by the usual rules of such command
// lines: blanks and TABs separate arguments; double quotes group; 2n
// backslashes before a quote give n backslashes and the quote groups, 2n+1
// give n backslashes and a literal quote; other backslashes are literal; ""
// inside quotes is a literal quote. The program name (the first argument)
// ends at the first blank outside quotes and takes no backslash escapes.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Runs the program to its end (or its time limit) and returns what it did.
  virtual ProcessResult Run(const ProcessRequest& request) = 0;
  // Starts a program that runs on by itself (e.g. xdg-open for a page): its
  // standard streams go to /dev/null and nobody waits for it. The result is
  // Started, NotFound or StartFailed; the time limit and stdin are ignored.
  virtual ProcessResult Start(const ProcessRequest& request) = 0;
};

// Runs programs with posix_spawn in their own process group. At its first use
// it makes the process a child subreaper (PR_SET_CHILD_SUBREAPER), so that
// what a program leaves behind stays our child: the time limit kills the
// program's whole tree, sessions of their own included, and reaps it. What a
// program that ended by itself left in its process group (Run) or session
// (Start) is reaped when it ends. Only such known descendants are ever
// reaped: other children of the process keep their exit status.
class LinuxProcessRunner final : public ProcessRunner {
 public:
  ProcessResult Run(const ProcessRequest& request) override;
  ProcessResult Start(const ProcessRequest& request) override;
};

// The runner code uses unless it was handed one: a LinuxProcessRunner until
// SetDefaultProcessRunner installs another. Returns the previous one.
ProcessRunner& DefaultProcessRunner();
ProcessRunner* SetDefaultProcessRunner(ProcessRunner* runner);

// Installs a runner as the default for the life of the scope (tests).
class ScopedDefaultProcessRunner {
 public:
  explicit ScopedDefaultProcessRunner(ProcessRunner& runner)
      : previous_(SetDefaultProcessRunner(&runner)) {}
  ~ScopedDefaultProcessRunner() { SetDefaultProcessRunner(previous_); }
  ScopedDefaultProcessRunner(const ScopedDefaultProcessRunner&) = delete;
  ScopedDefaultProcessRunner& operator=(const ScopedDefaultProcessRunner&) = delete;

 private:
  ProcessRunner* previous_;
};

}  // namespace plx
