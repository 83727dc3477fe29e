/*
 * Tests the path, folder and file helpers against real files in temporary folders. The path tests
 * work on text alone and need nothing on disk. The shell tests build a small library folder and
 * run copy, delete, move and rename on it, checking the returned code first and then what is left
 * on disk. Most helpers answer a problem with an empty text, false or a code, and the tests pin
 * those answers down.
 */
#include "authoring/core/file_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/base/paths.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Replaces what the file held. The stream is a temporary, so it is closed and the content written
// out before the next statement runs. The folder must already exist.
void Touch(const fs::path& p, const std::string& content = "x") {
  std::ofstream(p, std::ios::binary) << content;
}

TEST(AuthCoreFiles, GetFileNameFromPath) {
  // With no suffix given and the flag set, the name is cut at its first dot, so "file.name.xml"
  // becomes "file".
  EXPECT_EQ(GetFileNameFromPath("/dir/file.name.xml", "", true), "file");
  // A named suffix is matched in any letter case and only that part goes, leaving the inner dot.
  EXPECT_EQ(GetFileNameFromPath("/dir/file.name.xml", ".XML", false), "file.name");
  EXPECT_EQ(GetFileNameFromPath("/dir/.xml", ".xml", false), ".xml");  // equal to the suffix: kept
  EXPECT_EQ(GetFileNameFromPath("/dir/x", ".xml", false), "x");
  EXPECT_EQ(GetFileNameFromPath("C:\\dir\\file.xml"), "C:\\dir\\file.xml");  // not a separator
  EXPECT_EQ(GetFileNameFromPath("file.xml"), "file.xml");
  EXPECT_EQ(GetFileNameFromPath("/dir/"), "");
}

TEST(AuthCoreFiles, ParentAndSeparators) {
  EXPECT_EQ(GetParentFolder("/dir/file.xml"), "/dir/");
  EXPECT_EQ(GetParentFolder("file.xml"), "");
  // A file directly under the root gives an empty parent, not "/".
  EXPECT_EQ(GetParentFolder("/file.xml"), "");
  EXPECT_EQ(GetParentFolder(""), "");
  EXPECT_EQ(GetParentFolder("/a/b/"), "/a/b/");
  EXPECT_EQ(AddPathSeparator("/dir"), "/dir/");
  EXPECT_EQ(AddPathSeparator("/dir/"), "/dir/");
  EXPECT_EQ(AddPathSeparator(""), "");
  EXPECT_EQ(AddPathSeparator("http://host/x", true), "http://host/x/");
  // One call removes one separator, so "/a//" keeps its first; a lone "/" is left whole.
  EXPECT_EQ(RemoveTrailingBackslash("/a//"), "/a/");
  EXPECT_EQ(RemoveTrailingBackslash("/a"), "/a");
  EXPECT_EQ(RemoveTrailingBackslash(""), "");
  EXPECT_EQ(RemoveTrailingBackslash("/"), "/");
}

TEST(AuthCoreFiles, MakeDirTree) {
  plx::TempDir dir("tree");
  const std::string base = dir.path().string();
  MakeDirTree(base + "/a/b/c/");
  EXPECT_TRUE(fs::is_directory(base + "/a/b/c"));
  Touch(base + "/f");
  MakeDirTree(base + "/f/g");  // a file in the way: nothing made, nothing thrown
  EXPECT_TRUE(fs::is_regular_file(base + "/f"));
  EXPECT_FALSE(fs::exists(base + "/f/g"));
}

TEST(AuthCoreFiles, ShortTempAndSpecialFolders) {
  plx::TempDir dir("short");
  // An existing path comes back unchanged and a missing one as "", so the result doubles as a test
  // of existence.
  EXPECT_EQ(GetShortPath(dir.path().string()), dir.path().string());
  EXPECT_EQ(GetShortPath(dir.path().string() + "/missing"), "");
  const std::string temp = GetTempFolder();
  EXPECT_EQ(temp, plx::RunTempDir().string() + "/");

  ::setenv("XDG_DATA_HOME", "/data/home/", 1);
  // The variable decides the folder, and its trailing slash is dropped.
  EXPECT_EQ(GetSpecialFolderPath(kFolderCommonAppData), "/data/home");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", dir.path().c_str(), 1);
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // While HOME has no "Documents" folder, HOME itself is the answer; the lines below create it and
  // expect the answer to change.
  EXPECT_EQ(GetSpecialFolderPath(kFolderPersonal), dir.path().string());
  fs::create_directory(dir.path() / "Documents");
  EXPECT_EQ(GetSpecialFolderPath(kFolderPersonal), (dir.path() / "Documents").string());
  EXPECT_EQ(GetSpecialFolderPath(kFolderCommonAppData), (dir.path() / ".local/share").string());
  EXPECT_FALSE(GetSpecialFolderPath(kFolderCommonProgramFiles).empty());
  // An unknown folder number gives an empty text.
  EXPECT_EQ(GetSpecialFolderPath(999), "");
}

// A missing folder counts as empty, and so does one holding only a hidden file; a sub-folder makes
// it non-empty.
TEST(AuthCoreFiles, IsFolderEmpty) {
  plx::TempDir dir("empty");
  const std::string base = dir.path().string();
  EXPECT_TRUE(IsFolderEmpty(base + "/missing"));
  EXPECT_TRUE(IsFolderEmpty(base));
  Touch(dir.path() / ".hidden");
  EXPECT_TRUE(IsFolderEmpty(base));
  fs::create_directory(dir.path() / "sub");
  EXPECT_FALSE(IsFolderEmpty(base));
}

TEST(AuthCoreFiles, ShellCopyWholeLibraryFolder) {
  plx::TempDir dir("shell");
  const fs::path lib = dir.path() / "lib" / "Rock";
  fs::create_directories(lib / "art");
  Touch(lib / "playlist.xml", "<loop>true</loop>");
  Touch(lib / "song");
  Touch(lib / "art" / "cover.png");
  // None of this path's folders exist yet, so the copy has to create the whole chain.
  const fs::path copy = dir.path() / "project" / "objects" / "playlists" / "Rock";
  Touch(dir.path() / "stale", "old");
  // The pattern takes in sub-folders as well, so "art" arrives with its content.
  ASSERT_EQ(ShellFileOperation({(lib / "*.*").string()}, copy.string(), kFileOpCopy, false), 0);
  EXPECT_TRUE(fs::exists(copy / "playlist.xml"));
  EXPECT_TRUE(fs::exists(copy / "song"));  // "*.*" matches names without a dot
  EXPECT_TRUE(fs::exists(copy / "art" / "cover.png"));
  // Copying again overwrites silently.
  Touch(lib / "playlist.xml", "<loop>false</loop>");
  ASSERT_EQ(ShellFileOperation({(lib / "*.*").string()}, copy.string(), kFileOpCopy, false), 0);
  EXPECT_EQ(plx::ReadFileBytes(copy / "playlist.xml"), "<loop>false</loop>");

  // Deleting a folder's files only.
  ASSERT_EQ(ShellFileOperation({(copy / "*.*").string()}, "", kFileOpDelete, true), 0);
  EXPECT_FALSE(fs::exists(copy / "playlist.xml"));
  // With the last argument true, the same pattern spares sub-folders and their files.
  EXPECT_TRUE(fs::exists(copy / "art" / "cover.png"));

  // A source that matches nothing returns 2, whereas an empty source list or operation number 9
  // returns 87.
  EXPECT_EQ(ShellFileOperation({(dir.path() / "none" / "*.*").string()}, copy.string(),
                               kFileOpCopy, false), 2);
  EXPECT_EQ(ShellFileOperation({}, copy.string(), kFileOpCopy, false), 87);
  EXPECT_EQ(ShellFileOperation({(lib / "song").string()}, "", 9, false), 87);
}

TEST(AuthCoreFiles, ShellMoveAndRename) {
  plx::TempDir dir("shell");
  Touch(dir.path() / "a.wav");
  fs::create_directory(dir.path() / "dest");
  // The target is an existing folder, so the file moves into it under its own name.
  ASSERT_EQ(ShellFileOperation({(dir.path() / "a.wav").string()}, (dir.path() / "dest").string(),
                               kFileOpMove, false), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "a.wav"));
  EXPECT_TRUE(fs::exists(dir.path() / "dest" / "a.wav"));
  // Here the target does not exist, so the folder itself takes the new name and keeps its content.
  ASSERT_EQ(ShellFileOperation({(dir.path() / "dest").string()}, (dir.path() / "renamed").string(),
                               kFileOpRename, false), 0);
  EXPECT_TRUE(fs::exists(dir.path() / "renamed" / "a.wav"));
}

TEST(AuthCoreFiles, WholeTextFiles) {
  plx::TempDir dir("text");
  const std::string path = (dir.path() / "t.xml").string();
  // A missing file reads as "", just like the empty file at the end of this test, so the text
  // alone cannot tell them apart.
  EXPECT_EQ(GetTextFileContents(path), "");
  // The escaped bytes are UTF-8 for two characters outside ASCII, which must come back unchanged.
  ASSERT_TRUE(ExportToText("<x>caf\xC3\xA9 \xE2\x98\x83</x>", path, true));
  EXPECT_EQ(GetTextFileContents(path), "<x>caf\xC3\xA9 \xE2\x98\x83</x>");
  // A second export replaces the longer text and leaves nothing of it behind.
  ASSERT_TRUE(ExportToText("new", path, false));
  EXPECT_EQ(GetTextFileContents(path), "new");
  // The parent folder is not created for the caller; the export just returns false.
  EXPECT_FALSE(ExportToText("x", (dir.path() / "no" / "t.xml").string(), false));
  ASSERT_TRUE(ExportToText("", path, false));
  EXPECT_EQ(GetTextFileContents(path), "");
}

}  // namespace
}  // namespace authoring
