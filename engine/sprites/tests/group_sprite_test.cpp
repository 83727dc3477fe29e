/*
 * Checks how CreateGroupSprite turns the shapes of a slide or master into sprites, by reading the
 * writer calls it leaves in a log. Each case fills a scratch slide or the master of a fresh World,
 * runs the routine once and compares the logged calls as text, so the order and format of their
 * arguments matter. Places and sizes in those calls are in units of 16 per point. Pieces of a
 * scratch slide are placed around their common centre, while master artwork keeps its place on the
 * slide. Several cases also compare snapshots of the model, since the routine must leave its
 * container as it found it.
 */
#include "engine/sprites/group_sprite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "engine/sprites/tests/sprite_doubles.h"
#include "platform/base/names.h"

namespace tsy {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using sprite_tests::World;

// A scratch slide after the slide being converted, as the ungrouping makes it.
ppt::Slide& Scratch(World& w) { return *w.presentation->Slides().Add(2, ppt::ppLayoutBlank); }

TEST(CreateGroupSprite, SingleShapeSitsOnTheReferenceCentre) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  scratch.Shapes().AddShape(ppt::msoShapeRectangle, 100, 50, 200, 100)->Line().Weight = 4;
  CreateGroupSprite(w.build, scratch, {});
  // The outline adds its weight to the box: (200 + 4) x 16 = 3264 and (100 + 4) x 16 = 1664. A
  // lone shape is its own common centre, hence 0, 0.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0), "BeginSprite(Item1, 0, 0, 3264, 1664, 3, 0)");
  EXPECT_TRUE(w.state.SpriteTable.empty()) << "pieces are not registered";
  EXPECT_THAT(w.state.TempFileList, IsEmpty()) << "its picture goes to the writer in memory";
  ASSERT_EQ(w.writer->images.size(), 1u);
  EXPECT_FALSE(w.writer->images[0].rgba.empty());
  EXPECT_THAT(w.StrayFiles(), IsEmpty());
}

TEST(CreateGroupSprite, PiecesAroundTheirCommonCentreAndDepthsStep) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  scratch.Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 100, 100)->Line().Visible = false;
  scratch.Shapes().AddShape(ppt::msoShapeRectangle, 200, 100, 100, 100)->Line().Visible = false;
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  CreateGroupSprite(w.build, scratch, {});
  // Together the shapes span 300 x 200 points, so the centre is 150, 100. The first shape's
  // centre, 50, 50, lies 100 points left and 50 up, which gives -1600, -800; the second mirrors
  // it. Depths go from 3 to 5, leaving 4 free for a second sprite of the first piece, as turned
  // text needs.
  EXPECT_THAT(w.log->Starting("BeginSprite("),
              ElementsAre("BeginSprite(Item1, -1600, -800, 1600, 1600, 3, 0)",
                          "BeginSprite(Item2, 1600, 800, 1600, 1600, 5, 0)"));
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before) << "the slide is not grouped";
}

TEST(CreateGroupSprite, GroupsOnTheContainerStayGroups) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  auto& shapes = scratch.Shapes();
  auto a = shapes.AddTextEffect("A", "Arial", 20, 0, 0);
  auto b = shapes.AddTextEffect("B", "Arial", 20, 40, 0);
  // The group is made before the snapshot, so a routine that ungrouped it and did not restore it
  // would show up as a difference.
  ppt::ShapeRange({a, b}).Group();
  shapes.AddShape(ppt::msoShapeOval, 100, 100, 50, 50);
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  CreateGroupSprite(w.build, scratch, {});
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before);
  EXPECT_EQ(w.log->Count("BeginSprite("), 2) << "the WordArt group is one piece";
}

TEST(CreateGroupSprite, MasterWithOnlyPlaceholdersWritesNothing) {
  World w;
  ppt::Master& master = *w.presentation->SlideMaster();
  std::vector<std::string> names;
  // The container has shapes, yet placeholders are passed over, so neither a name nor a sprite may
  // come out.
  CreateGroupSprite(w.build, master, {}, &names);
  EXPECT_THAT(names, IsEmpty());
  EXPECT_EQ(w.log->Count("BeginSprite("), 0);
}

TEST(CreateGroupSprite, MasterArtworkIsTopLevelAtItsPlace) {
  World w;
  ppt::Master& master = *w.presentation->SlideMaster();
  auto logo = master.Shapes().AddShape(ppt::msoShapeRectangle, 10, 20, 30, 40);
  logo->Line().Visible = false;
  // Read from the shape instead of assumed to be 1, because the master's placeholders take z
  // positions as well. Both the sprite's name and its depth derive from it.
  const int z = logo->ZOrderPosition();
  std::vector<std::string> names;
  CreateGroupSprite(w.build, master, {}, &names);
  const std::string name = "Item" + std::to_string(z);
  EXPECT_THAT(names, ElementsAre(name));
  // The centre of the box is 10 + 15 = 25 and 20 + 20 = 40 points, so 400, 640 in units; the size
  // 30 x 40 gives 480, 640.
  EXPECT_EQ(w.log->Starting("BeginSprite(").at(0),
            "BeginSprite(" + name + ", 400, 640, 480, 640, " + std::to_string(z + 2) + ", 0)");
}

TEST(CreateGroupSprite, HiddenShapesBySetting) {
  // With "0" a hidden shape is left out, with "1" it is built. Either way it has to be hidden
  // afterwards.
  for (const char* setting : {"0", "1"}) {
    World w;
    w.settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions, "ProcessHiddenShapes",
                           setting);
    ppt::Slide& scratch = Scratch(w);
    auto hidden = scratch.Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 10, 10);
    hidden->SetVisible(false);
    CreateGroupSprite(w.build, scratch, {});
    EXPECT_EQ(w.log->Count("BeginSprite("), std::string(setting) == "0" ? 0 : 1) << setting;
    EXPECT_FALSE(hidden->Visible()) << setting;
  }
}

TEST(CreateGroupSprite, ThreeDAndZeroWidth) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  auto deep = scratch.Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 100, 40);
  deep->Line().Visible = false;
  deep->ThreeD().Visible = true;
  deep->ThreeD().Depth = 36;
  deep->SetRotation(40);
  auto thin = scratch.Shapes().AddShape(ppt::msoShapeRectangle, 300, 0, 0, 40);
  thin->Line().Visible = false;
  CreateGroupSprite(w.build, scratch, {});
  const auto begins = w.log->Starting("BeginSprite(");
  ASSERT_EQ(begins.size(), 2u);
  // Depth widens the picture on both sides of the longer edge: 100 + 2 x 36 = 172 points, or 2752
  // units, used for width and height alike. The sprite's own rotation is 0 although the shape is
  // turned by 40.
  EXPECT_TRUE(begins[0].ends_with(", 2752, 2752, 3, 0)")) << begins[0];
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 2u);
  // The picture starts at minus half of 2752, so it is centred on the sprite's origin. Its 172
  // points are 137.6 pixels at 0.8 per point, rounded to 138.
  EXPECT_EQ(graphics[0], "AddGraphic(image1, .png, -1376, -1376, 1, 138, 138, 1)");
  // A shape without width still gets a picture, 2 pixels wide. Its top is half of 40 x 16 units
  // above the origin.
  EXPECT_TRUE(graphics[1].starts_with("AddGraphic(image1, .png, -15, -320, 1, 2, ")) << graphics[1];
}

TEST(CreateGroupSprite, Buttons) {
  // The visible state, click action and web tag of one text box, with the buttons expected from it
  // as name and kind.
  struct Case {
    const char* what;
    bool invisible, action, web;
    std::vector<std::string> buttons;
  };
  const char* next = "_root.pptHyperGotoNextSlide();";
  // A web tag wins over the click action: with both set there are two buttons, and neither carries
  // the next-slide call. An invisible box gets no picture but still needs its button, or its
  // action could not be clicked.
  const Case cases[] = {
      {"invisible text box with an action", true, true, false, {"Button2:next"}},
      {"action and web object", false, true, true, {"Button2:web", "Button3:web"}},
      {"web object alone", false, false, true, {"Button2:web"}},
      {"nothing", false, false, false, {}},
  };
  for (const Case& c : cases) {
    World w;
    ppt::Slide& scratch = Scratch(w);
    auto s = scratch.Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 0, 0, 100, 40);
    s->TextFrame()->TextRange().SetText("Go");
    s->Fill().Visible = !c.invisible;
    s->Line().Visible = !c.invisible;
    if (c.action) s->ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;
    if (c.web) s->Tags().Add("WOURL", "http://x.test");
    CreateGroupSprite(w.build, scratch, {});
    std::vector<std::string> buttons;
    for (const auto& b : w.log->Starting("AddButton(")) {
      // "AddButton(" is 10 characters long, so the name runs from there to the first comma. A
      // script without the next-slide call counts as web.
      const std::string name = b.substr(10, b.find(',') - 10);
      buttons.push_back(name + (b.find(next) != std::string::npos ? ":next" : ":web"));
    }
    EXPECT_EQ(buttons, c.buttons) << c.what;
    EXPECT_EQ(w.log->Count("AddGraphic("), c.invisible ? 0 : 1) << c.what;
  }
}

TEST(CreateGroupSprite, TurnedTextGetsASecondSpriteOneDepthHigher) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  auto s = scratch.Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 100, 40);
  s->TextFrame()->TextRange().SetText("Up");
  // The text double reports this turn for the shape, which is what makes the routine split the
  // text from the box.
  w.text.rotations[s->Name()] = 90;
  std::vector<std::string> names;
  CreateGroupSprite(w.build, scratch, {}, &names);
  // Both sprites go by the same name, so the list holds it twice and callers cannot take its
  // entries as unique.
  EXPECT_THAT(names, ElementsAre("Item1", "Item1"));
  const auto begins = w.log->Starting("BeginSprite(");
  ASSERT_EQ(begins.size(), 2u);
  EXPECT_TRUE(begins[0].ends_with(", 3, 0)")) << begins[0];
  // The sign is reversed: text turned by 90 is placed at -90.
  EXPECT_TRUE(begins[1].ends_with(", 4, -90)")) << begins[1];
  EXPECT_TRUE(w.Balanced());
  // The turn is shared state; left set, it could carry over to the next piece.
  EXPECT_EQ(w.state.GroupTextRotation, 0);
}

TEST(CreateGroupSprite, LinesAndButtonsTakeADepthEach) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  auto line = scratch.Shapes().AddLine(0, 0, 100, 50);
  line->Shadow().Visible = true;
  line->Tags().Add("WOURL", "http://x.test");
  auto hidden = scratch.Shapes().AddConnector(ppt::msoConnectorElbow, 0, 100, 100, 150);
  hidden->Line().Visible = false;
  auto elbow = scratch.Shapes().AddConnector(ppt::msoConnectorElbow, 0, 200, 100, 250);
  elbow->Tags().Add("WOURL", "http://x.test");
  CreateGroupSprite(w.build, scratch, {});
  std::vector<int> depths;
  // Flattens the log into one list: -1 marks the start or end of a sprite, and other numbers are
  // the depths used inside it. Depths start again at 1 in each sprite.
  for (const auto& call : w.log->calls) {
    if (call.starts_with("BeginSprite(") || call.starts_with("EndSprite")) depths.push_back(-1);
    if (call.starts_with("AddLine(") || call.starts_with("AddButton(")) {
      // The depth is the sixth value of AddLine, the fourth of AddButton.
      std::vector<std::string> values;
      std::string rest = call.substr(call.find('(') + 1);
      // Cuts off one value at each separator. What follows the last separator is never stored,
      // which does no harm because the depth is not the last value of either call.
      for (std::size_t at; (at = rest.find(", ")) != std::string::npos; rest = rest.substr(at + 2))
        values.push_back(rest.substr(0, at));
      depths.push_back(std::stoi(values.at(call.starts_with("AddLine(") ? 5 : 3)));
    }
  }
  // Shadow and line, then the web-object button; an invisible elbow is an
  // empty sprite; an elbow of three segments, then its button.
  EXPECT_THAT(depths, ElementsAre(-1, 1, 2, 3, -1, -1, -1, -1, 1, 2, 3, 4, -1));
}

TEST(CreateGroupSprite, MasterTextIsFittedAndPutBack) {
  World w;
  ppt::Master& master = *w.presentation->SlideMaster();
  auto box = master.Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 0, 0, 30, 20);
  box->TextFrame()->TextRange().SetText("Text much wider than the box");
  box->TextFrame()->SetAutoSize(ppt::ppAutoSizeNone);
  box->TextFrame()->WordWrap = false;
  // Set again after the text, autosize and wrapping, so that the box starts out at 30 x 20
  // whatever those calls did to its size.
  box->SetBoxSize(30, 20);
  box->Fill().Visible = false;
  box->Line().Visible = false;
  const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
  CreateGroupSprite(w.build, master, {});
  EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before);
}

TEST(CreateGroupSprite, QualityValuesByKind) {
  World w;
  ppt::Slide& scratch = Scratch(w);
  ppt::Image image{2, 2, std::vector<std::uint8_t>(16, 255)};
  scratch.Shapes().AddPicture(image, 0, 0, 20, 20);
  scratch.Shapes().AddShape(ppt::msoShapeOval, 30, 0, 20, 20);
  // The first three values apply to pictures and the last three to other shapes: oversize percent,
  // JPEG quality, and the flag that ends up as the last argument of AddGraphic.
  CreateGroupSprite(w.build, scratch, {110, 70, 1, 120, 90, 0});
  // Quality is set before oversize for each piece, and again for the next one, so the picture's 70
  // and 110 do not carry over to the oval.
  EXPECT_THAT(w.log->Starting("Set"),
              ElementsAre("SetJpegQualityFactor(70)", "SetImageOversizePercent(110)",
                          "SetJpegQualityFactor(90)", "SetImageOversizePercent(120)"));
  const auto graphics = w.log->Starting("AddGraphic(");
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_TRUE(graphics[0].ends_with(", 1)")) << graphics[0];
  EXPECT_TRUE(graphics[1].ends_with(", 0)")) << graphics[1];
}

}  // namespace
}  // namespace tsy
