// Glyph outlines and font metrics on FreeType and fontconfig.

#include "swfwriter/media/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

#include "platform/base/text.h"
#include "platform/fonts/match.h"

namespace rendivex {

namespace {

// Turns a font key and a UTF-16 code unit into shape records, an advance or a rendered picture.
// The public operations resolve the key through one FontService, which opens each matched file
// once and hands back a shared StyledFace with per-character caches. An outline travels from the
// FreeType glyph slot to a RawOutline, then to native contours in 16.16, then to rounded edges
// flipped onto the origin line. The faces are shared mutable state: outline reading relies on
// their active size staying at kOutlineEm, so code needing another size must put it back.
GlyphWorkStats gStats;

// Does no bounds check: the caller must know that at + 2 bytes exist.
uint16_t BigU16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}
uint32_t BigU32(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint32_t>(BigU16(b, at)) << 16 | BigU16(b, at + 2);
}

// The chosen encoding record of a cmap: the format-4 subtable (clamped to the
// table) and its encoding id. Empty when the table has no usable record.
struct CmapSubtable {
  std::span<const uint8_t> bytes;
  int encoding = -1;
};

// A record that matches later replaces an earlier one, because the loop does not stop at the first
// hit. A record cut off by the end of the table is not looked at.
CmapSubtable ChooseCmapSubtable(std::span<const uint8_t> cmap) {
  if (cmap.size() < 4) return {};
  const size_t count = BigU16(cmap, 2);
  int chosen = -1;
  uint32_t offset = 0;
  for (size_t i = 0; i < count && 4 + 8 * i + 8 <= cmap.size(); ++i) {
    const size_t at = 4 + 8 * i;
    const uint16_t platform = BigU16(cmap, at);
    const uint16_t encoding = BigU16(cmap, at + 2);
    if (platform == 3 && (encoding == 1 || encoding == 0)) {
      chosen = encoding;
      offset = BigU32(cmap, at + 4);
    }
  }
  // The offset is compared with the size before the subtraction, which is unsigned and would wrap.
  // 14 bytes are the fixed format-4 header in front of the end codes.
  if (chosen < 0 || offset > cmap.size() || cmap.size() - offset < 14) return {};
  auto sub = cmap.subspan(offset);
  if (BigU16(sub, 0) != 4) return {};
  // A format-4 length field is 16 bits and some large tables overflow it:
  // read what the table really holds.
  const size_t length = std::min<size_t>(BigU16(sub, 2), sub.size());
  return {sub.first(length), chosen};
}

// ---- outline conversion helpers ---------------------------------------------------

FixedPoint Midpoint(FixedPoint a, FixedPoint b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Appends the cubic p0..p3 as quadratic spline records of two points each
// (control, anchor), subdividing until a quadratic stays within a quarter of a
// pixel of the cubic.
void AppendCubic(FixedPoint p0, FixedPoint p1, FixedPoint p2, FixedPoint p3,
                 std::vector<NativeCurve>& curves, int depth = 0) {
  // The third difference of the cubic, which is zero when the cubic is really a quadratic.
  const double ex = static_cast<double>(p3.x - 3 * p2.x + 3 * p1.x - p0.x);
  const double ey = static_cast<double>(p3.y - 3 * p2.y + 3 * p1.y - p0.y);
  // Distance between the cubic and its best single quadratic: sqrt(3)/36 |e|.
  const double error = std::hypot(ex, ey) * 0.048112522432468816;
  // 16384 is a quarter of 65536, one pixel in 16.16. Halving a cubic divides its third difference
  // by eight, so an error of 2 pixels (131072) falls to 16384 after one split and is accepted. The
  // depth limit caps one cubic at 256 records.
  if (error <= 16384.0 || depth >= 8) {
    // The control point of the closest quadratic. On one axis, 0, 2, 4, 6 gives (3 * 6 - 0 - 6) /
    // 4 = 3.
    const FixedPoint q{std::llround((3.0 * (p1.x + p2.x) - p0.x - p3.x) / 4.0),
                       std::llround((3.0 * (p1.y + p2.y) - p0.y - p3.y) / 4.0)};
    curves.push_back({2, {q, p3}});
    return;
  }
  const FixedPoint a = Midpoint(p0, p1), b = Midpoint(p1, p2), c = Midpoint(p2, p3);
  const FixedPoint ab = Midpoint(a, b), bc = Midpoint(b, c);
  const FixedPoint mid = Midpoint(ab, bc);
  // The first half must be appended before the second: records follow the drawing order, and each
  // one starts where the previous one ended.
  AppendCubic(p0, a, ab, mid, curves, depth + 1);
  AppendCubic(mid, bc, c, p3, curves, depth + 1);
}

// ---- the font service ---------------------------------------------------------------

struct LoadedFace {
  // Stays null when the file could not be opened or used; Load keeps such an entry so that it does
  // not try the file again.
  FT_Face face = nullptr;
  std::vector<uint8_t> cmap;
  bool symbol = false;
  int underline = 0;  // at the outline em
  int weight = 400;   // the face's own weight class
  bool italic = false;
  ~LoadedFace() {
    if (face) FT_Done_Face(face);
  }
};

struct CachedGlyph {
  // A false value is cached too, with an empty shape, so a glyph that cannot be read is tried once
  // per styled face.
  bool ok = false;
  SwfShape shape;
};

// A face with the synthetic styles it needs: the unit of the outline cache.
struct StyledFace {
  // Not owned: it points into the service's faces_ map.
  LoadedFace* loaded = nullptr;  // null when no font could be opened
  FontMatch match;
  std::unordered_map<char16_t, uint32_t> glyphIndex;
  std::unordered_map<char16_t, CachedGlyph> outlines;
  std::unordered_map<char16_t, int64_t> advanceUnits;  // font units; -1 unreadable
  // Characters the face has no glyph for, drawn from the installed face that
  // covers them (null: none does).
  std::unordered_map<char16_t, LoadedFace*> fallback;
};

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

// Owns the FreeType library and three maps that build on each other: faces_ owns the open files,
// styled_ owns the faces with their synthetic styles and points into faces_, and byKey_ points
// into styled_. Entries are not removed before destruction, and the maps hold them by unique_ptr,
// so the bare pointers stay valid.
class FontService {
 public:
  static FontService& Get() {
    static FontService service;
    return service;
  }

  StyledFace& Resolve(const FontKey& key) {
    // The transparent comparator lets a tuple of references be searched for, so a hit does not
    // copy the face name. The order of the parts must match the map's key.
    auto it = byKey_.find(std::tie(key.face, key.italic, key.weight));
    if (it != byKey_.end()) return *it->second;
    StyledFace& styled = Match(key);
    byKey_.emplace(std::make_tuple(key.face, key.italic, key.weight), &styled);
    return styled;
  }

  // Needs s.loaded. An index of 0, no glyph, is cached like any other result.
  uint32_t GlyphIndex(StyledFace& s, char16_t c) {
    auto it = s.glyphIndex.find(c);
    if (it != s.glyphIndex.end()) return it->second;
    const LoadedFace& f = *s.loaded;
    uint32_t index = LookupCmapGlyph(f.cmap, c);
    // Symbol fonts map their 8-bit codes into the private area at 0xF000.
    if (index == 0 && f.symbol && c <= 0xFF) index = LookupCmapGlyph(f.cmap, 0xF000 + c);
    // No cmap hit: ask by character code through the face's own character map.
    if (index == 0) index = FT_Get_Char_Index(f.face, c);
    s.glyphIndex.emplace(c, index);
    return index;
  }

  // The face that covers a character the styled face has no glyph for (CJK
  // text in a Latin face); null when the face has it or nothing covers it.
  LoadedFace* Fallback(StyledFace& s, char16_t c) {
    // Symbol faces are kept out because their codes do not stand for ordinary characters. Half of
    // a surrogate pair is no character that a face could be matched for.
    if (!s.loaded || s.loaded->symbol || IsControl(c) || (c >= 0xD800 && c <= 0xDFFF))
      return nullptr;
    if (GlyphIndex(s, c) != 0) return nullptr;
    auto it = s.fallback.find(c);
    if (it != s.fallback.end()) return it->second;
    // Asks for the look the styled face ends up with, synthetic styles included, and not for the
    // style in the font key.
    const plx::fonts::FaceMatch match =
        plx::fonts::MatchFaceFor(s.match.family, s.match.syntheticBold ? 700 : s.loaded->weight,
                                 s.loaded->italic || s.match.syntheticItalic, c);
    LoadedFace* face = match.file.empty() ? nullptr : Load(match.file, match.index);
    // Getting the same face back would gain nothing; null sends the callers down their ordinary
    // path.
    if (face == s.loaded) face = nullptr;
    s.fallback.emplace(c, face);
    return face;
  }

  // Needs s.loaded. A face has a single glyph slot that the next load overwrites, so the outline
  // has to be converted before anything else is loaded from that face.
  bool LoadOutline(StyledFace& s, char16_t c, SwfShape& shape) {
    if (LoadedFace* other = Fallback(s, c)) {
      // Drawn at the same em, on the styled face's origin line.
      FT_Face face = other->face;
      if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) !=
              0 ||
          face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
      return Convert(face, s.loaded->underline, shape);
    }
    // When no other face covers the character, the index may be 0, and the face's own
    // missing-glyph shape is drawn.
    FT_Face face = s.loaded->face;
    if (FT_Load_Glyph(face, GlyphIndex(s, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      return false;
    }
    // Both calls change the outline in the slot, so they must come before Convert. The next load
    // replaces the slot, and the effect does not build up.
    if (s.match.syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
    if (s.match.syntheticItalic) FT_GlyphSlot_Oblique(face->glyph);
    return Convert(face, s.loaded->underline, shape);
  }

  // Copies the slot into a RawOutline, which keeps the conversion free of FreeType types. The
  // underline is a parameter because a fallback glyph has to sit on the styled face's line, not
  // its own.
  static bool Convert(FT_Face face, int underline, SwfShape& shape) {
    const FT_Outline& o = face->glyph->outline;
    RawOutline raw;
    raw.points.reserve(static_cast<size_t>(o.n_points));
    for (int i = 0; i < o.n_points; ++i) raw.points.emplace_back(o.points[i].x, o.points[i].y);
    raw.tags.assign(o.tags, o.tags + o.n_points);
    raw.contourEnds.assign(o.contours, o.contours + o.n_contours);
    ConvertNativeOutline(NativeContoursOf(raw), underline, shape);
    return true;
  }

  // A fallback advance is rescaled so that callers can divide by the styled face's em throughout:
  // 500 units of a 1000-unit em become 1024 in a 2048-unit face. A failure is cached as -1.
  int64_t AdvanceUnits(StyledFace& s, char16_t c) {
    auto it = s.advanceUnits.find(c);
    if (it != s.advanceUnits.end()) return it->second;
    FT_Fixed units = 0;
    int64_t result = -1;
    if (LoadedFace* other = Fallback(s, c)) {
      // In the styled face's units.
      if (FT_Get_Advance(other->face, FT_Get_Char_Index(other->face, c), FT_LOAD_NO_SCALE,
                         &units) == 0)
        result = static_cast<int64_t>(std::llround(
            static_cast<double>(units) * s.loaded->face->units_per_EM / other->face->units_per_EM));
    } else if (FT_Get_Advance(s.loaded->face, GlyphIndex(s, c), FT_LOAD_NO_SCALE, &units) == 0) {
      result = units;
    }
    s.advanceUnits.emplace(c, result);
    return result;
  }

  FT_Library Library() const { return library_; }

 private:
  FontService() {
    // With a null library every Load fails, so keys resolve to styled faces without a loaded face
    // instead of reaching FreeType.
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FontService() {
    // The order matters: FT_Done_FreeType also destroys the faces still open, and LoadedFace
    // destructors running after it would release them a second time.
    styled_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
  }

  StyledFace& Match(const FontKey& key) {
    FontMatch match;
    const std::string family = plx::Utf16ToUtf8(key.face);
    const plx::fonts::FaceMatch face = plx::fonts::MatchFace(family, key.weight, key.italic);
    const std::string& file = face.file;
    const int index = face.index;
    match.family = face.family;
    match.file = file;
    LoadedFace* loaded = file.empty() ? nullptr : Load(file, index);
    match.found = loaded != nullptr;
    if (!loaded) {
      TraceWriter("Glyphs: no usable font for the face, its texts show no glyphs", family);
    } else {
      // The face itself tells whether it is bold or italic: the desktop's
      // configuration may already have marked a plain face as "bold".
      match.syntheticBold = key.weight >= 600 && loaded->weight < 600;
      match.syntheticItalic = key.italic && !loaded->italic;
      match.symbol = loaded->symbol;
      match.underlinePosition = loaded->underline;
      if (match.family != family) {
        TraceWriter("Glyphs: face " + family + " drawn with", match.family);
      }
    }

    // Keys that lead to the same file and the same synthetic styles share one entry and its
    // caches. Weights 700 and 800 both drawn from one regular face read each outline once.
    const auto k = std::make_tuple(file, index, match.syntheticBold, match.syntheticItalic);
    auto& slot = styled_[k];
    if (!slot) {
      slot = std::make_unique<StyledFace>();
      slot->loaded = loaded;
      slot->match = match;
    }
    return *slot;
  }

  LoadedFace* Load(const std::string& file, int index) {
    auto& slot = faces_[{file, index}];
    if (slot) return slot->face ? slot.get() : nullptr;
    // The entry is stored before the file is opened, so each early return below leaves a
    // remembered failure.
    slot = std::make_unique<LoadedFace>();
    FT_Face face = nullptr;
    if (!library_ || FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    // Bitmap-only faces have no outlines to convert, and the em is a divisor in the metrics. The
    // pixel size set here is the one all outline reads depend on.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 ||
        FT_Set_Pixel_Sizes(face, 0, kOutlineEm) != 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    // From here on the LoadedFace destructor releases the face; the failure path above had to do
    // it by hand.
    slot->face = face;
    FT_ULong length = 0;
    const FT_ULong tag = TTAG_cmap;
    // A call without a buffer only reports the table's length; the second call fills the buffer.
    if (FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length) == 0 && length > 0) {
      slot->cmap.resize(length);
      if (FT_Load_Sfnt_Table(face, tag, 0, slot->cmap.data(), &length) != 0) slot->cmap.clear();
    }
    slot->symbol = IsSymbolCmap(slot->cmap);
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without a usable weight class the
    // style flag decides between 700 and 400.
    slot->weight = os2 && os2->version != 0xFFFF && os2->usWeightClass != 0
                       ? os2->usWeightClass
                       : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    slot->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // The underline position as the font's post table states it (FreeType's
    // own field is moved to the middle of the bar).
    double position = face->underline_position + face->underline_thickness / 2.0;
    if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
      position = post->underlinePosition;
    }
    // A position of -100 in a 1000-unit em becomes -81.1 and is stored as -81.
    slot->underline = static_cast<int>(std::lround(position * kOutlineEm / face->units_per_EM));
    return slot.get();
  }

  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, std::unique_ptr<LoadedFace>> faces_;
  std::map<std::tuple<std::string, int, bool, bool>, std::unique_ptr<StyledFace>> styled_;
  // Underline does not change a glyph: it is no part of this key.
  std::map<std::tuple<std::u16string, bool, int32_t>, StyledFace*, std::less<>> byKey_;
};

}  // namespace

// ---- cmap ---------------------------------------------------------------------------

uint16_t LookupCmapGlyph(std::span<const uint8_t> cmap, char16_t c) {
  const auto sub = ChooseCmapSubtable(cmap).bytes;
  // Checked again here because the subtable was cut to its own length field, which may be smaller
  // than the header.
  if (sub.size() < 14) return 0;
  const size_t segments = BigU16(sub, 6) / 2;
  // Four parallel arrays of 16-bit values, with two padding bytes after the first. Three segments
  // put them at 14, 22, 28 and 34, and the subtable must hold at least 40 bytes.
  const size_t endCodes = 14, startCodes = 16 + 2 * segments;
  const size_t deltas = startCodes + 2 * segments, rangeOffsets = deltas + 2 * segments;
  if (rangeOffsets + 2 * segments > sub.size()) return 0;
  for (size_t i = 0; i < segments; ++i) {
    // Segments are sorted by end code, so the first one ending at or after c is the only one that
    // can contain it. If it starts after c, the character lies in a gap.
    if (BigU16(sub, endCodes + 2 * i) < c) continue;
    const uint16_t start = BigU16(sub, startCodes + 2 * i);
    if (start > c) return 0;
    const uint16_t delta = BigU16(sub, deltas + 2 * i);
    const size_t rangeAt = rangeOffsets + 2 * i;
    const uint16_t range = BigU16(sub, rangeAt);
    // The sum wraps at 16 bits by design: 0x41 with delta 0xFFE3 gives 0x10024, hence glyph 0x24.
    if (range == 0) return static_cast<uint16_t>(c + delta);
    // The range offset counts bytes from its own position in the table. With rangeAt 36, range 4
    // and c two past the start, the glyph is read at 36 + 4 + 4 = 44.
    const size_t at = rangeAt + range + 2 * static_cast<size_t>(c - start);
    if (at + 2 > sub.size()) return 0;
    const uint16_t glyph = BigU16(sub, at);
    // Zero means no glyph and must not have the delta added, which would turn it into some
    // unrelated glyph.
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
  }
  return 0;
}

bool IsSymbolCmap(std::span<const uint8_t> cmap) { return ChooseCmapSubtable(cmap).encoding == 0; }

// ---- outline conversion -------------------------------------------------------------

int32_t RoundFixed(int64_t v) {
  const int64_t whole = v >> 16;  // floor: the fraction of a 16.16 value is unsigned
  // -1.25 has floor -2 and fraction 0xC000, so it rounds to -1; -1.5 has fraction 0x8000 exactly
  // and stays at -2.
  return static_cast<int32_t>(whole + ((v & 0xFFFF) > 0x8000 ? 1 : 0));
}

std::vector<NativeContour> NativeContoursOf(const RawOutline& outline) {
  std::vector<NativeContour> contours;
  const int total = static_cast<int>(std::min(outline.points.size(), outline.tags.size()));
  int first = 0;
  for (int end : outline.contourEnds) {
    const int n = end - first + 1;
    // A contour that runs past the points or has fewer than two of them is dropped, but first
    // still moves on so that the next one starts in the right place.
    if (end >= total || n < 2) {
      first = end + 1;
      continue;
    }
    auto point = [&](int i) {
      // The index wraps, so a walk may begin at any point of the contour and run past its end.
      const auto& p = outline.points[static_cast<size_t>(first + i % n)];
      // 26.6 to 16.16 is ten more fraction bits, a factor of 1024.
      return FixedPoint{p.first * 1024, p.second * 1024};
    };
    auto tag = [&](int i) { return outline.tags[static_cast<size_t>(first + i % n)]; };
    int s = 0;
    while (s < n && !(tag(s) & 1)) ++s;

    NativeContour contour;
    if (s == n) {
      // No point on the curve: start between the last and the first control.
      contour.start = Midpoint(point(n - 1), point(0));
      NativeCurve spline{2, {}};
      // Every point is a control here; the start is added again at the end to close the spline.
      for (int i = 0; i < n; ++i) spline.points.push_back(point(i));
      spline.points.push_back(contour.start);
      contour.curves.push_back(std::move(spline));
    } else {
      contour.start = point(s);
      FixedPoint current = contour.start;
      std::vector<FixedPoint> controls;  // pending quadratic controls
      std::vector<FixedPoint> cubic;     // pending cubic controls
      // Running to k = n visits the starting point again, which closes the contour. Points on,
      // off, off, on give one spline with two controls and an anchor, then a line back to the
      // start.
      for (int k = 1; k <= n; ++k) {
        const FixedPoint p = point(s + k);
        const uint8_t t = tag(s + k);
        if (!(t & 1)) {
          ((t & 2) ? cubic : controls).push_back(p);
          continue;
        }
        if (!cubic.empty()) {
          // A cubic segment with a single control uses it for both.
          AppendCubic(current, cubic.front(), cubic.size() > 1 ? cubic[1] : cubic.front(), p,
                      contour.curves);
          cubic.clear();
          controls.clear();
        } else if (!controls.empty()) {
          controls.push_back(p);
          contour.curves.push_back({2, std::move(controls)});
          // A moved-from vector has unspecified contents, so it is cleared before it collects the
          // next run.
          controls.clear();
        } else if (!contour.curves.empty() && contour.curves.back().type == 1) {
          contour.curves.back().points.push_back(p);
        } else {
          contour.curves.push_back({1, {p}});
        }
        current = p;
      }
    }
    contours.push_back(std::move(contour));
    first = end + 1;
  }
  return contours;
}

void ConvertNativeOutline(const std::vector<NativeContour>& contours, int underlinePosition,
                          SwfShape& shape) {
  struct Pt {
    int32_t x, y;
  };
  auto flip = [&](Pt p) { return Pt{p.x, underlinePosition - p.y}; };
  // Rounding comes before the flip, since exact halves go down. With U = -81, y = 10.5 rounds to
  // 10 and lands on -91; flipping first would give -91.5 and then -92.
  auto rounded = [](FixedPoint p) { return Pt{RoundFixed(p.x), RoundFixed(p.y)}; };
  auto d16 = [](int32_t v) { return static_cast<int16_t>(v); };
  bool firstContour = true;
  for (const NativeContour& contour : contours) {
    const Pt start = flip(rounded(contour.start));
    StyleChangeRecord move(start.x, start.y);
    // Later contours keep the fill already selected, so inner contours belong to the same filled
    // shape as the outer one.
    if (firstContour) move.SetFillStyle1(1);
    firstContour = false;
    shape.AddStyleChange(move);
    Pt current = start;
    for (const NativeCurve& curve : contour.curves) {
      if (curve.type == 1) {
        for (const FixedPoint& p : curve.points) {
          const Pt q = flip(rounded(p));
          shape.AddStraightEdge({d16(q.x - current.x), d16(q.y - current.y)});
          current = q;
        }
        continue;
      }
      const size_t n = curve.points.size();
      for (size_t k = 0; k + 1 < n; ++k) {
        const Pt a = rounded(curve.points[k]);
        Pt anchor = rounded(curve.points[k + 1]);
        // Between two controls the curve passes through their midpoint, which is not stored. It is
        // taken from rounded points with integer division: 3 and 6 give 4.
        if (k + 2 < n) anchor = {(a.x + anchor.x) / 2, (a.y + anchor.y) / 2};
        const Pt control = flip(a);
        anchor = flip(anchor);
        shape.AddCurvedEdge({d16(control.x - current.x), d16(control.y - current.y),
                             d16(anchor.x - control.x), d16(anchor.y - control.y)});
        // Deltas are taken between rounded absolute positions, so rounding errors do not add up
        // along the contour.
        current = anchor;
      }
    }
    // Contours from NativeContoursOf already end at their start; this closes those that do not.
    if (current.x != start.x || current.y != start.y) {
      shape.AddStraightEdge({d16(start.x - current.x), d16(start.y - current.y)});
    }
  }
}

// ---- public operations --------------------------------------------------------------

FontMatch MatchFont(const FontKey& key) { return FontService::Get().Resolve(key).match; }

bool ReadGlyphShape(const FontKey& key, char16_t c, SwfShape& shape) {
  const auto began = std::chrono::steady_clock::now();
  shape = SwfShape();
  bool ok = true;
  // Spaces and control characters succeed without resolving a font, even when none is usable.
  if (c != u' ' && !IsControl(c)) {
    FontService& service = FontService::Get();
    StyledFace& styled = service.Resolve(key);
    auto it = styled.outlines.find(c);
    if (it != styled.outlines.end()) {
      ++gStats.outlinesReused;
    } else {
      CachedGlyph glyph;
      if (styled.loaded) glyph.ok = service.LoadOutline(styled, c, glyph.shape);
      if (!glyph.ok) glyph.shape = SwfShape();
      ++gStats.outlinesRead;
      it = styled.outlines.emplace(c, std::move(glyph)).first;
    }
    ok = it->second.ok;
    // A copy, so the caller may change its shape without touching the cache.
    shape = it->second.shape;
  }
  gStats.nanoseconds += static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                           began)
          .count());
  return ok;
}

int32_t CharAdvance(const FontKey& key, char16_t c, int fontSize) {
  if (IsControl(c)) return 0;
  FontService& service = FontService::Get();
  StyledFace& styled = service.Resolve(key);
  if (!styled.loaded) return -1;
  const int64_t units = service.AdvanceUnits(styled, c);
  if (units < 0) return -1;
  // Size 18 gives an em of 288 twips, so 1024 units of a 2048-unit em advance 144; synthetic bold
  // adds 288 / 24 = 12, making 156. A negative size counts by its magnitude.
  const double em = 16.0 * std::abs(fontSize);
  double pixels = static_cast<double>(units) * em / styled.loaded->face->units_per_EM;
  if (styled.match.syntheticBold) pixels += em / 24.0;  // what emboldening adds
  return static_cast<int32_t>(std::lround(pixels));
}

RunPicture RenderRun(const FontKey& key, std::u16string_view text, double glyphEm,
                     double advanceEm, double offsetX, double offsetY) {
  RunPicture picture;
  FontService& service = FontService::Get();
  StyledFace& styled = service.Resolve(key);
  if (!styled.loaded || glyphEm <= 0) return picture;
  FT_Face face = styled.loaded->face;
  const double upem = face->units_per_EM;
  // Room for the run: a margin of one em on every side of the pen line.
  double runWidth = 0;
  for (char16_t c : text) {
    const int64_t units = service.AdvanceUnits(styled, c);
    if (units > 0) runWidth += units * advanceEm / upem;
    if (styled.match.syntheticBold) runWidth += advanceEm / 24.0;
  }
  // For glyphEm 20 the margin is 22: the picture is 66 rows high with the baseline at row 44,
  // leaving two margins above it and one below.
  const int margin = static_cast<int>(std::ceil(glyphEm)) + 2;
  picture.width = static_cast<int>(std::ceil(runWidth)) + 2 * margin;
  picture.height = 3 * margin;
  picture.originX = margin;
  picture.originY = 2 * margin;
  picture.coverage.assign(static_cast<size_t>(picture.width) * picture.height, 0);

  // A size object of its own, so the face keeps its outline size.
  FT_Size outlineSize = face->size, size = nullptr;
  if (FT_New_Size(face, &size) != 0) return picture;
  FT_Activate_Size(size);
  // At 72 dpi a point equals a pixel, so the em in 26.6 points is also the em in pixels.
  if (FT_Set_Char_Size(face, 0, std::lround(glyphEm * 64), 72, 72) == 0) {
    std::vector<uint8_t> glyphPixels(picture.coverage.size());
    double pen = picture.originX + offsetX;
    // Outline coordinates grow upwards from the bottom row, so the baseline is measured from there
    // and a downward offset is subtracted.
    const double rise = picture.height - picture.originY - offsetY;
    for (char16_t c : text) {
      const int64_t units = service.AdvanceUnits(styled, c);
      if (c != u' ' && !IsControl(c) &&
          FT_Load_Glyph(face, service.GlyphIndex(styled, c),
                        FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
          face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (styled.match.syntheticBold) FT_GlyphSlot_Embolden(face->glyph);
        if (styled.match.syntheticItalic) FT_GlyphSlot_Oblique(face->glyph);
        FT_Outline& outline = face->glyph->outline;
        FT_Outline_Translate(&outline, std::lround(pen * 64), std::lround(rise * 64));
        std::fill(glyphPixels.begin(), glyphPixels.end(), 0);
        FT_Bitmap bitmap{};
        bitmap.rows = static_cast<unsigned>(picture.height);
        bitmap.width = static_cast<unsigned>(picture.width);
        bitmap.pitch = picture.width;  // top row first; outline y = 0 is the bottom row
        bitmap.buffer = glyphPixels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        if (FT_Outline_Get_Bitmap(service.Library(), &outline, &bitmap) == 0) {
          for (size_t i = 0; i < glyphPixels.size(); ++i) {
            // Each glyph is drawn alone and merged by maximum, so overlapping neighbours neither
            // erase each other nor add up past 255.
            picture.coverage[i] = std::max(picture.coverage[i], glyphPixels[i]);
          }
        }
      }
      // The pen moves on even when a glyph could not be drawn, so the rest of the run keeps its
      // place.
      if (units > 0) pen += units * advanceEm / upem;
      if (styled.match.syntheticBold) pen += advanceEm / 24.0;
    }
  }
  // Without this the shared face would stay at the run's size, and later outlines would be read at
  // the wrong scale.
  FT_Activate_Size(outlineSize);
  FT_Done_Size(size);
  return picture;
}

GlyphWorkStats GetGlyphWorkStats() { return gStats; }
// Only the counters are cleared. Cached outlines stay, so glyphs read earlier count as reused
// afterwards.
void ResetGlyphWorkStats() { gStats = {}; }

}  // namespace rendivex
