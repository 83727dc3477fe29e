#include "PlayDll/file_policy.h"

#include <climits>
#include <cstdlib>

namespace playdll {

namespace fs = std::filesystem;

namespace {

// The folder with its links followed; empty when it is not an absolute path
// of an existing folder.
fs::path RealFolder(const std::string& folder) {
  if (folder.empty()) return {};
  const fs::path p(folder);
  if (!p.is_absolute()) return {};
  std::error_code ec;
  fs::path real = fs::canonical(p, ec);
  if (ec || !fs::is_directory(real, ec)) return {};
  return real;
}

bool PlainAbsolute(const fs::path& p) {
  if (!p.is_absolute() || !p.has_filename()) return false;
  for (const fs::path& part : p.relative_path())
    if (part == "." || part == ".." || part.empty()) return false;
  return true;
}

bool Beneath(const fs::path& file, const fs::path& folder) {
  const fs::path rel = file.lexically_relative(folder);
  return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

}  // namespace

void FilePolicy::SetWorkFolder(const std::string& folder) { work_ = RealFolder(folder); }

void FilePolicy::AllowFolder(const std::string& folder) {
  fs::path real = RealFolder(folder);
  if (!real.empty()) allowed_.push_back(std::move(real));
}

plx::Result<std::string> FilePolicy::Check(const audio::BlockListEntry& entry) const {
  if (entry.Kind == 5) return entry.FileName;
  const fs::path name(entry.FileName);
  if (!PlainAbsolute(name)) return plx::Failure{"not a plain absolute path: " + entry.FileName};
  std::error_code ec;
  // The file as it leads (links followed); a file not there yet is judged by
  // its folder, and fails when it is read.
  fs::path real = fs::canonical(name, ec);
  if (ec) {
    const fs::path folder = fs::canonical(name.parent_path(), ec);
    if (ec) return plx::Failure{"no such folder: " + name.parent_path().string()};
    real = folder / name.filename();
  }
  const bool inWork = !work_.empty() && real.parent_path() == work_;
  bool allowed = inWork;
  if (!allowed && entry.Kind == 4)
    for (const fs::path& folder : allowed_)
      if (Beneath(real, folder)) allowed = true;
  if (!allowed)
    return plx::Failure{(entry.Kind == 3 ? "a block file outside the work folder: "
                                         : "an audio file outside the work folder and the "
                                           "project's tracks: ") +
                        entry.FileName};
  return real.string();
}

}  // namespace playdll
