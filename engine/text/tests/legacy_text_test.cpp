// The 97/2000 path: text into the caller's sprite, sprites "Shape<depth>" for
// the later paragraphs that build, bullets from their character on 97, "TM"
// raised as the newer path raises "™"; and the text box rotation probe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sprites/sprite_model.h"
#include "engine/text/tests/text_world.h"
#include "platform/fonts/match.h"
#include "platform/ppt/fonts.h"
#include "swfwriter/media/glyphs.h"

namespace tsy {
namespace {

using text_tests::TextWorld;

// Three paragraphs, levels 1, 2, 1, animated by first level: the build list
// holds 1 and 3.
void ThreeParagraphs(TextWorld& w, bool animate = true) {
  // The second paragraph sits at level 2, so building by first level makes it appear together with
  // paragraph 1: three paragraphs give two steps. With animate false the effect and the level
  // setting stay in place, and only the flag differs.
  w.Box(100, 50, 200, 300, "one\rtwo\rthree");
  w.text().Paragraphs(2).SetIndentLevel(2);
  auto& a = w.shape().AnimationSettings();
  a.Animate = animate;
  a.EntryEffect = ppt::ppEffectAppear;
  a.TextLevelEffect = ppt::ppAnimateByFirstLevel;
}

// The test plays the caller: it opens Shape11, converts, then closes whichever sprite is open. The
// conversion ends Shape11 itself before it begins Shape12 and leaves Shape12 open, so the last
// EndShapeSprite here closes Shape12. That makes two begins and two ends, one of each from the
// conversion.
TEST(LegacyText, TheFirstParagraphStaysInTheCallersSprite) {
  TextWorld w("9.0");
  ThreeParagraphs(w);
  BeginShapeSprite(w.state, "Shape11", 0, 0, 10, 10, 11, 0);  // the caller's
  w.GetXMLString(w.shape(), {3200, 3200, 3200, 4800});
  EndShapeSprite(w.state);
  const auto& calls = w.log->calls;
  const auto sprite = w.log->Find("BeginSprite(Shape12, 3200, 3200, 3200, 4800, 12, 0)");
  ASSERT_NE(sprite, std::string::npos) << "one sprite, for paragraph 3";
  EXPECT_EQ(w.log->Count("BeginSprite"), 2);
  // The neighbours in the log fix the order: the previous sprite is closed first, and the build
  // step is registered before text goes into the new one. The hook logs SpriteDepthOffset, which
  // is 1 here, so the caller's Shape11 did not raise it.
  EXPECT_EQ(calls[sprite - 1], "EndSprite()");
  EXPECT_EQ(calls[sprite + 1], "AddSpriteToAnimList(Shape1, 0)");
  // "one" and "two" before the caller's sprite ends, "three" after.
  EXPECT_LT(w.log->Find(w.Calls("AddText(Text")[1]), sprite);
  EXPECT_GT(w.log->Find(w.Calls("AddText(Text")[2]), sprite);
  EXPECT_EQ(w.log->Count("EndSprite"), 2);
  // The sprite opened by the test leaves no entry in the table; the one begun for paragraph 3
  // does.
  ASSERT_EQ(w.state.SpriteTable.size(), 1u);
  EXPECT_EQ(w.state.SpriteTable[0].name, "Shape12");
}

// TextLevelEffect still asks for a build by first level, so the Animate flag alone must keep the
// hook from being called.
TEST(LegacyText, NotAnimatedGetsItsSpritesWithoutSteps) {
  TextWorld w("9.0");
  ThreeParagraphs(w, false);
  w.shape().AnimationSettings().TextLevelEffect = ppt::ppAnimateByFirstLevel;
  w.GetXMLString(w.shape(), {3200, 3200, 3200, 4800});
  EXPECT_EQ(w.log->Count("AddSpriteToAnimList"), 0);
}

// An x of -1 means that no centre is given. Paragraph 3, which would otherwise get a sprite of its
// own, is then written where the caller is writing, and nothing is begun or ended on the caller's
// behalf.
TEST(LegacyText, WithoutACentreEverythingStaysInTheOpenSprite) {
  TextWorld w("9.0");
  ThreeParagraphs(w);
  w.GetXMLString(w.shape(), {-1, -1, 0, 0});
  EXPECT_EQ(w.log->Count("BeginSprite"), 0);
  EXPECT_EQ(w.log->Count("EndSprite"), 0);
  EXPECT_EQ(w.log->Count("AddText"), 3);
}

TEST(LegacyText, BulletsOf97ComeFromTheirCharacter) {
  for (const char* version : {"8.0", "9.0"}) {
    TextWorld w(version);
    w.Box(100, 50, 200, 100, "item");
    w.text().ModifyFont([](ppt::Font& f) { f.Size = 24; });
    w.text().ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
      p.Bullet.Visible = true;
      p.Bullet.Type = ppt::ppBulletUnnumbered;
      p.Bullet.RelativeSize = 0.9;
    });
    w.GetXMLString(w.shape());
    const auto bullets = w.Calls("AddText(Bullet1");
    ASSERT_EQ(bullets.size(), 1u) << version;
    // Version 8.0 applies the relative size: 24 x 0.9 = 21.6, rounded to 22. Version 9.0 leaves it
    // out and keeps the text's 24.
    const std::string size = std::string(version) == "8.0" ? "22" : "24";
    EXPECT_NE(bullets[0].find(", 255, " + size + ", 0, 0, 0)"), std::string::npos) << bullets[0];
  }
}

TEST(LegacyText, PlainTMIsRaisedAndShapeShadowsAreTextS) {
  struct Case {
    const char* text;
    int y;
  } cases[] = {{"TM", 288 - 128}, {"\xE2\x84\xA2", 288 - 256}};
  for (const Case& c : cases) {
    TextWorld w("9.0");
    w.Box(100, 50, 200, 100, c.text);
    w.text().ModifyFont([](ppt::Font& f) { f.Superscript = true; f.BaselineOffset = 0.8; });
    w.Bounds(w.text(), {120, 100, 60, 20});
    w.shape().Shadow().Visible = true;
    // Without a visible fill the shape's shadow falls from its text, so a TextS copy is written
    // ahead of the main text and at a lower number, 3 against 5.
    w.shape().Fill().Visible = false;
    w.GetXMLString(w.shape());
    const auto texts = w.Calls("AddText");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].starts_with("AddText(TextS3, ")) << texts[0];
    EXPECT_TRUE(texts[1].starts_with("AddText(Text5, " + std::string(c.text) + ", Arial, -1280, " +
                                     std::to_string(c.y) + ","))
        << texts[1];
  }
}

TEST(LegacyText, AHyperlinkedPiecesButtonCoversThePiece) {
  TextWorld w("9.0");
  w.Box(100, 50, 200, 100, "Link");
  ppt::ActionSetting link;
  link.Action = ppt::ppActionHyperlink;
  link.Hyperlink.Address = "http://x.test/";
  w.text().SetActionSettings(ppt::ppMouseClick, link);
  w.Bounds(w.text(), {120, 100, 60, 20});
  w.GetXMLString(w.shape());
  const auto buttons = w.Calls("AddButton");
  ASSERT_EQ(buttons.size(), 1u);
  // At 16 units a point, 60 x 20 points become 960 x 320. The top is the baseline less the height,
  // 288 - 320 = -32.
  EXPECT_TRUE(buttons[0].starts_with("AddButton(Button5, -1280, -32, 5, 960, 320, ")) << buttons[0];
}

// The answer joins the orientation's quarter turn with the text's own turn, as in 90 + 45 = 135,
// and 270 comes back as -90. Version 97, an empty text, a missing frame and a failed read all
// answer 0.
TEST(GetTextRotation, AnswersTheTurnTheModelKeepsForTheTextBox) {
  struct Case {
    const char* version;
    int orientation;
    const char* text;
    bool placeholder;
    float expected;
    double turn = 0;  // the text's own turn in its box (bodyPr rot)
  } cases[] = {
      {"10.0", ppt::msoTextOrientationUpward, "up", false, -90},
      {"10.0", ppt::msoTextOrientationDownward, "down", false, 90},
      {"10.0", ppt::msoTextOrientationHorizontal, "flat", false, 0},
      {"9.0", ppt::msoTextOrientationUpward, "up", false, -90},
      {"8.0", ppt::msoTextOrientationUpward, "up", false, 0},  // 97
      {"10.0", ppt::msoTextOrientationUpward, "", false, 0},   // no text
      // A placeholder's vertical text is turned as any other's.
      {"10.0", ppt::msoTextOrientationUpward, "up", true, -90},
      {"10.0", ppt::msoTextOrientationHorizontal, "turned", false, 30, 30},
      {"10.0", ppt::msoTextOrientationDownward, "turned", false, 135, 45},
      {"10.0", ppt::msoTextOrientationHorizontal, "turned", true, -90, 270},
  };
  for (const Case& c : cases) {
    TextWorld w(c.version);
    if (c.placeholder) {
      w.deck().Placeholder(ppt::ppPlaceholderBody, 10, 10, 100, 100);
      w.shape().TextFrame()->TextRange().SetText(c.text);
    } else {
      w.Box(10, 10, 100, 100, c.text);
    }
    w.shape().TextFrame()->Orientation = c.orientation;
    w.shape().TextFrame()->Rotation = c.turn;
    w.shape().SetRotation(30);  // the shape's own turn is not the text box's
    EXPECT_EQ(w.converter.GetTextRotation(w.shape()), c.expected) << c.version << " " << c.orientation;
    // The same object is asked again through its base type, so a caller that holds only a
    // TextConversion gets the same answer.
    TextConversion& loop = w.converter;
    EXPECT_EQ(loop.GetTextRotation(w.shape()), c.expected);
  }
  TextWorld w;
  w.deck().Line(0, 0, 10, 10);
  EXPECT_EQ(w.converter.GetTextRotation(w.shape()), 0) << "no frame";
  w.Box(10, 10, 100, 100, "x");
  // The fault is set after Box, because Box reads the shape's text frame itself.
  w.app->Faults().Fail("Shape.TextFrame");
  EXPECT_EQ(w.converter.GetTextRotation(w.shape()), 0) << "a failure";
}

// The writer's glyphs and the model's metrics take one face for a name.
TEST(FontMatch, WriterAndModelAgree) {
  // Three lookups must name the same file: the writer's, the measurer's and the platform's. If
  // they parted, the widths the model lays text out with would not be those of the glyphs drawn.
  // The unknown name must be found as well, through a substitute face.
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "Calibri", "Symbol", "Wingdings",
                           "No Such Face 123"}) {
    for (bool bold : {false, true}) {
      rendivex::FontKey key;
      // Each char is widened by itself, which is right for ASCII names only.
      key.face = std::u16string(name, name + std::char_traits<char>::length(name));
      key.weight = bold ? 700 : 400;
      const auto writer = rendivex::MatchFont(key);
      EXPECT_TRUE(writer.found) << name;
      EXPECT_EQ(writer.file, ppt::FontMeasurer::Get().FileFor(name, bold, false)) << name << bold;
      EXPECT_EQ(writer.file, plx::fonts::MatchFace(name, key.weight, false).file);
    }
  }
}

}  // namespace
}  // namespace tsy
