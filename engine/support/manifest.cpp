/*
 * Walks a folder tree and appends a line per regular file to the global ManifestFileList, with
 * paths relative to ManifestBaseFolder, so both globals must be set up before the first call.
 */
#include "engine/support/manifest.h"

#include <algorithm>
#include <vector>

#include "platform/base/escape.h"

namespace tsy {
namespace fs = std::filesystem;

fs::path ManifestBaseFolder;
std::string ManifestFileList;

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string AddBackslashIfDir(const std::string& path) {
  if (!path.empty() && path.back() != '/' && IsDirectory(path)) return path + "/";
  return path;
}

void AddFolderToFileList(const fs::path& folder) {
  std::error_code ec;
  if (!IsDirectory(folder)) return;
  std::vector<fs::path> files, folders;
  // A read error ends the loop, and the entries gathered until then are still listed.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code e2;
    if (entry.is_directory(e2)) {
      bool hidden = entry.path().filename().string().starts_with(".");
      // Skipping links keeps a link to a parent folder from causing endless recursion.
      if (!hidden && !entry.is_symlink(e2)) folders.push_back(entry.path());
    } else if (entry.is_regular_file(e2)) {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified; sorting makes the list repeatable.
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  for (const fs::path& file : files) {
    std::string relative = file.lexically_relative(ManifestBaseFolder).generic_string();
    ManifestFileList += "\r\n<file href=\"" + plx::Compression(relative, false) + "\"/>";
  }
  for (const fs::path& sub : folders) AddFolderToFileList(sub);
}

}  // namespace tsy
