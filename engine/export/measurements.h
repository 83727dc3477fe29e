// The picture size and timing of inserted movies: SWF files through the
// movie-header reader, FLV files through the FLV reader. A file that cannot
// be read measures 0 in every value (traced).
#pragma once

#include <cstdint>
#include <string>

namespace tsy {

struct MovieSize {
  std::int32_t width = 0, height = 0;  // pixels
  bool operator==(const MovieSize&) const = default;
};

struct MovieFrames {
  std::int32_t frameRate = 0, frameCount = 0;
  bool operator==(const MovieFrames&) const = default;
};

// The frame's right and bottom edges in twips over 20, halves to even.
MovieSize GetSWFSize(const std::string& path);
MovieFrames GetSWFFrameInfo(const std::string& path);
MovieSize GetFLVDimensions(const std::string& path);
// Whole seconds, halves to even.
std::int32_t GetFLVDuration(const std::string& path);

}  // namespace tsy
