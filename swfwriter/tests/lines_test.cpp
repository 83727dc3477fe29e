// Lines, dash patterns and arrowheads, checked on the shape's outline.

#include <gtest/gtest.h>

#include <variant>

#include "swfwriter/media/lines.h"

namespace rendivex {
namespace {

// Checks the outlines BuildLineShape makes by replaying their records as pen movements and
// comparing the points reached. Each test fills a LineRequest, mostly through Horizontal, builds
// the shape and passes it to Runs, which turns relative edges into absolute positions grouped by
// style change. Expected coordinates are written out as numbers, so a change to dash lengths, head
// proportions or record order shows up here. Colours and the choice of pattern or head are checked
// directly, without Runs.
struct Point {
  int64_t x, y;
  bool operator==(const Point&) const = default;
};
// gtest finds this operator by argument lookup and uses it to print points when a comparison
// fails.
std::ostream& operator<<(std::ostream& o, const Point& p) { return o << "(" << p.x << "," << p.y << ")"; }

// One run of the pen: the style change that starts it and the points it visits.
struct Run {
  // A copy, not a pointer: most tests pass the shape of a temporary, which is gone once Runs
  // returns.
  StyleChangeRecord start;
  std::vector<Point> points;  // the move-to point first
  int curves = 0;
};

// The first record must be a style change, because edges are appended to runs.back(). A style
// change without a move starts its run where the pen already is, so a pure style switch still
// counts as a run.
std::vector<Run> Runs(const SwfShape& shape) {
  std::vector<Run> runs;
  Point pen{0, 0};
  for (const auto& r : shape.Records()) {
    if (auto* sc = std::get_if<StyleChangeRecord>(&r)) {
      if (sc->moveTo) pen = {sc->moveX, sc->moveY};
      runs.push_back({*sc, {pen}, 0});
    } else if (auto* e = std::get_if<StraightEdgeRecord>(&r)) {
      pen = {pen.x + e->dx, pen.y + e->dy};
      runs.back().points.push_back(pen);
    } else if (auto* c = std::get_if<CurvedEdgeRecord>(&r)) {
      // The anchor is relative to the control point, so both deltas are added to reach the curve's
      // end. The control point itself is not recorded.
      pen = {pen.x + c->controlDx + c->anchorDx, pen.y + c->controlDy + c->anchorDy};
      runs.back().points.push_back(pen);
      ++runs.back().curves;
    }
  }
  return runs;
}

LineRequest Horizontal(int length, int width, int style) {
  LineRequest r;
  r.x2 = length;
  r.width = width;
  r.style = style;
  return r;
}

TEST(Lines, ColourIsLowByteRedAndAlwaysOpaque) {
  // The second case sets just the top byte: it must reach neither red nor blue, and alpha must
  // still be 255.
  for (auto [color, red, blue] : {std::tuple{0x000000FF, 255, 0}, {0x7F000000, 0, 0}, {0x00FF0000, 0, 255}}) {
    LineRequest r = Horizontal(100, 20, 0);
    r.color = color;
    ShapeWithStyle s = BuildLineShape(r);
    const auto& fill = static_cast<SolidFillStyle&>(s.fillStyles.At(0));
    EXPECT_EQ(fill.color.red, red);
    EXPECT_EQ(fill.color.blue, blue);
    EXPECT_EQ(fill.color.alpha, 255);
    EXPECT_EQ(s.lineStyles.At(0).color.red, red);
    EXPECT_EQ(s.lineStyles.At(0).width, 20);
  }
}

TEST(Lines, PatternBitsInPriorityOrder) {
  EXPECT_EQ(DashPatternOf(0x8 | 0x20), DashPattern::Dash);
  // 5 has none of the pattern bits, so it falls through to Solid. The mixed values around it pin
  // which bit wins when two are set.
  EXPECT_EQ(DashPatternOf(5), DashPattern::Solid);
  EXPECT_EQ(DashPatternOf(0x200 | 0x100), DashPattern::DashDotDot);
  EXPECT_EQ(DashPatternOf(0x40 | 0x10), DashPattern::RoundDot);
  EXPECT_EQ(ArrowHeadOf(-1), ArrowHead::None);
  EXPECT_EQ(ArrowHeadOf(7), ArrowHead::Oval);
}

TEST(Lines, SolidLineIsOneEdge) {
  const auto runs = Runs(BuildLineShape(Horizontal(1000, 20, 5)).shape);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].start.lineStyle);
  // Style indices in records count from 1, with 0 meaning no style, so 1 here is lineStyles.At(0).
  EXPECT_EQ(runs[0].start.lineStyleIndex, 1);
  EXPECT_EQ(runs[0].points, (std::vector<Point>{{0, 0}, {1000, 0}}));
}

TEST(Lines, DashSegmentsStartEveryDashAndGapAndClampAtTheEnd) {
  const auto runs = Runs(BuildLineShape(Horizontal(1000, 20, 0x8)).shape);
  ASSERT_EQ(runs.size(), 1u + 8);  // the first record, then 8 dashes
  for (size_t k = 1; k < runs.size(); ++k) {
    // At width 20 a dash is 66 long and the next starts 136 after it began, leaving a gap of 70.
    // The eighth starts at 7 * 136 = 952 and would end at 1018, so it is cut to 1000.
    const int64_t start = int64_t(k - 1) * 136;
    EXPECT_EQ(runs[k].points.front(), (Point{start, 0}));
    EXPECT_EQ(runs[k].points.back(), (Point{std::min<int64_t>(start + 66, 1000), 0}));
  }
  EXPECT_EQ(runs.back().points.front(), (Point{952, 0}));
}

TEST(Lines, DashDotDotAlternatesOneLongTwoShort) {
  const auto runs = Runs(BuildLineShape(Horizontal(1000, 20, 0x200)).shape);
  // With gaps of 70 the dashes start at 0, 213, 303, 393 and 606; the pattern repeats from 393.
  const int64_t lengths[] = {143, 20, 20, 143, 20};
  int64_t p = 0;
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(runs[k + 1].points.front().x, p);
    EXPECT_EQ(runs[k + 1].points.back().x, p + lengths[k]);
    p += lengths[k] + 70;
  }
}

TEST(Lines, RoundDotsAreFilledCirclesEveryThreeWidths) {
  const auto runs = Runs(BuildLineShape(Horizontal(100, 20, 0x40)).shape);
  // Circles are centred at 0 and 60; the next would be at 120, past the line's end at 100.
  ASSERT_EQ(runs.size(), 4u);  // first record, fill record, two circles
  EXPECT_TRUE(runs[1].start.fillStyle1);
  EXPECT_EQ(runs[1].start.fillStyle1Index, 1);
  EXPECT_EQ(runs[1].start.lineStyleIndex, 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(runs[2 + k].curves, 8);
    // Starts at the lower-right 45-degree point of a circle of diameter 20.
    EXPECT_EQ(runs[2 + k].points.front(), (Point{k * 60 - 10 + 17, -10 + 17}));
    EXPECT_EQ(runs[2 + k].points.back(), runs[2 + k].points.front());  // closes
  }
}

TEST(Lines, HeadsOfEveryKindAtTheEndOfAHorizontalLine) {
  struct Case {
    int kind;
    std::vector<Point> outline;
    int64_t lineEnd;
  };
  // Triangle and stealth heads are 200 long, twice the arrow width, and the line stops 100 short
  // of the tip, inside the head. The diamond is centred on the end point, so the line keeps its
  // full length.
  const Case cases[] = {
      {2, {{1000, 0}, {800, -100}, {800, 100}, {1000, 0}}, 900},                // triangle
      {1, {{1000, 0}, {800, -100}, {860, 0}, {800, 100}, {1000, 0}}, 900},      // stealth
      {0, {{1100, 0}, {1000, -100}, {900, 0}, {1000, 100}, {1100, 0}}, 1000},   // diamond
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    LineRequest r = Horizontal(1000, 20, 0);
    r.arrowWidth = 100;
    r.arrowStyleEnd = c.kind;
    const auto runs = Runs(BuildLineShape(r).shape);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].start.fillStyle1);
    EXPECT_EQ(runs[0].points, c.outline);
    // The line follows in the same shape, with the heads' fill switched off.
    EXPECT_EQ(runs[1].start.fillStyle1Index, 0);
    EXPECT_EQ(runs[1].points.back(), (Point{c.lineEnd, 0}));
  }
}

TEST(Lines, StartHeadsShortenTheLineAndOpenHeadsAreStrokes) {
  LineRequest r = Horizontal(1000, 20, 0);
  r.arrowWidth = 100;
  r.arrowStyleStart = 1;  // stealth
  r.arrowStyleEnd = 3;    // open
  const auto runs = Runs(BuildLineShape(r).shape);
  ASSERT_EQ(runs.size(), 4u);  // stealth, two open strokes, the line
  // The start head is the mirror image of the end head: its tip is at 0 and its barbs are at x =
  // 200.
  EXPECT_EQ(runs[0].points[1], (Point{200, -100}));
  EXPECT_EQ(runs[1].start.lineStyleIndex, 1);
  EXPECT_EQ(runs[1].start.fillStyle1Index, 0);
  EXPECT_EQ(runs[1].points, (std::vector<Point>{{1000, 0}, {800, -100}}));
  EXPECT_EQ(runs[2].points, (std::vector<Point>{{1000, 0}, {800, 100}}));
  // Just the stealth end is shortened, by 100; the open head leaves the line running to its tip at
  // 1000.
  EXPECT_EQ(runs[3].points, (std::vector<Point>{{100, 0}, {1000, 0}}));
}

TEST(Lines, OvalHeadIsACircleOfTheArrowWidth) {
  LineRequest r = Horizontal(1000, 20, 0);
  r.arrowWidth = 100;
  r.arrowStyleStart = 7;
  const auto runs = Runs(BuildLineShape(r).shape);
  ASSERT_EQ(runs.size(), 3u);  // head's first record, the circle, the line
  EXPECT_EQ(runs[1].curves, 8);
  // The circle is centred on the line's start: 50 * cos 45° is about 35, giving (35, 35).
  EXPECT_EQ(runs[1].points.front(), (Point{-50 + 85, -50 + 85}));
  EXPECT_EQ(runs[2].points.front(), (Point{0, 0}));  // not shortened
}

// Widths of 0 or below would never advance along a dashed line.
TEST(Lines, ZeroOrNegativeWidthDashedLinesAreDrawnSolid) {
  // Every pattern bit is tried alone, so no dashed or dotted branch can miss the width check.
  for (int style : {0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200}) {
    for (int width : {0, -20}) {
      const auto runs = Runs(BuildLineShape(Horizontal(1000, width, style)).shape);
      ASSERT_EQ(runs.size(), 1u) << style;
      EXPECT_EQ(runs[0].points.back(), (Point{1000, 0}));
    }
  }
}

// A line of no length has no direction for its heads; only the oval is drawn.
TEST(Lines, ZeroLengthLineWithHeadsDrawsOnlyWhatNeedsNoDirection) {
  LineRequest r;
  r.x1 = r.x2 = 500;
  r.y1 = r.y2 = 300;
  r.width = 20;
  r.arrowWidth = 100;
  for (int kind : {0, 1, 2, 3}) {
    r.arrowStyleStart = r.arrowStyleEnd = kind;
    const auto runs = Runs(BuildLineShape(r).shape);
    ASSERT_EQ(runs.size(), 1u) << kind;
    EXPECT_EQ(runs[0].points.front(), (Point{500, 300}));
  }
  // The start head is still 3 from the loop and adds nothing, so run 1 is the oval at the end.
  r.arrowStyleEnd = 4;
  EXPECT_EQ(Runs(BuildLineShape(r).shape)[1].curves, 8);
  r.style = 0x8;
  EXPECT_EQ(Runs(BuildLineShape(r).shape).size(), 3u);  // dashed: no segment
}

TEST(Lines, LongEdgesAreSplitToFitTheirFields) {
  LineRequest r;
  r.x1 = -20000, r.y1 = 5, r.x2 = 30000, r.y2 = -40000;
  r.width = 20;
  const ShapeWithStyle s = BuildLineShape(r);
  // More than two records means the line took more than one style change and a single edge.
  EXPECT_GT(s.shape.Records().size(), 2u);
  // Runs adds up the pieces, so any rounding lost in the split would miss the exact end point.
  EXPECT_EQ(Runs(s.shape)[0].points.back(), (Point{30000, -40000}));
}

}  // namespace
}  // namespace rendivex
