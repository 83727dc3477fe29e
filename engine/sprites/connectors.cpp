// Lines and connectors drawn as vector lines inside the shape's sprite.
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "engine/sprites/shape_export.h"
#include "engine/sprites/shape_routines.h"
#include "engine/support/slide_helpers.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {
namespace {

using sprites::LogStep;

// Line widths are points x 16; a weight of 0 draws the thinnest line.
constexpr float kHairlineWeight = 0.05f;

float WeightOf(const ppt::LineFormat& line) {
  const float weight = plx::ToSingle(line.Weight);
  return weight == 0 ? kHairlineWeight : weight;
}

// The colour as the slide draws it: a scheme colour through the colour scheme
// of the page that holds the shape.
std::int32_t ColorOf(const ppt::Shape& shape, const ppt::ColorFormat& color) {
  if (color.Type == ppt::msoColorTypeScheme && color.SchemeColor >= 1 && color.SchemeColor <= 8)
    if (const ppt::SlideBase* page = shape.Parent())
      return page->scheme_raw().colors[color.SchemeColor - 1];
  return color.RGB;
}

// Both flips, or nullopt when either cannot be read.
struct Flips {
  bool horizontal = false, vertical = false;
};
std::optional<Flips> ReadFlips(ppt::Shape& shape, std::string_view routine) {
  try {
    return Flips{shape.HorizontalFlip(), shape.VerticalFlip()};
  } catch (const std::exception& e) {
    plx::Trace(std::string(routine) + ": the flips cannot be read, no line drawn", e.what());
    return std::nullopt;
  }
}

// The writer's arguments of one line that every line of a shape shares.
struct Stroke {
  std::string name;
  std::int32_t color = 0;
  int width = 0;
  int arrowWidth = 0;
};

void AddLine(rendivex::IConversionModule& module, const Stroke& stroke, std::array<int, 4> ends,
             int depth, int style, int arrowStart, int arrowEnd) {
  module.AddLine(stroke.name, ends[0], ends[1], ends[2], ends[3], depth, stroke.color, stroke.width,
                 style, stroke.arrowWidth, arrowStart, arrowEnd);
}

// ---- Elbow chains ------------------------------------------------------------------------

// One coordinate of a chain point as a fraction of the box from the begin
// corner: a corner (0 or 1), or the adjustment of that number.
struct Fraction {
  int adjustment = 0;  // 1 to 3; 0: the corner below
  int corner = 0;
};
constexpr Fraction C0{0, 0}, C1{0, 1}, A1{1, 0}, A2{2, 0}, A3{3, 0};

struct ChainPoint {
  Fraction u, v;
};

// The chain's points for an adjustment count; empty when nothing is drawn.
std::vector<ChainPoint> ChainPoints(int adjustments, float height, const Flips& flips) {
  switch (adjustments) {
    case 0:
      if (height == 0) return {{C0, C0}, {C1, C1}};
      if (flips.horizontal && flips.vertical) return {{C0, C0}, {C0, C1}, {C1, C1}};
      return {{C0, C0}, {C1, C0}, {C1, C1}};
    case 1:
      return {{C0, C0}, {A1, C0}, {A1, C1}, {C1, C1}};
    case 2:
      return {{C0, C0}, {A1, C0}, {A1, A2}, {C1, A2}, {C1, C1}};
    case 3:
      return {{C0, C0}, {A1, C0}, {A1, A2}, {A3, A2}, {A3, C1}, {C1, C1}};
    default:
      return {};
  }
}

// A point's coordinate in SWF units along one axis of the box (size W or H,
// mirrored when flipped): corners are +-size/2, bends size x a from the begin
// side, both in single precision, rounded half to even.
int Coordinate(ppt::Shape& shape, const Fraction& f, float size, bool flipped) {
  const float half = size / 2;
  if (f.adjustment == 0) {
    const float atEnd = f.corner == 0 ? -half : half;
    return plx::CLng(flipped ? -atEnd : atEnd);
  }
  const float t = size * plx::ToSingle(shape.Adjustments().Item(f.adjustment));
  const float value = flipped ? half - t : t - half;
  return plx::CLng(value);
}

}  // namespace

bool IsConnector(ppt::Shape& shape) {
  try {
    return shape.Type() == ppt::msoAutoShape && shape.Connector();
  } catch (const std::exception&) {
    return false;
  }
}

std::int32_t GetLineStyleFlags(ppt::Shape& shape) {
  const ppt::LineFormat& line = shape.Line();
  LogStep("Line style: " + std::to_string(line.DashStyle));
  std::int32_t flags = 0;
  if (line.BeginArrowheadStyle != ppt::msoArrowheadNone) flags |= 1;
  if (line.EndArrowheadStyle != ppt::msoArrowheadNone) flags |= 2;
  switch (line.DashStyle) {
    case ppt::msoLineDash:
      return flags | 8;
    case ppt::msoLineLongDash:
      return flags | 16;
    case ppt::msoLineSquareDot:
    case ppt::msoLineRoundDot:
      return flags | 32;
    case ppt::msoLineDashDot:
      return flags | 128;
    case ppt::msoLineLongDashDot:
      return flags | 256;
    case ppt::msoLineDashDotDot:
      return flags | 512;
    default:
      return flags | 4;
  }
}

std::int32_t GetArrowheadStyle(ppt::Shape& shape, int end) {
  if (end != 1 && end != 2) return 3;
  const ppt::LineFormat& line = shape.Line();
  switch (end == 1 ? line.BeginArrowheadStyle : line.EndArrowheadStyle) {
    case ppt::msoArrowheadNone:
      return -1;
    case ppt::msoArrowheadTriangle:
      return 2;
    case ppt::msoArrowheadOpen:
      return 3;
    case ppt::msoArrowheadStealth:
      return 1;
    case ppt::msoArrowheadDiamond:
      return 0;
    case ppt::msoArrowheadOval:
      return 4;
    default:
      return 3;
  }
}

std::int32_t DrawStraightConnector(rendivex::IConversionModule& module, ppt::Shape& shape,
                                   float width, float height, std::int32_t depth) {
  LogStep("DrawStraightConnector: Entry.");
  int used = 0;
  try {
    const ppt::LineFormat& line = shape.Line();
    const float w = WeightOf(line);
    // A medium or wide arrowhead grows with the weight; a narrow one stays 1.
    const int widest = std::max(line.BeginArrowheadWidth, line.EndArrowheadWidth);
    float a = static_cast<float>(widest);
    if (widest == ppt::msoArrowheadWidthMedium) a = 1.05f * w;
    if (a == static_cast<float>(ppt::msoArrowheadWide)) a = 1.2f * w;
    Stroke stroke{"line" + std::to_string(depth), 0, plx::CLng(w * 16),
                  plx::CLng((a + w + 1) * 16)};

    const auto flips = ReadFlips(shape, "DrawStraightConnector");
    if (flips) {
      // From the begin corner to the end corner; a flip exchanges the ends along its axis.
      const float hw = width / 2, hh = height / 2;
      const float x1 = flips->horizontal ? hw : -hw, y1 = flips->vertical ? hh : -hh;
      const float x2 = -x1, y2 = -y1;

      bool shadowVisible = false;
      try {
        const ppt::ShadowFormat& shadow = shape.Shadow();
        shadowVisible = shadow.Visible;
        if (shadowVisible) {
          const float sx = 16 * plx::ToSingle(shadow.OffsetX);
          const float sy = 16 * plx::ToSingle(shadow.OffsetY);
          Stroke shadowStroke = stroke;
          shadowStroke.color = ColorOf(shape, shadow.ForeColor);
          AddLine(module, shadowStroke,
                  {plx::CLng(x1 + sx), plx::CLng(y1 + sy), plx::CLng(x2 + sx), plx::CLng(y2 + sy)},
                  depth, GetLineStyleFlags(shape), GetArrowheadStyle(shape, 1),
                  GetArrowheadStyle(shape, 2));
        }
      } catch (const std::exception& e) {
        plx::Trace("DrawStraightConnector: shadow line skipped", e.what());
      }
      // The shadow lies below the line: each has a depth of its own.
      const int lineDepth = shadowVisible ? depth + 1 : depth;
      used = lineDepth - depth + 1;
      try {
        stroke.color = ColorOf(shape, shape.Line().ForeColor);
        AddLine(module, stroke, {plx::CLng(x1), plx::CLng(y1), plx::CLng(x2), plx::CLng(y2)},
                lineDepth, GetLineStyleFlags(shape), GetArrowheadStyle(shape, 1),
                GetArrowheadStyle(shape, 2));
      } catch (const std::exception& e) {
        plx::Trace("DrawStraightConnector: line skipped", e.what());
      }
    }
  } catch (const std::exception& e) {
    plx::Trace("DrawStraightConnector: the line format cannot be read", e.what());
  }
  LogStep("DrawStraightConnector: Exit.");
  return depth + used;
}

std::int32_t DrawElbowConnector(rendivex::IConversionModule& module, ppt::Shape& shape, float width,
                                float height, std::int32_t depth) {
  static constexpr const char* kSegmentNames[] = {"line", "linea", "lineb", "linec", "lined"};
  LogStep("DrawElbowConnector: Entry.");
  const int adjustments = GetAdjustmentCount(shape);
  int used = 0;
  try {
    const ppt::LineFormat& line = shape.Line();
    const float w = WeightOf(line);
    const auto flips = ReadFlips(shape, "DrawElbowConnector");
    const std::vector<ChainPoint> points =
        flips ? ChainPoints(adjustments, height, *flips) : std::vector<ChainPoint>{};
    const int segments = points.empty() ? 0 : static_cast<int>(points.size()) - 1;
    for (int k = 0; k < segments; ++k) {
      try {
        const double m = std::max(line.BeginArrowheadWidth, line.EndArrowheadWidth);
        const Stroke stroke{kSegmentNames[k] + std::to_string(depth),
                            ColorOf(shape, line.ForeColor), plx::CLng(w * 16),
                            plx::CLng((m + w + 1) * 16)};
        const ChainPoint& from = points[k];
        const ChainPoint& to = points[k + 1];
        AddLine(module, stroke,
                {Coordinate(shape, from.u, width, flips->horizontal),
                 Coordinate(shape, from.v, height, flips->vertical),
                 Coordinate(shape, to.u, width, flips->horizontal),
                 Coordinate(shape, to.v, height, flips->vertical)},
                depth + k, GetLineStyleFlags(shape), k == 0 ? GetArrowheadStyle(shape, 1) : -1,
                k == segments - 1 ? GetArrowheadStyle(shape, 2) : -1);
      } catch (const std::exception& e) {
        plx::Trace("DrawElbowConnector: segment skipped", k + 1, e.what());
      }
    }
    used = segments;
  } catch (const std::exception& e) {
    plx::Trace("DrawElbowConnector: the line format cannot be read", e.what());
  }
  LogStep("DrawElbowConnector: Exit.");
  return depth + used;
}

}  // namespace tsy
