/*
 * Runs the timeline builder on small slides and compares the calls it makes on the writer, along
 * with the sprite table, counters and temporary files it leaves in the state. Most tests draw
 * shapes through the deck, call BuildSlide once and read the log. The expected numbers follow from
 * the shapes: positions and sizes are points times 16, sprite positions are centres, children are
 * placed relative to that centre, and picture sizes are units divided by 20. Other tests compare
 * snapshots to show that duplicates, scratch slides and text fitting leave no trace in the
 * presentation.
 */
#include "engine/sprites/timeline_sprites.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sprites/tests/sprite_doubles.h"
#include "platform/base/paths.h"
#include "platform/ppt/render.h"

namespace tsy {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using sprite_tests::World;

// Leaves out the calls of the legacy hook, so that a test can list the writer's calls completely
// and in order.
std::vector<std::string> WriterCalls(World& w) {
  std::vector<std::string> out;
  for (const auto& c : w.log->calls)
    if (!c.starts_with("AddSpriteToAnimList")) out.push_back(c);
  return out;
}

// The sprite takes the visual box with outline and shadow. The picture starts at minus half of it,
// -1640 and -832, and measures 3280 / 20 = 164 by 1664 / 20 = 83.2, rounded to 83.
TEST(TimelineSprites, RectangleWithOutlineAndShadow) {
  World w;
  w.deck().Rect(100, 50, 200, 100).Name("Box 1").Outline(0, 2).Shadow(3, -2, 0);
  w.BuildSlide();
  EXPECT_THAT(WriterCalls(w),
              ElementsAre("BeginSprite(Box_1, 3224, 1584, 3280, 1664, 11, 0)",
                          "AddGraphic(image0, .png, -1640, -832, 0, 164, 83, 0)", "EndSprite()"));
  ASSERT_EQ(w.state.SpriteTable.size(), 1u);
  const SpriteRecord& r = w.state.SpriteTable[0];
  EXPECT_EQ(r.name, "Box_1");
  EXPECT_EQ(r.x, 3224);
  EXPECT_EQ(r.y, 1584);
  EXPECT_EQ(r.width, 3280);
  EXPECT_EQ(r.height, 1664);
  EXPECT_EQ(r.rotation, 0);
  EXPECT_EQ(w.state.ChildObjectCounter, 1) << "raised by the web-object step";
  EXPECT_THAT(w.state.TempFileList, IsEmpty()) << "the picture goes to the writer in memory";
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
  EXPECT_TRUE(w.writer->pictures.at(0).second) << "the picture was there at AddGraphic";
}

// A turned shape gets a square sprite with the diagonal as its side, which has room for it at any
// angle. The rotation is passed on with its sign reversed, while the picture keeps the upright
// size of 240 x 320. The paragraph sprites share the shape's centre, size and rotation.
TEST(TimelineSprites, TurnedRectangleWithTwoParagraphs) {
  World w;
  w.deck().Rect(0, 0, 300, 400).Name("Turned").NoLine().Rotation(30).Text("One\rTwo");
  w.BuildSlide();
  // 4800 x 6400 units: the diagonal is 8000.
  EXPECT_THAT(
      WriterCalls(w),
      ElementsAre("BeginSprite(Turned, 2400, 3200, 8000, 8000, 11, -30)",
                  "AddGraphic(image0, .png, -2400, -3200, 0, 240, 320, 0)", "EndSprite()",
                  "BeginSprite(Turnedparagraph1, 2400, 3200, 8000, 8000, 13, -30)", "EndSprite()",
                  "BeginSprite(Turnedparagraph2, 2400, 3200, 8000, 8000, 14, -30)", "EndSprite()"));
  // The shape went to depth 11 and its paragraphs to 13 and 14. The raised offset keeps the shapes
  // that follow above them.
  EXPECT_EQ(w.state.SpriteDepthOffset, 3);
  EXPECT_EQ(w.state.SpriteTable.at(0).width, 8000);
  EXPECT_EQ(w.state.SpriteTable.at(0).rotation, -30);
  EXPECT_EQ(w.state.SpriteTable.at(1).name, "Turnedparagraph1");
  // The picture is of an upright duplicate without text, gone again.
  EXPECT_EQ(w.slide().Shapes().Count(), 1);
}

TEST(TimelineSprites, PictureOfATextFittingShapeKeepsItsBox) {
  World w;
  w.deck().TextBox(10, 10, 100, 20, "One\rTwo\rThree").Fill(ppt::RGB(0, 0, 200)).NoLine();
  ppt::Shape& s = w.deck().shape();
  ASSERT_EQ(s.TextFrame()->AutoSize(), ppt::ppAutoSizeShapeToFitText);
  const double height = s.Height();
  // The frame must have grown well past the 20 points it was given. Otherwise a duplicate that
  // shrank when its text was removed could pass unnoticed.
  ASSERT_GT(height, 40) << "three lines of text";
  w.BuildSlide();
  ASSERT_EQ(w.writer->images.size(), 1u);
  const auto* picture = &w.writer->images[0];
  // The duplicate without its text still has the shape's box.
  EXPECT_EQ(picture->height, ppt::PixelsFor(height));
  EXPECT_EQ(s.Height(), height);
}

// Without fill and outline there is nothing to draw, but the click area must still be there, and
// it takes the first child number.
TEST(TimelineSprites, InvisibleTextBoxWithClickAction) {
  World w;
  w.deck().TextBox(10, 10, 100, 40, "Next").NoFill().NoLine();
  w.deck().shape().ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;
  w.BuildSlide();
  const auto calls = WriterCalls(w);
  EXPECT_EQ(w.log->Count("AddGraphic("), 0);
  ASSERT_EQ(w.log->Count("AddButton("), 1);
  // Only the start and the end of the call are compared, because the box between them depends on
  // how the frame fitted its text.
  EXPECT_TRUE(w.log->Starting("AddButton(")[0].starts_with("AddButton(Button1, "));
  EXPECT_TRUE(w.log->Starting("AddButton(")[0].ends_with("_root.pptHyperGotoNextSlide();)"));
  EXPECT_EQ(w.state.TempFileList.size(), 0u);
  EXPECT_EQ(w.state.ChildObjectCounter, 3) << "button 1, web step 2, text 3";
}

TEST(TimelineSprites, PictureShapeSitsTenUnitsHigherAndLeft) {
  World w;
  ppt::Image image{4, 4, std::vector<std::uint8_t>(64, 200)};
  w.deck().Picture(image, 10, 20, 50, 40).Name("Photo 1");
  w.BuildSlide();
  // The centre would be (10 + 25) * 16 = 560 and (20 + 20) * 16 = 640; both come out 10 lower. The
  // size of 800 x 640 is not affected.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0),
            "BeginSprite(Photo_1, 550, 630, 800, 640, 11, 0)");
  EXPECT_EQ(w.state.SpriteTable.at(0).x, 550);
  EXPECT_EQ(w.state.SpriteTable.at(0).y, 630);
}

// A photograph's picture has the size the writer keeps (its box at the
// pictures' oversize percent): the writer stores it without scaling it again.
TEST(TimelineSprites, PicturesAreDrawnAtTheWritersRaster) {
  World w;
  ppt::Image image{1200, 900, std::vector<std::uint8_t>(std::size_t(1200) * 900 * 4, 200)};
  w.deck().Picture(image, 10, 20, 300, 225).Name("Photo 1");
  w.BuildSlide();
  // 300 x 225 points: 4800 x 3600 units, 240 x 180 in the call.
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(graphics[0].ends_with(", 0, 240, 180, 1)")) << graphics[0];
  ASSERT_EQ(w.writer->images.size(), 1u);
  // The percentage is read from the build's quality, so the test follows that setting. At 125
  // percent, for example, 240 x 180 would mean a picture of 300 x 225 pixels.
  const int percent = w.build.quality.ScaleFactor;
  EXPECT_EQ(w.writer->images[0].width, 240 * percent / 100);
  EXPECT_EQ(w.writer->images[0].height, 180 * percent / 100);
}

TEST(TimelineSprites, GroupOfPlainAutoshapesIsOnePicture) {
  World w;
  w.deck().Rect(0, 0, 30, 40).NoLine().Rect(30, 0, 30, 40).NoLine().Group(2).Name("G");
  w.BuildSlide();
  // Box 60 x 40 points: 960 x 640 units, diagonal about 1153.8.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0), "BeginSprite(G, 480, 320, 1460, 1140, 11, 0)");
  EXPECT_NEAR(w.state.SpriteTable.at(0).width, 1153.8, 0.1);
  EXPECT_EQ(w.log->Count("AddGraphic("), 1);
  EXPECT_EQ(w.log->Count("BeginSprite(Item"), 0) << "kept whole";
}

TEST(TimelineSprites, GroupWithTextAndTablesArePieces) {
  World w;
  w.deck().Rect(0, 0, 100, 50).TextBox(0, 60, 100, 20, "Hi").Group(2).Name("G");
  w.deck().Table(2, 2, 200, 0, 100, 60).Name("T");
  w.BuildSlide();
  // Pieces nest in the group's sprite; no buttons or text sprites of its own.
  EXPECT_EQ(w.log->Count("BeginSprite(Item"), 2 + 4);
  EXPECT_EQ(w.state.SpriteTable.size(), 2u);
  EXPECT_EQ(w.state.ChildObjectCounter, 0) << "put back after the pieces";
  EXPECT_TRUE(w.Balanced());
  EXPECT_EQ(w.presentation->Slides().Count(), 1) << "no scratch slide left";
}

// The text effect gets a sprite of 11520 x 8640 units, which is 720 x 540 points, and a picture of
// the same extent. The 3-D shape gets a square with the side (100 + 1000) * 16 = 17600 around its
// own centre, and rotation 0 although it is turned by 15 degrees.
TEST(TimelineSprites, TextEffectAndThreeD) {
  World w;
  w.deck().slide().Shapes().AddTextEffect("Word", "Arial", 40, 100, 100)->SetName("Art");
  w.deck().Rect(0, 0, 100, 40).Name("Deep").Rotation(15);
  w.deck().shape().ThreeD().Visible = true;
  w.deck().shape().ThreeD().Depth = 9600;
  w.BuildSlide();
  const auto begins = w.log->Starting("BeginSprite(");
  ASSERT_GE(begins.size(), 2u);
  EXPECT_TRUE(begins[0].starts_with("BeginSprite(Art, ")) << begins[0];
  EXPECT_TRUE(begins[0].ends_with(", 11520, 8640, 11, 0)")) << begins[0];
  // Depth 14 is 10 plus position 2 plus an offset of 2 left by the text effect before it.
  EXPECT_EQ(begins.back(), "BeginSprite(Deep, 800, 320, 17600, 17600, 14, 0)");
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_EQ(graphics[0], "AddGraphic(image0, .png, -5760, -4320, 0, 576, 432, 0)");
  EXPECT_EQ(graphics[1], "AddGraphic(image0, .png, -8800, -8800, 0, 880, 880, 0)");
  EXPECT_EQ(w.state.SpriteTable.back().rotation, 0);
}

// The shadow is a line of its own at depth 0, under the real one at depth 1. It is shifted by 3 *
// 16 = 48 units, so -800 becomes -752 and 800 becomes 848. The web-object button follows at depth
// 2.
TEST(TimelineSprites, LinesAreDrawnWithADepthEach) {
  World w;
  w.deck().Line(10, 10, 110, 60).Name("L").Outline(0, 2).Shadow(3, 3, 0);
  w.deck().Tag("WOURL", "http://x.test");
  w.deck().shape().ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;
  w.BuildSlide();
  const auto lines = w.log->Starting("AddLine(");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("AddLine(line0, -752, -352, 848, 448, 0, ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("AddLine(line0, -800, -400, 800, 400, 1, ")) << lines[1];
  const auto buttons = w.log->Starting("AddButton(");
  ASSERT_EQ(buttons.size(), 1u) << "no action button on a line";
  EXPECT_TRUE(buttons[0].starts_with("AddButton(Button2, -800, -400, 2, 1600, 800, "))
      << buttons[0];
  EXPECT_EQ(w.log->Count("AddGraphic("), 0) << "no metafile for a line";
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
  // Sprite room: the diagonal plus 500.
  EXPECT_NEAR(w.state.SpriteTable.at(0).width, 1788.85 + 500, 0.1);
}

// One visible connector comes out as the three lines line0, linea0 and lineb0, the other as a
// single picture. The total of three lines shows that the hidden connector adds none.
TEST(TimelineSprites, ConnectorsByType) {
  World w;
  w.deck().Connector(ppt::msoConnectorElbow, 0, 0, 100, 50).Name("Elbow");
  w.deck().Connector(ppt::msoConnectorCurve, 0, 100, 100, 150).Name("Curve");
  w.deck().Connector(ppt::msoConnectorElbow, 0, 200, 100, 250).Name("Hidden").NoLine();
  w.BuildSlide();
  EXPECT_EQ(w.log->Count("AddLine(line0"), 1);
  EXPECT_EQ(w.log->Count("AddLine(linea0"), 1);
  EXPECT_EQ(w.log->Count("AddLine(lineb0"), 1);
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 1u);
  EXPECT_TRUE(graphics[0].starts_with("AddGraphic(image0, .png, ")) << graphics[0];
  EXPECT_EQ(w.log->Count("AddLine("), 3) << "an invisible line draws nothing";
  EXPECT_TRUE(w.Balanced());
}

TEST(TimelineSprites, TwoShapesOfOneNameKeepTheirOwnSprites) {
  World w;
  w.deck().Rect(0, 0, 10, 10).Name("Box").Text("a");
  w.deck().Rect(20, 0, 10, 10).Name("Box").Text("b");
  w.BuildSlide();
  std::vector<std::string> names;
  for (const auto& r : w.state.SpriteTable) names.push_back(r.name);
  // The paragraph names are built from the unique sprite name, not from the shape's name;
  // otherwise both shapes would have a Boxparagraph1.
  EXPECT_THAT(names, ElementsAre("Box", "Boxparagraph1", "Box_2", "Box_2paragraph1"));
}

// Both buttons cover the whole shape, 1600 x 800 units around the centre. The action button is
// made first and takes number 1, so the web-object button lies above it with number 2.
TEST(TimelineSprites, WebObjectAndActionButtons) {
  World w;
  w.deck().Rect(0, 0, 100, 50).Name("Web").NoLine().Tag("WOURL", "http://x.test");
  w.deck().shape().ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionLastSlide;
  w.BuildSlide();
  const auto buttons = w.log->Starting("AddButton(");
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0],
            "AddButton(Button1, -800, -400, 1, 1600, 800, _root.pptHyperGotoLastSlide();)");
  EXPECT_TRUE(
      buttons[1].starts_with("AddButton(Button2, -800, -400, 2, 1600, 800, "
                             "_root.pptHyperMediaObject(\"http://x.test\""))
      << buttons[1];
}

TEST(TimelineSprites, AnimatedOverflowingTextFitsWhileBuiltAndIsPutBack) {
  World w;
  w.deck()
      .TextBox(10, 10, 40, 20, "A text much wider than its box")
      .NoFill()
      .NoLine()
      .Effect(ppt::msoAnimEffectAppear);
  ppt::Shape& s = w.deck().shape();
  s.TextFrame()->SetAutoSize(ppt::ppAutoSizeNone);
  s.TextFrame()->WordWrap = false;
  s.SetBoxSize(40, 20);
  // Taken after the last change to the frame, so that any difference later comes from the build
  // alone.
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  w.BuildSlide();
  // The box as set is 40 * 16 = 640 units wide. A larger sprite shows that the size was read while
  // the frame was fitted to its unwrapped text.
  EXPECT_GT(w.state.SpriteTable.at(0).width, 40 * 16) << "measured while fitting its text";
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before);
}

// Puts the kinds of shape side by side that the builder may have to copy or change for a while:
// turned text, a group with text, a table, a curved connector and a hidden box. The snapshot lists
// slides as well as shapes, so a leftover duplicate or scratch slide would show.
TEST(TimelineSprites, ThePresentationIsLeftAsFound) {
  World w;
  w.deck().Rect(10, 10, 100, 50).Text("Hello").Rotation(20);
  w.deck().Oval(200, 10, 50, 50);
  w.deck().Rect(0, 0, 20, 20).Rect(30, 0, 20, 20).TextBox(0, 30, 50, 20, "t").Group(3);
  w.deck().Table(3, 3, 300, 200, 150, 90);
  w.deck().Connector(ppt::msoConnectorCurve, 0, 300, 100, 350);
  w.deck().TextBox(0, 400, 100, 20, "Hidden").Hidden();
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  w.BuildSlide();
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before);
  EXPECT_TRUE(w.Balanced());
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
}

// The export error must not leave BuildSlide: the sprite is still begun and ended, just without a
// picture. The action button is dropped with the picture, so the web-object button gets number 1
// instead of 2.
TEST(TimelineSprites, FailedExportLeavesASpriteWithoutPicture) {
  World w;
  w.deck().Rect(0, 0, 100, 50).Name("Box").Tag("WOURL", "http://x.test");
  w.deck().shape().ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;
  // No shape is named here, so the export fails for the builder's duplicate as well as for the
  // shape itself.
  w.app->Faults().Fail("Shape.Export");
  w.BuildSlide();
  EXPECT_EQ(w.log->Count("AddGraphic("), 0);
  const auto buttons = w.log->Starting("AddButton(");
  ASSERT_EQ(buttons.size(), 1u) << "the web-object button only";
  EXPECT_TRUE(buttons[0].starts_with("AddButton(Button1, ")) << buttons[0];
  EXPECT_TRUE(w.Balanced());
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
  EXPECT_TRUE(w.state.TempFileList.empty());
  EXPECT_EQ(w.slide().Shapes().Count(), 1) << "the duplicate went";
}

}  // namespace
}  // namespace tsy
