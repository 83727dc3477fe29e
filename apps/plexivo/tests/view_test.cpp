// `plexivo view` as a user runs it: what it refuses, the address it prints,
// and that a launched server stops by itself when nobody asks it for pages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

plx::ProcessResult View(const fs::path& dir, std::vector<std::string> args) {
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "view"};
  r.argv.insert(r.argv.end(), args.begin(), args.end());
  r.workingDir = dir;
  // Generous: a busy machine starts the program slowly. A server that did not
  // stop by itself would be killed at the limit and fail Succeeded().
  r.timeLimit = std::chrono::seconds(90);
  return plx::LinuxProcessRunner().Run(r);
}

struct Folder {
  Folder() {
    fs::create_directories(root.path() / "Deck" / "data");
    std::ofstream(root.path() / "Deck" / "player.html") << "<html></html>";
    std::ofstream(root.path() / "Deck" / "launcher.html") << "<html></html>";
  }
  plx::TempDir root;
};

TEST(PlexivoView, RefusesWhatItCannotServe) {
  Folder f;
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {{}, 2, "which folder?"},
      {{"Deck", "--page"}, 2, "--page needs a value"},
      {{"Deck", "--idle", "soon"}, 2, "--idle is a number of seconds"},
      {{"Deck", "--port", "80"}, 2, "unknown argument --port"},
      {{"Nowhere"}, 1, "Nowhere is not a folder"},
      {{"Deck/data"}, 1, "has no page player.html"},
      {{"Deck", "--page", "../Deck/player.html"}, 1, "has no page"},
      {{"Deck", "--page", "/etc/passwd"}, 1, "has no page"},
      {{"Deck", "--page", "data"}, 1, "has no page"},
  };
  for (const auto& c : cases) {
    const auto r = View(f.root.path(), c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << ::testing::PrintToString(c.args);
    EXPECT_THAT(r.err, HasSubstr(c.says)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << ::testing::PrintToString(c.args);
  }
}

TEST(PlexivoView, PrintsThePageAddressAndStopsWhenIdle) {
  Folder f;
  const std::regex loopback(R"(http://127\.0\.0\.1:[0-9]+/([a-z_.]+)\n)");
  const struct {
    std::vector<std::string> args;
    const char* page;
  } cases[] = {
      {{"Deck"}, "player.html"},
      {{"Deck/launcher.html"}, "launcher.html"},
      {{"Deck", "--page", "launcher.html"}, "launcher.html"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--no-open", "--idle", "1"});
    const auto r = View(f.root.path(), args);
    EXPECT_TRUE(r.Succeeded()) << plx::ToString(r.status) << " " << r.err;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m, loopback)) << r.out;
    EXPECT_EQ(m[1], c.page);
    EXPECT_THAT(r.err, HasSubstr("serving " + (f.root.path() / "Deck").string()));
    EXPECT_THAT(r.err, HasSubstr("no request for 1 seconds; stopped"));
  }
}

// The folder's root leads the browser to the page, and the icon a browser
// asks for by itself is no error. The desktop's opener is a stand-in on PATH
// that asks the server what a browser asks first.
TEST(PlexivoView, TheRootLeadsToThePageAndTheIconIsNoError) {
  Folder f;
  const fs::path bin = f.root.path() / "bin";
  const fs::path answers = f.root.path() / "answers.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/usr/bin/env python3\n"
                                     "import http.client, sys, urllib.parse\n"
                                     "u = urllib.parse.urlparse(sys.argv[1])\n"
                                     "with open(" << ("'" + answers.string() + "'") << ", 'w') as out:\n"
                                     "    for path in ['/', '/favicon.ico']:\n"
                                     "        c = http.client.HTTPConnection(u.hostname, u.port)\n"
                                     "        c.request('GET', path)\n"
                                     "        r = c.getresponse()\n"
                                     "        out.write('%s %d %s\\n' % (path, r.status, r.getheader('Location') or ''))\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  plx::ProcessRequest r;
  // The idle stop ends the run once the stand-in is done; it is long enough
  // for the stand-in's interpreter to start on a busy machine.
  r.argv = {PLEXIVO_BIN, "view", "Deck", "--page", "launcher.html", "--idle", "15"};
  r.workingDir = f.root.path();
  const char* path = std::getenv("PATH");
  r.env = {{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}};
  r.timeLimit = std::chrono::seconds(90);
  const auto ran = plx::LinuxProcessRunner().Run(r);
  EXPECT_TRUE(ran.Succeeded()) << ran.err;
  std::ifstream in(answers);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "/ 302 /launcher.html\n/favicon.ico 204 \n") << ran.err;
}

TEST(PlexivoView, HelpSaysHowToUseIt) {
  Folder f;
  const auto r = View(f.root.path(), {"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(r.out, HasSubstr("plexivo view FOLDER"));
  EXPECT_THAT(r.out, HasSubstr("--no-open"));
}

}  // namespace
