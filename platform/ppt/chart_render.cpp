// Charts drawn from their values: title, legend, plot area with value and
// category axes, bars, lines, areas, points and pies, data labels.
#include "platform/ppt/chart_render.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/base/numbers.h"
#include "platform/ppt/fonts.h"

namespace ppt {

namespace {

constexpr double kMargin = 10;   // points around the chart's parts
constexpr double kLabelGap = 2;  // points at least between neighbouring category labels

void SetRgb(cairo_t* cr, std::int32_t rgb) {
  cairo_set_source_rgb(cr, RedOf(rgb) / 255.0, GreenOf(rgb) / 255.0, BlueOf(rgb) / 255.0);
}

// A colour mixed toward another: k of c, the rest of `toward` (0 black, 255 white).
std::int32_t Shade(std::int32_t c, double k, double toward) {
  // Fractions are cut off, not rounded: a channel of 100 with k 0.85 toward 255 gives 85 + 38.25,
  // stored as 123.
  const auto mix = [&](int v) { return static_cast<int>(v * k + toward * (1 - k)); };
  return RGB(mix(RedOf(c)), mix(GreenOf(c)), mix(BlueOf(c)));
}

// Text in the chart's font match.
class ChartPen {
 public:
  // Borrows the cairo context and the chart; both must outlive the pen.
  ChartPen(cairo_t* cr, const Chart& chart) : cr_(cr), chart_(chart) {}
  // Selects face, size and colour for the Width, LineHeight and Show calls that follow. The choice
  // lasts until the next Use, so code that measures in several styles has to call it again before
  // each. When no face is found, Width answers 0 and Show draws nothing.
  void Use(const ChartTextStyle& style) {
    const std::string& name = style.font.empty() ? chart_.font : style.font;
    face_ = static_cast<FT_Face>(FontMeasurer::Get().Face(name, style.bold, false));
    if (face_) {
      cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face_, 0);
      cairo_set_font_face(cr_, cf);
      // The context took its own reference in the line above, so ours is dropped at once.
      cairo_font_face_destroy(cf);
    }
    cairo_set_font_size(cr_, style.size);
    size_ = style.size;
    color_ = style.color;
  }
  double Width(const std::string& text) const {
    if (!face_) return 0;
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    // The advance, not the inked width, so blanks at the end of a text count too.
    return e.x_advance;
  }
  double LineHeight() const { return size_ * 1.2; }
  // Text with its box's left edge at x (align 0), centre (0.5) or right
  // edge (1), its middle at y.
  void Show(const std::string& text, double x, double y, double align = 0) {
    if (!face_ || text.empty()) return;
    SetRgb(cr_, color_);
    // cairo places text by its baseline. Moving down by 0.35 of the size centres capitals and
    // digits roughly on y: at size 10 the baseline lies 3.5 points below it.
    cairo_move_to(cr_, x - Width(text) * align, y + size_ * 0.35);
    cairo_show_text(cr_, text.c_str());
    // Showing text leaves a current point behind, and the next arc would be joined to it by a
    // line.
    cairo_new_path(cr_);
  }

 private:
  cairo_t* cr_;
  const Chart& chart_;
  FT_Face face_ = nullptr;
  double size_ = 10;
  std::int32_t color_ = 0;
};

struct Rect {
  double x = 0, y = 0, w = 0, h = 0;
};

// Series drawn as lines (lines, scatter lines, radars that are not filled).
bool DrawnAsLines(const ChartGroup& g) {
  return g.kind == ChartKind::kLine || (g.kind == ChartKind::kScatter && !g.bubbles) ||
         (g.kind == ChartKind::kRadar && !g.filled);
}

std::int32_t SeriesColor(const ChartSeries& s, const ChartGroup& g) {
  // The preferred colour depends on how the group is drawn: the line's for lines, the fill's for
  // the rest. The other one stands in when it is missing, and black when both are.
  if (DrawnAsLines(g)) return s.line.color.value_or(s.fill.color.value_or(0));
  return s.fill.color.value_or(s.line.color.value_or(0));
}

std::int32_t PointColor(const ChartSeries& s, std::size_t i, const ChartGroup& g) {
  // The list may be shorter than the values, so a point beyond its end takes the series' colour,
  // as one without an entry does.
  if (i < s.point_fills.size() && s.point_fills[i]) return *s.point_fills[i];
  return SeriesColor(s, g);
}

// A category's name: its text, a number or date in the categories' format;
// its number when the series names none.
std::string CategoryText(const ChartSeries& s, std::size_t i) {
  // Points count from 0 here but from 1 for the reader: point 0 without a category is "1".
  if (i >= s.categories.size()) return std::to_string(i + 1);
  const std::string& text = s.categories[i];
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // strtod stops at the first character that is no part of a number. "45000" with a date format is
  // therefore formatted, while "12 kg" leaves *end at the blank and is returned as it stands.
  if (s.category_format.empty() || s.category_format == "General" || text.empty() || *end)
    return text;
  return FormatChartNumber(v, s.category_format);
}

bool IsPie(const ChartGroup& g) {
  return g.kind == ChartKind::kPie || g.kind == ChartKind::kDoughnut;
}

// One row of the legend. marked points into the chart's own series, so an entry must not outlive
// the chart.
struct LegendEntry {
  std::string text;
  std::int32_t color;
  bool line;
  const ChartSeries* marked = nullptr;  // a line's series whose markers it shows
};

std::vector<LegendEntry> LegendOf(const Chart& chart) {
  std::vector<LegendEntry> out;
  for (const auto& g : chart.groups) {
    // Where the colours tell points apart, the entries are the first series' points, named by
    // category. Elsewhere there is one entry per series.
    if ((IsPie(g) || g.vary_colors) && !g.series.empty()) {
      const auto& s = g.series.front();
      for (std::size_t i = 0; i < s.values.size(); ++i)
        out.push_back({CategoryText(s, i), PointColor(s, i, g), false});
      continue;
    }
    for (const auto& s : g.series)
      out.push_back({s.name, SeriesColor(s, g), DrawnAsLines(g),
                     DrawnAsLines(g) && s.markers && g.depth == 0 ? &s : nullptr});
  }
  return out;
}

// The text of a data label.
std::string LabelText(const ChartSeries& s, std::size_t i, double value, double share) {
  // Parts appear in a fixed order, whatever the labels' flags: series, category, value, share.
  // With series, value and percent on, a point may read "North; 12; 30%". Callers other than pies
  // pass a share of 0.
  std::vector<std::string> parts;
  if (s.labels.series) parts.push_back(s.name);
  if (s.labels.category && i < s.categories.size()) parts.push_back(CategoryText(s, i));
  if (s.labels.value) parts.push_back(FormatChartNumber(value, s.format));
  if (s.labels.percent) parts.push_back(FormatChartNumber(share, "0%"));
  std::string out;
  for (auto& p : parts) out += (out.empty() ? "" : "; ") + p;
  return out;
}

// A line through the points: straight from point to point, or a smooth
// curve through them (each stretch a Bézier whose handles follow the line
// through its neighbours, a sixth of their distance long).
void TracePoints(cairo_t* cr, const std::vector<std::pair<double, double>>& pts, bool smooth) {
  // Only lays the path; stroking, colour and width are left to the caller.
  if (pts.empty()) return;
  cairo_move_to(cr, pts.front().first, pts.front().second);
  for (std::size_t i = 1; i < pts.size(); ++i) {
    if (!smooth) {
      cairo_line_to(cr, pts[i].first, pts[i].second);
      continue;
    }
    // At both ends the missing neighbour is replaced by the end point itself. For (0,0), (6,0),
    // (12,6) the first stretch has p0 = p1 = (0,0), so its handles are (1,0) and (4,-1), and the
    // second stretch leaves (6,0) in the same direction, without a corner.
    const auto& p0 = pts[i > 1 ? i - 2 : 0];
    const auto& p1 = pts[i - 1];
    const auto& p2 = pts[i];
    const auto& p3 = pts[i + 1 < pts.size() ? i + 1 : i];
    cairo_curve_to(cr, p1.first + (p2.first - p0.first) / 6,
                   p1.second + (p2.second - p0.second) / 6, p2.first - (p3.first - p1.first) / 6,
                   p2.second - (p3.second - p1.second) / 6, p2.first, p2.second);
  }
}

// Draws one chart once. Draw takes background, title and legend off the space, then hands the rest
// to Pies, to Radar or to Axes. Axes settles plot_, the scales and depth_, which Bars, Lines,
// Scatter and AxisLines read, so it has to run before them. depth_ and exact_plot_ are not reset
// between drawings, so each drawing needs a new painter.
class ChartPainter {
 public:
  ChartPainter(cairo_t* cr, const Chart& chart) : cr_(cr), chart_(chart), pen_(cr, chart) {}
  void Draw(double w, double h);

 private:
  Rect Legend(Rect area);
  void Pies(const Rect& plot);
  void Axes(const Rect& plot);
  void AxisLines();
  void Bars(const ChartGroup& g);
  void Lines(const ChartGroup& g);
  void Scatter(const ChartGroup& g);
  void Radar(const Rect& area);
  // A category label's lines, wrapped at blanks to the width (one line when
  // it fits, or when a word alone is wider).
  std::vector<std::string> Wrapped(const std::string& text, double width) const;
  // Where a value stands along the value axis, and category i's slot.
  double ValuePos(double v) const;
  double CategoryPos(double i) const;  // i in slots: 0 the first category's start
  std::size_t CategoryCount() const;
  double StackTop(const ChartGroup& g, std::size_t series, std::size_t point, double* base) const;
  void Label(const std::string& text, double x, double y, double align = 0.5);
  // The series' marker in its colour, centred on (x, y).
  void Marker(const ChartSeries& s, std::int32_t color, double x, double y);
  // A level or upright line of the chart's frame from (x0, y0) to (x1, y1),
  // at least a pixel wide and on whole pixels, so a thin line is not drawn
  // as two pale ones.
  void Rule(const ChartLine& line, double x0, double y0, double x1, double y1);

  cairo_t* cr_;
  const Chart& chart_;
  ChartPen pen_;
  Rect plot_;
  bool horizontal_ = false;  // categories upward, values across
  ChartScale value_, x_;
  ChartScale value2_;                  // the secondary value axis, where there is one
  const ChartScale* scale_ = &value_;  // the scale of the group being drawn
  double depth_ = 0;                   // in depth: how far tops, sides and bands reach
  std::optional<Rect> exact_plot_;     // the plot where the chart places it by hand
};

void ChartPainter::Rule(const ChartLine& line, double x0, double y0, double x1, double y1) {
  if (line.none || line.width <= 0) return;
  // The width is carried into device units and rounded to whole pixels there: 0.75 points at two
  // pixels a point is 1.5, drawn as 2. The smaller of the two directions counts, and less than one
  // pixel becomes one.
  double wx = line.width, wy = line.width;
  cairo_user_to_device_distance(cr_, &wx, &wy);
  const double pixels = std::max(1.0, std::round(std::min(std::abs(wx), std::abs(wy))));
  // The line's middle on a pixel's centre for an odd width, between two for an even one.
  const auto snap = [&](double v) {
    // A one pixel line at 10.3 moves to 10.5, the middle of a pixel; a two pixel line moves to 10,
    // the border between two. Either way its edges fall on pixel borders.
    return static_cast<long>(pixels) % 2 ? std::floor(v) + 0.5 : std::round(v);
  };
  // The ends are converted while the caller's matrix is still in force; after the identity matrix
  // is set below, coordinates are pixels.
  cairo_user_to_device(cr_, &x0, &y0);
  cairo_user_to_device(cr_, &x1, &y1);
  // Only a line that is level or upright on the device is moved. In a rotated frame the ends
  // differ in both directions and stay where they are.
  if (x0 == x1) x0 = x1 = snap(x0);
  if (y0 == y1) y0 = y1 = snap(y0);
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  SetRgb(cr_, line.color);
  cairo_set_line_width(cr_, pixels);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
  cairo_restore(cr_);
}

void ChartPainter::Marker(const ChartSeries& s, std::int32_t color, double x, double y) {
  // Half the marker's size. The shapes below are given in units of it, with y growing downward, so
  // {0, -1} is the marker's top.
  const double r = s.marker_size / 2;
  cairo_save(cr_);
  SetRgb(cr_, color);
  cairo_new_path(cr_);
  const auto polygon = [&](std::initializer_list<std::pair<double, double>> pts) {
    // With no current point, cairo's line_to acts as a move_to, so the first point starts the
    // outline. This relies on the path having been cleared above.
    for (auto [px, py] : pts) cairo_line_to(cr_, x + px * r, y + py * r);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  };
  const auto strokes = [&](std::initializer_list<std::pair<double, double>> ends) {
    // Each pair gives one end of a stroke and the opposite end is its mirror image through the
    // centre, so {1, 0} alone draws the full level bar of a plus.
    for (auto [px, py] : ends) {
      cairo_move_to(cr_, x - px * r, y - py * r);
      cairo_line_to(cr_, x + px * r, y + py * r);
    }
    // A third of the half size, but never thinner than 0.75: a marker of 5 points gets strokes of
    // about 0.83.
    cairo_set_line_width(cr_, std::max(0.75, r / 3));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr_);
  };
  switch (s.marker) {
    case MarkerSymbol::kCircle:
    case MarkerSymbol::kDot:
      cairo_arc(cr_, x, y, s.marker == MarkerSymbol::kDot ? r / 2 : r, 0, 2 * M_PI);
      cairo_fill(cr_);
      break;
    case MarkerSymbol::kSquare:
      polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}});
      break;
    case MarkerSymbol::kDiamond:
      polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
      break;
    case MarkerSymbol::kTriangle:
      polygon({{0, -1}, {1, 1}, {-1, 1}});
      break;
    case MarkerSymbol::kDash:
      polygon({{-1, -0.2}, {1, -0.2}, {1, 0.2}, {-1, 0.2}});
      break;
    case MarkerSymbol::kPlus:
      strokes({{1, 0}, {0, 1}});
      break;
    case MarkerSymbol::kX:
      strokes({{1, 1}, {1, -1}});
      break;
    case MarkerSymbol::kStar:
      strokes({{1, 1}, {1, -1}, {0, 1}});
      break;
  }
  // cairo_restore brings back colour, width and cap but not the path, so the path is cleared
  // separately.
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

void ChartPainter::Label(const std::string& text, double x, double y, double align) {
  // Leaves the pen in the label style; a caller that goes on with other text has to call Use
  // again.
  pen_.Use(chart_.label_style);
  pen_.Show(text, x, y, align);
}

// Draws the legend in area and answers what is left for the plot.
Rect ChartPainter::Legend(Rect area) {
  if (!chart_.legend) return area;
  const auto entries = LegendOf(chart_);
  if (entries.empty()) return area;
  pen_.Use(chart_.legend_style);
  const double line = pen_.LineHeight(), swatch = chart_.legend_style.size * 0.7;
  double widest = 0, row = 0;
  for (auto& e : entries) {
    widest = std::max(widest, pen_.Width(e.text));
    // Each entry is a swatch, 4 points, its text and 10 points of gap. The gap after the last one
    // is counted as well and taken off again where the row is centred.
    row += swatch + 4 + pen_.Width(e.text) + 10;
  }
  auto entry = [&](const LegendEntry& e, double x, double y) {
    SetRgb(cr_, e.color);
    if (e.line) {
      cairo_rectangle(cr_, x, y - 1, swatch, 2);
    } else {
      cairo_rectangle(cr_, x, y - swatch / 2, swatch, swatch);
    }
    cairo_fill(cr_);
    // Drawn over the line's swatch, in the colour the markers have in the plot.
    if (e.marked) Marker(*e.marked, e.marked->fill.color.value_or(e.color), x + swatch / 2, y);
    pen_.Show(e.text, x + swatch + 4, y);
  };
  const bool side = chart_.legend_position == LegendPosition::kRight ||
                    chart_.legend_position == LegendPosition::kLeft;
  if (side) {
    // Beside the plot the legend may take at most 40 percent of the width, so that the plot keeps
    // the larger share. A legend placed by hand may use its whole box.
    const double width = std::min(swatch + 4 + widest, chart_.legend_place ? area.w : area.w * 0.4);
    const double height = line * static_cast<double>(entries.size());
    // A legend placed by hand starts at its box's left.
    const double x = chart_.legend_position == LegendPosition::kRight && !chart_.legend_place
                         ? area.x + area.w - width
                         : area.x;
    // y is the middle of the first row. Four rows of 12 in an area 200 high start at 76 + 6 = 82
    // below its top. When the rows are taller than the area the first stays at the top, as the
    // margin is held at 0.
    double y = area.y + std::max(0.0, (area.h - height) / 2) + line / 2;
    for (auto& e : entries) {
      entry(e, x, y);
      y += line;
    }
    // The width shrinks for either side, but only a legend on the left also pushes the plot's
    // start to the right.
    area.w -= width + kMargin;
    if (chart_.legend_position == LegendPosition::kLeft) area.x += width + kMargin;
    return area;
  }
  double x = area.x + std::max(0.0, (area.w - row + 10) / 2);
  const double y = chart_.legend_position == LegendPosition::kBottom ? area.y + area.h - line / 2
                                                                     : area.y + line / 2;
  for (auto& e : entries) {
    entry(e, x, y);
    x += swatch + 4 + pen_.Width(e.text) + 10;
  }
  // As at the sides: a legend below only shortens the area, one above moves its top as well.
  area.h -= line + kMargin;
  if (chart_.legend_position == LegendPosition::kTop) area.y += line + kMargin;
  return area;
}

void ChartPainter::Pies(const Rect& plot) {
  // Dereferenced without a check because Draw calls this only when some group is a pie or
  // doughnut. The first such group is the one drawn.
  const ChartGroup& g = *std::find_if(chart_.groups.begin(), chart_.groups.end(), IsPie);
  const double cx = plot.x + plot.w / 2;
  const bool doughnut = g.kind == ChartKind::kDoughnut;
  // Slices that stand out leave room for themselves: the pie is smaller by
  // the farthest one.
  const auto explosion = [&](const ChartSeries& s, std::size_t i) {
    // A point's own value wins over the series'. Both are percentages, so 25 moves a slice outward
    // by a quarter of the radius.
    const double e = i < s.point_explosions.size() && s.point_explosions[i] ? *s.point_explosions[i]
                                                                            : s.explosion;
    return e / 100;
  };
  double farthest = 0;
  if (!doughnut && !g.series.empty())
    for (std::size_t i = 0; i < g.series.front().values.size(); ++i)
      farthest = std::max(farthest, explosion(g.series.front(), i));
  // A pie in 3-D is a disc seen from above at the view's tilt: squashed to
  // `squash` of its height, its front edge `thick` deep.
  const bool disc = !doughnut && g.depth > 0;
  // A tilt of 30 gives a squash of 0.5 and an edge of about 0.17 of the radius. A tilt of 90 gives
  // 1 and 0, the same as a flat pie.
  const double squash = disc ? std::sin(g.tilt * M_PI / 180) : 1;
  const double thick_share = disc ? 0.2 * std::cos(g.tilt * M_PI / 180) : 0;
  // Largest radius for which the width, the squashed height plus the edge, and the farthest slice
  // all fit. A plot of 200 by 100 at tilt 30 allows min(100, 100 / 1.173), about 85; a slice
  // standing out by 25 percent brings it to about 68.
  const double radius =
      std::max(0.0, std::min(plot.w / 2, plot.h / (2 * squash + thick_share)) / (1 + farthest));
  const double thick = thick_share * radius;
  // Raised by half the edge, so that disc and edge together are centred in the plot.
  const double cy = plot.y + plot.h / 2 - thick / 2;
  const double inner = doughnut ? radius * g.hole / 100 : 0;
  // A pie shows its first series; a doughnut each series as a ring, the first inside.
  const std::size_t rings = doughnut ? g.series.size() : std::min<std::size_t>(1, g.series.size());
  // With a radius of 100, a hole of 50 and two series, each ring is 25 wide: the first from 50 to
  // 75, the second from 75 to 100.
  const double band = rings ? (radius - inner) / static_cast<double>(rings) : 0;
  for (std::size_t r = 0; r < rings; ++r) {
    const ChartSeries& s = g.series[r];
    double total = 0;
    // Negative values count by their size. A ring whose values are all empty or zero is skipped
    // below, which also keeps the shares from dividing by zero.
    for (auto& v : s.values) total += v ? std::abs(*v) : 0;
    if (total <= 0) continue;
    const double r0 = inner + band * static_cast<double>(r), r1 = r0 + band;
    // cairo's angle 0 points right and, with y downward, grows clockwise, so a quarter turn back
    // puts the start at 12 o'clock.
    const double first = -M_PI / 2 + g.first_angle * M_PI / 180;
    // A disc's front edge first: each slice's part of the rim facing the
    // viewer (angles 0 to 180 degrees, below the centre), a darker shade.
    double angle = first;
    // The edges of all slices come before their faces, so that a face covers whatever edge lies
    // behind it.
    if (disc)
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        const double v = s.values[i] ? std::abs(*s.values[i]) : 0;
        const double sweep = v / total * 2 * M_PI;
        if (sweep <= 0) continue;
        const double out = explosion(s, i) * radius, mid = angle + sweep / 2;
        // The visible front is the half turn from 0 to pi, but slice angles run on past a full
        // turn when the first one starts late. Each slice is therefore cut against that half turn
        // and its copies one turn before and after: starting at 180 degrees, a slice from 400 to
        // 500 meets only the copy from 360 to 540.
        for (double turn : {-2 * M_PI, 0.0, 2 * M_PI}) {
          const double a0 = std::max(angle, turn), a1 = std::min(angle + sweep, turn + M_PI);
          if (a1 <= a0) continue;
          cairo_save(cr_);
          cairo_translate(cr_, cx + std::cos(mid) * out, cy + std::sin(mid) * out * squash);
          cairo_scale(cr_, 1, squash);
          cairo_new_path(cr_);
          cairo_arc(cr_, 0, 0, r1, a0, a1);
          // The lower rim. Its offset is divided by squash because the scale multiplies it again,
          // which leaves exactly `thick` on the page.
          cairo_arc_negative(cr_, 0, thick / squash, r1, a1, a0);
          cairo_close_path(cr_);
          cairo_restore(cr_);
          SetRgb(cr_, Shade(PointColor(s, i, g), 0.7, 0));
          cairo_fill(cr_);
        }
        angle += sweep;
      }
    // The edge pass has moved angle on by a full turn, so the faces start over.
    angle = first;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      const double v = s.values[i] ? std::abs(*s.values[i]) : 0;
      const double sweep = v / total * 2 * M_PI;
      if (sweep <= 0) continue;
      const double out = doughnut ? 0 : explosion(s, i) * radius;
      const double mid = angle + sweep / 2;
      cairo_save(cr_);
      cairo_translate(cr_, cx + std::cos(mid) * out, cy + std::sin(mid) * out * squash);
      cairo_scale(cr_, 1, squash);
      cairo_new_path(cr_);
      // A ring is bounded by an outer arc and an inner one run backwards. Without a hole the slice
      // is a wedge from the centre.
      if (r0 > 0) {
        cairo_arc(cr_, 0, 0, r1, angle, angle + sweep);
        cairo_arc_negative(cr_, 0, 0, r0, angle + sweep, angle);
      } else {
        cairo_move_to(cr_, 0, 0);
        cairo_arc(cr_, 0, 0, r1, angle, angle + sweep);
      }
      cairo_close_path(cr_);
      // The matrix goes back before filling and stroking. The path keeps its squashed shape, while
      // the line between slices gets an even width.
      cairo_restore(cr_);
      SetRgb(cr_, PointColor(s, i, g));
      cairo_fill_preserve(cr_);
      // Slices are parted by a thin line of the background.
      SetRgb(cr_, s.line.color.value_or(RGB(255, 255, 255)));
      cairo_set_line_width(cr_, s.line.none ? 0 : 0.75);
      if (!s.line.none) cairo_stroke(cr_);
      cairo_new_path(cr_);
      // An empty value has a sweep of 0 and was skipped above, so reading *s.values[i] here always
      // finds a number.
      if (s.labels.any()) {
        // In a ring the label sits midway between its edges, in a wedge at 65 percent of the
        // radius, where there is more room than near the tip.
        const double at = r0 > 0 ? (r0 + r1) / 2 : r1 * 0.65;
        Label(LabelText(s, i, *s.values[i], v / total), cx + std::cos(mid) * (at + out),
              cy + std::sin(mid) * (at + out) * squash);
      }
      angle += sweep;
    }
  }
}

std::size_t ChartPainter::CategoryCount() const {
  std::size_t n = 0;
  for (const auto& g : chart_.groups)
    for (const auto& s : g.series) n = std::max({n, s.values.size(), s.categories.size()});
  // Never 0, because callers divide the plot by this count.
  return std::max<std::size_t>(n, 1);
}

double ChartPainter::ValuePos(double v) const {
  const ChartScale& scale = *scale_;
  // Values outside the scale are held at its ends, so nothing is drawn past the plot when the
  // chart fixes a minimum or maximum. The scale is whatever scale_ points at, and a caller working
  // on another axis must switch it first.
  v = std::clamp(v, scale.lo, scale.hi);
  return horizontal_ ? scale.At(v, plot_.x, plot_.w) : scale.At(v, plot_.y + plot_.h, -plot_.h);
}

double ChartPainter::CategoryPos(double i) const {
  const double n = static_cast<double>(CategoryCount());
  const bool between = chart_.category_axis.between;
  // With four categories between ticks there are four slots, and the first centre, i = 0.5, lies
  // at an eighth of the length. On ticks there are three: 0.5 becomes 0 and 3.5 becomes 3, so the
  // first and last points sit on the plot's edges. A lone category keeps one slot, which avoids
  // dividing by zero.
  const double slots = between ? n : std::max(1.0, n - 1);
  const double at = between ? i : i - 0.5;  // on ticks: a point's centre is its index
  return horizontal_ ? plot_.y + plot_.h - at / slots * plot_.h : plot_.x + at / slots * plot_.w;
}

// The value where series' point ends (stacked: on the ones before it) and,
// in *base, where it starts.
double ChartPainter::StackTop(const ChartGroup& g, std::size_t series, std::size_t point,
                              double* base) const {
  // An empty or absent point counts as 0, so in a stack the series above it rest on the one below.
  const auto value = [&](std::size_t k) {
    const auto& vs = g.series[k].values;
    return point < vs.size() && vs[point] ? *vs[point] : 0.0;
  };
  if (g.grouping == ChartGrouping::kClustered) {
    *base = 0;
    return value(series);
  }
  double total = 0, pos = 0, neg = 0;
  for (std::size_t k = 0; k < g.series.size(); ++k) total += std::abs(value(k));
  // Positive and negative values stack apart, up and down from zero. For 3, -2 and 4 the second
  // runs from 0 to -2 and the third from 3 to 7. As percent stacks the sum of sizes is 9, so the
  // third runs from 0.33 to 0.78.
  for (std::size_t k = 0; k < series; ++k) (value(k) >= 0 ? pos : neg) += value(k);
  const double v = value(series);
  double from = v >= 0 ? pos : neg, to = from + v;
  if (g.grouping == ChartGrouping::kPercentStacked && total > 0) {
    from /= total;
    to /= total;
  }
  *base = from;
  return to;
}

// Works in a fixed order: value ranges, scales, label sizes, the plot that is left beside the
// labels, and only then the drawing of background, walls, gridlines and labels. The axis lines
// themselves wait for AxisLines, after the series.
void ChartPainter::Axes(const Rect& area) {
  plot_ = area;
  // The first group decides for the whole chart whether x is numeric and whether bars run across.
  const bool scatter = chart_.groups.front().kind == ChartKind::kScatter;
  horizontal_ = chart_.groups.front().kind == ChartKind::kBar && chart_.groups.front().horizontal;
  // The values' range: of the groups on the primary axis, or on the secondary.
  const bool second = chart_.secondary_axis.has_value();
  double lo = 0, hi = 0, xlo = 0, xhi = 0;
  bool any = false, anyx = false, percent = false, from_zero = false;
  std::string format;
  // Leaves its findings in the variables above, lo, hi, format and percent among them, where
  // scale_of picks them up. A scale must therefore be made right after its own span call. Without
  // a secondary axis, groups marked secondary count with the primary ones.
  const auto span = [&](bool secondary) {
    lo = hi = 0;
    any = percent = from_zero = false;
    format.clear();
    for (const auto& g : chart_.groups) {
      if (IsPie(g) || (second && g.secondary != secondary)) continue;
      if (g.kind == ChartKind::kBar || g.kind == ChartKind::kArea) from_zero = true;
      if (g.grouping == ChartGrouping::kPercentStacked) percent = true;
      for (std::size_t k = 0; k < g.series.size(); ++k) {
        const auto& s = g.series[k];
        // The first series that has a number format sets it for the axis labels.
        if (format.empty()) format = s.format;
        for (std::size_t i = 0; i < s.values.size(); ++i) {
          if (!s.values[i]) continue;
          double base = 0;
          const double top =
              g.kind == ChartKind::kScatter ? *s.values[i] : StackTop(g, k, i, &base);
          // Clustered lines and points span their values alone; bars, areas
          // and stacks reach down to where they start.
          const bool with_base = g.kind == ChartKind::kBar || g.kind == ChartKind::kArea ||
                                 g.grouping != ChartGrouping::kClustered;
          // The first value sets both ends, so that a range of 90 to 100 is not stretched to the
          // initial 0.
          lo = any ? std::min(lo, top) : top;
          hi = any ? std::max(hi, top) : top;
          any = true;
          if (with_base) {
            lo = std::min(lo, base);
            hi = std::max(hi, base);
          }
          if (g.kind == ChartKind::kScatter && i < s.x.size()) {
            xlo = anyx ? std::min(xlo, s.x[i]) : s.x[i];
            xhi = anyx ? std::max(xhi, s.x[i]) : s.x[i];
            anyx = true;
          }
        }
      }
    }
    // Like the presentation program: from zero unless the values sit high above it.
    if (from_zero || (lo > 0 && lo < hi * 5 / 6)) lo = std::min(lo, 0.0);
    // The mirror image of the rule above for ranges below zero: -100 to -50 is extended to 0,
    // since -50 lies above -83.3, while -100 to -90 keeps its own range unless bars or areas need
    // the zero.
    if (hi < 0 && (from_zero || hi > lo * 5 / 6)) hi = 0;
    if (percent) format = "0%";
  };
  const ChartTextStyle& vstyle = chart_.value_axis.text;
  const ChartTextStyle& cstyle = chart_.category_axis.text;
  const double vlength = horizontal_ ? area.w : area.h;
  // The scale of an axis over the range last spanned; percent stacks fill
  // the axis from nothing to the whole.
  const auto scale_of = [&](ChartAxis axis) {
    // An axis's own format replaces the one found in the series, also for the labels drawn later,
    // as both use the same variable.
    if (!axis.format.empty()) format = axis.format;
    if (percent) {
      // axis is a copy, so the limits filled in here do not reach the chart. Limits the chart does
      // set are kept.
      if (!axis.min) axis.min = std::min(lo, 0.0);
      if (!axis.max) axis.max = std::max(hi, 1.0);
    }
    // Allows one tick for every 2.6 text sizes of length, between 2 and 10: 200 points with text
    // of 10 give 7.
    return ChartAxisScale(
        lo, hi, std::clamp(static_cast<int>(vlength / (axis.text.size * 2.6)), 2, 10), axis);
  };
  std::vector<double> ticks2;
  std::string format2;
  // The secondary axis comes first because the primary must be the last one spanned: its format is
  // what stays in the shared variable for the labels below. The secondary's is put aside in
  // format2.
  if (second) {
    span(true);
    value2_ = scale_of(*chart_.secondary_axis);
    format2 = format;
    // Adding steps gathers rounding errors. The small tolerance keeps the last tick from being
    // lost, and a sum that should be zero is set to exactly 0, so its label does not show a tiny
    // remainder.
    for (double t = value2_.lo; t <= value2_.hi + value2_.step * 1e-6; t += value2_.step)
      ticks2.push_back(std::abs(t) < value2_.step * 1e-9 ? 0 : t);
  }
  span(false);
  value_ = scale_of(chart_.value_axis);
  if (scatter) {
    // The same five sixths rule for x: values from 2 to 10 start the axis at 0, values from 9 to
    // 10 do not.
    if (xlo > 0 && xlo < xhi * 5 / 6) xlo = 0;
    // Numbers along x stand side by side, so each tick is given five text sizes.
    x_ = ChartAxisScale(xlo, xhi, std::clamp(static_cast<int>(area.w / (cstyle.size * 5)), 2, 10),
                        chart_.category_axis);
  }
  std::vector<double> ticks;
  for (double t = value_.lo; t <= value_.hi + value_.step * 1e-6; t += value_.step)
    ticks.push_back(std::abs(t) < value_.step * 1e-9 ? 0 : t);
  // Room for the labels: value labels beside (or under) the plot, category
  // labels under (or beside) it.
  const ChartSeries* named = nullptr;  // the first series with categories names them
  for (const auto& g : chart_.groups)
    for (const auto& s : g.series)
      if (!named && !s.categories.empty()) named = &s;
  const std::size_t n = CategoryCount();
  auto category_text = [&](std::size_t i) {
    return named ? CategoryText(*named, i) : std::to_string(i + 1);
  };
  pen_.Use(vstyle);
  double vwidth = 0;
  for (double t : ticks) vwidth = std::max(vwidth, pen_.Width(FormatChartNumber(t, format)));
  const double vheight = pen_.LineHeight();
  pen_.Use(cstyle);
  double cwidth = 0;
  for (std::size_t i = 0; i < n; ++i) cwidth = std::max(cwidth, pen_.Width(category_text(i)));
  const double cheight = pen_.LineHeight();
  // Labels under the plot: turned as the axis says; else level, wrapped to
  // their category's width (up to three lines), or turned 45 degrees up
  // where level ones would not fit.
  std::vector<std::vector<std::string>> wrapped(n);
  std::size_t label_lines = 1;
  double angle = 0;  // degrees, negative reading upward
  if (!horizontal_ && !scatter) {
    // An estimate, as plot_ is not known yet: it depends on the height of the very labels being
    // wrapped here.
    const double slot = (area.w - (vwidth + 4)) / static_cast<double>(n);
    angle = chart_.category_axis.label_angle.value_or(0);
    const bool automatic = !chart_.category_axis.label_angle;
    // Setting angle ends the loop, since once one label does not fit, all of them are turned.
    for (std::size_t i = 0; i < n && angle == 0; ++i) {
      wrapped[i] = Wrapped(category_text(i), slot - kLabelGap);
      bool fits = wrapped[i].size() <= 3;
      for (const auto& l : wrapped[i]) fits = fits && pen_.Width(l) <= slot - kLabelGap;
      if (!fits && automatic) angle = -45;
      // More than three lines would eat too far into the plot. This matters when the chart asks
      // for level labels itself; otherwise they are being turned and the lines are thrown away
      // below.
      if (wrapped[i].size() > 3) wrapped[i] = {category_text(i)};
      label_lines = std::max(label_lines, wrapped[i].size());
    }
    if (angle != 0) {
      wrapped.assign(n, {});
      label_lines = 1;
    } else {
      // From here on the widest wrapped line counts, not the widest whole name; it decides below
      // whether labels have to be skipped.
      cwidth = 0;
      for (const auto& lines : wrapped)
        for (const auto& l : lines) cwidth = std::max(cwidth, pen_.Width(l));
    }
  }
  // A turned label's height is its box's upright span: 60 wide and 12 high at 45 degrees takes (60
  // + 12) * 0.707, about 51.
  const double turn = angle * M_PI / 180;
  // The height the labels take under the plot (turned: the span of the
  // widest, at most under half the area).
  const double label_height =
      angle != 0 ? std::min(cwidth * std::abs(std::sin(turn)) + cheight * std::abs(std::cos(turn)),
                            area.h * 0.45)
                 : cheight * static_cast<double>(label_lines);
  const bool vshown = chart_.value_axis.shown, cshown = chart_.category_axis.shown;
  const bool v2shown = second && chart_.secondary_axis->shown;
  double v2width = 0;
  if (v2shown) {
    pen_.Use(chart_.secondary_axis->text);
    for (double t : ticks2) v2width = std::max(v2width, pen_.Width(FormatChartNumber(t, format2)));
  }
  // With bars across, the axes trade places: names stand at the left, within 40 percent of the
  // width, and values below. A secondary axis takes its room above instead of at the right.
  if (horizontal_) {
    const double left = cshown ? std::min(cwidth + 4, area.w * 0.4) : 0;
    const double top = v2shown ? vheight + 2 : 0;
    plot_ = {area.x + left, area.y + top, area.w - left, area.h - top - (vshown ? vheight + 2 : 0)};
  } else {
    const double left = vshown ? vwidth + 4 : 0, right = v2shown ? v2width + 4 : 0;
    plot_ = {area.x + left, area.y, area.w - left - right,
             area.h - (cshown ? label_height + 2 : 0)};
  }
  // The given box is the plot itself, so it replaces the computed one and the labels fall outside
  // it.
  if (exact_plot_) plot_ = *exact_plot_;
  // Bars, lines and areas in depth need room above and to the right for
  // their tops and sides.
  for (const auto& g : chart_.groups)
    if ((g.kind == ChartKind::kBar || g.kind == ChartKind::kLine || g.kind == ChartKind::kArea) &&
        g.depth > 0 && !horizontal_) {
      // Six percent of the smaller side, taken from the top and the right. The loop stops after
      // the first group in depth, since a second pass would shrink the plot again.
      depth_ = std::min(plot_.w, plot_.h) * 0.06;
      plot_.w -= depth_;
      plot_.y += depth_;
      plot_.h -= depth_;
      break;
    }
  // Later steps divide the plot into slots, so neither side may reach zero or less, however large
  // the labels are.
  plot_.w = std::max(plot_.w, 1.0);
  plot_.h = std::max(plot_.h, 1.0);
  if (chart_.plot_area.color && !chart_.plot_area.none) {
    SetRgb(cr_, *chart_.plot_area.color);
    cairo_rectangle(cr_, plot_.x, plot_.y, plot_.w, plot_.h);
    cairo_fill(cr_);
  }
  cairo_set_line_width(cr_, 0.75);
  // Bars in depth stand on a floor before two walls (filled as the chart
  // says, else outlined); the gridlines run along the walls.
  const double wx = depth_, wy = depth_ * 0.8;
  // The back wall is the plot's front moved right by the depth and up by 0.8 of it: a depth of 10
  // shifts it 10 right and 8 up, into the space set aside above.
  if (depth_ > 0) {
    const double l = plot_.x, r = plot_.x + plot_.w, t = plot_.y, b = plot_.y + plot_.h;
    const auto wall = [&](const ChartPaint& paint,
                          std::initializer_list<std::pair<double, double>> pts) {
      bool first = true;
      for (auto [x, y] : pts) {
        (first ? cairo_move_to : cairo_line_to)(cr_, x, y);
        first = false;
      }
      cairo_close_path(cr_);
      if (paint.color && !paint.none) {
        SetRgb(cr_, *paint.color);
        cairo_fill_preserve(cr_);
      }
      const ChartLine& edge = chart_.value_axis.grid;
      // Walls and floor are edged in the gridlines' colour, and a chart without visible gridlines
      // gets no edges.
      SetRgb(cr_, edge.color);
      if (!edge.none) cairo_stroke(cr_);
      cairo_new_path(cr_);
    };
    wall(chart_.back_wall,
         {{l + wx, t - wy}, {r + wx, t - wy}, {r + wx, b - wy}, {l + wx, b - wy}});
    wall(chart_.side_wall, {{l, t}, {l + wx, t - wy}, {l + wx, b - wy}, {l, b}});
    wall(chart_.floor, {{l, b}, {r, b}, {r + wx, b - wy}, {l + wx, b - wy}});
  }
  // Gridlines and value labels.
  pen_.Use(vstyle);
  const ChartLine& grid = chart_.value_axis.grid;
  for (double t : ticks) {
    const double p = ValuePos(t);
    // In depth a gridline first runs back along the side wall, then across the back wall. The
    // slanted stretch rules out Rule, which draws a single straight line.
    if (chart_.value_axis.gridlines && depth_ > 0 && !grid.none) {
      SetRgb(cr_, grid.color);
      cairo_set_line_width(cr_, grid.width);
      cairo_move_to(cr_, plot_.x, p);
      cairo_line_to(cr_, plot_.x + wx, p - wy);
      cairo_line_to(cr_, plot_.x + plot_.w + wx, p - wy);
      cairo_stroke(cr_);
    } else if (chart_.value_axis.gridlines) {
      if (horizontal_)
        Rule(grid, p, plot_.y, p, plot_.y + plot_.h);
      else
        Rule(grid, plot_.x, p, plot_.x + plot_.w, p);
    }
    if (!vshown) continue;
    const std::string text = FormatChartNumber(t, format);
    if (horizontal_)
      pen_.Show(text, p, plot_.y + plot_.h + 2 + vheight / 2, 0.5);
    else
      pen_.Show(text, plot_.x - 4, p, 1);
  }
  // The secondary axis's labels on the plot's other side.
  if (v2shown) {
    pen_.Use(chart_.secondary_axis->text);
    // ValuePos reads the scale through this pointer. It must go back to the primary scale after
    // the loop, or later positions would be measured on the wrong axis.
    scale_ = &value2_;
    for (double t : ticks2) {
      const double p = ValuePos(t);
      if (horizontal_)
        pen_.Show(FormatChartNumber(t, format2), p, plot_.y - 2 - vheight / 2, 0.5);
      else
        pen_.Show(FormatChartNumber(t, format2), plot_.x + plot_.w + 4, p, 0);
    }
    scale_ = &value_;
  }
  if (!cshown) return;
  pen_.Use(cstyle);
  if (scatter) {
    for (double t = x_.lo; t <= x_.hi + x_.step * 1e-6; t += x_.step)
      pen_.Show(FormatChartNumber(std::abs(t) < x_.step * 1e-9 ? 0 : t, "General"),
                x_.At(t, plot_.x, plot_.w), plot_.y + plot_.h + 2 + cheight / 2, 0.5);
    return;
  }
  // Category labels: every k-th as the axis says, else where they would
  // still run into each other.
  const double slot = (horizontal_ ? plot_.h : plot_.w) / static_cast<double>(n);
  // The length one label needs along the axis. For turned text that is the distance at which
  // neighbouring lines clear each other: 12 high at 45 degrees needs about 17. The floor of 0.2
  // keeps a nearly level angle from asking for an enormous distance.
  const double need = horizontal_  ? cheight
                      : angle != 0 ? cheight / std::max(std::abs(std::sin(turn)), 0.2)
                                   : cwidth + 4;
  // With a need of 17 and slots of 8, ceil(17 / 8) shows every third label. A skip given by the
  // chart is used unchanged.
  const std::size_t every =
      chart_.category_axis.label_skip > 0
          ? static_cast<std::size_t>(chart_.category_axis.label_skip)
      : slot > 0 ? std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(need / slot)))
                 : 1;
  for (std::size_t i = 0; i < n; i += every) {
    const double c = CategoryPos(static_cast<double>(i) + 0.5);
    if (horizontal_) {
      pen_.Show(category_text(i), plot_.x - 4, c, 1);
      continue;
    }
    if (angle != 0) {
      // Turned about the label's end at the tick (its start when it reads downward).
      cairo_save(cr_);
      // The origin moves to the category's middle just below the plot, so the rotation turns the
      // label about that point.
      cairo_translate(cr_, c, plot_.y + plot_.h + 2 + cheight / 2 * std::abs(std::cos(turn)));
      cairo_rotate(cr_, turn);
      pen_.Show(category_text(i), 0, 0, angle < 0 ? 1 : 0);
      cairo_restore(cr_);
      continue;
    }
    // Wrapped gives no lines for a text made only of blanks that is too wide; the whole text is
    // used then.
    const auto& lines =
        wrapped[i].empty() ? std::vector<std::string>{category_text(i)} : wrapped[i];
    for (std::size_t l = 0; l < lines.size(); ++l)
      pen_.Show(lines[l], c, plot_.y + plot_.h + 2 + cheight * (static_cast<double>(l) + 0.5), 0.5);
  }
}

// Drawn over the series, as the axes cross them.
void ChartPainter::AxisLines() {
  // The value axis line along the plot's first category (its other side for
  // the secondary), the category axis line at zero (or the scale's end
  // nearest it).
  if (chart_.value_axis.shown && depth_ == 0) {
    if (horizontal_)
      Rule(chart_.value_axis.line, plot_.x, plot_.y + plot_.h, plot_.x + plot_.w, plot_.y + plot_.h);
    else
      Rule(chart_.value_axis.line, plot_.x, plot_.y, plot_.x, plot_.y + plot_.h);
  }
  if (chart_.secondary_axis && chart_.secondary_axis->shown) {
    if (horizontal_)
      Rule(chart_.secondary_axis->line, plot_.x, plot_.y, plot_.x + plot_.w, plot_.y);
    else
      Rule(chart_.secondary_axis->line, plot_.x + plot_.w, plot_.y, plot_.x + plot_.w,
           plot_.y + plot_.h);
  }
  if (chart_.category_axis.shown) {
    // Measured on the primary scale, which Draw selects again before the call. On a scale from 20
    // to 50 zero is out of range and the line stands at 20.
    const double zero = ValuePos(std::clamp(0.0, value_.lo, value_.hi));
    if (horizontal_)
      Rule(chart_.category_axis.line, zero, plot_.y, zero, plot_.y + plot_.h);
    else
      Rule(chart_.category_axis.line, plot_.x, zero, plot_.x + plot_.w, zero);
  }
}

std::vector<std::string> ChartPainter::Wrapped(const std::string& text, double width) const {
  // Measures with the style the pen holds at the moment, so the caller has to call Use first.
  if (pen_.Width(text) <= width) return {text};
  std::vector<std::string> words, lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t blank = text.find(' ', at);
    const std::size_t end = blank == std::string::npos ? text.size() : blank;
    // Runs of blanks yield empty pieces, which are dropped; wrapped lines are joined by single
    // blanks.
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string line;
  for (const auto& w : words) {
    // One word too wide for the line gives up the wrapping altogether. The caller sees a single
    // line wider than asked for and can turn the labels instead.
    if (pen_.Width(w) > width) return {text};
    const std::string longer = line.empty() ? w : line + " " + w;
    // Greedy: a word goes on the current line while it fits. The check for an empty line keeps a
    // blank line from being pushed before the first word.
    if (!line.empty() && pen_.Width(longer) > width) {
      lines.push_back(line);
      line = w;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void ChartPainter::Bars(const ChartGroup& g) {
  const std::size_t n = CategoryCount();
  const double slot = (horizontal_ ? plot_.h : plot_.w) / static_cast<double>(n);
  // Stacked series share one bar, so they count as one whatever their number.
  const double count =
      g.grouping == ChartGrouping::kClustered ? static_cast<double>(g.series.size()) : 1;
  const double overlap = g.grouping == ChartGrouping::kClustered ? g.overlap / 100 : 1;
  // A slot holds the bars, less their overlaps, plus a gap measured in bar widths. A slot of 100
  // with two series, no overlap and a gap of 150 gives 100 / 3.5, about 28.6; half the gap, 21.4,
  // lies on each side. A stack in the same slot gets 100 / 2.5 = 40.
  const double bar = slot / (count - (count - 1) * overlap + g.gap_width / 100);
  for (std::size_t k = 0; k < g.series.size(); ++k) {
    const ChartSeries& s = g.series[k];
    const double offset =
        bar * g.gap_width / 200 + (g.grouping == ChartGrouping::kClustered
                                       ? static_cast<double>(k) * bar * (1 - overlap)
                                       : 0);
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      // Draws nothing and no label, but the bar's place stays empty, because positions come from
      // i.
      if (!s.values[i]) continue;
      double base = 0;
      const double top = StackTop(g, k, i, &base);
      const double a = ValuePos(base), b = ValuePos(top);
      const double start = static_cast<double>(i) * slot + offset;
      if (horizontal_) {
        // Categories run upward, so the offset is taken from the plot's bottom; taking off the bar
        // as well gives the rectangle's top edge.
        const double y = plot_.y + plot_.h - start - bar;
        cairo_rectangle(cr_, std::min(a, b), y, std::abs(b - a), bar);
      } else {
        // For a negative value b lies on the other side of a, so the smaller position and the
        // distance are used to keep the rectangle's size positive.
        cairo_rectangle(cr_, plot_.x + start, std::min(a, b), bar, std::abs(b - a));
      }
      if (!s.fill.none) {
        const std::int32_t c = PointColor(s, i, g);
        cairo_set_source_rgba(cr_, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                              s.fill.alpha);
        cairo_fill_preserve(cr_);
      }
      if (s.line.color && !s.line.none) {
        SetRgb(cr_, *s.line.color);
        cairo_set_line_width(cr_, 0.75);
        cairo_stroke_preserve(cr_);
      }
      // Fill and stroke both preserved the path. Left in place, it would be painted again with the
      // next bar.
      cairo_new_path(cr_);
      if (g.depth > 0 && !horizontal_ && !s.fill.none) {
        // The bar's top and right side, seen obliquely from above right.
        const double x0 = plot_.x + start, x1 = x0 + bar, y0 = std::min(a, b), y1 = std::max(a, b);
        // The depth follows the bar's own width, at most depth_, the room Axes set aside. A bar 20
        // wide with depth 1 reaches 12 to the right and 9.6 up.
        const double dx = std::min(bar * g.depth * 0.6, depth_), dy = dx * 0.8;
        const std::int32_t c = PointColor(s, i, g);
        cairo_move_to(cr_, x0, y0);
        cairo_line_to(cr_, x0 + dx, y0 - dy);
        cairo_line_to(cr_, x1 + dx, y0 - dy);
        cairo_line_to(cr_, x1, y0);
        cairo_close_path(cr_);
        SetRgb(cr_, Shade(c, 0.85, 255));
        cairo_fill(cr_);
        // The side is drawn after the top and in a darker tone, so the two faces stay distinct.
        cairo_move_to(cr_, x1, y0);
        cairo_line_to(cr_, x1 + dx, y0 - dy);
        cairo_line_to(cr_, x1 + dx, y1 - dy);
        cairo_line_to(cr_, x1, y1);
        cairo_close_path(cr_);
        SetRgb(cr_, Shade(c, 0.75, 0));
        cairo_fill(cr_);
      }
      if (!s.labels.any()) continue;
      const std::string text = LabelText(s, i, *s.values[i], 0);
      // In a stack the space past a bar's end belongs to the next series, so its label goes to the
      // bar's middle. Otherwise it stands beyond the end, on the side the value points to.
      const bool inside = g.grouping != ChartGrouping::kClustered;
      const double mid = start + bar / 2;
      pen_.Use(chart_.label_style);
      if (horizontal_) {
        const double y = plot_.y + plot_.h - mid;
        if (inside)
          Label(text, (a + b) / 2, y);
        else
          Label(text, b + (top >= base ? 3 : -3), y, top >= base ? 0 : 1);
      } else {
        const double x = plot_.x + mid;
        const double off = chart_.label_style.size * 0.7;
        Label(text, x, inside ? (a + b) / 2 : b + (top >= base ? -off : off));
      }
    }
  }
}

void ChartPainter::Lines(const ChartGroup& g) {
  const bool area = g.kind == ChartKind::kArea;
  const bool stacked = g.grouping != ChartGrouping::kClustered;
  // Series draw in turn, each in front of those before it.
  for (std::size_t k = 0; k < g.series.size(); ++k) {
    const ChartSeries& s = g.series[k];
    std::vector<std::pair<double, double>> top, bottom;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      // Lines leave out an empty point and so join its neighbours directly. Areas keep it, as
      // StackTop counts it as 0, so that top and bottom edges stay complete.
      if (!s.values[i] && !area) continue;
      double base = 0;
      const double v = StackTop(g, k, i, &base);
      const double c = CategoryPos(static_cast<double>(i) + 0.5);
      auto point = [&](double value) {
        return horizontal_ ? std::pair{ValuePos(value), c} : std::pair{c, ValuePos(value)};
      };
      top.push_back(point(v));
      // The lower edge is the top of the series beneath in a stack, else zero, which ValuePos
      // holds to the scale's nearest end.
      bottom.push_back(point(stacked ? base : 0));
    }
    if (top.empty()) continue;
    // In depth: each segment of the line (an area's top edge) a band back
    // to the walls, an area's right end a darker side.
    const bool deep = g.depth > 0 && depth_ > 0;
    const double dx = depth_, dy = depth_ * 0.8;
    const auto band = [&](std::pair<double, double> a, std::pair<double, double> b,
                          std::int32_t paint) {
      cairo_move_to(cr_, a.first, a.second);
      cairo_line_to(cr_, b.first, b.second);
      cairo_line_to(cr_, b.first + dx, b.second - dy);
      cairo_line_to(cr_, a.first + dx, a.second - dy);
      cairo_close_path(cr_);
      SetRgb(cr_, paint);
      cairo_fill(cr_);
    };
    const std::int32_t color = SeriesColor(s, g);
    if (deep && !area) {
      if (!s.line.none)
        for (std::size_t i = 0; i + 1 < top.size(); ++i) {
          // A segment rising more steeply than the depth shows the band's
          // underside, a darker shade.
          const double sx = top[i + 1].first - top[i].first, sy = top[i + 1].second - top[i].second;
          // y grows downward, so a rising segment has a negative sy. With dx 10 and dy 8, a
          // segment 10 across and 12 up gives -80 + 120 = 40 and is shaded; one 5 up gives -30 and
          // keeps the plain colour.
          band(top[i], top[i + 1], -sx * dy - sy * dx > 0 ? Shade(color, 0.75, 0) : color);
        }
    } else if (area) {
      cairo_move_to(cr_, top.front().first, top.front().second);
      // Forward along the top edge, then back along the bottom one, so the outline encloses the
      // area without crossing itself.
      for (auto& p : top) cairo_line_to(cr_, p.first, p.second);
      for (auto it = bottom.rbegin(); it != bottom.rend(); ++it)
        cairo_line_to(cr_, it->first, it->second);
      cairo_close_path(cr_);
      if (!s.fill.none) {
        SetRgb(cr_, SeriesColor(s, g));
        cairo_fill(cr_);
      }
      cairo_new_path(cr_);
      if (deep && !s.fill.none) {
        for (std::size_t i = 0; i + 1 < top.size(); ++i)
          band(top[i], top[i + 1], Shade(color, 0.85, 255));
        // Closes the right end from its top to its bottom; in the direction of the depth this face
        // is as slanted as the bands.
        band(top.back(), bottom.back(), Shade(color, 0.75, 0));
      }
    } else if (!s.line.none) {
      TracePoints(cr_, top, s.smooth);
      SetRgb(cr_, SeriesColor(s, g));
      cairo_set_line_width(cr_, s.line_width);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_stroke(cr_);
    }
    if (!area && s.markers && !deep)
      for (auto& p : top) Marker(s, s.fill.color.value_or(SeriesColor(s, g)), p.first, p.second);
    if (s.labels.any()) {
      // top holds only the points kept above, so j counts those while i counts values. The test
      // that skips a point must stay the same as in the loop that filled top, or labels shift to
      // their neighbours.
      std::size_t j = 0;
      for (std::size_t i = 0; i < s.values.size() && j < top.size(); ++i) {
        if (!s.values[i] && !area) continue;
        const auto& p = top[j++];
        if (s.values[i])
          Label(LabelText(s, i, *s.values[i], 0), p.first,
                p.second - chart_.label_style.size * 0.9);
      }
    }
  }
}

void ChartPainter::Scatter(const ChartGroup& g) {
  for (const auto& s : g.series) {
    std::vector<std::pair<double, double>> pts;
    for (std::size_t i = 0; i < s.values.size(); ++i) {
      if (!s.values[i]) continue;
      // Without an x of its own a point takes its number, counted from 1.
      const double x = i < s.x.size() ? s.x[i] : static_cast<double>(i + 1);
      // x is held to its scale here, just as ValuePos does for y. x_ has to be set by Axes
      // beforehand.
      pts.push_back({x_.At(std::clamp(x, x_.lo, x_.hi), plot_.x, plot_.w), ValuePos(*s.values[i])});
    }
    if (pts.empty()) continue;
    const std::int32_t color = SeriesColor(s, g);
    if (s.lines && !s.line.none) {
      TracePoints(cr_, pts, s.smooth);
      SetRgb(cr_, color);
      cairo_set_line_width(cr_, s.line_width);
      cairo_stroke(cr_);
    }
    if (g.bubbles) {
      // Bubbles' areas in proportion to their sizes, the largest of the
      // group a quarter of the plot's smaller side across (at scale 100).
      double largest = 0;
      for (const auto& t : g.series)
        for (double z : t.sizes) largest = std::max(largest, z);
      // The largest bubble's diameter. In a plot of 400 by 200 at scale 100 it is 50; a point with
      // a quarter of the largest size gets the radius 25 * sqrt(1/4) = 12.5, and so a quarter of
      // the area.
      const double most = std::min(plot_.w, plot_.h) * 0.25 * g.bubble_scale / 100;
      std::size_t j = 0;
      for (std::size_t i = 0; i < s.values.size(); ++i) {
        if (!s.values[i]) continue;
        // Advanced before the size is tested, so a point without a bubble still uses up its place
        // in pts.
        const auto& p = pts[j++];
        const double z = i < s.sizes.size() ? s.sizes[i] : 0;
        if (largest <= 0 || z <= 0) continue;
        cairo_arc(cr_, p.first, p.second, most / 2 * std::sqrt(z / largest), 0, 2 * M_PI);
        const std::int32_t c = s.fill.color.value_or(color);
        cairo_set_source_rgba(cr_, RedOf(c) / 255.0, GreenOf(c) / 255.0, BlueOf(c) / 255.0,
                              s.fill.alpha);
        cairo_fill(cr_);
      }
    } else if (s.markers) {
      for (auto& p : pts) Marker(s, s.fill.color.value_or(color), p.first, p.second);
    }
    if (s.labels.any()) {
      // As in Lines, j runs over the points kept, and i over all values.
      std::size_t j = 0;
      for (std::size_t i = 0; i < s.values.size(); ++i)
        if (s.values[i]) {
          const auto& p = pts[j++];
          Label(LabelText(s, i, *s.values[i], 0), p.first,
                p.second - chart_.label_style.size * 0.9);
        }
    }
  }
}

// A radar: one spoke per category clockwise from 12 o'clock, the value
// axis up the first spoke, gridlines as polygons, each series a closed line
// through its values (filled in a filled radar).
void ChartPainter::Radar(const Rect& area) {
  const std::size_t n = CategoryCount();
  const ChartSeries* named = nullptr;
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& g : chart_.groups)
    for (const auto& s : g.series) {
      if (!named && !s.categories.empty()) named = &s;
      for (const auto& v : s.values)
        if (v) {
          lo = any ? std::min(lo, *v) : *v;
          hi = any ? std::max(hi, *v) : *v;
          any = true;
        }
    }
  // The centre stands for the scale's low end, so the range is brought down to zero at least;
  // otherwise the smallest value would shrink to the centre.
  lo = std::min(lo, 0.0);
  const ChartTextStyle& cstyle = chart_.category_axis.text;
  pen_.Use(cstyle);
  double cwidth = 0;
  for (std::size_t i = 0; i < n; ++i)
    cwidth = std::max(cwidth, pen_.Width(named ? CategoryText(*named, i) : std::to_string(i + 1)));
  const double cheight = pen_.LineHeight();
  const double cx = area.x + area.w / 2, cy = area.y + area.h / 2;
  // Leaves the widest name free on both sides and one line above and below. A box too small for
  // that still gets a radius of 1.
  const double radius = std::max(1.0, std::min(area.w / 2 - cwidth - 6, area.h / 2 - cheight - 4));
  // The rings at the value axis's steps, as on any other value axis.
  value_ = ChartAxisScale(
      lo, hi, std::clamp(static_cast<int>(radius / (chart_.value_axis.text.size * 2.6)), 2, 10),
      chart_.value_axis);
  const auto at = [&](double i, double v) {
    // Turns category and value into a point: with four categories, number 1 lies a quarter turn
    // on, at 3 o'clock. The division below holds because ChartAxisScale returns a high end above
    // the low one.
    const double angle = -M_PI / 2 + 2 * M_PI * i / static_cast<double>(n);
    const double r =
        (std::clamp(v, value_.lo, value_.hi) - value_.lo) / (value_.hi - value_.lo) * radius;
    return std::pair{cx + std::cos(angle) * r, cy + std::sin(angle) * r};
  };
  // Gridlines, then the spokes (the category axis's lines).
  const ChartLine& grid = chart_.value_axis.grid;
  SetRgb(cr_, grid.color);
  cairo_set_line_width(cr_, grid.width);
  // Starts one step up, since the ring at the low end would be a single point.
  for (double t = value_.lo + value_.step; t <= value_.hi + value_.step * 1e-6; t += value_.step) {
    // Without gridlines the outermost ring is still drawn, as the radar's frame.
    if (!chart_.value_axis.gridlines && t < value_.hi - value_.step * 1e-6) continue;
    // Runs to n inclusive, and i % n returns to the first spoke, which closes the polygon.
    for (std::size_t i = 0; i <= n; ++i) {
      const auto p = at(static_cast<double>(i % n), t);
      (i == 0 ? cairo_move_to : cairo_line_to)(cr_, p.first, p.second);
    }
  }
  if (!grid.none) cairo_stroke(cr_);
  cairo_new_path(cr_);
  const ChartLine& spoke = chart_.category_axis.line;
  for (std::size_t i = 0; i < n; ++i) {
    const auto p = at(static_cast<double>(i), value_.hi);
    cairo_move_to(cr_, cx, cy);
    cairo_line_to(cr_, p.first, p.second);
  }
  SetRgb(cr_, spoke.color);
  cairo_set_line_width(cr_, spoke.width);
  if (!spoke.none) cairo_stroke(cr_);
  cairo_new_path(cr_);
  // Value labels up the first spoke, category labels beyond the spokes' ends.
  if (chart_.value_axis.shown) {
    pen_.Use(chart_.value_axis.text);
    // The axis's format comes first, then that of the series that names the categories.
    const std::string format = chart_.value_axis.format.empty()
                                   ? (named ? named->format : std::string("General"))
                                   : chart_.value_axis.format;
    for (double t = value_.lo; t <= value_.hi + value_.step * 1e-6; t += value_.step)
      pen_.Show(FormatChartNumber(std::abs(t) < value_.step * 1e-9 ? 0 : t, format), cx - 3,
                at(0, t).second, 1);
  }
  if (chart_.category_axis.shown) {
    pen_.Use(cstyle);
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = -M_PI / 2 + 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
      const double x = cx + std::cos(angle) * (radius + 4), y = cy + std::sin(angle) * (radius + 4);
      // Names right of the centre start at their spoke's end and those left of it stop there, so
      // they grow away from the plot. Near the vertical they are centred and moved out by half a
      // line.
      const double align = std::abs(std::cos(angle)) < 0.2 ? 0.5 : std::cos(angle) > 0 ? 0 : 1;
      const double dy = std::abs(std::cos(angle)) < 0.2 ? std::sin(angle) * cheight / 2 : 0;
      pen_.Show(named ? CategoryText(*named, i) : std::to_string(i + 1), x, y + dy, align);
    }
  }
  for (const auto& g : chart_.groups) {
    if (g.kind != ChartKind::kRadar) continue;
    for (const auto& s : g.series) {
      std::vector<std::pair<double, double>> pts;
      // An empty value is drawn at the scale's low end, so the outline dips to the centre there.
      for (std::size_t i = 0; i < s.values.size() && i < n; ++i)
        pts.push_back(at(static_cast<double>(i), s.values[i].value_or(value_.lo)));
      if (pts.empty()) continue;
      cairo_move_to(cr_, pts.front().first, pts.front().second);
      for (auto& p : pts) cairo_line_to(cr_, p.first, p.second);
      cairo_close_path(cr_);
      const std::int32_t color = SeriesColor(s, g);
      if (g.filled && !s.fill.none) {
        SetRgb(cr_, s.fill.color.value_or(color));
        cairo_fill_preserve(cr_);
      }
      // A filled radar gets an outline only if the chart names a line colour; an unfilled one
      // would be invisible without it, so there the series' colour stands in.
      if (!s.line.none && (!g.filled || s.line.color)) {
        SetRgb(cr_, s.line.color.value_or(color));
        cairo_set_line_width(cr_, s.line_width);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr_);
      }
      cairo_new_path(cr_);
      if (s.markers)
        for (auto& p : pts) Marker(s, s.fill.color.value_or(color), p.first, p.second);
    }
  }
}

// The order is also the stacking order: background, title, legend, then plot. Title and legend cut
// their room off area before the plot is laid out, unless they overlay it or are placed by hand.
void ChartPainter::Draw(double w, double h) {
  if (chart_.area.color && !chart_.area.none) {
    SetRgb(cr_, *chart_.area.color);
    cairo_rectangle(cr_, 0, 0, w, h);
    cairo_fill(cr_);
  }
  Rect area{kMargin, kMargin, w - 2 * kMargin, h - 2 * kMargin};
  // A part placed by hand, in the chart's box.
  const auto placed = [&](const ChartPlace& p, double fallback_w, double fallback_h) {
    // Positions and sizes are fractions of the whole chart, not of the area inside the margins: x
    // 0.25 in a chart 400 wide is 100. A missing size falls back to what the caller offers.
    return Rect{p.x * w, p.y * h, p.w ? *p.w * w : fallback_w, p.h ? *p.h * h : fallback_h};
  };
  if (chart_.title) {
    // Wrapped at blanks to most of the chart's width; centred at the top,
    // or from where the chart places it.
    pen_.Use(chart_.title_style);
    const double line = pen_.LineHeight();
    // Has to follow the Use above, as Wrapped measures with the current style.
    const auto lines = Wrapped(*chart_.title, area.w * 0.8);
    const double height = line * static_cast<double>(lines.size());
    const Rect at =
        chart_.title_place ? placed(*chart_.title_place, 0, 0) : Rect{w / 2, area.y, 0, 0};
    for (std::size_t i = 0; i < lines.size(); ++i)
      pen_.Show(lines[i], at.x, at.y + line * (static_cast<double>(i) + 0.5),
                chart_.title_place ? 0 : 0.5);
    if (!chart_.title_overlay && !chart_.title_place) {
      area.y += height + kMargin;
      area.h -= height + kMargin;
    }
  }
  if (chart_.legend_place) {
    const ChartPlace& p = *chart_.legend_place;
    // The area Legend answers is not used: a legend placed by hand takes nothing from the plot.
    Legend(placed(p, area.x + area.w - p.x * w, area.y + area.h - p.y * h));
  } else {
    const Rect rest = Legend(area);
    if (!chart_.legend_overlay) area = rest;
  }
  if (chart_.plot_place) {
    const Rect plot = placed(*chart_.plot_place, area.x + area.w - chart_.plot_place->x * w,
                             area.y + area.h - chart_.plot_place->y * h);
    const ChartKind kind = chart_.groups.empty() ? ChartKind::kBar : chart_.groups.front().kind;
    // An inner box fixes the plot alone and the axes put their labels around it. Pies and radars
    // have no such split, so for them, and for an outer box, the rectangle replaces the area to
    // lay out in.
    if (chart_.plot_place->inner && kind != ChartKind::kRadar &&
        !std::any_of(chart_.groups.begin(), chart_.groups.end(), IsPie))
      exact_plot_ = plot;
    else
      area = plot;
  }
  // Background, title and legend are already drawn at this point, so a chart without groups still
  // shows them.
  if (area.w <= 1 || area.h <= 1 || chart_.groups.empty()) return;
  cairo_save(cr_);
  // One pie or doughnut group turns the whole chart into a pie, and its other groups are not
  // drawn.
  if (std::any_of(chart_.groups.begin(), chart_.groups.end(), IsPie)) {
    Pies(area);
    cairo_restore(cr_);
    return;
  }
  if (chart_.groups.front().kind == ChartKind::kRadar) {
    Radar(area);
    cairo_restore(cr_);
    return;
  }
  Axes(area);
  // Areas first, then bars, then lines and points over them.
  for (ChartKind pass : {ChartKind::kArea, ChartKind::kBar, ChartKind::kLine, ChartKind::kScatter})
    for (const auto& g : chart_.groups) {
      if (g.kind != pass) continue;
      // A group marked secondary falls back to the primary scale when the chart has no secondary
      // axis, matching how Axes spans the ranges.
      scale_ = g.secondary && chart_.secondary_axis ? &value2_ : &value_;
      if (pass == ChartKind::kBar)
        Bars(g);
      else if (pass == ChartKind::kScatter)
        Scatter(g);
      else
        Lines(g);
    }
  // The last group drawn may have been a secondary one, and AxisLines places the zero line by the
  // primary scale.
  scale_ = &value_;
  AxisLines();
  cairo_restore(cr_);
}

// The digits of a format section: decimals after ".", grouping by ",".
struct NumberPattern {
  // Literal text on either side of the digits. general stays true until a digit placeholder or a
  // percent sign is met; such a number is shown in its plain form.
  std::string before, after;
  int decimals = 0;
  bool thousands = false, percent = false, general = true;
};

// Whether a format shows dates: day, month or year codes outside quoted text
// and brackets, and no digit placeholders.
bool IsDateFormat(std::string_view format) {
  // Only the first section, up to the semicolon, is judged. Without one, find answers npos and
  // substr keeps the whole format.
  format = format.substr(0, format.find(';'));
  bool date = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"') {
      // Moves to the closing quote, so letters within quoted text are not taken for date codes.
      // Brackets are passed over likewise, which keeps the d of [Red] from counting.
      i = format.find('"', i + 1);
      if (i == std::string_view::npos) break;
    } else if (c == '[') {
      i = format.find(']', i);
      if (i == std::string_view::npos) break;
    } else if (c == '\\') {
      ++i;
    } else if (c == '0' || c == '#' || c == '?') {
      // A digit placeholder settles it at once, even after date letters were seen.
      return false;
    } else if (c == 'd' || c == 'm' || c == 'y' || c == 'D' || c == 'M' || c == 'Y') {
      date = true;
    }
  }
  return date;
}

// A serial day (days since 30 December 1899, as the spreadsheet stores
// dates) as the format's day, month and year codes show it.
std::string FormatDate(double serial, std::string_view format) {
  static const char* kMonths[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};
  static const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
  // Civil date from days since 1970-01-01 (proleptic Gregorian).
  const long long days = static_cast<long long>(std::floor(serial)) - 25569;
  // Counts in years that begin in March, so a leap day is the last day of its year, and in eras of
  // 400 years or 146097 days. Serial 45000 gives days 19431 and z 738899: era 5, day 8414 of the
  // era, year 23 of it, day 14 of that year, hence 15 March 2023.
  const long long z = days + 719468, era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097,
                  yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1),
            month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so by the calendar they belong to the next
  // one.
  const long long year = yoe + era * 400 + (month <= 2);
  // The remainder may be as low as -6 for days before 1970, and adding 11 keeps the sum positive.
  // Day 0 gives 4, Thursday; day 19431 has remainder 6 and gives 3, Wednesday.
  const int weekday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  auto two = [](long long v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string out;
  format = format.substr(0, format.find(';'));
  for (std::size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    std::size_t n = 1;
    // Measures the run of equal letters, whatever their case, as its length selects the form:
    // serial 45000 as "d mmm yy" reads "15 Mar 23", and as "dd/mm/yyyy" it reads "15/03/2023".
    while (i + n < format.size() && std::tolower(static_cast<unsigned char>(format[i + n])) == c)
      ++n;
    if (c == 'y')
      out += n <= 2 ? two(year % 100) : std::to_string(year);
    else if (c == 'm')
      out += n == 1   ? std::to_string(month)
             : n == 2 ? two(month)
             : n == 3 ? std::string(kMonths[month - 1], 3)
                      : kMonths[month - 1];
    else if (c == 'd')
      out += n == 1   ? std::to_string(day)
             : n == 2 ? two(day)
             : n == 3 ? std::string(kDays[weekday], 3)
                      : kDays[weekday];
    else if (c == '"') {
      const auto end = format.find('"', i + 1);
      out += format.substr(i + 1,
                           end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      // Jumps over both quotes and the text between them, or to the format's end when the closing
      // quote is absent.
      n = end == std::string_view::npos ? format.size() - i : end - i + 1;
    } else if (c == '[') {
      const auto end = format.find(']', i);
      n = end == std::string_view::npos ? format.size() - i : end - i + 1;
    } else if (c == '\\' && i + 1 < format.size()) {
      out += format[i + 1];
      n = 2;
    } else {
      out.append(n, format[i]);
    }
    i += n;
  }
  return out;
}

// Splits a number format into the text before the digits, the text after them and the digits'
// rules. For "$"#,##0.00 "M" it finds "$" before, " M" after, grouping and two decimals.
NumberPattern PatternOf(std::string_view format) {
  NumberPattern p;
  format = format.substr(0, format.find(';'));
  bool digits = false, seen_point = false;
  // Text goes to `before` until the first digit placeholder or the word General, and to `after`
  // from then on.
  std::string* literal = &p.before;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"') {
      const auto end = format.find('"', i + 1);
      literal->append(format.substr(
          i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '\\' && i + 1 < format.size()) {
      literal->push_back(format[++i]);
    } else if (c == '[') {  // locale and colour codes
      const auto end = format.find(']', i);
      if (end == std::string_view::npos) break;
      i = end;
    } else if (c == '_' || c == '*') {
      // Takes the character that follows along, so neither of the two is shown.
      ++i;  // a padding character
    } else if (c == '0' || c == '#' || c == '?') {
      digits = true;
      p.general = false;
      literal = &p.after;
      if (seen_point) ++p.decimals;
    } else if (c == '.' && digits) {
      seen_point = true;
    } else if (c == ',' && digits && !seen_point) {
      p.thousands = true;
    } else if (c == '%') {
      p.percent = true;
      p.general = false;
      literal->push_back('%');
    } else if (format.substr(i, 7) == "General") {
      // Six more characters here and one in the loop's own step pass over the whole word.
      i += 6;
      literal = &p.after;
    } else {
      literal->push_back(c);
    }
  }
  return p;
}

}  // namespace

// Chooses round limits and a step for an axis. Limits or a step set by the chart are respected
// where they are usable; free ends get some headroom and move out to whole steps.
ChartScale ChartAxisScale(double lo, double hi, int max_ticks, const ChartAxis& axis) {
  if (axis.min) lo = *axis.min;
  if (axis.max) hi = *axis.max;
  // An empty or reversed range is opened toward zero: 5 to 5 becomes 0 to 5, -5 to -5 becomes -5
  // to 0, and 0 to 0 becomes 0 to 1.
  if (!(hi > lo)) {
    if (hi == 0)
      hi = 1;
    else if (hi > 0)
      lo = 0;
    else
      hi = 0;
    // Needed when that was not enough: 3 to 0 first becomes 3 to 1, then 3 to 4.
    if (!(hi > lo)) hi = lo + 1;
  }
  // A free end gets 5 percent of the range, so the largest bar does not touch the plot's edge. An
  // end at zero gets none and stays where it is.
  const double top = hi > 0 && !axis.max ? hi + 0.05 * (hi - lo) : hi;
  const double bottom = lo < 0 && !axis.min ? lo - 0.05 * (hi - lo) : lo;
  double step = axis.major.value_or(0);
  // A step that is missing, not positive or so small that it would give over a thousand ticks is
  // replaced by a computed one, which keeps the tick loops short.
  if (!(step > 0) || (top - bottom) / step > 1000) {
    // The smallest of 1, 2, 5 or 10 times a power of ten that keeps to max_ticks. For 0 to 100 and
    // 10 ticks the top is 105 and raw 10.5, so the step is 20 and the axis ends at 120.
    const double raw = (top - bottom) / std::max(1, max_ticks);
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    step = 10 * mag;
    for (double m : {1.0, 2.0, 5.0})
      if (m * mag >= raw * 0.999) {
        step = m * mag;
        break;
      }
  }
  ChartScale s;
  s.step = step;
  // The 1e-9 absorbs rounding in the division, so an end already on a tick is not moved out by
  // another whole step. Fixed ends are used exactly, even between ticks.
  s.lo = axis.min ? lo : std::floor(bottom / step + 1e-9) * step;
  s.hi = axis.max ? hi : std::ceil(top / step - 1e-9) * step;
  // Callers divide by the difference of the ends, so it must stay above zero.
  if (!(s.hi > s.lo)) s.hi = s.lo + step;
  return s;
}

std::string FormatChartNumber(double value, std::string_view format) {
  // Serials of three million and beyond are shown as plain numbers, not dates.
  if (IsDateFormat(format) && std::abs(value) < 3e6) return FormatDate(value, format);
  const NumberPattern p = PatternOf(format);
  // Done before the digits are made, so 0.256 with "0.0%" shows 25.6%.
  if (p.percent) value *= 100;
  std::string digits;
  if (p.general) {
    // The value goes over with its sign; the other branch formats the size alone and adds the
    // minus itself.
    digits = plx::NumberToText(value);
  } else {
    char buf[64];
    auto r =
        std::to_chars(buf, buf + sizeof buf, std::abs(value), std::chars_format::fixed, p.decimals);
    // If the number does not fit into buf, digits stays empty and only the literal text is shown.
    digits.assign(buf, r.ec == std::errc() ? r.ptr : buf);
    if (p.thousands) {
      // Inserts from the right, so earlier positions stay valid: 1234567.5 has its point at 7, and
      // commas go in at 4 and then at 1, giving 1,234,567.5. Stopping above 0 avoids a comma in
      // front of 123.
      const auto point = digits.find('.');
      for (auto i = static_cast<long>(point == std::string::npos ? digits.size() : point) - 3;
           i > 0; i -= 3)
        digits.insert(static_cast<std::size_t>(i), ",");
    }
    // A value rounded to nothing loses its sign: -0.001 with one decimal reads 0.0, not -0.0.
    const bool zero = digits.find_first_not_of("0.,") == std::string::npos;
    // The minus goes before the literal text, so -5 with a dollar sign in front reads -$5.
    if (value < 0 && !zero) return "-" + p.before + digits + p.after;
  }
  return p.before + digits + p.after;
}

// Expects the context's origin at the chart's top left corner and draws nothing into an empty box.
// The clip and the other settings are undone by the final restore.
void DrawChart(cairo_t* cr, const Chart& chart, double w, double h) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_clip(cr);
  cairo_new_path(cr);
  ChartPainter(cr, chart).Draw(w, h);
  cairo_restore(cr);
}

}  // namespace ppt
