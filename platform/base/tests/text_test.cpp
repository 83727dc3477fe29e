/*
 * Checks the UTF-8/UTF-16 conversion, the slices counted in UTF-16 units, the Windows-1252 codec,
 * ASCII case folding and the small string tools against literal results. Non-ASCII text is mostly
 * spelled as byte escapes, so a comparison pins the exact encoding and not just the visible
 * character. The tests share nothing but the constant kMixed and can run in any order.
 */
#include "platform/base/text.h"

#include <gtest/gtest.h>

#include <map>

namespace plx {
namespace {

// a, é, €, 😀 (outside the BMP: two UTF-16 units)
const std::string kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

TEST(PlxBaseText, Utf16RoundTrip) {
  EXPECT_EQ(Utf8ToUtf16(kMixed), u"a\u00e9\u20ac\U0001F600");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(kMixed)), kMixed);
  // The explicit length keeps the embedded NUL; a plain literal would end at it.
  EXPECT_EQ(Utf8ToUtf16(std::string("a\0b", 3)), std::u16string(u"a\0b", 3));
}

TEST(PlxBaseText, InvalidUtf8BecomesReplacement) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // A failed sequence uses up one byte and decoding restarts at the next. In E2 82 78 the lead E2
  // fails because 78 is no continuation byte, 82 fails as a lead byte, and x survives.
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC3", u"a\uFFFD"},                 // truncated
      {"\xC0\xAF", u"\uFFFD\uFFFD"},         // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
      {"\xE2\x82x", u"\uFFFD\uFFFDx"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.in), c.out) << c.in;
  // Unpaired surrogates in UTF-16 give U+FFFD.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  // The literal is split because a hex escape would otherwise take the following a as another
  // digit.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t{0xDC00}) + u"a"), "\xEF\xBF\xBD" "a");
}

TEST(PlxBaseText, CountsAndSlicesInUtf16Units) {
  EXPECT_EQ(LenU16(""), 0u);
  // Units are 1 + 1 + 1 + 2 = 5, although the text has 10 bytes.
  EXPECT_EQ(LenU16(kMixed), 5u);
  EXPECT_EQ(LeftU16(kMixed, 2), "a\xC3\xA9");
  EXPECT_EQ(LeftU16(kMixed, 99), kMixed);
  EXPECT_EQ(LeftU16("hello", 0), "");
  // The last two units are the two halves of one pair, so the whole character comes back.
  EXPECT_EQ(RightU16(kMixed, 2), "\xF0\x9F\x98\x80");
  EXPECT_EQ(RightU16("hello", 3), "llo");
  EXPECT_EQ(MidU16("hello", 2, 3), "ell");
  EXPECT_EQ(MidU16("hello", 4), "lo");
  EXPECT_EQ(MidU16("hello", 6), "");
  EXPECT_EQ(MidU16(kMixed, 3, 1), "\xE2\x82\xAC");
  // Cutting a surrogate pair leaves a lone half, which reads as U+FFFD.
  EXPECT_EQ(MidU16(kMixed, 4, 1), "\xEF\xBF\xBD");
  EXPECT_EQ(LeftU16(kMixed, 4), "a\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");
}

TEST(PlxBaseText, InStrCountsUnits) {
  EXPECT_EQ(InStrU16("hello", "l"), 3u);
  // The result counts from the start of the text, not from the start position.
  EXPECT_EQ(InStrU16("hello", "l", 4), 4u);
  EXPECT_EQ(InStrU16("hello", "z"), 0u);
  EXPECT_EQ(InStrU16("hello", ""), 1u);
  // The x follows five units and so is at 6, while its byte offset is 10.
  EXPECT_EQ(InStrU16(kMixed + "x", "x"), 6u);
  EXPECT_EQ(InStrU16NoCase("Hello World", "WORLD"), 7u);
}

TEST(PlxBaseText, AnsiCodec) {
  // € is 0x80, ™ 0x99, é 0xE9, “ ” 0x93 0x94; ☃ and 😀 are not in the code page.
  EXPECT_EQ(ToAnsi("\xE2\x82\xAC\xE2\x84\xA2\xC3\xA9\xE2\x80\x9C\xE2\x80\x9D"),
            "\x80\x99\xE9\x93\x94");
  EXPECT_EQ(ToAnsi("a\xE2\x98\x83" "b\xF0\x9F\x98\x80" "c"), "a?b?c");
  EXPECT_EQ(FromAnsi("\x80\x99\xE9"), "\xE2\x82\xAC\xE2\x84\xA2\xC3\xA9");
  // Every byte survives a round trip, the unassigned ones included.
  std::string all;
  // The counter is an int because an unsigned char would wrap before reaching 256.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(ToAnsi(FromAnsi(all)), all);
  EXPECT_EQ(AnsiCodeOf(0x20AC), 0x80);
  EXPECT_EQ(AnsiCodeOf(0x2603), -1);
  EXPECT_EQ(UnitOfAnsi(0x85), 0x2026);
  const struct {
    const char* text;
    bool fits;
  } cases[] = {
      {"", true},
      {"Sales & Marketing 2", true},
      {"\xE2\x82\xAC\xE2\x84\xA2\xC3\xA9", true},  // € ™ é
      {"\xE4\xBC\x9A\xE8\xAD\xB0", false},         // 会議
      {"\xCE\x95\xCE\xBB", false},                 // Ελ
      {"a\xF0\x9F\x98\x80", false},                // a😀
  };
  for (const auto& c : cases) EXPECT_EQ(FitsAnsi(c.text), c.fits) << c.text;
}

TEST(PlxBaseText, AsciiCaseFolding) {
  EXPECT_TRUE(EqualsNoCase("Options", "OPTIONS"));
  EXPECT_FALSE(EqualsNoCase("Option", "Options"));
  // Non-ASCII letters compare exactly.
  EXPECT_FALSE(EqualsNoCase("\xC3\xA9", "\xC3\x89"));
  EXPECT_EQ(ToUpperAscii("ab\xC3\xA9z"), "AB\xC3\xA9Z");
  EXPECT_EQ(FindNoCase("Hello World", "world"), 6u);
  EXPECT_EQ(FindNoCase("Hello", "x"), std::string_view::npos);
  EXPECT_TRUE(StartsWithNoCase("PRESENTATION_PLAYLIST_3", "presentation_playlist_"));
  EXPECT_TRUE(EndsWithNoCase("song.WAV", ".wav"));
  std::map<std::string, int, LessNoCase> m{{"Trace", 1}};
  // Two keys are the same to the map when neither orders before the other.
  EXPECT_EQ(m.count("TRACE"), 1u);
}

TEST(PlxBaseText, TrimSplitReplace) {
  // The tab stops the trimming from the right, so the blank before it stays too.
  EXPECT_EQ(Trim("  a b \t "), "a b \t");
  EXPECT_EQ(TrimWhitespace(" \r\n a b\t"), "a b");
  EXPECT_EQ(Trim("   "), "");
  using V = std::vector<std::string>;
  // A delimiter at the very end still opens one last, empty part.
  EXPECT_EQ(Split("a|b||c|", "|"), (V{"a", "b", "", "c", ""}));
  EXPECT_EQ(Split("", "|"), (V{""}));
  EXPECT_EQ(Split("abc", ""), (V{"abc"}));
  EXPECT_EQ(Split("a::b", "::"), (V{"a", "b"}));
  EXPECT_EQ(ReplaceAll("__TITLE__ x __TITLE__", "__TITLE__", "T"), "T x T");
  // The first two X become one X, and the scan resumes at the third, which has no partner left.
  EXPECT_EQ(ReplaceAll("aXXXb", "XX", "X"), "aXXb");  // one pass
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa");
}

TEST(PlxBaseText, ReplaceSpecialChars) {
  // Brand™ “Quoted” ‘single’ – — … ® © and a PowerPoint line break.
  const std::string title =
      "Brand\xE2\x84\xA2 \xE2\x80\x9CQuoted\xE2\x80\x9D \xE2\x80\x98single\xE2\x80\x99 "
      "\xE2\x80\x93 \xE2\x80\x94 \xE2\x80\xA6 \xC2\xAE \xC2\xA9\vend";
  EXPECT_EQ(ReplaceSpecialChars(title), "Brand(tm) \"Quoted\" 'single' - - ... (R) (c) end");
  EXPECT_EQ(ReplaceSpecialChars("plain"), "plain");
}

}  // namespace
}  // namespace plx
