/*
 * ReadTags cuts a stream into tag bodies, and the DefineText2 and DefineFont2 readers walk one
 * body with a Bits cursor. They take fields in stored order, so leaving out or swapping a read
 * shifts what comes after it. Bit fields come high bit first, while whole numbers start on a byte
 * boundary, low byte first.
 */
#pragma once
// Reading back what the text writer produced: tags, DefineText2 records and
// DefineFont2 tables. Test helper; whole movies are read with swf_test_reader.h.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace rendivex::testing {

using Bytes = std::vector<uint8_t>;

struct Tag {
  uint16_t code = 0;
  Bytes body;
};

class Bits {
 public:
  // Keeps a reference, so the bytes must outlive the reader; at counts bytes, bit_ counts bits.
  Bits(const Bytes& b, size_t at = 0) : b_(b), bit_(at * 8) {}
  uint32_t U(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit_) {
      if (bit_ / 8 >= b_.size()) throw std::out_of_range("bits past the end");
      v = v << 1 | ((b_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
    }
    return v;
  }
  int32_t S(int n) {
    // A width of zero returns early, as n - 1 would be a negative shift. With n = 3, the bits 110
    // give 6, and filling the higher bits with ones makes -2.
    if (n == 0) return 0;
    const uint32_t v = U(n);
    // Sign-extend from bit n - 1.
    return (v >> (n - 1)) & 1 ? static_cast<int32_t>(v | ~((1u << (n - 1)) - 1))
                               : static_cast<int32_t>(v);
  }
  void Align() { bit_ = (bit_ + 7) / 8 * 8; }
  uint8_t U8() {
    Align();
    return static_cast<uint8_t>(U(8));
  }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | U8() << 8);
  }
  uint32_t U32() {
    const uint32_t lo = U16();
    return lo | static_cast<uint32_t>(U16()) << 16;
  }
  // The byte where the next aligned read starts, without moving there.
  size_t Byte() const { return (bit_ + 7) / 8; }

 private:
  const Bytes& b_;
  size_t bit_;
};

// The tags of a tag stream, up to its end or an End tag.
inline std::vector<Tag> ReadTags(const Bytes& b, size_t at = 0, size_t end = SIZE_MAX) {
  std::vector<Tag> tags;
  end = std::min(end, b.size());
  while (at + 2 <= end) {
    const uint16_t head = static_cast<uint16_t>(b[at] | b[at + 1] << 8);
    at += 2;
    uint32_t length = head & 0x3F;
    if (length == 0x3F) {
      length = b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
      at += 4;
    }
    if (at + length > end) throw std::out_of_range("tag past the end");
    tags.push_back(
        {static_cast<uint16_t>(head >> 6), Bytes(b.begin() + at, b.begin() + at + length)});
    at += length;
    if (tags.back().code == 0) break;
  }
  return tags;
}

struct Rect {
  int32_t xmin, xmax, ymin, ymax;
};
inline Rect ReadRect(Bits& bits) {
  const int n = static_cast<int>(bits.U(5));
  Rect r;
  r.xmin = bits.S(n), r.xmax = bits.S(n), r.ymin = bits.S(n), r.ymax = bits.S(n);
  return r;
}
inline void SkipMatrix(Bits& bits) {
  bits.Align();
  // Scale and rotation are present only if their leading bit is set; the translation has no such
  // bit. Each part holds two values of a width given in 5 bits, and U may run past 32 bits here
  // because its result is dropped.
  if (bits.U(1)) bits.U(2 * static_cast<int>(bits.U(5)));
  if (bits.U(1)) bits.U(2 * static_cast<int>(bits.U(5)));
  bits.U(2 * static_cast<int>(bits.U(5)));
}

struct TextRecord {
  uint8_t flags = 0;
  uint16_t fontId = 0;
  uint8_t rgba[4] = {};
  int16_t x = 0, y = 0;
  uint16_t height = 0;
  std::vector<std::pair<uint32_t, int32_t>> entries;  // glyph index, advance
};
struct Text {
  uint16_t id = 0;
  Rect bounds{};
  int glyphBits = 0, advanceBits = 0;
  std::vector<TextRecord> records;
};

inline Text ReadDefineText2(const Bytes& body) {
  Bits bits(body);
  Text t;
  t.id = bits.U16();
  bits.Align();
  t.bounds = ReadRect(bits);
  SkipMatrix(bits);
  t.glyphBits = bits.U8();
  t.advanceBits = bits.U8();
  while (true) {
    TextRecord r;
    r.flags = bits.U8();
    if (r.flags == 0) break;
    if (r.flags & 0x08) r.fontId = bits.U16();
    if (r.flags & 0x04)
      for (auto& c : r.rgba) c = bits.U8();
    if (r.flags & 0x01) r.x = static_cast<int16_t>(bits.U16());
    if (r.flags & 0x02) r.y = static_cast<int16_t>(bits.U16());
    // The font flag covers two fields stored apart: the id comes first, the height only after
    // colour and offsets.
    if (r.flags & 0x08) r.height = bits.U16();
    const int count = bits.U8();
    for (int i = 0; i < count; ++i) {
      // With glyphBits 0 the index is 0 and takes up no bits, as when a text uses just the first
      // glyph of its font.
      const uint32_t g = bits.U(t.glyphBits);
      r.entries.emplace_back(g, bits.S(t.advanceBits));
    }
    t.records.push_back(r);
  }
  if (bits.Byte() != body.size()) throw std::runtime_error("bytes after the end of records");
  return t;
}

struct Font {
  uint16_t id = 0;
  uint8_t flags = 0;
  std::string name;
  std::vector<uint32_t> offsets;
  uint32_t codeTableOffset = 0;
  std::vector<Bytes> glyphs;  // each glyph's SHAPE bytes
  Bytes codes;
};

inline Font ReadDefineFont2(const Bytes& body) {
  Bits bits(body);
  Font f;
  f.id = bits.U16();
  f.flags = bits.U8();
  bits.U8();
  const int nameLength = bits.U8();
  for (int i = 0; i < nameLength; ++i) f.name.push_back(static_cast<char>(bits.U8()));
  const int n = bits.U16();
  const size_t table = bits.Byte();
  const bool wide = f.flags & 0x08;
  // There are n + 1 entries: the last is the start of the code table, which also ends the last
  // glyph. With n = 0 it is the only one, and popping it leaves offsets empty.
  for (int i = 0; i <= n; ++i) f.offsets.push_back(wide ? bits.U32() : bits.U16());
  f.codeTableOffset = f.offsets.back();
  f.offsets.pop_back();
  for (int i = 0; i < n; ++i) {
    // Offsets count from the table's own start. One glyph with narrow offsets 4 and 6 has its
    // shape in bytes 4 and 5 and its codes from byte 6.
    const size_t from = table + f.offsets[i];
    const size_t to = table + (i + 1 < n ? f.offsets[i + 1] : f.codeTableOffset);
    f.glyphs.emplace_back(body.begin() + from, body.begin() + to);
  }
  f.codes.assign(body.begin() + table + f.codeTableOffset, body.end());
  return f;
}

}  // namespace rendivex::testing
