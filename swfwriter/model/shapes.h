#pragma once
// Shapes and styles: fill and line styles, shape records, the two shape
// containers (SwfShape, ShapeWithStyle), bounds, and the DefineShape3 and
// DefineMorphShape tags.
//
// How a builder makes a shape:
//   ShapeWithStyle s;
//   s.fillStyles.Add(SolidFillStyle(SwfColor(0, 0, 255, 255)));
//   StyleChangeRecord start(0, 0);      // move-to (0, 0)
//   start.SetFillStyle1(1);             // 1-based index into fillStyles
//   s.shape.AddStyleChange(start);
//   s.shape.AddStraightEdge({100, 0});  // ... more edges
//   DefineShape tag(s);                 // takes the next character id
//   tag.Write(body);
// Style lists own their styles (Add stores a clone); copying a list clones them.

#include <memory>
#include <variant>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

// ---- styles ----------------------------------------------------------------------

class FillStyle : public SwfRecord {
 public:
  // Type byte, then the kind's fields.
  virtual void Write(ByteStream& out) = 0;
  virtual std::unique_ptr<FillStyle> Clone() const = 0;
};

class SolidFillStyle : public FillStyle {
 public:
  SolidFillStyle() = default;
  explicit SolidFillStyle(const SwfColor& c) : color(c) {}
  // 0x00 and the colour, with alpha when the version is greater than 2.
  void Write(ByteStream& out) override;
  std::unique_ptr<FillStyle> Clone() const override {
    return std::make_unique<SolidFillStyle>(*this);
  }
  SwfColor color;
};

class BitmapFillStyle : public FillStyle {
 public:
  BitmapFillStyle() = default;
  BitmapFillStyle(uint16_t id, const SwfMatrix& m, bool repeat = false, bool smooth = true)
      : bitmapId(id), matrix(m), repeating(repeat), smoothed(smooth) {}
  // 0x40 smoothed repeating, 0x41 smoothed clipped, 0x42 / 0x43 the same not smoothed;
  // then the bitmap id and the matrix.
  void Write(ByteStream& out) override;
  std::unique_ptr<FillStyle> Clone() const override {
    return std::make_unique<BitmapFillStyle>(*this);
  }
  uint16_t bitmapId = 0;
  SwfMatrix matrix;
  bool repeating = false;
  bool smoothed = true;
};

class LineStyle : public SwfRecord {
 public:
  LineStyle() = default;
  LineStyle(uint16_t w, const SwfColor& c) : width(w), color(c) {}
  std::unique_ptr<LineStyle> Clone() const { return std::make_unique<LineStyle>(*this); }
  // Width, then the colour with alpha when the version is greater than 2.
  void Write(ByteStream& out) const;
  uint16_t width = 0;
  SwfColor color;
};

class FillStyleArray : public SwfRecord {
 public:
  FillStyleArray() = default;
  FillStyleArray(const FillStyleArray& other);
  FillStyleArray& operator=(const FillStyleArray& other);
  FillStyleArray(FillStyleArray&&) = default;
  FillStyleArray& operator=(FillStyleArray&&) = default;
  // Appends a clone; returns the style's 1-based index.
  int Add(const FillStyle& style);
  size_t Count() const { return styles_.size(); }
  FillStyle& At(size_t i) { return *styles_[i]; }
  // The count as one byte, then each style with the list's version.
  void Write(ByteStream& out);

 private:
  std::vector<std::unique_ptr<FillStyle>> styles_;
};

class LineStyleArray : public SwfRecord {
 public:
  LineStyleArray() = default;
  LineStyleArray(const LineStyleArray& other);
  LineStyleArray& operator=(const LineStyleArray& other);
  LineStyleArray(LineStyleArray&&) = default;
  LineStyleArray& operator=(LineStyleArray&&) = default;
  int Add(const LineStyle& style);
  size_t Count() const { return styles_.size(); }
  LineStyle& At(size_t i) { return *styles_[i]; }
  void Write(ByteStream& out);

 private:
  std::vector<std::unique_ptr<LineStyle>> styles_;
};

// ---- shape records ---------------------------------------------------------------

// Current index widths while a shape's records are written.
struct ShapeBits {
  int fillBits = 0;
  int lineBits = 0;
};

struct StyleChangeRecord {
  bool newStyles = false;  // never set by the writer's builders
  bool lineStyle = false, fillStyle1 = false, fillStyle0 = false, moveTo = false;
  uint16_t fillStyle0Index = 0, fillStyle1Index = 0, lineStyleIndex = 0;
  int32_t moveX = 0, moveY = 0;  // absolute position

  StyleChangeRecord() = default;
  // A move-to record; every other flag clear.
  StyleChangeRecord(int32_t x, int32_t y) : moveTo(true), moveX(x), moveY(y) {}
  void SetFillStyle0(uint16_t i) { fillStyle0Index = i, fillStyle0 = true; }
  void SetFillStyle1(uint16_t i) { fillStyle1Index = i, fillStyle1 = true; }
  void SetLineStyle(uint16_t i) { lineStyleIndex = i, lineStyle = true; }
  void Write(BitWriter& bits, ShapeBits& widths) const;
};

struct StraightEdgeRecord {
  int16_t dx = 0, dy = 0;
  void Write(BitWriter& bits) const;
};

struct CurvedEdgeRecord {
  int16_t controlDx = 0, controlDy = 0, anchorDx = 0, anchorDy = 0;
  void Write(BitWriter& bits) const;
};

// Writes the end-of-shape record (six zero bits).
void WriteEndShapeRecord(BitWriter& bits);

// ---- shapes ----------------------------------------------------------------------

// The edges of a shape in drawing order.
class SwfShape : public SwfRecord {
 public:
  using Record = std::variant<StyleChangeRecord, StraightEdgeRecord, CurvedEdgeRecord>;

  void AddStyleChange(const StyleChangeRecord& r) { records_.emplace_back(r); }
  void AddStraightEdge(const StraightEdgeRecord& r) { records_.emplace_back(r); }
  void AddCurvedEdge(const CurvedEdgeRecord& r) { records_.emplace_back(r); }
  const std::vector<Record>& Records() const { return records_; }
  bool Empty() const { return records_.empty(); }

  // Min and max over every point the pen reaches (control points included);
  // xmax and ymax are one less than the largest point; (0, 0, -1, -1) invalid
  // when there is no point.
  SwfRect ComputeBounds() const;
  // Writes the records with the given widths, then the end record (no flush).
  void WriteRecords(BitWriter& bits, ShapeBits widths) const;
  // Morph-shape edge list: fill and line index widths 1 and 1 (byte 0x11),
  // the records, the end record, flushed.
  void Write(ByteStream& out) const;
  // The same for the end edges of a morph, which hold only edges and moves (a
  // morph takes its styles from the start edges): a style change is written
  // as its move alone, or as a move to where the pen stands when it has none,
  // so that it never reads as the end record.
  void WriteEdgesAndMoves(ByteStream& out) const;

 private:
  std::vector<Record> records_;
};

// SHAPEWITHSTYLE: styles and edges.
class ShapeWithStyle : public SwfRecord {
 public:
  // Fill list, line list, the index widths in 4 bits each, the records, the end record.
  void Write(ByteStream& out);

  SwfShape shape;
  FillStyleArray fillStyles;
  LineStyleArray lineStyles;
};

// DefineShape3 (code 32, version 3: style colours carry alpha).
class DefineShape : public SwfTag {
 public:
  // Takes the next character id and a copy of the shape.
  explicit DefineShape(const ShapeWithStyle& s);
  void Write(ByteStream& out) override;

  uint16_t characterId;
  ShapeWithStyle shape;
  int version = 3;
  uint16_t code = kTagDefineShape3;
};

struct MorphFillStyle {
  SwfColor startColor, endColor;
};

struct MorphLineStyle {
  uint16_t startWidth = 0, endWidth = 0;
  SwfColor startColor, endColor;
};

// DefineMorphShape (code 46). The start edges carry the style changes; the
// end edges are written as edges and moves only. Both lists hold the same
// number of edges, pairwise of the same kind.
class DefineMorphShape : public SwfTag {
 public:
  DefineMorphShape(const SwfShape& start, const SwfShape& end);
  void Write(ByteStream& out) override;

  uint16_t characterId;
  SwfShape startEdges, endEdges;
  std::vector<MorphFillStyle> fillStyles;
  std::vector<MorphLineStyle> lineStyles;
};

}  // namespace rendivex
