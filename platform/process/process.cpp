/*
 * Turns a request into a child process through posix_spawnp and reports how it fared. Prepare
 * checks the request and builds the argument and environment arrays, SpawnSetup describes the
 * child's descriptors, folder and signals, and ReportSpawnError sorts start failures. Run then
 * feeds input, collects output and watches the time limit in one poll loop, and reaps the child
 * before it returns. Start sends the streams to /dev/null and leaves the reaping to a detached
 * thread. SplitCommandLine stands apart from this path, and the default runner is one atomic
 * pointer shared by the whole process.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/base/openfile.h"
#include "platform/process/descendants.h"

extern char** environ;

namespace plx {
namespace {

using Clock = std::chrono::steady_clock;

// After the program itself has ended, output still held open by programs it
// left behind is read for this long at most.
constexpr std::chrono::milliseconds kDrainGrace{2000};

struct Pipe {
  UniqueFd read, write;
};

bool MakePipe(Pipe& p) {
  int fds[2];
  // Close-on-exec is set as the pipe is made, so a program started by another thread at that
  // moment cannot inherit an end and hold the stream open. The dup2 actions give the child its own
  // plain copies.
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  p.read = UniqueFd(fds[0]);
  p.write = UniqueFd(fds[1]);
  return true;
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Everything posix_spawn needs, checked and owned.
struct SpawnPlan {
  std::string program;
  std::vector<std::string> argStore, envStore;
  // These point into the strings of argStore and envStore, so neither store may change once the
  // pointers are taken, and the plan must outlive the spawn call.
  std::vector<char*> argv, envp;
  std::string error;
};

bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

bool Prepare(const ProcessRequest& request, SpawnPlan& plan) {
  if (request.argv.empty() || request.argv[0].empty()) {
    plan.error = "no program given";
    return false;
  }
  for (const auto& arg : request.argv) {
    if (HasNul(arg)) {
      plan.error = "argument contains a NUL character";
      return false;
    }
  }
  plan.argStore = request.argv;
  // A relative path with a separator names a file relative to the caller's
  // folder, not the working folder the program starts in.
  plan.program = request.argv[0];
  // With the caller in /home and the working folder /tmp, "bin/x" becomes "/home/bin/x"; a bare
  // "x" is left for the PATH search. argv[0] keeps the text as given.
  if (plan.program.find('/') != std::string::npos && plan.program[0] != '/') {
    std::error_code ec;
    plan.program = std::filesystem::absolute(plan.program, ec).string();
  }
  if (!request.workingDir.empty()) {
    std::error_code ec;
    // Checked here because a missing folder would otherwise come back from the spawn as ENOENT and
    // be reported as a missing program.
    if (!std::filesystem::is_directory(request.workingDir, ec)) {
      plan.error = "working folder not found: " + request.workingDir.string();
      return false;
    }
  }
  for (const auto& [name, value] : request.env) {
    // A name "A=B" with the value "c" would yield "A=B=c", which the child reads as A set to
    // "B=c".
    if (name.empty() || name.find('=') != std::string::npos || HasNul(name) || HasNul(value)) {
      plan.error = "invalid environment variable name: " + name;
      return false;
    }
  }
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::string_view name = entry.substr(0, entry.find('='));
    bool replaced = std::any_of(request.env.begin(), request.env.end(),
                                [&](const auto& kv) { return kv.first == name; });
    if (!replaced) plan.envStore.emplace_back(entry);
  }
  for (const auto& [name, value] : request.env) plan.envStore.push_back(name + "=" + value);
  // Pointers are taken only now that both stores are full, since growth could move the strings;
  // each array ends in a null pointer, as exec requires.
  for (auto& a : plan.argStore) plan.argv.push_back(a.data());
  plan.argv.push_back(nullptr);
  for (auto& e : plan.envStore) plan.envp.push_back(e.data());
  plan.envp.push_back(nullptr);
  return true;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attr);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Standard streams, working folder, no inherited descriptors, default
  // signal handling, and a process group (or session) of its own.
  void Configure(int in, int out, int err, const std::filesystem::path& dir, bool newSession) {
    ::posix_spawn_file_actions_adddup2(&actions, in, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out, 1);
    ::posix_spawn_file_actions_adddup2(&actions, err, 2);
    // Actions run in the child in the order added: the streams are in place before everything from
    // descriptor 3 up is closed, and the folder change leaves the caller's own folder alone.
    if (!dir.empty()) ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // The caller's blocked and ignored signals would otherwise carry over into the program,
    // including the SIGPIPE that Run blocks around the spawn.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // Either way the child's pid also becomes the id of its new group or session, and the reaping
    // of leftovers starts from that pid.
    if (newSession) {
      flags |= POSIX_SPAWN_SETSID;
    } else {
      flags |= POSIX_SPAWN_SETPGROUP;
      ::posix_spawnattr_setpgroup(&attr, 0);
    }
    ::posix_spawnattr_setflags(&attr, flags);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

void ReportSpawnError(int rc, const SpawnPlan& plan, ProcessResult& result) {
  if (rc == ENOENT || rc == ENOTDIR) {
    result.status = ProcessStatus::NotFound;
    result.error = "program not found: " + plan.argStore[0];
  } else {
    result.status = ProcessStatus::StartFailed;
    result.error = "cannot start " + plan.argStore[0] + ": " + ErrnoText(rc);
  }
}

// Blocks SIGPIPE on this thread while the program's standard input is being
// written, and swallows one raised by a program that closed it early.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigset_t pipeSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already pending is not ours; the destructor then leaves it pending
    // instead of swallowing it.
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old_);
  }
  ~SigpipeGuard() {
    if (!wasPending_) {
      sigset_t pipeSet;
      sigemptyset(&pipeSet);
      sigaddset(&pipeSet, SIGPIPE);
      const timespec zero{0, 0};
      // Must come before the old mask is restored, or the pending signal could be delivered at
      // that moment. The zero timeout makes the call fail once none is left.
      while (sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t old_;
  bool wasPending_ = false;
};

// Not negative, since poll takes a negative timeout as no limit; a moment already past gives 0.
// The upper bound keeps long limits within int, and Run checks the clock again after each poll.
int MillisUntil(Clock::time_point when) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; false once the stream has ended.
bool Drain(UniqueFd& fd, std::string& into) {
  std::array<char, 65536> buf;
  // Loops until the pipe is empty, so the descriptor must be non-blocking. End of stream and
  // unexpected errors both close fd, which takes it out of Run's poll set and its loop condition.
  for (;;) {
    ssize_t n = ::read(fd.get(), buf.data(), buf.size());
    if (n > 0) {
      into.append(buf.data(), static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    fd.reset();
    return false;
  }
}

std::atomic<ProcessRunner*> gDefaultRunner{nullptr};

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
  std::vector<std::string> args;
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && isBlank(line[i])) ++i;
  };
  skipBlanks();
  if (i == line.size()) return args;

  // The program name: quotes group, backslashes are path separators.
  std::string program;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (isBlank(c) && !quoted) {
      break;
    } else {
      program += c;
    }
  }
  args.push_back(std::move(program));

  for (;;) {
    skipBlanks();
    if (i == line.size()) break;
    // An argument made of just two quotes is kept as an empty string; an unclosed quote runs to
    // the end of the line.
    std::string arg;
    quoted = false;
    while (i < line.size() && (quoted || !isBlank(line[i]))) {
      char c = line[i];
      if (c == '\\') {
        // Three backslashes and a quote give one backslash and a literal quote. Four give two
        // backslashes, and the quote is left at i for the next pass, where it opens or closes a
        // group.
        size_t n = 0;
        while (i < line.size() && line[i] == '\\') ++n, ++i;
        if (i < line.size() && line[i] == '"') {
          arg.append(n / 2, '\\');
          if (n % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(n, '\\');
        }
      } else if (c == '"') {
        if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(std::move(arg));
  }
  return args;
}

const char* ToString(ProcessStatus status) {
  switch (status) {
    case ProcessStatus::Exited: return "exited";
    case ProcessStatus::Signaled: return "signaled";
    case ProcessStatus::TimedOut: return "timed out";
    case ProcessStatus::NotFound: return "not found";
    case ProcessStatus::StartFailed: return "start failed";
    case ProcessStatus::Started: return "started";
  }
  return "?";
}

ProcessResult LinuxProcessRunner::Run(const ProcessRequest& request) {
  process_detail::BecomeSubreaper();
  ProcessResult result;
  SpawnPlan plan;
  if (!Prepare(request, plan)) {
    result.error = plan.error;
    return result;
  }
  Pipe in, out, err;
  UniqueFd devNull;
  if (request.stdinText) {
    if (!MakePipe(in)) {
      result.error = "cannot make a pipe: " + ErrnoText(errno);
      return result;
    }
  } else {
    devNull = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  }
  if (!MakePipe(out) || !MakePipe(err) || (!request.stdinText && !devNull)) {
    result.error = "cannot make a pipe: " + ErrnoText(errno);
    return result;
  }

  SigpipeGuard sigpipe;
  pid_t pid = 0;
  {
    SpawnSetup setup;
    setup.Configure(request.stdinText ? in.read.get() : devNull.get(), out.write.get(),
                    request.mergeErrorIntoOutput ? out.write.get() : err.write.get(), request.workingDir,
                    false);
    int rc = ::posix_spawnp(&pid, plan.program.c_str(), &setup.actions, &setup.attr,
                            plan.argv.data(), plan.envp.data());
    if (rc != 0) {
      ReportSpawnError(rc, plan, result);
      return result;
    }
  }
  result.pid = pid;
  // The child has its own copies. While the parent kept a write end, the reads would not see the
  // end of the stream; with the read end of stdin closed, writing to a program that closed its
  // input fails with EPIPE. With merged streams nothing holds err's write end, so err ends at
  // once.
  in.read.reset();
  out.write.reset();
  err.write.reset();
  devNull.reset();

  // If no pidfd can be had, the loop below wakes at least every 20 ms and asks waitid instead.
  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  SetNonBlocking(out.read.get());
  SetNonBlocking(err.read.get());
  std::string_view toWrite;
  if (request.stdinText) {
    toWrite = *request.stdinText;
    SetNonBlocking(in.write.get());
    if (toWrite.empty()) in.write.reset();
  }

  const bool limited = request.timeLimit.count() > 0;
  const Clock::time_point deadline = Clock::now() + request.timeLimit;
  Clock::time_point graceEnd{};
  bool reaped = false, timedOut = false;
  int waitStatus = 0;

  std::vector<process_detail::Descendant> killed;

  // Looks without reaping first: what the program left behind is collected
  // while its pid still names its process group.
  auto tryReap = [&] {
    siginfo_t info{};
    int r;
    do r = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    while (r < 0 && errno == EINTR);
    if (r != 0 || info.si_pid != pid) return;
    // After a time-out the descendants are already listed in killed, which goes to ReapKilled at
    // the end.
    if (!timedOut) process_detail::ReapLeftoversLater(pid);
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
    graceEnd = Clock::now() + kDrainGrace;
    pidfd.reset();
  };

  // Ends once the child is reaped and both output streams have ended, or when the grace period is
  // over. Unsent input does not keep it going.
  while (!reaped || out.read || err.read) {
    int timeout = -1;
    // The limit applies to the program itself; once it has ended (and its
    // process id may be reused) only the grace period for its output remains.
    if (limited && !timedOut && !reaped) {
      if (Clock::now() >= deadline) {
        // The loop goes on after the kill to reap the child and read its last output; timedOut
        // keeps this branch from running twice.
        killed = process_detail::KillDescendants(pid);
        timedOut = true;
      } else {
        timeout = MillisUntil(deadline);
      }
    }
    if (reaped) {
      if (Clock::now() >= graceEnd) break;
      int left = MillisUntil(graceEnd);
      timeout = timeout < 0 ? left : std::min(timeout, left);
    } else if (!pidfd) {
      timeout = timeout < 0 ? 20 : std::min(timeout, 20);
    }

    std::array<pollfd, 4> fds{};
    nfds_t n = 0;
    auto add = [&](const UniqueFd& fd, short events) -> pollfd* {
      if (!fd) return nullptr;
      fds[n] = pollfd{fd.get(), events, 0};
      return &fds[n++];
    };
    pollfd* pOut = add(out.read, POLLIN);
    pollfd* pErr = add(err.read, POLLIN);
    pollfd* pIn = add(in.write, POLLOUT);
    pollfd* pPid = reaped ? nullptr : add(pidfd, POLLIN);
    int ready = ::poll(fds.data(), n, timeout);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) {
      if (!reaped && !pidfd) tryReap();
      continue;
    }
    if (pOut && pOut->revents) Drain(out.read, result.out);
    if (pErr && pErr->revents) Drain(err.read, result.err);
    if (pIn && pIn->revents) {
      // Input is sent in pieces as the pipe takes them, between reads, so a program blocked on
      // full output cannot deadlock with us. If 65536 of 100000 bytes go in, 34464 remain. Closing
      // after the last byte signals the end of input; a write error such as EPIPE drops the rest
      // without failing the run.
      ssize_t w = ::write(in.write.get(), toWrite.data(), toWrite.size());
      if (w > 0) toWrite.remove_prefix(static_cast<size_t>(w));
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || toWrite.empty()) in.write.reset();
    }
    if ((pPid && pPid->revents) || (!reaped && !pidfd)) tryReap();
  }
  in.write.reset();
  out.read.reset();
  err.read.reset();
  if (!reaped) {
    // Left the loop with the program still running: only when poll itself
    // failed. Do not leave it behind.
    std::vector<process_detail::Descendant> more = process_detail::KillDescendants(pid);
    std::move(more.begin(), more.end(), std::back_inserter(killed));
    while (::waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
  }
  process_detail::ReapKilled(std::move(killed), kDrainGrace);

  if (timedOut) {
    // The time-out wins over the wait status; signal is 0 if the program exited by itself before
    // the kill reached it.
    result.status = ProcessStatus::TimedOut;
    result.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    result.error = "time limit of " + std::to_string(request.timeLimit.count()) + " ms passed";
  } else if (WIFEXITED(waitStatus)) {
    result.status = ProcessStatus::Exited;
    result.exitCode = WEXITSTATUS(waitStatus);
  } else {
    result.status = ProcessStatus::Signaled;
    result.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  }
  return result;
}

ProcessResult LinuxProcessRunner::Start(const ProcessRequest& request) {
  process_detail::BecomeSubreaper();
  ProcessResult result;
  SpawnPlan plan;
  if (!Prepare(request, plan)) {
    result.error = plan.error;
    return result;
  }
  UniqueFd nullIn(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  UniqueFd nullOut(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  if (!nullIn || !nullOut) {
    result.error = "cannot open /dev/null: " + ErrnoText(errno);
    return result;
  }
  pid_t pid = 0;
  SpawnSetup setup;
  setup.Configure(nullIn.get(), nullOut.get(), nullOut.get(), request.workingDir, true);
  int rc = ::posix_spawnp(&pid, plan.program.c_str(), &setup.actions, &setup.attr,
                          plan.argv.data(), plan.envp.data());
  if (rc != 0) {
    ReportSpawnError(rc, plan, result);
    return result;
  }
  // Collect its exit status whenever it ends, so it leaves no zombie, and
  // then that of what it left in its session.
  std::thread([pid] {
    siginfo_t info{};
    // WNOWAIT leaves the ended child a zombie, so its pid, and with it the session id, is not
    // reused before ReapLeftoversLater is called. The thread holds just the pid, so it does not
    // depend on the runner or the request.
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    process_detail::ReapLeftoversLater(pid);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  result.status = ProcessStatus::Started;
  result.pid = pid;
  return result;
}

ProcessRunner& DefaultProcessRunner() {
  static LinuxProcessRunner linuxRunner;
  ProcessRunner* runner = gDefaultRunner.load();
  return runner ? *runner : linuxRunner;
}

// Returns null when none was installed; passing that null back brings the built-in runner into use
// again, as ScopedDefaultProcessRunner does when the outermost scope ends.
ProcessRunner* SetDefaultProcessRunner(ProcessRunner* runner) { return gDefaultRunner.exchange(runner); }

}  // namespace plx
