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
      {"Calibri", 400, false, "Carlito"},
      {"calibri", 700, true, "Carlito"},
      {"Calibri Light", 400, false, "Carlito"},
      {"Cambria", 400, false, "Caladea"},
      {"Cambria", 700, false, "Caladea"},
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

namespace plx::fonts {
namespace {

// CJK text in a Latin face: the face that stands for the name has no glyph
// for it, and the fallback is an installed face that covers the character
// (scripts/install-deps installs one).
TEST(MatchFaceFor, FindsAFaceCoveringCjkCharacters) {
  for (char32_t c : {U'中', U'テ', U'한'}) {
    const FaceMatch m = MatchFaceFor("Arial", 400, false, c);
    ASSERT_FALSE(m.file.empty()) << "no installed face covers U+" << std::hex << int(c);
    EXPECT_NE(m.file, MatchFace("Arial", 400, false).file);
    EXPECT_EQ(MatchFaceFor("Arial", 400, false, c), m) << "answers are stable";
  }
}

TEST(MatchFaceFor, ALatinLetterComesFromAFaceThatHasIt) {
  const FaceMatch m = MatchFaceFor("Arial", 400, false, U'a');
  EXPECT_EQ(m.family, "Liberation Sans");
}

TEST(MatchFaceFor, ACharacterNoFaceHasGivesNoFile) {
  EXPECT_TRUE(MatchFaceFor("Arial", 400, false, 0x10FFFD).file.empty());
}

}  // namespace
}  // namespace plx::fonts
