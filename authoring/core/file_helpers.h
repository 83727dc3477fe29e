// Path, file and folder helpers of the dialogs program.
//
// Paths are native POSIX paths: the separator these routines split at and add
// is "/". A backslash is an ordinary character here (Windows-style paths from
// data are converted at the edge, see plx::ToPosixSeparators). Folder paths
// "with separator" end in "/"; no routine adds or removes more than one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace authoring {

// The part after the last "/"; cut before its first "." when strip_extension;
// then, when suffix is not empty, shorter than that part and ends it (ASCII
// case-insensitive), the suffix is cut off.
//   ("/dir/file.name.xml", "", true) -> "file";  (.., ".XML", false) -> "file.name"
std::string GetFileNameFromPath(std::string_view path, std::string_view suffix = {},
                                bool strip_extension = false);

// The path up to and including its last "/" ("/dir/file.xml" -> "/dir/"); a
// "/" in the first position alone does not count, so "file.xml" and
// "/file.xml" give "".
std::string GetParentFolder(std::string_view path);

// Appends the separator unless the path already ends with it; "" stays "".
// url_slash asks for "/" as in a URL; the native separator is "/" as well,
// so both forms give the same result here.
std::string AddPathSeparator(std::string_view path, bool url_slash = false);

// Removes one trailing "/" ("/a//" -> "/a/"); the root "/" is kept.
std::string RemoveTrailingBackslash(std::string_view path);

// Creates the folder and every missing parent. Errors are ignored: when a file
// stands in the way nothing is created and nothing is reported.
void MakeDirTree(std::string_view folder);

// There are no short (8.3) names here: the path itself when it exists, "" when not.
std::string GetShortPath(std::string_view path);

// The run's temporary folder with a trailing "/" ("" when it cannot be made).
std::string GetTempFolder();

// Folder identifiers the program asks for.
inline constexpr std::int32_t kFolderPersonal = 5;           // the user's documents
inline constexpr std::int32_t kFolderCommonAppData = 35;     // shared application data
inline constexpr std::int32_t kFolderCommonProgramFiles = 43;

// The folder for an identifier, without trailing "/"; "" for an unknown one.
//   5:  $XDG_DOCUMENTS_DIR, else ~/Documents when it exists, else $HOME
//   35: $XDG_DATA_HOME, else ~/.local/share
//   43: the installation prefix (the programs' folder's parent)
std::string GetSpecialFolderPath(std::int32_t folder_id);

// True when the folder lists no entries; hidden entries (names starting with
// ".") do not count; a missing folder counts as empty.
bool IsFolderEmpty(std::string_view folder);

// Shell-style file operations on a list of sources; the last component of a
// source may hold the wildcards "*" and "?" ("*.*" matches every name).
inline constexpr std::int32_t kFileOpMove = 1;
inline constexpr std::int32_t kFileOpCopy = 2;
inline constexpr std::int32_t kFileOpDelete = 3;
inline constexpr std::int32_t kFileOpRename = 4;
// Copy and move put the sources into the folder target (made when missing),
// replacing what is there, folders with their contents; rename gives the one
// source the name target. files_only: wildcards match files, not folders.
// Silent, no questions. Result 0 on success; 2 when a source is missing or a
// wildcard matched nothing; 5 when a step failed; 87 for a bad request.
std::int32_t ShellFileOperation(const std::vector<std::string>& sources, std::string_view target,
                                std::int32_t operation, bool files_only);

// The most a dialog reads of a text file (a card, a package's description, a
// playlist): a file that reports a size of 0 and never ends (/proc) is
// read no further.
inline constexpr std::uint64_t kMostDialogTextBytes = std::uint64_t{16} << 20;

// The whole text file (UTF-16 with a byte-order mark, or ANSI), at most
// max_bytes; "" when it is missing, unreadable or larger.
std::string GetTextFileContents(std::string_view path,
                                std::uint64_t max_bytes = kMostDialogTextBytes);
// Writes the text unchanged as UTF-16LE with a byte-order mark (unicode) or
// ANSI, atomically; true on success. The old file stays when writing fails.
bool ExportToText(std::string_view text, std::string_view path, bool unicode);

}  // namespace authoring
