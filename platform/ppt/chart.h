// A chart as a picture shows it: the kinds, series and cached values a file
// reader found, with every colour already resolved. Chart frames hold one
// (Shape::SetChart); the renderer draws it in the frame's box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ppt/formats.h"

namespace ppt {

// Text drawn in a chart: size in points, colour as RGB.
struct ChartTextStyle {
  double size = 10;
  std::int32_t color = RGB(0, 0, 0);  // what a file that names no colour shows
  bool bold = false;
  std::string font;  // "" the chart's font
};

enum class ChartKind { kBar, kLine, kPie, kDoughnut, kArea, kScatter, kRadar };
enum class ChartGrouping { kClustered, kStacked, kPercentStacked };
// Where a legend stands beside the plot.
enum class LegendPosition { kRight, kLeft, kTop, kBottom };

struct ChartDataLabels {
  bool value = false;
  bool percent = false;  // pies: the point's share
  bool category = false;
  bool series = false;
  bool any() const { return value || percent || category || series; }
};

// An optional fill or outline colour (nullopt: the default; none: not drawn).
struct ChartPaint {
  std::optional<std::int32_t> color;
  bool none = false;
  double alpha = 1;  // the colour's opacity (bars and bubbles show it)
};

// The shape of a line's or point's markers.
enum class MarkerSymbol { kCircle, kDash, kDiamond, kDot, kPlus, kSquare, kStar, kTriangle, kX };

struct ChartSeries {
  std::string name;
  // Category texts (bar, line, area, pie) or x values as texts (scatter).
  std::vector<std::string> categories;
  std::vector<double> x;  // scatter: the x values
  std::vector<double> sizes;  // bubbles: each point's size (its bubble's area)
  std::vector<std::optional<double>> values;
  std::string format = "General";  // the values' number format
  std::string category_format;     // numeric categories' format ("" for texts)
  ChartPaint fill, line;
  double line_width = 2.25;  // points
  // Per point fills (pies; bars with their own colours); nullopt: the series'.
  std::vector<std::optional<std::int32_t>> point_fills;
  bool markers = true;  // line, scatter and radar
  MarkerSymbol marker = MarkerSymbol::kCircle;
  double marker_size = 5;  // points across
  bool lines = true;    // scatter: points joined
  bool smooth = false;  // line and scatter: joined by a smooth curve
  // Pies: how far slices stand out from the centre, in percent of the
  // radius: the series' own, and per point (nullopt: the series').
  double explosion = 0;
  std::vector<std::optional<double>> point_explosions;
  ChartDataLabels labels;
};

// One chart type of the plot area, drawn on the shared axes.
struct ChartGroup {
  ChartKind kind = ChartKind::kBar;
  bool horizontal = false;  // bars along the category axis upward
  ChartGrouping grouping = ChartGrouping::kClustered;
  double gap_width = 150;    // percent of a bar
  double overlap = 0;        // percent of a bar (-100 … 100)
  double hole = 50;          // doughnut: percent of the radius
  double first_angle = 0;    // pies: degrees clockwise from 12 o'clock
  bool vary_colors = false;  // each point its own colour
  bool bubbles = false;      // scatter: points drawn as bubbles sized by their sizes
  double bubble_scale = 100;  // percent of the default largest bubble
  bool filled = false;        // radar: each series' area filled
  double depth = 0;           // 3-D: the bars' depth as a share of their width (0 flat);
                              // lines and areas as bands, pies as discs, when above 0
  double tilt = 30;           // 3-D pies: the view's tilt from above, degrees (90 flat)
  bool secondary = false;     // against the secondary value axis (Chart::secondary_axis)
  std::vector<ChartSeries> series;
};

// A line of the chart's frame (an axis, its gridlines): colour and width in
// points; none: not drawn.
struct ChartLine {
  std::int32_t color = RGB(0x8B, 0x8B, 0x8B);  // the text colour at a quarter strength
  double width = 0.75;
  bool none = false;
};

struct ChartAxis {
  bool shown = true;
  bool gridlines = false;
  ChartLine line, grid;  // the axis line and its major gridlines
  std::optional<double> min, max, major;
  std::string format;  // "" the values' own
  ChartTextStyle text;
  bool between = true;  // categories sit between ticks (else on them)
  // Category labels: their turn in degrees as the chart gives it (negative
  // reads upward; nullopt: level, or turned where level ones do not fit),
  // and every how many one is shown (0: as many as fit).
  std::optional<double> label_angle;
  int label_skip = 0;
};

// A part of the chart placed by hand: fractions of the chart's box.
struct ChartPlace {
  double x = 0, y = 0;
  std::optional<double> w, h;  // nullopt: its own size
  bool inner = true;           // the plot area: the plot itself, not with its labels
};

struct Chart {
  std::optional<std::string> title;
  ChartTextStyle title_style{18, RGB(0, 0, 0), true, ""};
  bool title_overlay = false;  // over the plot, taking no room from it
  std::optional<ChartPlace> title_place;
  bool legend = false;
  LegendPosition legend_position = LegendPosition::kRight;
  ChartTextStyle legend_style;
  bool legend_overlay = false;
  std::optional<ChartPlace> legend_place, plot_place;
  ChartAxis category_axis, value_axis;  // scatter: the category axis holds x values
  // The value axis of the groups marked secondary, on the other side of the
  // plot (right, or above bars drawn across).
  std::optional<ChartAxis> secondary_axis;
  ChartTextStyle label_style;           // data labels
  ChartPaint area;                      // the chart's background
  ChartPaint plot_area;
  ChartPaint back_wall, side_wall, floor;  // 3-D charts' walls (outlined when unfilled)
  std::string font = "Calibri";
  std::vector<ChartGroup> groups;
};

}  // namespace ppt
