// The picture metafile of the clipboard: an enhanced metafile made of exactly
// three records, EMR_HEADER, one EMR_STRETCHDIBITS carrying a 32-bit
// uncompressed DIB (top-down or bottom-up), and EMR_EOF.
//
// This is the only metafile form the system writes and reads. Any other EMF
// (vector records, palettes, several bitmaps, compressed DIBs) is refused with a
// clear error rather than half drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plx::emf {

// Straight (not premultiplied) RGBA pixels, rows top to bottom, 4 bytes each.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Largest side accepted on either path (pixels).
inline constexpr int kMaxSide = 32767;

// The metafile bytes for a width x height picture. frame_points_* give the
// picture's size in points for the header's frame (0: the pixel size at 96 dpi).
// Returns an empty string when the size is out of range or rgba has not
// width * height * 4 bytes.
std::string EncodeEmf(int width, int height, const std::vector<std::uint8_t>& rgba,
                      double frame_points_width = 0, double frame_points_height = 0);

// Writes the metafile atomically; a failure says why.
plx::Status WriteEmf(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& rgba, double frame_points_width = 0,
                     double frame_points_height = 0);

// Decodes metafile bytes of the form above; anything else fails with the reason.
// A DIB whose fourth bytes are all zero (the usual clipboard form, where that
// byte is unused) reads as opaque.
plx::Result<Picture> DecodeEmf(std::string_view bytes);

plx::Result<Picture> ReadEmf(const std::filesystem::path& path);

}  // namespace plx::emf
