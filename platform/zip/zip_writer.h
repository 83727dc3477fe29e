// The zip writer of our zip program tsy-compress: adds files to a zip archive
// (created when missing).
//
//   tsy-compress [-r] ARCHIVE ITEM... [-x PATTERN...]
//
// ITEM is a file, a folder, "." or a wildcard pattern in its last component
// ("*.*", "proj/webobject_slide_*"), relative to the working folder; "\" counts
// as a separator as "/" does. Each entry is stored under the relative path by
// which it was reached ("." stores the folder's content without an enclosing
// folder). -r descends into folders. -x leaves out entries whose stored path
// matches one of the patterns, ignoring letter case ("*" also matches "/").
// A symbolic link is stored as a link (the entry holds the link's target text,
// its external attributes the link's mode) and never followed. A stored name
// that would hold "\" (a file name that has one) or a ".." component is
// refused, as is anything but a regular file, folder or link; each entry keeps
// its own permission bits.
// An ARCHIVE path that does not end in ".zip" stands for that path + ".zip";
// an existing archive is added to, entries of the same name are replaced.
// The program never asks anything; failures give a non-zero exit code and a
// message on standard error. The archive is written whole or not at all.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace plx::zip {

// Exit codes.
inline constexpr int kOk = 0;
inline constexpr int kUsage = 2;
inline constexpr int kNothingToDo = 12;
inline constexpr int kArchiveFailed = 15;
inline constexpr int kInputUnreadable = 18;

struct Options {
  bool recurse = false;
  std::string archive;
  std::vector<std::string> items;  // one or more
  std::vector<std::string> exclude;
};

// nullopt (with a message on err) when the arguments do not fit the usage.
std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::ostream& err);

// Wildcard match as the Windows file system does it, ignoring ASCII letter
// case: "*" any run, "?" one character, and a pattern ending in ".*" also
// matches names without an extension ("*.*" matches every name).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// The archive path the program writes: ".zip" added when missing, relative
// paths taken from working_dir.
std::filesystem::path ArchivePath(std::string_view archive, const std::filesystem::path& working_dir);

// The whole program: returns its exit code.
int Run(const std::vector<std::string>& args, const std::filesystem::path& working_dir,
        std::ostream& out, std::ostream& err);

}  // namespace plx::zip
