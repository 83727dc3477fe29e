/*
 * Parse takes the eight plain bytes, gets the rest into afterHeader, reads the bit-packed frame
 * size, the rate and the frame count from there, and hands what follows to SplitTags. Sprites stay
 * unopened in the movie's tags, so their children need a separate SpriteChildren call. A tag that
 * is cut short ends in an exception, which fails the test.
 */
#pragma once
// A small SWF reader for tests: inflates "CWS" files, reads the header and
// splits tag streams (also those nested in DefineSprite). Header-only.

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace swftest {

using Bytes = std::vector<uint8_t>;

struct Tag {
  uint16_t code = 0;
  Bytes body;
};

struct Movie {
  std::string signature;
  uint8_t version = 0;
  uint32_t fileLength = 0;
  int32_t xmax = 0, ymax = 0;
  uint16_t frameRate = 0;  // 8.8
  uint16_t frameCount = 0;
  Bytes afterHeader;  // the uncompressed bytes after the first 8
  std::vector<Tag> tags;
};

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline uint16_t U16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b.at(at) | b.at(at + 1) << 8); }
inline uint32_t U32(const Bytes& b, size_t at) {
  // The top byte is cast before its shift, since 0x80 << 24 does not fit an int.
  return static_cast<uint32_t>(b.at(at) | b.at(at + 1) << 8 | b.at(at + 2) << 16) |
         static_cast<uint32_t>(b.at(at + 3)) << 24;
}

inline std::vector<Tag> SplitTags(const Bytes& b, size_t at, size_t end) {
  std::vector<Tag> tags;
  while (at + 2 <= end) {
    const uint16_t head = U16(b, at);
    at += 2;
    uint32_t len = head & 0x3F;
    // A length field of 63 means that the real length follows in four bytes. A head of 0x0C12
    // gives code 48 and length 18 directly.
    if (len == 0x3F) {
      len = U32(b, at);
      at += 4;
    }
    if (at + len > end) throw std::runtime_error("tag runs past the end");
    Tag t;
    t.code = static_cast<uint16_t>(head >> 6);
    t.body.assign(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + len));
    at += len;
    tags.push_back(std::move(t));
    // The End tag is kept as the last entry, and bytes behind it are ignored.
    if (tags.back().code == 0) break;
  }
  return tags;
}

// The child tags of a DefineSprite body (after id and frame count).
inline std::vector<Tag> SpriteChildren(const Tag& sprite) {
  return SplitTags(sprite.body, 4, sprite.body.size());
}

inline Movie Parse(const Bytes& file) {
  Movie m;
  if (file.size() < 8) throw std::runtime_error("too short");
  m.signature.assign(file.begin(), file.begin() + 3);
  m.version = file[3];
  m.fileLength = U32(file, 4);
  if (m.signature == "CWS") {
    // The stored length counts the whole uncompressed file, including the 8 bytes that are never
    // compressed.
    m.afterHeader.resize(m.fileLength - 8);
    uLongf len = m.afterHeader.size();
    if (uncompress(m.afterHeader.data(), &len, file.data() + 8, file.size() - 8) != Z_OK) {
      throw std::runtime_error("does not inflate");
    }
    m.afterHeader.resize(len);
  } else {
    m.afterHeader.assign(file.begin() + 8, file.end());
  }
  const Bytes& b = m.afterHeader;
  const int n = b.at(0) >> 3;
  auto bit = [&](size_t i) { return (b.at(i / 8) >> (7 - i % 8)) & 1; };
  size_t pos = 5;
  auto field = [&] {
    int64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | bit(pos++);
    // Two's complement in n bits: with n = 4, the bits 1110 give 14, then 14 - 16 = -2.
    if (n > 0 && (v >> (n - 1)) & 1) v -= int64_t{1} << n;
    return static_cast<int32_t>(v);
  };
  field();
  m.xmax = field();
  field();
  m.ymax = field();
  // The frame rate starts on a whole byte: with n = 13 the rectangle takes 5 + 52 = 57 bits, so at
  // is 8.
  size_t at = (pos + 7) / 8;
  m.frameRate = U16(b, at);
  m.frameCount = U16(b, at + 2);
  m.tags = SplitTags(b, at + 4, b.size());
  return m;
}

inline Movie ParseFile(const std::string& path) { return Parse(ReadFile(path)); }

inline int CountCode(const std::vector<Tag>& tags, uint16_t code) {
  int n = 0;
  for (const auto& t : tags) n += t.code == code;
  return n;
}

}  // namespace swftest
