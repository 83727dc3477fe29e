// What chart, SmartArt, object and media frames show, judged by pixels of
// the model's own pictures of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/base/paths.h"
#include "platform/ppt/chart.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/frame_parts.h"
#include "platform/ppt/render.h"

namespace fs = std::filesystem;
using namespace pptx::testing;

namespace {

// A presentation built from parts in memory, zipped to a file in a temporary directory and opened
// through the real loader. Members are destroyed in reverse order, so the presentation goes first,
// then the application, and the directory last.
struct Loaded {
  plx::TempDir dir;
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  // The file handler has to be installed before the open, which relies on it to read the package.
  // The write is checked with EXPECT because ASSERT returns from the function and cannot be used
  // in a constructor.
  explicit Loaded(const std::map<std::string, std::string>& parts) {
    pptx::InstallFileHandler(*app);
    const auto file = dir.path() / "frames.pptx";
    EXPECT_TRUE(plx::WriteFileAtomic(file, Zip(parts)));
    p = app->PresentationsOpen(file, false, false);
  }
  // Indexes count from 1, on the first slide.
  ppt::ShapePtr Shape(int i) const { return p->Slides()(1)->Shapes()(i); }
};

struct Px {
  int r, g, b, a;
};
// Pixels are stored row by row, four bytes each: in a picture 960 wide, (2, 1) starts at byte (960
// + 2) * 4 = 3848. A point outside the picture reads as fully transparent, which the colour tests
// here reject, so scans may step over the edge.
Px At(const ppt::Image& img, int x, int y) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return {0, 0, 0, 0};
  const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}
// The tolerance applies to each channel apart, so 40 lets slightly blended edge pixels count: red
// is r from 215 with g and b up to 40. Alpha must exceed 200, which keeps half-transparent pixels
// out.
bool Is(Px p, int r, int g, int b, int tolerance = 40) {
  return p.a > 200 && std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
         std::abs(p.b - b) <= tolerance;
}
// These are plain functions so that they can be passed as the bool (*)(Px) the scanning helpers
// take.
bool Red(Px p) { return Is(p, 255, 0, 0); }
bool Blue(Px p) { return Is(p, 0, 0, 255); }
// Text and axis labels: dark, opaque, not a series colour.
bool Ink(Px p) { return p.a > 128 && p.r < 140 && p.g < 140 && p.b < 140; }

// The rows a colour covers in a column: first and last (-1 when none).
std::pair<int, int> RowsOf(const ppt::Image& img, int x, bool (*is)(Px)) {
  // Gaps are not noticed: two separate pieces of the colour in one column give a single span from
  // the top of the upper to the bottom of the lower. Callers choose a column that crosses one
  // piece.
  int first = -1, last = -1;
  for (int y = 0; y < img.height; ++y)
    if (is(At(img, x, y))) {
      if (first < 0) first = y;
      last = y;
    }
  return {first, last};
}
std::pair<int, int> ColumnsOf(const ppt::Image& img, int y, bool (*is)(Px)) {
  // The same scan along a row, with the same blindness to gaps; RunsAlong is the one that tells
  // pieces apart.
  int first = -1, last = -1;
  for (int x = 0; x < img.width; ++x)
    if (is(At(img, x, y))) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}
// Runs of a colour along a row: [start, end] of each.
std::vector<std::pair<int, int>> RunsAlong(const ppt::Image& img, int y, bool (*is)(Px)) {
  // A run grows while the matching pixel is the direct neighbour of its end, so one pixel of
  // another colour splits it. Matches at columns 3, 4, 5 and 9 give [3, 5] and [9, 9].
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < img.width; ++x)
    if (is(At(img, x, y))) {
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
  return runs;
}
// The box is half open: x1 and y1 are not counted, so neighbouring boxes can share an edge without
// counting a pixel twice.
int CountIn(const ppt::Image& img, int x0, int y0, int x1, int y1, bool (*is)(Px)) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += is(At(img, x, y));
  return n;
}

// The chart frame over the whole slide, drawn as Shape.Export draws it (960 × 720 pixels).
ppt::Image ChartPicture(Loaded& l) { return ppt::RenderShapes({l.Shape(1)}); }

const std::vector<std::string> kCats = {"North", "South", "East"};

// Measures the bars themselves and compares their heights with the ratios of the values, so the
// test does not depend on the exact size or margins of the plot.
TEST(FrameCharts, ClusteredColumnsStandWhereTheirValuesPutThem) {
  Loaded l(ChartParts(
      ChartSpace("barChart", "<c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>",
                 {{"Plan", kCats, {1, 2, 4}, "FF0000"}, {"Done", kCats, {4, 2, 1}, "0000FF"}})));
  auto shape = l.Shape(1);
  EXPECT_EQ(shape->Type(), ppt::msoChart);
  ASSERT_NE(shape->chart_raw(), nullptr);
  EXPECT_TRUE(shape->Losses().empty());
  const ppt::Image img = ChartPicture(l);
  ASSERT_EQ(img.width, 960);
  // Find each bar by a row near the axis: three red and three blue runs, red first in each pair.
  int axis = -1;
  // Walks up from the bottom edge to the first row that cuts three red and three blue bars. Near
  // the foot even the bars of value 1 are crossed. If no row qualifies, axis stays -1 and the
  // assertion below stops the test before the runs are indexed.
  for (int y = img.height - 1; y > 0 && axis < 0; --y)
    if (RunsAlong(img, y, Red).size() == 3 && RunsAlong(img, y, Blue).size() == 3) axis = y;
  ASSERT_GT(axis, 0);
  const auto red = RunsAlong(img, axis, Red), blue = RunsAlong(img, axis, Blue);
  std::vector<int> red_h, blue_h;
  for (int i = 0; i < 3; ++i) {
    // The first series stands left of the second within each category's pair.
    EXPECT_LT(red[i].second, blue[i].first) << "category " << i;
    const int rx = (red[i].first + red[i].second) / 2, bx = (blue[i].first + blue[i].second) / 2;
    // The full extent of a bar is read down its middle column, away from blended side edges.
    const auto [rt, rb] = RowsOf(img, rx, Red);
    const auto [bt, bb] = RowsOf(img, bx, Blue);
    EXPECT_NEAR(rb, bb, 1);  // both stand on the axis
    red_h.push_back(rb - rt + 1);
    blue_h.push_back(bb - bt + 1);
  }
  // The values are 1, 2 and 4, so heights must double and quadruple. The tolerance grows with the
  // factor, since a pixel of rounding in the shortest bar counts four times in the last
  // comparison.
  EXPECT_NEAR(red_h[1], 2 * red_h[0], 2);
  EXPECT_NEAR(red_h[2], 4 * red_h[0], 6);
  // The blue values run 4, 2, 1, so the first blue bar matches the last red one.
  EXPECT_NEAR(blue_h[0], red_h[2], 1);
  EXPECT_NEAR(blue_h[1], red_h[1], 1);
  // The title above the plot, the legend's text right of the bars.
  EXPECT_GT(CountIn(img, 380, 0, 580, 50, Ink), 30);
  // The legend lies right of the last blue bar, so the counts from here on cannot pick up the
  // bars' own colours.
  const int right = blue[2].second;
  EXPECT_GT(CountIn(img, right + 20, 0, 960, 720, Ink), 30);
  EXPECT_GT(CountIn(img, right + 5, 0, 960, 720, Red), 20);  // legend swatches
  EXPECT_GT(CountIn(img, right + 5, 0, 960, 720, Blue), 20);
  // Value labels left of the plot.
  EXPECT_GT(CountIn(img, 0, 60, red[0].first - 10, axis, Ink), 30);
}

TEST(FrameCharts, StackedBarsLieEndToEndAcross) {
  Loaded l(ChartParts(ChartSpace(
      "barChart", "<c:barDir val=\"bar\"/><c:grouping val=\"stacked\"/><c:overlap val=\"100\"/>",
      {{"A", {"One", "Two"}, {1, 2}, "FF0000"}, {"B", {"One", "Two"}, {1, 2}, "0000FF"}})));
  const ppt::Image img = ChartPicture(l);
  // Two rows of bars, found down a column near the plot's left; the first
  // category at the bottom.
  std::vector<int> rows;
  // A bar begins where column 100 turns red while the pixel above it is not. Ten pixels are added
  // to land inside the bar instead of on its edge. For y = 0 the pixel above lies outside the
  // picture and reads as transparent.
  for (int y = 0; y < img.height; ++y)
    if (Red(At(img, 100, y)) && !Red(At(img, 100, y - 1))) rows.push_back(y + 10);
  ASSERT_EQ(rows.size(), 2u);
  // Each row crosses one red and one blue piece, so first and last column give the piece's full
  // length.
  const auto [top_red0, top_red1] = ColumnsOf(img, rows[0], Red);
  const auto [top_blue0, top_blue1] = ColumnsOf(img, rows[0], Blue);
  const auto [low_red0, low_red1] = ColumnsOf(img, rows[1], Red);
  const auto [low_blue0, low_blue1] = ColumnsOf(img, rows[1], Blue);
  EXPECT_NEAR(top_red0, low_red0, 1);       // both start at zero
  EXPECT_NEAR(top_blue0, top_red1 + 1, 2);  // blue continues where red ends
  EXPECT_NEAR(low_blue0, low_red1 + 1, 2);
  // Categories run from the bottom up, so the upper bar holds the values of 2 and is twice as long
  // as the lower one with 1.
  const int upper = top_red1 - top_red0, lower = low_red1 - low_red0;
  EXPECT_NEAR(upper, 2 * lower, 3);  // the upper row is category "Two"
  // Both series have the same values, so in one bar the blue piece is as long as the red.
  EXPECT_NEAR(top_blue1 - top_blue0, upper, 2);
}

TEST(FrameCharts, PercentStackedColumnsFillTheSameHeight) {
  Loaded l(ChartParts(ChartSpace(
      "barChart",
      "<c:barDir val=\"col\"/><c:grouping val=\"percentStacked\"/><c:overlap val=\"100\"/>",
      {{"A", {"One", "Two"}, {1, 3}, "FF0000"}, {"B", {"One", "Two"}, {3, 1}, "0000FF"}})));
  const ppt::Image img = ChartPicture(l);
  // The row is searched upwards until it cuts two red columns. Should none do so, the loop ends at
  // y = 0 and the size check fails the test.
  int y = img.height - 1;
  while (y > 0 && RunsAlong(img, y, Red).size() != 2) --y;
  const auto runs = RunsAlong(img, y, Red);
  ASSERT_EQ(runs.size(), 2u);
  // (The axis line crosses the columns' feet.)
  int heights[2], reds[2], blues[2];
  // The values 1 and 3 against 3 and 1 give red shares of 25 % and 75 %, with blue taking the
  // rest. The total height is measured from blue's top to red's foot, as blue is stacked second.
  for (int i = 0; i < 2; ++i) {
    const int x = (runs[i].first + runs[i].second) / 2;
    const auto [rt, rb] = RowsOf(img, x, Red);
    const auto [bt, bb] = RowsOf(img, x, Blue);
    EXPECT_NEAR(bb + 1, rt, 2);  // blue stands on red
    heights[i] = rb - bt;
    reds[i] = rb - rt;
    blues[i] = bb - bt;
  }
  EXPECT_NEAR(heights[0], heights[1], 2);
  // The 25 % pieces are red in the first column and blue in the second, and must match; likewise
  // the 75 % pieces.
  EXPECT_NEAR(reds[0], blues[1], 2);      // 25 %
  EXPECT_NEAR(reds[1], blues[0], 2);      // 75 %
  // 75 % is three times 25 %, so the tolerance of 2 pixels becomes 6.
  EXPECT_NEAR(blues[0], blues[1] * 3, 6);
}

// There is no title or legend here and the markers are off, so the red pixels are the line alone
// and their extent gives the first and last point.
TEST(FrameCharts, LinePointsRiseAndFallWithTheirValues) {
  Loaded l(ChartParts(ChartSpace(
      "lineChart", "<c:grouping val=\"standard\"/>",
      {{"Visits", kCats, {1, 3, 2}, "FF0000", "<c:marker><c:symbol val=\"none\"/></c:marker>"}}, "",
      false)));
  const ppt::Image img = ChartPicture(l);
  // The line's height at the middle of each category's third of the plot.
  int left = img.width, right = 0;
  for (int y = 0; y < img.height; ++y) {
    const auto [a, b] = ColumnsOf(img, y, Red);
    if (a >= 0) {
      left = std::min(left, a);
      right = std::max(right, b);
    }
  }
  ASSERT_LT(left, right);
  // The middle of the line's thickness in one column, which does not shift with the stroke's
  // width.
  auto centre = [&](int x) {
    const auto [t, b] = RowsOf(img, x, Red);
    return (t + b) / 2.0;
  };
  // The three points are evenly spaced, so the second lies halfway between the ends. One pixel is
  // taken in from each end to stay on the stroke.
  const double y1 = centre(left + 1), y2 = centre((left + right) / 2), y3 = centre(right - 1);
  // Rows count downwards, so the largest value, 3, has the smallest y.
  EXPECT_LT(y2, y3);
  EXPECT_LT(y3, y1);
  // From 1 to 3 is a rise of 2 and from 1 to 2 a rise of 1, hence the ratio 2, whatever the axis
  // scale.
  EXPECT_NEAR((y1 - y2) / (y1 - y3), 2.0, 0.1);
}

TEST(FrameCharts, PieSlicesTurnClockwiseFromTwelveOClock) {
  // The two slices get fixed colours by their point index, so their places can be told apart by
  // pixel.
  const std::string points =
      "<c:dPt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr "
      "val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr "
      "val=\"0000FF\"/></a:solidFill></c:spPr></c:dPt>";
  // Both kinds are drawn from the same data; the first letter of the kind picks out the doughnut,
  // which also gets a hole of 50 %.
  for (const char* kind : {"pieChart", "doughnutChart"}) {
    SCOPED_TRACE(kind);
    const std::string props = std::string("<c:varyColors val=\"1\"/>") +
                              (kind[0] == 'd' ? "<c:holeSize val=\"50\"/>" : "");
    Loaded l(ChartParts(
        ChartSpace(kind, props, {{"Share", {"Mine", "Theirs"}, {1, 3}, "", points}}, "")));
    const ppt::Image img = ChartPicture(l);
    // The disc: the red and blue pixels' extent.
    int x0 = img.width, x1 = 0, y0 = img.height, y1 = 0;
    // The scan stops at three quarters of the width, because the legend's red and blue swatches
    // further right would stretch the disc's measured extent.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width * 3 / 4; ++x)
        if (Red(At(img, x, y)) || Blue(At(img, x, y))) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    ASSERT_LT(x0, x1);
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0, r = (x1 - x0) / 2.0;
    // Turns a clock angle into a pixel. Cosine and sine start at three o'clock, so 90 degrees are
    // taken off to start at twelve, and since y grows downwards larger angles go clockwise. At 45
    // degrees the point lies right of and above the centre.
    auto at = [&](double degrees, double radius) {
      const double a = (degrees - 90) * M_PI / 180;
      return At(img, static_cast<int>(cx + std::cos(a) * radius),
                static_cast<int>(cy + std::sin(a) * radius));
    };
    // The value 1 out of 4 is a quarter turn, from 0 to 90 degrees, and the rest is blue. At 0.8
    // of the radius the samples also lie outside the doughnut's hole.
    EXPECT_TRUE(Red(at(45, r * 0.8)));  // the first quarter clockwise from the top
    EXPECT_TRUE(Blue(at(135, r * 0.8)));
    EXPECT_TRUE(Blue(at(315, r * 0.8)));
    // The expected diameter is 0.9 * 720 * 0.9, about 583 pixels, with a wide margin of 144: a
    // rough size check, not an exact one.
    EXPECT_NEAR(r * 2, 0.9 * 720 * 0.9, 720 * 0.2);
    const Px middle = At(img, static_cast<int>(cx), static_cast<int>(cy));
    // The centre is checked for the doughnut alone; in the pie the slices meet there.
    if (kind[0] == 'd') {
      EXPECT_FALSE(Red(middle) || Blue(middle));
    }
    // The legend names both slices right of the disc.
    EXPECT_GT(CountIn(img, static_cast<int>(x1) + 10, 0, img.width, img.height, Ink), 30);
    EXPECT_GT(CountIn(img, static_cast<int>(x1) + 5, 0, img.width, img.height, Red), 20);
  }
}

TEST(FrameCharts, AreasFillDownToTheAxisAndScatterPointsClimb) {
  {
    // Three equal values make the area's top level, so one column is enough to measure it.
    Loaded l(ChartParts(ChartSpace("areaChart", "<c:grouping val=\"standard\"/>",
                                   {{"Load", kCats, {2, 2, 2}, "FF0000"}}, "")));
    const ppt::Image img = ChartPicture(l);
    const auto [t, b] = RowsOf(img, 400, Red);
    ASSERT_GE(t, 0);
    EXPECT_GT(b - t, 300);  // from the value down to the axis
    // Counts the red rows from t up to but not including b. If that equals b - t, the fill has no
    // gap between its top and its foot.
    EXPECT_EQ(CountIn(img, 400, t, 401, b, Red), b - t);
  }
  {
    // For a scatter chart the category strings are parsed as the x values, so these are the points
    // (1, 1), (2, 2) and (3, 3).
    Loaded l(ChartParts(ChartSpace("scatterChart", "<c:scatterStyle val=\"lineMarker\"/>",
                                   {{"Pairs",
                                     {"1", "2", "3"},
                                     {1, 2, 3},
                                     "FF0000",
                                     "<c:marker><c:symbol val=\"circle\"/></c:marker>"}},
                                   "", false)));
    const ppt::Image img = ChartPicture(l);
    // The line climbs left to right.
    double prev = -1;
    int seen = 0;
    // Samples a column each 40 pixels; columns without red, left and right of the line, are passed
    // over. The line climbs when each sample's middle has a smaller y than the one before.
    for (int x = 0; x < img.width; x += 40) {
      const auto [t, b] = RowsOf(img, x, Red);
      if (t < 0) continue;
      if (prev >= 0) {
        EXPECT_LT((t + b) / 2.0, prev) << x;
      }
      prev = (t + b) / 2.0;
      ++seen;
    }
    // Without a minimum number of samples the loop could pass with nothing compared.
    EXPECT_GE(seen, 5);
  }
}

TEST(FrameCharts, PercentStacksFillTheAxisToTheWhole) {
  // The same shares stacked as values (30 + 70 of 100) and as percentages:
  // the value axis runs a step past 100, the percent axis ends at 100 %.
  const auto stack_top = [](const std::string& grouping) {
    Loaded l(ChartParts(ChartSpace(
        "barChart",
        "<c:barDir val=\"col\"/><c:grouping val=\"" + grouping + "\"/><c:overlap val=\"100\"/>",
        {{"A", kCats, {30, 30, 30}, "FF0000"}, {"B", kCats, {70, 70, 70}, "0000FF"}}, "", false)));
    const ppt::Image img = ChartPicture(l);
    // At half the picture's height the scan meets the blue part, which covers 30 to 100 of the
    // stack. Three pixels in from its left edge, the first blue row is the top of the whole stack.
    return RowsOf(img, ColumnsOf(img, img.height / 2, Blue).first + 3, Blue).first;
  };
  const int stacked = stack_top("stacked"), percent = stack_top("percentStacked");
  // RowsOf gives -1 when no blue is found, which would otherwise make the comparison below pass or
  // fail for the wrong reason.
  ASSERT_GT(stacked, 0);
  ASSERT_GT(percent, 0);
  EXPECT_LT(percent, stacked - 40) << "the percent stacks reach the plot's top";
}

TEST(FrameCharts, BubblesAreSizedByTheirValues) {
  Loaded l(ChartParts(ChartSpace("bubbleChart", "",
                                 {{"A",
                                   {"1", "3"},
                                   {2, 2},
                                   "FF0000",
                                   "<c:bubbleSize>" + NumCache({1, 4}) + "</c:bubbleSize>"}},
                                 "", false)));
  EXPECT_TRUE(l.Shape(1)->Losses().empty());
  const ppt::Image img = ChartPicture(l);
  // Both bubbles sit on one row; the second's area four times the first's.
  int row = -1, best = 0;
  // Both bubbles have y = 2 and so share a centre row. Among the rows that cut two red runs, the
  // one where the second is longest runs through the large bubble's centre, and so through the
  // small one's as well.
  for (int y = 0; y < img.height; ++y) {
    const auto runs = RunsAlong(img, y, Red);
    if (runs.size() == 2 && runs[1].second - runs[1].first > best) {
      best = runs[1].second - runs[1].first;
      row = y;
    }
  }
  ASSERT_GE(row, 0);
  const auto runs = RunsAlong(img, row, Red);
  // Run ends are inclusive, so one is added to get a width in pixels.
  const double small = runs[0].second - runs[0].first + 1,
               large = runs[1].second - runs[1].first + 1;
  // The sizes 1 and 4 set the areas, and the diameter grows with the square root: a ratio of 2,
  // not 4.
  EXPECT_NEAR(large / small, 2, 0.25);
  EXPECT_GT(large, 60) << "a bubble, not a point";

  // A see-through colour shows the background through its bubbles.
  Loaded clear(ChartParts(ChartSpace(
      "bubbleChart", "",
      {{"A",
        {"1", "3"},
        {2, 2},
        "",
        "<c:spPr><a:solidFill><a:srgbClr val=\"FF0000\"><a:alpha val=\"50000\"/></a:srgbClr>"
        "</a:solidFill></c:spPr><c:bubbleSize>" +
            NumCache({1, 4}) + "</c:bubbleSize>"}},
      "", false)));
  const ppt::Image see = ChartPicture(clear);
  // An alpha value of 50000 is 50 %, so about 128 out of 255. The red channel is still expected
  // near full strength, which means the picture's colours are not multiplied by their alpha.
  const auto half = [](Px p) {
    return p.r > 200 && p.g < 60 && p.b < 60 && p.a > 100 && p.a < 160;
  };
  EXPECT_GT(CountIn(see, 0, 0, see.width, see.height, half), 1000) << "red at half its opacity";
  // Red asks for an alpha above 200, so this shows that no part of the bubbles came out opaque.
  EXPECT_EQ(CountIn(see, 0, 0, see.width, see.height, Red), 0);
}

// Reads the loaded model instead of pixels, since the colour is settled when the chart is read.
TEST(FrameCharts, AGradientSeriesTakesTheAverageOfItsStops) {
  const std::string gradient =
      "<c:spPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FFFFFF\"/></a:gs>"
      "<a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst></a:gradFill></c:spPr>";
  Loaded l(ChartParts(ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                 {{"A", kCats, {1, 2, 3}, "", gradient}}, "", false)));
  const auto& series = l.Shape(1)->chart_raw()->groups.at(0).series.at(0);
  ASSERT_TRUE(series.fill.color);
  // White and 0000FF average to (255 + 0) / 2 = 127.5, rounded to 128, for red and green, and to
  // 255 for blue.
  EXPECT_EQ(*series.fill.color, ppt::RGB(128, 128, 255)) << "not the first stop's white";
}

TEST(FrameCharts, LongCategoryNamesWrapUnderTheirColumnsInsteadOfBeingLeftOut) {
  const std::vector<std::string> names = {"First quarter of the year", "Second quarter of the year",
                                          "Third quarter of the year",
                                          "Fourth quarter of the year"};
  auto parts = ChartParts(ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                     {{"A", names, {1, 2, 3, 4}, "FF0000"}}, "", false));
  Loaded l(parts);
  const ppt::Image img = ChartPicture(l);
  // Every column has its label under it: ink under each of the four bars.
  const auto [bar_top, bar_bottom] =
      RowsOf(img, ColumnsOf(img, img.height - 200, Red).first + 2, Red);
  // bar_bottom is the foot of the first column and stands for the axis; the labels are looked for
  // below it. A value of -1 would mean that no bar was found.
  ASSERT_GT(bar_bottom, 0);
  // With four categories and no legend each label sits in about a quarter of the width. Only the
  // middle 40 % of a quarter is counted, so that ink of a neighbouring label does not help: for k
  // = 0 that is x from 72 to 168.
  const double quarter = img.width / 4.0;
  for (int k = 0; k < 4; ++k) {
    const int x0 = static_cast<int>(quarter * k + quarter * 0.3),
              x1 = static_cast<int>(quarter * (k + 1) - quarter * 0.3);
    EXPECT_GT(CountIn(img, x0, bar_bottom + 2, x1, img.height, Ink), 20) << k;
  }
}

TEST(FrameCharts, SeriesWithoutColoursTakeTheThemeAccentsInTurn) {
  Loaded l(ChartParts(ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                 {{"A", kCats, {1, 2, 3}, ""}, {"B", kCats, {3, 2, 1}, ""}}, "",
                                 false)));
  const ppt::Image img = ChartPicture(l);
  // The colours expected are those of the package's theme for accents 1 and 2. The narrow
  // tolerance of 6 keeps other shades from passing.
  auto accent1 = [](Px p) { return Is(p, 0x4F, 0x81, 0xBD, 6); };
  auto accent2 = [](Px p) { return Is(p, 0xC0, 0x50, 0x4D, 6); };
  EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, accent1), 1000);
  EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, accent2), 1000);
}

TEST(FrameCharts, DataLabelsShowTheValuesOverTheBars) {
  const std::string labels =
      "<c:dLbls><c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
      "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/></c:dLbls>";
  // The two charts differ in the dLbls element alone, so ink that appears in one picture and not
  // in the other is the label.
  auto plain =
      ChartSpace("barChart", "<c:barDir val=\"col\"/>", {{"A", {"One"}, {5}, "FF0000"}}, "", false);
  auto labelled = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                             {{"A", {"One"}, {5}, "FF0000", labels}}, "", false);
  Loaded a(ChartParts(plain)), b(ChartParts(labelled));
  const ppt::Image without = ChartPicture(a), with = ChartPicture(b);
  // With one category the bar stands around the middle of the picture, so column 480 crosses it.
  const auto [t, bottom] = RowsOf(with, 480, Red);
  // The box searched reaches 30 pixels above the bar, so the bar's top needs that much room.
  ASSERT_GT(t, 30);
  // The same box is used for both pictures. It ends two pixels above the bar so that the bar's
  // edge is left out.
  EXPECT_EQ(CountIn(without, 430, t - 30, 530, t - 2, Ink), 0);
  EXPECT_GT(CountIn(with, 430, t - 30, 530, t - 2, Ink), 20);
}

TEST(FrameCharts, WhatIsDrawnSimplifiedIsRecorded) {
  {
    // 3-D bars show their tops and sides (the side a darker shade); 3-D
    // kinds without a drawing of their own say so.
    Loaded l(ChartParts(ChartSpace("bar3DChart", "<c:barDir val=\"col\"/>",
                                   {{"A", kCats, {1, 2, 3}, "FF0000"}}, "", false)));
    EXPECT_TRUE(l.Shape(1)->Losses().empty());
    const ppt::Image img = ChartPicture(l);
    EXPECT_GT(CountIn(img, 0, 0, 960, 720, Red), 1000);
    // 191 is three quarters of 255: the darker shade of the bars' sides. Red's tolerance of 40
    // does not reach it, so the two counts cover different faces.
    EXPECT_GT(CountIn(img, 0, 0, 960, 720, [](Px p) { return Is(p, 191, 0, 0, 8); }), 300);
    Loaded surface(ChartParts(
        ChartSpace("surface3DChart", "", {{"A", kCats, {1, 2, 3}, "FF0000"}}, "", false)));
    // Checked with ASSERT because the next line reads the first entry.
    ASSERT_FALSE(surface.Shape(1)->Losses().empty());
    EXPECT_NE(surface.Shape(1)->Losses()[0].find("3-D"), std::string::npos);
  }
  {
    // A radar: its series a closed line around the centre.
    Loaded l(
        ChartParts(ChartSpace("radarChart", "<c:radarStyle val=\"marker\"/>",
                              {{"A", {"N", "E", "S", "W"}, {3, 3, 3, 3}, "FF0000"}}, "", false)));
    auto shape = l.Shape(1);
    ASSERT_NE(shape->chart_raw(), nullptr);
    EXPECT_TRUE(shape->Losses().empty());
    const ppt::Image img = ChartPicture(l);
    // Equal values on the four spokes give a shape around the centre at (480, 360), so each half
    // of the picture must hold some of its line, while a closed line that is not filled leaves the
    // middle free.
    EXPECT_GT(CountIn(img, 0, 0, 960, 360, Red), 100) << "above the centre";
    EXPECT_GT(CountIn(img, 0, 360, 960, 720, Red), 100) << "below it";
    EXPECT_GT(CountIn(img, 0, 0, 480, 720, Red), 100) << "left of it";
    EXPECT_GT(CountIn(img, 480, 0, 960, 720, Red), 100) << "right of it";
    EXPECT_EQ(CountIn(img, 470, 350, 490, 370, Red), 0) << "nothing at the centre";
  }
  {
    // The slide's relationship to the chart still exists; only the part it points to is gone.
    auto parts = ChartParts("");
    parts.erase("ppt/charts/chart1.xml");
    Loaded l(parts);
    EXPECT_EQ(l.Shape(1)->Losses(),
              std::vector<std::string>{"chart drawn empty: its chart part is missing"});
  }
}

// The chart part with more elements put before the first element that
// matches `before` (an axis's crossAx, the plot area's end …).
std::string With(std::string chart, const std::string& before, const std::string& more) {
  // Only the first match counts. If the marker text does not occur, find returns npos and insert
  // throws std::out_of_range, so a mistyped marker fails the test instead of leaving the chart
  // unchanged.
  chart.insert(chart.find(before), more);
  return chart;
}

TEST(FrameCharts, CategoryLabelsTurnAsTheAxisSaysOrWhereLevelOnesDoNotFit) {
  std::vector<std::string> names;
  std::vector<double> values;
  // Twelve long names cannot stand level side by side in the picture. The values repeat 1, 2, 3,
  // so all columns have some height.
  for (int i = 0; i < 12; ++i) {
    names.push_back("Administration" + std::to_string(i));
    values.push_back(1 + i % 3);
  }
  const std::string chart = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                       {{"A", names, values, "FF0000"}}, "", false);
  // Text rotation is given in sixty-thousandths of a degree, so -5400000 is -90 degrees: the
  // labels read upwards.
  const std::string upright =
      "<c:txPr><a:bodyPr rot=\"-5400000\" vert=\"horz\"/><a:lstStyle/>"
      "<a:p><a:pPr><a:defRPr/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p>"
      "</c:txPr>";
  // The first chart leaves the turning to the renderer; the second asks for it. The marker crossAx
  // 2 belongs to the category axis, so the text properties land there and not on the value axis.
  for (const std::string& part : {chart, With(chart, "<c:crossAx val=\"2\"/>", upright)}) {
    Loaded l(ChartParts(part));
    const ppt::Image img = ChartPicture(l);
    // Every column has its label's end under it: ink just below the axis.
    const int y = img.height / 2;
    // The row has to be low enough to cut the shortest columns too, or fewer than twelve runs are
    // found.
    const auto columns = RunsAlong(img, img.height - 260, Red);
    ASSERT_EQ(columns.size(), 12u);
    const auto [top, bottom] = RowsOf(img, (columns[0].first + columns[0].second) / 2, Red);
    ASSERT_GT(bottom, y);
    for (std::size_t k = 0; k < columns.size(); ++k) {
      // The box is 20 pixels wide and 38 tall, starts two pixels below the columns' foot and
      // reaches further left than right of the column's middle. It catches the near end of a
      // turned label without needing the whole of it.
      const int x = (columns[k].first + columns[k].second) / 2;
      EXPECT_GT(CountIn(img, x - 14, bottom + 2, x + 6, bottom + 40, Ink), 10) << k;
    }
  }
}

TEST(FrameCharts, ALongTitleWrapsInsideTheChartsBox) {
  Loaded l(ChartParts(ChartSpace(
      "barChart", "<c:barDir val=\"col\"/>", {{"A", kCats, {1, 2, 3}, "FF0000"}},
      "Quarterly revenue of every region in the northern and the southern markets compared "
      "with the plan",
      false)));
  const ppt::Image img = ChartPicture(l);
  // Nothing of the title at the box's sides; two lines of it above the plot.
  EXPECT_EQ(CountIn(img, 0, 0, 60, 40, Ink), 0);
  EXPECT_EQ(CountIn(img, 900, 0, 960, 40, Ink), 0);
  // The two strips are centred on the picture's middle, x = 480, and stacked, so ink in both means
  // that the title takes at least two lines.
  EXPECT_GT(CountIn(img, 200, 0, 760, 40, Ink), 100);
  EXPECT_GT(CountIn(img, 200, 40, 760, 75, Ink), 100);
}

TEST(FrameCharts, PlotAndLegendStandWhereTheChartPlacesThem) {
  // Position and size are fractions of the chart's box, measured from its edges. The target is
  // passed as ready XML because the plot area names one and the legend does not.
  const auto manual = [](const std::string& target, double x, double y, double w, double h) {
    return "<c:layout><c:manualLayout>" + target +
           "<c:xMode val=\"edge\"/><c:yMode val=\"edge\"/><c:x val=\"" + std::to_string(x) +
           "\"/><c:y val=\"" + std::to_string(y) + "\"/><c:w val=\"" + std::to_string(w) +
           "\"/><c:h val=\"" + std::to_string(h) + "\"/></c:manualLayout></c:layout>";
  };
  std::string chart = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                 {{"A", kCats, {1, 2, 3}, "FF0000"}}, "", true);
  // Replaces the 11 characters of the empty layout element in the plot area, the first one in the
  // chart. The bars' area becomes x from 480 to 912 and y from 72 to 648 in the 960 x 720 picture.
  chart.replace(chart.find("<c:layout/>"), 11,
                manual("<c:layoutTarget val=\"inner\"/>", 0.5, 0.1, 0.45, 0.8));
  // Puts the legend at x from 48 to 240 and y from 288 to 432, well away from its usual place on
  // the right.
  chart = With(chart, "</c:legend>", manual("", 0.05, 0.4, 0.2, 0.2));
  Loaded l(ChartParts(chart));
  // The legend's swatch is red as well, so the red in its area is subtracted from the left half's;
  // what remains would be bars on the wrong side.
  const ppt::Image img = ChartPicture(l);
  // The bars in the right half only; the legend's swatch and text at the left.
  EXPECT_EQ(CountIn(img, 0, 0, 470, 720, [](Px p) { return Red(p); }) -
                CountIn(img, 0, 280, 200, 440, [](Px p) { return Red(p); }),
            0);
  EXPECT_GT(CountIn(img, 480, 0, 960, 720, Red), 5000);
  EXPECT_GT(CountIn(img, 40, 280, 200, 440, Red), 20);
  EXPECT_GT(CountIn(img, 40, 280, 200, 440, Ink), 20);
}

TEST(FrameCharts, SeriesTakeTheChartsOwnColourMapAndStyle) {
  // On a master whose map shows light 1 as text, the chart maps text to dark 1.
  const std::string series =
      "<c:spPr><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill></c:spPr>";
  // The series is filled with tx1, a name that gets its colour only through a colour map, so the
  // drawn colour shows which map was used.
  std::string chart = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                 {{"A", kCats, {1, 2, 3}, "", series}}, "", false);
  // The override is a child of the chart space and goes before the chart element.
  chart = With(chart, "<c:chart>",
               "<c:clrMapOvr bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" "
               "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
               "accent6=\"accent6\" hlink=\"hlink\" folHlink=\"folHlink\"/>");
  auto parts = ChartParts(chart);
  auto& master = parts["ppt/slideMasters/slideMaster1.xml"];
  // The master's map is swapped so that tx1 means light 1. If the master's map were followed, the
  // bars would be white; by the chart's own map they are black.
  const std::string map = "bg1=\"lt1\" tx1=\"dk1\"";
  master.replace(master.find(map), map.size(), "bg1=\"dk1\" tx1=\"lt1\"");
  Loaded dark(parts);
  const ppt::Image img = ChartPicture(dark);
  EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, [](Px p) { return Is(p, 0, 0, 0, 10); }),
            5000);
  EXPECT_EQ(
      CountIn(img, 0, 0, img.width, img.height, [](Px p) { return Is(p, 255, 255, 255, 10); }), 0);

  // Style 3 colours every series in shades of accent 1, none in accent 2.
  std::string styled = ChartSpace(
      "barChart", "<c:barDir val=\"col\"/>",
      {{"A", kCats, {1, 2, 3}, ""}, {"B", kCats, {3, 2, 1}, ""}, {"C", kCats, {2, 2, 2}, ""}}, "",
      false);
  // The three series name no colours, so the style alone decides them.
  styled = With(styled, "<c:chart>", "<c:style val=\"3\"/>");
  Loaded l(ChartParts(styled));
  const ppt::Image shades = ChartPicture(l);
  auto accent1 = [](Px p) { return Is(p, 0x4F, 0x81, 0xBD, 6); };
  // Looser than the test for accent 1, so that shades near accent 2 are caught as well when
  // checking that there are none.
  auto accent2 = [](Px p) { return Is(p, 0xC0, 0x50, 0x4D, 30); };
  EXPECT_GT(CountIn(shades, 0, 0, shades.width, shades.height, accent1), 1000);
  EXPECT_EQ(CountIn(shades, 0, 0, shades.width, shades.height, accent2), 0);
}

TEST(FrameCharts, ExplodedSlicesStandOutFromTheCentre) {
  const std::string points =
      "<c:dPt><c:idx val=\"0\"/><c:spPr><a:solidFill><a:srgbClr "
      "val=\"FF0000\"/></a:solidFill></c:spPr></c:dPt>"
      "<c:dPt><c:idx val=\"1\"/><c:spPr><a:solidFill><a:srgbClr "
      "val=\"0000FF\"/></a:solidFill></c:spPr></c:dPt>";
  // The whole pie is the control: it shows that the middle is filled unless the slices are pulled
  // apart.
  for (const bool exploded : {false, true}) {
    SCOPED_TRACE(exploded);
    // The explosion applies to the whole series, so both slices move outwards.
    const std::string extra = (exploded ? "<c:explosion val=\"20\"/>" : "") + points;
    Loaded l(ChartParts(ChartSpace("pieChart", "<c:varyColors val=\"1\"/>",
                                   {{"Share", {"Mine", "Theirs"}, {1, 3}, "", extra}}, "", false)));
    const ppt::Image img = ChartPicture(l);
    int x0 = img.width, x1 = 0, y0 = img.height, y1 = 0;
    // There is no legend, so the full width can be scanned without swatches widening the extent.
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Red(At(img, x, y)) || Blue(At(img, x, y)))
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_LT(x0, x1);
    EXPECT_LE(y1, img.height - 1);
    // Apart, the slices leave the pie's middle empty; whole, they meet there.
    int filled = 0;
    const int cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Looks at a square of 7 x 7 pixels, 49 in all, around the middle of the two slices' joint
    // extent. For the whole pie just over 20 are asked for, as pixels where red and blue blend
    // count as neither.
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const Px p = At(img, cx + dx, cy + dy);
        filled += Red(p) || Blue(p);
      }
    if (exploded) {
      EXPECT_EQ(filled, 0);
    } else {
      EXPECT_GT(filled, 20);
    }
  }
}

TEST(FrameCharts, SmoothedLinesCurveThroughTheirPoints) {
  // Measures how high the line runs shortly after its first peak, once with straight segments and
  // once smoothed. Rows count downwards, so the smoothed line is higher when its result is the
  // smaller number.
  const auto line_at_quarter = [](bool smooth) {
    const std::string extra = std::string("<c:marker><c:symbol val=\"none\"/></c:marker>") +
                              (smooth ? "<c:smooth val=\"1\"/>" : "<c:smooth val=\"0\"/>");
    Loaded l(ChartParts(ChartSpace("lineChart", "<c:grouping val=\"standard\"/>",
                                   {{"A", {"a", "b", "c", "d"}, {0, 10, 0, 10}, "FF0000", extra}},
                                   "", false)));
    const ppt::Image img = ChartPicture(l);
    // The first peak (the topmost red) and the trough after it (the lowest red right of it).
    int peak_x = -1, peak_y = img.height, trough_x = -1, trough_y = -1;
    // The values 0, 10, 0, 10 peak twice; searching the left half alone finds the second point and
    // not the fourth.
    for (int x = 0; x < img.width / 2; ++x) {
      const int top = RowsOf(img, x, Red).first;
      if (top >= 0 && top < peak_y) peak_y = top, peak_x = x;
    }
    // Starts at the peak so that the low first point is not taken for the trough, and stops at
    // three quarters of the width. If no red was found, peak_x is -1 and the loop does not run.
    for (int x = peak_x; x >= 0 && x < img.width * 3 / 4; ++x) {
      const int bottom = RowsOf(img, x, Red).second;
      if (bottom > trough_y) trough_y = bottom, trough_x = x;
    }
    // A quarter of the way across, a straight segment has lost a quarter of its drop. A curve that
    // is flat at the peak has lost less.
    const auto rows = RowsOf(img, peak_x + (trough_x - peak_x) / 4, Red);
    return (rows.first + rows.second) / 2;
  };
  // A quarter of the way down from the peak, the curve still holds high.
  EXPECT_GT(line_at_quarter(false) - line_at_quarter(true), 20);
}

TEST(FrameCharts, RadarRingsStandAtTheValueAxisSteps) {
  Loaded l(ChartParts(ChartSpace("radarChart", "<c:radarStyle val=\"marker\"/>",
                                 {{"A",
                                   {"a", "b", "c", "d", "e"},
                                   {32, 20, 20, 20, 20},
                                   "FF0000",
                                   "<c:marker><c:symbol val=\"none\"/></c:marker>"}},
                                 "", false)));
  const ppt::Image img = ChartPicture(l);
  // The series' top at 32 stands inside the outer ring, at 35.
  int top_y = img.height, top_x = -1;
  for (int x = 0; x < img.width; ++x) {
    const int y = RowsOf(img, x, Red).first;
    if (y >= 0 && y < top_y) top_y = y, top_x = x;
  }
  ASSERT_GE(top_x, 0);
  // In the column of that point, the first neutral grey pixel from the top is the outer ring.
  // Equal channels between 0x70 and 0xE0 leave out the red line, dark text and near-white pixels.
  const int ring = RowsOf(img, top_x, [](Px p) {
                     return p.a > 200 && p.r == p.g && p.g == p.b && p.r >= 0x70 && p.r <= 0xE0;
                   }).first;
  ASSERT_GE(ring, 0);
  // An axis that ended at the largest value, 32, would leave no gap between ring and point.
  EXPECT_GT(top_y - ring, 10);
}

// A line group on a secondary value axis (its own scale, labelled on the
// right) beside columns on the primary: both fill the plot's height.
TEST(FrameCharts, ASecondaryAxisScalesItsOwnGroup) {
  std::string chart = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                 {{"Count", kCats, {1, 2, 4}, "FF0000"}}, "", false);
  // Inserted before the first category axis, the line group follows the bar group inside the plot
  // area. Its axis ids 3 and 4 tie it to the second pair of axes added below.
  chart = With(chart, "<c:catAx>",
               "<c:lineChart><c:grouping val=\"standard\"/>" +
                   SeriesXml({{"Sum", kCats, {1000, 2000, 4000}, "0000FF"}}, false) +
                   "<c:axId val=\"3\"/><c:axId val=\"4\"/></c:lineChart>");
  // The second category axis is marked deleted but still has to exist, since the group and its
  // value axis refer to it. The value axis crosses at the maximum, which puts it on the right.
  chart = With(chart, "</c:plotArea>",
               "<c:catAx><c:axId val=\"3\"/><c:scaling/><c:delete val=\"1\"/><c:axPos "
               "val=\"b\"/><c:crossAx val=\"4\"/></c:catAx><c:valAx><c:axId val=\"4\"/>"
               "<c:scaling/><c:delete val=\"0\"/><c:axPos val=\"r\"/><c:crossAx val=\"3\"/>"
               "<c:crosses val=\"max\"/></c:valAx>");
  Loaded l(ChartParts(chart));
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(l.Shape(1)->Losses().empty()) << l.Shape(1)->Losses().front();
  const ppt::Image img = ChartPicture(l);
  // The tallest column and the line's highest point stand at the same height.
  const auto red = RunsAlong(img, img.height - 60, Red);
  // A row 60 pixels above the bottom edge has to cut the three columns near their feet; the third,
  // with value 4, is the tallest.
  ASSERT_EQ(red.size(), 3u);
  const auto [top, bottom] = RowsOf(img, (red[2].first + red[2].second) / 2, Red);
  EXPECT_GT(bottom - top, img.height / 2);
  // Columns without blue report -1, which would win as a minimum, so they are counted as the full
  // height instead.
  int highest = img.height;
  for (int x = 0; x < img.width; ++x)
    highest =
        std::min(highest, RowsOf(img, x, Blue).first < 0 ? img.height : RowsOf(img, x, Blue).first);
  // The line's values are a thousand times the columns', so the tops agree only if each group is
  // scaled by its own axis. On one shared axis the columns would almost vanish.
  EXPECT_NEAR(highest, top, 8);
  // The secondary axis's labels right of the plot.
  int right = 0;
  // The plot's right end is taken as the line's last pixel or the last column's edge, whichever is
  // further right; ink beyond it can only be labels, as there is no legend.
  for (int y = 0; y < img.height; ++y) right = std::max(right, ColumnsOf(img, y, Blue).second);
  EXPECT_GT(CountIn(img, std::max(right, red[2].second) + 6, 0, img.width, img.height, Ink), 30);
}

// 3-D lines are bands and 3-D areas show a lighter top and a darker end,
// both reaching back to the walls; a 3-D pie is a disc seen from above, its
// front rim a darker shade under the slices.
TEST(FrameCharts, ThreeDLinesAreasAndPiesShowTheirDepth) {
  // Tight tolerances of 8 keep the shades apart. 38 is about 15 % of 255, a step towards white,
  // while 191 is 75 % and 178 about 70 % of full red.
  const auto red = [](Px p) { return Is(p, 255, 0, 0, 8); };
  const auto lighter = [](Px p) { return Is(p, 255, 38, 38, 8); };
  const auto darker = [](Px p) { return Is(p, 191, 0, 0, 8); };
  const auto pieDarker = [](Px p) { return Is(p, 178, 0, 0, 8); };
  struct Case {
    const char* kind;
    std::vector<double> values;
    bool (*shade)(Px);  // the depth's own shade, with the series' red
    int least;          // pixels of it at least
  };
  // The least counts differ because the depth faces do: a thin band shows little of its side, a
  // pie's rim much more.
  const Case cases[] = {
      {.kind = "line3DChart", .values = {1, 3, 2}, .shade = darker, .least = 200},
      {.kind = "area3DChart", .values = {1, 3, 2}, .shade = lighter, .least = 500},
      {.kind = "pie3DChart", .values = {1, 1, 1}, .shade = pieDarker, .least = 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // One colour for the whole pie, so its rim is that colour's shade.
    Loaded l(ChartParts(With(ChartSpace(c.kind, "", {{"A", kCats, c.values, "FF0000"}}, "", false),
                             "<c:ser>", "<c:varyColors val=\"0\"/>")));
    EXPECT_TRUE(l.Shape(1)->Losses().empty());
    const ppt::Image img = ChartPicture(l);
    EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, red), 1000);
    EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, c.shade), c.least);
  }
  // The disc is wider than it is tall.
  Loaded pie(
      ChartParts(With(ChartSpace("pie3DChart", "", {{"A", kCats, {1, 1, 1}, "FF0000"}}, "", false),
                      "<c:ser>", "<c:varyColors val=\"0\"/>")));
  const ppt::Image img = ChartPicture(pie);
  // The widest row and the tallest column of the slices. Red's tolerance leaves out the rim's 178,
  // so the disc's upper face is measured without its depth.
  int wide = 0, tall = 0;
  for (int y = 0; y < img.height; ++y) {
    const auto [a, b] = ColumnsOf(img, y, Red);
    if (a >= 0) wide = std::max(wide, b - a);
  }
  for (int x = 0; x < img.width; ++x) {
    const auto [a, b] = RowsOf(img, x, Red);
    if (a >= 0) tall = std::max(tall, b - a);
  }
  // A factor of one and a half, kept in whole pixels.
  EXPECT_GT(wide, tall * 3 / 2);
}

// A title whose text names no weight is bold; b="0" makes it regular.
TEST(FrameCharts, TitlesAreBoldUnlessTheirTextSaysOtherwise) {
  const std::string bold = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                      {{"A", kCats, {1, 2, 3}, "FF0000"}}, "Sales", false);
  std::string regular = bold;
  // Replaces the five characters of the run's opening tag with the tag and its properties, leaving
  // the text as it was. The two charts then differ in the title's weight alone.
  regular.replace(regular.find("<a:r><a:t>Sales"), 5, "<a:r><a:rPr b=\"0\"/>");
  Loaded b(ChartParts(bold)), r(ChartParts(regular));
  // The model is checked first, then the pixels, so a failure tells whether the reading or the
  // drawing is at fault.
  EXPECT_TRUE(b.Shape(1)->chart_raw()->title_style.bold);
  EXPECT_FALSE(r.Shape(1)->chart_raw()->title_style.bold);
  const int bold_ink = CountIn(ChartPicture(b), 380, 0, 580, 50, Ink),
            regular_ink = CountIn(ChartPicture(r), 380, 0, 580, 50, Ink);
  // Bold strokes cover more pixels; at least a fifth more ink is asked for.
  EXPECT_GT(bold_ink, regular_ink * 6 / 5);
}

// A title whose text names no size is 18 points, whatever size the chart
// gives its other text.
TEST(FrameCharts, AnUnsizedTitleIsEighteenPoints) {
  const std::string plain = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                       {{"A", kCats, {1, 2, 3}, "FF0000"}}, "Sales", false);
  // Text sizes are in hundredths of a point, so 1400 is 14 points. Placed at the end of the chart
  // space, it applies to the chart's text as a whole.
  const std::string sized =
      With(plain, "</c:chartSpace>",
           "<c:txPr><a:bodyPr/><a:p><a:pPr><a:defRPr sz=\"1400\"/></a:pPr></a:p></c:txPr>");
  Loaded a(ChartParts(plain)), b(ChartParts(sized));
  for (const Loaded* l : {&a, &b}) {
    EXPECT_EQ(l->Shape(1)->chart_raw()->title_style.size, 18);
    // "Sales" from its capital's top to its baseline: about 0.7 em of 24 pixels.
    int rows = 0;
    // ChartPicture takes a non-const reference while the loop holds const pointers. Both objects
    // are themselves not const, so the cast is allowed.
    const ppt::Image img = ChartPicture(*const_cast<Loaded*>(l));
    // Adds one for each row with some ink, which gives the title's height in pixels.
    for (int y = 0; y < 60; ++y) rows += CountIn(img, 380, y, 580, y + 1, Ink) > 0;
    // 18 points are 24 pixels, and 0.7 of that is 16.8, so at least 16 rows.
    EXPECT_GE(rows, 16);
  }
  // The value axis is the counterpart: it does follow the chart's text size and falls back to 10
  // points without one.
  EXPECT_EQ(a.Shape(1)->chart_raw()->value_axis.text.size, 10);
  EXPECT_EQ(b.Shape(1)->chart_raw()->value_axis.text.size, 14);
}

// Axis lines and major gridlines as their shape properties give them; where
// they give none, the text colour at a quarter strength, crisp (a whole
// pixel, not two pale rows).
TEST(FrameCharts, AxisLinesAndGridlinesTakeTheirOwnOrTheFormatsDefaultLook) {
  // Line widths are in EMU, 12700 to the point: 25400 is 2 points or about 2.7 pixels, and 9525 is
  // one pixel.
  const auto line = [](const std::string& fill, int emu) {
    return "<c:spPr><a:ln w=\"" + std::to_string(emu) + "\">" + fill + "</a:ln></c:spPr>";
  };
  const std::string green = "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>",
                    blue = "<a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill>",
                    none = "<a:noFill/>";
  struct Case {
    const char* name;
    std::string grid, axes;  // the gridlines' and both axes' shape properties
    // std::function is used so that a case can hold lambdas and name one predicate for both lines.
    std::function<bool(Px)> grid_is, axis_is;
    int grid_thickness;  // pixels of each gridline at least
  };
  const auto grey = [](Px p) { return Is(p, 0x8B, 0x8B, 0x8B, 8); };
  // For lines that must not be drawn, a neutral pixel darker than 0xF0 counts, so a faint line in
  // an unexpected shade is noticed too.
  const auto any_grey = [](Px p) { return p.a > 200 && p.r == p.g && p.g == p.b && p.r < 0xF0; };
  const std::vector<Case> cases = {
      {.name = "unstyled", .grid = "", .axes = "", .grid_is = grey, .axis_is = grey,
       .grid_thickness = 1},
      {.name = "coloured",
       .grid = line(green, 25400),
       .axes = line(blue, 12700),
       .grid_is = [](Px p) { return Is(p, 0, 255, 0, 8); },
       .axis_is = [](Px p) { return Is(p, 0, 0, 255, 8); },
       .grid_thickness = 3},
      {.name = "not drawn", .grid = line(none, 9525), .axes = line(none, 9525),
       .grid_is = any_grey, .axis_is = any_grey, .grid_thickness = 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string chart = ChartSpace("barChart", "<c:barDir val=\"col\"/>",
                                   {{"A", kCats, {1, 2, 3}, "FF0000"}}, "", false);
    // The empty gridlines element is 19 characters long; it is replaced by one that holds the
    // case's properties, or nothing for the unstyled case.
    chart.replace(chart.find("<c:majorGridlines/>"), 19,
                  "<c:majorGridlines>" + c.grid + "</c:majorGridlines>");
    // crossAx 2 stands in the category axis and crossAx 1 in the value axis, so both axes get the
    // same properties. Empty text inserts nothing.
    for (const char* axis : {"<c:crossAx val=\"2\"/>", "<c:crossAx val=\"1\"/>"})
      chart = With(chart, axis, c.axes);
    Loaded l(ChartParts(chart));
    const ppt::Image img = ChartPicture(l);
    // Level lines across most of the plot, and their rows; upright ones.
    std::vector<int> lines;  // each level line's rows
    // A row belongs to a gridline when more than half its pixels match, which leaves out labels
    // and short strokes. Neighbouring rows are joined into one line, so lines holds one thickness
    // per gridline.
    int rows = 0, columns = 0;
    bool in_line = false;
    for (int y = 0; y < img.height; ++y) {
      int n = 0;
      for (int x = 0; x < img.width; ++x) n += c.grid_is(At(img, x, y));
      const bool row = n > img.width / 2;
      rows += row;
      if (row && !in_line) lines.push_back(0);
      if (row) ++lines.back();
      in_line = row;
    }
    // Upright lines are found the same way with columns. The gridlines do not add up to half the
    // height, so the axis line is what counts.
    for (int x = 0; x < img.width; ++x) {
      int n = 0;
      for (int y = 0; y < img.height; ++y) n += c.axis_is(At(img, x, y));
      columns += n > img.height / 2;
    }
    // With both lines switched off, nothing may remain; the checks on thickness would have nothing
    // to index.
    if (c.grid_thickness == 0) {
      EXPECT_EQ(rows, 0);
      EXPECT_EQ(columns, 0);
      continue;
    }
    // Gridlines at the value axis's steps (0 to 3.5 by 0.5), each the width
    // it is given (the category axis crosses the lowest, at 0).
    ASSERT_GE(lines.size(), 8u);
    // Steps of 0.5 from 0 to 3.5 make eight lines, listed from the top. The first seven are
    // checked, since the category axis is drawn over the eighth.
    for (std::size_t i = 0; i < 7; ++i) EXPECT_GE(lines[i], c.grid_thickness) << i;
    EXPECT_GE(columns, 1);  // the value axis's line
  }
}

// Line markers of the symbol and size the series gives, else the automatic
// symbols in the series' turn (diamond, square, triangle …).
TEST(FrameCharts, MarkersTakeTheSeriesSymbolOrTheirTurnsOne) {
  // Tells a marker's form from two measurements that do not depend on its exact size: how much of
  // its bounding box is filled and where it is widest.
  struct Shape {
    double fill_lo, fill_hi;  // the share of its box the marker fills
    int widest;               // where its widest row is: 0 top, 1 middle, 2 bottom third
  };
  // A square fills its box, a circle pi / 4 or about 0.79 of it, and a diamond or triangle half.
  // The last two are told apart by the widest row, in the middle or at the bottom. For the square
  // -1 skips that check, as its rows are equally wide.
  const Shape square{0.9, 1.01, -1}, circle{0.7, 0.86, 1}, diamond{0.4, 0.62, 1},
      triangle{0.4, 0.62, 2};
  // One point per series (red low, blue high), marker only, 20 points across.
  const auto series = [](const std::string& color, const std::string& symbol, double value) {
    // The line itself is set to no fill, so the pixels of a series' colour are its marker alone.
    return SeriesSpec{"S" + color, {"a"}, {value}, "",
                      "<c:spPr><a:solidFill><a:srgbClr val=\"" + color +
                          "\"/></a:solidFill><a:ln><a:noFill/></a:ln></c:spPr><c:marker>" +
                          symbol + "<c:size val=\"20\"/></c:marker>"};
  };
  const auto symbol = [](const char* name) {
    return std::string("<c:symbol val=\"") + name + "\"/>";
  };
  struct Case {
    const char* name;
    std::string red, blue;  // the two series' symbols ("" automatic)
    Shape red_is, blue_is;
  };
  // An explicit "auto" has to give the same as no symbol at all: the diamond for the first series
  // and the square for the second.
  const std::vector<Case> cases = {
      {.name = "given", .red = symbol("square"), .blue = symbol("circle"), .red_is = square,
       .blue_is = circle},
      {.name = "given", .red = symbol("triangle"), .blue = symbol("diamond"),
       .red_is = triangle, .blue_is = diamond},
      {.name = "automatic", .red = "", .blue = "", .red_is = diamond, .blue_is = square},
      {.name = "automatic", .red = symbol("auto"), .blue = "", .red_is = diamond,
       .blue_is = square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (" " + c.red));
    Loaded l(ChartParts(ChartSpace("lineChart", "<c:grouping val=\"standard\"/>",
                                   {series("FF0000", c.red, 1), series("0000FF", c.blue, 3)}, "",
                                   false)));
    const ppt::Image img = ChartPicture(l);
    using Is = bool (*)(Px);
    for (const auto& [is, want] : {std::pair<Is, Shape>{Red, c.red_is}, {Blue, c.blue_is}}) {
      // One pass collects the marker's box, its number of pixels and its widest row. A later row
      // replaces the widest only if it is wider, so among equal rows the topmost is kept.
      int x0 = img.width, x1 = -1, y0 = img.height, y1 = -1, count = 0, widest = 0, widest_y = 0;
      for (int y = 0; y < img.height; ++y) {
        const auto [a, b] = ColumnsOf(img, y, is);
        if (a < 0) continue;
        x0 = std::min(x0, a), x1 = std::max(x1, b), y0 = std::min(y0, y), y1 = y;
        count += CountIn(img, a, y, b + 1, y + 1, is);
        if (b - a > widest) widest = b - a, widest_y = y;
      }
      // Stops when no pixel of the colour was found; the box would then have no meaningful size to
      // divide by.
      ASSERT_GE(x1, 0);
      const int w = x1 - x0 + 1, h = y1 - y0 + 1;
      // 20 points are about 27 pixels.
      EXPECT_NEAR(w, 20 * ppt::kPixelsPerPoint, 3);
      const double fill = static_cast<double>(count) / (w * h);
      EXPECT_GE(fill, want.fill_lo);
      EXPECT_LE(fill, want.fill_hi);
      if (want.widest >= 0) {
        // Splits the height into thirds with whole numbers: with h = 27, row 13 gives 39 / 27 = 1,
        // the middle, and row 26 gives 78 / 27 = 2, the bottom.
        EXPECT_EQ((widest_y - y0) * 3 / h, want.widest);
      }
    }
  }
}

TEST(FrameCharts, ThreeDBarsStandBeforeTheirWalls) {
  std::string chart = ChartSpace("bar3DChart", "<c:barDir val=\"col\"/>",
                                 {{"A", kCats, {1, 2, 3}, "FF0000"}}, "", false);
  // The wall and the floor get colours of their own that the red bars do not use, so their pixels
  // can be counted without the bars.
  chart = With(chart, "<c:plotArea>",
               "<c:backWall><c:spPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill>"
               "</c:spPr></c:backWall><c:floor><c:spPr><a:solidFill><a:srgbClr val=\"0000FF\"/>"
               "</a:solidFill></c:spPr></c:floor>");
  Loaded l(ChartParts(chart));
  const ppt::Image img = ChartPicture(l);
  EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, [](Px p) { return Is(p, 0, 255, 0); }), 5000);
  EXPECT_GT(CountIn(img, 0, 0, img.width, img.height, Blue), 1000);
}

TEST(FrameCharts, SeveralChartsOnASlideEachStayInTheirOwnBox) {
  const std::vector<std::string> colors = {"FF0000", "00FF00", "0000FF"};
  std::string frames;
  auto parts = MinimalParts();
  std::string rels = Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml");
  // Each frame is 3048000 EMU wide, a third of the slide's 9144000, and starts where the one
  // before ends. Their tops are at 1270000 EMU, or 100 points.
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i + 1);
    frames += FrameAt(5 + i, "Chart " + n, 3048000LL * i, 1270000, 3048000, 3048000, kChartUri,
                      "<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" "
                      "r:id=\"rIdChart" +
                          n + "\"/>");
    parts["ppt/charts/chart" + n + ".xml"] = ChartSpace(
        "barChart", "<c:barDir val=\"col\"/>",
        {{"A", kCats, {1, 2, 3}, colors[static_cast<std::size_t>(i)]}}, "Chart " + n, false);
    rels += Rel("rIdChart" + n, "chart", "../charts/chart" + n + ".xml");
  }
  // A second minimal package is built only to get a slide with the three frames in it; that slide
  // and the relationships replace those in the package that holds the chart parts.
  auto slide = MinimalParts(frames);
  parts["ppt/slides/slide1.xml"] = slide["ppt/slides/slide1.xml"];
  parts["ppt/slides/_rels/slide1.xml.rels"] = Rels(rels);
  Loaded l(parts);
  const ppt::Image page = ppt::RenderPage(*l.p->Slides()(1));
  // Each chart's colour only within its third of the slide, below 100 points.
  const int third = page.width / 3, top = static_cast<int>(100 * ppt::kPixelsPerPoint);
  // Listed in the order of the charts, so index i gives the colour expected in third i.
  const std::vector<bool (*)(Px)> is = {Red, [](Px p) { return Is(p, 0, 255, 0); }, Blue};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(CountIn(page, third * i, top, third * (i + 1), page.height,
                      is[static_cast<std::size_t>(i)]),
              2000);
    // The count over the whole page equals the count in the chart's own box only if none of its
    // colour lies elsewhere.
    EXPECT_EQ(CountIn(page, 0, 0, page.width, page.height, is[static_cast<std::size_t>(i)]),
              CountIn(page, third * i, top, third * (i + 1), page.height,
                      is[static_cast<std::size_t>(i)]));
  }
}

TEST(FrameCharts, ACopyDrawsTheSameChart) {
  Loaded l(ChartParts(
      ChartSpace("barChart", "<c:barDir val=\"col\"/>", {{"A", kCats, {1, 2, 3}, "FF0000"}})));
  auto copy = l.Shape(1)->Duplicate()(1);
  // The original fills the slide from (0, 0), so the copy is set to the same place before the two
  // pictures are compared pixel by pixel.
  copy->SetLeft(0);
  copy->SetTop(0);
  EXPECT_EQ(ppt::RenderShapes({copy}), ChartPicture(l));
}

TEST(FrameDiagrams, TheDrawingPartsShapesStandInTheFrame) {
  Loaded l(DiagramParts(true));
  auto frame = l.Shape(1);
  EXPECT_EQ(frame->Type(), ppt::msoSmartArt);
  EXPECT_TRUE(frame->Losses().empty());
  // Asserted before use, as is the list's size, because the lines below read the first shape
  // through this pointer.
  ASSERT_NE(frame->drawing_raw(), nullptr);
  ASSERT_EQ(frame->drawing_raw()->list().size(), 1u);
  EXPECT_EQ(frame->drawing_raw()->list()[0]->TextFrame()->TextRange().Text(), "Plan");
  // The slide: the red half at (100…200, 100…200) points with its text, nothing right of it.
  const ppt::Image page = ppt::RenderPage(*l.p->Slides()(1));
  // Pixels per point: the page is 960 pixels for 720 points.
  const double k = 4.0 / 3;
  EXPECT_TRUE(Red(At(page, static_cast<int>(110 * k), static_cast<int>(110 * k))));
  EXPECT_TRUE(Red(At(page, static_cast<int>(190 * k), static_cast<int>(190 * k))));
  // 250 points is inside the frame, which reaches to 300, but in the half that the drawing leaves
  // empty.
  EXPECT_FALSE(Red(At(page, static_cast<int>(250 * k), static_cast<int>(150 * k))));
  EXPECT_GT(CountIn(page, static_cast<int>(110 * k), static_cast<int>(130 * k),
                    static_cast<int>(190 * k), static_cast<int>(170 * k), Ink),
            40);
  // Shape.Export of the frame shows the same.
  const ppt::Image own = ppt::RenderShapes({frame});
  // The frame is 200 points wide, 266.7 pixels, which gives 267. Red covers the left 133 or so, so
  // x = 60 is inside it and x = 200 is not.
  EXPECT_EQ(own.width, 267);
  EXPECT_TRUE(Red(At(own, 60, 60)));
  EXPECT_FALSE(Red(At(own, 200, 60)));
}

TEST(FrameDiagrams, WithoutADrawingPartTheLossIsRecorded) {
  Loaded l(DiagramParts(false));
  EXPECT_EQ(l.Shape(1)->Losses(),
            std::vector<std::string>{"SmartArt drawn empty: the file carries no drawing of it"});
}

TEST(FrameObjects, ObjectsShowTheirFallbackAndMoviesTheirPoster) {
  Loaded l(ObjectAndMovieParts());
  auto object = l.Shape(1), movie = l.Shape(2);
  EXPECT_EQ(object->Type(), ppt::msoEmbeddedOLEObject);
  EXPECT_EQ(movie->Type(), ppt::msoMedia);
  EXPECT_TRUE(object->Losses().empty());
  // Both draw the same two-pixel image stretched over 200 x 100 points, so one pair of samples
  // near the left and right ends serves both.
  for (auto& s : {object, movie}) {
    SCOPED_TRACE(s->Name());
    const ppt::Image img = ppt::RenderShapes({s});
    ASSERT_EQ(img.width, 267);
    EXPECT_TRUE(Red(At(img, 30, 60)));  // the two-pixel picture: red left, blue right
    EXPECT_TRUE(Blue(At(img, 237, 60)));
  }
  const ppt::Image page = ppt::RenderPage(*l.p->Slides()(1));
  // On the page the object starts at x = 133, y = 133 and the movie at x = 133, y = 400, so both
  // samples lie just inside the left, red end of their picture.
  EXPECT_TRUE(Red(At(page, 140, 200)));
  EXPECT_TRUE(Red(At(page, 140, 466)));
}

TEST(FrameObjects, AnObjectWithoutAPictureIsRecorded) {
  // The frames are looked up by name, so the test does not depend on their order on the slide.
  Loaded l(FramesParts());
  auto object = l.p->Slides()(1)->Shapes().Item("Object");
  EXPECT_EQ(object->Losses(),
            std::vector<std::string>{"object drawn empty: the file carries no picture of it"});
  EXPECT_EQ(l.p->Slides()(1)->Shapes().Item("Diagram")->Losses().size(), 1u);
  // The chart frame names a picture, not a chart part.
  EXPECT_FALSE(l.p->Slides()(1)->Shapes().Item("Chart")->Losses().empty());
}

// An object of an older program keeps its preview only in the slide's legacy
// drawing: the VML shape its spid names, whose imagedata names the picture.
TEST(FrameObjects, AnObjectShowsThePreviewOfItsLegacyDrawing) {
  const std::string ole =
      "<p:oleObj spid=\"_x0000_s1027\" name=\"Drawing\" r:id=\"rIdOle\" imgW=\"1\" imgH=\"1\" "
      "progId=\"Paint.Picture\"><p:embed/></p:oleObj>";
  auto p = MinimalParts(FrameAt(7, "Object 6", 1270000, 1270000, 2540000, 1270000, kOleUri, ole));
  p["ppt/media/image1.png"] = TwoPixelPng();
  p["ppt/embeddings/oleObject1.bin"] = "not an object";
  // The drawing holds two shapes, and the first refers to an image that is not added to the
  // package. Taking the first picture instead of matching the spid would therefore leave the
  // object empty.
  p["ppt/drawings/vmlDrawing1.vml"] =
      "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" "
      "xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
      "<v:shape id=\"_x0000_s1026\"><v:imagedata o:relid=\"rIdOther\"/></v:shape>"
      "<v:shape id=\"_x0000_s1027\" style=\"position:absolute\"><v:imagedata "
      "o:relid=\"rIdPreview\" "
      "o:title=\"\"/></v:shape></xml>";
  // The preview's relationship id belongs to the drawing part, so it has to be resolved here and
  // not in the slide's relationships.
  p["ppt/drawings/_rels/vmlDrawing1.vml.rels"] =
      Rels(Rel("rIdPreview", "image", "../media/image1.png") +
           Rel("rIdOther", "image", "../media/none.png"));
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rIdOle", "oleObject", "../embeddings/oleObject1.bin") +
           Rel("rIdVml", "vmlDrawing", "../drawings/vmlDrawing1.vml"));
  Loaded l(p);
  auto object = l.Shape(1);
  EXPECT_EQ(object->Type(), ppt::msoEmbeddedOLEObject);
  EXPECT_TRUE(object->Losses().empty()) << ::testing::PrintToString(object->Losses());
  const ppt::Image img = ppt::RenderShapes({object});
  ASSERT_EQ(img.width, 267);
  EXPECT_TRUE(Red(At(img, 30, 60)));
  EXPECT_TRUE(Blue(At(img, 237, 60)));

  // A preview that cannot be decoded is named as such.
  p["ppt/media/image1.png"] = "not a picture";
  // The same package is loaded again with one part changed, so the difference in the result comes
  // from that part.
  Loaded undecodable(p);
  EXPECT_EQ(undecodable.Shape(1)->Losses(),
            std::vector<std::string>{"object drawn empty: its preview cannot be decoded"});

  // Without the legacy drawing the object is drawn empty, and says so.
  p.erase("ppt/drawings/vmlDrawing1.vml");
  Loaded without(p);
  EXPECT_EQ(without.Shape(1)->Losses(),
            std::vector<std::string>{"object drawn empty: the file carries no picture of it"});
}

// A placeable WMF of 1000 x 500 units whose one record (STRETCHDIB) stretches
// a two-pixel palette bitmap over it: red on the left, blue on the right.
// compression: 0 plain, 1 eight-bit runs, 2 four-bit runs, 4 a form not read.
std::string PaletteBitmapWmf(int bpp, int compression) {
  // Numbers are appended low byte first, and the 32-bit form is built from two 16-bit ones, low
  // half first.
  std::string b;
  const auto u16 = [&](unsigned v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>((v >> 8) & 0xFF);
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // The byte strings contain zeros, so their lengths are passed along; without them the strings
  // would end at the first zero.
  std::string bits;
  if (compression == 1)
    bits = std::string("\x01\x00\x01\x01\x00\x00\x00\x01", 8);
  else if (compression == 2)
    bits = std::string("\x02\x01\x00\x00\x00\x01", 6);  // one run: 0, 1
  else
    bits = std::string(bpp == 8 ? "\x00\x01\x00\x00" : "\x01\x00\x00\x00", 4);
  // Metafile sizes are counted in 16-bit words, so the data must have an even length.
  if (bits.size() % 2) bits += '\0';
  // Placeable header, then the standard one.
  u32(0x9AC6CDD7), u16(0), u16(0), u16(0), u16(1000), u16(500), u16(1000), u32(0), u16(0);
  // 22 bytes of call parameters, 40 of bitmap header, 8 for the two palette entries, then the
  // pixel data.
  const std::size_t params = 22 + 40 + 8 + bits.size();
  // The 6 extra bytes are the record's own size and function number. With 4 bytes of pixel data,
  // params is 74 and record 80, so 40 words.
  const std::size_t record = 6 + params;
  // The file size is in words too: 9 for this header, the record, and 3 for the end record. For a
  // record of 80 bytes that is 9 + 40 + 3 = 52. The largest record is the same one, as it is the
  // larger of the two.
  u16(1), u16(9), u16(0x300), u32(static_cast<std::uint32_t>(9 + record / 2 + 3)), u16(0),
      u32(static_cast<std::uint32_t>(record / 2)), u16(0);
  u32(static_cast<std::uint32_t>(record / 2)), u16(0x0F43);
  u32(0x00CC0020), u16(0), u16(1), u16(2), u16(0), u16(0), u16(500), u16(1000), u16(0), u16(0);
  u32(40), u32(2), u32(1), u16(1), u16(bpp), u32(compression), u32(0), u32(0), u32(0), u32(2),
      u32(0);
  u32(0x00FF0000), u32(0x000000FF);  // the palette: red, blue
  b += bits;
  u32(3), u16(0);  // the end
  return b;
}

TEST(FrameObjects, PreviewsThatAreOnePaletteBitmapInAMetafileAreDrawn) {
  // The pairs match the run forms to their depth: eight-bit runs with 8 bits per pixel, four-bit
  // runs with 4.
  struct Form {
    int bpp, compression;
  } forms[] = {{8, 0}, {8, 1}, {4, 0}, {4, 2}};
  for (const Form& f : forms) {
    SCOPED_TRACE(std::to_string(f.bpp) + "-bit, compression " + std::to_string(f.compression));
    auto p = ObjectAndMovieParts();
    p["ppt/media/image1.wmf"] = PaletteBitmapWmf(f.bpp, f.compression);
    auto& rels = p["ppt/slides/_rels/slide1.xml.rels"];
    // Points the image relationship at the metafile; "image1.png" is 10 characters long. The
    // object and the movie share that relationship, but the object alone is examined here.
    rels.replace(rels.find("image1.png"), 10, "image1.wmf");
    Loaded l(p);
    auto object = l.Shape(1);
    EXPECT_TRUE(object->Losses().empty()) << ::testing::PrintToString(object->Losses());
    const ppt::Image img = ppt::RenderShapes({object});
    ASSERT_EQ(img.width, 267);
    EXPECT_TRUE(Red(At(img, 30, 60)));
    EXPECT_TRUE(Blue(At(img, 237, 60)));
  }
}

TEST(FrameObjects, WhatAFallbackPictureLosesTheObjectNames) {
  auto p = ObjectAndMovieParts();
  p["ppt/media/image1.wmf"] = PaletteBitmapWmf(8, 4);
  auto& rels = p["ppt/slides/_rels/slide1.xml.rels"];
  rels.replace(rels.find("image1.png"), 10, "image1.wmf");
  Loaded l(p);
  // The loss arises while the picture is decoded, yet it has to show up on the object's own list,
  // where a caller would look. The list is searched, so other entries beside it do not matter.
  const auto& losses = l.Shape(1)->Losses();
  EXPECT_NE(
      std::find(losses.begin(), losses.end(), "metafile: a bitmap in a form not read is left out"),
      losses.end())
      << ::testing::PrintToString(losses);
}

}  // namespace
