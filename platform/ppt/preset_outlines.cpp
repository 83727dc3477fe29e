// Outlines of the presets beyond the basic shapes: flowchart symbols, solids,
// brackets and braces, snipped and rounded rectangles, pies and chords,
// frames, regular polygons, more stars, waves, seals and arrow callouts. Each
// follows its preset's geometry at the file's adjustments (fractions as the
// model keeps them), simplified where its inner lines carry no fill.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/ppt/presets.h"
#include "platform/ppt/render.h"

namespace ppt {

namespace {

double Adj(const Shape& s, int i, double fallback) {
  const auto& v = s.adjustments_raw().values();
  return i < static_cast<int>(v.size()) ? v[i] : fallback;
}

// An elliptical arc about (cx, cy) from angle a0 to a1 (radians, clockwise on
// the page when a1 > a0), joined to the current point.
void EllipseArc(cairo_t* cr, double cx, double cy, double rx, double ry, double a0, double a1) {
  if (rx <= 0 || ry <= 0) {
    cairo_line_to(cr, cx + rx * std::cos(a1), cy + ry * std::sin(a1));
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  if (a1 >= a0)
    cairo_arc(cr, 0, 0, 1, a0, a1);
  else
    cairo_arc_negative(cr, 0, 0, 1, a0, a1);
  cairo_restore(cr);
}

// A polygon of points given in a square of `unit` units, scaled to the box.
void UnitPolygon(cairo_t* cr, double w, double h, double unit,
                 std::initializer_list<PathPoint> pts) {
  bool first = true;
  for (auto [x, y] : pts) {
    if (first)
      cairo_move_to(cr, x * w / unit, y * h / unit);
    else
      cairo_line_to(cr, x * w / unit, y * h / unit);
    first = false;
  }
  cairo_close_path(cr);
}

void RegularPolygon(cairo_t* cr, double w, double h, int sides) {
  for (int i = 0; i < sides; ++i) {
    const double a = -M_PI / 2 + (i + (sides % 2 ? 0 : 0.5)) * 2 * M_PI / sides;
    const double x = w / 2 + std::cos(a) * w / 2, y = h / 2 + std::sin(a) * h / 2;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
}

// A box with its corners cut (snip) or rounded (round) by r; which corners
// in the order top-left, top-right, bottom-right, bottom-left.
void CornerBox(cairo_t* cr, double w, double h, double r, const bool (&which)[4], bool round) {
  const double rs[4] = {which[0] ? r : 0, which[1] ? r : 0, which[2] ? r : 0, which[3] ? r : 0};
  cairo_move_to(cr, rs[0], 0);
  cairo_line_to(cr, w - rs[1], 0);
  if (round)
    EllipseArc(cr, w - rs[1], rs[1], rs[1], rs[1], -M_PI / 2, 0);
  else
    cairo_line_to(cr, w, rs[1]);
  cairo_line_to(cr, w, h - rs[2]);
  if (round)
    EllipseArc(cr, w - rs[2], h - rs[2], rs[2], rs[2], 0, M_PI / 2);
  else
    cairo_line_to(cr, w - rs[2], h);
  cairo_line_to(cr, rs[3], h);
  if (round)
    EllipseArc(cr, rs[3], h - rs[3], rs[3], rs[3], M_PI / 2, M_PI);
  else
    cairo_line_to(cr, 0, h - rs[3]);
  cairo_line_to(cr, 0, rs[0]);
  if (round) EllipseArc(cr, rs[0], rs[0], rs[0], rs[0], M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A cylinder standing up (can) whose top ellipse is ry high on each side of
// its rim; the rim is a closed outline of its own so that it is stroked.
void Cylinder(cairo_t* cr, double w, double h, double ry) {
  cairo_move_to(cr, 0, ry);
  cairo_line_to(cr, 0, h - ry);
  EllipseArc(cr, w / 2, h - ry, w / 2, ry, M_PI, 0);
  cairo_line_to(cr, w, ry);
  EllipseArc(cr, w / 2, ry, w / 2, ry, 0, -M_PI);
  cairo_close_path(cr);
  cairo_new_sub_path(cr);
  EllipseArc(cr, w / 2, ry, w / 2, ry, 0, 2 * M_PI);
  cairo_close_path(cr);
}

// The wave's edges: the top from left to right, the bottom back parallel to it.
void Wave(cairo_t* cr, double w, double h, double a, bool twice) {
  const double dy = a * 10 / 3;
  cairo_move_to(cr, 0, a);
  if (twice) {
    cairo_curve_to(cr, w / 6, a - dy, w / 3, a + dy, w / 2, a);
    cairo_curve_to(cr, 2 * w / 3, a - dy, 5 * w / 6, a + dy, w, a);
  } else {
    cairo_curve_to(cr, w / 3, a - dy, 2 * w / 3, a + dy, w, a);
  }
  cairo_line_to(cr, w, h - a);
  if (twice) {
    cairo_curve_to(cr, 5 * w / 6, h - a + dy, 2 * w / 3, h - a - dy, w / 2, h - a);
    cairo_curve_to(cr, w / 3, h - a + dy, w / 6, h - a - dy, 0, h - a);
  } else {
    cairo_curve_to(cr, 2 * w / 3, h - a + dy, w / 3, h - a - dy, 0, h - a);
  }
  cairo_close_path(cr);
}

// A box with an arrow out of its right side, drawn in a box turned to the
// callout's direction (L along the arrow, T across it).
void ArrowCallout(cairo_t* cr, const Shape& s, double L, double T) {
  const double ss = std::min(L, T);
  const double shaft = Adj(s, 0, 0.25) * ss, head = Adj(s, 1, 0.25) * ss,
               len = Adj(s, 2, 0.25) * ss;
  const double body = Adj(s, 3, 0.64977) * L, c = T / 2;
  UnitPolygon(cr, 1, 1, 1,
              {{0, 0},
               {body, 0},
               {body, c - shaft / 2},
               {L - len, c - shaft / 2},
               {L - len, c - head},
               {L, c},
               {L - len, c + head},
               {L - len, c + shaft / 2},
               {body, c + shaft / 2},
               {body, T},
               {0, T}});
}

// Turns the drawing so that an outline drawn facing right faces left, down
// or up (drawn for down and up in a box h wide and w tall).
enum class Facing { kRight, kLeft, kDown, kUp };
// Which way preset t faces among a family's left, down and up members.
Facing FacingOf(int t, int left, int down, int up) {
  return t == left   ? Facing::kLeft
         : t == down ? Facing::kDown
         : t == up   ? Facing::kUp
                     : Facing::kRight;
}
void Face(cairo_t* cr, double w, double h, Facing f) {
  if (f == Facing::kLeft) {
    cairo_translate(cr, w, 0);
    cairo_scale(cr, -1, 1);
  } else if (f == Facing::kDown) {
    cairo_matrix_t m = {0, 1, 1, 0, 0, 0};
    cairo_transform(cr, &m);
  } else if (f == Facing::kUp) {
    cairo_matrix_t m = {0, -1, 1, 0, 0, h};
    cairo_transform(cr, &m);
  }
}

// A closed outline through the points.
void PointsPath(cairo_t* cr, const std::vector<PathPoint>& pts) {
  for (std::size_t i = 0; i < pts.size(); ++i)
    (i ? cairo_line_to : cairo_move_to)(cr, pts[i].first, pts[i].second);
  cairo_close_path(cr);
}

// A box with arrows out of its sides: left and right (across), up and down
// (along), or all four; the box takes `body` of the width or height it
// shares with arrows.
void ArrowsCallout(cairo_t* cr, const Shape& s, double w, double h, bool across, bool along,
                   double fallback) {
  const double ss = std::min(w, h);
  const double sh = std::clamp(Adj(s, 0, fallback), 0.0, 1.0) * ss / 2,
               hd = std::clamp(Adj(s, 1, fallback), 0.0, 0.5) * ss,
               len = std::clamp(Adj(s, 2, fallback), 0.0, 0.5) * ss,
               body = std::clamp(Adj(s, 3, 0.48123), 0.0, 1.0);
  const double xl = across ? (w - w * body) / 2 : 0, xr = w - xl;
  const double yt = along ? (h - h * body) / 2 : 0, yb = h - yt;
  const double cx = w / 2, cy = h / 2;
  std::vector<PathPoint> p = {{xl, yt}};
  if (along)
    p.insert(p.end(), {{cx - sh, yt},
                       {cx - sh, len},
                       {cx - hd, len},
                       {cx, 0},
                       {cx + hd, len},
                       {cx + sh, len},
                       {cx + sh, yt}});
  p.push_back({xr, yt});
  if (across)
    p.insert(p.end(), {{xr, cy - sh},
                       {w - len, cy - sh},
                       {w - len, cy - hd},
                       {w, cy},
                       {w - len, cy + hd},
                       {w - len, cy + sh},
                       {xr, cy + sh}});
  p.push_back({xr, yb});
  if (along)
    p.insert(p.end(), {{cx + sh, yb},
                       {cx + sh, h - len},
                       {cx + hd, h - len},
                       {cx, h},
                       {cx - hd, h - len},
                       {cx - sh, h - len},
                       {cx - sh, yb}});
  p.push_back({xl, yb});
  if (across)
    p.insert(p.end(), {{xl, cy + sh},
                       {len, cy + sh},
                       {len, cy + hd},
                       {0, cy},
                       {len, cy - hd},
                       {len, cy - sh},
                       {xl, cy - sh}});
  PointsPath(cr, p);
}

// A band along the left of a w x h box from its top right, round through its
// left side, into a head at the bottom right pointing right (the other
// curved arrows are this one mirrored or turned).
void CurvedRightArrow(cairo_t* cr, const Shape& s, double w, double h) {
  const double ss = std::min(w, h);
  const double a2 = std::clamp(Adj(s, 1, 0.5), 0.0, 1.0);
  const double aw = a2 * ss, th = std::clamp(Adj(s, 0, 0.25), 0.0, a2) * ss;
  const double ah = std::clamp(Adj(s, 2, 0.25), 0.0, 1.0) * std::min(ss, w * 0.9);
  // The band's outer and inner edges: half ellipses about the right side.
  const double ryo = std::max((h - aw / 2 + th / 2) / 2, 0.0);
  const double ryi = std::max((h - aw / 2 - th / 2 - th) / 2, 0.0), cyi = th + ryi;
  const double rxo = w, rxi = std::max(w - th, 0.0);
  const double end_o = std::acos(std::clamp(-ah / rxo, -1.0, 1.0));
  const double end_i = rxi > 0 ? std::acos(std::clamp(-ah / rxi, -1.0, 1.0)) : M_PI / 2;
  cairo_move_to(cr, w, 0);
  EllipseArc(cr, w, ryo, rxo, ryo, 1.5 * M_PI, end_o);
  cairo_line_to(cr, w - ah, h);
  cairo_line_to(cr, w, h - aw / 2);
  cairo_line_to(cr, w - ah, h - aw);
  cairo_line_to(cr, w + rxi * std::cos(end_i), cyi + ryi * std::sin(end_i));
  EllipseArc(cr, w, cyi, rxi, ryi, end_i, 1.5 * M_PI);
  cairo_close_path(cr);
}

// A ribbon with its tails at the top and its middle panel hanging below them
// (a "down" ribbon; the "up" one is it upside down). A curved ribbon sags
// by `sag` at its middle, its ends level with a straight one's.
void DownRibbon(cairo_t* cr, const Shape& s, double w, double h, double fold_share, double sag) {
  h -= sag;
  const double dy = std::clamp(Adj(s, 0, fold_share), 0.0, 0.5) * h;
  const double mid = std::clamp(Adj(s, 1, 0.5), 0.25, 0.75) * w;
  const double xl = (w - mid) / 2, xr = (w + mid) / 2, fold = w / 32, notch = w / 8;
  const double tail = h - dy;
  const std::vector<PathPoint> outline = {{0, 0},
                                          {xl + fold, 0},
                                          {xl + fold, dy},
                                          {xr - fold, dy},
                                          {xr - fold, 0},
                                          {w, 0},
                                          {w - notch, tail / 2},
                                          {w, tail},
                                          {xr, tail},
                                          {xr, h},
                                          {xl, h},
                                          {xl, tail},
                                          {0, tail},
                                          {notch, tail / 2}};
  if (sag <= 0) {
    PointsPath(cr, outline);
    return;
  }
  // Each edge in short steps, every point lowered along the sag's parabola.
  std::vector<PathPoint> bent;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const auto [x0, y0] = outline[i];
    const auto [x1, y1] = outline[(i + 1) % outline.size()];
    for (int k = 0; k < 16; ++k) {
      const double x = x0 + (x1 - x0) * k / 16, y = y0 + (y1 - y0) * k / 16;
      const double u = w > 0 ? 2 * x / w - 1 : 0;
      bent.push_back({x, y + sag * (1 - u * u)});
    }
  }
  PointsPath(cr, bent);
}

// A bracket or brace down the left of a box w wide (mirrored for the right).
void LeftBracket(cairo_t* cr, double x0, double w, double h, double r) {
  cairo_move_to(cr, x0 + w, 0);
  EllipseArc(cr, x0 + w, r, w, r, -M_PI / 2, -M_PI);
  cairo_line_to(cr, x0, h - r);
  EllipseArc(cr, x0 + w, h - r, w, r, M_PI, M_PI / 2);
}
void LeftBrace(cairo_t* cr, double x0, double w, double h, double r, double mid) {
  const double hw = w / 2;
  cairo_move_to(cr, x0 + w, 0);
  EllipseArc(cr, x0 + w, r, hw, r, -M_PI / 2, -M_PI);
  cairo_line_to(cr, x0 + hw, mid - r);
  EllipseArc(cr, x0, mid - r, hw, r, 0, M_PI / 2);
  EllipseArc(cr, x0, mid + r, hw, r, -M_PI / 2, 0);
  cairo_line_to(cr, x0 + hw, h - r);
  EllipseArc(cr, x0 + w, h - r, hw, r, M_PI, M_PI / 2);
}

}  // namespace

bool IsPresetDrawn(int t) {
  switch (t) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 20:
    case 25:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 38:
    case 49:
    case 50:
    case 51:
    case 52:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 73:
    case 91:
    case 92:
    case 93:
    case 94:
    case 95:
    case 96:
    case 105:
    case 106:
    case 107:
    case 108:
      return true;
    default:
      return (t >= 109 && t <= 124) || t == msoShapeActionButtonCustom || (t >= 126 && t <= 136) ||
             MorePresetPath(nullptr, nullptr, t, 0, 0).has_value();
  }
}

std::optional<bool> MorePresetPath(cairo_t* cr, const Shape* shape, int t, double w, double h) {
  // Asked without a surface: only whether the preset has an outline here.
  const bool ask = cr == nullptr || shape == nullptr;
  const double ss = std::min(w, h);
  auto adj = [&](int i, double d) { return ask ? d : Adj(*shape, i, d); };
  switch (t) {
    case 65:
    case 66:
    case 125:  // predefined process, internal storage, action buttons: a box
      if (ask) return true;
      cairo_rectangle(cr, 0, 0, w, h);
      return true;
    case 67:
    case 68:  // document, multidocument: a wavy bottom edge
      if (ask) return true;
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, w, 0);
      cairo_line_to(cr, w, h * 17322 / 21600);
      cairo_curve_to(cr, w / 2, h * 17322 / 21600, w / 2, h * 23922 / 21600, 0, h * 20172 / 21600);
      cairo_close_path(cr);
      return true;
    case 69: {  // terminator
      if (ask) return true;
      const double rx = w * 3475 / 21600;
      cairo_move_to(cr, rx, 0);
      cairo_line_to(cr, w - rx, 0);
      EllipseArc(cr, w - rx, h / 2, rx, h / 2, -M_PI / 2, M_PI / 2);
      cairo_line_to(cr, rx, h);
      EllipseArc(cr, rx, h / 2, rx, h / 2, M_PI / 2, 3 * M_PI / 2);
      cairo_close_path(cr);
      return true;
    }
    case 70:  // preparation
      if (!ask) UnitPolygon(cr, w, h, 5, {{1, 0}, {4, 0}, {5, 2.5}, {4, 5}, {1, 5}, {0, 2.5}});
      return true;
    case 71:  // manual input
      if (!ask) UnitPolygon(cr, w, h, 5, {{0, 1}, {5, 0}, {5, 5}, {0, 5}});
      return true;
    case 72:  // manual operation
      if (!ask) UnitPolygon(cr, w, h, 5, {{0, 0}, {5, 0}, {4, 5}, {1, 5}});
      return true;
    case 74:  // off-page connector
      if (!ask) UnitPolygon(cr, w, h, 5, {{0, 0}, {5, 0}, {5, 4}, {2.5, 5}, {0, 4}});
      return true;
    case 75:  // punched card
      if (!ask) UnitPolygon(cr, w, h, 5, {{1, 0}, {5, 0}, {5, 5}, {0, 5}, {0, 1}});
      return true;
    case 76:  // punched tape
      if (!ask) Wave(cr, w, h, h / 10, true);
      return true;
    case 23: {  // sun: a disc inset by the adjustment, and eight rays about it
      if (ask) return true;
      const double a = std::clamp(adj(0, 0.25), 0.125, 0.46875);
      cairo_new_sub_path(cr);
      EllipseArc(cr, w / 2, h / 2, w * (0.5 - a), h * (0.5 - a), 0, 2 * M_PI);
      cairo_close_path(cr);
      // Each ray a triangle from a base just off the disc to the box's edge.
      const double base = 0.5 - a * 0.6, half = M_PI / 16;
      for (int k = 0; k < 8; ++k) {
        const double t = k * M_PI / 4;
        const auto at = [&](double r, double angle) {
          return PathPoint{w / 2 + std::cos(angle) * r * w, h / 2 + std::sin(angle) * r * h};
        };
        const PathPoint tip = at(0.5, t), p1 = at(base, t - half), p2 = at(base, t + half);
        cairo_move_to(cr, p1.first, p1.second);
        cairo_line_to(cr, tip.first, tip.second);
        cairo_line_to(cr, p2.first, p2.second);
        cairo_close_path(cr);
      }
      return true;
    }
    case 44: {  // bent-up arrow: a shaft along the bottom bending up into a head at the right
      if (ask) return true;
      const double shaft = ss * std::clamp(adj(0, 0.25), 0.0, 0.5);
      const double head_half = ss * std::clamp(adj(1, 0.25), 0.0, 0.5);
      const double head = ss * std::clamp(adj(2, 0.25), 0.0, 0.5);
      const double x3 = w - head_half, x2 = x3 - shaft / 2, x4 = x3 + shaft / 2;
      Polygon(cr, {{0, h - shaft},
                   {x2, h - shaft},
                   {x2, head},
                   {w - 2 * head_half, head},
                   {x3, 0},
                   {w, head},
                   {x4, head},
                   {x4, h},
                   {0, h}});
      return true;
    }
    case 43: {  // left-up arrow: heads at the left and at the top, the shafts meeting bottom right
      if (ask) return true;
      const double shaft = ss * std::clamp(adj(0, 0.25), 0.0, 0.5);
      const double head_half = ss * std::clamp(adj(1, 0.25), 0.0, 0.5);
      const double head = ss * std::clamp(adj(2, 0.25), 0.0, 0.5);
      const double x3 = w - head_half, y3 = h - head_half;
      const double x2 = x3 - shaft / 2, x4 = x3 + shaft / 2, y2 = y3 - shaft / 2,
                   y4 = y3 + shaft / 2;
      Polygon(cr, {{0, y3},
                   {head, y3 - head_half},
                   {head, y2},
                   {x2, y2},
                   {x2, head},
                   {x3 - head_half, head},
                   {x3, 0},
                   {w, head},
                   {x4, head},
                   {x4, y4},
                   {head, y4},
                   {head, y3 + head_half}});
      return true;
    }
    case 41: {  // bent arrow: a shaft up from the bottom left, turning right into a head
      if (ask) return true;
      const double head_half = ss * std::clamp(adj(1, 0.25), 0.0, 0.5);
      const double shaft = ss * std::clamp(adj(0, 0.25), 0.0, 2 * head_half / ss);
      const double head = ss * std::clamp(adj(2, 0.25), 0.0, 0.5);
      const double top = head_half - shaft / 2, x4 = w - head;
      const double bend = std::clamp(ss * adj(3, 0.4375), 0.0, std::min(x4, h - top));
      const double inner = std::max(bend - shaft, 0.0);
      cairo_move_to(cr, 0, h);
      cairo_line_to(cr, 0, top + bend);
      EllipseArc(cr, bend, top + bend, bend, bend, M_PI, 1.5 * M_PI);
      cairo_line_to(cr, x4, top);
      cairo_line_to(cr, x4, 0);
      cairo_line_to(cr, w, head_half);
      cairo_line_to(cr, x4, 2 * head_half);
      cairo_line_to(cr, x4, top + shaft);
      cairo_line_to(cr, shaft + inner, top + shaft);
      EllipseArc(cr, shaft + inner, top + shaft + inner, inner, inner, 1.5 * M_PI, M_PI);
      cairo_line_to(cr, shaft, h);
      cairo_close_path(cr);
      return true;
    }
    case 77:
    case 78:
    case 17:
    case 19:  // summing junction, or; smiley, no symbol as their disc
      if (ask) return true;
      cairo_new_sub_path(cr);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, 0, 2 * M_PI);
      cairo_close_path(cr);
      return true;
    case 79:  // collate
      if (!ask) UnitPolygon(cr, w, h, 2, {{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}, {1, 1}});
      return true;
    case 80:  // sort
      if (!ask) UnitPolygon(cr, w, h, 2, {{1, 0}, {2, 1}, {1, 2}, {0, 1}});
      return true;
    case 81:  // extract: a triangle
      if (!ask) UnitPolygon(cr, w, h, 2, {{1, 0}, {2, 2}, {0, 2}});
      return true;
    case 82:  // merge: a triangle standing on its point
      if (!ask) UnitPolygon(cr, w, h, 2, {{0, 0}, {2, 0}, {1, 2}});
      return true;
    case 83: {  // stored data
      if (ask) return true;
      cairo_move_to(cr, w / 6, 0);
      cairo_line_to(cr, w, 0);
      EllipseArc(cr, w, h / 2, w / 6, h / 2, -M_PI / 2, -3 * M_PI / 2);
      cairo_line_to(cr, w / 6, h);
      EllipseArc(cr, w / 6, h / 2, w / 6, h / 2, M_PI / 2, 3 * M_PI / 2);
      cairo_close_path(cr);
      return true;
    }
    case 84:  // delay
      if (ask) return true;
      cairo_move_to(cr, 0, 0);
      cairo_line_to(cr, w / 2, 0);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, -M_PI / 2, M_PI / 2);
      cairo_line_to(cr, 0, h);
      cairo_close_path(cr);
      return true;
    case 86:
    case 13:  // magnetic disk, can
      if (!ask) Cylinder(cr, w, h, t == 13 ? adj(0, 0.25) * ss / 2 : h / 6);
      return true;
    case 87: {  // direct access storage: a cylinder lying down
      if (ask) return true;
      const double rx = w / 6;
      cairo_move_to(cr, rx, 0);
      cairo_line_to(cr, w - rx, 0);
      EllipseArc(cr, w - rx, h / 2, rx, h / 2, -M_PI / 2, M_PI / 2);
      cairo_line_to(cr, rx, h);
      EllipseArc(cr, rx, h / 2, rx, h / 2, M_PI / 2, 3 * M_PI / 2);
      cairo_close_path(cr);
      cairo_new_sub_path(cr);
      EllipseArc(cr, w - rx, h / 2, rx, h / 2, 0, 2 * M_PI);
      cairo_close_path(cr);
      return true;
    }
    case 85:  // sequential access storage: a disc
      if (ask) return true;
      cairo_new_sub_path(cr);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, 0, 2 * M_PI);
      cairo_close_path(cr);
      return true;
    case 88: {  // display
      if (ask) return true;
      cairo_move_to(cr, 0, h / 2);
      cairo_line_to(cr, w / 6, 0);
      cairo_line_to(cr, w * 5 / 6, 0);
      EllipseArc(cr, w * 5 / 6, h / 2, w / 6, h / 2, -M_PI / 2, M_PI / 2);
      cairo_line_to(cr, w / 6, h);
      cairo_close_path(cr);
      return true;
    }
    case 14: {  // cube: the front face and the whole outline
      if (ask) return true;
      const double a = adj(0, 0.25) * ss;
      UnitPolygon(cr, 1, 1, 1, {{0, a}, {a, 0}, {w, 0}, {w, h - a}, {w - a, h}, {0, h}});
      cairo_rectangle(cr, 0, a, w - a, h - a);
      return true;
    }
    case 15: {  // bevel: the outline and the face
      if (ask) return true;
      const double a = adj(0, 0.125) * ss;
      cairo_rectangle(cr, 0, 0, w, h);
      cairo_rectangle(cr, a, a, w - 2 * a, h - 2 * a);
      return true;
    }
    case 16: {  // folded corner
      if (ask) return true;
      const double a = adj(0, 0.16667) * ss;
      UnitPolygon(cr, 1, 1, 1, {{0, 0}, {w, 0}, {w, h - a}, {w - a, h}, {0, h}});
      return true;
    }
    case 18:
    case 158: {  // donut, frame: a ring, the hole wound the other way
      if (ask) return true;
      const double a = adj(0, t == 18 ? 0.25 : 0.125) * ss;
      if (t == 18) {
        cairo_new_sub_path(cr);
        EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        EllipseArc(cr, w / 2, h / 2, w / 2 - a, h / 2 - a, 2 * M_PI, 0);
        cairo_close_path(cr);
      } else {
        UnitPolygon(cr, 1, 1, 1, {{0, 0}, {w, 0}, {w, h}, {0, h}});
        UnitPolygon(cr, 1, 1, 1, {{a, a}, {a, h - a}, {w - a, h - a}, {w - a, a}});
      }
      return true;
    }
    case 21: {  // heart
      if (ask) return true;
      const double hc = w / 2, dx1 = w * 49 / 48, dx2 = w * 10 / 48, y1 = -h / 3;
      cairo_move_to(cr, hc, h / 4);
      cairo_curve_to(cr, hc + dx2, y1, hc + dx1, h / 4, hc, h);
      cairo_curve_to(cr, hc - dx1, h / 4, hc - dx2, y1, hc, h / 4);
      cairo_close_path(cr);
      return true;
    }
    case 22:  // lightning bolt
      if (!ask)
        UnitPolygon(cr, w, h, 21600,
                    {{8458, 0},
                     {12158, 5380},
                     {10842, 6232},
                     {16358, 10000},
                     {14858, 10931},
                     {21600, 21600},
                     {10533, 13233},
                     {12221, 12402},
                     {5627, 8760},
                     {7394, 7739},
                     {0, 3400}});
      return true;
    case 24: {  // moon
      if (ask) return true;
      const double a = adj(0, 0.5) * ss;
      cairo_move_to(cr, w, 0);
      EllipseArc(cr, w, h / 2, w, h / 2, -M_PI / 2, -3 * M_PI / 2);
      EllipseArc(cr, w, h / 2, w - a, h / 2, M_PI / 2, 3 * M_PI / 2);
      cairo_close_path(cr);
      return true;
    }
    case 28: {  // plaque: corners cut in quarter circles
      if (ask) return true;
      const double r = adj(0, 0.16667) * ss;
      cairo_move_to(cr, r, 0);
      cairo_line_to(cr, w - r, 0);
      EllipseArc(cr, w, 0, r, r, M_PI, M_PI / 2);
      cairo_line_to(cr, w, h - r);
      EllipseArc(cr, w, h, r, r, 3 * M_PI / 2, M_PI);
      cairo_line_to(cr, r, h);
      EllipseArc(cr, 0, h, r, r, 0, -M_PI / 2);
      cairo_line_to(cr, 0, r);
      EllipseArc(cr, 0, 0, r, r, M_PI / 2, 0);
      cairo_close_path(cr);
      return true;
    }
    case 26:
    case 27:
    case 29:
    case 30:
    case 31:
    case 32: {  // brackets and braces: open outlines
      if (ask) return false;
      const double r = adj(0, 0.08333) * ss;
      if (t == 29 || t == 31 || t == 26 || t == 27) {
        if (t == 31)
          LeftBrace(cr, 0, w, h, r, adj(1, 0.5) * h);
        else if (t == 27)
          LeftBrace(cr, 0, std::min(w, r * 2), h, r, h / 2);
        else
          LeftBracket(cr, 0, t == 26 ? std::min(w, r) : w, h, r);
      }
      if (t == 30 || t == 32 || t == 26 || t == 27) {
        cairo_save(cr);
        cairo_translate(cr, w, 0);
        cairo_scale(cr, -1, 1);
        if (t == 32)
          LeftBrace(cr, 0, w, h, r, adj(1, 0.5) * h);
        else if (t == 27)
          LeftBrace(cr, 0, std::min(w, r * 2), h, r, h / 2);
        else
          LeftBracket(cr, 0, t == 26 ? std::min(w, r) : w, h, r);
        cairo_restore(cr);
      }
      return false;
    }
    case 39: {  // quad arrow
      if (ask) return true;
      const double sh = adj(0, 0.225) * ss / 2, hd = adj(1, 0.225) * ss, ln = adj(2, 0.225) * ss;
      const double cx = w / 2, cy = h / 2;
      UnitPolygon(cr, 1, 1, 1,
                  {{0, cy},           {ln, cy - hd},      {ln, cy - sh},     {cx - sh, cy - sh},
                   {cx - sh, ln},     {cx - hd, ln},      {cx, 0},           {cx + hd, ln},
                   {cx + sh, ln},     {cx + sh, cy - sh}, {w - ln, cy - sh}, {w - ln, cy - hd},
                   {w, cy},           {w - ln, cy + hd},  {w - ln, cy + sh}, {cx + sh, cy + sh},
                   {cx + sh, h - ln}, {cx + hd, h - ln},  {cx, h},           {cx - hd, h - ln},
                   {cx - sh, h - ln}, {cx - sh, cy + sh}, {ln, cy + sh},     {ln, cy + hd}});
      return true;
    }
    case 53:
    case 54:
    case 55:
    case 56: {  // arrow callouts: drawn pointing right, turned
      if (ask) return true;
      const bool vertical = t == 55 || t == 56;
      cairo_save(cr);
      Face(cr, w, h, FacingOf(t, 54, 56, 55));
      ArrowCallout(cr, *shape, vertical ? h : w, vertical ? w : h);
      cairo_restore(cr);
      return true;
    }
    case 57:
    case 58:
    case 59:  // left-right, up-down and four-way arrow callouts
      if (!ask) ArrowsCallout(cr, *shape, w, h, t != 58, t != 57, t == 59 ? 0.18515 : 0.25);
      return true;
    case 45:
    case 46:
    case 47:
    case 48: {  // curved arrows: drawn curving right, mirrored or turned
      if (ask) return true;
      cairo_save(cr);
      Face(cr, w, h, FacingOf(t, 46, 48, 47));
      const bool turned = t == 47 || t == 48;
      CurvedRightArrow(cr, *shape, turned ? h : w, turned ? w : h);
      cairo_restore(cr);
      return true;
    }
    case 97:
    case 98:
    case 99:
    case 100: {  // up and down ribbons, straight and curved
      if (ask) return true;
      cairo_save(cr);
      if (t == 97 || t == 99) {
        cairo_translate(cr, 0, h);
        cairo_scale(cr, 1, -1);
      }
      const bool curved = t >= 99;
      DownRibbon(cr, *shape, w, h, curved ? 0.25 : 0.16667,
                 curved ? std::clamp(adj(2, 0.125), 0.0, 0.5) * h : 0);
      cairo_restore(cr);
      return true;
    }
    case 42: {  // U-turn arrow: up the left, over the top, down into a head on the right
      if (ask) return true;
      const double th = ss * std::clamp(adj(0, 0.25), 0.0, 0.5);
      const double aw2 = ss * std::clamp(adj(1, 0.25), th / ss / 2, 0.5);
      const double ah = ss * std::clamp(adj(2, 0.25), 0.0, 0.5);
      const double tip = std::clamp(adj(4, 0.75), 0.0, 1.0) * h;
      const double cx = w - aw2, x3 = cx - th / 2, x4 = cx + th / 2;
      const double bs =
          std::max(std::min({ss * std::clamp(adj(3, 0.4375), 0.0, 1.0), x4 / 2, tip - ah}), th);
      const double bi = bs - th;
      cairo_move_to(cr, 0, h);
      cairo_line_to(cr, 0, bs);
      EllipseArc(cr, bs, bs, bs, bs, M_PI, 1.5 * M_PI);
      EllipseArc(cr, x4 - bs, bs, bs, bs, -M_PI / 2, 0);
      cairo_line_to(cr, x4, tip - ah);
      cairo_line_to(cr, w, tip - ah);
      cairo_line_to(cr, cx, tip);
      cairo_line_to(cr, w - 2 * aw2, tip - ah);
      cairo_line_to(cr, x3, tip - ah);
      cairo_line_to(cr, x3, th + bi);
      EllipseArc(cr, x3 - bi, th + bi, bi, bi, 0, -M_PI / 2);
      EllipseArc(cr, th + bi, th + bi, bi, bi, -M_PI / 2, -M_PI);
      cairo_line_to(cr, th, h);
      cairo_close_path(cr);
      return true;
    }
    case 40: {  // left-right-up arrow: heads left, right and up from a shaft along the bottom
      if (ask) return true;
      const double sh = ss * std::clamp(adj(0, 0.25), 0.0, 0.5) / 2;
      const double hd = ss * std::clamp(adj(1, 0.25), 0.0, 0.5);
      const double ln = ss * std::clamp(adj(2, 0.25), 0.0, 0.5);
      const double cx = w / 2, cy = h - hd;
      PointsPath(cr, {{0, cy},
                      {ln, cy - hd},
                      {ln, cy - sh},
                      {cx - sh, cy - sh},
                      {cx - sh, ln},
                      {cx - hd, ln},
                      {cx, 0},
                      {cx + hd, ln},
                      {cx + sh, ln},
                      {cx + sh, cy - sh},
                      {w - ln, cy - sh},
                      {w - ln, cy - hd},
                      {w, cy},
                      {w - ln, h},
                      {w - ln, cy + sh},
                      {ln, cy + sh},
                      {ln, h}});
      return true;
    }
    case 103:
    case 104:  // wave, double wave
      if (!ask) Wave(cr, w, h, adj(0, t == 103 ? 0.125 : 0.0625) * h, t == 104);
      return true;
    case 89:  // explosion 1
      if (!ask)
        UnitPolygon(cr, w, h, 21600,
                    {{10800, 5800},  {14522, 0},     {14155, 5325},  {18380, 4457},  {16702, 7315},
                     {21097, 8137},  {17607, 10475}, {21600, 13290}, {16837, 12942}, {18145, 18095},
                     {14020, 14457}, {13247, 19737}, {10532, 14935}, {8485, 21600},  {7715, 15627},
                     {4762, 17617},  {5667, 13937},  {135, 14587},   {3722, 11775},  {0, 8615},
                     {4627, 7617},   {370, 2295},    {7312, 6320},   {8352, 2295}});
      return true;
    case 90:  // explosion 2
      if (!ask)
        UnitPolygon(cr, w, h, 21600,
                    {{11462, 4342},  {14790, 0},     {14525, 5777},  {18007, 3172},  {16380, 6532},
                     {21600, 6645},  {16985, 9402},  {18270, 11290}, {16380, 12310}, {18877, 15632},
                     {14640, 14350}, {14942, 17370}, {12180, 15935}, {11612, 18842}, {9872, 17370},
                     {8700, 19712},  {7527, 18125},  {4917, 21600},  {4805, 18240},  {1285, 17825},
                     {3330, 15370},  {0, 12877},     {3935, 11592},  {1172, 8270},   {5372, 7817},
                     {4502, 3625},   {8550, 6382},   {9722, 1887}});
      return true;
    case 151:
    case 152:
    case 155:
    case 156: {  // one or two top corners rounded or snipped
      if (ask) return true;
      const double r = std::min(adj(0, 0.16667) * ss, ss / 2);
      const bool one[4] = {false, true, false, false}, two[4] = {true, true, false, false};
      CornerBox(cr, w, h, r, (t == 151 || t == 155) ? one : two, t == 151 || t == 152);
      return true;
    }
    case 160: {  // teardrop: a disc with its top-right corner drawn out
      if (ask) return true;
      cairo_move_to(cr, 0, h / 2);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, M_PI, 3 * M_PI / 2);
      cairo_line_to(cr, w / 2 + adj(0, 1.0) * w / 2, h / 2 - adj(0, 1.0) * h / 2);
      cairo_line_to(cr, w, h / 2);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, 0, M_PI);
      cairo_close_path(cr);
      return true;
    }
    case 142:
    case 161: {  // pie, chord: between two angles (degrees in the file's form)
      if (ask) return true;
      const double a0 = adj(0, t == 142 ? 0 : 45) * M_PI / 180, a1 = adj(1, 270) * M_PI / 180;
      double sweep = std::fmod(a1 - a0, 2 * M_PI);
      if (sweep <= 0) sweep += 2 * M_PI;
      if (t == 142)
        cairo_move_to(cr, w / 2, h / 2);
      else
        cairo_new_sub_path(cr);
      EllipseArc(cr, w / 2, h / 2, w / 2, h / 2, a0, a0 + sweep);
      cairo_close_path(cr);
      return true;
    }
    case 159: {  // half frame
      if (ask) return true;
      const double a = adj(0, 0.33333) * ss, b = adj(1, 0.33333) * ss;
      UnitPolygon(cr, 1, 1, 1,
                  {{0, 0},
                   {w, 0},
                   {w - a * w / std::max(h, 1e-9), b},
                   {b, b},
                   {b, h - b * h / std::max(w, 1e-9)},
                   {0, h}});
      return true;
    }
    case 162: {  // corner
      if (ask) return true;
      const double a = adj(0, 0.5) * ss, b = adj(1, 0.5) * ss;
      UnitPolygon(cr, 1, 1, 1, {{0, 0}, {b, 0}, {b, h - a}, {w, h - a}, {w, h}, {0, h}});
      return true;
    }
    case 141: {  // diagonal stripe
      if (ask) return true;
      const double a = adj(0, 0.5);
      UnitPolygon(cr, 1, 1, 1, {{0, h * a}, {w * a, 0}, {w, 0}, {0, h}});
      return true;
    }
    case 144:
    case 145:
    case 146:  // decagon, heptagon, dodecagon
      if (!ask) RegularPolygon(cr, w, h, t == 144 ? 10 : t == 145 ? 7 : 12);
      return true;
    case 147:
    case 148:
    case 149:
    case 150: {  // 6, 7, 10 and 12-point stars
      if (ask) return true;
      static const int kPoints[] = {6, 7, 10, 12};
      static const double kInner[] = {0.28868, 0.34601, 0.42533, 0.375};
      StarPath(cr, w, h, kPoints[t - 147], 2 * adj(0, kInner[t - 147]));
      return true;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace ppt
