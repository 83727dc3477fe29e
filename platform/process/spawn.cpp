/*
 * Starts a child, follows it through a pidfd and reaps it. WatchedChild::Start wraps the pid from
 * SpawnChild in an object whose assignment and destructor both rest on End; a pid_ above 0 marks a
 * child that is still to be reaped.
 */
#include "platform/process/spawn.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

extern char** environ;

namespace plx {

Result<pid_t> SpawnChild(const std::filesystem::path& program, std::vector<std::string> args,
                         const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, program.c_str(), actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return Failure{"cannot start " + program.string() + ": " + std::strerror(err)};
  return pid;
}

Result<WatchedChild> WatchedChild::Start(const std::filesystem::path& program,
                                         std::vector<std::string> args,
                                         const posix_spawn_file_actions_t* actions) {
  const Result<pid_t> pid = SpawnChild(program, std::move(args), actions);
  if (!pid) return Failure{pid.Reason()};
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, *pid, 0));
  WatchedChild child(*pid, pidfd);
  if (pidfd < 0) {
    // Read before End, whose own calls could overwrite errno. With no pidfd, WaitEnd reports the
    // child as still running, so End kills it at once and wait4 blocks until it is gone.
    const std::string why = std::strerror(errno);
    child.End(SIGKILL, std::chrono::milliseconds(0));
    return Failure{program.string() + " cannot be watched: " + why};
  }
  return child;
}

WatchedChild::WatchedChild(WatchedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), pidfd_(std::exchange(other.pidfd_, -1)) {}

WatchedChild& WatchedChild::operator=(WatchedChild&& other) noexcept {
  if (this != &other) {
    // The child held so far is killed and reaped first, or its pid and pidfd would be lost. The
    // moved-from object keeps 0 and -1, which End ignores.
    End(SIGKILL, std::chrono::milliseconds(0));
    pid_ = std::exchange(other.pid_, 0);
    pidfd_ = std::exchange(other.pidfd_, -1);
  }
  return *this;
}

WatchedChild::~WatchedChild() { End(SIGKILL, std::chrono::milliseconds(0)); }

bool WatchedChild::WaitEnd(std::chrono::milliseconds timeout) const {
  if (pidfd_ < 0) return pid_ <= 0;
  pollfd p{pidfd_, POLLIN, 0};
  int n = 0;
  do n = ::poll(&p, 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
  while (n < 0 && errno == EINTR);
  return n > 0;
}

std::optional<WatchedChild::Ended> WatchedChild::End(int signal, std::chrono::milliseconds grace) {
  if (pid_ <= 0) return std::nullopt;
  if (signal != 0 && !WaitEnd(std::chrono::milliseconds(0))) ::kill(pid_, signal);
  // An ended child keeps its pid until it is reaped, so signals are sent before wait4 and not
  // after it.
  if (!WaitEnd(grace)) ::kill(pid_, SIGKILL);
  Ended ended;
  pid_t got = 0;
  do got = ::wait4(pid_, &ended.status, 0, &ended.usage);
  while (got < 0 && errno == EINTR);
  // Cleared even when wait4 failed, so a later End returns at once and does not signal a pid that
  // may belong to another process.
  pid_ = 0;
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  if (got <= 0) return std::nullopt;
  return ended;
}

}  // namespace plx
