// Tests only: the bytes of a small movie as a writer makes them: the header
// (signature, version, length, frame rectangle, rate and count) and a
// ShowFrame and End tag, plain ("FWS"), and the zlib-compressed ("CWS") form
// of a plain movie.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tsy::testing {

struct Movie {
  int version = 5;
  std::int32_t xmin = 0, xmax = 11000, ymin = 0, ymax = 8000;
  std::uint16_t rate_8_8 = 12 << 8;
  std::uint16_t frames = 1;
  bool compressed = false;
};

// The plain movie (m.compressed aside).
inline std::string FwsBytes(const Movie& m = {}) {
  int nbits = 1;
  for (std::int32_t v : {m.xmin, m.xmax, m.ymin, m.ymax}) {
    while (nbits < 31 && (v < -(1 << (nbits - 1)) || v >= (1 << (nbits - 1)))) ++nbits;
  }
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1u);
  };
  put(static_cast<std::uint32_t>(nbits), 5);
  for (std::int32_t v : {m.xmin, m.xmax, m.ymin, m.ymax}) put(static_cast<std::uint32_t>(v), nbits);
  std::string body;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    unsigned char byte = 0;
    for (std::size_t j = 0; j < 8; ++j)
      byte = static_cast<unsigned char>((byte << 1) | (i + j < bits.size() && bits[i + j]));
    body += static_cast<char>(byte);
  }
  body += static_cast<char>(m.rate_8_8 & 0xFF);
  body += static_cast<char>(m.rate_8_8 >> 8);
  body += static_cast<char>(m.frames & 0xFF);
  body += static_cast<char>(m.frames >> 8);
  body += std::string("\x40\x00\x00\x00", 4);  // ShowFrame, End
  std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
  std::string out = "FWS";
  out += static_cast<char>(m.version);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((length >> (8 * i)) & 0xFF);
  return out + body;
}

// The "CWS" form of a plain movie: its body after the eight fixed bytes
// compressed with zlib.
inline std::string CwsFromFws(const std::string& fws) {
  const std::string body = fws.substr(8);
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
            reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()), 1);
  packed.resize(size);
  return "CWS" + fws.substr(3, 5) + packed;
}

}  // namespace tsy::testing
