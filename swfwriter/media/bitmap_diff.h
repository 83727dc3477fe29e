#pragma once
// Changed-region bitmaps: the parts of a picture that differ from the previous
// picture of the same scene, as bitmap patches collected in one sprite.

#include <cstdint>
#include <vector>

#include "swfwriter/media/bitmap.h"

namespace rendivex {

// A changed region: the smallest and largest changed x and y (inclusive).
struct ChangedRegion {
  int minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool operator==(const ChangedRegion&) const = default;
};

// The rule that closes a region while the rasters are scanned row by row.
enum class RegionRule {
  // At every pixel: closed at the first one more than 10 columns and 10 rows
  // away from the last changed pixel.
  kLossless,
  // Only at changed pixels, after adding the pixel to the region.
  kJpeg,
};

// Regions where two rasters of the same size differ in any bit, in the order found.
std::vector<ChangedRegion> FindChangedRegions(const ArgbRaster& previous, const ArgbRaster& current,
                                              RegionRule rule);

// One patch of the current raster: its bitmap and the pixels it covers
// (x1 and y1 exclusive).
struct PatchRecord {
  uint16_t bitmapId = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The patches, each a DefineBitsLossless (format 3 with up to 254 colours,
// else format 4) or a DefineBitsJPEG2 of its own pixels, written to out.
std::vector<PatchRecord> MakeLosslessPatches(const ArgbRaster& previous, const ArgbRaster& current,
                                             ByteStream& out, uint16_t idOverride = 0);
std::vector<PatchRecord> MakeJpegPatches(const ArgbRaster& previous, const ArgbRaster& current,
                                         int quality, ByteStream& out, uint16_t idOverride = 0);

// The patches, then the sprite that shows them: one rectangle shape per patch,
// each at a depth of its own. Returns the sprite's character id.
uint16_t AddLosslessDiff(const ArgbRaster& previous, const ArgbRaster& current, ByteStream& out,
                         uint16_t idOverride = 0);
uint16_t AddJpegDiff(const ArgbRaster& previous, const ArgbRaster& current, int quality,
                     ByteStream& out, uint16_t idOverride = 0);

}  // namespace rendivex
