#include "swfwriter/effects/masks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace rendivex {

int EffectLength(int effectId, int duration) {
  if (duration != -1) return std::max(duration, 1);
  switch (effectId < 0 ? -effectId : effectId) {
    case kEffectWipe: return 20;
    case kEffectShapeReveal: return 17;
    case kEffectStrips: return 25;
    case kEffectSplit: return 10;
    case kEffectPeek: return 14;
    default: return 1;
  }
}

MaskPoint MaskPosition(MaskPoint start, MaskPoint end, int k, int d) {
  const auto along = [&](int a, int b) {
    return static_cast<int>(std::trunc(static_cast<double>(b - a) * k / d + a));
  };
  return {along(start.x, end.x), along(start.y, end.y)};
}

std::pair<MaskPoint, MaskPoint> WipePath(int param, int x, int y, int w, int h, bool exit) {
  const int a = x - w / 2, t = y - h / 2;
  MaskPoint start{a, t};
  switch (param) {
    case 1: start = {a, t + h}; break;
    case 2: start = {a, t - h}; break;
    case 3: start = {a + w, t}; break;
    case 4: start = {a - w, t}; break;
    case 5: start = {a + w, t + h}; break;
    case 6: start = {a - w, t + h}; break;
    case 7: start = {a + w, t - h}; break;
    case 8: start = {a - w, t - h}; break;
    default: break;
  }
  const MaskPoint end{a, t};
  return exit ? std::pair{end, start} : std::pair{start, end};
}

std::pair<MaskPoint, MaskPoint> StripsPath(int param, int x, int y, int w, int h, bool exit) {
  const int a = x - w / 2, t = y - h / 2;
  int startX = a;
  if (param == 1 || param == 2) startX = x + 2 * w + h;
  if (param == 3 || param == 4) startX = x - 2 * w - h;
  const MaskPoint start{startX, t}, end{a, t};
  return exit ? std::pair{end, start} : std::pair{start, end};
}

namespace {

struct Edge {
  int64_t dx, dy;
};

// Straight edges hold 16-bit deltas: a longer edge is drawn as `pieces` equal
// parts (the last one taking the remainder).
int64_t PiecesOf(Edge e) {
  return std::max<int64_t>(1, (std::max(std::llabs(e.dx), std::llabs(e.dy)) + 32766) / 32767);
}

void AddEdge(SwfShape& shape, Edge e, int64_t pieces) {
  int64_t doneX = 0, doneY = 0;
  for (int64_t i = 1; i <= pieces; ++i) {
    const int64_t x = e.dx * i / pieces, y = e.dy * i / pieces;
    shape.AddStraightEdge({static_cast<int16_t>(x - doneX), static_cast<int16_t>(y - doneY)});
    doneX = x, doneY = y;
  }
}

// The styles a move sets: none (Plain), fill style 1 (Fill1), fill style 0
// and the line (Fill0Line), or fill style 1 with fill style 0 set back to none
// (Fill1Alone). The inner outline of a morph mask takes Fill1Alone: with fill
// style 0 still set from the outer outline, its edges would have the same fill
// on both sides and leave no trace in the mask.
enum class Style { Plain, Fill1, Fill0Line, Fill1Alone };

StyleChangeRecord MoveTo(Style style, int64_t x, int64_t y) {
  StyleChangeRecord move(static_cast<int32_t>(x), static_cast<int32_t>(y));
  if (style == Style::Fill1 || style == Style::Fill1Alone) move.SetFillStyle1(1);
  if (style == Style::Fill1Alone) move.SetFillStyle0(0);
  if (style == Style::Fill0Line) {
    move.SetFillStyle0(1);
    move.SetLineStyle(1);
  }
  return move;
}

// A style change at (x, y) followed by straight edges.
void Path(SwfShape& shape, Style style, int64_t x, int64_t y, std::initializer_list<Edge> edges) {
  shape.AddStyleChange(MoveTo(style, x, y));
  for (const Edge& e : edges) AddEdge(shape, e, PiecesOf(e));
}

// Eight quadratic curves given as (control dx, control dy, anchor dx, anchor dy).
using Curves8 = int[8][4];

void Curves(SwfShape& shape, const Curves8& c) {
  for (const auto& q : c)
    shape.AddCurvedEdge({int16_t(q[0]), int16_t(q[1]), int16_t(q[2]), int16_t(q[3])});
}

constexpr Curves8 kCircle790 = {{0, -327, 231, -232}, {232, -231, 327, 0},  {327, 0, 231, 231},
                                {232, 232, 0, 327},   {0, 327, -232, 231},  {-231, 232, -327, 0},
                                {-327, 0, -232, -232}, {-231, -231, 0, -327}};
constexpr Curves8 kCircleSmall = {{0, -3, 2, -2}, {2, -2, 3, 0},  {3, 0, 2, 2},   {2, 2, 0, 3},
                                  {0, 3, -2, 2},  {-2, 2, -3, 0}, {-3, 0, -2, -2}, {-2, -2, 0, -3}};

// The 4 edges of a box, clockwise from its top-left corner.
std::array<Edge, 4> BoxEdges(int64_t w, int64_t h) {
  return {{{w, 0}, {0, h}, {-w, 0}, {0, -h}}};
}

// The 12 edges of a plus sign, clockwise from the top-left corner of its upper arm.
std::array<Edge, 12> PlusEdges(int64_t a, int64_t b, int64_t c, int64_t d) {
  return {{{a, 0}, {0, b}, {c, 0}, {0, d}, {-c, 0}, {0, b}, {-a, 0}, {0, -b}, {-c, 0}, {0, -d},
           {c, 0}, {0, -b}}};
}

// The two edge lists of a morph. The start shape carries the styles; the end
// shape only moves and draws, edge for edge with the start: each outline
// starts with a move in both shapes, the n-th edge of the one becomes the n-th
// edge of the other, and a long edge is cut into as many pieces on both sides.
class MorphEdges {
 public:
  template <size_t N>
  void Outline(Style style, int64_t x0, int64_t y0, const std::array<Edge, N>& from, int64_t x1,
               int64_t y1, const std::array<Edge, N>& to) {
    start_.AddStyleChange(MoveTo(style, x0, y0));
    end_.AddStyleChange(MoveTo(Style::Plain, x1, y1));
    for (size_t i = 0; i < N; ++i) {
      const int64_t pieces = std::max(PiecesOf(from[i]), PiecesOf(to[i]));
      AddEdge(start_, from[i], pieces);
      AddEdge(end_, to[i], pieces);
    }
  }
  void Circle(Style style, int64_t x0, int64_t y0, const Curves8& from, int64_t x1, int64_t y1,
              const Curves8& to) {
    start_.AddStyleChange(MoveTo(style, x0, y0));
    end_.AddStyleChange(MoveTo(Style::Plain, x1, y1));
    Curves(start_, from);
    Curves(end_, to);
  }
  std::pair<SwfShape, SwfShape> Shapes() && { return {std::move(start_), std::move(end_)}; }

 private:
  SwfShape start_, end_;
};

}  // namespace

SwfShape WipeMask(int w, int h) {
  SwfShape s;
  Path(s, Style::Fill1, 0, 0, {{w, 0}, {0, h}, {-w, 0}, {0, -h}});
  return s;
}

SwfShape StripsMask(int w, int h, int param) {
  SwfShape s;
  const int64_t W = w, H = h;
  switch (param) {
    case 1: Path(s, Style::Fill1, 0, 0, {{W, 0}, {0, H}, {-W, 0}, {-H, -H}, {H, 0}}); break;
    case 2: Path(s, Style::Fill1, 0, 0, {{W, 0}, {0, H}, {-(W + H), 0}, {H, -H}}); break;
    case 3: Path(s, Style::Fill1, 0, 0, {{H + W, 0}, {-H, H}, {-W, 0}, {0, -H}}); break;
    case 4: Path(s, Style::Fill1, 0, 0, {{W, 0}, {H, H}, {-(H + W), 0}, {0, -H}}); break;
    default: Path(s, Style::Fill1, 0, 0, {}); break;
  }
  return s;
}

SwfShape PeekMask(int w, int h) {
  SwfShape s;
  const int64_t W = w, H = h;
  Path(s, Style::Fill1, -(W / 2) - 250, -(H / 2) - 250,
       {{W + 500, 0}, {0, H + 500}, {-W - 500, 0}, {0, -H - 500}});
  return s;
}

SwfShape CentredBoxMask(int w, int h) {
  SwfShape s;
  const int64_t W = w, H = h;
  Path(s, Style::Fill1, -(W / 2), -(H / 2), {{W, 0}, {0, H}, {-W, 0}, {0, -H}});
  return s;
}

SwfShape PlusMask(int w, int h) {
  SwfShape s;
  const int64_t W = w, H = h;
  s.AddStyleChange(MoveTo(Style::Fill1, -(W / 4), -(H / 2)));
  for (const Edge& e : PlusEdges(W / 2, H / 4, W / 4, H / 2)) AddEdge(s, e, PiecesOf(e));
  return s;
}

SwfShape CircleMask() {
  SwfShape s;
  s.AddStyleChange(MoveTo(Style::Fill1, -790, 0));
  Curves(s, kCircle790);
  return s;
}

std::pair<SwfShape, SwfShape> SplitMorph(int w, int h, int param) {
  MorphEdges m;
  const int64_t W = w, H = h;
  if (param == 2) {
    m.Outline(Style::Fill0Line, -(W / 2), -(H / 2), BoxEdges(W, 20),  //
              -(W / 2), -(H / 2), BoxEdges(W, H / 2));
    m.Outline(Style::Fill1Alone, -(W / 2), H - H / 2, BoxEdges(W, -20),  //
              -(W / 2), H - H / 2, BoxEdges(W, -(H / 2)));
  } else {
    m.Outline(Style::Fill0Line, -(W / 2), -(H / 2), BoxEdges(20, H),  //
              -(W / 2), -(H / 2), BoxEdges(W / 2, H));
    m.Outline(Style::Plain, W - W / 2, -(H / 2), BoxEdges(-20, H),  //
              W - W / 2, -(H / 2), BoxEdges(-(W / 2), H));
  }
  return std::move(m).Shapes();
}

std::pair<SwfShape, SwfShape> RevealMorph(int w, int h, int param) {
  MorphEdges m;
  const int64_t W = w, H = h;
  switch (param) {
    case 0:
      m.Outline(Style::Fill0Line, -(W / 2), -(H / 2), BoxEdges(W, H),  //
                -(W / 2), -(H / 2), BoxEdges(W, H));
      m.Outline(Style::Fill1Alone, 2 - W / 2, 2 - H / 2, BoxEdges(W - 4, H - 4),  //
                0, 0, BoxEdges(1, 1));
      break;
    case 4:
      m.Outline(Style::Fill0Line, -(W / 2), -(H / 2), BoxEdges(W, H),  //
                -(W / 2), -(H / 2), BoxEdges(W, H));
      m.Outline(Style::Fill1Alone, -(W / 2), -H, PlusEdges(W, H / 2, W / 2, H),  //
                W / -200, H / -100, PlusEdges(W / 100, H / 200, W / 200, H / 100));
      break;
    default:  // 5
      m.Outline(Style::Fill0Line, -790, -790, BoxEdges(1580, 1580),  //
                -790, -790, BoxEdges(1580, 1580));
      m.Circle(Style::Fill1Alone, -790, 0, kCircle790, -8, 0, kCircleSmall);
      break;
  }
  return std::move(m).Shapes();
}

std::pair<double, double> SplitScale(int param, double t, bool exit) {
  if (param == 1) return {1, exit ? 1 - t : t};
  if (param == 3) return {exit ? 1 - t : t, 1};
  return {t, t};
}

double RevealScale(int param, int w, int s, int d, int m, bool exit) {
  constexpr double kPerUnit = 0.0031645569620253164;  // 1 / 316
  const double k = w - s + 1;
  switch (param) {
    case 1: return exit ? 1 - k / d : k / d;
    case 2: {
      const double entrance = k * 3.333333333333333 / d;
      return exit ? 3.3349999999999995 - entrance : entrance;
    }
    case 3: {
      const double entrance = ((w + 1.0) - s) * m / d * kPerUnit;
      return exit ? m * kPerUnit - entrance : entrance;
    }
    case 5:
      // Whole multiples of the 1580-unit square, but never 0: a sprite smaller
      // than the square gets the exact fraction instead of a mask without area.
      return m >= 790 ? m / 790 : m / 790.0;
    default:
      return 1;
  }
}

uint16_t MorphRatio(double ratio, bool exit) {
  const auto r = static_cast<uint16_t>(std::clamp(std::trunc(ratio), 0.0, 65535.0));
  return exit ? static_cast<uint16_t>(65535 - r) : r;
}

}  // namespace rendivex
