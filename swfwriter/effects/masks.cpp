#include "swfwriter/effects/masks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "swfwriter/media/lines.h"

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

enum class Style { Plain, Fill1, Fill0Line };

// A style change at (x, y) followed by straight edges.
void Path(SwfShape& shape, Style style, int64_t x, int64_t y, std::initializer_list<Edge> edges) {
  StyleChangeRecord move(static_cast<int32_t>(x), static_cast<int32_t>(y));
  if (style == Style::Fill1) move.SetFillStyle1(1);
  if (style == Style::Fill0Line) {
    move.SetFillStyle0(1);
    move.SetLineStyle(1);
  }
  shape.AddStyleChange(move);
  for (const Edge& e : edges) AddStraightEdges(shape, e.dx, e.dy);
}

// Eight quadratic curves given as (control dx, control dy, anchor dx, anchor dy).
void Curves(SwfShape& shape, const int (&c)[8][4]) {
  for (const auto& q : c)
    shape.AddCurvedEdge({int16_t(q[0]), int16_t(q[1]), int16_t(q[2]), int16_t(q[3])});
}

constexpr int kCircle790[8][4] = {{0, -327, 231, -232}, {232, -231, 327, 0},  {327, 0, 231, 231},
                                  {232, 232, 0, 327},   {0, 327, -232, 231},  {-231, 232, -327, 0},
                                  {-327, 0, -232, -232}, {-231, -231, 0, -327}};
constexpr int kCircleSmall[8][4] = {{0, -3, 2, -2}, {2, -2, 3, 0},  {3, 0, 2, 2},   {2, 2, 0, 3},
                                    {0, 3, -2, 2},  {-2, 2, -3, 0}, {-3, 0, -2, -2}, {-2, -2, 0, -3}};

void Box(SwfShape& shape, Style style, int64_t w, int64_t h) {
  Path(shape, style, -(w / 2), -(h / 2), {{w, 0}, {0, h}, {-w, 0}, {0, -h}});
}

// The 12 edges of a plus sign of half-width a and half-height b.
void Plus(SwfShape& shape, Style style, int64_t x, int64_t y, int64_t a, int64_t b, int64_t c, int64_t d) {
  Path(shape, style, x, y,
       {{a, 0}, {0, b}, {c, 0}, {0, d}, {-c, 0}, {0, b}, {-a, 0}, {0, -b}, {-c, 0}, {0, -d}, {c, 0}, {0, -b}});
}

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
  Box(s, Style::Fill1, w, h);
  return s;
}

SwfShape PlusMask(int w, int h) {
  SwfShape s;
  Plus(s, Style::Fill1, -(w / 4), -(h / 2), w / 2, h / 4, w / 4, h / 2);
  return s;
}

SwfShape CircleMask() {
  SwfShape s;
  Path(s, Style::Fill1, -790, 0, {});
  Curves(s, kCircle790);
  return s;
}

std::pair<SwfShape, SwfShape> SplitMorph(int w, int h, int param) {
  SwfShape start, end;
  const int64_t W = w, H = h;
  if (param == 2) {
    Path(start, Style::Fill0Line, -(W / 2), -(H / 2), {{W, 0}, {0, 20}, {-W, 0}, {0, -20}});
    Path(start, Style::Fill1, -(W / 2), H - H / 2, {{W, 0}, {0, -20}, {-W, 0}, {0, 20}});
    Path(end, Style::Plain, -(W / 2), -(H / 2), {{W, 0}, {0, H / 2}, {-W, 0}, {0, -(H / 2)}});
    Path(end, Style::Fill1, -(W / 2), H - H / 2, {{W, 0}, {0, -(H / 2)}, {-W, 0}, {0, H / 2}});
  } else {
    Path(start, Style::Fill0Line, -(W / 2), -(H / 2), {{20, 0}, {0, H}, {-20, 0}, {0, -H}});
    Path(start, Style::Plain, W - W / 2, -(H / 2), {{-20, 0}, {0, H}, {20, 0}, {0, -H}});
    Path(end, Style::Plain, -(W / 2), -(H / 2), {{W / 2, 0}, {0, H}, {-(W / 2), 0}, {0, -H}});
    Path(end, Style::Plain, W - W / 2, -(H / 2), {{-(W / 2), 0}, {0, H}, {W / 2, 0}, {0, -H}});
  }
  return {start, end};
}

std::pair<SwfShape, SwfShape> RevealMorph(int w, int h, int param) {
  SwfShape start, end;
  const int64_t W = w, H = h;
  switch (param) {
    case 0:
      Box(start, Style::Fill0Line, W, H);
      Path(start, Style::Fill1, 2 - W / 2, 2 - H / 2, {{W - 4, 0}, {0, H - 4}, {4 - W, 0}, {0, 4 - H}});
      Box(end, Style::Plain, W, H);
      Path(end, Style::Fill1, 0, 0, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
      break;
    case 4:
      Box(start, Style::Fill0Line, W, H);
      Plus(start, Style::Fill1, -(W / 2), -H, W, H / 2, W / 2, H);
      Box(end, Style::Plain, W, H);
      Plus(end, Style::Fill1, W / -200, H / -100, W / 100, H / 200, W / 200, H / 100);
      break;
    default:  // 5
      for (SwfShape* s : {&start, &end}) {
        Path(*s, Style::Fill0Line, -790, -790, {{1580, 0}, {0, 1580}, {-1580, 0}, {0, -1580}});
      }
      Path(start, Style::Fill1, -790, 0, {});
      Curves(start, kCircle790);
      Path(end, Style::Fill1, -8, 0, {});
      Curves(end, kCircleSmall);
      break;
  }
  return {start, end};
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
