/*
 * Pins down the cleaning routines with literal inputs, several holding NUL bytes or UTF-8
 * sequences. Strings with a NUL inside are built with an explicit length, since a plain literal
 * would end at the first NUL. The split test is one sequence: a successful call shortens the
 * string the next one works on, so its checks depend on their order.
 */
#include "authoring/core/text_cleaning.h"

#include <gtest/gtest.h>

namespace authoring {
namespace {

TEST(AuthCoreTextCleaning, TrimNull) {
  EXPECT_EQ(TrimNull("plain"), "plain");
  EXPECT_EQ(TrimNull(std::string("\0abc", 4)), "");
  EXPECT_EQ(TrimNull(std::string("ab\0c\0", 5)), "ab");
}

TEST(AuthCoreTextCleaning, SplitAtDelimiterTakesNulSeparatedAnswersApart) {
  // 13 + 1 + 7 + 1 + 7 = 29 bytes: a folder and two names with a NUL between them.
  std::string answer("/home/u/audio\0one.wav\0two.wav", 29);
  const std::string nul(1, '\0');
  EXPECT_EQ(SplitAtDelimiter(answer, nul), std::string("/home/u/audio\0", 14));
  EXPECT_EQ(answer, std::string("one.wav\0two.wav", 15));
  EXPECT_EQ(TrimNull(SplitAtDelimiter(answer, nul)), "one.wav");
  EXPECT_EQ(answer, "two.wav");
  // With no NUL left the last name stays in answer and "" comes back, so a caller has to take that
  // name from answer itself.
  EXPECT_EQ(SplitAtDelimiter(answer, nul), "");
  EXPECT_EQ(answer, "two.wav");
  // A longer delimiter: the head keeps its first character only.
  std::string t = "a::b";
  EXPECT_EQ(SplitAtDelimiter(t, "::"), "a:");
  EXPECT_EQ(t, ":b");
  EXPECT_EQ(SplitAtDelimiter(t, ""), "");
}

TEST(AuthCoreTextCleaning, ReplaceAndRemoveChar) {
  EXPECT_EQ(ReplaceChar("aaa", "a", "xy"), "xyxyxy");
  EXPECT_EQ(ReplaceChar("", "a", "x"), "");
  EXPECT_EQ(ReplaceChar("abab", "ab", "x"), "abab");  // more than one character
  EXPECT_EQ(ReplaceChar("caf\xC3\xA9", "\xC3\xA9", "e"), "cafe");
  EXPECT_EQ(RemoveChar("Title\vLine", "\v"), "TitleLine");
  EXPECT_EQ(RemoveChar("aAa", "a"), "A");
  // One rule of what a character is, for both.
  for (const char* ch : {"\U0001F600", "\xA9", ""}) {
    // The lone byte A9 is also the second byte of the accented letter here; a bytewise replace
    // would cut that letter apart.
    const std::string text = "caf\u00e9 \U0001F600";
    EXPECT_EQ(ReplaceChar(text, ch, ""), text) << "not one character";
    EXPECT_EQ(RemoveChar(text, ch), text);
  }
}

TEST(AuthCoreTextCleaning, StripSpecialChars) {
  // An accented letter is two bytes in UTF-8 but gives one blank, as blanking goes by UTF-16 unit.
  const std::pair<std::string, std::string> cases[] = {
      {"Q&A 100% [draft] {x}", "Q A 100   draft   x "},
      {"\"quoted\" it's", "\"quoted\" it's"},
      {"caf\xC3\xA9 na\xC3\xAFve", "caf  na ve"},
      {"a!b#c$d~e|f", "a b c d e f"},
      {"tab\tnl\n", "tab nl "},
      {std::string("nul\0x", 5), std::string("nul\0x", 5)},
      {"snow\xE2\x98\x83", "snow\xE2\x98\x83"},     // not in the code page: kept
      {"euro\xE2\x82\xAC", "euro "},                // in the upper half: blanked
      {"A-Z_a-z(0-9).,:;=?@^`", "A-Z_a-z(0-9).,:;=?@^`"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StripSpecialChars(in), out) << in;
}

}  // namespace
}  // namespace authoring
