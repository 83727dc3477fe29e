#include "platform/process/spawn.h"

#include <signal.h>

#include <cstring>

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

}  // namespace plx
