/*
 * Runs the sprite builder on decks opened as PowerPoint version 9.0 and checks the writer calls it
 * logs. A test describes its shapes through w.deck(), builds one of them with Build or the whole
 * slide with BuildSlide, and then reads the call log, often together with the state left behind,
 * such as the sprite table, the depth offset and the temporary files. Positions and sizes in
 * BeginSprite are sixteenths of a point, and most are pinned as exact text, so a change in
 * rounding or in call order fails here.
 */
#include "engine/sprites/legacy_sprites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sprites/tests/sprite_doubles.h"

namespace tsy {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using sprite_tests::World;

// Keeps the matching calls in log order, whatever the order of the prefixes, so the result can be
// compared as a sequence. A prefix without its bracket also takes in longer method names that
// begin the same way.
std::vector<std::string> Calls(World& w, std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> out;
  for (const auto& c : w.log->calls)
    for (auto p : prefixes)
      if (c.starts_with(p)) out.push_back(c);
  return out;
}

TEST(CreateSprites, RectangleWithOutline) {
  World w("9.0");
  // Two filler rectangles make the tested shape the third on the slide, which gives it the name
  // Shape13 and the depth 13.
  w.deck().Rect(0, 0, 10, 10).Rect(0, 0, 10, 10);
  w.deck().Rect(100, 50, 200, 100).Outline(0, 2);
  ppt::Shape& s = w.deck().shape();
  w.Build(s);
  // The sprite sits at the shape's centre: (100 + 200 / 2) x 16 = 3200 and (50 + 100 / 2) x 16 =
  // 1600. Its size includes the 2 point outline: (200 + 2) x 16 = 3232 by (100 + 2) x 16 = 1632.
  // The picture starts at minus half of that, -1616 and -816, and its own size is the sprite's
  // divided by 20 and rounded, 162 by 82. AddButton is among the prefixes to show that no button
  // is made.
  EXPECT_THAT(Calls(w, {"BeginSprite", "AddGraphic", "AddButton", "EndSprite"}),
              ElementsAre("BeginSprite(Shape13, 3200, 1600, 3232, 1632, 13, 0)",
                          "AddGraphic(image0, .emf, -1616, -816, 0, 162, 82, 0)", "EndSprite()"));
  EXPECT_EQ(w.state.ChildObjectCounter, 1);
  EXPECT_EQ(w.state.TempFileList.size(), 1u);
  EXPECT_EQ(w.state.TempFileList[0].extension(), ".emf");
}

TEST(CreateSprites, TurnedRectangleUsesTheLargerSide) {
  World w("9.0");
  w.deck().Rect(0, 0, 10, 10).Rect(0, 0, 10, 10);
  w.deck().Rect(100, 50, 200, 100).Outline(0, 2).Rotation(30);
  w.Build(w.deck().shape());
  // A turned sprite is opened as a square of its longer side, 3232 by 3232, while the sprite table
  // checked below keeps the real height of 1632. The shape's 30 degrees reach the writer with the
  // sign reversed.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0),
            "BeginSprite(Shape13, 3200, 1600, 3232, 3232, 13, -30)");
  EXPECT_EQ(w.state.SpriteTable.at(0).width, 3232);
  EXPECT_EQ(w.state.SpriteTable.at(0).height, 1632);
  EXPECT_EQ(w.state.SpriteTable.at(0).rotation, -30);
}

TEST(CreateSprites, HorizontalLineAndConnectorsGetTheirLines) {
  World w("9.0");
  w.deck().Line(10, 20, 110, 20).Name("Line");
  w.deck().Connector(ppt::msoConnectorStraight, 0, 100, 100, 150).Name("Straight");
  w.deck().Connector(ppt::msoConnectorElbow, 0, 200, 100, 250).Name("Elbow");
  w.BuildSlide();
  // A flat line has no height of its own, so 500 units are added to both sides: 100 x 16 + 500 =
  // 2100 by 0 + 500. The centre is (60, 20) points, or 960 and 320.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0),
            "BeginSprite(Shape11, 960, 320, 2100, 500, 11, 0)");
  EXPECT_EQ(w.state.SpriteTable.at(0).width, 2100);
  EXPECT_EQ(w.state.SpriteTable.at(0).height, 500);
  // The table keeps the half unit that the whole number in the call drops.
  EXPECT_EQ(w.state.SpriteTable.at(0).y, 320.5f);
  // A line each for the plain line and, as on the later versions, the
  // straight connector; three segments for the elbow (one adjustment).
  EXPECT_EQ(w.log->Count("AddLine(line0,"), 3) << "the elbow's first segment too";
  EXPECT_EQ(w.log->Count("AddLine(linea0,"), 1);
  EXPECT_EQ(w.log->Count("AddLine(lineb0,"), 1);
  EXPECT_EQ(w.log->Count("AddGraphic("), 0) << "lines need no metafile";
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
}

TEST(CreateSprites, ThreeDAndTextEffect) {
  World w("9.0");
  w.deck().Rect(0, 0, 100, 40).NoLine().Rotation(15);
  w.deck().shape().ThreeD().Visible = true;
  w.deck().shape().ThreeD().Depth = 9600;
  w.deck().slide().Shapes().AddTextEffect("Word", "Arial", 40, 100, 100);
  w.BuildSlide();
  const auto begins = w.log->Starting("BeginSprite(");
  ASSERT_EQ(begins.size(), 2u);
  // This depth gives a frame of 1100 points, and 1100 x 16 = 17600 for both sides, far more than
  // the 100 by 40 point shape. The picture's 880 is 17600 / 20.
  EXPECT_EQ(begins[0], "BeginSprite(Shape11, 800, 320, 17600, 17600, 11, -15)");
  // Text art gets a frame of the whole slide, 720 by 540 points, hence 11520 by 8640. Only the end
  // of the call is compared, which leaves out the name and the position.
  EXPECT_TRUE(begins[1].ends_with(", 11520, 8640, 12, 0)")) << begins[1];
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_EQ(graphics[0], "AddGraphic(image0, .emf, -8800, -8800, 0, 880, 880, 0)");
  EXPECT_EQ(graphics[1], "AddGraphic(image0, .emf, -5760, -4320, 0, 576, 432, 0)");
}

TEST(CreateSprites, InvisibleAnimatedTextFitsItsTextAndIsPutBack) {
  World w("9.0");
  w.deck().TextBox(10, 10, 40, 20, "A text much wider than its box").NoFill().NoLine();
  ppt::Shape& s = w.deck().shape();
  // Automatic sizing and wrapping go off before the box is set to 40 by 20, so that the text
  // really runs past its box when the build starts.
  s.TextFrame()->SetAutoSize(ppt::ppAutoSizeNone);
  s.TextFrame()->WordWrap = false;
  s.SetBoxSize(40, 20);
  s.AnimationSettings().Animate = true;
  s.AnimationSettings().TextLevelEffect = ppt::ppAnimateByAllLevels;
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  w.BuildSlide();
  // The box alone would give 40 x 16 = 640 units; anything above that shows the sprite was
  // measured from the text.
  EXPECT_GT(w.state.SpriteTable.at(0).width, 40 * 16);
  EXPECT_EQ(w.log->Count("AddGraphic("), 0) << "no picture and no metafile";
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before);
}

// The legacy build settings decide where the text goes and which sprite the
// shape's animation steps name.
TEST(CreateSprites, TextSpritesByBuildSettings) {
  // One row of settings with the calls they must produce. The tested shape is the second on its
  // slide, so its own sprite is Shape12 and text sprites take the numbers after it.
  struct Case {
    const char* what;
    bool animate;
    int level;
    bool animateBackground;
    bool fill;
    float textRotation;
    std::vector<std::string> calls;
    // Expected SpriteDepthOffset after the build. Three paragraphs use Shape13 to Shape15 and give
    // 3; it can also be 1 with no text sprite opened, as when the text moves with its background.
    long offset;
  };
  // The position of AddSpriteToAnimList matters: some rows expect it before the sprite is opened
  // and others inside it. Its second argument is 1 for the shape's first entry and 0 for the later
  // paragraphs.
  const Case cases[] = {
      {"by first-level paragraphs",
       true,
       ppt::ppAnimateByFirstLevel,
       false,
       true,
       0,
       {"BeginSprite(Shape12", "EndSprite", "BeginSprite(Shape13",
        "AddSpriteToAnimList(Shape13, 1)", "EndSprite", "BeginSprite(Shape14",
        "AddSpriteToAnimList(Shape14, 0)", "EndSprite", "BeginSprite(Shape15",
        "AddSpriteToAnimList(Shape15, 0)", "EndSprite"},
       3},
      {"all at once with its background",
       true,
       ppt::ppAnimateByAllLevels,
       true,
       true,
       0,
       {"AddSpriteToAnimList(Shape12, 1)", "BeginSprite(Shape12", "EndSprite"},
       1},
      {"all at once, background still",
       true,
       ppt::ppAnimateByAllLevels,
       false,
       true,
       0,
       {"BeginSprite(Shape12", "EndSprite", "AddSpriteToAnimList(Shape13, 1)",
        "BeginSprite(Shape13", "EndSprite"},
       1},
      {"all at once without fill or line",
       true,
       ppt::ppAnimateByAllLevels,
       false,
       false,
       0,
       {"BeginSprite(Shape12", "EndSprite", "BeginSprite(Shape14",
        "AddSpriteToAnimList(Shape14, 1)", "EndSprite"},
       2},
      {"turned text, background animated: one end per sprite",
       true,
       ppt::ppAnimateByAllLevels,
       true,
       true,
       20,
       {"AddSpriteToAnimList(Shape12, 1)", "BeginSprite(Shape12", "EndSprite"},
       1},
      {"not animated, turned text",
       false,
       0,
       false,
       true,
       20,
       {"BeginSprite(Shape12", "EndSprite", "BeginSprite(Shape13", "EndSprite"},
       1},
      {"not animated", false, 0, false, true, 0, {"BeginSprite(Shape12", "EndSprite"}, 0},
  };
  for (const Case& c : cases) {
    // A fresh World for each row, since the log, the sprite table and the depth offset would
    // otherwise carry over.
    World w("9.0");
    w.deck().Rect(0, 0, 10, 10);
    w.deck().Rect(100, 100, 200, 100).Name("T").Text("One\rTwo\rThree");
    if (!c.fill) w.deck().NoFill().NoLine();
    ppt::Shape& s = w.deck().shape();
    s.AnimationSettings().Animate = c.animate;
    s.AnimationSettings().TextLevelEffect = c.level;
    s.AnimationSettings().AnimateBackground = c.animateBackground;
    w.text.rotations["T"] = c.textRotation;
    w.Build(s);
    std::vector<std::string> calls;
    // Cuts BeginSprite down to its name and EndSprite to the bare word, keeps the animation
    // entries whole and drops other calls, so the rows pin order and naming but no coordinates.
    for (const auto& call : w.log->calls) {
      if (call.starts_with("BeginSprite("))
        calls.push_back(call.substr(0, call.find(',')));
      else if (call.starts_with("EndSprite"))
        calls.push_back("EndSprite");
      else if (call.starts_with("AddSpriteToAnimList"))
        calls.push_back(call);
    }
    EXPECT_EQ(calls, c.calls) << c.what;
    EXPECT_EQ(w.state.SpriteDepthOffset, c.offset) << c.what;
    EXPECT_TRUE(w.Balanced()) << c.what;
    std::vector<std::string> registered;
    for (const auto& r : w.state.SpriteTable) registered.push_back(r.name);
    // Each opened sprite must have one entry in the table; the names themselves are not compared.
    EXPECT_EQ(static_cast<int>(registered.size()), w.log->Count("BeginSprite(")) << c.what;
  }
}

TEST(CreateSprites, AnimatedShapeWithoutTextFrameEntersBeforeItsSprite) {
  World w("9.0");
  ppt::Image image{2, 2, std::vector<std::uint8_t>(16, 255)};
  w.deck().Picture(image, 0, 0, 20, 20);
  w.deck().shape().AnimationSettings().Animate = true;
  w.BuildSlide();
  ASSERT_GE(w.log->calls.size(), 2u);
  // The log is read by index because the entry has to be the very first call, ahead of
  // BeginSprite.
  EXPECT_EQ(w.log->calls[0], "AddSpriteToAnimList(Shape11, 1)");
  EXPECT_TRUE(w.log->Starting("BeginSprite(").at(0).starts_with("BeginSprite(Shape11, "));
}

TEST(CreateSprites, NoClipboardPictureNoMetafile) {
  World w("9.0");
  w.deck().Rect(0, 0, 100, 50).Tag("WOURL", "http://x.test");
  // The copy fails while an older picture already lies on the clipboard, so a builder that skipped
  // the check would pick up the wrong image.
  w.app->Faults().Fail("ShapeRange.Copy");
  w.app->Clipboard().picture = ppt::Image{1, 1, {0, 0, 0, 255}};  // a stale picture
  w.BuildSlide();
  EXPECT_EQ(w.log->Count("AddGraphic("), 0) << "a stale clipboard picture is not used";
  EXPECT_EQ(w.log->Count("AddButton(Button1"), 1) << "the web-object step still counts";
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
  EXPECT_TRUE(w.Balanced());
}

}  // namespace
}  // namespace tsy
