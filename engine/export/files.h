// The files a publication takes in from what tags name: attachments, web
// folders, movies, presenter cards.
//
// They are copied by the one routine for tag-named files, CopyTaggedFile and
// CopyTaggedFolder (engine/support/tag_files.h), which says what it refuses.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include <optional>

#include "platform/base/result.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// True for a regular file that is not a symbolic link.
bool IsPlainFile(const std::filesystem::path& file);
// True for a folder that is not a symbolic link.
bool IsPlainFolder(const std::filesystem::path& folder);
// Why the file cannot be read as the plain file it is named as ("" when it
// can): it is missing, a symbolic link (to a file or to nothing), a folder,
// FIFO or device, or it cannot be opened for reading.
std::string PlainFileRefusal(const std::filesystem::path& file);

// The file name of a path from a tag, which may be a Windows path: the part
// after the last "\" or "/", made one safe path component; "" when nothing
// usable is left.
std::string TagFileName(std::string_view path);

// A path from a tag as a local path: a Windows path keeps only what follows
// its drive letter, with "/" separators ("C:\site" stays unusable here and
// gives "/site"); a POSIX path is kept.
std::filesystem::path TagPath(std::string_view path);

// True when a web object's address names a local web folder: a drive-letter
// path ("D:\site") or an absolute path here ("/srv/site"); any other address
// (a web address, a "repository://" link, a network path "\\server\share"
// or "//server/share") is not one.
bool IsLocalFolderAddress(std::string_view address);

// The file an inserted movie is published from: the path the wizard gave
// (SWF_MOVIE_PATH) while it is there and the copy rules take it, else its
// copy in the project folder, named copyName when the wizard gave it a name
// of its own (SWF_MOVIE_COPY), else the movie's file name. nullopt when
// neither is there.
struct MovieSource {
  std::filesystem::path file;
  std::string name;      // the file name from the tag
  bool ownPath = false;  // found at the tag's path, not as the project copy
};
std::optional<MovieSource> ResolveMovie(ppt::Slide& slide, const std::string& path,
                                        const std::string& copyName);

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
