// Chart parts into the model's chart: the plot area's chart types with their
// series and cached values, titles, legend, axes and data labels.
#include "platform/ppt/pptx/charts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

using pugi::xml_node;

// Bounds on what one chart draws.
constexpr std::size_t kMaxPoints = 4096;
constexpr std::size_t kMaxSeries = 256;
constexpr std::size_t kMaxChartPoints = 1 << 17;  // over all series

std::optional<double> Number(const char* text) {
  if (!text || !*text) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string_view Val(const xml_node& el, std::string_view child, std::string_view fallback = {}) {
  const auto val = Child(el, child).attribute("val");
  return val ? std::string_view(val.as_string()) : fallback;
}

// A flag element (<c:varyColors val="1"/>); present without val means true.
bool Flag(const xml_node& el, std::string_view child, bool fallback) {
  auto c = Child(el, child);
  if (!c) return fallback;
  return BoolAttr(c, "val", true);
}

std::optional<double> NumberVal(const xml_node& el, std::string_view child) {
  auto c = Child(el, child);
  return c ? Number(c.attribute("val").as_string()) : std::nullopt;
}

// The points of a cache (strCache, numCache, strLit, numLit) by index.
struct Cache {
  std::vector<std::optional<std::string>> points;
  std::string format;
};
Cache CacheOf(const xml_node& cache) {
  Cache c;
  if (!cache) return c;
  c.format = Child(cache, "formatCode").text().as_string();
  std::size_t count =
      std::min<std::size_t>(kMaxPoints, Child(cache, "ptCount").attribute("val").as_ullong());
  for (auto pt : cache.children()) {
    if (Local(pt) != "pt") continue;
    const auto idx = pt.attribute("idx").as_ullong();
    if (idx >= kMaxPoints) continue;
    count = std::max<std::size_t>(count, idx + 1);
    if (c.points.size() < count) c.points.resize(count);
    c.points[idx] = Child(pt, "v").text().as_string();
  }
  c.points.resize(count);
  return c;
}

// The cache of a data source (c:cat, c:val, c:tx, c:xVal, c:yVal): a
// reference's cache or literal values; multi-level categories give their
// innermost level.
Cache SourceCache(const xml_node& source) {
  for (auto ref : source.children()) {
    const auto k = Local(ref);
    if (k == "strRef") return CacheOf(Child(ref, "strCache"));
    if (k == "numRef") return CacheOf(Child(ref, "numCache"));
    if (k == "strLit" || k == "numLit") return CacheOf(ref);
    if (k == "multiLvlStrRef") return CacheOf(Path(ref, {"multiLvlStrCache", "lvl"}));
  }
  return {};
}

// The text of a rich text body (titles): its paragraphs joined by blanks.
std::string RichText(const xml_node& rich) {
  std::string out;
  for (auto p : rich.children()) {
    if (Local(p) != "p") continue;
    std::string line;
    for (auto r : p.children())
      if (Local(r) == "r" || Local(r) == "fld") line += Child(r, "t").text().as_string();
    if (line.empty()) continue;
    if (!out.empty()) out += ' ';
    out += line;
  }
  return out;
}

// The symbols series take in turn where the chart leaves them automatic.
constexpr std::array kAutoMarkers = {
    ppt::MarkerSymbol::kDiamond, ppt::MarkerSymbol::kSquare, ppt::MarkerSymbol::kTriangle,
    ppt::MarkerSymbol::kX,       ppt::MarkerSymbol::kStar,   ppt::MarkerSymbol::kCircle,
    ppt::MarkerSymbol::kPlus};

// A marker symbol by its name in the file; nullopt for "auto", "none" or
// one not drawn (a picture).
std::optional<ppt::MarkerSymbol> MarkerOf(std::string_view name) {
  using ppt::MarkerSymbol;
  static const std::pair<std::string_view, MarkerSymbol> kNames[] = {
      {"circle", MarkerSymbol::kCircle}, {"dash", MarkerSymbol::kDash},
      {"diamond", MarkerSymbol::kDiamond}, {"dot", MarkerSymbol::kDot},
      {"plus", MarkerSymbol::kPlus},     {"square", MarkerSymbol::kSquare},
      {"star", MarkerSymbol::kStar},     {"triangle", MarkerSymbol::kTriangle},
      {"x", MarkerSymbol::kX}};
  for (const auto& [n, m] : kNames)
    if (n == name) return m;
  return std::nullopt;
}

class ChartReader {
 public:
  ChartReader(const ChartSource& src, std::vector<std::string>& losses)
      : src_(src), losses_(losses) {}
  std::shared_ptr<ppt::Chart> Read();

 private:
  void Loss(const std::string& what) {
    if (std::find(losses_.begin(), losses_.end(), what) == losses_.end()) losses_.push_back(what);
  }
  void ReadTextStyle(const xml_node& tx_pr, ppt::ChartTextStyle& style) const;
  void ReadPaint(const xml_node& sp_pr, ppt::ChartPaint& fill, ppt::ChartPaint* line,
                 double* line_width) const;
  void ReadLine(const xml_node& sp_pr, ppt::ChartLine& line) const;
  void ReadGroup(const xml_node& el);
  ppt::ChartSeries ReadSeries(const xml_node& ser, const ppt::ChartGroup& group,
                              std::size_t index) const;
  std::optional<std::int32_t> GradientColor(const xml_node& grad) const;
  ppt::ChartDataLabels LabelsOf(const xml_node& d_lbls, const ppt::ChartDataLabels& fallback) const;
  void ReadAxes(const xml_node& plot);
  void ReadAxis(const xml_node& ax, ppt::ChartAxis& axis) const;
  bool ReadSecondaryAxis(const xml_node& ax);
  void ReadStyle(const xml_node& space);
  std::int32_t Accent(std::size_t i, std::size_t count) const;
  std::optional<std::int32_t> Color(const xml_node& el) const { return src_.color(el, colors_); }

  const ChartSource& src_;
  std::vector<std::string>& losses_;
  std::shared_ptr<ppt::Chart> chart_;
  ColorContext colors_;  // the page's, with the chart's own override of the map
  std::array<std::int32_t, 6> accents_{};
  int style_column_ = 2;  // the chart style's colours: 1 greys, 2 accents, 3-8 one accent's shades
  ppt::ChartDataLabels group_labels_;
  std::size_t series_count_ = 0, series_total_ = 0;
  std::size_t points_ = 0;
  std::vector<std::vector<std::string>> group_axes_;  // per group read, its axes' ids
  ppt::ChartLine frame_line_;  // axes and gridlines the file leaves unstyled
};

// The colour of series (or point) i of count as the chart's style deals
// them: the accents in turn, after the sixth darker and then lighter turns;
// or one accent's (or grey's) shades from dark to light.
std::int32_t ChartReader::Accent(std::size_t i, std::size_t count) const {
  if (style_column_ != 2) {
    const std::int32_t c = style_column_ == 1
                               ? ppt::RGB(0x80, 0x80, 0x80)
                               : accents_[static_cast<std::size_t>(style_column_ - 3)];
    const double t =
        count > 1 ? static_cast<double>(i % count) / static_cast<double>(count - 1) : 0.5;
    auto mix = [&](int channel) {
      // From 45 % darker to 45 % lighter, the middle the colour itself.
      return static_cast<int>(std::lround(t < 0.5 ? channel * (0.55 + 0.9 * t)
                                                  : channel + (255 - channel) * 0.9 * (t - 0.5)));
    };
    return ppt::RGB(mix(ppt::RedOf(c)), mix(ppt::GreenOf(c)), mix(ppt::BlueOf(c)));
  }
  const std::int32_t c = accents_[i % 6];
  const std::size_t round = (i / 6) % 3;
  if (round == 0) return c;
  auto mix = [&](int channel) {
    return round == 1 ? static_cast<int>(channel * 0.6)
                      : static_cast<int>(channel * 0.6 + 255 * 0.4);
  };
  return ppt::RGB(mix(ppt::RedOf(c)), mix(ppt::GreenOf(c)), mix(ppt::BlueOf(c)));
}

void ChartReader::ReadTextStyle(const xml_node& tx_pr, ppt::ChartTextStyle& style) const {
  if (!tx_pr) return;
  auto def = Path(tx_pr, {"p", "pPr", "defRPr"});
  if (!def) def = Path(tx_pr, {"p", "r", "rPr"});
  if (!def) return;
  if (auto sz = def.attribute("sz")) style.size = std::clamp(sz.as_double() / 100.0, 1.0, 400.0);
  if (auto b = def.attribute("b")) style.bold = b.as_bool();
  if (auto fill = Child(def, "solidFill"))
    if (auto c = Color(fill)) style.color = *c;
  if (auto latin = Child(def, "latin"); latin && *latin.attribute("typeface").as_string() &&
                                        latin.attribute("typeface").as_string()[0] != '+')
    style.font = latin.attribute("typeface").as_string();
}

void ChartReader::ReadPaint(const xml_node& sp_pr, ppt::ChartPaint& fill, ppt::ChartPaint* line,
                            double* line_width) const {
  if (!sp_pr) return;
  if (Child(sp_pr, "noFill")) fill.none = true;
  if (auto solid = Child(sp_pr, "solidFill")) {
    fill.color = Color(solid);
    // The colour's own alpha, in thousandths of a percent.
    if (auto a = Child(solid.first_child(), "alpha"))
      fill.alpha = std::clamp(Num(a.attribute("val"), 100000.0, 100000.0) / 100000.0, 0.0, 1.0);
  }
  if (auto grad = Child(sp_pr, "gradFill")) fill.color = GradientColor(grad);
  if (!line) return;
  auto ln = Child(sp_pr, "ln");
  if (!ln) return;
  if (Child(ln, "noFill")) line->none = true;
  if (auto solid = Child(ln, "solidFill")) line->color = Color(solid);
  if (auto w = ln.attribute("w"); w && line_width)
    *line_width = std::clamp(w.as_double() / kEmuPerPoint, 0.0, 72.0);
}

// An axis line or gridlines: the outline its shape properties give, over
// what it had.
void ChartReader::ReadLine(const xml_node& sp_pr, ppt::ChartLine& line) const {
  ppt::ChartPaint fill, paint;
  ReadPaint(sp_pr, fill, &paint, &line.width);
  if (paint.color) line.color = *paint.color;
  line.none = paint.none;
}

// A gradient as one colour: the average of its stops (a gradient that
// starts white is not white).
std::optional<std::int32_t> ChartReader::GradientColor(const xml_node& grad) const {
  double r = 0, g = 0, b = 0;
  int count = 0;
  for (auto gs : Child(grad, "gsLst").children()) {
    if (Local(gs) != "gs") continue;
    if (auto c = Color(gs)) {
      r += ppt::RedOf(*c);
      g += ppt::GreenOf(*c);
      b += ppt::BlueOf(*c);
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return ppt::RGB(static_cast<int>(std::lround(r / count)),
                  static_cast<int>(std::lround(g / count)),
                  static_cast<int>(std::lround(b / count)));
}

ppt::ChartDataLabels ChartReader::LabelsOf(const xml_node& d_lbls,
                                           const ppt::ChartDataLabels& fallback) const {
  if (!d_lbls) return fallback;
  if (Flag(d_lbls, "delete", false)) return {};
  ppt::ChartDataLabels l;
  l.value = Flag(d_lbls, "showVal", false);
  l.percent = Flag(d_lbls, "showPercent", false);
  l.category = Flag(d_lbls, "showCatName", false);
  l.series = Flag(d_lbls, "showSerName", false);
  return l;
}

ppt::ChartSeries ChartReader::ReadSeries(const xml_node& ser, const ppt::ChartGroup& group,
                                         std::size_t index) const {
  ppt::ChartSeries s;
  if (auto tx = Child(ser, "tx")) {
    if (auto v = Child(tx, "v"))
      s.name = v.text().as_string();
    else if (auto cache = SourceCache(tx); !cache.points.empty() && cache.points[0])
      s.name = *cache.points[0];
  }
  if (s.name.empty()) s.name = "Series" + std::to_string(index + 1);
  const bool scatter = group.kind == ppt::ChartKind::kScatter;
  const Cache cat = SourceCache(Child(ser, scatter ? "xVal" : "cat"));
  const Cache val = SourceCache(Child(ser, scatter ? "yVal" : "val"));
  for (const auto& p : cat.points) s.categories.push_back(p.value_or(""));
  if (scatter)
    for (std::size_t i = 0; i < cat.points.size(); ++i)
      s.x.push_back(cat.points[i] ? Number(cat.points[i]->c_str()).value_or(double(i + 1))
                                  : double(i + 1));
  for (const auto& p : val.points) s.values.push_back(p ? Number(p->c_str()) : std::nullopt);
  if (group.bubbles)
    for (const auto& p : SourceCache(Child(ser, "bubbleSize")).points)
      s.sizes.push_back(p ? std::max(0.0, Number(p->c_str()).value_or(0)) : 0);
  if (!val.format.empty()) s.format = val.format;
  s.category_format = cat.format;
  // Colours: the series' own, else the accent of its turn.
  const auto sp_pr = Child(ser, "spPr");
  ReadPaint(sp_pr, s.fill, &s.line, &s.line_width);
  const std::int32_t accent = Accent(series_count_ + index, series_total_);
  const bool line_kind = group.kind == ppt::ChartKind::kLine ||
                         (group.kind == ppt::ChartKind::kRadar && !group.filled) ||
                         (scatter && !group.bubbles);
  if (line_kind) {
    if (!s.line.color && !s.line.none) s.line.color = accent;
    if (!s.fill.color) s.fill.color = s.line.color.value_or(accent);
  } else if (!s.fill.color && !s.fill.none) {
    s.fill.color = accent;
  }
  if (group.vary_colors || group.kind == ppt::ChartKind::kPie ||
      group.kind == ppt::ChartKind::kDoughnut) {
    if (group.vary_colors)
      for (std::size_t i = 0; i < s.values.size(); ++i)
        s.point_fills.push_back(Accent(i, s.values.size()));
  }
  s.smooth = Flag(ser, "smooth", false);
  s.explosion = std::clamp(NumberVal(ser, "explosion").value_or(0), 0.0, 400.0);
  for (auto dpt : ser.children()) {
    if (Local(dpt) != "dPt") continue;
    const auto idx = Child(dpt, "idx").attribute("val").as_ullong();
    if (idx >= s.values.size()) continue;
    if (auto e = NumberVal(dpt, "explosion")) {
      s.point_explosions.resize(s.values.size());
      s.point_explosions[idx] = std::clamp(*e, 0.0, 400.0);
    }
    ppt::ChartPaint fill;
    ReadPaint(Child(dpt, "spPr"), fill, nullptr, nullptr);
    if (!fill.color) continue;
    if (s.point_fills.size() <= idx) s.point_fills.resize(s.values.size());
    s.point_fills[idx] = fill.color;
  }
  // Markers: the series' own symbol and size, else the automatic symbol of
  // its turn in the chart.
  const auto marker = Child(ser, "marker");
  const std::string_view symbol = Val(marker, "symbol", "auto");
  if (symbol == "none") s.markers = false;
  s.marker = MarkerOf(symbol).value_or(kAutoMarkers[(series_count_ + index) % kAutoMarkers.size()]);
  if (auto size = NumberVal(marker, "size")) s.marker_size = std::clamp(*size, 2.0, 72.0);
  if (scatter && s.line.none) s.lines = false;
  s.labels = LabelsOf(Child(ser, "dLbls"), group_labels_);
  return s;
}

void ChartReader::ReadGroup(const xml_node& el) {
  std::string kind(Local(el));
  ppt::ChartGroup g;
  if (kind.find("3D") != std::string::npos) {
    kind.erase(kind.find("3D"), 2);
    // Bars, lines and areas show their depth in an oblique view, pies as
    // discs tilted as the chart's view says; other kinds are drawn flat.
    if (kind == "barChart" || kind == "lineChart" || kind == "areaChart" || kind == "pieChart")
      g.depth = 0.5;
    else
      Loss("chart: 3-D look drawn flat");
    if (auto rot = NumberVal(Path(el.parent().parent(), {"view3D"}), "rotX"))
      g.tilt = std::clamp(*rot, 10.0, 90.0);
  }
  if (kind == "barChart")
    g.kind = ppt::ChartKind::kBar;
  else if (kind == "lineChart" || kind == "stockChart")
    g.kind = ppt::ChartKind::kLine;
  else if (kind == "pieChart" || kind == "ofPieChart")
    g.kind = ppt::ChartKind::kPie;
  else if (kind == "doughnutChart")
    g.kind = ppt::ChartKind::kDoughnut;
  else if (kind == "areaChart")
    g.kind = ppt::ChartKind::kArea;
  else if (kind == "scatterChart" || kind == "bubbleChart")
    g.kind = ppt::ChartKind::kScatter;
  else if (kind == "radarChart")
    g.kind = ppt::ChartKind::kRadar;
  else {
    Loss("chart: a " + kind + " is not drawn");
    return;
  }
  if (kind == "ofPieChart") Loss("chart: pie of pie drawn as one pie");
  g.bubbles = kind == "bubbleChart";
  g.bubble_scale = std::clamp(NumberVal(el, "bubbleScale").value_or(100), 0.0, 300.0);
  g.filled = Val(el, "radarStyle") == "filled";
  if (kind == "stockChart") Loss("chart: stock chart drawn as lines");
  g.horizontal = Val(el, "barDir") == "bar";
  const auto grouping = Val(el, "grouping", "clustered");
  g.grouping = grouping == "stacked"          ? ppt::ChartGrouping::kStacked
               : grouping == "percentStacked" ? ppt::ChartGrouping::kPercentStacked
                                              : ppt::ChartGrouping::kClustered;
  g.gap_width = std::clamp(NumberVal(el, "gapWidth").value_or(150), 0.0, 500.0);
  g.overlap = std::clamp(NumberVal(el, "overlap").value_or(0), -100.0, 100.0);
  if (g.kind == ppt::ChartKind::kBar && g.grouping != ppt::ChartGrouping::kClustered &&
      !Child(el, "overlap"))
    g.overlap = 100;
  g.hole = std::clamp(NumberVal(el, "holeSize").value_or(50), 10.0, 90.0);
  g.first_angle = std::clamp(NumberVal(el, "firstSliceAng").value_or(0), 0.0, 360.0);
  g.vary_colors =
      Flag(el, "varyColors", g.kind == ppt::ChartKind::kPie || g.kind == ppt::ChartKind::kDoughnut);
  group_labels_ = LabelsOf(Child(el, "dLbls"), {});
  std::vector<xml_node> sers;
  for (auto ser : el.children())
    if (Local(ser) == "ser" && sers.size() < kMaxSeries) sers.push_back(ser);
  // Series draw in their order's turn (c:order), each taking an accent by it.
  std::stable_sort(sers.begin(), sers.end(), [](const xml_node& a, const xml_node& b) {
    return Child(a, "order").attribute("val").as_int() <
           Child(b, "order").attribute("val").as_int();
  });
  for (std::size_t i = 0; i < sers.size(); ++i) {
    auto s = ReadSeries(sers[i], g, i);
    points_ += s.values.size() + s.categories.size();
    if (points_ > kMaxChartPoints) {
      Loss("chart: too many values, the rest left out");
      break;
    }
    // A scatter of markers joins its points only where a series gives a line.
    if (g.kind == ppt::ChartKind::kScatter && Val(el, "scatterStyle", "marker") == "marker" &&
        !Path(sers[i], {"spPr", "ln"}))
      s.lines = false;
    if (g.bubbles) s.lines = false;
    // A radar of lines without markers, or a filled one, shows no markers.
    if (g.kind == ppt::ChartKind::kRadar && (g.filled || Val(el, "radarStyle") == "standard"))
      s.markers = false;
    if (g.kind == ppt::ChartKind::kLine && Child(el, "marker") && !Flag(el, "marker", true))
      s.markers = false;
    g.series.push_back(std::move(s));
  }
  series_count_ += sers.size();
  std::vector<std::string> axes;
  for (auto id : el.children())
    if (Local(id) == "axId") axes.push_back(id.attribute("val").as_string());
  group_axes_.push_back(std::move(axes));
  chart_->groups.push_back(std::move(g));
}

void ChartReader::ReadAxis(const xml_node& ax, ppt::ChartAxis& axis) const {
  axis.shown = !Flag(ax, "delete", false);
  axis.gridlines = static_cast<bool>(Child(ax, "majorGridlines"));
  axis.line = axis.grid = frame_line_;
  ReadLine(Child(ax, "spPr"), axis.line);
  ReadLine(Path(ax, {"majorGridlines", "spPr"}), axis.grid);
  auto scaling = Child(ax, "scaling");
  axis.min = NumberVal(scaling, "min");
  axis.max = NumberVal(scaling, "max");
  axis.major = NumberVal(ax, "majorUnit");
  if (axis.major && *axis.major <= 0) axis.major.reset();
  if (auto fmt = Child(ax, "numFmt"); fmt && !BoolAttr(fmt, "sourceLinked", false))
    axis.format = fmt.attribute("formatCode").as_string();
  ReadTextStyle(Child(ax, "txPr"), axis.text);
  // The labels' turn: the body's own (-60000000 leaves it to the chart), or
  // text set to read upward or downward.
  const auto body = Path(ax, {"txPr", "bodyPr"});
  const std::string_view vert = body.attribute("vert").as_string();
  if (vert == "vert270" || vert == "wordArtVertRtl")
    axis.label_angle = -90;
  else if (vert == "vert" || vert == "eaVert")
    axis.label_angle = 90;
  else if (auto rot = body.attribute("rot"); rot && rot.as_llong() != -60000000)
    axis.label_angle = std::clamp(rot.as_double() / 60000, -90.0, 90.0);
  if (auto skip = NumberVal(ax, "tickLblSkip"); skip && *skip >= 1)
    axis.label_skip = static_cast<int>(std::min(*skip, 10000.0));
}

// The chart's style (c:style, or the newer one a choice names) picks how its
// series are coloured: by the style's column of eight.
void ChartReader::ReadStyle(const xml_node& space) {
  std::optional<double> style = NumberVal(space, "style");
  if (auto alt = Child(space, "AlternateContent")) {
    if (auto choice = NumberVal(Child(alt, "Choice"), "style"))
      style = *choice > 100 ? *choice - 100 : *choice;
    else if (auto fallback = NumberVal(Child(alt, "Fallback"), "style"))
      style = fallback;
  }
  if (style && *style >= 1 && *style <= 48) style_column_ = (static_cast<int>(*style) - 1) % 8 + 1;
}

// A part placed by hand (c:layout's manualLayout, its edges as fractions of
// the chart); nullopt where it is left to the chart or given as offsets.
std::optional<ppt::ChartPlace> PlaceOf(const xml_node& layout) {
  const auto manual = Child(layout, "manualLayout");
  if (!manual) return std::nullopt;
  const auto edge = [&](const char* mode) { return Val(manual, mode, "factor") == "edge"; };
  const auto x = NumberVal(manual, "x"), y = NumberVal(manual, "y");
  if (!x || !y || !edge("xMode") || !edge("yMode")) return std::nullopt;
  ppt::ChartPlace place;
  place.x = std::clamp(*x, 0.0, 1.0);
  place.y = std::clamp(*y, 0.0, 1.0);
  if (auto w = NumberVal(manual, "w"))
    place.w = std::clamp(edge("wMode") ? *w - place.x : *w, 0.0, 1.0 - place.x);
  if (auto h = NumberVal(manual, "h"))
    place.h = std::clamp(edge("hMode") ? *h - place.y : *h, 0.0, 1.0 - place.y);
  place.inner = Val(manual, "layoutTarget", "outer") == "inner";
  return place;
}

// The first category axis and the first value axis (a scatter chart's value
// axis across is its x axis); categories sit between ticks unless the value
// axis crosses mid-category. A second value axis that groups name is their
// secondary axis (a second category axis, which such charts keep hidden, is
// drawn on the first).
void ChartReader::ReadAxes(const xml_node& plot) {
  const bool scatter = chart_->groups.front().kind == ppt::ChartKind::kScatter;
  bool category = false, value = false;
  for (auto ax : plot.children()) {
    const auto k = Local(ax);
    if (k != "valAx" && k != "catAx" && k != "dateAx" && k != "serAx") continue;
    const auto pos = Val(ax, "axPos");
    const bool across = k != "valAx" || (scatter && (pos == "b" || pos == "t"));
    bool& seen = across ? category : value;
    if (seen && !across && !scatter && !chart_->secondary_axis && ReadSecondaryAxis(ax)) continue;
    if (seen) {
      if (k != "serAx" && !Flag(ax, "delete", false))
        Loss("chart: secondary axis drawn on the primary");
      continue;
    }
    ReadAxis(ax, across ? chart_->category_axis : chart_->value_axis);
    seen = true;
    if (auto cb = Child(ax, "crossBetween"); cb && k == "valAx" && !across)
      chart_->category_axis.between = std::string_view(cb.attribute("val").as_string()) != "midCat";
  }
}

// Marks the groups that name the value axis ax as secondary and reads it as
// their axis; false when no group names it, or every group does.
bool ChartReader::ReadSecondaryAxis(const xml_node& ax) {
  const std::string id = Child(ax, "axId").attribute("val").as_string();
  std::vector<std::size_t> on;
  for (std::size_t i = 0; i < group_axes_.size() && i < chart_->groups.size(); ++i)
    if (std::find(group_axes_[i].begin(), group_axes_[i].end(), id) != group_axes_[i].end())
      on.push_back(i);
  if (id.empty() || on.empty() || on.size() == chart_->groups.size()) return false;
  ppt::ChartAxis axis;
  axis.text = chart_->value_axis.text;
  ReadAxis(ax, axis);
  chart_->secondary_axis = axis;
  for (std::size_t i : on) chart_->groups[i].secondary = true;
  return true;
}

std::shared_ptr<ppt::Chart> ChartReader::Read() {
  auto doc = src_.package.Xml(src_.part);
  auto space = doc->document_element();
  if (Local(space) != "chartSpace") return nullptr;
  chart_ = std::make_shared<ppt::Chart>();
  chart_->font = src_.font;
  // The chart's own colour map, where it gives one, over the page's.
  colors_ = src_.colors;
  for (auto a = Child(space, "clrMapOvr").first_attribute(); a; a = a.next_attribute())
    if (std::string_view(a.name()).find(':') == std::string_view::npos)
      colors_.map[a.name()] = a.value();
  for (std::size_t i = 0; i < 6; ++i)
    accents_[i] = ThemeColor(colors_, "accent" + std::to_string(i + 1));
  ReadStyle(space);
  // Axes and gridlines the file leaves unstyled: the text colour at a quarter
  // strength, three quarters of a point wide.
  {
    pugi::xml_document d;
    d.load_string("<a:solidFill><a:schemeClr val=\"tx1\"><a:tint val=\"75000\"/></a:schemeClr>"
                  "</a:solidFill>");
    if (auto c = Color(d.first_child())) frame_line_.color = *c;
  }
  // The chart's own text defaults, then each element's.
  ppt::ChartTextStyle base;
  ReadTextStyle(Child(space, "txPr"), base);
  if (!base.font.empty()) chart_->font = base.font;
  base.font.clear();
  chart_->legend_style = chart_->label_style = chart_->category_axis.text =
      chart_->value_axis.text = base;
  // A title whose text names no size or weight is 18 points and bold.
  chart_->title_style.color = base.color;
  ReadPaint(Child(space, "spPr"), chart_->area, nullptr, nullptr);
  auto chart = Child(space, "chart");
  auto plot = Child(chart, "plotArea");
  ReadPaint(Child(plot, "spPr"), chart_->plot_area, nullptr, nullptr);
  chart_->plot_place = PlaceOf(Child(plot, "layout"));
  ReadPaint(Path(chart, {"backWall", "spPr"}), chart_->back_wall, nullptr, nullptr);
  ReadPaint(Path(chart, {"sideWall", "spPr"}), chart_->side_wall, nullptr, nullptr);
  ReadPaint(Path(chart, {"floor", "spPr"}), chart_->floor, nullptr, nullptr);
  for (auto el : plot.children())
    if (Local(el).ends_with("Chart"))
      for (auto ser : el.children()) series_total_ += Local(ser) == "ser" ? 1 : 0;
  for (auto el : plot.children()) {
    const auto k = Local(el);
    if (k.ends_with("Chart")) ReadGroup(el);
  }
  if (chart_->groups.empty()) return chart_;
  ReadAxes(plot);
  // The title: its own text, else the single series' name.
  if (auto title = Child(chart, "title")) {
    std::string text = RichText(Path(title, {"tx", "rich"}));
    if (text.empty())
      if (auto cache = SourceCache(Child(title, "tx")); !cache.points.empty() && cache.points[0])
        text = *cache.points[0];
    if (text.empty()) {
      std::size_t count = 0;
      for (auto& g : chart_->groups) count += g.series.size();
      text = count == 1 ? chart_->groups.front().series.front().name : "Chart Title";
    }
    chart_->title = text;
    chart_->title_overlay = Flag(title, "overlay", false);
    chart_->title_place = PlaceOf(Child(title, "layout"));
    ReadTextStyle(Child(title, "txPr"), chart_->title_style);
    ReadTextStyle(Path(title, {"tx", "rich"}), chart_->title_style);
  }
  if (auto legend = Child(chart, "legend")) {
    chart_->legend = true;
    const auto pos = Val(legend, "legendPos", "r");
    chart_->legend_position = pos == "b"   ? ppt::LegendPosition::kBottom
                              : pos == "t" ? ppt::LegendPosition::kTop
                              : pos == "l" ? ppt::LegendPosition::kLeft
                                           : ppt::LegendPosition::kRight;
    chart_->legend_overlay = Flag(legend, "overlay", false);
    chart_->legend_place = PlaceOf(Child(legend, "layout"));
    ReadTextStyle(Child(legend, "txPr"), chart_->legend_style);
  }
  // Data labels take the text style of the first labels element that gives one.
  for (auto el : plot.children()) {
    auto tx = Path(el, {"dLbls", "txPr"});
    if (!tx) tx = Path(el, {"ser", "dLbls", "txPr"});
    if (tx) {
      ReadTextStyle(tx, chart_->label_style);
      break;
    }
  }
  return chart_;
}

}  // namespace

std::shared_ptr<ppt::Chart> ReadChart(const ChartSource& source, std::vector<std::string>& losses) {
  return ChartReader(source, losses).Read();
}

}  // namespace pptx
