/*
 * Exercises writing text as UTF-16LE with a byte order mark, as Windows-1252 or as plain UTF-8,
 * and reading it back. Several tests look at the raw bytes as well as the decoded text, so that
 * matching errors in writer and reader cannot cancel out. The decoding table works on bytes in
 * memory and needs no file.
 */
#include "platform/base/textfile.h"

#include <gtest/gtest.h>

#include "platform/base/paths.h"

namespace plx {
namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own TempDir.
class PlxBaseTextFile : public ::testing::Test {
 protected:
  TempDir dir_{"textfile"};
  fs::path File(const char* name) const { return dir_.path() / name; }
};

TEST_F(PlxBaseTextFile, UnicodeRoundTripWithBom) {
  // Surrogate pair, Latin-1, a character outside the code page, CR LF, NUL.
  static constexpr char kText[] = "<a>caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80\r\nx\0y</a>";
  // sizeof counts the closing NUL, hence the minus one; the NUL inside the text is kept.
  const std::string text(kText, sizeof kText - 1);
  ASSERT_TRUE(ExportToText(text, File("u.xml"), true));
  const auto bytes = ReadFileBytes(File("u.xml"));
  // Stops the test here, before an empty optional is dereferenced below.
  ASSERT_TRUE(bytes);
  // The mark FF FE comes first, then "<" as 3C 00, low byte first.
  EXPECT_EQ(bytes->substr(0, 4), std::string("\xFF\xFE<\0", 4));
  EXPECT_EQ(GetTextFileContents(File("u.xml")), text);
}

TEST_F(PlxBaseTextFile, AnsiRoundTrip) {
  const std::string text = "Pr\xC3\xA9sentation \xE2\x82\xAC 5 \xE2\x80\x94 ok";  // é € —
  ASSERT_TRUE(ExportToText(text, File("a.txt"), false));
  EXPECT_EQ(ReadFileBytes(File("a.txt")), "Pr\xE9sentation \x80 5 \x97 ok");
  EXPECT_EQ(GetTextFileContents(File("a.txt")), text);
  // Characters the code page lacks are written as "?".
  ASSERT_TRUE(ExportToText("\xE2\x98\x83", File("b.txt"), false));
  EXPECT_EQ(GetTextFileContents(File("b.txt")), "?");
}

TEST_F(PlxBaseTextFile, EmptyAndMissingFiles) {
  ASSERT_TRUE(ExportToText("", File("empty.txt"), false));
  EXPECT_TRUE(fs::exists(File("empty.txt")));
  EXPECT_EQ(fs::file_size(File("empty.txt")), 0u);
  EXPECT_EQ(ReadTextFile(File("empty.txt")), "");
  // ReadTextFile tells a missing file from an empty one; GetTextFileContents gives "" for both.
  EXPECT_EQ(ReadTextFile(File("missing.txt")), std::nullopt);
  EXPECT_EQ(GetTextFileContents(File("missing.txt")), "");
  // Unicode with an empty text is the BOM alone.
  ASSERT_TRUE(ExportToText("", File("empty16.txt"), true));
  EXPECT_EQ(ReadFileBytes(File("empty16.txt")), "\xFF\xFE");
  EXPECT_EQ(GetTextFileContents(File("empty16.txt")), "");
}

TEST_F(PlxBaseTextFile, OverwritesAndFailsIntoMissingFolder) {
  ASSERT_TRUE(ExportToText("old old old", File("f.txt"), true));
  // The second text is shorter and in another encoding, so leftover bytes or an old mark would
  // show.
  ASSERT_TRUE(ExportToText("new", File("f.txt"), false));
  EXPECT_EQ(GetTextFileContents(File("f.txt")), "new");
  EXPECT_FALSE(ExportToText("x", dir_.path() / "nope" / "f.txt", false));
}

TEST(PlxBaseTextDecode, ByteOrderMarks) {
  struct Case {
    std::string bytes;
    NoBomAs no_bom;
    std::string text;
  };
  // A byte order mark wins over no_bom, as the third row shows: UTF-8 is decoded although Ansi is
  // passed. Without a mark, C3 A9 is one character as Utf8 and two as Ansi. In the last row 3D D8
  // 00 DE is the pair D83D DE00, which is U+1F600.
  const Case cases[] = {
      {std::string("\xFF\xFE" "A\0\xAC\x20", 6), NoBomAs::Ansi, "A\xE2\x82\xAC"},
      {std::string("\xFE\xFF\0A\x20\xAC", 6), NoBomAs::Ansi, "A\xE2\x82\xAC"},
      {"\xEF\xBB\xBF" "caf\xC3\xA9", NoBomAs::Ansi, "caf\xC3\xA9"},
      {"caf\xE9", NoBomAs::Ansi, "caf\xC3\xA9"},
      {"caf\xC3\xA9", NoBomAs::Utf8, "caf\xC3\xA9"},
      {"caf\xC3\xA9", NoBomAs::Ansi, "caf\xC3\x83\xC2\xA9"},
      {std::string("\xFF\xFE" "A\0B", 5), NoBomAs::Ansi, "A\xEF\xBF\xBD"},  // odd byte
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), NoBomAs::Ansi, "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeTextBytes(c.bytes, c.no_bom), c.text);
}

TEST_F(PlxBaseTextFile, Utf8WithoutBom) {
  ASSERT_TRUE(WriteTextFile(File("u8.txt"), "caf\xC3\xA9", TextEncoding::Utf8));
  EXPECT_EQ(ReadFileBytes(File("u8.txt")), "caf\xC3\xA9");
  // Without a mark in the file, the reader has to be told that it is UTF-8.
  EXPECT_EQ(ReadTextFile(File("u8.txt"), NoBomAs::Utf8), "caf\xC3\xA9");
}

}  // namespace
}  // namespace plx
