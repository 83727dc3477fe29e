// DefineText2, DefineFont2, the font cache and the text builder.
// Texts use the Liberation faces that install-deps installs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>

#include "swfwriter/model/display.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/glyphs.h"
#include "swfwriter/media/text.h"
#include "tests/swf/swf_reader.h"

namespace rendivex {
namespace {

using swftest::Bytes;
using swftest::ReadDefineFont2;
using swftest::ReadDefineText2;
using swftest::SplitTags;

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ByteStream discard;
    WriteCachedFonts(discard);  // every test starts with an empty cache
  }
  void TearDown() override {
    ByteStream discard;
    WriteCachedFonts(discard);
  }

  // BuildText into a fresh stream; returns the tags written.
  std::vector<swftest::Tag> Build(std::u16string_view text, std::u16string_view face = u"Arial",
                                  int fontSize = 12, int bold = 0, int italic = 0,
                                  int underline = 0, int x = 100, int y = 200) {
    ByteStream out;
    builder.BuildText(face, text, x, y, SwfColor(255, 0, 0, 255, true), fontSize, italic,
                      underline, bold ? 700 : 400, out);
    return SplitTags(out);
  }

  TextBuilder builder;
};

TEST(DefineText2Bytes, TwoGlyphRecordAsTheFormatSays) {
  DefineText2 tag;
  tag.characterId = 2;
  tag.bounds = SwfRect(100 - 500, 200 - 24 * 12, 100 + 300 + 5000, 200 + 48 * 12);
  TextStyleRecord style;
  style.hasFont = style.hasColor = style.hasXOffset = style.hasYOffset = true;
  style.fontId = 1;
  style.textHeight = 240;
  style.color = SwfColor(255, 0, 0, 255);
  style.xOffset = 100;
  style.yOffset = 200;
  tag.records.emplace_back(style);
  tag.records.emplace_back(TextGlyphRecord{{{0, 150}, {1, 150}}});
  ByteStream out;
  tag.Write(out);
  const ByteStream expected = {0x60, 0x08, 0x02, 0x00, 0x77, 0xCE, 0x0A, 0x8C, 0x7F, 0x50, 0x18,
                               0x40, 0x02, 0x00, 0x01, 0x09, 0x8F, 0x01, 0x00, 0xFF, 0x00, 0x00,
                               0xFF, 0x64, 0x00, 0xC8, 0x00, 0xF0, 0x00, 0x02, 0x25, 0xA9, 0x60,
                               0x00};
  EXPECT_EQ(out, expected);
}

TEST(DefineText2Bytes, EntriesEndingOnAByteAreFollowedByTheEnd) {
  DefineText2 tag;
  TextStyleRecord style;
  style.hasXOffset = true;
  style.xOffset = -1;
  tag.records.emplace_back(style);
  tag.records.emplace_back(TextGlyphRecord{{{1, 63}, {0, 63}}});  // 1 + 7 bits each
  ByteStream out;
  tag.Write(out);
  // GlyphBits, AdvanceBits, the record, two whole bytes of entries, the end byte.
  const ByteStream tail(out.end() - 9, out.end());
  EXPECT_EQ(tail, (ByteStream{0x01, 0x07, 0x81, 0xFF, 0xFF, 0x02, 0xBF, 0x3F, 0x00}));
}

TEST(DefineText2Bytes, ColourComponentsAreClampedOrWrapped) {
  TextStyleRecord style;
  style.hasColor = true;
  style.color = SwfColor(300, -1, 254, 0);
  ByteStream out;
  style.Write(out);
  EXPECT_EQ(out, (ByteStream{0x84, 0xFF, 0xFF, 0xFE, 0x00}));  // always with alpha
}

TEST(DefineFont2Bytes, SpaceOnlyAndEmptyFonts) {
  DefineFont2 space;
  space.characterId = 5;
  space.AddGlyph(SwfShape(), u' ');
  ByteStream out;
  space.Write(out);
  EXPECT_EQ(out, (ByteStream{0x12, 0x0C, 0x05, 0x00, 0x10, 0x00, 0x04, 0x66, 0x6F, 0x6E, 0x74,
                             0x01, 0x00, 0x04, 0x00, 0x06, 0x00, 0x11, 0x00, 0x20}));
  DefineFont2 empty;
  empty.characterId = 5;
  out.clear();
  empty.Write(out);
  EXPECT_EQ(out, (ByteStream{0x0D, 0x0C, 0x05, 0x00, 0x10, 0x00, 0x04, 0x66, 0x6F, 0x6E, 0x74,
                             0x00, 0x00, 0x02, 0x00}));
}

TEST(DefineFont2Bytes, OffsetsWidenPastSixtyFourKilobytes) {
  // Empty glyphs take 2 bytes, a glyph holding one style change 3 bytes:
  // 16383 glyphs with one 3-byte glyph make 2n + 2 + S = 65535 exactly.
  SwfShape three;
  StyleChangeRecord fill;
  fill.SetFillStyle1(1);
  three.AddStyleChange(fill);
  for (int extra : {0, 1}) {
    DefineFont2 font;
    for (int i = 0; i < 16383; ++i) {
      font.AddGlyph(i <= extra ? three : SwfShape(), static_cast<char16_t>(0x100 + i));
    }
    ByteStream out;
    font.Write(out);
    const auto f = ReadDefineFont2(SplitTags(out)[0].body);
    ASSERT_EQ(f.glyphs.size(), 16383u);
    if (extra == 0) {
      EXPECT_EQ(f.flags, 0x04);  // wide codes: the characters are past one byte
      EXPECT_EQ(f.offsets[0], 2u * 16383 + 2);
      EXPECT_EQ(f.codeTableOffset, 65535u);
    } else {
      EXPECT_EQ(f.flags, 0x0C);
      EXPECT_EQ(f.offsets[0], 4u * 16383 + 4);
      EXPECT_EQ(f.codeTableOffset, 4u * 16383 + 4 + 65535 - (2u * 16383 + 2) + 1);
    }
    EXPECT_EQ(f.glyphs[0], (Bytes{0x11, 0x12, 0x00}));  // widths, style change with fill 1, end
    EXPECT_EQ(f.glyphs.back(), (Bytes{0x11, 0x00}));
    EXPECT_EQ(f.codes[1], 0x101);
  }
}

// A font's character codes are written whole (two bytes each, as UCS-2)
// once one of them is past one byte; Latin text keeps one byte a code.
TEST(DefineFont2Bytes, CodesPastOneByteAreWrittenWhole) {
  struct Case {
    std::u16string chars;
    uint8_t flags;
    std::vector<uint16_t> codes;
  };
  const Case cases[] = {
      {u"a\u4E2D\uD55C", 0x04, {'a', 0x4E2D, 0xD55C}},
      {u"a\u00E9", 0x10, {'a', 0xE9}},
      {u"\u2022", 0x04, {0x2022}},
  };
  for (const Case& c : cases) {
    DefineFont2 font;
    for (char16_t ch : c.chars) font.AddGlyph(SwfShape(), ch);
    ByteStream out;
    font.Write(out);
    const auto f = ReadDefineFont2(SplitTags(out)[0].body);
    EXPECT_EQ(f.flags, c.flags);
    EXPECT_EQ(f.codes, c.codes);
  }
}

TEST_F(TextTest, RepeatedCharacterSharesOneGlyph) {
  const auto tags = Build(u"aa");
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0].code, kTagDefineText2);
  EXPECT_EQ(tags[1].code, kTagDefineSprite);
  const auto t = ReadDefineText2(tags[0].body);
  ASSERT_EQ(t.records.size(), 1u);
  const auto& r = t.records[0];
  EXPECT_EQ(r.flags, 0x8F);
  EXPECT_EQ(r.height, 240);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 200);
  EXPECT_EQ((std::vector<uint8_t>(r.rgba, r.rgba + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.entries[0].first, 0u);
  EXPECT_EQ(r.entries[1].first, 0u);
  // Liberation Sans "a": 1139/2048 of the 192-pixel advance em.
  EXPECT_EQ(r.entries[0].second, 107);
  EXPECT_EQ(t.glyphBits, 0);
  EXPECT_EQ(t.advanceBits, SignedBitCount(107));
  EXPECT_EQ(builder.totalAdvance, 214);
  EXPECT_EQ(t.bounds.xmin, -400);
  EXPECT_EQ(t.bounds.xmax, 100 + 214 + 5000);
  EXPECT_EQ(t.bounds.ymin, 200 - 288);
  EXPECT_EQ(t.bounds.ymax, 200 + 576);
  ASSERT_EQ(CachedFonts().size(), 1u);
  EXPECT_EQ(CachedFonts()[0].second->GlyphCount(), 1u);
  EXPECT_EQ(r.fontId, CachedFonts()[0].second->characterId);
}

TEST_F(TextTest, LaterTextsAppendGlyphsAndKeepEarlierIndices) {
  Build(u"ab");
  const auto t = ReadDefineText2(Build(u"bc")[0].body);
  ASSERT_EQ(CachedFonts().size(), 1u);
  const DefineFont2& font = *CachedFonts()[0].second;
  ASSERT_EQ(font.GlyphCount(), 3u);
  EXPECT_EQ(font.CodeOf(0), u'a');
  EXPECT_EQ(font.CodeOf(2), u'c');
  EXPECT_EQ(t.records[0].entries[0].first, 1u);
  EXPECT_EQ(t.records[0].entries[1].first, 2u);
  EXPECT_EQ(t.glyphBits, 2);
}

TEST_F(TextTest, EachStyleHasItsOwnFont) {
  Build(u"x", u"Arial");
  Build(u"x", u"Arial", 12, /*bold=*/1);
  Build(u"x", u"Arial", 12, 0, /*italic=*/1);
  Build(u"x", u"Arial", 12, 0, 0, /*underline=*/1);
  Build(u"x", u"arial");
  Build(u"x", u"Arial", 30);  // the size is not part of the style
  ASSERT_EQ(CachedFonts().size(), 5u);
  for (size_t i = 1; i < CachedFonts().size(); ++i) {
    EXPECT_GT(CachedFonts()[i].second->characterId, CachedFonts()[i - 1].second->characterId);
  }
}

TEST_F(TextTest, UnderlineAddsABarUnderTheRun) {
  const uint16_t first = PeekCharacterId();
  const auto tags = Build(u"Hi", u"Arial", 12, 0, 0, /*underline=*/1);
  ASSERT_EQ(tags.size(), 3u);
  EXPECT_EQ(tags[0].code, kTagDefineText2);
  EXPECT_EQ(tags[1].code, kTagDefineShape3);
  EXPECT_EQ(tags[2].code, kTagDefineSprite);
  // Ids: the new font, the text, the bar, the sprite.
  const auto text = ReadDefineText2(tags[0].body);
  EXPECT_EQ(text.records[0].fontId, first);
  EXPECT_EQ(text.id, first + 1);
  EXPECT_EQ(tags[1].body[0] | tags[1].body[1] << 8, first + 2);
  EXPECT_EQ(builder.spriteId, first + 3);
  // The sprite: one frame, the text at depth 1 and the bar at depth 2.
  const auto& s = tags[2].body;
  EXPECT_EQ(s[2] | s[3] << 8, 1);
  const auto children = SplitTags(s, 4);
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].body, (Bytes{0x02, 0x01, 0x00, static_cast<uint8_t>(first + 1),
                                     static_cast<uint8_t>((first + 1) >> 8)}));
  EXPECT_EQ(children[1].body, (Bytes{0x02, 0x02, 0x00, static_cast<uint8_t>(first + 2),
                                     static_cast<uint8_t>((first + 2) >> 8)}));
  EXPECT_EQ(children[2].code, kTagShowFrame);
  EXPECT_EQ(children[3].code, kTagEnd);
  // The bar is W wide and fontSize thick, its top edge on y: bounds x .. x+W-1, y .. y+11.
  swftest::Bits bits(tags[1].body, 2);
  const auto b = swftest::ReadRect(bits);
  EXPECT_EQ(b.xmin, 100);
  EXPECT_EQ(b.xmax, 100 + builder.totalAdvance - 1);
  EXPECT_EQ(b.ymin, 200);
  EXPECT_EQ(b.ymax, 211);
}

TEST_F(TextTest, EmptyTextStillMakesFontTextAndSprite) {
  const auto tags = Build(u"");
  ASSERT_EQ(tags.size(), 2u);
  const auto t = ReadDefineText2(tags[0].body);
  ASSERT_EQ(t.records.size(), 1u);
  EXPECT_TRUE(t.records[0].entries.empty());
  EXPECT_EQ(t.glyphBits, 0);
  EXPECT_EQ(t.advanceBits, 0);
  EXPECT_EQ(t.bounds.xmin, -400);
  EXPECT_EQ(t.bounds.xmax, 5100);
  ByteStream fonts;
  WriteCachedFonts(fonts);
  const auto f = ReadDefineFont2(SplitTags(fonts)[0].body);
  EXPECT_TRUE(f.glyphs.empty());
  EXPECT_EQ(f.codeTableOffset, 2u);
}

TEST_F(TextTest, LongTextIsSplitIntoRecordsOf255Glyphs) {
  std::u16string text;
  for (int i = 0; i < 600; ++i) text.push_back(static_cast<char16_t>(u'A' + i % 26));
  const auto t = ReadDefineText2(Build(text, u"Arial", 2)[0].body);
  ASSERT_EQ(t.records.size(), 3u);
  EXPECT_EQ(t.records[0].entries.size(), 255u);
  EXPECT_EQ(t.records[1].entries.size(), 255u);
  EXPECT_EQ(t.records[2].entries.size(), 90u);
  // Follow-on records carry only the x where the previous glyphs ended.
  int32_t pen = 100;
  for (size_t i = 0; i < t.records.size(); ++i) {
    const auto& r = t.records[i];
    EXPECT_EQ(r.flags, i == 0 ? 0x8F : 0x81);
    EXPECT_EQ(r.x, pen);
    for (const auto& e : r.entries) pen += e.second;
  }
  EXPECT_EQ(pen, 100 + builder.totalAdvance);
  EXPECT_EQ(t.records[2].entries.back().first, 1u);  // the 600th letter is a B
}

TEST_F(TextTest, ControlAndMissingCharactersKeepTheTagWellFormed) {
  const std::u16string text = {u'A', u'\t', u'\r', 0x0000, 0x4E00, 0xD800, u'B'};
  const auto t = ReadDefineText2(Build(text)[0].body);
  ASSERT_EQ(t.records[0].entries.size(), text.size());
  for (int i : {1, 2, 3}) EXPECT_EQ(t.records[0].entries[i].second, 0) << i;
  for (const auto& e : t.records[0].entries) EXPECT_GE(e.second, 0);
  ByteStream fonts;
  WriteCachedFonts(fonts);
  const auto f = ReadDefineFont2(SplitTags(fonts)[0].body);
  ASSERT_EQ(f.glyphs.size(), text.size());
  EXPECT_EQ(f.glyphs[1], (Bytes{0x11, 0x00}));  // no outline for a control character
}

// A shape far off its slide (a callout whose pointer adjustment is 1e308)
// reaches the writer as the widest ints there are: the text lands at the edge
// its records reach, with bounds that hold its glyphs, and nothing overflows.
TEST_F(TextTest, PositionsAndSizesOfAnyIntStayWithinTheRecords) {
  constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
  struct Case {
    int x, y, size;
    int16_t recordX, recordY;
    uint16_t height;
  } cases[] = {
      {kMax, kMin, 12, 32767, -32768, 240},
      {kMin, kMax, kMax, -32768, 32767, 65520},
      {0, 0, kMin, 0, 0, 0},
      {40000, -40000, -5, 32767, -32768, 0},
  };
  for (const Case& c : cases) {
    const auto tags = Build(u"Far", u"Arial", c.size, 0, 0, /*underline=*/1, c.x, c.y);
    ASSERT_EQ(tags.size(), 3u);
    const auto t = ReadDefineText2(tags[0].body);
    ASSERT_FALSE(t.records.empty());
    EXPECT_EQ(t.records[0].x, c.recordX) << c.x;
    EXPECT_EQ(t.records[0].y, c.recordY) << c.y;
    EXPECT_EQ(t.records[0].height, c.height) << c.size;
    EXPECT_LE(t.bounds.xmin, c.recordX);
    EXPECT_GE(t.bounds.xmax, c.recordX + builder.totalAdvance);
    EXPECT_LT(t.bounds.ymin, t.bounds.ymax + 1);
  }
}

TEST_F(TextTest, FlushWritesFontsInCreationOrderAndEmptiesTheCache) {
  Build(u"ab", u"Arial");
  Build(u"c", u"Times New Roman");
  const uint16_t firstId = CachedFonts()[0].second->characterId;
  const uint16_t secondId = CachedFonts()[1].second->characterId;
  ByteStream out;
  WriteCachedFonts(out);
  EXPECT_TRUE(CachedFonts().empty());
  const auto tags = SplitTags(out);
  ASSERT_EQ(tags.size(), 2u);
  const auto a = ReadDefineFont2(tags[0].body), b = ReadDefineFont2(tags[1].body);
  EXPECT_EQ(a.id, firstId);
  EXPECT_EQ(b.id, secondId);
  EXPECT_EQ(a.name, "font");
  EXPECT_EQ(a.codes, (std::vector<uint16_t>{'a', 'b'}));
  EXPECT_EQ(b.codes, (std::vector<uint16_t>{'c'}));
  EXPECT_GT(a.glyphs[0].size(), 10u);  // a real outline
  // The next text makes a new font with a new id.
  Build(u"a", u"Arial");
  EXPECT_GT(CachedFonts()[0].second->characterId, secondId);
  EXPECT_EQ(CachedFonts()[0].second->GlyphCount(), 1u);
}

// In a process whose font configuration holds no font at all nothing can be
// read; the text is still a well-formed tag whose glyphs take no room.
bool TextWithoutAnyFont() {
  const std::string dir = ::testing::TempDir();
  const std::string config = dir + "/no-fonts.conf";
  std::ofstream(config) << "<?xml version=\"1.0\"?><fontconfig><dir>" << dir
                        << "/no-fonts</dir><cachedir>" << dir
                        << "/no-fonts-cache</cachedir></fontconfig>";
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  const FontKey key{u"Arial", false, false, 400};
  SwfShape shape;
  if (MatchFont(key).found || CharAdvance(key, u'H', 12) != -1 ||
      ReadGlyphShape(key, u'H', shape) || !shape.Empty()) {
    return false;
  }
  TextBuilder builder;
  ByteStream out;
  builder.BuildText(u"Arial", u"Hi", 100, 200, SwfColor(), 12, 0, 0, 400, out);
  const auto t = ReadDefineText2(SplitTags(out)[0].body);
  ByteStream fonts;
  WriteCachedFonts(fonts);
  const auto f = ReadDefineFont2(SplitTags(fonts)[0].body);
  return builder.totalAdvance == 0 && t.advanceBits == 1 && t.records[0].entries.size() == 2 &&
         t.records[0].entries[1].second == 0 && f.glyphs.size() == 2 &&
         f.glyphs[0] == Bytes{0x11, 0x00};
}

TEST(TextWithoutFonts, UnreadableOutlinesAndWidthsGiveEmptyGlyphsOfNoWidth) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no font loaded yet
  EXPECT_EXIT(std::exit(TextWithoutAnyFont() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rendivex
