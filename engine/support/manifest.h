// The manifest file lister: every file below a folder as a file-reference line
// of a package manifest, with its path relative to the publication's root.
//
//   tsy::ManifestBaseFolder = root;          // the publication's root folder
//   tsy::ManifestFileList.clear();
//   tsy::AddFolderToFileList(root / "player");
//   tsy::AddFolderToFileList(root / "data");
//   // ManifestFileList: "\r\n<file href=\"data/presentation.xml\"/>\r\n..."
//
// A line is CR LF, then <file href="PATH"/> with PATH relative to the root,
// "/" separated and escaped for XML ("q&a.pdf" gives "q&amp;a.pdf"). Each
// folder's files come first, in sorted order, then its sub-folders, sorted,
// depth first; folders whose name begins with "." are not walked (files whose
// name begins with "." are listed), and links to folders are not followed.
#pragma once

#include <filesystem>
#include <string>

namespace tsy {

// The publication's root; cut from the front of every listed path.
extern std::filesystem::path ManifestBaseFolder;
// The lines gathered so far; the lister only appends.
extern std::string ManifestFileList;

// True when path names an existing folder.
bool IsDirectory(const std::filesystem::path& path);
// The path with a trailing separator when it names a folder that lacks one.
std::string AddBackslashIfDir(const std::string& path);
// Appends the lines of every file below folder; a path that is not a folder
// adds nothing.
void AddFolderToFileList(const std::filesystem::path& folder);

}  // namespace tsy
