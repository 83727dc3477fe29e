// The font cache and the DefineFont2 tag.

#include "swfwriter/media/fontcache.h"

#include <algorithm>

namespace rendivex {

namespace {

constexpr uint8_t kFontFlagAnsi = 0x10, kFontFlagWideOffsets = 0x08, kFontFlagWideCodes = 0x04;

// Keeps fonts in order of creation. The unique_ptr keeps a font's address valid while the vector
// grows.
std::vector<std::pair<FontKey, std::unique_ptr<DefineFont2>>>& Cache() {
  static std::vector<std::pair<FontKey, std::unique_ptr<DefineFont2>>> cache;
  return cache;
}

}  // namespace

DefineFont2::DefineFont2() : characterId(NextCharacterId()) {}

int DefineFont2::GlyphOf(char16_t c) const {
  auto it = glyphMap_.find(c);
  return it == glyphMap_.end() ? -1 : it->second;
}

// Adding a character again appends another glyph and points the map at the newer one; callers can
// check GlyphOf for -1 first.
uint16_t DefineFont2::AddGlyph(const SwfShape& shape, char16_t c) {
  glyphs_.push_back(shape);
  codes_.push_back(c);
  const auto index = static_cast<uint16_t>(glyphs_.size() - 1);
  glyphMap_[c] = index;
  return index;
}

// Shapes are serialized first because the offset table ahead of them needs their positions and
// total size.
void DefineFont2::Write(ByteStream& out) {
  ByteStream shapes;
  std::vector<size_t> positions;
  positions.reserve(glyphs_.size());
  for (const SwfShape& glyph : glyphs_) {
    positions.push_back(shapes.size());
    glyph.Write(shapes);
  }
  const size_t n = glyphs_.size();
  // Tests the largest offset, that of the code table. With 100 glyphs the narrow table takes 202
  // bytes, so 65333 shape bytes still fit and 65334 switch to 32-bit offsets.
  const bool wide = 2 * n + 2 + shapes.size() > 0xFFFF;
  // Codes past one byte (CJK text, symbols) are written whole, as UCS-2.
  const bool wideCodes =
      std::any_of(codes_.begin(), codes_.end(), [](uint16_t c) { return c > 0xFF; });
  const size_t tableSize = wide ? 4 * n + 4 : 2 * n + 2;
  auto putOffset = [&](ByteStream& b, size_t v) {
    wide ? PutU32(b, static_cast<uint32_t>(v)) : PutU16(b, static_cast<uint32_t>(v));
  };

  ByteStream body;
  PutU16(body, characterId);
  const uint8_t codeFlags = wideCodes ? (flags & ~kFontFlagAnsi) | kFontFlagWideCodes : flags;
  PutU8(body, codeFlags | (wide ? kFontFlagWideOffsets : 0));
  PutU8(body, 0);  // language
  PutU8(body, 4);
  PutBytes(body, reinterpret_cast<const uint8_t*>("font"), 4);
  PutU16(body, static_cast<uint32_t>(n));
  // Offsets count from the start of the offset table, so its own size is added.
  for (size_t p : positions) putOffset(body, tableSize + p);
  putOffset(body, tableSize + shapes.size());
  PutBytes(body, shapes);
  // One code per glyph, in glyph order.
  for (uint16_t code : codes_) {
    if (wideCodes)
      PutU16(body, code);
    else
      PutU8(body, code);
  }
  WriteTag(out, kTagDefineFont2, body);
}

DefineFont2& FindOrCreateFont(const FontKey& key) {
  auto& cache = Cache();
  for (auto& [k, font] : cache) {
    if (k == key) return *font;
  }
  cache.emplace_back(key, std::make_unique<DefineFont2>());
  return *cache.back().second;
}

const std::vector<std::pair<FontKey, std::unique_ptr<DefineFont2>>>& CachedFonts() {
  return Cache();
}

// Clearing destroys the fonts, so references from FindOrCreateFont end here; asking for the same
// key later creates an empty font with a new character id.
void WriteCachedFonts(ByteStream& out) {
  auto& cache = Cache();
  for (auto& entry : cache) entry.second->Write(out);
  cache.clear();
}

}  // namespace rendivex
