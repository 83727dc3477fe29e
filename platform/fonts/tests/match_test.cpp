// The faces presentations name most, and names nothing installed answers,
// resolve to an installed file; the metric-compatible faces stand for the
// common ones.
#include "platform/fonts/match.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace plx::fonts {
namespace {

struct Case {
  const char* name;
  int weight;
  bool italic;
  const char* family;  // expected family; nullptr: whatever fontconfig substitutes
};

TEST(MatchFace, NamesResolveToInstalledFaces) {
  const Case cases[] = {
      {"Arial", 400, false, "Liberation Sans"},
      {"arial", 400, false, "Liberation Sans"},
      {"Times New Roman", 400, false, "Liberation Serif"},
      {"Courier New", 400, false, "Liberation Mono"},
      {"Arial", 700, true, "Liberation Sans"},
      {"Calibri", 400, false, nullptr},
      {"Symbol", 400, false, nullptr},
      {"Wingdings", 400, false, nullptr},
      {"No Such Face 123", 400, false, nullptr},
  };
  for (const Case& c : cases) {
    const FaceMatch m = MatchFace(c.name, c.weight, c.italic);
    EXPECT_FALSE(m.file.empty()) << c.name;
    EXPECT_TRUE(std::filesystem::is_regular_file(m.file)) << c.name << " " << m.file;
    if (c.family) {
      EXPECT_EQ(m.family, c.family) << c.name;
    }
    EXPECT_EQ(MatchFace(c.name, c.weight, c.italic), m) << "answers are stable: " << c.name;
  }
}

TEST(MatchFace, StyleChoosesTheStyledFileOfAFamily) {
  const FaceMatch regular = MatchFace("Arial", 400, false);
  const FaceMatch bold = MatchFace("Arial", 700, false);
  const FaceMatch italic = MatchFace("Arial", 400, true);
  EXPECT_NE(regular.file, bold.file);
  EXPECT_NE(regular.file, italic.file);
  EXPECT_NE(bold.file, italic.file);
}

TEST(MatchFace, AnUnknownNameGetsTheSameSubstituteEveryTime) {
  EXPECT_EQ(MatchFace("No Such Face 123", 400, false).file,
            MatchFace("Another Missing Face", 400, false).file);
}

}  // namespace
}  // namespace plx::fonts
