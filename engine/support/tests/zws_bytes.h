// Tests only: a movie's bytes LZMA-compressed as a "ZWS" movie is: the eight
// fixed bytes (signature, version, uncompressed length), the compressed
// length, the five LZMA property bytes and the raw LZMA data.
#pragma once

#include <lzma.h>

#include <cstdint>
#include <string>

namespace tsy::testing {

// The "ZWS" form of an "FWS" movie's bytes; "" when they are no FWS movie.
inline std::string ZwsFromFws(const std::string& fws) {
  if (fws.size() < 8 || fws.compare(0, 3, "FWS") != 0) return {};
  const std::string body = fws.substr(8);
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6)) return {};
  lzma_stream zs = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&zs, &options) != LZMA_OK) return {};
  std::string packed(body.size() + 1024, '\0');
  zs.next_in = reinterpret_cast<const std::uint8_t*>(body.data());
  zs.avail_in = body.size();
  zs.next_out = reinterpret_cast<std::uint8_t*>(packed.data());
  zs.avail_out = packed.size();
  lzma_ret rc = LZMA_OK;
  while (rc == LZMA_OK) rc = lzma_code(&zs, LZMA_FINISH);
  packed.resize(packed.size() - zs.avail_out);
  lzma_end(&zs);
  if (rc != LZMA_STREAM_END || packed.size() < 13) return {};
  // ".lzma": properties (5), uncompressed size (8), data.
  const std::string data = packed.substr(13);
  std::string out = "ZWS" + fws.substr(3, 5);
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
  return out + packed.substr(0, 5) + data;
}

}  // namespace tsy::testing
