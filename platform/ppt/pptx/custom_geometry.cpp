// Custom geometry with its guide formulas: the shape's outlines as the
// presentation program draws them from the file's commands.
#include "platform/ppt/pptx/custom_geometry.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/base/text.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

constexpr double kAngleUnit = 60000;  // a file's angles: 60000ths of a degree
// Converts a file angle straight to radians: 5400000 units are 90 degrees, which gives pi / 2.
constexpr double kRadPerUnit = M_PI / 180 / kAngleUnit;
constexpr double kMaxPathFraction = 1000;  // a point at most a thousand boxes out
// Counted over all the paths of one geometry together, not for each path.
constexpr std::size_t kMaxSteps = 100000;
constexpr double kMaxGuide = 1e12;  // a guide's value, bounded so every product stays finite

double Units(double radians) { return radians / kRadPerUnit; }

// The formulas' operators over their three arguments (x, y, z).
struct Operator {
  std::string_view name;
  double (*apply)(double x, double y, double z);
};
constexpr Operator kOperators[] = {
    {"val", [](double x, double, double) { return x; }},
    {"*/", [](double x, double y, double z) { return z == 0 ? 0 : x * y / z; }},
    {"+-", [](double x, double y, double z) { return x + y - z; }},
    {"+/", [](double x, double y, double z) { return z == 0 ? 0 : (x + y) / z; }},
    {"?:", [](double x, double y, double z) { return x > 0 ? y : z; }},
    {"abs", [](double x, double, double) { return std::abs(x); }},
    {"sqrt", [](double x, double, double) { return std::sqrt(std::max(0.0, x)); }},
    {"max", [](double x, double y, double) { return std::max(x, y); }},
    {"min", [](double x, double y, double) { return std::min(x, y); }},
    {"pin", [](double x, double y, double z) { return y < x ? x : y > z ? z : y; }},
    {"mod", [](double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }},
    {"at2", [](double x, double y, double) { return Units(std::atan2(y, x)); }},
    {"cat2", [](double x, double y, double z) { return x * std::cos(std::atan2(z, y)); }},
    {"sat2", [](double x, double y, double z) { return x * std::sin(std::atan2(z, y)); }},
    {"cos", [](double x, double y, double) { return x * std::cos(y * kRadPerUnit); }},
    {"sin", [](double x, double y, double) { return x * std::sin(y * kRadPerUnit); }},
    {"tan", [](double x, double y, double) { return x * std::tan(y * kRadPerUnit); }},
};

}  // namespace

// Fills in the names a formula may use before the file has defined any. Lengths stay in the unit
// of w and h; the cd names are fixed angles in file units, so "3cd4" is 270 * 60000 = 16200000.
Guides::Guides(double w, double h) {
  const double ss = std::min(w, h), ls = std::max(w, h);
  values_ = {{"w", w},
             {"h", h},
             {"l", 0},
             {"t", 0},
             {"r", w},
             {"b", h},
             {"hc", w / 2},
             {"vc", h / 2},
             {"ss", ss},
             {"ls", ls},
             {"cd2", 180 * kAngleUnit},
             {"cd4", 90 * kAngleUnit},
             {"cd8", 45 * kAngleUnit},
             {"3cd4", 270 * kAngleUnit},
             {"3cd8", 135 * kAngleUnit},
             {"5cd8", 225 * kAngleUnit},
             {"7cd8", 315 * kAngleUnit}};
  // Only these divisors exist as built-in names. For w = 200 and h = 100, "wd4" is 50, "hd4" is 25
  // and "ssd4", from the shorter side, is 25.
  for (int d : {2, 3, 4, 5, 6, 8, 10, 12, 16, 32}) {
    values_["wd" + std::to_string(d)] = w / d;
    values_["hd" + std::to_string(d)] = h / d;
    values_["ssd" + std::to_string(d)] = ss / d;
  }
}

std::optional<double> Guides::Value(std::string_view name) const {
  // Names are looked up before numbers, so a guide whose name reads as a number wins over that
  // number.
  if (auto it = values_.find(name); it != values_.end()) return it->second;
  double v = 0;
  const char* end = name.data() + name.size();
  auto [ptr, ec] = std::from_chars(name.data(), end, v);
  // The whole text must be a number: "12x" is refused. from_chars also accepts "inf" and "nan",
  // which the finiteness test turns away.
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
  return Bounded(v, kMaxGuide);
}

double Guides::Evaluate(std::string_view formula) const {
  std::vector<std::string> words = plx::Split(formula, " ");
  // Repeated spaces leave empty words, which would otherwise shift the operands out of place.
  std::erase(words, std::string());
  if (words.empty()) return 0;
  double a[3] = {0, 0, 0};
  // Missing operands and unknown names count as 0; words after the third operand are ignored.
  for (std::size_t i = 1; i < words.size() && i <= 3; ++i) a[i - 1] = Value(words[i]).value_or(0);
  const auto it = std::find_if(std::begin(kOperators), std::end(kOperators),
                               [&](const Operator& o) { return o.name == words[0]; });
  const double v = it == std::end(kOperators) ? 0 : it->apply(a[0], a[1], a[2]);
  return Bounded(v, kMaxGuide);
}

void Guides::Read(const pugi::xml_node& list) {
  for (auto gd : list.children()) {
    if (Local(gd) != "gd") continue;
    const std::string name = gd.attribute("name").as_string();
    // Stored at once, so the next formula in the list can use it. A name given again, even a
    // built-in one, replaces the earlier value.
    if (!name.empty()) values_[name] = Evaluate(gd.attribute("fmla").as_string());
  }
}

namespace {

// One path's commands, its points in the path's own units (the shape's when
// the path names no size) turned into fractions of the box.
class OutlineReader {
 public:
  // w and h are the extent of the path's own coordinate space and must be above 0, as they are
  // divided by. The guides, the result and the step counter belong to the caller and are shared
  // with the other paths.
  OutlineReader(const Guides& guides, double w, double h, ppt::CustomPath& into, std::size_t& steps)
      : guides_(guides), fw_(w), fh_(h), into_(into), steps_(steps) {}

  void Read(const pugi::xml_node& path) {
    ppt::PathOutline o;
    const std::string_view fill = path.attribute("fill").as_string("norm");
    // Any fill mode other than "none" counts simply as filled.
    o.fill = fill != "none";
    o.stroke = BoolAttr(path, "stroke", true);
    for (auto cmd : path.children()) {
      // Once the shared budget is spent, this path ends here and later ones add no outline.
      if (steps_ >= kMaxSteps) break;
      const auto kind = Local(cmd);
      std::vector<std::pair<double, double>> pts;
      for (auto pt : cmd.children())
        if (Local(pt) == "pt") pts.push_back(Point(pt));
      ppt::PathStep step;
      if (kind == "moveTo" && !pts.empty()) {
        step = {ppt::PathStep::kMove, {pts[0]}};
      } else if (kind == "lnTo" && !pts.empty()) {
        step = {ppt::PathStep::kLine, {pts[0]}};
      } else if (kind == "cubicBezTo" && pts.size() >= 3) {
        step = {ppt::PathStep::kCurve, {pts[0], pts[1], pts[2]}};
      } else if (kind == "quadBezTo" && pts.size() >= 2) {
        // The same curve as a cubic: its controls two thirds toward the quadratic's.
        const auto [qx, qy] = pts[0];
        const auto [ex, ey] = pts[1];
        const auto [sx, sy] = current_;
        step = {ppt::PathStep::kCurve,
                {{sx + (qx - sx) * 2 / 3, sy + (qy - sy) * 2 / 3},
                 {ex + (qx - ex) * 2 / 3, ey + (qy - ey) * 2 / 3},
                 pts[1]}};
      } else if (kind == "arcTo") {
        step = Arc(cmd);
      } else if (kind == "close") {
        step = {ppt::PathStep::kClose, {}};
      } else {
        // Unknown commands, and commands with too few points, add no step and use none of the
        // budget.
        continue;
      }
      o.steps.push_back(step);
      ++steps_;
    }
    if (!o.steps.empty()) into_.outlines.push_back(std::move(o));
  }

 private:
  // Coordinates may be numbers or guide names; an unknown name or a missing attribute counts as 0.
  double Number(const pugi::xml_attribute& a) const {
    return guides_.Value(a.as_string()).value_or(0);
  }
  std::pair<double, double> Point(const pugi::xml_node& pt) {
    current_ = {Bounded(Number(pt.attribute("x")) / fw_, kMaxPathFraction),
                Bounded(Number(pt.attribute("y")) / fh_, kMaxPathFraction)};
    return current_;
  }
  // An arc on from the current point; the point it ends at becomes current.
  ppt::PathStep Arc(const pugi::xml_node& cmd) {
    // Each radius is divided by its own side, so a circle in a box that is not square gets two
    // different fractions.
    const double wr = Bounded(Number(cmd.attribute("wR")) / fw_, kMaxPathFraction);
    const double hr = Bounded(Number(cmd.attribute("hR")) / fh_, kMaxPathFraction);
    // Angles are held to 16 full turns, 5760 degrees.
    const double st = Bounded(Number(cmd.attribute("stAng")) / kAngleUnit, 360 * 16);
    const double sw = Bounded(Number(cmd.attribute("swAng")) / kAngleUnit, 360 * 16);
    // The end point: the start lies on the ellipse in direction st.
    const auto param = [&](double deg) {
      const double a = deg * M_PI / 180;
      return std::atan2(wr * std::sin(a), hr * std::cos(a));
    };
    const double t0 = param(st), t1 = param(st + sw);
    // The centre is found backwards from the start point, since the command gives radii and angles
    // but no centre.
    const double cx = current_.first - wr * std::cos(t0), cy = current_.second - hr * std::sin(t0);
    current_ = {cx + wr * std::cos(t1), cy + hr * std::sin(t1)};
    return {ppt::PathStep::kArc, {{wr, hr}, {st, sw}}};
  }

  const Guides& guides_;
  double fw_, fh_;
  ppt::CustomPath& into_;
  std::size_t& steps_;
  std::pair<double, double> current_{0, 0};
};

}  // namespace

ppt::CustomPath ReadCustomGeometry(const pugi::xml_node& cust, double w, double h) {
  Guides guides(w, h);
  // Adjust values come first because the formulas in gdLst refer to them.
  guides.Read(Child(cust, "avLst"));
  guides.Read(Child(cust, "gdLst"));
  ppt::CustomPath out;
  std::size_t steps = 0;
  for (auto path : Child(cust, "pathLst").children()) {
    if (Local(path) != "path") continue;
    const double pw = Num(path.attribute("w"), kMaxEmu), ph = Num(path.attribute("h"), kMaxEmu);
    // A path of no size counts in the shape's units (a box of no extent in
    // units of one).
    const double fw = pw > 0 ? pw : std::max(1.0, w);
    const double fh = ph > 0 ? ph : std::max(1.0, h);
    // With fw = 21600, an x of 10800 becomes 0.5. A new reader for each path starts its current
    // point at the origin, while the step count carries on.
    OutlineReader(guides, fw, fh, out, steps).Read(path);
  }
  return out;
}

}  // namespace pptx
