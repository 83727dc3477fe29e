/*
 * Checks the renderer by drawing small presentations and looking at single pixels of the result. A
 * test builds shapes through the builder, sets what the builder doesn't cover on the shape itself,
 * then draws before it probes. Pictures come from an export read back from disk, or straight from
 * memory as shapes alone or a whole page. A picture of shapes starts at the corner of their
 * extent, outlines and shadows included, while a page starts at the slide's corner, so the two
 * need different sums to find a pixel. Sizes are in points and 72 points make 96 pixels, so points
 * are multiplied by 4/3 unless the page is drawn at 720 x 540.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "platform/base/paths.h"
#include "platform/emf/emf.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/render.h"

namespace ppt {
namespace {

struct Rgba { int r, g, b, a; };
// Pixels lie row by row, four bytes each, so in a picture 96 wide (2, 1) starts at byte (96 + 2) *
// 4 = 392. There is no range check: callers must keep x and y inside the picture, as the callout
// test does by clamping.
Rgba At(const Image& img, int x, int y) {
  const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
// The margins let slightly blended pixels pass, but not the half-covered ones along an edge. White
// fails on green and blue, so this also tells red ink from a white page.
bool IsRed(Rgba c) { return c.r > 200 && c.g < 60 && c.b < 60 && c.a > 200; }
// Looks at alpha alone. An opaque white pixel is not clear, which is why the tests that draw whole
// pages check for "not red" instead.
bool IsClear(Rgba c) { return c.a < 20; }

// GoogleTest makes a new fixture for each test, so slides don't carry over from one to the next.
// The application must stay declared before the builder: members are initialised in that order,
// and the builder is given a reference to it.
class PptRender : public ::testing::Test {
 protected:
  std::shared_ptr<Application> app_ = Application::Create();
  PresentationBuilder b_{*app_};
  plx::TempDir dir_{"ppt-render"};
};

TEST_F(PptRender, ShapeExportSizeAndPixelsPerKind) {
  struct Case {
    int type;
    // Pixels of the 96 x 96 picture, not points. For the oval, (3, 3) is about 64 pixels from the
    // centre at (48, 48), beyond the radius of 48, so it must be clear, while (48, 3) is 45 away
    // and must be red.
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
    // The type number in the name gives each kind its own file, so a failed export can't be hidden
    // by the picture of the case before.
    const auto path = dir_.path() / ("kind" + std::to_string(c.type) + ".png");
    b.shape().Export(path, ppShapeFormatPNG);
    auto img = ReadPng(path);
    // An assertion rather than an expectation, because the lines below dereference the result.
    ASSERT_TRUE(img) << c.type;
    EXPECT_EQ(img->width, 96) << c.type;
    EXPECT_EQ(img->height, 96) << c.type;
    for (auto [x, y] : c.inside) EXPECT_TRUE(IsRed(At(*img, x, y))) << c.type << " at " << x << "," << y;
    for (auto [x, y] : c.outside) EXPECT_TRUE(IsClear(At(*img, x, y))) << c.type << " at " << x << "," << y;
  }
}

TEST_F(PptRender, OutlineWidensTheExtentAndIsDrawnOnTheEdge) {
  // The outline is centred on the edge: 3 of its 6 points fall outside the box on each side and 3
  // inside. That makes 78 x 42 points, or 104 x 56 pixels, with a band 8 pixels wide along the
  // border.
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
  // The ring's outer radius is 52 pixels and this pixel is about 65 from the centre at (52, 52).
  EXPECT_TRUE(IsClear(At(ring, 6, 6)));  // outside, by the corner of the box
}

TEST_F(PptRender, OutlinesThinnerThanAPixelAreDrawnAPixelWide) {
  // A quarter-point outline at 96 dpi is a third of a pixel: drawn at that
  // width it would fade to a faint pink; as a hairline it shows red.
  b_.Slide().Rect(0, 0, 72, 36).NoFill().Outline(RGB(255, 0, 0), 0.25);
  auto img = RenderShapes({b_.last_shape()});
  int strongest = 0;
  // Takes the strongest alpha of the first three columns, since rounding decides which of them the
  // hairline falls in. A third of full coverage would be 255 / 3 = 85, well short of the 150 asked
  // for.
  for (int x = 0; x < 3; ++x) strongest = std::max(strongest, At(img, x, img.height / 2).a);
  EXPECT_GT(strongest, 150) << "a third of a pixel would give about 85";
  EXPECT_TRUE(IsClear(At(img, img.width / 2, img.height / 2)));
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
  // 0 is the horizontal flip.
  tri->Flip(0);
  auto flipped = RenderShapes({tri});
  EXPECT_TRUE(IsRed(At(flipped, 90, 90)));
  // Unflipped, the triangle covers the pixels below the diagonal from top left to bottom right,
  // and (5, 60) would be red. Flipped, row 60 is covered only from about x = 36 on.
  EXPECT_TRUE(IsClear(At(flipped, 5, 60)));
}

TEST_F(PptRender, ShadowExtendsAndDrawsBehind) {
  // An offset of 6 points adds 6 to each side of the extent: 78 points, or 104 pixels. The box
  // covers pixels 0 to 95 and the shadow 8 to 103.
  b_.Slide().Rect(0, 0, 72, 72).Fill(RGB(255, 0, 0)).NoLine().Shadow(6, 6, RGB(0, 0, 255));
  auto img = RenderShapes({b_.last_shape()});
  EXPECT_EQ(img.width, 104);
  EXPECT_EQ(img.height, 104);
  // Box and shadow overlap here, so red shows that the shadow was drawn first.
  EXPECT_TRUE(IsRed(At(img, 50, 50)));
  const auto shadow = At(img, 100, 100);
  EXPECT_GT(shadow.b, 200);
  EXPECT_LT(shadow.r, 60);
  // Right of the box but above row 8, where the shadow starts.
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
  // The invisible frame's 144 points give 192 pixels. Had the hidden shape counted, the picture
  // would reach to 510 points, or 680 pixels.
  EXPECT_EQ(img->width, 192);
  EXPECT_EQ(img->height, 192);
  EXPECT_TRUE(IsRed(At(*img, 10, 10)));
  // Past the red box, which ends at pixel 96, but still within the frame, which adds size and no
  // ink.
  EXPECT_TRUE(IsClear(At(*img, 150, 150)));
  // The last shape is the hidden one: a range leaves it out quietly, but exporting it by itself is
  // an error.
  EXPECT_THROW(b_.last_shape()->Export(dir_.path() / "hidden.png"), ComError);
  EXPECT_THROW(b_.last_shape()->Export(dir_.path() / "x.gif", ppShapeFormatGIF), ComError);
}

TEST_F(PptRender, LinesArrowheadsAndDashes) {
  b_.Slide().Line(0, 0, 72, 0).Outline(RGB(255, 0, 0), 2);
  auto line = b_.last_shape();
  line->Line().EndArrowheadStyle = msoArrowheadTriangle;
  line->Line().EndArrowheadWidth = msoArrowheadWide;
  // The line is 2 points wide, so the extent is 72 + 10 by 10 points, which is 109.3 x 13.3 pixels
  // before rounding. The line's middle lies 5 points down, at row 6.7, and its tip at column
  // 102.7.
  auto img = RenderShapes({line});
  // The wide head (5 x 2 points) widens the extent by 5 points all round.
  EXPECT_EQ(img.width, 109);
  EXPECT_EQ(img.height, 13);
  EXPECT_TRUE(IsRed(At(img, 40, 6)));     // on the line
  EXPECT_TRUE(IsClear(At(img, 40, 1)));   // above the line
  // The line alone covers about rows 5 to 7, so red in row 3 can only come from the head.
  EXPECT_TRUE(IsRed(At(img, 96, 3)));     // the head is wider than the line
  EXPECT_TRUE(IsClear(At(img, 106, 6)));  // beyond the tip
  // The head has to go before the dashes are counted, as its solid triangle would add red that
  // belongs to no dash.
  line->Line().EndArrowheadStyle = msoArrowheadNone;
  line->Line().DashStyle = msoLineDash;
  auto dashed = RenderShapes({line});
  int red = 0, clear = 0;
  // The conditional picks which counter to raise. Pixels that are not red count as clear, blended
  // dash ends included. Asking for more than 20 of both rules out a solid line as well as a
  // missing one.
  for (int x = 0; x < dashed.width; ++x) (IsRed(At(dashed, x, dashed.height / 2)) ? red : clear) += 1;
  EXPECT_GT(red, 20);
  EXPECT_GT(clear, 20);
}

TEST_F(PptRender, GradientAndPictureFills) {
  b_.Slide().Rect(0, 0, 72, 72).NoLine();
  // Must be a reference: the settings below are meant for the shape's own fill, and a copy would
  // leave the shape as it was.
  auto& fill = b_.shape().Fill();
  fill.Type = msoFillGradient;
  fill.GradientStyle = msoGradientHorizontal;
  fill.ForeColor.RGB = RGB(255, 0, 0);
  fill.BackColor.RGB = RGB(0, 0, 255);
  auto img = RenderShapes({b_.last_shape()});
  // A horizontal gradient has level bands, so the colour changes from top to bottom: nearly pure
  // red in row 1, nearly pure blue in row 94.
  EXPECT_GT(At(img, 48, 1).r, 240);
  EXPECT_GT(At(img, 48, 94).b, 240);

  // A 2 x 2 picture stretched over 72 x 72 points keeps its quadrants.
  const Image quad{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
  b_.Picture(quad, 0, 0, 72, 72);
  auto pic = RenderShapes({b_.last_shape()});
  EXPECT_EQ(pic.width, 96);
  // The quadrants meet at pixel 48, where stretching may blend them, so the probes stay close to
  // the corners.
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
  // The lower bound rules out an empty picture and the upper one a box filled solid: two strokes
  // with gaps around them fall between.
  EXPECT_GT(red, 200);                   // two thick strokes
  EXPECT_LT(red, img.width * img.height / 2);
}

// Red ink of a picture: its box and how many pixels.
struct Ink {
  // The start values lie beyond any pixel, so the first red one sets all four sides. Without red
  // ink they stay, with left far greater than right; check the count before trusting the box.
  // Right and bottom are the last red column and row, not one past them.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};
Ink RedInk(const Image& img) {
  Ink ink;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      if (IsRed(At(img, x, y))) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ++ink.count;
      }
  return ink;
}

TEST_F(PptRender, PagesDrawTheirTextWhereItIsLaidOut) {
  b_.Slide().TextBox(100, 100, 300, 60, "IIII IIII").Font("Arial", 36).NoLine();
  auto frame = b_.shape().TextFrame();
  // Keeps the box at 300 x 60 points, so that its centre stays at (250, 130) for the turn further
  // down.
  frame->SetAutoSize(ppAutoSizeNone);
  auto range = frame->TextRange();
  range.ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
  const auto& line = frame->Layout().front();
  // Kept as a plain number, before the font changes below. Layout positions are measured on the
  // slide, not from the box, so they compare directly with rows of the page.
  const double baseline = line.top + line.ascent;
  const Image page = RenderPage(b_.slide(), 720, 540);  // a pixel a point
  const Ink ink = RedInk(page);
  // Stops here on a blank page, where the ink's box would hold nothing but its start values.
  ASSERT_GT(ink.count, 300);
  EXPECT_NEAR(ink.left, range.BoundLeft(), 4);
  EXPECT_NEAR(ink.right, range.BoundLeft() + range.BoundWidth(), 6);
  EXPECT_NEAR(ink.bottom, baseline, 2) << "letters stand on the baseline";
  EXPECT_NEAR(ink.top, baseline - 36 * 0.72, 3) << "capital height of Arial";

  // Underlined: ink below the baseline; turned a quarter: the ink turns with the shape.
  range.ModifyFont([](Font& f) { f.Underline = true; });
  const Ink underlined = RedInk(RenderPage(b_.slide(), 720, 540));
  EXPECT_GT(underlined.bottom, ink.bottom) << "the bar below the baseline";
  // The bar has to go again before the turn, since the turned ink is compared with the plain
  // letters measured first.
  range.ModifyFont([](Font& f) { f.Underline = false; });
  b_.shape().SetRotation(90);
  // A clockwise quarter turn about (250, 130) sends a point at x to the row 130 + (x - 250). Ink
  // centred on x = 180 would end up centred on y = 60; a turn the other way would put it at 200.
  const Ink turned = RedInk(RenderPage(b_.slide(), 720, 540));
  EXPECT_GT(turned.bottom - turned.top, turned.right - turned.left);
  // Turned clockwise about the box's centre (250, 130): the line's left end goes up.
  EXPECT_NEAR((turned.top + turned.bottom) / 2.0, 130 + (ink.left + ink.right) / 2.0 - 250, 6);

  // Shape pictures carry their text too.
  b_.shape().SetRotation(0);
  EXPECT_GT(RedInk(RenderShapes({b_.last_shape()})).count, 300);
}

// CJK text in a Latin face draws its characters, not missing-glyph boxes:
// the same ink as the face that covers them draws.
TEST_F(PptRender, CjkTextInALatinFaceDrawsItsCharacters) {
  // Each call starts a new slide and draws that one, so text from the call before can't add to the
  // ink.
  const auto draw = [&](const std::string& face) {
    b_.Slide().TextBox(100, 100, 300, 60, "中文").Font(face, 36).NoLine();
    auto frame = b_.shape().TextFrame();
    frame->SetAutoSize(ppAutoSizeNone);
    frame->TextRange().ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
    return RedInk(RenderPage(b_.slide(), 720, 540));
  };
  const Ink latin = draw("Arial");
  const Ink covering = draw("WenQuanYi Micro Hei");
  // Without this, two blank pages would agree in all the comparisons below and pass.
  ASSERT_GT(covering.count, 300);
  // A twentieth of the count is allowed either way, so 1000 pixels may differ by 50. A
  // missing-glyph box would hardly match in count and both sides at once.
  EXPECT_NEAR(latin.count, covering.count, covering.count / 20);
  EXPECT_NEAR(latin.left, covering.left, 2);
  EXPECT_NEAR(latin.right, covering.right, 2);
}

// Hollow letters show their outline alone (less ink than filled ones, round
// the same letters); a gradient fill runs across the text, red at its left
// end, blue at its right.
TEST_F(PptRender, LettersShowTheirOutlineAndGradientFill) {
  const auto draw = [&](const std::function<void(Font&)>& look) {
    b_.Slide().TextBox(100, 100, 500, 100, "IIIIIIII").Font("Arial", 72).NoLine();
    auto frame = b_.shape().TextFrame();
    frame->SetAutoSize(ppAutoSizeNone);
    // The bold is set before the caller's look is applied, so both kinds of letters are compared
    // at the same weight.
    frame->TextRange().ModifyFont([&](Font& f) {
      f.Bold = true;
      look(f);
    });
    return RenderPage(b_.slide(), 720, 540);
  };
  const Ink filled = RedInk(draw([](Font& f) { f.Color.RGB = RGB(255, 0, 0); }));
  const Ink hollow = RedInk(draw([](Font& f) {
    // The text colour is blue on purpose: a fill drawn by mistake would not be counted as red, and
    // the red found is the outline's.
    f.Color.RGB = RGB(0, 0, 255);
    f.FillVisible = false;
    f.Line = {.Visible = true, .ForeColor = {RGB(255, 0, 0)}, .Weight = 2};
  }));
  ASSERT_GT(filled.count, 1000);
  // With 4000 filled pixels, hollow letters must have between 1000 and 3000: enough for a real
  // outline, too few for filled strokes.
  EXPECT_GT(hollow.count, filled.count / 4);
  EXPECT_LT(hollow.count, filled.count * 3 / 4);
  // Half of the 2-point outline, one pixel here, lies outside the letter, which the tolerance
  // covers.
  EXPECT_NEAR(hollow.left, filled.left, 2);
  EXPECT_NEAR(hollow.right, filled.right, 2);

  const Image gradient = draw([](Font& f) {
    f.GradientStops = {{0, {RGB(255, 0, 0)}}, {1, {RGB(0, 0, 255)}}};
  });
  int leftRed = 0, leftBlue = 0, rightRed = 0, rightBlue = 0;
  // The rows are those of the text box and the columns those of the filled letters. The gradient's
  // own red ink would not do, as it would leave out the blue end.
  for (int y = 100; y < 200; ++y)
    for (int x = filled.left; x <= filled.right; ++x) {
      const Rgba c = At(gradient, x, y);
      // White has green 255 and is skipped, and so are pale edge pixels such as (255, 127, 127).
      // The middle of the gradient, about (128, 0, 128), passes with a sum of 256.
      if (c.g > 100 || c.r + c.b < 200) continue;  // only the letters, not the white page
      const bool left = x < (filled.left + filled.right) / 2;
      ((c.r > c.b) ? (left ? leftRed : rightRed) : (left ? leftBlue : rightBlue)) += 1;
    }
  // A ratio rather than zero, because the two colours change over gradually near the middle.
  EXPECT_GT(leftRed, 4 * leftBlue);
  EXPECT_GT(rightBlue, 4 * rightRed);
}

// All capitals draw the capitals of the letters typed.
TEST_F(PptRender, CapitalsDrawTheCapitalLetters) {
  const auto draw = [&](const std::string& text, int caps) {
    b_.Slide().TextBox(100, 100, 400, 60, text).Font("Arial", 36).NoLine();
    auto frame = b_.shape().TextFrame();
    frame->SetAutoSize(ppAutoSizeNone);
    frame->TextRange().ModifyFont([&](Font& f) {
      f.Color.RGB = RGB(255, 0, 0);
      f.Caps = caps;
    });
    return RedInk(RenderPage(b_.slide(), 720, 540));
  };
  const Ink typed = draw("Typed", msoAllCaps);
  const Ink upper = draw("TYPED", msoNoCaps);
  // Exact equality is right here: both runs draw the same letters at the same size and place, so
  // their pixels must match.
  EXPECT_EQ(typed.count, upper.count);
  EXPECT_EQ(typed.right, upper.right);
  const Ink small = draw("Typed", msoSmallCaps);
  // In small capitals the letters typed in lower case are drawn as smaller capitals, which makes
  // the word narrower than with full ones.
  EXPECT_LT(small.right, upper.right);
  EXPECT_EQ(small.top, upper.top) << "the capital T keeps its height";
}

TEST_F(PptRender, BulletsStandBeforeTheirParagraphs) {
  b_.Slide().TextBox(100, 100, 400, 200, "one\rtwo").Font("Arial", 24).NoLine();
  auto frame = b_.shape().TextFrame();
  // The first number is where the bullet goes and the second where the text goes, in points from
  // the box's inner left edge. It is set before the first drawing, so both pictures use the same
  // ruler.
  frame->Ruler().Levels[0] = {0, 30};
  auto range = frame->TextRange();
  range.ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
  // Measured before the bullets are switched on, to have the ink of the letters alone to compare
  // with.
  const Ink plain = RedInk(RenderPage(b_.slide(), 720, 540));
  range.ModifyParagraphFormat([](ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppBulletNumbered;
    p.Bullet.Style = ppBulletAlphaUCParenBoth;
  });
  const Ink numbered = RedInk(RenderPage(b_.slide(), 720, 540));
  // 7.2 points is the inset between the box's edge and its text, so the numbers start at 107.2 and
  // not at the text's 137.2.
  EXPECT_NEAR(numbered.left, 100 + 7.2, 3) << "the numbers at the hanging indent";
  EXPECT_GT(numbered.count, plain.count + 100);
}

TEST_F(PptRender, AnEmptyParagraphShowsNoBullet) {
  // Two returns in a row make a middle paragraph with no characters.
  b_.Slide().TextBox(100, 100, 400, 200, "one\r\rthree").Font("Arial", 24).NoLine();
  auto frame = b_.shape().TextFrame();
  frame->Ruler().Levels[0] = {0, 30};
  auto range = frame->TextRange();
  range.ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
  range.ModifyParagraphFormat([](ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppBulletUnnumbered;
    p.Bullet.Character = 0x2022;
  });
  const Image page = RenderPage(b_.slide(), 720, 540);
  // Red ink in the bullet column (left of the text), per line of the box.
  const auto& lines = frame->Layout();
  // The empty paragraph still takes a line of its own, and the indexes used below rely on there
  // being three.
  ASSERT_EQ(lines.size(), 3u);
  auto bulletInk = [&](const LaidLine& line) {
    int ink = 0;
    for (int y = static_cast<int>(line.top); y < static_cast<int>(line.top + line.height); ++y)
      for (int x = 95; x < 128; ++x) ink += IsRed(At(page, x, y));
    return ink;
  };
  EXPECT_GT(bulletInk(lines[0]), 10);
  // Means something only because the same window finds ink on the lines before and after.
  EXPECT_EQ(bulletInk(lines[1]), 0) << "the empty paragraph";
  EXPECT_GT(bulletInk(lines[2]), 10);
}

// The box a callout's adjustments reach, as the sprite builders compute it:
// odd items across, even items down, each mirrored by its flip; a single
// adjustment never widens the box.
Extent HandleBounds(Shape& s) {
  Extent e;
  // The box itself counts first, so handles inside it change nothing.
  e.Add(s.Left(), s.Top());
  e.Add(s.Left() + s.Width(), s.Top() + s.Height());
  const auto& v = s.Adjustments().values();
  if (v.size() < 2) return e;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const bool across = i % 2 == 0;
    const bool flipped = across ? s.HorizontalFlip() : s.VerticalFlip();
    // Adjustments are fractions of the box: 0 is the left or top edge, 1 the opposite one, and
    // values beyond that lie outside. For a box 80 wide at 300, 1.5 reaches 420; flipped it
    // becomes -0.5 and reaches 260.
    const double f = flipped ? 1 - v[i] : v[i];
    // Adds the box's own top with it, so that an item across can widen the box but not heighten
    // it.
    if (across) e.Add(s.Left() + f * s.Width(), s.Top());
    else e.Add(s.Left(), s.Top() + f * s.Height());
  }
  return e;
}

TEST_F(PptRender, CalloutsReachWhereTheirAdjustmentsPoint) {
  struct Case {
    int type;
    std::vector<double> adjustments;  // across, down, … from the top-left corner
  };
  const Case cases[] = {
      {msoShapeRectangularCallout, {1.5, -0.75}},
      {msoShapeRoundedRectangularCallout, {-0.5, 0.5, 0.2}},
      {msoShapeOvalCallout, {0.25, 2.0}},
      {msoShapeCloudCallout, {-0.75, -0.5}},
      {msoShapeLineCallout1, {-0.1, 0.2, -0.6, 1.8}},
      {msoShapeLineCallout2AccentBar, {1.1, 0.5, 1.3, 0.5, 1.8, -0.4}},
      {msoShapeLineCallout3NoBorder, {0.5, 1.1, 0.5, 1.3, -0.2, 1.3, -0.4, 2.5}},
      {msoShapeLineCallout4BorderandAccentBar, {-0.1, 0.2, -0.2, 0.2, -0.2, 1.0, -0.1, 1.1}},
  };
  for (const auto& c : cases)
    for (int flips = 0; flips < 4; ++flips) {
      // Bit 0 of the counter flips across and bit 1 down, so 0 to 3 runs through the four
      // combinations.
      SCOPED_TRACE(::testing::Message() << c.type << " flips " << flips);
      b_.Slide().AddShape(c.type, 300, 200, 80, 40).Fill(RGB(255, 0, 0)).Outline(RGB(255, 0, 0), 1)
          .Adjust(c.adjustments).Flip(flips & 1, flips & 2);
      auto& s = b_.shape();
      // The checks are one-sided: outlines may make the real extent larger than the handles reach,
      // but it must not be smaller, or the picture would cut the pointer off. The 0.01 absorbs
      // rounding.
      const Extent want = HandleBounds(s), got = ShapeExtent(s);
      EXPECT_LE(got.left, want.left + 0.01);
      EXPECT_LE(got.top, want.top + 0.01);
      EXPECT_GE(got.right, want.right - 0.01);
      EXPECT_GE(got.bottom, want.bottom - 0.01);
      // The picture reaches the farthest handle: something is drawn near it.
      const double hx = flips & 1 ? 1 - c.adjustments[c.adjustments.size() - 2] : c.adjustments[c.adjustments.size() - 2];
      const double hy = flips & 2 ? 1 - c.adjustments.back() : c.adjustments.back();
      const Image img = RenderShapes({b_.last_shape()});
      // The picture begins at the extent's corner, not at the slide's, so that corner is taken off
      // first. A handle at x = 420 with an extent starting at 300 lands on pixel 120 * 4/3 = 160.
      const int px = static_cast<int>((300 + hx * 80 - got.left) * kPixelsPerPoint);
      const int py = static_cast<int>((200 + hy * 40 - got.top) * kPixelsPerPoint);
      bool drawn = false;
      // Searches 9 x 9 pixels, because a tip can be thin and rounding can move it by a pixel or
      // so.
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
          // Handles often lie right at the picture's edge, where part of the window falls outside
          // it; reading there would run past the pixel data.
          const int x = std::clamp(px + dx, 0, img.width - 1), y = std::clamp(py + dy, 0, img.height - 1);
          drawn = drawn || IsRed(At(img, x, y));
        }
      EXPECT_TRUE(drawn) << "near " << px << "," << py;
    }
}

TEST_F(PptRender, LineCalloutsDrawTheirLeaderBorderAndAccentBar) {
  // A 100 x 50 box at (200, 200); the leader runs from (-50, 25) through
  // (-25, 75) to (50, 100), relative to the box.
  struct Case { int type; bool border, bar; };
  const Case cases[] = {
      {msoShapeLineCallout2, true, false},
      {msoShapeLineCallout2AccentBar, false, true},
      {msoShapeLineCallout2NoBorder, false, false},
      {msoShapeLineCallout2BorderandAccentBar, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    b_.Slide().AddShape(c.type, 200, 200, 100, 50).NoFill().Outline(RGB(255, 0, 0), 3)
        .Adjust({-0.5, 0.5, -0.25, 1.5, 0.5, 2.0});
    const Image page = RenderPage(b_.slide());
    // Takes points relative to the box: (50, 25) is (250, 225) on the slide and pixel (333, 300)
    // of the page.
    auto red = [&](double x, double y) { return IsRed(At(page, static_cast<int>((200 + x) * kPixelsPerPoint), static_cast<int>((200 + y) * kPixelsPerPoint))); };
    // Halfway between the leader's first two points, (-50, 25) and (-25, 75).
    EXPECT_TRUE(red(-37.5, 50));     // first leg
    // Halfway between (-25, 75) and (50, 100).
    EXPECT_TRUE(red(12.5, 87.5));    // second leg
    // Compared with the flag, so a border that shows up where none belongs fails as well as a
    // missing one.
    EXPECT_EQ(red(50, 0), c.border);  // top edge
    // The leader starts at 25 and runs down from there, so red at 10 can't be its own.
    EXPECT_EQ(red(-50, 10), c.bar);   // the accent bar through the first point
    EXPECT_FALSE(red(50, 25));        // inside the box: no fill
  }
}

TEST_F(PptRender, ElbowChainsFollowTheirAdjustmentsAndFlips) {
  // A 100 x 50 connector at (100, 100) drawn 4 points wide; points relative to its box.
  using Points = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    // The number of values sets the number of bends, one more than the values, up to four bends.
    // They alternate across and down as fractions of the box. In the three-bend case flipped down,
    // 0.25 turns at x = 25 and 0.75 at 37.5 down, which the flip makes 12.5; the chain goes (0,
    // 50), (25, 50), (25, 12.5), (100, 12.5), (100, 0).
    std::vector<double> adjustments;
    bool hflip, vflip;
    // Zero in the flat case, where the chain must still be drawn as a straight line.
    double height;
    // Points on the chain must be red, the others not. The line covers 2 points on either side of
    // its middle, so points to be left bare need to keep farther away.
    Points on, off;
  };
  const Case cases[] = {
      {"one bend", {}, false, false, 50, {{50, 0}, {100, 25}}, {{0, 25}, {50, 50}}},
      {"one bend, flipped both ways", {}, true, true, 50, {{50, 0}, {100, 25}}, {{0, 25}, {50, 50}}},
      {"one bend, flipped down", {}, false, true, 50, {{50, 50}, {100, 25}}, {{50, 0}, {0, 25}}},
      {"one bend, flipped across", {}, true, false, 50, {{50, 0}, {0, 25}}, {{100, 25}, {50, 50}}},
      {"flat", {}, false, false, 0, {{50, 0}, {95, 0}}, {{50, 10}}},
      {"two bends", {0.5}, false, false, 50, {{25, 0}, {50, 25}, {75, 50}}, {{75, 0}, {25, 50}}},
      {"two bends, flipped across", {0.5}, true, false, 50, {{75, 0}, {50, 25}, {25, 50}}, {{25, 0}, {75, 50}}},
      {"three bends, flipped down", {0.25, 0.75}, false, true, 50,
       {{12, 50}, {25, 30}, {60, 12.5}, {100, 6}}, {{60, 50}, {60, 0}, {0, 25}}},
      {"four bends", {0.25, 0.5, 0.75}, false, false, 50,
       {{12, 0}, {25, 12}, {50, 25}, {75, 37}, {88, 50}}, {{50, 0}, {50, 50}, {100, 10}}},
      {"a leg outside the box", {1.5}, false, false, 50, {{125, 0}, {150, 25}, {125, 50}}, {{100, 25}}},
      {"more adjustments than any elbow has", {0.2, 0.4, 0.6, 0.8}, false, false, 50, {},
       {{0, 0}, {50, 0}, {100, 25}, {50, 50}, {20, 25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b_.Slide().Connector(msoConnectorElbow, 100, 100, 200, 100 + c.height).Outline(RGB(255, 0, 0), 4)
        .Adjust(c.adjustments).Flip(c.hflip, c.vflip);
    const Image page = RenderPage(b_.slide());
    auto red = [&](std::pair<double, double> p) {
      return IsRed(At(page, static_cast<int>((100 + p.first) * kPixelsPerPoint), static_cast<int>((100 + p.second) * kPixelsPerPoint)));
    };
    for (auto p : c.on) EXPECT_TRUE(red(p)) << p.first << "," << p.second;
    // With more values than an elbow can have, nothing is drawn at all: that case lists points of
    // this kind alone.
    for (auto p : c.off) EXPECT_FALSE(red(p)) << p.first << "," << p.second;
  }
}

TEST_F(PptRender, ElbowArrowheadsSitOnTheChainsEnds) {
  // Without adjustments the chain is drawn alike unflipped and flipped both
  // ways; only the begin arrowhead tells which end is which.
  struct Case { bool flipped; std::pair<double, double> head, bare; };
  const Case cases[] = {
      {false, {4, 2}, {98, 46}},   // begins top left, running right
      {true, {102, 46}, {4, 2}},   // begins bottom right, running up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flipped);
    // The empty list leaves the connector without adjustments, which gives the chain with a single
    // bend at the top right corner.
    b_.Slide().Connector(msoConnectorElbow, 100, 100, 200, 150).Outline(RGB(255, 0, 0), 2).Adjust({})
        .Flip(c.flipped, c.flipped);
    auto& line = b_.shape().Line();
    line.BeginArrowheadStyle = msoArrowheadTriangle;
    line.BeginArrowheadWidth = msoArrowheadWide;
    const Image page = RenderPage(b_.slide());
    auto red = [&](std::pair<double, double> p) {
      return IsRed(At(page, static_cast<int>((100 + p.first) * kPixelsPerPoint), static_cast<int>((100 + p.second) * kPixelsPerPoint)));
    };
    EXPECT_TRUE(red(c.head));
    EXPECT_FALSE(red(c.bare));
  }
}

TEST_F(PptRender, BlockArcsAndCircularArrowsFollowTheirGeometry) {
  // 100 x 100 shapes at (100, 100); points relative to the box.
  using Points = std::vector<std::pair<double, double>>;
  struct Case {
    const char* name;
    int type;
    std::vector<double> adjustments;  // empty: the preset's own
    // The third value of a block arc is the ring's thickness as a fraction of the box. At 0.05 the
    // band is 5 points deep, so 2 points down is red and 10 is not; at 0.25 the bowl's band covers
    // 75 to 100 at the bottom.
    Points on, off;
  };
  const Case cases[] = {
      {"arch", msoShapeBlockArc, {}, {{50, 10}, {10, 45}, {90, 45}}, {{50, 40}, {50, 90}, {50, 50}}},
      {"bowl", msoShapeBlockArc, {0, 180, 0.25}, {{50, 90}, {10, 55}}, {{50, 10}, {50, 60}}},
      {"thin arch", msoShapeBlockArc, {180, 0, 0.05}, {{50, 2}}, {{50, 10}}},
      // Round from the left over the top; the head turns down at the right.
      {"circular arrow", msoShapeCircularArrow, {}, {{50, 12.5}, {20, 30}, {86, 42}}, {{50, 50}, {50, 87.5}, {20, 80}}},
      {"circular arrow, lower half", msoShapeCircularArrow, {0.125, 19, 150, 0, 0.125},
       {{50, 87.5}, {80, 75}}, {{50, 12.5}, {50, 50}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b_.Slide().AddShape(c.type, 100, 100, 100, 100).Fill(RGB(255, 0, 0)).NoLine();
    // An empty list must not be passed on: it would stand for no adjustments instead of the
    // preset's own.
    if (!c.adjustments.empty()) b_.Adjust(c.adjustments);
    const Image page = RenderPage(b_.slide());
    auto red = [&](std::pair<double, double> p) {
      return IsRed(At(page, static_cast<int>((100 + p.first) * kPixelsPerPoint), static_cast<int>((100 + p.second) * kPixelsPerPoint)));
    };
    for (auto p : c.on) EXPECT_TRUE(red(p)) << p.first << "," << p.second;
    for (auto p : c.off) EXPECT_FALSE(red(p)) << p.first << "," << p.second;
  }
}

TEST_F(PptRender, PicturesShowTheirCroppedPart) {
  // A 4 x 4 picture (3 x 3 points at its own size) of four colours:
  // red | green over blue | white, shown in a 72-point box.
  Image quad{4, 4, {}};
  // Rows on the outside and columns within, as the bytes are appended in the order in which they
  // are read back.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::array<std::uint8_t, 4> c = y < 2 ? (x < 2 ? std::array<std::uint8_t, 4>{255, 0, 0, 255} : std::array<std::uint8_t, 4>{0, 255, 0, 255})
                                                  : (x < 2 ? std::array<std::uint8_t, 4>{0, 0, 255, 255} : std::array<std::uint8_t, 4>{255, 255, 255, 255});
      quad.rgba.insert(quad.rgba.end(), c.begin(), c.end());
    }
  // The order of the tests matters: a clear pixel may hold any colour, and white would pass as red
  // if it were asked about later. The question mark makes an unexpected colour fail the
  // comparison.
  auto colour = [](Rgba c) {
    if (c.a < 20) return 'x';
    if (c.r > 200 && c.g > 200 && c.b > 200) return 'w';
    if (c.r > 200) return 'r';
    if (c.g > 200) return 'g';
    return c.b > 200 ? 'b' : '?';
  };
  struct Case {
    const char* name;
    // Points of the picture at its own size, where it measures 3 x 3. A left crop of 1.5 leaves
    // the green and white half, stretched over the whole box. A crop of -3 widens the view to 6
    // points, its left half clear. Cropping 2 from both sides takes more than the 3 there are, and
    // nothing is left.
    double left, top, right, bottom;
    const char* corners;  // top left, top right, bottom left, bottom right of the box
  };
  const Case cases[] = {
      {"whole", 0, 0, 0, 0, "rgbw"},
      {"right half", 1.5, 0, 0, 0, "ggww"},
      {"top right quarter", 1.5, 0, 0, 1.5, "gggg"},
      {"bottom left quarter", 0, 1.5, 1.5, 0, "bbbb"},
      {"clear margin on the left", -3, 0, 0, 0, "xgxw"},
      {"cropped away", 2, 0, 2, 0, "xxxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b_.Slide().Picture(quad, 0, 0, 72, 72).Crop(c.left, c.top, c.right, c.bottom);
    const Image img = RenderShapes({b_.last_shape()});
    // Cropping changes what the box shows, not its size, even when the whole picture is cropped
    // away.
    ASSERT_EQ(img.width, 96);
    const std::string got{colour(At(img, 5, 5)), colour(At(img, 90, 5)), colour(At(img, 5, 90)), colour(At(img, 90, 90))};
    EXPECT_EQ(got, c.corners);
  }
}

TEST_F(PptRender, SchemeColoursResolveThroughThePage) {
  b_.Slide().Rect(0, 0, 72, 72).NoLine();
  auto& fore = b_.shape().Fill().ForeColor;
  fore.Type = msoColorTypeScheme;
  fore.SchemeColor = ppAccent1;
  // Set after the fill was pointed at the scheme colour: the shape keeps the reference, and its
  // colour is looked up when it is drawn. Here the shape is drawn by itself, so the look-up must
  // still reach its slide.
  b_.slide().ColorScheme().SetColor(ppAccent1, RGB(255, 0, 0));
  EXPECT_TRUE(IsRed(At(RenderShapes({b_.last_shape()}), 48, 48)));
}

TEST_F(PptRender, TurnedGroupsTurnTheirItems) {
  b_.Slide().Rect(0, 0, 72, 36).Fill(RGB(255, 0, 0)).NoLine().Rect(72, 0, 72, 36).Fill(RGB(0, 0, 255)).NoLine().Group(2);
  auto group = b_.last_shape();
  auto flat = RenderShapes({group});
  EXPECT_EQ(flat.width, 192);
  EXPECT_EQ(flat.height, 48);
  // The group turns as one about its common centre, so 144 x 36 points become 36 x 144. Turning
  // each item about its own centre would not stack them.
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
  // Ends exactly at the slide's bottom right corner, 720 x 540 points, and so covers pixels from
  // (864, 624) to the last one.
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
  // The slide's own background takes effect only once it stops following its master's.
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
  // The zeros ask for the default size, the same as leaving them out; the comparison below would
  // fail on a different size.
  b_.slide().Export(fast, "PNG", 0, 0, PngCompression::kFast);
  auto a = ReadPng(normal), b = ReadPng(fast);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);

  // Pixels that are not opaque keep their colour and alpha.
  b_.slide().FollowMasterBackground = false;
  // Makes the page itself partly transparent, so that the alpha of nearly every pixel has to
  // survive the fast encoding.
  b_.slide().Background().Transparency = 0.4;
  b_.slide().Export(fast, "PNG", 0, 0, PngCompression::kFast);
  // Compared with a fresh drawing rather than another file, which also relies on the same page
  // being drawn the same way twice.
  EXPECT_EQ(LoadImageFile(fast), RenderPage(b_.slide()));
  const Image oval = RenderShapes({b_.last_shape()});
  ASSERT_TRUE(plx::WriteFileAtomic(fast, EncodePng(oval, PngCompression::kFast)));
  EXPECT_EQ(LoadImageFile(fast), oval);
  // A picture without pixels gives no bytes at all rather than a PNG of size zero.
  EXPECT_EQ(EncodePng(Image{}, PngCompression::kFast), "");
}

TEST_F(PptRender, TitleLayoutSlideShowsItsTitleMaster) {
  b_.TitleMaster().Slide(ppLayoutTitle).Slide(ppLayoutBlank);
  // Designs and slides are counted from 1.
  auto design = b_.Build()->Designs(1);
  design->SlideMaster()->Background().ForeColor.RGB = RGB(0, 0, 255);
  design->TitleMaster()->Background().ForeColor.RGB = RGB(0, 255, 0);
  design->TitleMaster()->Shapes().AddShape(msoShapeRectangle, 0, 0, 72, 72)->Fill().ForeColor.RGB = RGB(255, 0, 0);
  // The masters changed through the earlier call show in the slides taken from this one, so both
  // calls work on the same content.
  auto p = b_.Build();
  const Image title = RenderPage(*p->Slides()(1)), plain = RenderPage(*p->Slides()(2));
  EXPECT_TRUE(IsRed(At(title, 40, 40)));         // the title master's shape
  EXPECT_EQ(At(title, 500, 300).g, 255);          // and background
  EXPECT_EQ(At(plain, 40, 40).b, 255);            // the slide master's background only
  // Compares addresses: the slide must lead to the very master the design holds.
  EXPECT_EQ(p->Slides()(1)->MasterOf(), design->TitleMaster().get());
  design->DeleteTitleMaster();
  // With the title master gone, the title slide falls back on the slide master instead of being
  // left without one.
  EXPECT_EQ(p->Slides()(1)->MasterOf(), design->SlideMaster().get());
}

TEST_F(PptRender, ClipboardPictureGoesToEmf) {
  const auto path = (dir_.path() / "clip.emf").string();
  // An empty clipboard comes first: the call must return 0 and leave no file behind.
  app_->Clipboard().Clear();
  EXPECT_EQ(CopyEMFClipboardToFile(*app_, path, 10, 10), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  b_.Slide().Rect(0, 0, 72, 36).Fill(RGB(255, 0, 0)).NoLine();
  b_.last_shape()->Copy();
  EXPECT_EQ(CopyEMFClipboardToFile(*app_, path, 36, 72), 1);
  auto pic = plx::emf::ReadEmf(path);
  ASSERT_TRUE(pic);
  // The picture has the size of the copied shape, 72 x 36 points, and not the 36 x 72 passed in
  // the call.
  EXPECT_EQ(pic->width, 96);
  EXPECT_EQ(pic->height, 48);
  EXPECT_EQ(pic->rgba[0], 255);
}

}  // namespace
}  // namespace ppt
