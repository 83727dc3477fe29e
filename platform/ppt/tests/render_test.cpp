#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/emf/emf.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"

namespace ppt {
namespace {

struct Rgba { int r, g, b, a; };
Rgba At(const Image& img, int x, int y) {
  const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
bool IsRed(Rgba c) { return c.r > 200 && c.g < 60 && c.b < 60 && c.a > 200; }
bool IsClear(Rgba c) { return c.a < 20; }

class PptRender : public ::testing::Test {
 protected:
  std::shared_ptr<Application> app_ = Application::Create();
  PresentationBuilder b_{*app_};
  plx::TempDir dir_{"ppt-render"};
};

TEST_F(PptRender, ShapeExportSizeAndPixelsPerKind) {
  struct Case {
    int type;
    std::vector<std::pair<int, int>> inside, outside;
  };
  // A 72 x 72 point shape is 96 x 96 pixels.
  const Case cases[] = {
      {msoShapeRectangle, {{2, 2}, {93, 93}, {48, 48}}, {}},
      {msoShapeOval, {{48, 48}, {48, 3}, {3, 48}}, {{3, 3}, {92, 92}}},
      {msoShapeIsoscelesTriangle, {{48, 10}, {5, 92}, {90, 92}}, {{5, 5}, {90, 5}}},
      {msoShapeRightTriangle, {{5, 50}, {5, 92}}, {{90, 5}}},
      {msoShapeDiamond, {{48, 48}, {48, 5}}, {{5, 5}, {90, 90}}},
      {msoShapeRoundedRectangle, {{48, 48}, {48, 2}}, {{1, 1}}},
      {msoShape5pointStar, {{48, 48}}, {{2, 2}, {2, 93}}},
      {msoShapeRightArrow, {{10, 48}, {90, 48}}, {{10, 5}, {90, 5}}},
  };
  for (const auto& c : cases) {
    auto app = Application::Create();
    PresentationBuilder b(*app);
    b.Slide().AddShape(c.type, 100, 100, 72, 72).Fill(RGB(255, 0, 0)).NoLine();
    const auto path = dir_.path() / ("kind" + std::to_string(c.type) + ".png");
    b.shape().Export(path, ppShapeFormatPNG);
    auto img = ReadPng(path);
    ASSERT_TRUE(img) << c.type;
    EXPECT_EQ(img->width, 96) << c.type;
    EXPECT_EQ(img->height, 96) << c.type;
    for (auto [x, y] : c.inside) EXPECT_TRUE(IsRed(At(*img, x, y))) << c.type << " at " << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_TRUE(IsClear(At(*img, x, y))) << c.type << " at " << x << "," << y;
  }
}

TEST_F(PptRender, OutlineWidensTheExtentAndIsDrawnOnTheEdge) {
  b_.Slide().Rect(0, 0, 72, 36).NoFill().Outline(RGB(255, 0, 0), 6);
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_EQ(img.width, 104);  // (72 + 6) points
  EXPECT_EQ(img.height, 56);  // (36 + 6) points
  EXPECT_TRUE(IsRed(At(img, 2, 28)));   // on the outline
  EXPECT_TRUE(IsClear(At(img, 52, 28)));  // inside, no fill
  // An ellipse's outline touches the middle of each side of its box.
  b_.Oval(0, 0, 72, 72).NoFill().Outline(RGB(255, 0, 0), 6);
  auto ring = RenderShapes({b_.last_shape()});
  EXPECT_EQ(ring.width, 104);
  EXPECT_TRUE(IsRed(At(ring, 52, 2)));
  EXPECT_TRUE(IsRed(At(ring, 101, 52)));
  EXPECT_TRUE(IsClear(At(ring, 52, 52)));
  EXPECT_TRUE(IsClear(At(ring, 6, 6)));  // outside, by the corner of the box
}

TEST_F(PptRender, RotationAndFlips) {
  // A 72 x 36 box turned a quarter becomes 36 x 72.
  b_.Slide().Rect(0, 0, 72, 36).Fill(RGB(255, 0, 0)).NoLine().Rotation(90);
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_EQ(img.width, 48);
  EXPECT_EQ(img.height, 96);
  // A right triangle flipped horizontally has its right angle at the bottom right.
  b_.AddShape(msoShapeRightTriangle, 0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine();
  auto tri = b_.last_shape();
  tri->Flip(0);
  auto flipped = RenderShapes({tri});
  EXPECT_TRUE(IsRed(At(flipped, 90, 90)));
  EXPECT_TRUE(IsClear(At(flipped, 5, 60)));
}

TEST_F(PptRender, ShadowExtendsAndDrawsBehind) {
  b_.Slide().Rect(0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine().Shadow(6, 6, RGB(0, 0, 255));
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_EQ(img.width, 104);
  EXPECT_EQ(img.height, 104);
  EXPECT_TRUE(IsRed(At(img, 50, 50)));
  const auto shadow = At(img, 100, 100);
  EXPECT_GT(shadow.b, 200);
  EXPECT_LT(shadow.r, 60);
  EXPECT_TRUE(IsClear(At(img, 100, 2)));
}

TEST_F(PptRender, HiddenShapesAreLeftOutInvisibleOnesCount) {
  b_.Slide().Rect(0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine()
      .Rect(0, 0, 144, 144).NoFill().NoLine()          // invisible frame: counts
      .Rect(500, 500, 10, 10).Fill(RGB(0, 255, 0)).Hidden();  // hidden: left out
  auto range = b_.slide().Shapes().Range();
  const auto path = dir_.path() / "range.png";
  range.Export(path, ppShapeFormatPNG);
  auto img = ReadPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 192);
  EXPECT_EQ(img->height, 192);
  EXPECT_TRUE(IsRed(At(*img, 10, 10)));
  EXPECT_TRUE(IsClear(At(*img, 150, 150)));
  EXPECT_THROW(b_.last_shape()->Export(dir_.path() / "hidden.png"), ComError);
  EXPECT_THROW(b_.last_shape()->Export(dir_.path() / "x.gif", ppShapeFormatGIF), ComError);
}

TEST_F(PptRender, LinesArrowheadsAndDashes) {
  b_.Slide().Line(0, 0, 72, 0).Outline(RGB(255, 0, 0), 2);
  auto line = b_.last_shape();
  line->Line().EndArrowheadStyle = msoArrowheadTriangle;
  line->Line().EndArrowheadWidth = msoArrowheadWide;
  auto img = RenderShapes({line});
  // The wide head (5 x 2 points) widens the extent by 5 points all round.
  EXPECT_EQ(img.width, 109);
  EXPECT_EQ(img.height, 13);
  EXPECT_TRUE(IsRed(At(img, 40, 6)));     // on the line
  EXPECT_TRUE(IsClear(At(img, 40, 1)));   // above the line
  EXPECT_TRUE(IsRed(At(img, 96, 3)));     // the head is wider than the line
  EXPECT_TRUE(IsClear(At(img, 106, 6)));  // beyond the tip
  line->Line().EndArrowheadStyle = msoArrowheadNone;
  line->Line().DashStyle = msoLineDash;
  auto dashed = RenderShapes({line});
  int red = 0, clear = 0;
  for (int x = 0; x < dashed.width; ++x) (IsRed(At(dashed, x, dashed.height / 2)) ? red : clear) += 1;
  EXPECT_GT(red, 20);
  EXPECT_GT(clear, 20);
}

TEST_F(PptRender, GradientAndPictureFills) {
  b_.Slide().Rect(0, 0, 72, 72).NoLine();
  auto& fill = b_.shape().Fill();
  fill.Type = msoFillGradient;
  fill.GradientStyle = msoGradientHorizontal;
  fill.ForeColor.RGB = RGB(255, 0, 0);
  fill.BackColor.RGB = RGB(0, 0, 255);
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_GT(At(img, 48, 1).r, 240);
  EXPECT_GT(At(img, 48, 94).b, 240);

  // A 2 x 2 picture stretched over 72 x 72 points keeps its quadrants.
  const Image quad{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  b_.Picture(quad, 0, 0, 72, 72);
  auto pic = RenderShapes({b_.last_shape()});
  EXPECT_EQ(pic.width, 96);
  EXPECT_GT(At(pic, 5, 5).r, 200);
  EXPECT_GT(At(pic, 90, 5).g, 200);
  EXPECT_GT(At(pic, 5, 90).b, 200);
  EXPECT_EQ(At(pic, 90, 90).r, 255);
  EXPECT_EQ(At(pic, 90, 90).g, 255);
}

TEST_F(PptRender, TextEffectsShowTheirLetters) {
  b_.Slide();
  auto art = b_.slide().Shapes().AddTextEffect("II", "DejaVu Sans", 72, 0, 0);
  art->Fill().ForeColor.RGB = RGB(255, 0, 0);
  auto img = RenderShapes({art});
  int red = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) red += IsRed(At(img, x, y)) ? 1 : 0;
  EXPECT_GT(red, 200);                   // two thick strokes
  EXPECT_LT(red, img.width * img.height / 2);
  // An ordinary shape's text is not drawn.
  b_.TextBox(0, 0, 200, 100, "IIII").Font("DejaVu Sans", 72);
  b_.shape().TextFrame()->TextRange().ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
  auto box = RenderShapes({b_.last_shape()});
  for (std::size_t i = 3; i < box.rgba.size(); i += 4) ASSERT_EQ(box.rgba[i], 0);
}

TEST_F(PptRender, CalloutPointersWidenTheExtent) {
  // The pointer's tip lies 1.25 box heights below the box's top edge and 0.2
  // box widths left of its centre, so the picture reaches down to it.
  b_.Slide().AddShape(msoShapeRectangularCallout, 0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine();
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_EQ(img.width, 96);
  EXPECT_EQ(img.height, 120);  // 72 + 0.25 x 72 points below the box
  EXPECT_TRUE(IsRed(At(img, 48, 48)));
  EXPECT_TRUE(IsClear(At(img, 90, 115)));
}

TEST_F(PptRender, SchemeColoursResolveThroughThePage) {
  b_.Slide().Rect(0, 0, 72, 72).NoLine();
  auto& fore = b_.shape().Fill().ForeColor;
  fore.Type = msoColorTypeScheme;
  fore.SchemeColor = ppAccent1;
  b_.slide().ColorScheme().SetColor(ppAccent1, RGB(255, 0, 0));
  EXPECT_TRUE(IsRed(At(RenderShapes({b_.last_shape()}), 48, 48)));
}

TEST_F(PptRender, TurnedGroupsTurnTheirItems) {
  b_.Slide().Rect(0, 0, 72, 36).Fill(RGB(255, 0, 0)).NoLine().Rect(72, 0, 72, 36).Fill(RGB(0, 0, 255)).NoLine().Group(2);
  auto group = b_.last_shape();
  auto flat = RenderShapes({group});
  EXPECT_EQ(flat.width, 192);
  EXPECT_EQ(flat.height, 48);
  group->SetRotation(90);
  auto turned = RenderShapes({group});
  EXPECT_EQ(turned.width, 48);
  EXPECT_EQ(turned.height, 192);
  EXPECT_TRUE(IsRed(At(turned, 24, 20)));  // the left item is now on top
  EXPECT_GT(At(turned, 24, 170).b, 200);
}

TEST_F(PptRender, SlideExportDrawsBackgroundAndMasterShapes) {
  b_.Slide().Rect(0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine();
  auto master = b_.slide().MasterOf();
  master->Background().ForeColor.RGB = RGB(0, 0, 255);
  master->Shapes().AddShape(msoShapeRectangle, 648, 468, 72, 72)->Fill().ForeColor.RGB = RGB(0, 255, 0);
  const auto path = dir_.path() / "slide.png";
  b_.slide().Export(path, "PNG");
  auto img = ReadPng(path);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 960);
  EXPECT_EQ(img->height, 720);
  EXPECT_TRUE(IsRed(At(*img, 40, 40)));
  EXPECT_EQ(At(*img, 500, 300).b, 255);  // master background
  EXPECT_GT(At(*img, 950, 710).g, 200);   // master shape
  b_.slide().DisplayMasterShapes = false;
  b_.slide().FollowMasterBackground = false;
  b_.slide().Background().ForeColor.RGB = RGB(255, 255, 0);
  auto own = RenderPage(b_.slide());
  EXPECT_EQ(At(own, 950, 710).b, 0);  // own yellow background, no master shape
  EXPECT_EQ(At(own, 950, 710).g, 255);
  auto sized = RenderPage(b_.slide(), 320, 240);
  EXPECT_EQ(sized.width, 320);
}

TEST_F(PptRender, FastExportReadsBackAsTheSamePicture) {
  b_.Slide().Rect(100, 100, 200, 100).Fill(RGB(255, 0, 0)).NoLine();
  b_.Oval(400, 200, 100, 100).Fill(RGB(0, 128, 255));
  b_.last_shape()->Fill().Transparency = 0.5;  // half-transparent pixels keep their colour
  const auto normal = dir_.path() / "normal.png", fast = dir_.path() / "fast.png";
  b_.slide().Export(normal, "PNG");
  b_.slide().Export(fast, "PNG", 0, 0, PngCompression::kFast);
  auto a = ReadPng(normal), b = ReadPng(fast);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);

  // Pixels that are not opaque keep their colour and alpha.
  b_.slide().FollowMasterBackground = false;
  b_.slide().Background().Transparency = 0.4;
  b_.slide().Export(fast, "PNG", 0, 0, PngCompression::kFast);
  EXPECT_EQ(LoadImageFile(fast), RenderPage(b_.slide()));
  const Image oval = RenderShapes({b_.last_shape()});
  ASSERT_TRUE(plx::WriteFileAtomic(fast, EncodePng(oval, PngCompression::kFast)));
  EXPECT_EQ(LoadImageFile(fast), oval);
  EXPECT_EQ(EncodePng(Image{}, PngCompression::kFast), "");
}

TEST_F(PptRender, TitleLayoutSlideShowsItsTitleMaster) {
  b_.TitleMaster().Slide(ppLayoutTitle).Slide(ppLayoutBlank);
  auto design = b_.Build()->Designs(1);
  design->SlideMaster()->Background().ForeColor.RGB = RGB(0, 0, 255);
  design->TitleMaster()->Background().ForeColor.RGB = RGB(0, 255, 0);
  design->TitleMaster()->Shapes().AddShape(msoShapeRectangle, 0, 0, 72, 72)->Fill().ForeColor.RGB = RGB(255, 0, 0);
  auto p = b_.Build();
  const Image title = RenderPage(*p->Slides()(1)), plain = RenderPage(*p->Slides()(2));
  EXPECT_TRUE(IsRed(At(title, 40, 40)));         // the title master's shape
  EXPECT_EQ(At(title, 500, 300).g, 255);          // and background
  EXPECT_EQ(At(plain, 40, 40).b, 255);            // the slide master's background only
  EXPECT_EQ(p->Slides()(1)->MasterOf(), design->TitleMaster().get());
  design->DeleteTitleMaster();
  EXPECT_EQ(p->Slides()(1)->MasterOf(), design->SlideMaster().get());
}

TEST_F(PptRender, ClipboardPictureGoesToEmf) {
  const auto path = (dir_.path() / "clip.emf").string();
  app_->Clipboard().Clear();
  EXPECT_EQ(CopyEMFClipboardToFile(*app_, path, 10, 10), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  b_.Slide().Rect(0, 0, 72, 36).Fill(RGB(255, 0, 0)).NoLine();
  b_.last_shape()->Copy();
  EXPECT_EQ(CopyEMFClipboardToFile(*app_, path, 36, 72), 1);
  auto pic = plx::emf::ReadEmf(path);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width, 96);
  EXPECT_EQ(pic->height, 48);
  EXPECT_EQ(pic->rgba[0], 255);
}

}  // namespace
}  // namespace ppt
