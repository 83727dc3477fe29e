// A shape's text through the recording writer, with the model's bounds fixed
// where a figure depends on them: sprites per paragraph, positions and
// baselines, sub- and superscript, hyperlinks and their buttons, shadows,
// bullets, the grey marks put back, and failures passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/sprites/sprite_model.h"
#include "engine/text/shape_text.h"
#include "engine/text/tests/text_world.h"
#include "platform/base/numbers.h"

namespace tsy {
namespace {

using text_tests::TextWorld;

// Box at L 100, T 50, W 200, H 100: a piece's x is 16 (BL - 200), its
// baseline 16 (BT + 0.9 BH - 100).
constexpr double kL = 100, kT = 50, kW = 200, kH = 100;

// Rebuilds the line the recording writer logs for AddText, so that a test can compare a whole call
// as one string. The colour is split into its three parts, and the 255 after them is the same in
// each call. Font flags are numbers here: bold or underline set to true is logged as -1, not 1. If
// the writer's log format changes, this must change with it.
std::string TextCall(const std::string& name, const std::string& text, const std::string& font,
                     int x, int y, int depth, std::int32_t rgb, int size, int bold = 0, int italic = 0,
                     int underline = 0) {
  return "AddText(" + name + ", " + text + ", " + font + ", " + std::to_string(x) + ", " +
         std::to_string(y) + ", " + std::to_string(depth) + ", " + std::to_string(ppt::RedOf(rgb)) +
         ", " + std::to_string(ppt::GreenOf(rgb)) + ", " + std::to_string(ppt::BlueOf(rgb)) +
         ", 255, " + std::to_string(size) + ", " + std::to_string(bold) + ", " +
         std::to_string(italic) + ", " + std::to_string(underline) + ")";
}

// Each test gets a fresh world. Object numbers, sprite depths and the log run on from one
// conversion to the next within a world, so tests that go through several cases, or need the
// numbering to start again, make further worlds of their own.
class ShapeText : public ::testing::Test {
 protected:
  // One piece "text" in Arial 18, its bounds (and its run's) fixed.
  ppt::TextRange OnePiece(const std::string& text, ppt::Bounds b = {120, 100, 60, 20}) {
    w.Box(kL, kT, kW, kH, text);
    auto all = w.text();
    all.ModifyFont([](ppt::Font& f) { f.Name = "Arial"; f.Size = 18; });
    // The default bounds give the figures used throughout: x = 16 x (120 - 200) = -1280 and
    // baseline = 16 x (100 + 0.9 x 20 - 100) = 288.
    w.Bounds(all, b);
    return all;
  }
  TextWorld w;
};

// Each conversion moves the object counter on by one even when it writes nothing, and the counter
// is not reset between shapes, hence 1, 2, 3. The last shape goes through the older entry point
// with a centre given, and still no sprite may be begun.
TEST_F(ShapeText, AShapeWithoutTextAddsNothing) {
  w.deck().Rect(0, 0, 50, 50);
  w.GetTextRangeString(w.shape());
  EXPECT_TRUE(w.Calls().empty());
  EXPECT_EQ(w.state.ChildObjectCounter, 1);
  w.deck().Rect(0, 0, 50, 50);  // a frame without text
  w.GetTextRangeString(w.shape());
  EXPECT_TRUE(w.Calls().empty());
  EXPECT_EQ(w.state.ChildObjectCounter, 2);
  w.deck().Line(0, 0, 50, 50);  // no frame at all
  w.GetXMLString(w.shape(), {5, 5, 5, 5});
  EXPECT_TRUE(w.Calls().empty());
  EXPECT_EQ(w.state.ChildObjectCounter, 3);
}

// The text is object 3 because numbers 1 and 2 are used up by the bullet and the font's shadow,
// whether or not they are drawn. One more step at the end of the shape leaves the counter at 4. In
// the sprite's name, blanks turn into underscores and the paragraph's number is added.
TEST_F(ShapeText, OnePieceStandsOnItsBaselineInItsFont) {
  auto all = OnePiece("Hello");
  all.ModifyFont([](ppt::Font& f) { f.Bold = true; f.Color.RGB = ppt::RGB(10, 20, 30); });
  w.shape().SetName("My box 2");
  w.GetTextRangeString(w.shape());
  EXPECT_EQ(w.Calls(), (std::vector<std::string>{
                           "BeginSprite(My_box_2paragraph1, 1000, 2000, 3000, 4000, 12, 0)",
                           TextCall("Text3", "Hello", "Arial", -1280, 288, 3, ppt::RGB(10, 20, 30), 18, -1),
                           "EndSprite()"}));
  EXPECT_EQ(w.state.ChildObjectCounter, 4);
  ASSERT_EQ(w.state.SpriteTable.size(), 1u);
  EXPECT_EQ(w.state.SpriteTable[0].name, "My_box_2paragraph1");
  EXPECT_EQ(w.state.OpenSprites, 0);
}

// Depths 12 to 14 are 11 plus the running SpriteDepthOffset, which ends at 3. The writer's angle
// has the opposite sign to the shape's: a turn of 30 is written as -30.
TEST_F(ShapeText, EachParagraphASpriteOfItsOwn) {
  w.Box(kL, kT, kW, kH, "one\rtwo\rthree");
  w.shape().SetName("Title 1");
  w.shape().SetRotation(30);
  w.state.TextRotation = 0;
  w.GetTextRangeString(w.shape(), {1000, 2000, 5000, 5000});
  const auto begins = w.Calls("BeginSprite");
  ASSERT_EQ(begins.size(), 3u);
  EXPECT_EQ(begins[0], "BeginSprite(Title_1paragraph1, 1000, 2000, 5000, 5000, 12, -30)");
  EXPECT_EQ(begins[2], "BeginSprite(Title_1paragraph3, 1000, 2000, 5000, 5000, 14, -30)");
  EXPECT_EQ(w.log->Count("EndSprite"), 3);
  // Each sprite is ended before the next begins; the objects go inside.
  const auto& calls = w.log->calls;
  // Starts at 1 because the first begin has no call before it to look at.
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].starts_with("BeginSprite")) {
      EXPECT_EQ(calls[i - 1], "EndSprite()") << i;
      EXPECT_TRUE(calls[i + 1].starts_with("AddText")) << i;
    }
  }
  EXPECT_EQ(w.state.SpriteDepthOffset, 3);
  EXPECT_EQ(w.state.SpriteTable.size(), 3u);
  EXPECT_FLOAT_EQ(w.state.SpriteTable[1].rotation, -30);

  // The text box's own turn and a group item's (twice) join the shape's.
  TextWorld v;
  v.Box(kL, kT, kW, kH, "x");
  v.shape().SetName("Title 1");
  // The shape itself is not turned, so the sum is -90 + 2 x 5 = -80, and the change of sign makes
  // it 80.
  v.state.TextRotation = -90;
  v.state.GroupTextRotation = 5;
  v.GetTextRangeString(v.shape());
  EXPECT_EQ(v.Calls("BeginSprite")[0], "BeginSprite(Title_1paragraph1, 1000, 2000, 3000, 4000, 12, 80)");
}

// An x of -1 alone is enough to mean no centre. The text is still written, into the sprite the
// caller has open, and the sprite table stays empty.
TEST_F(ShapeText, WithoutACentreNoSpriteIsMade) {
  OnePiece("Hello");
  w.GetTextRangeString(w.shape(), {-1, 0, 0, 0});
  EXPECT_EQ(w.log->Count("BeginSprite"), 0);
  EXPECT_EQ(w.log->Count("EndSprite"), 0);
  EXPECT_EQ(w.log->Count("AddText"), 1);
  EXPECT_TRUE(w.state.SpriteTable.empty());
}

// The bounds are 20 points high, so a shift of 0.3 is 0.3 x 20 x 16 = 96 units, 0.15 is 48, 0.4 is
// 128 and 0.8 is 256. The limit of 0.4 applies to the trademark sign here, and to a plain "TM" on
// the older path.
TEST_F(ShapeText, SubAndSuperscriptShiftAndShrink) {
  struct Case {
    const char* text;
    bool super;
    double offset;
    double size;
    int y;
    int fontSize;
  } cases[] = {
      {"x2", true, 0.3, 18, 288 - 96, 12},        // 18 x 0.67 = 12.06
      {"x2", false, -0.25, 18, 288 + 48, 12},     // down by 0.15 of the height
      {"x2", false, -0.25, 18.75, 288 + 48, 13},  // 12.56 gives 13
      {"\xE2\x84\xA2", true, 0.8, 18, 288 - 128, 12},  // raised by 0.4, not 0.8
      {"\xE2\x84\xA2", true, 0.3, 18, 288 - 96, 12},   // by its own offset
      {"TM", true, 0.8, 18, 288 - 256, 12},            // a plain "TM" on this path
  };
  for (const Case& c : cases) {
    TextWorld t;
    t.Box(kL, kT, kW, kH, c.text);
    auto all = t.text();
    all.ModifyFont([&](ppt::Font& f) {
      f.Size = c.size;
      f.Superscript = c.super;
      f.Subscript = !c.super;
      f.BaselineOffset = c.offset;
    });
    t.Bounds(all, {120, 100, 60, 20});
    t.GetTextRangeString(t.shape());
    ASSERT_EQ(t.log->Count("AddText"), 1) << c.text;
    EXPECT_EQ(t.Calls("AddText")[0], TextCall("Text3", c.text, "Arial", -1280, c.y, 3, 0, c.fontSize))
        << c.text << " " << c.offset;
  }
}

// Text whose size the writer rounds (a body shrunk to 85 %: 23.8 points,
// drawn at 24) is drawn word by word from where the model lays each word
// out, so no word runs into the next; text of a whole size stays one piece.
TEST_F(ShapeText, WordsOfTextDrawnAtAnotherSizeStartWhereTheyAreLaidOut) {
  // 24.0 is the counter-case: the size drawn equals the size laid out, so the words already fall
  // in the right places and one call is enough.
  for (const double size : {23.8, 24.0}) {
    TextWorld t;
    // No bounds are fixed in this test, since each word's left edge must come from the model's own
    // layout. The width of 400 puts the box's centre at kL + 200, the figure used for x below.
    t.Box(kL, kT, 400, kH, "Under stress beginning");
    auto all = t.text();
    all.ModifyFont([&](ppt::Font& f) {
      f.Name = "Arial";
      f.Size = size;
    });
    t.GetTextRangeString(t.shape());
    const auto texts = t.Calls("AddText");
    if (size == 24) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NE(texts[0].find("Under stress beginning"), std::string::npos);
      continue;
    }
    // The words share one baseline, taken from the bounds of the whole text. This holds because
    // the text fits on a single line.
    const int y = plx::CLng(16 * (all.BoundTop() + 0.9 * all.BoundHeight() - kT - kH / 2));
    std::vector<std::string> expected;
    int depth = 3;
    // Positions count from 1 and each word keeps the blank after it, so the starts are 1, 1 + 6 =
    // 7 and 7 + 7 = 14. The words take consecutive numbers, 3, 4 and 5, which serve as both name
    // suffix and depth.
    for (const auto& [from, word] : {std::pair{1, "Under "}, {7, "stress "}, {14, "beginning"}}) {
      const double left =
          all.Characters(from, static_cast<int>(std::string(word).size())).BoundLeft();
      const int x = plx::CLng(16 * (left - kL - 200));
      expected.push_back(
          TextCall("Text" + std::to_string(depth), word, "Arial", x, y, depth, 0, 24));
      ++depth;
    }
    EXPECT_EQ(texts, expected);
  }
}

TEST_F(ShapeText, AHyperlinkedPieceIsUnderlinedWithAButtonOverItsBox) {
  auto all = OnePiece("Link");
  ppt::ActionSetting link;
  link.Action = ppt::ppActionHyperlink;
  link.Hyperlink.Address = "http://x.test/";
  all.SetActionSettings(ppt::ppMouseClick, link);
  // The link's text takes its colour from entry 7 of the slide's scheme instead of from its font.
  w.deck().slide().ColorScheme().SetColor(7, ppt::RGB(1, 2, 3));
  w.GetTextRangeString(w.shape());
  const auto texts = w.Calls("AddText");
  const auto buttons = w.Calls("AddButton");
  ASSERT_EQ(texts.size(), 1u);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(texts[0], TextCall("Text4", "Link", "Arial", -1280, 288, 4, ppt::RGB(1, 2, 3), 18, 0, 0, -1));
  // The button's top is the baseline less the height of the bounds, 20 x 16 = 320 units. Its depth
  // of 5 puts it above the text at 4.
  EXPECT_TRUE(buttons[0].starts_with("AddButton(Button5, -1280, " + std::to_string(288 - 320) +
                                     ", 5, 960, 320, ")) << buttons[0];
  EXPECT_NE(buttons[0].find("x.test"), std::string::npos);
}

TEST_F(ShapeText, AFailedActionReadMeansNoButton) {
  // Two runs: a link, then plain text whose action cannot be read.
  w.Box(kL, kT, kW, kH, "Link plain");
  auto all = w.text();
  ppt::ActionSetting link;
  link.Action = ppt::ppActionHyperlink;
  link.Hyperlink.Address = "http://x.test/";
  // Five characters take in the blank after the word, so the text falls into two runs, "Link " and
  // "plain".
  all.Characters(1, 5).SetActionSettings(ppt::ppMouseClick, link);
  // The second piece's reads fail (two per piece: before the copies and for the main text).
  w.app->Faults().Fail("TextRange.ActionSettings", w.shape().TextFrame().get(), -1, 2);
  w.GetTextRangeString(w.shape());
  EXPECT_EQ(w.log->Count("AddButton"), 1) << "the link's only";
  EXPECT_EQ(w.log->Count("AddText"), 2);
}

// The text is compared before and after because the walk may mark it while it measures; whatever
// it changes must be undone by the time it returns.
TEST_F(ShapeText, TabsAndBlankPiecesAddNothingButCountAndLeaveTheTextAsItWas) {
  w.Box(kL, kT, 400, kH, "a\tb");
  const auto before = w.TextSnapshot();
  w.GetTextRangeString(w.shape());
  // Piece "a" uses numbers 1 to 3, the tab 4 and "b" 5 to 7, which is why the second text is
  // Text7.
  const auto texts = w.Calls("AddText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].starts_with("AddText(Text3, a,"));
  // The tab's piece takes one number, then b's piece its three.
  EXPECT_TRUE(texts[1].starts_with("AddText(Text7, b,")) << texts[1];
  EXPECT_EQ(w.TextSnapshot(), before);
}

// In a justified line the blanks are stretched, so a line written as one string would not fall
// where it is laid out. Its words are therefore written one by one, while the left-aligned
// paragraph of the same frame must not be split.
TEST_F(ShapeText, AJustifiedParagraphInAMixedFrameSplitsItsWords) {
  w.Box(kL, kT, 200, kH, "left aligned\rone two three four five six seven eight nine ten");
  w.text().Paragraphs(2).ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Alignment = ppt::ppAlignJustify;
  });
  const auto before = w.TextSnapshot();
  w.GetTextRangeString(w.shape());
  std::vector<std::string> words;
  // Cuts out the second argument, the text between the first and the second ", ". A text that
  // contained ", " itself would be cut short, so the sample has none.
  for (const auto& c : w.Calls("AddText")) words.push_back(c.substr(c.find(", ") + 2, c.find(", ", c.find(", ") + 2) - c.find(", ") - 2));
  EXPECT_EQ(words.front(), "left aligned") << "the left paragraph stays whole";
  EXPECT_NE(std::find(words.begin(), words.end(), "two"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "nine"), words.end());
  EXPECT_EQ(w.TextSnapshot(), before) << "the grey blanks are put back";
}

// Two kinds of shadow are told apart. The font's own shadow stands one point (16 units) right and
// down. The shape's shadow uses its own offsets and colour, 2 x 16 = 32 and 3 x 16 = 48, and is
// copied from the text only when the fill is not visible.
TEST_F(ShapeText, ShadowsCopyThePiece) {
  auto all = OnePiece("S");
  w.shape().Shadow().Visible = true;
  w.shape().Shadow().OffsetX = 2;
  w.shape().Shadow().OffsetY = 3;
  w.shape().Shadow().ForeColor.RGB = ppt::RGB(9, 9, 9);
  w.shape().Fill().Visible = true;
  // A visible fill: no shape-shadow copy, one number all the same.
  w.GetTextRangeString(w.shape());
  EXPECT_EQ(w.log->Count("AddText"), 1);
  EXPECT_EQ(w.state.ChildObjectCounter, 5);

  TextWorld t;
  t.Box(kL, kT, kW, kH, "S");
  t.text().ModifyFont([](ppt::Font& f) { f.Name = "Arial"; f.Size = 18; f.Shadow = true; });
  t.Bounds(t.text(), {120, 100, 60, 20});
  t.shape().Fill().Visible = false;
  t.shape().Shadow() = w.shape().Shadow();
  t.GetTextRangeString(t.shape());
  const auto texts = t.Calls("AddText");
  ASSERT_EQ(texts.size(), 3u);
  // The copies come first and at lower depths, so the main text covers them. Number 4 is passed
  // over between the shape's shadow at 3 and the text at 5.
  EXPECT_TRUE(texts[0].starts_with("AddText(TextShw2, S, Arial, -1264, 304, 2,")) << texts[0];
  EXPECT_EQ(texts[1], TextCall("TextShapeShadow3", "S", "Arial", -1280 + 32, 288 + 48, 3, ppt::RGB(9, 9, 9), 18));
  EXPECT_TRUE(texts[2].starts_with("AddText(Text5, S,")) << texts[2];
}

// Outlined letters get the outline as eight copies in its colour, out by
// half its weight, under the main text; hollow letters show in the
// outline's colour alone.
TEST_F(ShapeText, OutlinedLettersAreRingedAndHollowOnesShowTheirOutline) {
  auto all = OnePiece("O");
  all.ModifyFont([](ppt::Font& f) {
    f.Color.RGB = ppt::RGB(255, 255, 255);
    f.Line = {.Visible = true, .ForeColor = {ppt::RGB(200, 0, 0)}, .Weight = 2};
  });
  w.GetTextRangeString(w.shape());
  const auto texts = w.Calls("AddText");
  ASSERT_EQ(texts.size(), 9u);
  // Half the weight of 2 is one point, 16 units. Copy 0 stands to the right, copy 2 below and copy
  // 6 above, as y grows downwards. The eight copies use numbers 3 to 10, which leaves 11, the
  // topmost, for the letters themselves.
  EXPECT_EQ(texts[0],
            TextCall("TextOln3", "O", "Arial", -1280 + 16, 288, 3, ppt::RGB(200, 0, 0), 18));
  EXPECT_EQ(texts[2],
            TextCall("TextOln5", "O", "Arial", -1280, 288 + 16, 5, ppt::RGB(200, 0, 0), 18));
  EXPECT_EQ(texts[6],
            TextCall("TextOln9", "O", "Arial", -1280, 288 - 16, 9, ppt::RGB(200, 0, 0), 18));
  EXPECT_EQ(texts[8], TextCall("Text11", "O", "Arial", -1280, 288, 11, ppt::RGB(255, 255, 255), 18))
      << "the letters' own fill on top";

  TextWorld t;
  t.Box(kL, kT, kW, kH, "O");
  t.text().ModifyFont([](ppt::Font& f) {
    f.Name = "Arial";
    f.Size = 18;
    // With the fill off there is nothing to lay over a ring, so a single text at the normal place
    // and number carries the outline's colour.
    f.FillVisible = false;
    f.Line = {.Visible = true, .ForeColor = {ppt::RGB(0, 0, 200)}};
  });
  t.Bounds(t.text(), {120, 100, 60, 20});
  t.GetTextRangeString(t.shape());
  EXPECT_EQ(t.Calls("AddText"),
            (std::vector<std::string>{
                TextCall("Text3", "O", "Arial", -1280, 288, 3, ppt::RGB(0, 0, 200), 18)}));
}

// Letters filled with a gradient stand one by one, each in the gradient's
// colour where it stands across the text (left to right: red to blue).
TEST_F(ShapeText, GradientLettersTakeTheGradientsColourWhereTheyStand) {
  // Ten equal letters split the text's width into equal tenths, so the colour should move on
  // evenly from call to call.
  w.Box(kL, kT, 400, kH, "RRRRRRRRRR");
  w.text().ModifyFont([](ppt::Font& f) {
    f.Name = "Arial";
    f.Size = 24;
    f.GradientStops = {{0, {ppt::RGB(255, 0, 0)}}, {1, {ppt::RGB(0, 0, 255)}}};
  });
  w.GetTextRangeString(w.shape());
  const auto texts = w.Calls("AddText");
  ASSERT_EQ(texts.size(), 10u);
  const auto blue = [](const std::string& call) {
    // AddText(name, text, font, x, y, depth, r, g, b, ...): the ninth value.
    std::size_t at = 0;
    // Eight separators lead past name, text, font, x, y, depth, red and green. The number reader
    // then stops at the comma after blue.
    for (int i = 0; i < 8; ++i) at = call.find(", ", at) + 2;
    return std::stoi(call.substr(at));
  };
  // The limits leave room for where in a letter the colour is taken: the first tenth reaches at
  // most 0.1 x 255 = 25.5, and the last starts at 0.9 x 255 = 229.5.
  EXPECT_LT(blue(texts[0]), 30) << texts[0];
  EXPECT_GT(blue(texts[9]), 225) << texts[9];
  // The comparison is strict, so two neighbours with the same colour would fail too.
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_GT(blue(texts[i]), blue(texts[i - 1])) << i;
}

// Half of a one-point width is 0.5 points, 8 units, so x = 16 x (120 - 100 - 0.5) = 312.
TEST_F(ShapeText, AZeroWidthCountsAsOnePoint) {
  w.Box(kL, kT, kW, kH, "z");
  w.shape().SetWidth(0);
  w.Bounds(w.text(), {120, 100, 60, 20});
  w.GetTextRangeString(w.shape());
  EXPECT_TRUE(w.Calls("AddText")[0].starts_with("AddText(Text3, z, Arial, " + std::to_string(16 * (120 - 100) - 8) + ","))
      << w.Calls("AddText")[0];
}

TEST_F(ShapeText, BulletsByType) {
  struct Case {
    int type;
    std::int32_t character;
    double relative;
    const char* expect;  // text, font and size of the bullet; nullptr: no bullet
  } cases[] = {
      {ppt::ppBulletUnnumbered, 0x2022, 0.5, "\xE2\x80\xA2, Courier New, "},  // no relative factor
      {ppt::ppBulletNumbered, 0, 0.5, "A., Arial, "},
      {ppt::ppBulletPicture, 0, 0.5, "\xC2\xB7, Symbol, "},
      {ppt::ppBulletUnnumbered, 0, 1, nullptr},  // character 0
      {ppt::ppBulletNone, 0x2022, 1, nullptr},
  };
  for (const Case& c : cases) {
    TextWorld t;
    t.Box(kL, kT, kW, kH, "item");
    t.text().ModifyFont([](ppt::Font& f) { f.Name = "Arial"; f.Size = 20; });
    t.text().ModifyParagraphFormat([&](ppt::ParagraphFormat& p) {
      p.Bullet.Visible = true;
      p.Bullet.Type = c.type;
      p.Bullet.Character = c.character;
      p.Bullet.RelativeSize = c.relative;
      p.Bullet.Style = ppt::ppBulletAlphaUCPeriod;
      // FontName is set in all cases but may show only in the unnumbered one. The numbered bullet
      // keeps the text's Arial, and the picture bullet falls back to a Symbol character.
      p.Bullet.UseTextFont = c.type != ppt::ppBulletUnnumbered;
      p.Bullet.FontName = "Courier New";
    });
    t.GetTextRangeString(t.shape());
    const auto bullets = t.Calls("AddText(Bullet1");
    if (!c.expect) {
      EXPECT_TRUE(bullets.empty()) << c.type;
      continue;
    }
    ASSERT_EQ(bullets.size(), 1u) << c.type;
    EXPECT_NE(bullets[0].find(std::string(", ") + c.expect), std::string::npos) << bullets[0];
    const int size = c.type == ppt::ppBulletUnnumbered ? 20 : c.type == ppt::ppBulletNumbered ? 10 : 15;
    EXPECT_NE(bullets[0].find(", 255, " + std::to_string(size) + ", 0, 0, 0)"), std::string::npos)
        << bullets[0];
    // At the text's baseline, left of the line by the indent (at least 9 points).
    const auto text = t.Calls("AddText(Text")[0];
    // Four separators lead past name, text, font and x, to y.
    const auto yOf = [](const std::string& call) {
      std::size_t at = 0;
      for (int i = 0; i < 4; ++i) at = call.find(", ", at) + 2;
      return call.substr(at, call.find(", ", at) - at);
    };
    EXPECT_EQ(yOf(bullets[0]), yOf(text));
  }
}

// The text mixes Arial 20 with Courier New 30, which starts the second paragraph. A bullet that
// looked at the frame's first run, or at the rest of its own paragraph, would come out as Arial
// 20; it must be Courier New 30, at a relative size of 1.
TEST_F(ShapeText, AMixedSizeBulletTakesItsOwnParagraphsFirstRun) {
  w.Box(kL, kT, kW, 300, "first\rsecond");
  auto all = w.text();
  all.ModifyFont([](ppt::Font& f) { f.Name = "Arial"; f.Size = 20; });
  auto second = all.Paragraphs(2);
  second.ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppt::ppBulletUnnumbered;
    p.Bullet.RelativeSize = 1;
  });
  second.Characters(1, 3).ModifyFont([](ppt::Font& f) { f.Name = "Courier New"; f.Size = 30; });
  w.GetTextRangeString(w.shape());
  const auto bullets = w.Calls("AddText(Bullet");
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_NE(bullets[0].find(", Courier New, "), std::string::npos) << bullets[0];
  EXPECT_NE(bullets[0].find(", 255, 30, 0, 0, 0)"), std::string::npos) << bullets[0];
}

// The sprite keeps the centre it was given. To make up for the pointer, the objects inside move by
// half the overhang: -1280 + 16 x 50 = -480.
TEST_F(ShapeText, ACalloutsSpriteStandsAtTheCentreGivenAndItsObjectsCarryTheOverhang) {
  w.deck().AddShape(ppt::msoShapeRectangularCallout, kL, kT, kW, kH);
  w.shape().SetName("Callout");
  w.shape().TextFrame()->TextRange().SetText("Hi");
  w.shape().Adjustments().values() = {-0.5, 0.5};  // the pointer reaches 100 points left
  w.Bounds(w.text(), {120, 100, 60, 20});
  w.GetTextRangeString(w.shape(), {1000, 2000, 3000, 4000});
  EXPECT_TRUE(w.Calls("BeginSprite")[0].starts_with("BeginSprite(Calloutparagraph1, 1000, 2000,"))
      << w.Calls("BeginSprite")[0];
  EXPECT_EQ(w.state.SpriteTable[0].x, 1000);
  const auto text = w.Calls("AddText")[0];
  EXPECT_TRUE(text.starts_with("AddText(Text3, Hi, Arial, " + std::to_string(-1280 + 16 * 50) + ","))
      << "half the 100-point overhang, in SWF units: " << text;
}

// A size of 5000 is cut to kMaxTextFontSize, 0.4 is raised to 1 and level 9 counts as 5. The
// bullet's start value is not clamped: -3 is written as "-3.".
TEST_F(ShapeText, BadSizesAndLevelsAreClamped) {
  auto all = OnePiece("big");
  all.ModifyFont([](ppt::Font& f) { f.Size = 5000; });
  // The level is written straight into the body, so the 9 reaches the conversion whatever the
  // setter would make of it.
  w.shape().TextFrame()->body().paragraphs[0].indent_level = 9;
  all.ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppt::ppBulletNumbered;
    p.Bullet.StartValue = -3;
  });
  w.GetTextRangeString(w.shape());
  const auto bullets = w.Calls("AddText(Bullet");
  ASSERT_EQ(bullets.size(), 1u) << "a level of 9 read as 5";
  EXPECT_TRUE(bullets[0].starts_with("AddText(Bullet1, -3., Arial, ")) << bullets[0];
  const auto texts = w.Calls("AddText(Text");
  ASSERT_FALSE(texts.empty());
  EXPECT_NE(texts[0].find(", 255, " + std::to_string(kMaxTextFontSize) + ", "), std::string::npos) << texts[0];

  TextWorld t;
  t.Box(kL, kT, kW, kH, "tiny");
  t.text().ModifyFont([](ppt::Font& f) { f.Size = 0.4; });
  t.GetTextRangeString(t.shape());
  EXPECT_NE(t.Calls("AddText")[0].find(", 255, 1, "), std::string::npos);
}

// Paragraph ends, blanks and a line break inside a paragraph give no text object, and a sprite
// begun for such a paragraph must still be ended.
TEST_F(ShapeText, TextOfOnlyBreaksOrBlanksAddsNoObject) {
  for (const char* text : {"\r\r", "   ", "\v"}) {
    TextWorld t;
    t.Box(kL, kT, kW, kH, text);
    t.GetTextRangeString(t.shape());
    EXPECT_EQ(t.log->Count("AddText"), 0) << text;
    EXPECT_EQ(t.state.OpenSprites, 0);
  }
  TextWorld t;
  // The literal is in two parts because a \x escape takes in all hex digits that follow, and "b"
  // is one. The emoji must stay whole inside its piece, as a cut between its two UTF-16 halves
  // would leave no valid text. The line break then starts the second piece.
  t.Box(kL, kT, kW, kH, "a\xF0\x9F\x98\x80" "b\vc");  // a surrogate pair inside, a line break
  t.GetTextRangeString(t.shape());
  const auto texts = t.Calls("AddText");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[0].starts_with("AddText(Text3, a\xF0\x9F\x98\x80" "b, ")) << texts[0];
}

// The first conversion may lay the text out; the second must add nothing to the count. If one of
// the temporary edits dropped the finished layout, the text would be laid out again and the count
// would rise. The sample brings together a tab, bullets and a justified paragraph, which make the
// walk do such edits.
TEST_F(ShapeText, ConvertingLaysTheTextOutOnce) {
  w.Box(kL, kT, kW, 300, "first\tpoint\rjustified words spread across the line and on\r\xEF\x80\xA7 third");
  auto all = w.text();
  all.ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppt::ppBulletNumbered;
  });
  all.Paragraphs(2).ModifyParagraphFormat([](ppt::ParagraphFormat& p) { p.Alignment = ppt::ppAlignJustify; });
  auto frame = w.shape().TextFrame();
  w.GetTextRangeString(w.shape());
  const std::size_t once = frame->layout_count();
  w.GetTextRangeString(w.shape());
  EXPECT_EQ(frame->layout_count(), once) << "grey marks, rulers and the fonts put back lay nothing out";
}

// Every member the walk calls, failing: the walk goes on, ends the sprites
// it began and leaves the presentation's text as it found it.
TEST_F(ShapeText, FailingMembersArePassedOverAndThePresentationRestored) {
  const char* members[] = {"TextFrame.TextRange", "TextRange.Runs",       "TextRange.Paragraphs",
                           "TextRange.Lines",     "TextRange.Text",       "TextRange.Font",
                           "TextRange.TrimText",  "TextRange.BoundLeft",  "TextRange.Characters",
                           "TextRange.ParagraphFormat", "TextRange.IndentLevel", "Shape.Shadow",
                           "Shape.Fill",          "Shape.Left",           "Shape.Rotation",
                           "Shape.ZOrderPosition", "Slides.Add",          "TextFrame.Ruler",
                           "Slide.ColorScheme",   "Shape.Name"};
  for (const char* member : members) {
    // With 0 the member fails from its first call. With 3 the first three calls succeed, so the
    // failure can also strike in the middle of the walk, when a sprite is open or the text is
    // marked.
    for (int skip : {0, 3}) {
      TextWorld t;
      t.Box(kL, kT, 200, 300, "one\ttab two\rjustified words in a row that wraps\r\xEF\x80\xA7 x");
      auto all = t.text();
      all.Paragraphs(2).ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
        p.Alignment = ppt::ppAlignJustify;
        p.Bullet.Visible = true;
        p.Bullet.Type = ppt::ppBulletNumbered;
      });
      all.Paragraphs(3).Characters(1, 1).ModifyFont([](ppt::Font& f) { f.Name = "Wingdings"; });
      // Taken before the fault is set, because the snapshot itself reads names, frames and ranges.
      // For the same reason the faults are cleared before the second snapshot.
      const auto before = t.TextSnapshot();
      t.app->Faults().Fail(member, nullptr, -1, skip);
      t.GetTextRangeString(t.shape());
      t.app->Faults().Clear();
      // Begins are compared with ends, not with a fixed number, since the point of failure decides
      // how many sprites are begun at all.
      EXPECT_EQ(t.log->Count("BeginSprite"), t.log->Count("EndSprite")) << member << " " << skip;
      EXPECT_EQ(t.state.OpenSprites, 0) << member;
      EXPECT_EQ(t.TextSnapshot(), before) << member << " " << skip;
    }
  }
}

}  // namespace
}  // namespace tsy
