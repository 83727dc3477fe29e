/*
 * Pins down the line segments sent to the writer for straight lines and elbow connectors, and the
 * style and arrowhead numbers they carry. A test makes a shape, sets its line format, flips or
 * adjustments, and calls a drawing routine with a sprite size in SWF units and the first free
 * depth. The routine sends AddLine calls to a RecordingWriter, with coordinates around the
 * sprite's centre, and returns the next free depth. Faults make chosen property reads fail, to
 * show which failures drop one segment and which draw nothing. Recorded lines pile up, so tests
 * clear them between draws.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "engine/testing/recording_writer.h"
#include "engine/support/trace_log.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

using testing::LineCall;
using testing::RecordingWriter;

// Differs from kShadowColor, so a recorded call shows by its colour whether it is the line or its
// shadow.
constexpr std::int32_t kLineColor = ppt::RGB(10, 20, 30);
constexpr std::int32_t kShadowColor = ppt::RGB(1, 2, 3);

// Holds the application, the builder whose slide takes the shapes, and the recording writer;
// GoogleTest makes them afresh for each test. app_ must stay declared before builder_, which is
// constructed from it. The drawing routines get the sprite's size as arguments, so the same 100 x
// 50 point shapes serve for each size tried.
class ConnectorsTest : public ::testing::Test {
 protected:
  // A shape on a fresh slide, made by the builder call given.
  template <class Make>
  ppt::Shape& Add(Make&& make) {
    make(builder_.slide().Shapes());
    // The shape just added is the last in the list; further calls in a test add to the same slide.
    return *builder_.slide().Shapes().list().back();
  }
  // The model gives a new elbow one adjustment, so an untouched one draws as three segments; a
  // test that needs another chain sets the values itself.
  ppt::Shape& Elbow() {
    auto& s = Add([](ppt::Shapes& shapes) {
      shapes.AddConnector(ppt::msoConnectorElbow, 100, 100, 200, 150);
    });
    s.Line().ForeColor.RGB = kLineColor;
    return s;
  }
  ppt::Shape& StraightLine() {
    auto& s = Add([](ppt::Shapes& shapes) { shapes.AddLine(100, 100, 200, 150); });
    s.Line().ForeColor.RGB = kLineColor;
    return s;
  }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationBuilder builder_{*app_};
  RecordingWriter module_;
};

// ---- Tests and style numbers --------------------------------------------------------------

TEST_F(ConnectorsTest, ConnectorsAreAutoShapesWithTheConnectorProperty) {
  auto& elbow = Elbow();
  auto& curve = Add([](ppt::Shapes& s) { s.AddConnector(ppt::msoConnectorCurve, 0, 0, 10, 10); });
  auto& straight =
      Add([](ppt::Shapes& s) { s.AddConnector(ppt::msoConnectorStraight, 0, 0, 9, 9); });
  auto& rect = Add([](ppt::Shapes& s) { s.AddShape(ppt::msoShapeRectangle, 0, 0, 10, 10); });
  auto& box = Add([](ppt::Shapes& s) { s.AddTextbox(1, 0, 0, 10, 10); });
  EXPECT_TRUE(IsConnector(elbow));
  EXPECT_TRUE(IsConnector(curve));
  EXPECT_FALSE(IsConnector(straight)) << "a straight connector is a line (Type 9)";
  EXPECT_FALSE(IsConnector(rect));
  EXPECT_FALSE(IsConnector(box));
  // Both the Connector property and the Type are needed, and a failure to read either gives false,
  // not an exception. Each fault names one shape, so the other shapes stay readable.
  app_->Faults().Fail("Shape.Connector", &elbow);
  EXPECT_FALSE(IsConnector(elbow));
  app_->Faults().Fail("Shape.Type", &curve);
  EXPECT_FALSE(IsConnector(curve));
}

TEST_F(ConnectorsTest, LineStyleFlagsCarryOneDashValueAndTheArrowheadBits) {
  struct Row {
    int dash, begin, end, flags;
  };
  // Each dash style sets one bit: solid 4, dash 8, long dash 16, square and round dots 32,
  // dash-dot 128, long dash-dot 256, dash-dot-dot 512; a mixed style counts as solid. A begin
  // arrowhead adds 1 and an end arrowhead 2, so a long dash with an end arrowhead is 16 + 2 = 18,
  // and a dash-dot with both is 128 + 1 + 2 = 131. A mixed arrowhead counts as present: 512 + 1 =
  // 513.
  const Row rows[] = {
      {ppt::msoLineSolid, ppt::msoArrowheadNone, ppt::msoArrowheadNone, 4},
      {ppt::msoLineDash, ppt::msoArrowheadNone, ppt::msoArrowheadNone, 8},
      {ppt::msoLineLongDash, ppt::msoArrowheadNone, ppt::msoArrowheadTriangle, 18},
      {ppt::msoLineSquareDot, ppt::msoArrowheadOval, ppt::msoArrowheadNone, 33},
      {ppt::msoLineRoundDot, ppt::msoArrowheadNone, ppt::msoArrowheadNone, 32},
      {ppt::msoLineDashDot, ppt::msoArrowheadOpen, ppt::msoArrowheadStealth, 131},
      {ppt::msoLineLongDashDot, ppt::msoArrowheadNone, ppt::msoArrowheadNone, 256},
      {ppt::msoLineDashDotDot, ppt::msoArrowheadStyleMixed, ppt::msoArrowheadNone, 513},
      {ppt::msoLineDashStyleMixed, ppt::msoArrowheadNone, ppt::msoArrowheadNone, 4},
  };
  auto& line = StraightLine();
  for (const Row& row : rows) {
    line.Line().DashStyle = row.dash;
    line.Line().BeginArrowheadStyle = row.begin;
    line.Line().EndArrowheadStyle = row.end;
    EXPECT_EQ(GetLineStyleFlags(line), row.flags) << "dash " << row.dash;
  }
  app_->Faults().Fail("Shape.Line", &line);
  EXPECT_THROW(GetLineStyleFlags(line), ppt::ComError) << "the caller's handling applies";
}

TEST_F(ConnectorsTest, ArrowheadNumbersOfBothEnds) {
  // A mixed style gets the number of an open arrowhead, 3. No arrowhead is -1, as 0 is the
  // diamond's number.
  const std::pair<int, int> rows[] = {
      {ppt::msoArrowheadNone, -1},     {ppt::msoArrowheadTriangle, 2}, {ppt::msoArrowheadOpen, 3},
      {ppt::msoArrowheadStealth, 1},   {ppt::msoArrowheadDiamond, 0},  {ppt::msoArrowheadOval, 4},
      {ppt::msoArrowheadStyleMixed, 3}};
  auto& line = StraightLine();
  for (const auto& [style, number] : rows) {
    line.Line().BeginArrowheadStyle = style;
    // The other end is set to none, whose number is -1, so reading the wrong end would show.
    line.Line().EndArrowheadStyle = ppt::msoArrowheadNone;
    EXPECT_EQ(GetArrowheadStyle(line, 1), number) << style;
    line.Line().EndArrowheadStyle = style;
    line.Line().BeginArrowheadStyle = ppt::msoArrowheadNone;
    EXPECT_EQ(GetArrowheadStyle(line, 2), number) << style;
  }
  app_->Faults().Fail("Shape.Line", &line);
  EXPECT_EQ(GetArrowheadStyle(line, 0), 3) << "any other end reads nothing";
  EXPECT_THROW(GetArrowheadStyle(line, 1), ppt::ComError);
}

// ---- Straight lines -------------------------------------------------------------------------

TEST_F(ConnectorsTest, StraightLineWithShadowTheWorkedExample) {
  auto& line = StraightLine();  // 100 x 50 points: a sprite of 1600 x 800 units
  line.Line().Weight = 2;
  line.Line().DashStyle = ppt::msoLineLongDash;
  line.Line().EndArrowheadStyle = ppt::msoArrowheadTriangle;
  line.Line().EndArrowheadWidth = ppt::msoArrowheadWidthMedium;
  line.Line().BeginArrowheadWidth = ppt::msoArrowheadNarrow;
  // The offset of 3 points is 3 x 16 = 48 units, so the shadow runs from (-800 + 48, -400 + 48) =
  // (-752, -352) to (848, 448). Both lines are 2 x 16 = 32 wide and have style 16 + 2 = 18. The
  // arrow width 82 comes from the medium end, the wider of the two.
  line.Shadow() = {true, 3, 3, {kShadowColor}};
  // The shadow is sent first, at the lower depth, so that the line covers it: they take depths 0
  // and 1, and 2 is returned. Both are named after the depth passed in, hence line0 twice.
  EXPECT_EQ(DrawStraightConnector(module_, line, 1600, 800, 0), 2) << "the next free depth";
  const std::vector<LineCall> expected = {
      {.name = "line0",
       .x1 = -752,
       .y1 = -352,
       .x2 = 848,
       .y2 = 448,
       .depth = 0,
       .color = kShadowColor,
       .width = 32,
       .style = 18,
       .arrowWidth = 82,
       .arrowStart = -1,
       .arrowEnd = 2},
      {.name = "line0",
       .x1 = -800,
       .y1 = -400,
       .x2 = 800,
       .y2 = 400,
       .depth = 1,
       .color = kLineColor,
       .width = 32,
       .style = 18,
       .arrowWidth = 82,
       .arrowStart = -1,
       .arrowEnd = 2},
  };
  EXPECT_EQ(module_.lines, expected);
  // The two AddLine calls are all the writer sees: beginning and ending the sprite is left to the
  // caller.
  EXPECT_EQ(module_.log().calls.size(), 2u);
  EXPECT_EQ(module_.log().Count("AddLine("), 2);
}

TEST_F(ConnectorsTest, StraightLineWithoutShadowTakesOneDepth) {
  auto& line = StraightLine();
  EXPECT_EQ(DrawStraightConnector(module_, line, 1600, 800, 3), 4);
  ASSERT_EQ(module_.lines.size(), 1u);
  EXPECT_EQ(module_.lines[0].name, "line3");
  EXPECT_EQ(module_.lines[0].depth, 3) << "the next child takes depth 4";
}

TEST_F(ConnectorsTest, StraightLineWidthsFromWeightAndArrowheadWidth) {
  struct Row {
    double weight;
    int arrowWidth, lineWidth, expectedArrow;
  };
  // The line width is the weight x 16, but 1 for a weight of 0. A narrow arrowhead is the line
  // width plus 32, as 48 + 32 = 80. Medium and wide ones grow faster than the line: from 1 to 3
  // points the narrow width rises by 32, the medium by 65 and the wide by 71. That is why medium
  // (41) falls below narrow (44) at 0.75 point.
  const Row rows[] = {
      {1, ppt::msoArrowheadNarrow, 16, 48},       {1, ppt::msoArrowheadWidthMedium, 16, 49},
      {1, ppt::msoArrowheadWide, 16, 51},         {3, ppt::msoArrowheadNarrow, 48, 80},
      {3, ppt::msoArrowheadWidthMedium, 48, 114}, {3, ppt::msoArrowheadWide, 48, 122},
      {0.75, ppt::msoArrowheadNarrow, 12, 44},    {0.75, ppt::msoArrowheadWidthMedium, 12, 41},
      {0.75, ppt::msoArrowheadWide, 12, 42},      {0, ppt::msoArrowheadNarrow, 1, 33},
  };
  auto& line = StraightLine();
  for (const Row& row : rows) {
    module_.lines.clear();
    line.Line().Weight = row.weight;
    line.Line().BeginArrowheadWidth = row.arrowWidth;
    // The end is kept at the narrowest width so that the begin width alone decides the result.
    line.Line().EndArrowheadWidth = ppt::msoArrowheadNarrow;
    DrawStraightConnector(module_, line, 100, 100, 0);
    ASSERT_EQ(module_.lines.size(), 1u);
    EXPECT_EQ(module_.lines[0].width, row.lineWidth) << row.weight;
    EXPECT_EQ(module_.lines[0].arrowWidth, row.expectedArrow)
        << row.weight << " " << row.arrowWidth;
  }
  // The wider end decides.
  module_.lines.clear();
  line.Line().Weight = 1;
  line.Line().BeginArrowheadWidth = ppt::msoArrowheadWidthMedium;
  line.Line().EndArrowheadWidth = ppt::msoArrowheadWide;
  DrawStraightConnector(module_, line, 100, 100, 0);
  EXPECT_EQ(module_.lines.at(0).arrowWidth, 51);
}

TEST_F(ConnectorsTest, StraightLineEndsFollowTheFlips) {
  struct Row {
    bool hflip, vflip;
    int x1, y1, x2, y2;
  };
  const Row rows[] = {
      {false, false, -800, -400, 800, 400},
      {true, false, 800, -400, -800, 400},
      {false, true, -800, 400, 800, -400},
      {true, true, 800, 400, -800, -400},
  };
  // With the origin at the centre, the ends lie at half the size, 800 and 400. A horizontal flip
  // changes the sign of both x values, a vertical flip that of both y values. The begin point is
  // still sent first, so the arrowheads need no swapping.
  auto& line = StraightLine();
  line.Line().BeginArrowheadStyle = ppt::msoArrowheadDiamond;
  for (const Row& row : rows) {
    module_.lines.clear();
    line.SetHorizontalFlip(row.hflip);
    line.SetVerticalFlip(row.vflip);
    DrawStraightConnector(module_, line, 1600, 800, 0);
    ASSERT_EQ(module_.lines.size(), 1u);
    const LineCall& c = module_.lines[0];
    EXPECT_EQ(std::vector<int>({c.x1, c.y1, c.x2, c.y2}),
              std::vector<int>({row.x1, row.y1, row.x2, row.y2}))
        << row.hflip << row.vflip;
    EXPECT_EQ(c.arrowStart, 0) << "the begin arrowhead sits at the first point";
  }
  // Half units round to even: -16.5 and 16.5 give -16 and 16.
  module_.lines.clear();
  line.SetHorizontalFlip(false);
  line.SetVerticalFlip(false);
  DrawStraightConnector(module_, line, 33, 0, 0);
  EXPECT_EQ(module_.lines.at(0).x1, -16);
  EXPECT_EQ(module_.lines.at(0).x2, 16);
}

TEST_F(ConnectorsTest, StraightLineFailures) {
  auto& line = StraightLine();
  line.Shadow() = {true, 1, 1, {kShadowColor}};
  // Unreadable flips: no line rather than a guessed one.
  app_->Faults().Fail("Shape.VerticalFlip", &line, 1);
  // The shadow is visible here, yet it is not drawn either, and the depth passed in comes back
  // unchanged. The fault has a count of 1 and is used up by this call, so the next one can read
  // the flip again.
  EXPECT_EQ(DrawStraightConnector(module_, line, 100, 100, 0), 0);
  EXPECT_TRUE(module_.lines.empty());

  // A style read failing skips that one line; the line keeps its own depth.
  app_->Faults().Fail("Shape.Line", &line, 1, /*skip=*/1);
  EXPECT_EQ(DrawStraightConnector(module_, line, 100, 100, 5), 7);
  ASSERT_EQ(module_.lines.size(), 1u);
  EXPECT_EQ(module_.lines[0].color, kLineColor);
  EXPECT_EQ(module_.lines[0].depth, 6);

  // An unreadable shadow draws no shadow line.
  module_.lines.clear();
  // Unlike a shadow whose style read fails, one that cannot be read at all counts as no shadow and
  // takes no depth, so 1 is returned and not 2.
  app_->Faults().Fail("Shape.Shadow", &line, 1);
  EXPECT_EQ(DrawStraightConnector(module_, line, 100, 100, 0), 1);
  ASSERT_EQ(module_.lines.size(), 1u);
  EXPECT_EQ(module_.lines[0].color, kLineColor);

  // No line format at all: nothing drawn.
  module_.lines.clear();
  // Now the first read of Line fails too, so no depth is taken for the shadow or the line.
  app_->Faults().Fail("Shape.Line", &line);
  EXPECT_EQ(DrawStraightConnector(module_, line, 100, 100, 0), 0);
  EXPECT_TRUE(module_.lines.empty());
}

TEST_F(ConnectorsTest, SchemeColoursDrawAsThePageDrawsThem) {
  auto& line = StraightLine();
  builder_.slide().ColorScheme().SetColor(ppt::ppAccent1, ppt::RGB(200, 0, 0));
  // The stored RGB (9, 9, 9) must not reach the writer: the colour is of the scheme type, so it is
  // looked up in the slide's scheme, where Accent 1 is (200, 0, 0).
  line.Line().ForeColor = {ppt::RGB(9, 9, 9), ppt::msoColorTypeScheme, ppt::ppAccent1};
  DrawStraightConnector(module_, line, 100, 100, 0);
  EXPECT_EQ(module_.lines.at(0).color, ppt::RGB(200, 0, 0));
}

TEST_F(ConnectorsTest, AbsurdSizesGiveSaturatedCoordinates) {
  auto& line = StraightLine();
  // Half of 1e30 is far outside 32 bits, and a plain C++ conversion of such a float to an integer
  // is undefined. The coordinates must therefore stop at the smallest and largest value, and NaN
  // must become 0.
  DrawStraightConnector(module_, line, 1e30f, std::numeric_limits<float>::quiet_NaN(), 0);
  ASSERT_EQ(module_.lines.size(), 1u);
  EXPECT_EQ(module_.lines[0].x1, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(module_.lines[0].x2, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(module_.lines[0].y1, 0);
}

// ---- Elbow connectors -----------------------------------------------------------------------

using Points = std::vector<std::pair<int, int>>;

// The chain's points from the recorded segments, checking that each segment
// begins where the one before it ends.
Points ChainOf(const std::vector<LineCall>& lines) {
  Points points;
  for (const LineCall& c : lines) {
    // Only the first segment adds its begin point, so n segments give n + 1 points, and no
    // segments give none.
    if (points.empty()) points.emplace_back(c.x1, c.y1);
    // An EXPECT, since GoogleTest's fatal ASSERT macros work only in functions that return void. A
    // gap is reported with the offending call and the walk goes on.
    EXPECT_EQ(points.back(), std::make_pair(c.x1, c.y1)) << c;
    points.emplace_back(c.x2, c.y2);
  }
  return points;
}

// One elbow case: the adjustments and flips to set, and the corners expected for a 1600 x 800
// sprite, in order from the begin to the end of the connector.
struct ChainRow {
  std::vector<double> adjustments;
  bool hflip, vflip;
  Points points;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in ChainRow's namespace; without it the output would show raw bytes.
void PrintTo(const ChainRow& row, std::ostream* out) {
  *out << row.adjustments.size() << " adjustments, flips " << row.hflip << row.vflip;
}

class ElbowChainTest : public ConnectorsTest, public ::testing::WithParamInterface<ChainRow> {};

// W = 1600, H = 800; a1 = 0.25 across, a2 = 0.5 down, a3 = 0.75 across.
const std::vector<double> kNone{}, kOne{0.25}, kTwo{0.25, 0.5}, kThree{0.25, 0.5, 0.75};
// With n adjustments the chain has n + 2 segments, turning by right angles. For kThree the bends
// are x = -800 + 0.25 x 1600 = -400, y = -400 + 0.5 x 800 = 0 and x = -800 + 0.75 x 1600 = 400. A
// flip mirrors the finished chain: 0.75 down is y = 200, which a vertical flip turns into -200.
// The one exception is kNone flipped both ways, which runs along y first, through (800, -400),
// where the mirrored chain would pass (-800, 400).
INSTANTIATE_TEST_SUITE_P(
    AllCountsAndFlips, ElbowChainTest,
    ::testing::Values(
        ChainRow{kNone, false, false, {{-800, -400}, {800, -400}, {800, 400}}},
        ChainRow{kNone, true, false, {{800, -400}, {-800, -400}, {-800, 400}}},
        ChainRow{kNone, false, true, {{-800, 400}, {800, 400}, {800, -400}}},
        ChainRow{kNone, true, true, {{800, 400}, {800, -400}, {-800, -400}}},
        ChainRow{kOne, false, false, {{-800, -400}, {-400, -400}, {-400, 400}, {800, 400}}},
        ChainRow{kOne, true, false, {{800, -400}, {400, -400}, {400, 400}, {-800, 400}}},
        ChainRow{kOne, false, true, {{-800, 400}, {-400, 400}, {-400, -400}, {800, -400}}},
        ChainRow{kOne, true, true, {{800, 400}, {400, 400}, {400, -400}, {-800, -400}}},
        ChainRow{kTwo, false, false, {{-800, -400}, {-400, -400}, {-400, 0}, {800, 0}, {800, 400}}},
        ChainRow{kTwo, true, false, {{800, -400}, {400, -400}, {400, 0}, {-800, 0}, {-800, 400}}},
        ChainRow{kTwo, false, true, {{-800, 400}, {-400, 400}, {-400, 0}, {800, 0}, {800, -400}}},
        ChainRow{kTwo, true, true, {{800, 400}, {400, 400}, {400, 0}, {-800, 0}, {-800, -400}}},
        ChainRow{kThree,
                 false,
                 false,
                 {{-800, -400}, {-400, -400}, {-400, 0}, {400, 0}, {400, 400}, {800, 400}}},
        ChainRow{kThree,
                 true,
                 false,
                 {{800, -400}, {400, -400}, {400, 0}, {-400, 0}, {-400, 400}, {-800, 400}}},
        ChainRow{kThree,
                 false,
                 true,
                 {{-800, 400}, {-400, 400}, {-400, 0}, {400, 0}, {400, -400}, {800, -400}}},
        ChainRow{kThree,
                 true,
                 true,
                 {{800, 400}, {400, 400}, {400, 0}, {-400, 0}, {-400, -400}, {-800, -400}}},
        // The worked examples: two adjustments 0.25 and 0.75 flipped vertically, one of 0.5.
        ChainRow{{0.25, 0.75},
                 false,
                 true,
                 {{-800, 400}, {-400, 400}, {-400, -200}, {800, -200}, {800, -400}}},
        ChainRow{{0.5}, false, false, {{-800, -400}, {0, -400}, {0, 400}, {800, 400}}},
        ChainRow{{0.5}, true, true, {{800, 400}, {0, 400}, {0, -400}, {-800, -400}}},
        ChainRow{{0.5}, true, false, {{800, -400}, {0, -400}, {0, 400}, {-800, 400}}}));

TEST_P(ElbowChainTest, SegmentsNamesDepthsAndArrowheads) {
  const ChainRow& row = GetParam();
  auto& elbow = Elbow();
  elbow.Adjustments().values() = row.adjustments;
  elbow.SetHorizontalFlip(row.hflip);
  elbow.SetVerticalFlip(row.vflip);
  elbow.Line().Weight = 1;
  elbow.Line().DashStyle = ppt::msoLineDash;
  elbow.Line().BeginArrowheadStyle = ppt::msoArrowheadOval;
  elbow.Line().EndArrowheadStyle = ppt::msoArrowheadStealth;
  const int segments = static_cast<int>(row.points.size()) - 1;
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 3), 3 + segments);
  EXPECT_EQ(ChainOf(module_.lines), row.points);
  // The letter tells the segments apart while the number stays the depth passed in. Five names are
  // enough, since the longest chain, with three adjustments, has five segments.
  const char* names[] = {"line3", "linea3", "lineb3", "linec3", "lined3"};
  ASSERT_EQ(static_cast<int>(module_.lines.size()), segments);
  for (int k = 0; k < segments; ++k) {
    const LineCall& c = module_.lines[k];
    EXPECT_EQ(c.name, names[k]);
    EXPECT_EQ(c.depth, 3 + k) << "each segment has a depth of its own";
    EXPECT_EQ(c.color, kLineColor);
    EXPECT_EQ(c.width, 16);
    // Each segment carries both arrowhead bits, 8 + 1 + 2 = 11, even an inner one without an
    // arrowhead. Which segment gets one is told by arrowStart and arrowEnd, which are -1
    // everywhere but at the chain's two ends.
    EXPECT_EQ(c.style, 8 | 1 | 2);
    EXPECT_EQ(c.arrowWidth, 64);
    EXPECT_EQ(c.arrowStart, k == 0 ? 4 : -1);
    EXPECT_EQ(c.arrowEnd, k == segments - 1 ? 1 : -1);
  }
  // The first segment runs along x, except the two-segment chain flipped both ways.
  const bool firstAlongX = module_.lines[0].y1 == module_.lines[0].y2;
  EXPECT_EQ(firstAlongX, !(row.adjustments.empty() && row.hflip && row.vflip));
}

TEST_F(ConnectorsTest, ElbowEdgeWidthsAndHeights) {
  auto& elbow = Elbow();
  // Clears the adjustment a new elbow has. Only a chain without adjustments shrinks to a single
  // segment when the height is 0.
  elbow.Adjustments().values().clear();
  elbow.Line().BeginArrowheadStyle = ppt::msoArrowheadTriangle;
  elbow.Line().EndArrowheadStyle = ppt::msoArrowheadOpen;
  // H = 0: one segment carrying both arrowheads.
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 0, 3), 4);
  ASSERT_EQ(module_.lines.size(), 1u);
  // The weight and arrowhead widths are as the model made them: 12 units are 0.75 point, and 60 is
  // 12 + 48, the medium width. Style 7 is solid 4 plus both arrowhead bits.
  EXPECT_EQ(module_.lines[0], (LineCall{.name = "line3",
                                        .x1 = -800,
                                        .y1 = 0,
                                        .x2 = 800,
                                        .y2 = 0,
                                        .depth = 3,
                                        .color = kLineColor,
                                        .width = 12,
                                        .style = 7,
                                        .arrowWidth = 60,
                                        .arrowStart = 2,
                                        .arrowEnd = 3}));

  // W = 1601: the half unit rounds to even on both sides.
  module_.lines.clear();
  DrawElbowConnector(module_, elbow, 1601, 800, 3);
  EXPECT_EQ(ChainOf(module_.lines), (Points{{-800, -400}, {800, -400}, {800, 400}}));

  // W = 1602 with a1 = 0.25: the bend at -400.5 rounds to -400.
  module_.lines.clear();
  elbow.Adjustments().values() = {0.25};
  DrawElbowConnector(module_, elbow, 1602, 800, 3);
  EXPECT_EQ(ChainOf(module_.lines), (Points{{-801, -400}, {-400, -400}, {-400, 400}, {801, 400}}));

  // H = 0 with an adjustment: zero-length segments are sent like any other.
  module_.lines.clear();
  // The adjustment 0.25 set above still holds, so the chain keeps its three segments; the middle
  // one, from (-400, 0) to (-400, 0), has no length. The end arrowhead stays on the last segment.
  DrawElbowConnector(module_, elbow, 1600, 0, 3);
  EXPECT_EQ(ChainOf(module_.lines), (Points{{-800, 0}, {-400, 0}, {-400, 0}, {800, 0}}));
  EXPECT_EQ(module_.lines.back().arrowEnd, 3);
}

TEST_F(ConnectorsTest, ElbowArrowWidthsUseTheWidthNumberUnchanged) {
  struct Row {
    double weight;
    int lineWidth, narrow, medium, wide;
  };
  // An elbow's arrow width is the line width plus 32, 48 or 64 for narrow, medium and wide,
  // whatever the weight: 12 + 48 = 60. This differs from a straight line, where a medium arrowhead
  // at 0.75 point gives 41.
  const Row rows[] = {{0, 1, 33, 49, 65}, {1, 16, 48, 64, 80}, {0.75, 12, 44, 60, 76}};
  auto& elbow = Elbow();
  for (const Row& row : rows) {
    elbow.Line().Weight = row.weight;
    const std::pair<int, int> widths[] = {{ppt::msoArrowheadNarrow, row.narrow},
                                          {ppt::msoArrowheadWidthMedium, row.medium},
                                          {ppt::msoArrowheadWide, row.wide}};
    for (const auto& [arrowhead, expected] : widths) {
      module_.lines.clear();
      // With the begin kept narrow, the end's width decides, as the wider of the two. It applies
      // to each segment, also to those without an arrowhead.
      elbow.Line().BeginArrowheadWidth = ppt::msoArrowheadNarrow;
      elbow.Line().EndArrowheadWidth = arrowhead;
      DrawElbowConnector(module_, elbow, 1600, 800, 0);
      ASSERT_EQ(module_.lines.size(), 3u);
      for (const LineCall& c : module_.lines) {
        EXPECT_EQ(c.width, row.lineWidth) << row.weight;
        EXPECT_EQ(c.arrowWidth, expected) << row.weight << " " << arrowhead;
      }
    }
  }
}

// Adds a trace log of its own to each test: the state directory is pointed at dir_ and logging is
// switched on before the test body runs. As the fixture is made anew for each test, the log starts
// empty and can be compared as a whole.
class TraceLogged : public ConnectorsTest {
 protected:
  void SetUp() override {
    setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
    gTraceToFile = true;
  }
  void TearDown() override {
    // The switch and the environment variable belong to the whole process, so both are put back,
    // or later tests would log as well.
    ResetTraceToFileForTesting();
    unsetenv("XDG_STATE_HOME");
  }
  std::string Log() const {
    // Reads the whole file unchanged, line ends included; a log that was never created reads as an
    // empty string.
    std::ifstream in(dir_.path() / "tessaly-plexivo" / "Trace.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  plx::TempDir dir_{"sprites-log"};
};

TEST_F(TraceLogged, ElbowWithoutADrawableChainDrawsNothing) {
  auto& elbow = Elbow();
  // Chains exist for up to three adjustments, so four draw nothing and the depth comes back as it
  // was. The unreadable count below must end the same way: taken for 0, it would draw the
  // two-segment chain.
  elbow.Adjustments().values() = {0.1, 0.2, 0.3, 0.4};
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 0), 0);
  app_->Faults().Fail("Shape.Adjustments", &elbow, 1);  // the count cannot be read: -1
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 0), 0);
  EXPECT_TRUE(module_.log().calls.empty());
  EXPECT_EQ(Log(),
            "DrawElbowConnector: Entry.\r\nDrawElbowConnector: Exit.\r\n"
            "DrawElbowConnector: Entry.\r\nDrawElbowConnector: Exit.\r\n");
}

TEST_F(TraceLogged, StraightLineLogsItsStyle) {
  auto& line = StraightLine();
  // The log shows the model's own DashStyle number, 5 for dash-dot, not the flag 128 the writer
  // receives.
  line.Line().DashStyle = ppt::msoLineDashDot;
  DrawStraightConnector(module_, line, 10, 10, 0);
  EXPECT_EQ(Log(),
            "DrawStraightConnector: Entry.\r\nLine style: 5\r\nDrawStraightConnector: Exit.\r\n");
}

TEST_F(ConnectorsTest, ElbowWithUnreadableFlipsDrawsNoChain) {
  auto& elbow = Elbow();
  for (const char* member : {"Shape.HorizontalFlip", "Shape.VerticalFlip"}) {
    // The count of 1 uses the fault up in one draw, so the second round fails on the vertical flip
    // alone. In both rounds the depth 5 comes back unchanged.
    app_->Faults().Fail(member, &elbow, 1);
    EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 5), 5) << member;
  }
  EXPECT_TRUE(module_.lines.empty()) << "not one chain per flip test";
}

TEST_F(ConnectorsTest, ElbowSegmentThatCannotBeReadLeavesAGap) {
  auto& elbow = Elbow();
  elbow.Adjustments().values() = {0.25};
  // GetAdjustmentCount reads the count and the one value; the fault hits the
  // first read of the drawing, which the first segment's bend needs.
  app_->Faults().Fail("Shape.Adjustments", &elbow, 1, /*skip=*/2);
  // Three segments are due at depths 7, 8 and 9, so 10 is returned although only two are sent. The
  // fault is used up by the first segment, and the second can read the same bend again.
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 7), 10);
  ASSERT_EQ(module_.lines.size(), 2u);
  EXPECT_EQ(module_.lines[0].name, "linea7");
  EXPECT_EQ(module_.lines[0].depth, 8) << "the others keep their depths";
  EXPECT_EQ(module_.lines[1].name, "lineb7");
  EXPECT_EQ(module_.lines[1].depth, 9);

  module_.lines.clear();
  // A line format that cannot be read stops the whole chain before any depth is taken, unlike the
  // unreadable bend above, which costs one segment.
  app_->Faults().Fail("Shape.Line", &elbow, 1);
  EXPECT_EQ(DrawElbowConnector(module_, elbow, 1600, 800, 0), 0) << "no line format: nothing drawn";
  EXPECT_TRUE(module_.lines.empty());
}

}  // namespace
}  // namespace tsy
