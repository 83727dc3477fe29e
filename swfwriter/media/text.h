#pragma once
// Static text: DefineText2 with its text records, and the text builder that
// turns one run of characters into a DefineText2, an optional underline bar
// and a one-frame sprite holding both.
//
// One glyph entry per UTF-16 code unit: its glyph index in the font of the
// run's style (FontCache) and its advance in twips. The text height is
// 20 x fontSize twips; (x, y) is the origin of the first glyph on the glyph
// origin line, which lies on the font's underline position.

#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

// The style part of a TEXTRECORD: flags and the fields that are present.
struct TextStyleRecord {
  bool hasFont = false, hasColor = false, hasYOffset = false, hasXOffset = false;
  uint16_t fontId = 0;
  uint16_t textHeight = 0;
  SwfColor color;  // written with alpha
  int16_t xOffset = 0, yOffset = 0;
  void Write(ByteStream& out) const;
};

struct GlyphEntry {
  uint16_t index = 0;
  int32_t advance = 0;
};

// The glyph part of a TEXTRECORD: the count (one byte) and the entries,
// padded to a byte.
struct TextGlyphRecord {
  std::vector<GlyphEntry> entries;
  void Write(ByteStream& out, int glyphBits, int advanceBits) const;
};

// DefineText2 (code 33).
class DefineText2 : public SwfTag {
 public:
  using Record = std::variant<TextStyleRecord, TextGlyphRecord>;
  DefineText2();  // takes the next character id
  // Id, bounds, matrix, GlyphBits and AdvanceBits over every glyph record,
  // the records, the end-of-records byte.
  void Write(ByteStream& out) override;

  uint16_t characterId;
  SwfRect bounds;
  SwfMatrix matrix;
  std::vector<Record> records;
};

// Entries per text record: the glyph count is one byte.
inline constexpr size_t kMaxGlyphsPerRecord = 255;

class TextBuilder {
 public:
  // Writes the text's DefineText2, its underline's DefineShape3 when
  // underlined, and the text sprite's DefineSprite to out; the sprite's id is
  // then in spriteId and the sum of the advances in totalAdvance.
  void BuildText(std::u16string_view face, std::u16string_view text, int x, int y,
                 const SwfColor& color, int fontSize, int32_t italic, int32_t underline,
                 int32_t weight, ByteStream& out);

  int32_t totalAdvance = 0;
  uint16_t spriteId = 0;
};

}  // namespace rendivex
