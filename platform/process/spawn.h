// Starting a program that lives beside its caller (the playback server, the
// narration editor) and is watched by it, rather than run to its end by the
// runner: posix_spawn with the child's signals as a new program has them.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <filesystem>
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

}  // namespace plx
