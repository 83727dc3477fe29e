#pragma once
// The font cache: one DefineFont2 per font style used since the last flush.
//
// Every text of a movie finds its font here by FontKey; the font's glyph set
// grows as texts use new characters (glyphs are only ever appended, so glyph
// indices already written into texts stay valid). CloseSwf writes every
// cached font ahead of the movie's other tags and empties the cache, so each
// movie carries every glyph it uses. The outlines themselves are kept across
// movies by the glyph layer, so a later movie does not read them again.
// Process-wide and meant for one thread, like the character-id counter.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "swfwriter/model/format.h"
#include "swfwriter/media/glyphs.h"
#include "swfwriter/model/shapes.h"

namespace rendivex {

// DefineFont2 (code 48): glyph shapes and their codes, no layout block.
class DefineFont2 : public SwfTag {
 public:
  DefineFont2();  // takes the next character id

  // Glyph index of c, or -1 when the font has no glyph for it yet.
  int GlyphOf(char16_t c) const;
  // Appends the glyph made for c; returns its index.
  uint16_t AddGlyph(const SwfShape& shape, char16_t c);
  size_t GlyphCount() const { return glyphs_.size(); }
  const SwfShape& Glyph(size_t i) const { return glyphs_[i]; }
  uint16_t CodeOf(size_t i) const { return codes_[i]; }

  // Id, flags (0x10, plus 0x08 for 32-bit offsets; 0x04 in place of 0x10
  // when a character is past one byte), language 0, the name "font", the
  // glyph count, the offset table, the code-table offset, the glyph shapes
  // and each glyph's character: one byte, or two for every glyph of a font
  // with wide codes.
  void Write(ByteStream& out) override;

  uint16_t characterId;
  uint8_t flags = 0x10;

 private:
  std::unordered_map<char16_t, uint16_t> glyphMap_;
  std::vector<SwfShape> glyphs_;
  std::vector<uint16_t> codes_;
};

// The font of the key, created (next character id) and appended to the cache
// when there is none yet.
DefineFont2& FindOrCreateFont(const FontKey& key);
// The cached fonts, in creation order.
const std::vector<std::pair<FontKey, std::unique_ptr<DefineFont2>>>& CachedFonts();
// Writes the DefineFont2 of every cached font in creation order, then empties the cache.
void WriteCachedFonts(ByteStream& out);

}  // namespace rendivex
