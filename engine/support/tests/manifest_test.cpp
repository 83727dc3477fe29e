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
  Put("data/.keep");
  Put("data/.svn/entries");
  fs::create_directories(dir_.path() / "elsewhere");
  std::ofstream(dir_.path() / "elsewhere" / "secret.txt") << "x";
  fs::create_directory_symlink(dir_.path() / "elsewhere", root() / "data" / "link");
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
  std::ofstream(folder / name) << "";
  GetTempHtmlFile(".htm", folder, name);
  EXPECT_EQ(name, "tmp1.htm");
  fs::remove(folder / "tmp0.htm");
}

TEST(BrowserTest, OpensPagesWithTheDesktopOpener) {
  plx::FakeProcessRunner runner;
  EXPECT_TRUE(OpenInBrowser(0, "/out/My Deck/player.html", runner));
  EXPECT_TRUE(OpenInBrowser(0, "-rf.html", runner));
  ASSERT_EQ(runner.Calls().size(), 2u);
  EXPECT_TRUE(runner.Calls()[0].started) << "started, not waited for";
  EXPECT_THAT(runner.CommandLines(),
              ElementsAre(ElementsAre("xdg-open", "/out/My Deck/player.html"), ElementsAre("xdg-open", "./-rf.html")));
  runner.QueueResult(plx::NotFoundResult("xdg-open"));
  EXPECT_FALSE(OpenInBrowser(0, "x.html", runner));
}

TEST(BrowserTest, AnAddressQueryIsPassedOnButNeverTraced) {
  std::vector<std::string> lines;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) { lines.emplace_back(fields); });
  plx::FakeProcessRunner runner;
  EXPECT_TRUE(OpenInBrowser(0, "https://p.example/Portal/TokenLogin.aspx?Token=SECRET", runner));
  plx::SetTraceTap({});
  EXPECT_THAT(runner.CommandLines(),
              ElementsAre(ElementsAre("xdg-open",
                                      "https://p.example/Portal/TokenLogin.aspx?Token=SECRET")));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("TokenLogin.aspx?..."), std::string::npos) << lines[0];
}

// A sign-in address reaches the browser through a 0600 page in the user's
// private folder that sends it on: the command line others can list names
// the page, never the token.
TEST(BrowserTest, AnAddressWithASecretGoesThroughAPrivatePage) {
  plx::TempDir run("browser");
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  plx::FakeProcessRunner runner;
  const std::string address = "https://p.example/Portal/TokenLogin.aspx?Token=SECRET&D=%2Fx\"y";
  const bool opened = OpenSecretAddressInBrowser(address, runner);
  if (old) {
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
  ASSERT_TRUE(opened);
  ASSERT_EQ(runner.CommandLines().size(), 1u);
  const std::vector<std::string> argv = runner.CommandLines()[0];
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[0], "xdg-open");
  for (const std::string& a : argv) EXPECT_EQ(a.find("SECRET"), std::string::npos) << a;
  const fs::path page = argv[1];
  EXPECT_EQ(page.parent_path(), run.path() / "tessaly-plexivo");
  struct stat st {};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(page.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The page sends the browser on to the address, as a browser reads it.
  const std::string html = plx::ReadFileBytes(page).value_or("");
  const std::size_t at = html.find("content=\"0;url=");
  ASSERT_NE(at, std::string::npos) << html;
  std::string target;
  for (std::size_t i = at + 15; i < html.size() && html[i] != '"';) {
    const std::size_t end = html.find(';', i);
    ASSERT_EQ(html.compare(i, 2, "&#"), 0) << html;
    target += static_cast<char>(std::stoi(html.substr(i + 2, end - i - 2)));
    i = end + 1;
  }
  EXPECT_EQ(target, address);
}

TEST(BrowserTest, FindsTheDefaultBrowserEntry) {
  plx::FakeProcessRunner runner;
  runner.SetHandler([](const plx::ProcessRequest& r) {
    if (r.argv.size() == 4 && r.argv[2] == "filetype") return plx::ExitedWith(0, "text/html\n");
    if (r.argv.size() == 4 && r.argv[3] == "text/html") return plx::ExitedWith(0, "firefox-esr.desktop\n");
    return plx::ExitedWith(4);
  });
  EXPECT_EQ(FindDefaultBrowser("htm", runner), "firefox-esr.desktop");
  EXPECT_EQ(FindDefaultBrowser(".XHT", runner), "firefox-esr.desktop");
  ASSERT_EQ(runner.CommandLines().size(), 3u);
  EXPECT_EQ(runner.CommandLines()[1][2], "filetype");
  EXPECT_THAT(runner.CommandLines()[0], ElementsAre("xdg-mime", "query", "default", "text/html"));

  plx::FakeProcessRunner missing;
  missing.QueueResult(plx::NotFoundResult("xdg-mime"));
  EXPECT_EQ(FindDefaultBrowser("htm", missing), "");
}

}  // namespace
}  // namespace tsy
