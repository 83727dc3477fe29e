// The files a publication takes in from what tags name: attachments, web
// folders, movies, presenter cards.
//
// They are the author's to publish, so they are copied, but only regular
// files and folders: a symbolic link is neither followed nor copied, and a
// FIFO or device is refused. A web folder that is "/", the home folder, one
// that holds the run's staging folder or lies inside it is refused whole. Every source
// copied is traced.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace tsy {

// True for a regular file that is not a symbolic link.
bool IsPlainFile(const std::filesystem::path& file);
// True for a folder that is not a symbolic link.
bool IsPlainFolder(const std::filesystem::path& folder);

// Copies a regular file (not a link) over to, atomically; to's folder is made.
plx::Status CopyPlainFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies the folder's regular files and subfolders into to (made when
// missing), links left out; refuses the folders named above, a folder inside
// the staging folder and one that holds to. staging: the run's staging folder.
plx::Status CopyPlainFolder(const std::filesystem::path& from, const std::filesystem::path& to,
                            const std::filesystem::path& staging);

// The file name of a path from a tag, which may be a Windows path: the part
// after the last "\" or "/", made one safe path component; "" when nothing
// usable is left.
std::string TagFileName(std::string_view path);

// A path from a tag as a local path: a Windows path keeps only what follows
// its drive letter, with "/" separators ("C:\site" stays unusable here and
// gives "/site"); a POSIX path is kept.
std::filesystem::path TagPath(std::string_view path);

// The names files get in one folder of the publication during a run: a
// source keeps the name it got first; a second source that wants a name
// already given gets stem + "-2", "-3" … + its last extension.
class PublishedNames {
 public:
  std::string NameFor(const std::filesystem::path& source, std::string_view wanted);

 private:
  std::map<std::filesystem::path, std::string> bySource_;
  std::set<std::string> taken_;
};

}  // namespace tsy
