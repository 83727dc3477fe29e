#pragma once
// Picture decoding for the bitmap builders: PNG (libpng), JPEG (libjpeg-turbo),
// GIF (giflib), BMP (our own reader) and the clipboard's picture metafile
// (plx::emf). The format is told by the file's first bytes, not its name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace rendivex {

// Straight (not premultiplied) RGBA pixels, rows top to bottom, 4 bytes each.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// Largest picture accepted, in pixels (width x height); larger ones are refused
// before any pixel buffer is allocated.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

// Decodes a picture held in memory; fails, saying why, for an unknown format,
// a damaged file or a picture above kMaxPicturePixels.
plx::Result<RgbaImage> DecodePicture(std::string_view bytes);

// Reads and decodes a picture file; a missing or unreadable file fails too.
// Every reason names the file.
plx::Result<RgbaImage> LoadPicture(const std::filesystem::path& path);
// Its two steps: the file's bytes, and their picture (the reason naming path).
plx::Result<std::string> ReadPictureFile(const std::filesystem::path& path);
plx::Result<RgbaImage> DecodePictureFile(std::string_view bytes, const std::filesystem::path& path);

}  // namespace rendivex
