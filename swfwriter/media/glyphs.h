#pragma once
// Glyph outlines and font metrics from the installed fonts.
//
// A FontKey (face name, italic, underline, weight) is matched to an installed
// face through fontconfig, so a face that is not installed is replaced the way
// the desktop replaces it (the Liberation faces for the common presentation
// faces, DejaVu for the rest). A family without a bold or italic face gets a
// synthetic one: the outline is emboldened or sheared.
//
// Units. Outlines are read unhinted at an em of kOutlineEm pixels; one pixel of
// that size is one unit of the DefineFont2 glyph space (em 1024), so a glyph is
// drawn at 811/1024 of the text height. The glyph's origin line is the font's
// underline position U: a point (x, y) above the baseline becomes (x, U - y).
// Advances are measured at an em of 16 x fontSize pixels, taken as twips.
//
// Matched faces, their cmap tables, the outlines read and the advances are
// kept for the life of the process, so the movies written one after another
// read every outline once. Like the rest of the writer this is meant for one
// thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "swfwriter/model/shapes.h"

namespace rendivex {

// Em of the outline font, in pixels (= glyph units).
inline constexpr int kOutlineEm = 811;

// The style of a font: the key of the font cache. Faces compare code unit by
// code unit (case-sensitive); underline belongs to the key.
struct FontKey {
  std::u16string face;
  bool italic = false;
  bool underline = false;
  int32_t weight = 400;  // 700 bold, 400 normal
  bool operator==(const FontKey&) const = default;
};

// How a face name and style were matched to an installed font.
struct FontMatch {
  bool found = false;           // false: no usable font at all
  std::string file;             // the font file
  std::string family;           // its family name
  bool syntheticBold = false;   // bold asked for, the family has no bold face
  bool syntheticItalic = false; // italic asked for, the family has no italic face
  bool symbol = false;          // its cmap is a symbol cmap (platform 3, encoding 0)
  int underlinePosition = 0;    // U at the outline em, negative below the baseline
};
FontMatch MatchFont(const FontKey& key);

// The glyph of one UTF-16 code unit as shape records: a move-to per contour
// (the first one also selects fill style 1), straight and curved edges, each
// contour closed. A space and the control characters have no outline (empty
// shape, success). False with an empty shape when no outline can be read.
bool ReadGlyphShape(const FontKey& key, char16_t c, SwfShape& shape);

// The advance of one code unit in twips at text size fontSize (no kerning), or
// -1 when it cannot be read. Control characters advance 0.
int32_t CharAdvance(const FontKey& key, char16_t c, int fontSize);

// Glyph index of c in a TrueType cmap table (raw big-endian bytes): the last
// platform-3 record with encoding 1 or 0, format 4 only. 0 when there is none.
uint16_t LookupCmapGlyph(std::span<const uint8_t> cmap, char16_t c);
// True when the record LookupCmapGlyph uses is a symbol one (encoding 0).
bool IsSymbolCmap(std::span<const uint8_t> cmap);

// ---- outline conversion (exposed for tests) ---------------------------------------

// A point in 16.16 fixed-point pixels, y up.
struct FixedPoint {
  int64_t x = 0, y = 0;
  bool operator==(const FixedPoint&) const = default;
};

// One contour in native outline form: a start point, then records of type 1
// (lines through every point) or 2 (a quadratic spline: control points with
// implied on-curve midpoints, the last point on the curve).
struct NativeCurve {
  int type = 1;
  std::vector<FixedPoint> points;
};
struct NativeContour {
  FixedPoint start;
  std::vector<NativeCurve> curves;
};

// A scaled outline as the rasteriser holds it: 26.6 points (y up), point tags
// (bit 0 on-curve; otherwise bit 1 marks a cubic control point, clear a
// quadratic one), the last point index of each contour.
struct RawOutline {
  std::vector<std::pair<int64_t, int64_t>> points;
  std::vector<uint8_t> tags;
  std::vector<int> contourEnds;
};

// Nearest integer of a 16.16 value, an exact half going down (10.5 -> 10, -1.5 -> -2).
int32_t RoundFixed(int64_t v);
// Raw outline to native contours. Quadratic runs stay one spline record; a
// cubic segment becomes as many quadratic ones as its shape needs.
std::vector<NativeContour> NativeContoursOf(const RawOutline& outline);
// Native contours to shape records, flipped onto the origin line U.
void ConvertNativeOutline(const std::vector<NativeContour>& contours, int underlinePosition,
                          SwfShape& shape);

// ---- reference pictures -------------------------------------------------------------

// A run drawn by the rasteriser straight from the installed font: what a
// correct embedded outline must look like on screen. Glyphs at an em of glyphEm
// pixels, each pen step the font's advance at an em of advanceEm pixels (the
// synthetic styles applied as for the outlines). coverage holds 0 ... 255 per
// pixel, rows top to bottom; the pen starts on the baseline at (originX, originY)
// plus the sub-pixel offset (offsetX, offsetY), y growing downwards.
struct RunPicture {
  int width = 0, height = 0;
  int originX = 0, originY = 0;
  std::vector<uint8_t> coverage;
};
RunPicture RenderRun(const FontKey& key, std::u16string_view text, double glyphEm,
                     double advanceEm, double offsetX = 0, double offsetY = 0);

// ---- work figures -------------------------------------------------------------------

struct GlyphWorkStats {
  uint64_t outlinesRead = 0;    // outlines taken from the font files
  uint64_t outlinesReused = 0;  // outlines answered from memory
  uint64_t nanoseconds = 0;     // time spent in ReadGlyphShape
};
GlyphWorkStats GetGlyphWorkStats();
void ResetGlyphWorkStats();

}  // namespace rendivex
