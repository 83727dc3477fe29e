// Members failing in the middle of a build: the slide goes on, and nothing
// is left behind (no scratch slide, duplicate or pasted copy, no lost text,
// no temporary file), on both builders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sprites/tests/sprite_doubles.h"

namespace tsy {
namespace {

using ::testing::IsEmpty;
using sprite_tests::World;

// A slide of every kind the builders tell apart.
void FillSlide(World& w) {
  // The builder keeps the shape added last as the current one, so shape() and the chained Name,
  // Text and Rotation act on it. Group(2) joins the two newest shapes, which is why each pair is
  // added right before its Group call; an insertion between them would change what gets grouped.
  auto& d = w.deck();
  d.Rect(10, 10, 100, 50).Name("Text box").Text("Hello\rWorld").Rotation(10);
  d.AddShape(ppt::msoShapeBlockArc, 120, 10, 60, 60).Name("Arc");
  d.Rect(0, 100, 40, 40).TextBox(50, 100, 60, 20, "In a group").Group(2).Name("Group");
  d.Rect(200, 100, 20, 20).Oval(230, 100, 20, 20).Group(2).Name("Plain group");
  d.Table(2, 2, 300, 100, 100, 60).Name("Table");
  d.Rect(10, 200, 100, 40).Name("Deep");
  d.shape().ThreeD().Visible = true;
  d.shape().ThreeD().Depth = 20;
  d.Connector(ppt::msoConnectorCurve, 150, 200, 250, 260).Name("Curve");
  d.Connector(ppt::msoConnectorElbow, 150, 300, 250, 360).Name("Elbow");
  d.Line(300, 300, 400, 350).Name("Line");
  d.shape().Shadow().Visible = true;
  d.TextBox(10, 300, 100, 20, "Go on").NoFill().NoLine().Name("Link");
  d.shape().ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;
  // 4 x 4 pixels at four bytes each make the 64 bytes of the buffer.
  ppt::Image image{4, 4, std::vector<std::uint8_t>(64, 90)};
  d.Picture(image, 400, 10, 80, 60).Name("Photo");
  d.slide().Shapes().AddTextEffect("Art", "Arial", 30, 400, 400)->SetName("Art");
}

// One member of the presentation model to make fail, and the count of failures handed to Fail.
struct Fault {
  const char* member;
  int times;
};

TEST(Faults, NothingIsLeftBehind) {
  // Shape.Delete is the one entry with a count of 1: a copy leaves the slide through a delete that
  // works, so the starting shape count could not be reached if each delete failed.
  const Fault faults[] = {
      {"Shape.Export", -1},    {"ShapeRange.Export", -1},    {"Shapes.Paste", -1},
      {"Shape.Duplicate", -1}, {"Slides.Add", -1},           {"Shape.Copy", -1},
      {"Shape.Delete", 1},     {"TextRange.Delete", -1},     {"Shape.Rotation", -1},
      {"Shape.Fill", -1},      {"Shape.ZOrderPosition", -1},
  };
  for (const char* version : {"10.0", "9.0"}) {
    for (const Fault& f : faults) {
      // Skipping 0, 1 or 3 calls moves the first failure to the member's first, second or fourth
      // call, so the build breaks off at different stages. With 2 versions and 11 members that
      // makes 66 builds, each in its own World.
      for (int skip : {0, 1, 3}) {
        World w(version);
        FillSlide(w);
        // Taken before the fault is armed, so that reading the model cannot use up a skipped call
        // or fail itself.
        const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
        const int shapes = w.slide().Shapes().Count();
        w.app->Faults().Fail(f.member, nullptr, f.times, skip);
        w.BuildSlide();
        // The checks below read the same model, where an armed fault such as Shape.Rotation could
        // fail them instead of the build.
        w.app->Faults().Clear();
        const std::string what =
            std::string(version) + " " + f.member + " skip " + std::to_string(skip);
        EXPECT_EQ(w.presentation->Slides().Count(), 1) << what;
        EXPECT_EQ(w.slide().Shapes().Count(), shapes) << what;
        EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before) << what;
        EXPECT_THAT(w.StrayFiles(), IsEmpty()) << what;
        EXPECT_TRUE(w.Balanced()) << what;
        // Cleaning up too early would be as wrong as not at all: a picture file has to be readable
        // for the writer.
        for (const auto& [file, readable] : w.writer->pictures)
          EXPECT_TRUE(readable) << what << ": " << file;
      }
    }
  }
}

// Without faults both builders make one sprite per shape (and the text's).
TEST(Faults, EveryShapeBuiltOnBothVersions) {
  for (const char* version : {"10.0", "9.0"}) {
    World w(version);
    FillSlide(w);
    const std::string before = sprite_tests::ModelSnapshot(*w.presentation);
    w.BuildSlide();
    EXPECT_EQ(sprite_tests::ModelSnapshot(*w.presentation), before) << version;
    EXPECT_TRUE(w.Balanced()) << version;
    EXPECT_THAT(w.StrayFiles(), IsEmpty()) << version;
    EXPECT_GE(static_cast<int>(w.state.SpriteTable.size()), w.slide().Shapes().Count()) << version;
    EXPECT_EQ(w.log->Count("AddGraphic("), 12) << version;
    // At least two lines for the straight line with its shadow and three for the segments of the
    // elbow.
    EXPECT_GE(w.log->Count("AddLine("), 2 + 3) << version;
    // Two pieces come from the group with text and four from the 2 x 2 table. The plain group adds
    // none, as it is not taken apart.
    EXPECT_EQ(w.log->Count("BeginSprite(Item"), 2 + 4) << version;
  }
}

TEST(Faults, DeepNestingAndALargeTable) {
  World w;
  auto& d = w.deck();
  d.Rect(0, 0, 10, 10).TextBox(20, 0, 10, 10, "a").Group(2);
  // Each round groups a new rectangle with the group made before it, so the nesting grows by one
  // level per round.
  for (int level = 0; level < 8; ++level) d.Rect(level * 12.0, 20, 10, 10).Group(2);
  d.Table(60, 60, 0, 100, 600, 400);
  // Cells without fill or border: every piece is built, without 3600 pictures.
  for (int r = 1; r <= 60; ++r)
    for (int c = 1; c <= 60; ++c) {
      d.shape().Table().Cell(r, c)->Fill().Visible = false;
      d.shape().Table().Cell(r, c)->Line().Visible = false;
    }
  w.BuildSlide();
  // The innermost group holds 2 shapes and the 8 rounds add one each, which gives 10 pieces; the
  // table gives 60 x 60 = 3600.
  EXPECT_EQ(w.log->Count("BeginSprite(Item"), 10 + 3600);
  EXPECT_EQ(w.presentation->Slides().Count(), 1);
  EXPECT_TRUE(w.Balanced());
}

}  // namespace
}  // namespace tsy
