/*
 * Checks the helpers that the sprite builders share: visual boxes, 3-D extents, child placement,
 * sprite names and nesting, scratch files, picture export and the temporary text fit. Tests build
 * shapes in a World and compare either returned numbers or the calls in its log. Lengths are in
 * points on the slide and in sixteenths of a point in sprite boxes, so 100 points become 1600
 * units. Several tests use an inner block, since what they check happens when a scope object is
 * destroyed.
 */
#include "engine/sprites/sprite_model.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sprites/scratch_png.h"
#include "engine/sprites/tests/sprite_doubles.h"
#include "platform/base/paths.h"
#include "platform/ppt/render.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using sprite_tests::World;

ShapeKind Kind(World&, ppt::Shape& s) { return ClassifyShape(s); }

// Half of the outline counts on each side and the shadow only on the side it falls to. Left is
// (100 - 1) * 16 = 1584, top (50 - 1 - 2) * 16 = 752, width (200 + 2 + 3) * 16 = 3280 and height
// (100 + 2 + 2) * 16 = 1664. x and y are the centre: 1584 + 1640 = 3224.
TEST(ShapeVisualBox, OutlineAndShadowWidenTheBox) {
  World w;
  w.deck().Rect(100, 50, 200, 100).Outline(0, 2).Shadow(3, -2, 0);
  ppt::Shape& s = *w.deck().last_shape();
  const SpriteBox box = ShapeVisualBox(s, Kind(w, s));
  EXPECT_EQ(box.left, 1584);
  EXPECT_EQ(box.top, 752);
  EXPECT_EQ(box.width, 3280);
  EXPECT_EQ(box.height, 1664);
  EXPECT_EQ(box.x, 3224);
  EXPECT_EQ(box.y, 1584);
}

TEST(ShapeVisualBox, EdgeCases) {
  struct Case {
    const char* what;
    double width, shadowX, shadowY;
    float left, boxWidth, x, y;
  };
  // Left 10, Top 20, height 40, no outline.
  const Case cases[] = {
      {"zero width: the centre is half a unit right", 0, 0, 0, 160, 0, 160.5f, 640},
      {"a shadow offset of -1000 counts as none", 50, -1000, 4, 160, 800, 560, 672},
      {"a shadow to the left widens to the left", 50, -3, 0, 112, 848, 536, 640},
  };
  // The expected y of 672 in the second case shows that the ignored x offset doesn't switch off
  // the other one: top 320 plus half of (40 + 4) * 16.
  for (const Case& c : cases) {
    World w;
    w.deck().Rect(10, 20, 50, 40).NoLine();
    ppt::Shape& s = *w.deck().last_shape();
    s.SetBoxSize(c.width, 40);
    if (c.shadowX != 0 || c.shadowY != 0) w.deck().Shadow(c.shadowX, c.shadowY, 0);
    const SpriteBox box = ShapeVisualBox(s, Kind(w, s));
    EXPECT_EQ(box.left, c.left) << c.what;
    EXPECT_EQ(box.width, c.boxWidth) << c.what;
    EXPECT_EQ(box.x, c.x) << c.what;
    EXPECT_EQ(box.y, c.y) << c.what;
  }
}

// The width stays 100 * 16 = 1600 in spite of the 4 point outline and the shadow. The height is 0,
// so the centre moves half a unit, from 320 to 320.5.
TEST(ShapeVisualBox, LineShapesCountNeitherOutlineNorShadow) {
  World w;
  w.deck().Line(10, 20, 110, 20).Outline(0, 4).Shadow(3, 3, 0);
  ppt::Shape& s = *w.deck().last_shape();
  const ShapeKind kind = Kind(w, s);
  ASSERT_TRUE(kind.line);
  const SpriteBox box = ShapeVisualBox(s, kind);
  EXPECT_EQ(box.width, 1600);
  EXPECT_EQ(box.height, 0);
  EXPECT_EQ(box.x, 960);
  EXPECT_EQ(box.y, 320.5f);
}

TEST(ThreeDSide, DepthRules) {
  struct Case {
    double depth;
    std::optional<float> side;
  };
  // Twice the depth is added to the rectangle's 100 points, without regard to its sign: 36 gives
  // (100 + 72) * 16 = 2752. A depth of 9600 adds 1000 instead of 19200, and a huge one is held at
  // 32767 before doubling.
  const Case cases[] = {{36, (100 + 72) * 16.0f},
                        {9600, (100 + 1000) * 16.0f},
                        {-36, (100 + 72) * 16.0f},
                        {1e12, (100 + 2 * 32767) * 16.0f}};
  for (const Case& c : cases) {
    World w;
    w.deck().Rect(0, 0, 100, 40);
    ppt::Shape& s = *w.deck().last_shape();
    s.ThreeD().Visible = true;
    s.ThreeD().Depth = c.depth;
    EXPECT_EQ(ThreeDSide(s), c.side) << c.depth;
  }
  World w;
  w.deck().Rect(0, 0, 100, 40);
  EXPECT_EQ(ThreeDSide(*w.deck().last_shape()), std::nullopt) << "not 3-D";
  w.deck().last_shape()->ThreeD().Visible = true;
  // The fault is set after Visible, as the test itself needs ThreeD for that. A failed read must
  // give the same empty result as a flat shape.
  w.app->Faults().Fail("Shape.ThreeD");
  EXPECT_EQ(ThreeDSide(*w.deck().last_shape()), std::nullopt) << "unreadable";
}

TEST(ChildArea, MinimumExtentAndRounding) {
  World w;
  const struct {
    float width, height;
    const char* call;
  } cases[] = {
      {0, 40, "AddGraphic(image0, .png, -15, -20, 0, 2, 2, 0)"},
      {160, 160, "AddGraphic(image0, .png, -80, -80, 0, 8, 8, 0)"},
      {16, 3232, "AddGraphic(image0, .png, -15, -1616, 0, 2, 162, 0)"},
  };
  for (const auto& c : cases) {
    w.log->calls.clear();
    AddChildPicture(w.state, 0, "x.png", CentredChild(c.width, c.height));
    EXPECT_EQ(w.log->calls.at(0), c.call);
  }
  w.log->calls.clear();
  // A button keeps its size in units. Its width of 10 is raised to 30 too, but left stays at -5,
  // half of the original width.
  AddChildButton(w.state, 3, BoxChild(10, 100), "s();");
  EXPECT_EQ(w.log->calls.at(0), "AddButton(Button3, -5, -50, 3, 30, 100, s();)");
}

TEST(SpriteNameOf, SecondShapeOfOneNameGetsTheFirstFreeSuffix) {
  World w;
  w.deck().Rect(0, 0, 10, 10).Name("My Box");
  auto first = w.deck().last_shape();
  w.deck().Rect(0, 0, 10, 10).Name("My Box");
  auto second = w.deck().last_shape();
  w.deck().Rect(0, 0, 10, 10).Name("My_Box_2");
  auto third = w.deck().last_shape();

  const std::string a = SpriteNameOf(w.state, *first);
  // Each name is registered before the next is asked for, because the sprite table decides which
  // names are taken. The third shape's own name is then already in use by the second and gets a
  // suffix in turn.
  RegisterSprite(w.state, a, 0, 0, 0, 0, 0);
  const std::string b = SpriteNameOf(w.state, *second);
  RegisterSprite(w.state, b, 0, 0, 0, 0, 0);
  const std::string c = SpriteNameOf(w.state, *third);
  EXPECT_EQ(a, "My_Box");
  EXPECT_EQ(b, "My_Box_2");
  EXPECT_EQ(c, "My_Box_2_2");
  EXPECT_EQ(SpriteNameOf(w.state, *second), "My_Box_2") << "kept by shape id";

  // The next slide's table starts empty: a new shape of that name gets it.
  w.state.SpriteTable.clear();
  w.deck().Slide().Rect(0, 0, 10, 10).Name("My Box");
  EXPECT_EQ(SpriteNameOf(w.state, *w.deck().last_shape()), "My_Box");
}

// The explicit call ends "b" and the level's destructor ends "a", which makes two calls. The extra
// call after the block must not add a third.
TEST(SpriteLevel, EndsEverySpriteOpenedOnce) {
  World w;
  {
    SpriteLevel level(w.state);
    BeginShapeSprite(w.state, "a", 0, 0, 1, 1, 1, 0);
    BeginShapeSprite(w.state, "b", 0, 0, 1, 1, 2, 0);
    EndShapeSprite(w.state);
  }
  EndShapeSprite(w.state);  // none open: no call
  EXPECT_EQ(w.log->Count("EndSprite("), 2);
  EXPECT_TRUE(w.Balanced());
}

TEST(TempPicture, NamedByUsRemovedUnlessKept) {
  World w;
  fs::path gone, kept;
  {
    TempPicture a(".png");
    TempPicture b(".emf");
    gone = a.path();
    kept = b.path();
    EXPECT_EQ(gone.parent_path(), plx::RunTempDir());
    EXPECT_EQ(kept.extension(), ".emf");
    EXPECT_FALSE(a.Written()) << "an empty file is no picture";
    // Keep hands the file over to TempFileList, so it outlives the block; World's destructor
    // deletes it later.
    b.Keep(w.state);
  }
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_EQ(w.state.TempFileList, std::vector<fs::path>{kept});
}

TEST(ExportPlainPicture, AtTheWritersDensityAndAtMostTwiceTheSlide) {
  World w;
  w.deck().Rect(0, 0, 100, 50).NoLine().Fill(ppt::RGB(255, 0, 0));
  auto small = w.deck().last_shape();
  w.deck().Rect(0, 0, 5000, 100).NoLine().Fill(ppt::RGB(255, 0, 0));
  auto wide = w.deck().last_shape();
  EXPECT_EQ(PicturePixelsPerPoint({}), 1.0) << "0.8 pixels a point at 125 percent";
  // The result is 0.8 times the percentage: 200 percent gives 1.6. Percentages below 100 count as
  // 100, so 50 still gives 0.8.
  EXPECT_EQ(PicturePixelsPerPoint({200, 80, 1, 50, 100, 0}), 1.6);
  EXPECT_EQ(PicturePixelsPerPoint({50, 80, 1, 50, 100, 0}), 0.8);

  TempPicture a(".png"), b(".png");
  ExportPlainPicture(*small, a.path(), 1.0);
  ExportPlainPicture(*wide, b.path(), 1.0);
  const auto picture = ppt::ReadPng(a.path());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 100);
  EXPECT_EQ(picture->height, 50);
  // Four bytes per pixel, row by row: this is the red byte of column 50 in row 25.
  EXPECT_EQ(picture->rgba[(25 * 100 + 50) * 4], 255) << "red in the middle";
  const auto reduced = ppt::ReadPng(b.path());
  ASSERT_TRUE(reduced);
  // The slide is 720 points wide, so 5000 pixels come down to 1440. The height shrinks by the same
  // factor: 100 * 0.288 = 28.8, rounded to 29.
  EXPECT_EQ(reduced->width, 2 * 720);
  EXPECT_EQ(reduced->height, 29);

  w.app->Faults().Fail("Shape.Export", small.get());
  EXPECT_THROW(ExportPlainPicture(*small, a.path(), 1.0), ppt::ComError);
}

TEST(WriteScratchPng, ReadsBackAsWritten) {
  ppt::Image image{3, 2, {}};
  // Every fourth byte is the alpha value, kept opaque. The others wrap at 256, so i = 8 gives 296
  // and is stored as 40.
  for (int i = 0; i < 3 * 2 * 4; ++i)
    image.rgba.push_back(i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37));
  TempPicture file(".png");
  ASSERT_TRUE(WriteScratchPng(image, file.path()));
  EXPECT_EQ(ppt::LoadImageFile(file.path()), image);
  EXPECT_FALSE(WriteScratchPng(ppt::Image{}, file.path()));
  EXPECT_FALSE(WriteScratchPng(image, "/nonexistent-folder/x.png"));
}

TEST(AutoSizeFit, PutsTheFrameAndSizeBack) {
  World w;
  w.deck().TextBox(10, 10, 40, 20, "A text much wider than its small box").NoFill().NoLine();
  ppt::Shape& s = *w.deck().last_shape();
  // Fitting goes off before the size is set, since a frame that fits its text could override the
  // 40 x 20 box. Without word wrap the long text then overflows sideways.
  s.TextFrame()->SetAutoSize(ppt::ppAutoSizeNone);
  s.SetBoxSize(40, 20);
  s.TextFrame()->WordWrap = false;
  {
    AutoSizeFit fit;
    fit.FitWhenOverflowing(s);
    EXPECT_EQ(s.TextFrame()->AutoSize(), ppt::ppAutoSizeShapeToFitText);
    EXPECT_GT(s.Width(), 40);
  }
  EXPECT_EQ(s.TextFrame()->AutoSize(), ppt::ppAutoSizeNone);
  EXPECT_EQ(s.Width(), 40);
  EXPECT_EQ(s.Height(), 20);
}

}  // namespace
}  // namespace tsy
