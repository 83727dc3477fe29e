/*
 * Turns shapes held in memory into the bytes of SWF shape tags and works out their bounds. Each
 * tag's Write gathers its body in a separate buffer, with character id, bounds, styles and edges
 * in that order, and hands it to WriteTag. For DefineShape the version is passed down just before
 * writing, from tag to ShapeWithStyle to style lists to single styles, where it decides whether
 * colours carry alpha. Edge records form a bit stream whose index widths must be written ahead of
 * them.
 */
#include "swfwriter/model/shapes.h"

#include <algorithm>
#include <limits>

namespace rendivex {

// ---- styles ----------------------------------------------------------------------

void SolidFillStyle::Write(ByteStream& out) {
  PutU8(out, 0x00);
  SwfColor c = color;
  // The flag is set on a copy, so the stored colour stays as the builder gave it and can be
  // written again under another version.
  c.hasAlpha = GetVersion() > 2;
  c.Write(out);
}

void BitmapFillStyle::Write(ByteStream& out) {
  // Each bit marks a missing property: the defaults, smoothed and not repeating, give 0x40 | 0 |
  // 0x01 = 0x41.
  PutU8(out, 0x40 | (smoothed ? 0 : 0x02) | (repeating ? 0 : 0x01));
  PutU16(out, bitmapId);
  matrix.Write(out);
}

void LineStyle::Write(ByteStream& out) const {
  PutU16(out, width);
  SwfColor c = color;
  c.hasAlpha = GetVersion() > 2;
  c.Write(out);
}

FillStyleArray::FillStyleArray(const FillStyleArray& other) : SwfRecord(other) {
  // The virtual Clone keeps each style's concrete kind, which a copy through the FillStyle base
  // would lose.
  for (const auto& s : other.styles_) styles_.push_back(s->Clone());
}

FillStyleArray& FillStyleArray::operator=(const FillStyleArray& other) {
  if (this != &other) {
    // All cloning happens before this list is touched, so an exception from a clone leaves the old
    // styles in place.
    FillStyleArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

int FillStyleArray::Add(const FillStyle& style) {
  styles_.push_back(style.Clone());
  // The size after the append is the new style's index: the first style gets 1, because index 0
  // means "no style" in a shape record.
  return static_cast<int>(styles_.size());
}

void FillStyleArray::Write(ByteStream& out) {
  PutU8(out, styles_.size() & 0xFF);
  for (auto& s : styles_) {
    // Overwrites whatever version the style had; a solid fill reads its own version when it picks
    // the colour format.
    s->SetVersion(GetVersion());
    s->Write(out);
  }
}

LineStyleArray::LineStyleArray(const LineStyleArray& other) : SwfRecord(other) {
  for (const auto& s : other.styles_) styles_.push_back(s->Clone());
}

LineStyleArray& LineStyleArray::operator=(const LineStyleArray& other) {
  if (this != &other) {
    LineStyleArray copy(other);
    *this = std::move(copy);
  }
  return *this;
}

int LineStyleArray::Add(const LineStyle& style) {
  styles_.push_back(style.Clone());
  return static_cast<int>(styles_.size());
}

void LineStyleArray::Write(ByteStream& out) {
  PutU8(out, styles_.size() & 0xFF);
  for (auto& s : styles_) {
    s->SetVersion(GetVersion());
    s->Write(out);
  }
}

// ---- shape records ---------------------------------------------------------------

void StyleChangeRecord::Write(BitWriter& bits, ShapeBits& widths) const {
  // A 0 type bit, then five flags. At least one flag must be set, since six zero bits are the
  // end-of-shape record. The fields below follow in a different order from the flags: move, fill
  // 0, fill 1, line.
  bits.WriteBits(0, 1);
  bits.WriteBits(newStyles, 1);
  bits.WriteBits(lineStyle, 1);
  bits.WriteBits(fillStyle1, 1);
  bits.WriteBits(fillStyle0, 1);
  bits.WriteBits(moveTo, 1);
  if (moveTo) {
    // Both coordinates share one width, so the wider one decides: widths of 8 and 5 give n = 8 for
    // both.
    const int n = std::max(SignedBitCount(moveX), SignedBitCount(moveY));
    bits.WriteBits(n, 5);
    bits.WriteBits(moveX, n);
    bits.WriteBits(moveY, n);
  }
  // The index widths must be the ones already written in front of the records, or a reader loses
  // its place in the bit stream.
  if (fillStyle0) bits.WriteBits(fillStyle0Index, widths.fillBits);
  if (fillStyle1) bits.WriteBits(fillStyle1Index, widths.fillBits);
  if (lineStyle) bits.WriteBits(lineStyleIndex, widths.lineBits);
}

void StraightEdgeRecord::Write(BitWriter& bits) const {
  // The format stores the width less 2 in four bits. Widths of 8 and 3 give k = 6 and n = 8; the
  // floor of 1 means that even tiny edges use 3 bits per delta.
  const int k = std::max(std::max(SignedBitCount(dx), SignedBitCount(dy)) - 2, 1);
  const int n = k + 2;
  bits.WriteBits(1, 1);
  bits.WriteBits(1, 1);
  bits.WriteBits(k, 4);
  // A 0 bit announces an edge along one axis, and the next bit tells vertical (1) from horizontal
  // (0), so the zero delta is never stored. An edge with both deltas zero takes this vertical
  // form.
  if (dx == 0) {
    bits.WriteBits(0, 1);
    bits.WriteBits(1, 1);
    bits.WriteBits(dy, n);
  } else if (dy == 0) {
    bits.WriteBits(0, 1);
    bits.WriteBits(0, 1);
    bits.WriteBits(dx, n);
  } else {
    bits.WriteBits(1, 1);
    bits.WriteBits(dx, n);
    bits.WriteBits(dy, n);
  }
}

void CurvedEdgeRecord::Write(BitWriter& bits) const {
  // Same width scheme as a straight edge, but one width has to cover all four deltas.
  const int k = std::max(std::max({SignedBitCount(controlDx), SignedBitCount(controlDy),
                                   SignedBitCount(anchorDx), SignedBitCount(anchorDy)}) -
                             2,
                         1);
  const int n = k + 2;
  bits.WriteBits(1, 1);
  bits.WriteBits(0, 1);
  bits.WriteBits(k, 4);
  bits.WriteBits(controlDx, n);
  bits.WriteBits(controlDy, n);
  bits.WriteBits(anchorDx, n);
  bits.WriteBits(anchorDy, n);
}

void WriteEndShapeRecord(BitWriter& bits) {
  bits.WriteBits(0, 1);
  bits.WriteBits(0, 5);
}

// ---- shapes ----------------------------------------------------------------------

SwfRect SwfShape::ComputeBounds() const {
  // The pen is tracked in 64 bits because a long run of 16-bit deltas can add up to more than 16
  // bits. A style change without a move adds no point.
  int64_t x = 0, y = 0;
  int64_t minX = std::numeric_limits<int64_t>::max(), minY = minX;
  int64_t maxX = std::numeric_limits<int64_t>::min(), maxY = maxX;
  bool any = false;
  auto collect = [&](int64_t px, int64_t py) {
    minX = std::min(minX, px), maxX = std::max(maxX, px);
    minY = std::min(minY, py), maxY = std::max(maxY, py);
    any = true;
  };
  for (const Record& r : records_) {
    if (const auto* s = std::get_if<StyleChangeRecord>(&r)) {
      if (s->moveTo) {
        x = s->moveX, y = s->moveY;
        collect(x, y);
      }
    } else if (const auto* e = std::get_if<StraightEdgeRecord>(&r)) {
      x += e->dx, y += e->dy;
      collect(x, y);
    } else if (const auto* c = std::get_if<CurvedEdgeRecord>(&r)) {
      // A quadratic curve stays inside the triangle of its start, control and end points, so
      // collecting the control point can make the box too large but never too small.
      collect(x + c->controlDx, y + c->controlDy);
      // The anchor delta counts from the control point, not from the pen: from x = 10, a control
      // delta of 5 and an anchor delta of 7 put the pen at 22.
      x += c->controlDx + c->anchorDx, y += c->controlDy + c->anchorDy;
      collect(x, y);
    }
  }
  if (!any) return SwfRect(0, 0, -1, -1, false);
  auto low16 = [](int64_t v) {
    return static_cast<int32_t>(static_cast<int16_t>(static_cast<uint16_t>(v)));
  };
  return SwfRect(low16(minX), low16(minY), low16(maxX) - 1, low16(maxY) - 1, true);
}

void SwfShape::WriteRecords(BitWriter& bits, ShapeBits widths) const {
  for (const Record& r : records_) {
    if (const auto* s = std::get_if<StyleChangeRecord>(&r)) {
      s->Write(bits, widths);
    } else if (const auto* e = std::get_if<StraightEdgeRecord>(&r)) {
      e->Write(bits);
    } else if (const auto* c = std::get_if<CurvedEdgeRecord>(&r)) {
      c->Write(bits);
    }
  }
  WriteEndShapeRecord(bits);
}

void SwfShape::Write(ByteStream& out) const {
  BitWriter bits(out);
  // One-bit widths can express only index 0 or 1, so the style changes in these edges can name no
  // style past the first of each list.
  bits.WriteBits(1, 4);
  bits.WriteBits(1, 4);
  WriteRecords(bits, ShapeBits{1, 1});
  bits.FlushTo(out);
}

void SwfShape::WriteEdgesAndMoves(ByteStream& out) const {
  BitWriter bits(out);
  bits.WriteBits(1, 4);
  bits.WriteBits(1, 4);
  ShapeBits widths{1, 1};
  int64_t x = 0, y = 0;
  for (const Record& r : records_) {
    if (const auto* s = std::get_if<StyleChangeRecord>(&r)) {
      if (s->moveTo) x = s->moveX, y = s->moveY;
      // The fresh record carries no style flags. After a move to (100, 0) and an edge of dx 50, a
      // change of fill alone comes out as a move to (150, 0), which leaves the drawing unaltered.
      StyleChangeRecord(static_cast<int32_t>(x), static_cast<int32_t>(y)).Write(bits, widths);
    } else if (const auto* e = std::get_if<StraightEdgeRecord>(&r)) {
      x += e->dx, y += e->dy;
      e->Write(bits);
    } else if (const auto* c = std::get_if<CurvedEdgeRecord>(&r)) {
      x += c->controlDx + c->anchorDx, y += c->controlDy + c->anchorDy;
      c->Write(bits);
    }
  }
  WriteEndShapeRecord(bits);
  bits.FlushTo(out);
}

void ShapeWithStyle::Write(ByteStream& out) {
  // Must come before the two list writes, which copy this version into each style.
  fillStyles.SetVersion(GetVersion());
  lineStyles.SetVersion(GetVersion());
  fillStyles.Write(out);
  lineStyles.Write(out);
  // An index runs from 0 to the count, so the count itself sets the width: three fills need
  // indices 0 to 3, which fit in two bits.
  ShapeBits widths{BitCount(static_cast<uint32_t>(fillStyles.Count())),
                   BitCount(static_cast<uint32_t>(lineStyles.Count()))};
  BitWriter bits(out);
  bits.WriteBits(widths.fillBits, 4);
  bits.WriteBits(widths.lineBits, 4);
  shape.SetVersion(GetVersion());
  shape.WriteRecords(bits, widths);
  bits.FlushTo(out);
}

// The id is drawn at construction, so the order in which tags are created decides their numbers,
// not the order of writing.
DefineShape::DefineShape(const ShapeWithStyle& s) : characterId(NextCharacterId()), shape(s) {}

void DefineShape::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, characterId);
  shape.shape.ComputeBounds().Write(body);
  // The tag's own version field replaces any version the builder set on the shape.
  shape.SetVersion(version);
  shape.Write(body);
  WriteTag(out, code, body);
}

// Both style lists start empty; the caller fills them before Write.
DefineMorphShape::DefineMorphShape(const SwfShape& start, const SwfShape& end)
    : characterId(NextCharacterId()), startEdges(start), endEdges(end) {}

namespace {

// 0xFF is an escape, so 254 is the largest count held in one byte: 255 is written as 0xFF followed
// by 255 in 16 bits.
void PutMorphCount(ByteStream& out, size_t count) {
  if (count < 255) {
    PutU8(out, static_cast<uint32_t>(count));
  } else {
    PutU8(out, 0xFF);
    PutU16(out, static_cast<uint32_t>(count));
  }
}

void PutColorWithAlpha(ByteStream& out, SwfColor c) {
  c.hasAlpha = true;
  c.Write(out);
}

}  // namespace

void DefineMorphShape::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, characterId);
  startEdges.ComputeBounds().Write(body);
  endEdges.ComputeBounds().Write(body);
  // Styles and start edges get their own buffer because their total size is written in front of
  // them; a reader uses it as the offset to the end edges.
  ByteStream styled;
  PutMorphCount(styled, fillStyles.size());
  for (const MorphFillStyle& f : fillStyles) {
    PutU8(styled, 0x00);
    PutColorWithAlpha(styled, f.startColor);
    PutColorWithAlpha(styled, f.endColor);
  }
  PutMorphCount(styled, lineStyles.size());
  for (const MorphLineStyle& l : lineStyles) {
    PutU16(styled, l.startWidth);
    PutU16(styled, l.endWidth);
    PutColorWithAlpha(styled, l.startColor);
    PutColorWithAlpha(styled, l.endColor);
  }
  startEdges.Write(styled);
  PutU32(body, static_cast<uint32_t>(styled.size()));
  PutBytes(body, styled);
  endEdges.WriteEdgesAndMoves(body);
  WriteTag(out, kTagDefineMorphShape, body);
}

}  // namespace rendivex
