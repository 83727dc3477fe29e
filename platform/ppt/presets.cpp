#include "platform/ppt/presets.h"

#include <algorithm>
#include <cmath>

namespace ppt {

namespace {

constexpr double kDeg = M_PI / 180;
constexpr double kTurn = 2 * M_PI;

double Adj(const Shape& s, int i, double fallback) {
  const auto& v = s.adjustments_raw().values();
  return i < static_cast<int>(v.size()) ? v[i] : fallback;
}

bool IsLineKind(const Shape& s) { return s.type_raw() == msoLine || s.is_connector_raw(); }

// The preset a shape draws: its autoshape type, a rectangle for other kinds.
int PresetType(const Shape& s) {
  const int type = s.type_raw();
  return (type == msoAutoShape || type == msoCallout || type == msoTextBox ||
          type == msoPlaceholder || type == msoPicture || type == msoLinkedPicture)
             ? s.auto_shape_type_raw()
             : msoShapeRectangle;
}

// Division as the preset formulas do it: by zero gives zero.
double Div(double a, double b) { return b == 0 ? 0 : a / b; }

// An angle in radians into [0, 2π).
double Wrap(double a) {
  a = std::fmod(a, kTurn);
  return a < 0 ? a + kTurn : a;
}

// A sweep from one angle to another, clockwise on the page, in (0, 2π].
double SweepBetween(double from, double to) {
  const double sw = Wrap(to - from);
  return sw > 0 ? sw : kTurn;
}

// Ellipse angles are directions from the centre: the parametric angle of the
// point of the ellipse (radii wr, hr) that lies in direction a.
double Parametric(double a, double wr, double hr) {
  return std::atan2(wr * std::sin(a), hr * std::cos(a));
}

PathPoint OnEllipse(double cx, double cy, double wr, double hr, double a) {
  const double t = Parametric(a, wr, hr);
  return {cx + wr * std::cos(t), cy + hr * std::sin(t)};
}

void MoveTo(cairo_t* cr, PathPoint p) { cairo_move_to(cr, p.first, p.second); }
void LineTo(cairo_t* cr, PathPoint p) { cairo_line_to(cr, p.first, p.second); }

// Continues the path from its current point along the ellipse of radii (wr,
// hr) on which that point lies in direction st, through the sweep sw
// (radians, clockwise on the page when positive).
void ArcTo(cairo_t* cr, double wr, double hr, double st, double sw) {
  double x = 0, y = 0;
  if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x, &y);
  const double t0 = Parametric(st, wr, hr);
  // The parametric sweep goes the same way and as many turns as the given one.
  double d = Parametric(st + sw, wr, hr) - t0;
  d += kTurn * std::round((sw - d) / kTurn);
  const double cx = x - wr * std::cos(t0), cy = y - hr * std::sin(t0);
  if (wr <= 0 || hr <= 0) {
    cairo_line_to(cr, cx + wr * std::cos(t0 + d), cy + hr * std::sin(t0 + d));
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, wr, hr);
  if (d >= 0)
    cairo_arc(cr, 0, 0, 1, t0, t0 + d);
  else
    cairo_arc_negative(cr, 0, 0, 1, t0, t0 + d);
  cairo_restore(cr);
}

// The point a wedge callout shows, as fractions of its box.
constexpr double kWedgeTipX = 0.29167, kWedgeTipY = 1.125;

// A box (corners rounded by r) with a wedge out of the side that faces the
// point, its base on the twelfths of that side nearest the point.
void WedgeRectCallout(cairo_t* cr, const Shape& s, double w, double h, double r) {
  const double x = Adj(s, 0, kWedgeTipX) * w, y = Adj(s, 1, kWedgeTipY) * h;
  const double dx = x - w / 2, dy = y - h / 2;
  const bool vertical = std::abs(dy) - std::abs(Div(dx * h, w)) > 0;
  const double x1 = w * (dx > 0 ? 7 : 2) / 12, x2 = w * (dx > 0 ? 10 : 5) / 12;
  const double y1 = h * (dy > 0 ? 7 : 2) / 12, y2 = h * (dy > 0 ? 10 : 5) / 12;
  const PathPoint tip{x, y};
  const PathPoint top = vertical && dy <= 0 ? tip : PathPoint{x1, 0};
  const PathPoint bottom = vertical && dy > 0 ? tip : PathPoint{x1, h};
  const PathPoint left = !vertical && dx <= 0 ? tip : PathPoint{0, y1};
  const PathPoint right = !vertical && dx > 0 ? tip : PathPoint{w, y1};
  cairo_move_to(cr, 0, r);
  ArcTo(cr, r, r, M_PI, M_PI / 2);
  for (PathPoint p : {PathPoint{x1, 0}, top, PathPoint{x2, 0}, PathPoint{w - r, 0}}) LineTo(cr, p);
  ArcTo(cr, r, r, 3 * M_PI / 2, M_PI / 2);
  for (PathPoint p : {PathPoint{w, y1}, right, PathPoint{w, y2}, PathPoint{w, h - r}})
    LineTo(cr, p);
  ArcTo(cr, r, r, 0, M_PI / 2);
  for (PathPoint p : {PathPoint{x2, h}, bottom, PathPoint{x1, h}, PathPoint{r, h}}) LineTo(cr, p);
  ArcTo(cr, r, r, M_PI / 2, M_PI / 2);
  for (PathPoint p : {PathPoint{0, y2}, left, PathPoint{0, y1}}) LineTo(cr, p);
  cairo_close_path(cr);
}

// An ellipse with a wedge whose base spans 22 degrees about the direction of the point.
void WedgeEllipseCallout(cairo_t* cr, const Shape& s, double w, double h) {
  const double x = Adj(s, 0, kWedgeTipX) * w, y = Adj(s, 1, kWedgeTipY) * h;
  const double toward = std::atan2((y - h / 2) * w, (x - w / 2) * h);
  const double st = toward + 11 * kDeg, en = toward - 11 * kDeg;
  const PathPoint from{w / 2 + w / 2 * std::cos(st), h / 2 + h / 2 * std::sin(st)};
  const PathPoint to{w / 2 + w / 2 * std::cos(en), h / 2 + h / 2 * std::sin(en)};
  const double st1 = std::atan2(from.second - h / 2, from.first - w / 2);
  const double en1 = std::atan2(to.second - h / 2, to.first - w / 2);
  cairo_move_to(cr, x, y);
  LineTo(cr, from);
  ArcTo(cr, w / 2, h / 2, st1, SweepBetween(st1, en1));
  cairo_close_path(cr);
}

// An oval and three bubbles, growing from the point toward the oval's edge.
void CloudCallout(cairo_t* cr, const Shape& s, double w, double h) {
  EllipsePath(cr, 0, 0, w, h);
  const double x = Adj(s, 0, kWedgeTipX) * w, y = Adj(s, 1, kWedgeTipY) * h;
  const auto [ex, ey] = OnEllipse(w / 2, h / 2, w / 2, h / 2, std::atan2(y - h / 2, x - w / 2));
  const double m = std::min(w, h);
  for (double k : {0.0, 0.35, 0.7}) {
    const double r = m * (0.03 + 0.05 * k);
    EllipsePath(cr, x + (ex - x) * k - r, y + (ey - y) * k - r, 2 * r, 2 * r);
  }
}

// A band between two ellipses from direction adj1 clockwise to adj2, as thick
// as adj3 of the box's shorter side.
void BlockArc(cairo_t* cr, const Shape& s, double w, double h) {
  const double st = Wrap(Adj(s, 0, 180) * kDeg), ist = Wrap(Adj(s, 1, 0) * kDeg);
  const double dr = std::min(w, h) * std::clamp(Adj(s, 2, 0.25), 0.0, 0.5);
  const double sw = SweepBetween(st, ist);
  const double iw = w / 2 - dr, ih = h / 2 - dr;
  MoveTo(cr, OnEllipse(w / 2, h / 2, w / 2, h / 2, st));
  ArcTo(cr, w / 2, h / 2, st, sw);
  LineTo(cr, OnEllipse(w / 2, h / 2, iw, ih, ist));
  ArcTo(cr, iw, ih, ist, -sw);
  cairo_close_path(cr);
}

// Where the line through p and q (points about the centre of a circle of
// radius r) crosses the circle, on the side nearer to `near`.
PathPoint CircleCrossing(PathPoint p, PathPoint q, double r, PathPoint near, double flip) {
  const double dx = q.first - p.first, dy = q.second - p.second;
  const double d2 = dx * dx + dy * dy;
  const double cross = p.first * q.second - q.first * p.second;
  const double del = std::sqrt(std::max(r * r * d2 - cross * cross, 0.0));
  const double x1 = Div(cross * dy + flip * dx * del, d2),
               x2 = Div(cross * dy - flip * dx * del, d2);
  const double y1 = Div(-cross * dx + std::abs(dy) * del, d2),
               y2 = Div(-cross * dx - std::abs(dy) * del, d2);
  const bool first = std::hypot(near.first - x2, near.second - y2) -
                         std::hypot(near.first - x1, near.second - y1) >
                     0;
  return first ? PathPoint{x1, y1} : PathPoint{x2, y2};
}

// A curved band from direction adj4 round to direction adj3, ending in an
// arrowhead whose tip lies adj2 further on. adj1 is the band's thickness and
// adj5 the head's half width, both of the box's shorter side.
void CircularArrow(cairo_t* cr, const Shape& s, double w, double h) {
  const double ss = std::min(w, h), hc = w / 2, vc = h / 2;
  const double a5 = std::clamp(Adj(s, 4, 0.125), 0.0, 0.25);
  const double a1 = std::clamp(Adj(s, 0, 0.125), 0.0, 2 * a5);
  const double en = std::clamp(Wrap(Adj(s, 2, -19.03865) * kDeg), kDeg / 60000, kTurn);
  const double st = Wrap(Adj(s, 3, 180) * kDeg);
  const double th = ss * a1, thh = ss * a5, th2 = th / 2;
  const double rw1 = w / 2 + th2 - thh, rh1 = h / 2 + th2 - thh;  // outer edge
  const double rw2 = rw1 - th, rh2 = rh1 - th;                    // inner edge
  const double rw3 = rw2 + th2, rh3 = rh2 + th2;                  // middle
  const auto [xH, yH] = OnEllipse(hc, vc, rw3, rh3, en);
  const double dxH = xH - hc, dyH = yH - vc;
  // The head may not turn past the tangent from its base to the inner edge.
  const double rI = std::min(rw2, rh2);
  const double u4 = dxH * dxH - rI * rI, u5 = dyH * dyH - rI * rI;
  const double u9 = std::sqrt(std::max(1 - Div(Div(u4 * u5, dxH * dxH), dyH * dyH), 0.0));
  double u13 = std::atan2(Div(1 + u9, Div(Div(u4, dxH), dyH)), 1);
  if (u13 <= 0) u13 += kTurn;
  double u18 = u13 - en;
  if (u18 <= 0) u18 += kTurn;
  const double max_angle = std::abs(u18 - M_PI > 0 ? u18 - kTurn : u18);
  const double pt = en + std::clamp(Adj(s, 1, 19.03865) * kDeg, 0.0, max_angle);
  const PathPoint tip = OnEllipse(hc, vc, rw3, rh3, pt);
  const PathPoint start = OnEllipse(hc, vc, rw1, rh1, st);
  const PathPoint g{xH + thh * std::cos(pt), yH + thh * std::sin(pt)};
  const PathPoint b{xH - thh * std::cos(pt), yH - thh * std::sin(pt)};
  // Where the head's base meets the outer and inner edges, found on circles
  // the edges are scaled to.
  const double rO = std::min(rw1, rh1);
  auto onto = [&](PathPoint p, double r, double rw, double rh) {
    return PathPoint{(p.first - hc) * Div(r, rw), (p.second - vc) * Div(r, rh)};
  };
  const PathPoint bo = onto(b, rO, rw1, rh1), go = onto(g, rO, rw1, rh1);
  const PathPoint bi = onto(b, rI, rw2, rh2), gi = onto(g, rI, rw2, rh2);
  const double flip = go.second - bo.second < 0 ? -1 : 1;
  const PathPoint fo = CircleCrossing(bo, go, rO, go, flip);
  const PathPoint co = CircleCrossing(bi, gi, rI, bi, flip);
  const double sdxF = fo.first * Div(rw1, rO), sdyF = fo.second * Div(rh1, rO);
  const double sdxC = co.first * Div(rw2, rI), sdyC = co.second * Div(rh2, rI);
  const PathPoint f{hc + sdxF, vc + sdyF}, c{hc + sdxC, vc + sdyC};
  // A head no wider than the band starts at the band's edges.
  const bool wide = std::hypot(f.first - c.first, f.second - c.second) / 2 - thh > 0;
  double ist = std::atan2(sdyC, sdxC);
  if (ist <= 0) ist += kTurn;
  double isw = st - ist;
  if (isw > 0) isw -= kTurn;
  double en2 = std::atan2(sdyF, sdxF);
  if (en2 <= 0) en2 += kTurn;
  double sw = en2 - st;
  if (sw <= 0) sw += kTurn;
  for (double v : {f.first, f.second, c.first, c.second, tip.first, tip.second, sw, isw})
    if (!std::isfinite(v)) return;
  MoveTo(cr, start);
  ArcTo(cr, rw1, rh1, st, sw);
  LineTo(cr, wide ? f : g);
  LineTo(cr, tip);
  LineTo(cr, wide ? c : b);
  LineTo(cr, c);
  ArcTo(cr, rw2, rh2, ist, isw);
  cairo_close_path(cr);
}

// The chain of an elbow connector, begin to end: one bend without
// adjustments (the first leg along y when flipped both ways, a level line
// when flat), two to four bends through its adjustments (a1 and a3 across,
// a2 down), nothing for any other count.
std::vector<PathPoint> ElbowChain(const Shape& s, double w, double h) {
  const auto& a = s.adjustments_raw().values();
  switch (a.size()) {
    case 0:
      if (h == 0) return {{0, 0}, {w, h}};
      if (s.hflip_geom() && s.vflip_geom()) return {{0, 0}, {0, h}, {w, h}};
      return {{0, 0}, {w, 0}, {w, h}};
    case 1:
      return {{0, 0}, {a[0] * w, 0}, {a[0] * w, h}, {w, h}};
    case 2:
      return {{0, 0}, {a[0] * w, 0}, {a[0] * w, a[1] * h}, {w, a[1] * h}, {w, h}};
    case 3:
      return {{0, 0},        {a[0] * w, 0}, {a[0] * w, a[1] * h}, {a[2] * w, a[1] * h},
              {a[2] * w, h}, {w, h}};
    default:
      return {};
  }
}

}  // namespace

void Polygon(cairo_t* cr, std::initializer_list<PathPoint> pts) {
  bool first = true;
  for (auto [x, y] : pts) {
    if (first)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

void StarPath(cairo_t* cr, double w, double h, int points, double inner) {
  for (int i = 0; i < points * 2; ++i) {
    const double a = -M_PI / 2 + i * M_PI / points;
    const double r = (i % 2) ? inner : 1.0;
    const double x = w / 2 + std::cos(a) * r * w / 2, y = h / 2 + std::sin(a) * r * h / 2;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

void EllipsePath(cairo_t* cr, double x, double y, double w, double h) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, x + w / 2, y + h / 2);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

void OutlinePath(cairo_t* cr, const PathOutline& o, double w, double h) {
  for (const PathStep& step : o.steps) {
    const auto [x, y] = step.p[0];
    switch (step.kind) {
      case PathStep::kMove:
        cairo_move_to(cr, x * w, y * h);
        break;
      case PathStep::kLine:
        cairo_line_to(cr, x * w, y * h);
        break;
      case PathStep::kCurve:
        cairo_curve_to(cr, x * w, y * h, step.p[1].first * w, step.p[1].second * h,
                       step.p[2].first * w, step.p[2].second * h);
        break;
      case PathStep::kArc:
        ArcTo(cr, x * w, y * h, step.p[1].first * kDeg, step.p[1].second * kDeg);
        break;
      case PathStep::kClose:
        cairo_close_path(cr);
        break;
    }
  }
}

std::vector<PathPoint> LinePoints(const Shape& s, double w, double h) {
  switch (s.is_connector_raw() ? s.connector_type_raw() : msoConnectorStraight) {
    case msoConnectorElbow:
      return ElbowChain(s, w, h);
    case msoConnectorCurve:
      return {{0, 0}, {w / 2, 0}, {w / 2, h}, {w, h}};
    default:
      return {{0, 0}, {w, h}};
  }
}

bool StrokesBody(const Shape& s) {
  const int t = PresetType(s);
  return !IsLineCallout(t) || LineCalloutHasBorder(t);
}

bool LeaderPath(cairo_t* cr, const Shape& s, double w, double h) {
  const int t = PresetType(s);
  const auto& v = s.adjustments_raw().values();
  if (!IsLineCallout(t) || v.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    if (i == 0)
      cairo_move_to(cr, v[0] * w, v[1] * h);
    else
      cairo_line_to(cr, v[i] * w, v[i + 1] * h);
  }
  if (LineCalloutHasAccentBar(t)) {
    cairo_move_to(cr, v[0] * w, 0);
    cairo_line_to(cr, v[0] * w, h);
  }
  return true;
}

bool PresetPath(cairo_t* cr, const Shape& s, double w, double h) {
  const double m = std::min(w, h);
  if (!s.Path.empty()) {
    for (const PathOutline& o : s.Path.outlines) OutlinePath(cr, o, w, h);
    return true;
  }
  if (IsLineKind(s)) {
    const auto pts = LinePoints(s, w, h);
    if (pts.empty()) return false;
    MoveTo(cr, pts[0]);
    if (s.is_connector_raw() && s.connector_type_raw() == msoConnectorCurve) {
      cairo_curve_to(cr, pts[1].first, pts[1].second, pts[2].first, pts[2].second, pts[3].first,
                     pts[3].second);
      return false;
    }
    for (std::size_t i = 1; i < pts.size(); ++i) LineTo(cr, pts[i]);
    return false;
  }
  const int t = PresetType(s);
  switch (t) {
    case msoShapeRoundedRectangle:
    case msoShapeFlowchartAlternateProcess: {
      const double r = std::clamp(Adj(s, 0, 0.16667), 0.0, 0.5) * m;
      cairo_new_sub_path(cr);
      cairo_arc(cr, w - r, r, r, -M_PI / 2, 0);
      cairo_arc(cr, w - r, h - r, r, 0, M_PI / 2);
      cairo_arc(cr, r, h - r, r, M_PI / 2, M_PI);
      cairo_arc(cr, r, r, r, M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      return true;
    }
    case msoShapeOval:
    case msoShapeFlowchartConnector:
      EllipsePath(cr, 0, 0, w, h);
      return true;
    case msoShapeIsoscelesTriangle:
      Polygon(cr, {{Adj(s, 0, 0.5) * w, 0}, {w, h}, {0, h}});
      return true;
    case msoShapeRightTriangle:
      Polygon(cr, {{0, 0}, {w, h}, {0, h}});
      return true;
    case msoShapeDiamond:
    case msoShapeFlowchartDecision:
      Polygon(cr, {{w / 2, 0}, {w, h / 2}, {w / 2, h}, {0, h / 2}});
      return true;
    case msoShapeParallelogram:
    case msoShapeFlowchartData: {
      const double a = Adj(s, 0, 0.25) * w;
      Polygon(cr, {{a, 0}, {w, 0}, {w - a, h}, {0, h}});
      return true;
    }
    case msoShapeTrapezoid: {
      const double a = Adj(s, 0, 0.25) * w;
      Polygon(cr, {{a, 0}, {w - a, 0}, {w, h}, {0, h}});
      return true;
    }
    case msoShapeHexagon: {
      const double a = Adj(s, 0, 0.25) * w;
      Polygon(cr, {{a, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {a, h}, {0, h / 2}});
      return true;
    }
    case msoShapeOctagon: {
      const double a = Adj(s, 0, 0.29) * m;
      Polygon(cr, {{a, 0}, {w - a, 0}, {w, a}, {w, h - a}, {w - a, h}, {a, h}, {0, h - a}, {0, a}});
      return true;
    }
    case msoShapeRegularPentagon:
      Polygon(cr, {{w / 2, 0}, {w, h * 0.382}, {w * 0.809, h}, {w * 0.191, h}, {0, h * 0.382}});
      return true;
    case msoShapePentagon: {
      const double a = std::min(Adj(s, 0, 0.5) * h, w);
      Polygon(cr, {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}});
      return true;
    }
    case msoShapeChevron: {
      const double a = std::min(Adj(s, 0, 0.5) * h, w / 2);
      Polygon(cr, {{0, 0}, {w - a, 0}, {w, h / 2}, {w - a, h}, {0, h}, {a, h / 2}});
      return true;
    }
    case msoShapeCross: {
      const double a = Adj(s, 0, 0.25) * m;
      Polygon(cr, {{a, 0},
                   {w - a, 0},
                   {w - a, a},
                   {w, a},
                   {w, h - a},
                   {w - a, h - a},
                   {w - a, h},
                   {a, h},
                   {a, h - a},
                   {0, h - a},
                   {0, a},
                   {a, a}});
      return true;
    }
    case msoShapeRightArrow:
    case msoShapeLeftArrow:
    case msoShapeUpArrow:
    case msoShapeDownArrow:
    case msoShapeStripedRightArrow:
    case msoShapeNotchedRightArrow: {
      // Drawn pointing right in a box turned to the arrow's direction.
      const bool vertical = t == msoShapeUpArrow || t == msoShapeDownArrow;
      const double L = vertical ? h : w, T = vertical ? w : h;
      const double shaft = std::clamp(Adj(s, 0, 0.5), 0.0, 1.0) * T;
      const double head = std::min(std::clamp(Adj(s, 1, 0.5), 0.0, 1.0) * T, L);
      const double y0 = (T - shaft) / 2, y1 = (T + shaft) / 2;
      cairo_save(cr);
      if (t == msoShapeLeftArrow) {
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
      }
      if (t == msoShapeDownArrow) {
        cairo_matrix_t mtx = {0, 1, 1, 0, 0, 0};
        cairo_transform(cr, &mtx);
      }
      if (t == msoShapeUpArrow) {
        cairo_matrix_t mtx = {0, -1, 1, 0, 0, h};
        cairo_transform(cr, &mtx);
      }
      const double notch = t == msoShapeNotchedRightArrow ? head / 2 : 0;
      Polygon(cr, {{0, y0},
                   {L - head, y0},
                   {L - head, 0},
                   {L, T / 2},
                   {L - head, T},
                   {L - head, y1},
                   {0, y1},
                   {notch, T / 2}});
      cairo_restore(cr);
      return true;
    }
    case msoShapeLeftRightArrow:
    case msoShapeUpDownArrow: {
      const bool vertical = t == msoShapeUpDownArrow;
      const double L = vertical ? h : w, T = vertical ? w : h;
      const double shaft = std::clamp(Adj(s, 0, 0.5), 0.0, 1.0) * T;
      const double head = std::min(std::clamp(Adj(s, 1, 0.5), 0.0, 1.0) * T, L / 2);
      const double y0 = (T - shaft) / 2, y1 = (T + shaft) / 2;
      cairo_save(cr);
      if (vertical) {
        cairo_matrix_t mtx = {0, 1, 1, 0, 0, 0};
        cairo_transform(cr, &mtx);
      }
      Polygon(cr, {{0, T / 2},
                   {head, 0},
                   {head, y0},
                   {L - head, y0},
                   {L - head, 0},
                   {L, T / 2},
                   {L - head, T},
                   {L - head, y1},
                   {head, y1},
                   {head, T}});
      cairo_restore(cr);
      return true;
    }
    case msoShape4pointStar:
      StarPath(cr, w, h, 4, 0.38);
      return true;
    case msoShape5pointStar:
      StarPath(cr, w, h, 5, 0.382);
      return true;
    case msoShape8pointStar:
      StarPath(cr, w, h, 8, 0.75);
      return true;
    case msoShape16pointStar:
      StarPath(cr, w, h, 16, 0.75);
      return true;
    case msoShape24pointStar:
      StarPath(cr, w, h, 24, 0.75);
      return true;
    case msoShape32pointStar:
      StarPath(cr, w, h, 32, 0.75);
      return true;
    case msoShapeRectangularCallout:
      WedgeRectCallout(cr, s, w, h, 0);
      return true;
    case msoShapeRoundedRectangularCallout:
      WedgeRectCallout(cr, s, w, h, std::clamp(Adj(s, 2, 0.16667), 0.0, 0.5) * m);
      return true;
    case msoShapeOvalCallout:
      WedgeEllipseCallout(cr, s, w, h);
      return true;
    case msoShapeCloudCallout:
      CloudCallout(cr, s, w, h);
      return true;
    case msoShapeBlockArc:
      BlockArc(cr, s, w, h);
      return true;
    case msoShapeCircularArrow:
      CircularArrow(cr, s, w, h);
      return true;
    case msoShapeArc: {
      const double st = Adj(s, 0, -90) * kDeg;
      MoveTo(cr, OnEllipse(w / 2, h / 2, w / 2, h / 2, st));
      ArcTo(cr, w / 2, h / 2, st, SweepBetween(st, Adj(s, 1, 0) * kDeg));
      return false;
    }
    default:
      if (auto closed = MorePresetPath(cr, &s, t, w, h)) return *closed;
      // Line callouts' bodies and every preset not drawn from its geometry.
      cairo_rectangle(cr, 0, 0, w, h);
      return true;
  }
}

}  // namespace ppt
