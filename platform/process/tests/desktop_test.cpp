/*
 * Checks what reaches xdg-open when a file or web address is opened on the desktop, and what must
 * stay out of traces and command lines. A FakeProcessRunner stands in for the real one, recording
 * command lines and answering from queued results. The tests also change process-wide state, the
 * trace tap and XDG_RUNTIME_DIR, and put it back before their first fatal assertion.
 */
#include "platform/process/desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/process/fake_process.h"

namespace plx {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

TEST(DesktopOpener, StartsTheOpenerWithTheTargetAsOneArgument) {
  FakeProcessRunner runner;
  EXPECT_TRUE(OpenOnDesktop("/out/My Deck/player.html", runner));
  // A leading "-" would make xdg-open read the file name as options, so "./" is expected in front.
  EXPECT_TRUE(OpenOnDesktop("-rf.html", runner));
  ASSERT_EQ(runner.Calls().size(), 2u);
  EXPECT_TRUE(runner.Calls()[0].started) << "started, not waited for";
  EXPECT_THAT(runner.CommandLines(),
              ElementsAre(ElementsAre("xdg-open", "/out/My Deck/player.html"),
                          ElementsAre("xdg-open", "./-rf.html")));
  runner.QueueResult(NotFoundResult("xdg-open"));
  EXPECT_FALSE(OpenOnDesktop("x.html", runner));
}

TEST(DesktopOpener, AnAddressQueryIsPassedOnButNeverTraced) {
  std::vector<std::string> lines;
  SetTraceTap([&](std::string_view, std::string_view fields) { lines.emplace_back(fields); });
  FakeProcessRunner runner;
  EXPECT_TRUE(OpenOnDesktop("https://p.example/Portal/TokenLogin.aspx?Token=SECRET", runner));
  // The tap holds a reference to lines, so it has to go before lines does; an ASSERT that failed
  // earlier would return with it still installed.
  SetTraceTap({});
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
TEST(DesktopOpener, AnAddressWithASecretGoesThroughAPrivatePage) {
  TempDir run("browser");
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_RUNTIME_DIR", run.path().c_str(), 1);
  FakeProcessRunner runner;
  const std::string address = "https://p.example/Portal/TokenLogin.aspx?Token=SECRET&D=%2Fx\"y";
  const bool opened = OpenSecretAddressOnDesktop(address, runner);
  // Restored before any ASSERT can return early and leave later tests with a deleted folder.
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
  const std::string html = ReadFileBytes(page).value_or("");
  const std::size_t at = html.find("content=\"0;url=");
  ASSERT_NE(at, std::string::npos) << html;
  std::string target;
  // The 15 skips the search text itself. Each character must be a decimal reference: "&#104;" adds
  // "h" and moves i past the ";". The quote inside the address is encoded too, so a bare quote
  // marks the end of the attribute.
  for (std::size_t i = at + 15; i < html.size() && html[i] != '"';) {
    const std::size_t end = html.find(';', i);
    ASSERT_EQ(html.compare(i, 2, "&#"), 0) << html;
    target += static_cast<char>(std::stoi(html.substr(i + 2, end - i - 2)));
    i = end + 1;
  }
  EXPECT_EQ(target, address);
}

}  // namespace
}  // namespace plx
