/*
 * Splits and joins POSIX paths as text, finds well-known folders through environment variables,
 * and runs shell-style file operations on std::filesystem. Filesystem calls take an error_code, so
 * an ordinary failure becomes an empty string, a trace or a result code. ShellFileOperation turns
 * each source into a list of entries with Expand and then deletes them or copies them one by one
 * with CopyEntry; a move is a copy followed by a removal. Rename bypasses that route and acts on
 * one literal name.
 */
#include "authoring/core/file_helpers.h"

#include <fnmatch.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kOk = 0;
constexpr std::int32_t kNotFound = 2;
constexpr std::int32_t kFailed = 5;
constexpr std::int32_t kBadRequest = 87;

// Only "*" and "?" make a pattern, so a name such as "a[1].txt" is looked up literally.
bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The entries a source names: itself, or the matches of its wildcard pattern.
std::vector<fs::path> Expand(const std::string& source, bool files_only) {
  const fs::path p(source);
  const std::string pattern = p.filename().string();
  if (!HasWildcard(pattern)) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // entry and can be deleted.
    if (fs::exists(fs::symlink_status(p, ec))) return {p};
    return {};
  }
  // "*.*" means every name, with or without a dot.
  const std::string glob = pattern == "*.*" ? "*" : pattern;
  // Matches are gathered before the caller acts on them, so deleting or moving does not disturb
  // the directory being listed.
  std::vector<fs::path> out;
  std::error_code ec;
  // A bare pattern such as "*.xml" has no parent path, and an empty path cannot be listed, so the
  // current folder stands in.
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  // An error while opening or advancing ends the loop; a folder that cannot be opened gives an
  // empty list, which the caller reports as not found.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // With flags 0 a "*" also matches a leading dot, so hidden names are included; letter case
    // counts.
    if (fnmatch(glob.c_str(), name.c_str(), 0) != 0) continue;
    std::error_code sec;
    if (files_only && it->is_directory(sec)) continue;
    out.push_back(it->path());
  }
  return out;
}

bool CopyEntry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  if (fs::is_directory(from, ec)) {
    // An existing target folder is merged into: files of the same name are replaced, and others
    // already there stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
  } else {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  }
  return !ec;
}

}  // namespace

std::string GetFileNameFromPath(std::string_view path, std::string_view suffix,
                                bool strip_extension) {
  std::string_view rest = path;
  if (const auto slash = rest.rfind('/'); slash != std::string_view::npos) {
    rest.remove_prefix(slash + 1);
  }
  if (strip_extension) {
    // The cut is at the first dot, so a name that starts with a dot becomes empty.
    if (const auto dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  }
  // The strict size test keeps a name that is nothing but the suffix: ".xml" with suffix ".xml"
  // stays ".xml".
  if (!suffix.empty() && suffix.size() < rest.size() && plx::EndsWithNoCase(rest, suffix)) {
    rest.remove_suffix(suffix.size());
  }
  return std::string(rest);
}

// A path that already ends in "/" comes back whole: "/dir/sub/" gives "/dir/sub/". Calling this on
// its own result therefore does not climb further.
std::string GetParentFolder(std::string_view path) {
  if (path.size() < 2) return {};
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return {};
  return std::string(path.substr(0, slash + 1));
}

std::string AddPathSeparator(std::string_view path, bool /*url_slash*/) {
  if (path.empty()) return {};
  std::string out(path);
  if (out.back() != '/') out += '/';
  return out;
}

std::string RemoveTrailingBackslash(std::string_view path) {
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

void MakeDirTree(std::string_view folder) {
  const std::string path = RemoveTrailingBackslash(folder);
  if (path.empty()) return;
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) plx::Trace("MakeDirTree: cannot create ", path, ec.message());
}

std::string GetShortPath(std::string_view path) {
  std::error_code ec;
  if (path.empty() || !fs::exists(fs::path(path), ec)) return {};
  return std::string(path);
}

std::string GetTempFolder() {
  try {
    return AddPathSeparator(plx::RunTempDir().string());
  } catch (...) {
    return {};
  }
}

std::string GetSpecialFolderPath(std::int32_t folder_id) {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    // Only an absolute value counts; an unset, empty or relative variable is treated as missing
    // and leads to the next fallback.
    return v != nullptr && *v == '/' ? std::string(v) : std::string();
  };
  const std::string home = env("HOME");
  std::error_code ec;
  switch (folder_id) {
    case kFolderPersonal: {
      if (std::string docs = env("XDG_DOCUMENTS_DIR"); !docs.empty()) return RemoveTrailingBackslash(docs);
      if (home.empty()) return {};
      const fs::path docs = fs::path(home) / "Documents";
      return fs::is_directory(docs, ec) ? docs.string() : RemoveTrailingBackslash(home);
    }
    case kFolderCommonAppData: {
      if (std::string data = env("XDG_DATA_HOME"); !data.empty()) return RemoveTrailingBackslash(data);
      return home.empty() ? std::string() : (fs::path(home) / ".local" / "share").string();
    }
    case kFolderCommonProgramFiles:
      return plx::ProgramDir().parent_path().string();
    default:
      return {};
  }
}

bool IsFolderEmpty(std::string_view folder) {
  std::error_code ec;
  for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->path().filename().string().starts_with('.')) return false;
  }
  return true;
}

// One source's failure does not stop the others, and the last problem sets the result: if the
// first source cannot be deleted (5) and the second is missing (2), the call returns 2.
std::int32_t ShellFileOperation(const std::vector<std::string>& sources, std::string_view target,
                                std::int32_t operation, bool files_only) {
  try {
    // The range test relies on the operation codes being consecutive, from move (1) to rename (4).
    if (sources.empty() || operation < kFileOpMove || operation > kFileOpRename) return kBadRequest;
    std::error_code ec;
    if (operation == kFileOpRename) {
      if (sources.size() != 1 || target.empty() || HasWildcard(sources[0])) return kBadRequest;
      if (!fs::exists(fs::symlink_status(sources[0], ec))) return kNotFound;
      // The target is the full new path here, not a folder to put the source into. A rename cannot
      // cross file systems, so that case returns kFailed.
      fs::rename(sources[0], fs::path(target), ec);
      return ec ? kFailed : kOk;
    }
    std::int32_t result = kOk;
    for (const auto& source : sources) {
      const auto entries = Expand(source, files_only);
      if (entries.empty()) {
        result = kNotFound;
        continue;
      }
      if (operation == kFileOpDelete) {
        for (const auto& e : entries) {
          // A link is removed itself, not what it points to. Each call resets ec, so an earlier
          // failure is not counted again.
          fs::remove_all(e, ec);
          if (ec) result = kFailed;
        }
        continue;
      }
      if (target.empty()) return kBadRequest;
      const fs::path dest(target);
      fs::create_directories(dest, ec);
      // The folder itself is tested rather than the outcome of creating it, so a target that
      // already exists is accepted.
      if (!fs::is_directory(dest, ec)) return kFailed;
      for (const auto& e : entries) {
        const fs::path to = dest / e.filename();
        if (!CopyEntry(e, to)) {
          result = kFailed;
          continue;
        }
        // The source is removed only after its copy succeeded. When the removal fails, the copy
        // stays in the target and the result is kFailed.
        if (operation == kFileOpMove) {
          fs::remove_all(e, ec);
          if (ec) result = kFailed;
        }
      }
    }
    return result;
  } catch (...) {
    return kFailed;
  }
}

std::string GetTextFileContents(std::string_view path, std::uint64_t max_bytes) {
  return plx::GetTextFileContents(fs::path(path), max_bytes);
}

bool ExportToText(std::string_view text, std::string_view path, bool unicode) {
  return plx::ExportToText(text, fs::path(path), unicode);
}

}  // namespace authoring
