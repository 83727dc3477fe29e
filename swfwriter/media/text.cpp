// DefineText2 and the text builder.

#include "swfwriter/media/text.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "swfwriter/model/display.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/glyphs.h"
#include "swfwriter/model/shapes.h"

namespace rendivex {

// Lays out one run of characters as static text and writes it as a text tag, an optional underline
// bar and a sprite that places them. TextBuilder::BuildText looks up or adds each character's
// glyph in a shared font, collects glyph indices and advances, and cuts them into alternating
// style and glyph records. DefineText2::Write then measures the records before writing them,
// because the bit widths they share stand ahead of them in the tag. The character ids are taken
// when the tags are constructed, so the sprite can refer to definitions already written to the
// same stream.
void TextStyleRecord::Write(ByteStream& out) const {
  PutU8(out, 0x80 | (hasFont ? 0x08 : 0) | (hasColor ? 0x04 : 0) | (hasYOffset ? 0x02 : 0) |
                 (hasXOffset ? 0x01 : 0));
  if (hasFont) PutU16(out, fontId);
  if (hasColor) {
    SwfColor rgba = color;
    rgba.hasAlpha = true;
    rgba.Write(out);
  }
  if (hasXOffset) PutU16(out, static_cast<uint16_t>(xOffset));
  if (hasYOffset) PutU16(out, static_cast<uint16_t>(yOffset));
  if (hasFont) PutU16(out, textHeight);
}

// Both widths must cover every entry, so they come from the scan in DefineText2::Write. The count
// is cut to one byte: 256 entries would be written as 0, so a record must hold at most 255.
void TextGlyphRecord::Write(ByteStream& out, int glyphBits, int advanceBits) const {
  PutU8(out, static_cast<uint32_t>(entries.size()));
  BitWriter bits;
  for (const GlyphEntry& e : entries) {
    bits.WriteBits(e.index, glyphBits);
    bits.WriteBits(e.advance, advanceBits);
  }
  // Entries are packed back to back with no alignment between them; only the end of the record is
  // padded.
  bits.FlushTo(out);
}

DefineText2::DefineText2() : characterId(NextCharacterId()) {}

void DefineText2::Write(ByteStream& out) {
  // One pair of widths serves all glyph records, so the widest index and advance anywhere in the
  // text decide them.
  int glyphBits = 0, advanceBits = 0;
  for (const Record& r : records) {
    if (const auto* g = std::get_if<TextGlyphRecord>(&r)) {
      for (const GlyphEntry& e : g->entries) {
        glyphBits = std::max(glyphBits, BitCount(static_cast<uint32_t>(e.index)));
        advanceBits = std::max(advanceBits, SignedBitCount(e.advance));
      }
    }
  }
  ByteStream body;
  PutU16(body, characterId);
  bounds.Write(body);
  matrix.Write(body);
  PutU8(body, static_cast<uint32_t>(glyphBits));
  PutU8(body, static_cast<uint32_t>(advanceBits));
  for (const Record& r : records) {
    if (const auto* s = std::get_if<TextStyleRecord>(&r)) {
      s->Write(body);
    } else {
      std::get<TextGlyphRecord>(r).Write(body, glyphBits, advanceBits);
    }
  }
  PutU8(body, 0);  // end of records
  WriteTag(out, kTagDefineText2, body);
}

namespace {

// A horizontal edge of any length, as edges of at most 32767 twips.
void AddHorizontalEdge(SwfShape& shape, int64_t dx) {
  // A dx of 70000 becomes edges of 32767, 32767 and 4466. The test comes last, so a dx of 0 still
  // adds one edge of zero length.
  do {
    const int64_t step = std::clamp<int64_t>(dx, -32767, 32767);
    shape.AddStraightEdge({static_cast<int16_t>(step), 0});
    dx -= step;
  } while (dx != 0);
}

}  // namespace

// Each call overwrites totalAdvance and spriteId, so read them before building the next text.
void TextBuilder::BuildText(std::u16string_view face, std::u16string_view text, int x, int y,
                            const SwfColor& color, int fontSize, int32_t italic,
                            int32_t underline, int32_t weight, ByteStream& out) {
  // Any int is taken: the position as far as a text record's offsets reach,
  // the size as far as its height does, so no sum below can overflow.
  x = std::clamp<int>(x, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  y = std::clamp<int>(y, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
  // The limit is 65535 / 20 = 3276, whose height of 65520 twips still fits the 16-bit field.
  fontSize = std::clamp<int>(fontSize, 0, std::numeric_limits<uint16_t>::max() / 20);
  const FontKey key{std::u16string(face), italic != 0, underline != 0, weight};
  DefineFont2& font = FindOrCreateFont(key);

  int64_t advances = 0;
  std::vector<GlyphEntry> entries;
  entries.reserve(text.size());
  SwfShape shape;
  for (char16_t c : text) {
    int glyph = font.GlyphOf(c);
    if (glyph < 0) {
      ReadGlyphShape(key, c, shape);  // an unreadable outline becomes an empty glyph
      glyph = font.AddGlyph(shape, c);
    }
    // A width that cannot be read (-1) is no width at all.
    const int32_t advance = std::max(CharAdvance(key, c, fontSize), 0);
    entries.push_back({static_cast<uint16_t>(glyph), advance});
    advances += advance;
  }
  // The widest a bounds rectangle holds (31-bit fields).
  constexpr int64_t kMostRectCoordinate = (int64_t{1} << 30) - 1;
  // The cap leaves room for x and the 5000 margin, so the right bound below stays within the
  // limit. The underline uses the same capped length.
  totalAdvance = static_cast<int32_t>(std::min<int64_t>(advances, kMostRectCoordinate - 5000 - x));

  DefineText2 tag;
  tag.bounds = SwfRect(x - 500, y - 24 * fontSize, x + totalAdvance + 5000, y + 48 * fontSize);
  TextStyleRecord style;
  style.hasFont = style.hasColor = style.hasYOffset = style.hasXOffset = true;
  style.fontId = font.characterId;
  style.textHeight = static_cast<uint16_t>(20 * fontSize);
  style.color = color;
  style.xOffset = static_cast<int16_t>(x);
  style.yOffset = static_cast<int16_t>(y);
  // The glyph count of a record is one byte: a longer run goes on in further
  // records, each starting where the previous one's advances ended.
  int64_t pen = x;
  size_t next = 0;
  // 600 glyphs give runs of 255, 255 and 90. Empty text still passes once, writing a style record
  // and a glyph record without entries.
  do {
    const size_t count = std::min(kMaxGlyphsPerRecord, entries.size() - next);
    tag.records.emplace_back(style);
    TextGlyphRecord glyphs;
    glyphs.entries.assign(entries.begin() + static_cast<std::ptrdiff_t>(next),
                          entries.begin() + static_cast<std::ptrdiff_t>(next + count));
    for (const GlyphEntry& e : glyphs.entries) pen += e.advance;
    tag.records.emplace_back(std::move(glyphs));
    next += count;
    // Later records set neither font, color nor y offset, as those stay in force from the first.
    style = TextStyleRecord();
    // Past the 16-bit range the offset is left out, and the glyphs simply follow on from the
    // previous record.
    if (pen >= std::numeric_limits<int16_t>::min() && pen <= std::numeric_limits<int16_t>::max()) {
      style.hasXOffset = true;
      style.xOffset = static_cast<int16_t>(pen);
    }
  } while (next < entries.size());
  tag.Write(out);

  std::optional<DefineShape> bar;
  if (underline != 0) {
    ShapeWithStyle s;
    SwfColor fill = color;
    fill.hasAlpha = true;
    s.fillStyles.Add(SolidFillStyle(fill));
    // The outline runs right, down, left and back up, closing on its start. It is fontSize twips
    // thick, so size 12 gives a 12-twip bar for text 240 twips high.
    StyleChangeRecord start(x, y);
    start.SetFillStyle1(1);
    s.shape.AddStyleChange(start);
    AddHorizontalEdge(s.shape, totalAdvance);
    s.shape.AddStraightEdge({0, static_cast<int16_t>(fontSize)});
    AddHorizontalEdge(s.shape, -int64_t{totalAdvance});
    s.shape.AddStraightEdge({0, static_cast<int16_t>(-fontSize)});
    bar.emplace(s);
    bar->Write(out);
  }

  DefineSprite sprite;
  spriteId = sprite.characterId;
  PlaceObject2 placeText(1, tag.characterId);
  sprite.AddTag(&placeText);
  // Declared outside the branch so that the object whose address the sprite is given is still
  // alive at sprite.Write.
  std::optional<PlaceObject2> placeBar;
  if (bar) {
    placeBar.emplace(2, bar->characterId);
    sprite.AddTag(&*placeBar);
  }
  ShowFrame frame;
  sprite.AddTag(&frame);
  sprite.Write(out);
}

}  // namespace rendivex
