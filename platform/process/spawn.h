// Starting a program that lives beside its caller (the playback server, the
// narration editor) and is watched by it, rather than run to its end by the
// runner: posix_spawn with the child's signals as a new program has them.
#pragma once

#include <spawn.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/result.h"

namespace plx {

// Starts program with args (args[0] is the name the program sees) and the
// caller's environment; in the child nothing is blocked and every signal has
// its default action, whatever the caller blocks or ignores. actions (may be
// nullptr) sets up its descriptors. The child's pid, or why it could not start.
Result<pid_t> SpawnChild(const std::filesystem::path& program, std::vector<std::string> args,
                         const posix_spawn_file_actions_t* actions);

// A child that lives beside its caller: started by SpawnChild and watched
// through a pidfd, which becomes readable when the child ends (a caller's
// event loop may wait on it). End reaps it; a child still running when the
// object goes away is ended as End(kill, 0 ms) would.
class WatchedChild {
 public:
  // How a child ended: its wait status and resource use.
  struct Ended {
    int status = 0;
    rusage usage{};
  };

  // Starts the child and opens its pidfd; fails when either cannot be done
  // (a child that started but cannot be watched is ended first).
  static Result<WatchedChild> Start(const std::filesystem::path& program,
                                    std::vector<std::string> args,
                                    const posix_spawn_file_actions_t* actions);
  WatchedChild() = default;
  WatchedChild(WatchedChild&& other) noexcept;
  WatchedChild& operator=(WatchedChild&& other) noexcept;
  ~WatchedChild();

  // 0 when no child runs (never started, or reaped).
  pid_t Pid() const { return pid_; }
  // Readable once the child has ended; -1 when no child runs.
  int PidFd() const { return pidfd_; }
  // Waits at most timeout (negative: without limit) for the child's end;
  // true when it has ended.
  bool WaitEnd(std::chrono::milliseconds timeout) const;
  // Sends signal first (0: none), gives the child grace to end, sends
  // SIGKILL if it has not, and reaps it. nullopt when no child runs or the
  // reaping failed.
  std::optional<Ended> End(int signal, std::chrono::milliseconds grace);

 private:
  WatchedChild(pid_t pid, int pidfd) : pid_(pid), pidfd_(pidfd) {}
  pid_t pid_ = 0;
  int pidfd_ = -1;
};

}  // namespace plx
