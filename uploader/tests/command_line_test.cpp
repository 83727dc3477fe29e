#include "uploader/command_line.h"

#include <gtest/gtest.h>

namespace uploader {
namespace {

struct Case {
  std::vector<std::string> args;
  std::string package;
  ServerKind mode;
};

TEST(CommandLine, PackageAndModeWordAreArgumentsOfTheirOwn) {
  const std::vector<Case> cases = {
      {{"/out/data/QVN/course.tsy5", "QVN"}, "/out/data/QVN/course.tsy5", ServerKind::Portal},
      {{"/out/course.zip", "LT"}, "/out/course.zip", ServerKind::Online},
      // Both words: the portal wins.
      {{"/out/course.zip", "LT", "QVN"}, "/out/course.zip", ServerKind::Portal},
      {{"/out/course.zip"}, "/out/course.zip", ServerKind::None},
      // A word inside the path never selects a mode, however it is spelt.
      {{"/home/a/My QVN stuff/x LT.zip"}, "/home/a/My QVN stuff/x LT.zip", ServerKind::None},
      {{"/home/a/My QVN stuff/x.zip", "LT"}, "/home/a/My QVN stuff/x.zip", ServerKind::Online},
      // The word is matched whole and with its case.
      {{"/p.zip", "qvn"}, "/p.zip", ServerKind::None},
      {{"/p.zip", " QVN"}, "/p.zip", ServerKind::None},
      // Switches begin with "-"; an absolute path is no switch.
      {{"--headless", "/p.zip", "QVN"}, "/p.zip", ServerKind::Portal},
      {{}, "", ServerKind::None},
  };
  for (const Case& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.package, c.package) << ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.mode, c.mode) << ::testing::PrintToString(c.args);
  }
  EXPECT_TRUE(ParseCommandLine({"--headless", "/p.zip", "QVN"}).headless);
  EXPECT_FALSE(ParseCommandLine({"/p.zip", "QVN"}).headless);
}

}  // namespace
}  // namespace uploader
