// The font cache and the DefineFont2 tag.

#include "swfwriter/media/fontcache.h"

namespace rendivex {

namespace {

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

uint16_t DefineFont2::AddGlyph(const SwfShape& shape, char16_t c) {
  glyphs_.push_back(shape);
  codes_.push_back(c);
  const auto index = static_cast<uint16_t>(glyphs_.size() - 1);
  glyphMap_[c] = index;
  return index;
}

void DefineFont2::Write(ByteStream& out) {
  ByteStream shapes;
  std::vector<size_t> positions;
  positions.reserve(glyphs_.size());
  for (const SwfShape& glyph : glyphs_) {
    positions.push_back(shapes.size());
    glyph.Write(shapes);
  }
  const size_t n = glyphs_.size();
  const bool wide = 2 * n + 2 + shapes.size() > 0xFFFF;
  const size_t tableSize = wide ? 4 * n + 4 : 2 * n + 2;
  auto putOffset = [&](ByteStream& b, size_t v) {
    wide ? PutU32(b, static_cast<uint32_t>(v)) : PutU16(b, static_cast<uint32_t>(v));
  };

  ByteStream body;
  PutU16(body, characterId);
  PutU8(body, flags | (wide ? 0x08 : 0x00));
  PutU8(body, 0);  // language
  PutU8(body, 4);
  PutBytes(body, reinterpret_cast<const uint8_t*>("font"), 4);
  PutU16(body, static_cast<uint32_t>(n));
  for (size_t p : positions) putOffset(body, tableSize + p);
  putOffset(body, tableSize + shapes.size());
  PutBytes(body, shapes);
  for (uint16_t code : codes_) PutU8(body, code & 0xFF);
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

void WriteCachedFonts(ByteStream& out) {
  auto& cache = Cache();
  for (auto& entry : cache) entry.second->Write(out);
  cache.clear();
}

}  // namespace rendivex
