#pragma once
// Lines and arrowheads: the outline of one AddLine call (dash pattern and the
// heads at either end), plus the edge helpers other shape builders share.

#include <cstdint>

#include "swfwriter/model/shapes.h"

namespace rendivex {

enum class ArrowHead { None, Diamond, Stealth, Triangle, Open, Oval };
// Below 0 none, 0 diamond, 1 stealth, 2 triangle, 3 open, 4 and above oval.
ArrowHead ArrowHeadOf(int value);

enum class DashPattern { Solid, DashDotDot, LongDashDot, DashDot, Dash, SquareDot, RoundDot, LongDash };
// The first of the bits 0x200, 0x100, 0x80, 0x8, 0x20, 0x40, 0x10 that is set
// decides; none of them is solid. Other bits are not looked at.
DashPattern DashPatternOf(int style);

// Appends a straight edge of any length as pieces that each fit the 16-bit
// delta fields, so the pen ends exactly at the requested point.
void AddStraightEdges(SwfShape& shape, int64_t dx, int64_t dy);

// A move to the lower-right 45-degree point and eight curves approximating the
// ellipse of width w and height hh centred on (cx, cy). Sets no style.
void AddEllipse(SwfShape& shape, int32_t cx, int32_t cy, int32_t w, int32_t hh);

struct LineRequest {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int color = 0;  // 0x00BBGGRR, opaque
  int width = 0;  // twips
  int style = 0;  // dash bits
  int arrowWidth = 0;
  int arrowStyleStart = -1, arrowStyleEnd = -1;
};

// One shape for the whole call: the heads first (filled, or stroked for the
// open head), then the line in its pattern. Keeping them in one shape lets
// the call place one character at its one depth.
ShapeWithStyle BuildLineShape(const LineRequest& request);

}  // namespace rendivex
