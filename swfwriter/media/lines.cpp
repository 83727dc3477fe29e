/*
 * Builds the vector shape for a line with optional arrowheads and dashes. BuildLineShape registers
 * one fill and one line style, draws the heads, pulls the line's ends back under pointed heads,
 * then lets AddPattern draw the rest. Heads, dashes and dots all reduce to AddStraightEdges and
 * AddEllipse, which split or clamp lengths to the 16-bit fields of a shape record. Edges are
 * relative to the pen, so each piece depends on the move and the styles set before it.
 */
#include "swfwriter/media/lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rendivex {

ArrowHead ArrowHeadOf(int value) {
  switch (value) {
    case 0: return ArrowHead::Diamond;
    case 1: return ArrowHead::Stealth;
    case 2: return ArrowHead::Triangle;
    case 3: return ArrowHead::Open;
    default: return value < 0 ? ArrowHead::None : ArrowHead::Oval;
  }
}

DashPattern DashPatternOf(int style) {
  // The order of the tests is the priority: 0x18 has both 0x8 and 0x10 set and gives Dash, not
  // LongDash.
  if (style & 0x200) return DashPattern::DashDotDot;
  if (style & 0x100) return DashPattern::LongDashDot;
  if (style & 0x80) return DashPattern::DashDot;
  if (style & 0x8) return DashPattern::Dash;
  if (style & 0x20) return DashPattern::SquareDot;
  if (style & 0x40) return DashPattern::RoundDot;
  if (style & 0x10) return DashPattern::LongDash;
  return DashPattern::Solid;
}

void AddStraightEdges(SwfShape& shape, int64_t dx, int64_t dy) {
  // Rounds up, with at least one piece, so a zero delta still adds one edge of no length.
  const int64_t pieces = std::max<int64_t>(1, (std::max(std::llabs(dx), std::llabs(dy)) + 32766) / 32767);
  int64_t doneX = 0, doneY = 0;
  for (int64_t i = 1; i <= pieces; ++i) {
    // Each stop is computed from the whole delta, so rounding does not add up: 70000 takes 3
    // pieces with stops at 23333, 46666 and 70000, giving deltas of 23333, 23333 and 23334.
    const int64_t x = dx * i / pieces, y = dy * i / pieces;
    shape.AddStraightEdge({static_cast<int16_t>(x - doneX), static_cast<int16_t>(y - doneY)});
    doneX = x, doneY = y;
  }
}

namespace {
// A curve delta, truncated and kept within its 16-bit field.
int16_t Delta16(double v) { return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0)); }
}  // namespace

void AddEllipse(SwfShape& shape, int32_t cx, int32_t cy, int32_t w, int32_t hh) {
  const int32_t x0 = cx - w / 2, y0 = cy - hh / 2;
  // 0.8535 is (1 + cos 45°) / 2, the place of the 45-degree point across the bounding box.
  shape.AddStyleChange(StyleChangeRecord(static_cast<int32_t>(x0 + 0.8535 * w),
                                         static_cast<int32_t>(y0 + 0.8535 * hh)));
  // From that point, m reaches the control point and q goes on to the middle of the side: 0.8535 -
  // 0.1465 - 0.207 = 0.5.
  const int16_t m = Delta16(0.1465 * w), q = Delta16(0.207 * w);
  const int16_t r = Delta16(0.1465 * hh), s = Delta16(0.207 * hh);
  // Each entry is a control delta followed by an anchor delta. Every m, q, r and s is matched by
  // its opposite, so the outline closes exactly even after truncation.
  const CurvedEdgeRecord curves[8] = {
      {int16_t(-m), r, int16_t(-q), 0},        {int16_t(-q), 0, int16_t(-m), int16_t(-r)},
      {int16_t(-m), int16_t(-r), 0, int16_t(-s)}, {0, int16_t(-s), m, int16_t(-r)},
      {m, int16_t(-r), q, 0},                  {q, 0, m, r},
      {m, r, 0, s},                            {0, s, int16_t(-m), r},
  };
  for (const CurvedEdgeRecord& c : curves) shape.AddCurvedEdge(c);
}

namespace {

// 64-bit parts leave room for products such as dx * p before they are divided by the length.
struct Vec {
  int64_t x = 0, y = 0;
  Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
  Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
  Vec operator-() const { return {-x, -y}; }
};

int64_t Length(int64_t dx, int64_t dy) {
  // Truncated to whole units; a non-zero integer vector is at least 1 long, so the result is 0
  // only when both deltas are 0.
  return static_cast<int64_t>(std::sqrt(double(dx) * double(dx) + double(dy) * double(dy)));
}

StyleChangeRecord MoveTo(Vec p) {
  return StyleChangeRecord(static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
}

void Edges(SwfShape& shape, std::initializer_list<Vec> edges) {
  for (Vec e : edges) AddStraightEdges(shape, e.x, e.y);
}

// The vectors of a head at an end, from the direction of the whole line.
struct HeadGeometry {
  // u runs a units along the line, n is u turned by a right angle, d runs 2a and t 1.4a along the
  // line. With a = 100 and a line of (3000, 4000), u is (60, 80), n (80, -60), d (120, 160) and t
  // (84, 112).
  Vec u, n, d, t;
  // len must not be 0, as every vector is divided by it.
  HeadGeometry(int64_t a, int64_t dx, int64_t dy, int64_t len) {
    u = {a * dx / len, a * dy / len};
    n = {u.y, -u.x};
    d = {2 * a * dx / len, 2 * a * dy / len};
    const int64_t tt = 14 * a / 10;
    t = {tt * dx / len, tt * dy / len};
  }
};

void AddHead(SwfShape& shape, ArrowHead kind, bool atStart, Vec p, const HeadGeometry& g,
             int64_t a) {
  // Style number 1 is the sole fill or line style that BuildLineShape adds, and 0 switches that
  // kind off: the open head is stroked, the others are filled.
  StyleChangeRecord first = MoveTo(p);
  if (kind == ArrowHead::Open) {
    first.SetFillStyle1(0);
    first.SetLineStyle(1);
  } else {
    first.SetFillStyle1(1);
    first.SetLineStyle(0);
  }
  // The vectors point from the line's start to its end, so a head at the start extends along them
  // and a head at the end extends against them. The edge lists of the filled heads sum to zero,
  // which closes the outline.
  const Vec u = g.u, n = g.n, D = g.d, T = g.t;
  switch (kind) {
    case ArrowHead::Diamond:
      // The diamond is centred on the endpoint, so the pen starts at its outer tip, one u beyond
      // the line.
      first.moveX = static_cast<int32_t>(atStart ? p.x - u.x : p.x + u.x);
      first.moveY = static_cast<int32_t>(atStart ? p.y - u.y : p.y + u.y);
      shape.AddStyleChange(first);
      if (atStart) Edges(shape, {u + n, D - u - n, u - D - n, n - u});
      else Edges(shape, {n - u, u - D - n, D - u - n, u + n});
      break;
    case ArrowHead::Stealth:
      shape.AddStyleChange(first);
      // The wings lie 2a behind the tip and the notch between them 1.4a behind it.
      if (atStart) Edges(shape, {D + n, T - D - n, D - T - n, n - D});
      else Edges(shape, {n - D, D - T - n, T - D - n, D + n});
      break;
    case ArrowHead::Triangle:
      shape.AddStyleChange(first);
      if (atStart) Edges(shape, {D + n, -(n + n), n - D});
      else Edges(shape, {n - D, -(n + n), D + n});
      break;
    case ArrowHead::Open:
      shape.AddStyleChange(first);
      Edges(shape, {atStart ? D + n : n - D});
      // Repeating the move brings the pen back to the tip for the second stroke.
      shape.AddStyleChange(first);
      Edges(shape, {atStart ? D - n : -D - n});
      break;
    case ArrowHead::Oval:
      // AddEllipse makes its own move but sets no style, so this record is what turns the fill on.
      shape.AddStyleChange(first);
      AddEllipse(shape, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y),
                 static_cast<int32_t>(a), static_cast<int32_t>(a));
      break;
    case ArrowHead::None:
      break;
  }
}

// Dash lengths of a pattern for the line width h.
struct Dashes {
  // A width of 120 gives 860, 400, 420 and 120; a width of 20 gives 143, 66, 70 and 20 after
  // truncation.
  int64_t longDash, shortDash, gap, dot;
  explicit Dashes(int64_t h)
      : longDash(860 * h / 120), shortDash(400 * h / 120), gap(420 * h / 120), dot(h) {}
};

void AddPattern(SwfShape& shape, DashPattern pattern, Vec p1, Vec p2, int64_t h) {
  const int64_t dx = p2.x - p1.x, dy = p2.y - p1.y, len = Length(dx, dy);
  // The point p units along the line. It divides by len, which holds because the loops that call
  // it do not run when len is 0.
  const auto at = [&](int64_t p) { return Vec{p1.x + dx * p / len, p1.y + dy * p / len}; };
  const Dashes d(h);
  // A width of 0 (or below) has dashes and gaps of no length: the walk along
  // the line would never advance, so such a line is drawn solid.
  if (pattern != DashPattern::Solid && h <= 0) pattern = DashPattern::Solid;
  if (pattern == DashPattern::Solid) {
    // Draws from the pen's current place, so the caller must already have moved to p1 with the
    // line style on.
    AddStraightEdges(shape, dx, dy);
    return;
  }
  if (pattern == DashPattern::RoundDot) {
    StyleChangeRecord fill = MoveTo(p1);
    // Round dots are filled circles rather than strokes, so the line style is switched off and the
    // fill on.
    fill.SetLineStyle(0);
    fill.SetFillStyle1(1);
    shape.AddStyleChange(fill);
    // Centres lie three widths apart, which leaves two widths clear between dots.
    for (int64_t p = 0; p < len; p += 3 * h) {
      const Vec c = at(p);
      AddEllipse(shape, static_cast<int32_t>(c.x), static_cast<int32_t>(c.y),
                 static_cast<int32_t>(h), static_cast<int32_t>(h));
    }
    return;
  }
  int64_t k = 0;
  for (int64_t p = 0; p < len; ++k) {
    int64_t length = 0, step = 0;
    switch (pattern) {
      // k counts the marks drawn so far and picks the next one: here a long dash, then two dots,
      // with a gap after each.
      case DashPattern::DashDotDot: length = k % 3 == 0 ? d.longDash : d.dot; break;
      case DashPattern::LongDashDot: length = k % 2 == 0 ? d.longDash : d.dot; break;
      case DashPattern::DashDot: length = k % 2 == 0 ? d.shortDash : d.dot; break;
      case DashPattern::Dash: length = d.shortDash; break;
      case DashPattern::SquareDot: length = d.dot; break;
      case DashPattern::LongDash: length = d.longDash; break;
      default: break;
    }
    step = pattern == DashPattern::SquareDot ? 3 * h : length + d.gap;
    const Vec start = at(p);
    Vec end = at(p + length);
    // Cuts the last dash at the line's end: at width 120 and length 1000, the second short dash
    // starts at 820, would end at 1220 and stops at p2.
    if (Length(end.x - p1.x, end.y - p1.y) > len) end = p2;
    // This move sets no styles, so each dash keeps the line style the caller turned on.
    shape.AddStyleChange(MoveTo(start));
    AddStraightEdges(shape, end.x - start.x, end.y - start.y);
    p += step;
  }
}

}  // namespace

ShapeWithStyle BuildLineShape(const LineRequest& r) {
  const SwfColor color(r.color & 0xFF, (r.color >> 8) & 0xFF, (r.color >> 16) & 0xFF, 255);
  ShapeWithStyle s;
  s.fillStyles.Add(SolidFillStyle(color));
  // The width field is 16 bits, so the value is clamped rather than left to wrap.
  s.lineStyles.Add(LineStyle(static_cast<uint16_t>(std::clamp(r.width, 0, 65535)), color));

  Vec p1{r.x1, r.y1}, p2{r.x2, r.y2};
  const int64_t dx = p2.x - p1.x, dy = p2.y - p1.y, len = Length(dx, dy);
  const ArrowHead start = ArrowHeadOf(r.arrowStyleStart), end = ArrowHeadOf(r.arrowStyleEnd);
  const int64_t a = r.arrowWidth;
  // Without a length the line has no direction: only the round head, which
  // needs none, can be drawn.
  const auto drawable = [&](ArrowHead h) {
    return h != ArrowHead::None && (len > 0 || h == ArrowHead::Oval);
  };
  if (drawable(start) || drawable(end)) {
    const HeadGeometry g = len > 0 ? HeadGeometry(a, dx, dy, len) : HeadGeometry(0, 0, 0, 1);
    // Heads are added in order of kind, not of end: with a triangle at the start and a diamond at
    // the end, the diamond comes first.
    for (ArrowHead kind : {ArrowHead::Diamond, ArrowHead::Stealth, ArrowHead::Triangle,
                           ArrowHead::Open, ArrowHead::Oval}) {
      if (start == kind && drawable(kind)) AddHead(s.shape, kind, true, p1, g, a);
      if (end == kind && drawable(kind)) AddHead(s.shape, kind, false, p2, g, a);
    }
    // Stealth and triangle heads cover the line's end: shorten it by u there.
    if (len > 0) {
      const auto pointed = [](ArrowHead h) { return h == ArrowHead::Stealth || h == ArrowHead::Triangle; };
      // Moving in by a keeps the stroke's blunt end inside the head, whose tip stays at the
      // requested point.
      if (pointed(start)) p1 = p1 + g.u;
      if (pointed(end)) p2 = p2 - g.u;
    }
  }
  StyleChangeRecord first = MoveTo(p1);
  first.SetLineStyle(1);
  if (!s.shape.Empty()) first.SetFillStyle1(0);  // the heads left their fill on
  s.shape.AddStyleChange(first);
  // Gets the shortened ends, so the dash pattern starts where the visible line does.
  AddPattern(s.shape, DashPatternOf(r.style), p1, p2, r.width);
  return s;
}

}  // namespace rendivex
