/*
 * Covers the list of files written into a manifest, some path checks, and the opening of pages in
 * a browser. AddFolderToFileList works on two globals: hrefs are relative to ManifestBaseFolder,
 * and entries are appended to ManifestFileList, so the fixture resets both before each test. The
 * browser tests hand in a FakeProcessRunner, which records command lines and plays back prepared
 * results, so they can check the exact arguments.
 */
#include "engine/support/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include <fstream>

#include "engine/support/browser.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/process/fake_process.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ManifestBaseFolder = root();
    ManifestFileList.clear();
  }
  void Put(const std::string& rel) {
    // Opening a file for writing does not make its folders, so they are made first.
    fs::create_directories((root() / rel).parent_path());
    std::ofstream(root() / rel) << "x";
  }
  fs::path root() const { return dir_.path() / "Pub"; }

  plx::TempDir dir_{"manifest"};
};

TEST_F(ManifestTest, FilesFirstThenSubfoldersSortedDepthFirst) {
  for (const char* f : {"data/swf/slide2.swf", "data/presentation.xml", "data/swf/slide1.swf",
                        "data/b/z.png", "data/a.txt", "player/player.swf"})
    Put(f);
  // Sorting applies inside one call. The player entry leads because its folder was added first,
  // and within data the plain files come before b and swf.
  AddFolderToFileList(root() / "player");
  AddFolderToFileList(root() / "data");
  EXPECT_EQ(ManifestFileList,
            "\r\n<file href=\"player/player.swf\"/>"
            "\r\n<file href=\"data/a.txt\"/>"
            "\r\n<file href=\"data/presentation.xml\"/>"
            "\r\n<file href=\"data/b/z.png\"/>"
            "\r\n<file href=\"data/swf/slide1.swf\"/>"
            "\r\n<file href=\"data/swf/slide2.swf\"/>");
}

TEST_F(ManifestTest, NamesAreEscapedAndDotFoldersSkipped) {
  Put("data/q&a.pdf");
  Put("data/<tag> \"x\".png");
  // A leading dot hides folders, not files: .keep is listed while .svn is skipped with its
  // content.
  Put("data/.keep");
  Put("data/.svn/entries");
  fs::create_directories(dir_.path() / "elsewhere");
  std::ofstream(dir_.path() / "elsewhere" / "secret.txt") << "x";
  // The link leads to a folder outside the root that holds a file. Neither the link nor secret.txt
  // may appear in the list.
  fs::create_directory_symlink(dir_.path() / "elsewhere", root() / "data" / "link");
  // The trailing slash must not show up as a double slash in the hrefs.
  AddFolderToFileList(root() / "data/");
  EXPECT_EQ(ManifestFileList,
            "\r\n<file href=\"data/.keep\"/>"
            "\r\n<file href=\"data/&lt;tag&gt; &quot;x&quot;.png\"/>"
            "\r\n<file href=\"data/q&amp;a.pdf\"/>");
}

TEST_F(ManifestTest, NotAFolderListsNothing) {
  Put("file.txt");
  AddFolderToFileList(root() / "missing");
  AddFolderToFileList(root() / "file.txt");
  EXPECT_EQ(ManifestFileList, "");
}

TEST_F(ManifestTest, FolderTests) {
  Put("data/x.txt");
  EXPECT_TRUE(IsDirectory(root() / "data"));
  EXPECT_FALSE(IsDirectory(root() / "data/x.txt"));
  EXPECT_FALSE(IsDirectory(root() / "nothing"));
  std::string data = (root() / "data").string();
  // The separator added is "/", in spite of the method's name. It is added once and only to an
  // existing folder, so files and empty text come back unchanged.
  EXPECT_EQ(AddBackslashIfDir(data), data + "/");
  EXPECT_EQ(AddBackslashIfDir(data + "/"), data + "/");
  EXPECT_EQ(AddBackslashIfDir(data + "/x.txt"), data + "/x.txt");
  EXPECT_EQ(AddBackslashIfDir(""), "");
}

TEST(BrowserTest, TempHtmlFileTakesTheFirstFreeNumber) {
  fs::path folder;
  std::string name;
  GetTempHtmlFile("htm", folder, name);
  EXPECT_EQ(folder, plx::RunTempDir());
  EXPECT_EQ(name, "tmp0.htm");
  // Writing tmp0.htm uses up that number, so the next call moves on to tmp1.htm. The extension may
  // be given with or without its dot.
  std::ofstream(folder / name) << "";
  GetTempHtmlFile(".htm", folder, name);
  EXPECT_EQ(name, "tmp1.htm");
  // The run's temporary folder is shared by the tests of this process, so a leftover tmp0.htm
  // would shift their numbering.
  fs::remove(folder / "tmp0.htm");
}

TEST(BrowserTest, OpensPagesWithTheDesktopOpener) {
  plx::FakeProcessRunner runner;
  EXPECT_TRUE(OpenInBrowser(0, "/out/My Deck/player.html", runner));
  // xdg-open would take a leading dash for an option, so the name is passed as "./-rf.html".
  EXPECT_TRUE(OpenInBrowser(0, "-rf.html", runner));
  // Stops the test here if a call is missing, since the next line indexes into the list.
  ASSERT_EQ(runner.Calls().size(), 2u);
  EXPECT_TRUE(runner.Calls()[0].started) << "started, not waited for";
  EXPECT_THAT(runner.CommandLines(),
              ElementsAre(ElementsAre("xdg-open", "/out/My Deck/player.html"), ElementsAre("xdg-open", "./-rf.html")));
  runner.QueueResult(plx::NotFoundResult("xdg-open"));
  EXPECT_FALSE(OpenInBrowser(0, "x.html", runner));
}

TEST(BrowserTest, FindsTheDefaultBrowserEntry) {
  plx::FakeProcessRunner runner;
  // Plays both xdg-mime queries: one from a file to its type, one from the type to the browser
  // entry. Other requests end with exit code 4.
  runner.SetHandler([](const plx::ProcessRequest& r) {
    if (r.argv.size() == 4 && r.argv[2] == "filetype") return plx::ExitedWith(0, "text/html\n");
    if (r.argv.size() == 4 && r.argv[3] == "text/html") return plx::ExitedWith(0, "firefox-esr.desktop\n");
    return plx::ExitedWith(4);
  });
  EXPECT_EQ(FindDefaultBrowser("htm", runner), "firefox-esr.desktop");
  EXPECT_EQ(FindDefaultBrowser(".XHT", runner), "firefox-esr.desktop");
  // "htm" is looked up directly as text/html with one command. ".XHT" needs two, first the type of
  // a file and then the entry for that type, which makes three.
  ASSERT_EQ(runner.CommandLines().size(), 3u);
  EXPECT_EQ(runner.CommandLines()[1][2], "filetype");
  EXPECT_THAT(runner.CommandLines()[0], ElementsAre("xdg-mime", "query", "default", "text/html"));

  plx::FakeProcessRunner missing;
  // When xdg-mime is not installed, the answer is empty text.
  missing.QueueResult(plx::NotFoundResult("xdg-mime"));
  EXPECT_EQ(FindDefaultBrowser("htm", missing), "");
}

}  // namespace
}  // namespace tsy
