// The plexivo program as a user runs it: exit codes, --help, progress on a
// pipe, the published folder and the page it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/paths.h"
#include "platform/process/process.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct Plexivo {
  Plexivo() {
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", root.path() / "sample.pptx");
  }
  plx::ProcessResult Run(std::vector<std::string> args) {
    plx::ProcessRequest r;
    r.argv = {PLEXIVO_BIN};
    r.argv.insert(r.argv.end(), args.begin(), args.end());
    r.workingDir = root.path();
    r.env = {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
             {"HOME", root.path().string()},
             {"PLX_DATA_DIR", ""}};
    r.timeLimit = std::chrono::minutes(5);
    return plx::LinuxProcessRunner().Run(r);
  }
  plx::TempDir root;
};

TEST(PlexivoProgram, HelpListsTheOptions) {
  Plexivo p;
  const auto r = p.Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  for (const char* option : {"publish DECK.pptx", "--out", "--title", "--type", "--lms", "--word",
                             "--template", "--zip", "--email", "--autorun", "--ftp", "--quality",
                             "--presenter", "--logo", "--yes"})
    EXPECT_THAT(r.out, HasSubstr(option));
}

TEST(PlexivoProgram, ExitCodesSayWhatWentWrong) {
  Plexivo p;
  EXPECT_EQ(p.Run({}).exitCode, 2);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--type", "movie"}).exitCode, 2);
  EXPECT_EQ(p.Run({"publish", "missing.pptx"}).exitCode, 3);
  const auto bad = p.Run({"publish", "sample.pptx", "--template", "Nowhere"});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_THAT(bad.err, HasSubstr("the publish failed: the player template \"Nowhere\" was not found"));
  EXPECT_FALSE(fs::exists(p.root.path() / "published" / "sample"));
}

TEST(PlexivoProgram, PublishesTheSampleAndPrintsThePage) {
  Plexivo p;
  const auto r = p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const fs::path page = p.root.path() / "site" / "Demo" / "player.html";
  EXPECT_EQ(r.out, page.string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(page));
  EXPECT_TRUE(fs::is_regular_file(p.root.path() / "site/Demo/data/swf/slide3.swf"));
  // On a pipe the progress is plain lines.
  EXPECT_THAT(r.err, HasSubstr("plexivo: Publishing slide 3 of 3.\n"));
  // A second publish replaces the folder only when told to.
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo"}).exitCode, 1);
  EXPECT_EQ(p.Run({"publish", "sample.pptx", "--out", "site", "--title", "Demo", "--yes"}).exitCode,
            0);
}

}  // namespace
