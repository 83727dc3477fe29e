// The bitmap resources of the library, written by the build's drawing tool
// (localres/tools/draw_bitmaps.cpp) into a generated source: each a
// device-independent bitmap (info header, palette, bottom-up rows) by id.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace localres {

struct BitmapResource {
  std::int16_t id;
  const unsigned char* dib;
  std::size_t size;
};

extern const std::span<const BitmapResource> kBitmapTable;

}  // namespace localres
