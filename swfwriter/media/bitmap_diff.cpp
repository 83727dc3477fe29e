/*
 * Finds the parts of a raster that differ from the previous one and emits them as bitmap patches
 * plus one sprite that shows them. A row-by-row scan gathers changed pixels into boxes; each box
 * is cut from the current raster, written as a bitmap tag and kept as a record of id and pixel
 * bounds. The records then drive the shapes and placements, so bitmaps reach the output before
 * shapes, and shapes before the sprite. Both rasters must have the same size; when nothing
 * changed, the sprite is still written, without placements.
 */
#include "swfwriter/media/bitmap_diff.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "swfwriter/model/display.h"

namespace rendivex {

namespace {

// Alpha and colour are compared as one word; only equality matters, so the machine's byte order
// does not. memcpy avoids an unaligned read from the byte vector.
uint32_t PixelAt(const ArgbRaster& r, int x, int y) {
  uint32_t v;
  std::memcpy(&v, &r.argb[(size_t(y) * r.width + x) * 4], 4);
  return v;
}

// Channels of a pixel of the current raster.
struct Rgb {
  unsigned r, g, b;
};
Rgb ColorAt(const ArgbRaster& raster, int x, int y) {
  const uint8_t* p = &raster.argb[(size_t(y) * raster.width + x) * 4];
  return {p[1], p[2], p[3]};
}

// Five bits per channel, packed into 0 ... 32767, hence the 32768 slots of the index table.
unsigned Key15(Rgb c) { return (c.r >> 3) * 1024 + (c.g >> 3) * 32 + (c.b >> 3); }

}  // namespace

// With changes at (5, 5) and (20, 20) only, kLossless closes the first box at the unchanged pixel
// (16, 16), 11 columns and rows away, and gives two regions; kJpeg tests only at (20, 20), after
// adding it, and gives one box around both.
std::vector<ChangedRegion> FindChangedRegions(const ArgbRaster& previous, const ArgbRaster& current,
                                              RegionRule rule) {
  std::vector<ChangedRegion> regions;
  bool open = false;
  ChangedRegion region;
  int lastX = 0, lastY = 0;
  const auto far = [&](int x, int y) { return std::abs(lastX - x) > 10 && std::abs(lastY - y) > 10; };
  for (int y = 0; y < current.height; ++y) {
    for (int x = 0; x < current.width; ++x) {
      const bool changed = PixelAt(previous, x, y) != PixelAt(current, x, y);
      if (changed) {
        if (!open) {
          region = {x, y, x, y};
          open = true;
          // The opening pixel skips the distance test, since lastX and lastY may still belong to
          // the region before.
          if (rule == RegionRule::kJpeg) {
            lastX = x, lastY = y;
            continue;
          }
        } else {
          region.minX = std::min(region.minX, x);
          region.maxX = std::max(region.maxX, x);
        }
        // Rows are scanned downwards, so maxY can take y directly and minY stays as opened.
        region.maxY = y;
        if (rule == RegionRule::kJpeg) {
          if (far(x, y)) {
            regions.push_back(region);
            open = false;
          }
          lastX = x, lastY = y;
          continue;
        }
        lastX = x, lastY = y;
      }
      // A changed pixel has just become the last one, so only an unchanged pixel can be far enough
      // to close the region here.
      if (rule == RegionRule::kLossless && open && far(x, y)) {
        regions.push_back(region);
        open = false;
      }
    }
  }
  if (open) regions.push_back(region);
  return regions;
}

std::vector<PatchRecord> MakeLosslessPatches(const ArgbRaster& previous, const ArgbRaster& current,
                                             ByteStream& out, uint16_t idOverride) {
  std::vector<PatchRecord> patches;
  const int W = current.width, H = current.height;
  std::vector<uint8_t> index(32768);
  for (const ChangedRegion& region : FindChangedRegions(previous, current, RegionRule::kLossless)) {
    // Three pixels of margin to the right and below, up to the raster's edge.
    const int x0 = region.minX, y0 = region.minY;
    const int x1 = std::min(region.maxX + 3, W), y1 = std::min(region.maxY + 3, H);
    const int w = x1 - x0, h = y1 - y0;

    // Colour keys in order of first appearance, one column and row beyond the patch.
    std::fill(index.begin(), index.end(), 0);
    // Entry 0 is reserved, so a zero slot means a key not seen yet, and black gets an entry of its
    // own.
    std::vector<Rgb> palette(1, Rgb{0, 0, 0});
    for (int y = y0; y <= std::min(y1, H - 1) && palette.size() <= 255; ++y) {
      for (int x = x0; x <= std::min(x1, W - 1) && palette.size() <= 255; ++x) {
        const Rgb c = ColorAt(current, x, y);
        uint8_t& slot = index[Key15(c)];
        if (!slot) {
          slot = static_cast<uint8_t>(palette.size());
          palette.push_back(c);
        }
      }
    }
    // The scan stops once the palette holds 256 entries, so a mapped patch uses indices 1 ... 254
    // and its colours were all indexed.
    const bool mapped = palette.size() < 256;
    if (mapped) {
      DefineBitsLossless tag(idOverride, 3, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
      for (const Rgb& c : palette) {
        // The top three bits refill the low ones, so 255 stays 255 and 100 becomes 96 + 3 = 99.
        // Colours sharing a key expand alike, whichever came first.
        const auto five = [](unsigned v) { return static_cast<uint8_t>((v & 0xF8) + (v >> 5)); };
        tag.colorTable.push_back({five(c.r), five(c.g), five(c.b), 255});
      }
      tag.colorTable[0] = {};
      // Rows are padded to a multiple of 4 bytes: w = 5 gives 8.
      const int stride = (w + 3) / 4 * 4;
      tag.pixels.assign(size_t(stride) * h, 0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          tag.pixels[size_t(y) * stride + x] = index[Key15(ColorAt(current, x0 + x, y0 + y))];
      tag.Write(out);
      patches.push_back({tag.id, x0, y0, x1, y1});
    } else {
      DefineBitsLossless tag(idOverride, 4, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
      // Two bytes per pixel, padded to 4 bytes per row: w = 5 gives 12.
      const int stride = (w + 1) / 2 * 2 * 2;
      tag.pixels.assign(size_t(stride) * h, 0);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const Rgb c = ColorAt(current, x0 + x, y0 + y);
          const unsigned r = c.r >> 3, g = c.g >> 3, b = c.b >> 3;
          // High byte first, as 0rrrrrgg gggbbbbb: colour (255, 128, 8) reduces to 31, 16, 1 and
          // is stored as 7E 01.
          tag.pixels[size_t(y) * stride + 2 * x] = static_cast<uint8_t>(r * 4 + (g >> 3));
          tag.pixels[size_t(y) * stride + 2 * x + 1] = static_cast<uint8_t>((g & 7) * 32 + b);
        }
      }
      tag.Write(out);
      patches.push_back({tag.id, x0, y0, x1, y1});
    }
  }
  return patches;
}

// Patches are written one by one, so if EncodeJpeg throws, the earlier ones are already in out.
std::vector<PatchRecord> MakeJpegPatches(const ArgbRaster& previous, const ArgbRaster& current,
                                         int quality, ByteStream& out, uint16_t idOverride) {
  std::vector<PatchRecord> patches;
  const int W = current.width, H = current.height;
  for (const ChangedRegion& region : FindChangedRegions(previous, current, RegionRule::kJpeg)) {
    // One pixel of margin on each side, within the raster.
    const int x0 = std::max(region.minX - 1, 0), y0 = std::max(region.minY - 1, 0);
    const int x1 = std::min(region.maxX + 1, W), y1 = std::min(region.maxY + 1, H);
    // The patch holds its own pixels, so that its fill, anchored at the
    // patch's corner, shows them in place.
    ArgbRaster part{x1 - x0, y1 - y0, {}};
    part.argb.resize(size_t(part.width) * part.height * 4);
    for (int y = 0; y < part.height; ++y) {
      std::memcpy(&part.argb[size_t(y) * part.width * 4],
                  &current.argb[(size_t(y0 + y) * W + x0) * 4], size_t(part.width) * 4);
    }
    DefineBitsJPEG2 tag(idOverride);
    tag.jpeg = EncodeJpeg(part, quality);
    tag.Write(out);
    patches.push_back({tag.id, x0, y0, x1, y1});
  }
  return patches;
}

namespace {

uint16_t PatchSprite(const std::vector<PatchRecord>& patches, ByteStream& out) {
  DefineSprite sprite;
  // Owns the placements, which the sprite gets as raw pointers; they must live until sprite.Write.
  // Growing the vector moves the unique_ptrs, not the objects.
  std::vector<std::unique_ptr<PlaceObject>> places;
  for (const PatchRecord& p : patches) {
    const int w = p.x1 - p.x0, h = p.y1 - p.y0;
    // Shape coordinates are twips, 20 per pixel: a patch with x0 = 30 starts at 600. The shape
    // carries the position, so its placement matrix stays the identity.
    SwfMatrix fill = SwfMatrix::Translation(20 * p.x0, 20 * p.y0);
    fill.hasScale = true;
    fill.scaleX = fill.scaleY = SwfFixed::FromDouble(20.0);
    ShapeWithStyle s;
    s.fillStyles.Add(BitmapFillStyle(p.bitmapId, fill, /*repeat=*/false, /*smooth=*/true));
    StyleChangeRecord start(20 * p.x0, 20 * p.y0);
    start.SetFillStyle1(1);
    s.shape.AddStyleChange(start);
    // Edges fit int16_t while a side is at most kMaxBitmapSide: 20 * 1638 = 32760. The outline
    // runs clockwise, which keeps the inside on the side that fill style 1 paints.
    s.shape.AddStraightEdge({static_cast<int16_t>(20 * w), 0});
    s.shape.AddStraightEdge({0, static_cast<int16_t>(20 * h)});
    s.shape.AddStraightEdge({static_cast<int16_t>(-20 * w), 0});
    s.shape.AddStraightEdge({0, static_cast<int16_t>(-20 * h)});
    DefineShape shape(s);
    shape.Write(out);
    // A depth of its own for every patch: one depth holds one character.
    places.push_back(std::make_unique<PlaceObject>(static_cast<uint16_t>(places.size() + 1),
                                                   shape.characterId, SwfMatrix()));
    sprite.AddTag(places.back().get());
  }
  sprite.Write(out);
  return sprite.characterId;
}

}  // namespace

uint16_t AddLosslessDiff(const ArgbRaster& previous, const ArgbRaster& current, ByteStream& out,
                         uint16_t idOverride) {
  return PatchSprite(MakeLosslessPatches(previous, current, out, idOverride), out);
}

uint16_t AddJpegDiff(const ArgbRaster& previous, const ArgbRaster& current, int quality,
                     ByteStream& out, uint16_t idOverride) {
  return PatchSprite(MakeJpegPatches(previous, current, quality, out, idOverride), out);
}

}  // namespace rendivex
