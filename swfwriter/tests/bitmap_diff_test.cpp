// Changed-region bitmaps: region search, patch bitmaps and the patch sprite.

#include <gtest/gtest.h>

#include "swfwriter/media/bitmap_diff.h"
#include "tests/swf/swf_reader.h"

namespace rendivex {
namespace {

ArgbRaster Black(int w, int h) {
  ArgbRaster r{w, h, std::vector<uint8_t>(size_t(w) * h * 4, 0)};
  for (size_t i = 0; i < r.argb.size(); i += 4) r.argb[i] = 255;
  return r;
}

void Set(ArgbRaster& r, int x, int y, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* p = &r.argb[(size_t(y) * r.width + x) * 4];
  p[0] = 255, p[1] = red, p[2] = green, p[3] = blue;
}

TEST(ChangedRegions, RulesCloseRegionsDifferently) {
  const ArgbRaster before = Black(200, 60);
  ArgbRaster after = before;
  Set(after, 50, 10, 255, 0, 0);
  Set(after, 50, 30, 255, 0, 0);
  EXPECT_EQ(FindChangedRegions(before, after, RegionRule::kLossless),
            (std::vector<ChangedRegion>{{50, 10, 50, 10}, {50, 30, 50, 30}}));
  EXPECT_EQ(FindChangedRegions(before, after, RegionRule::kJpeg),
            (std::vector<ChangedRegion>{{50, 10, 50, 30}}));
  // Same rows, 100 columns apart: one region under either rule.
  ArgbRaster wide = before;
  Set(wide, 20, 5, 1, 2, 3);
  Set(wide, 120, 5, 1, 2, 3);
  for (RegionRule rule : {RegionRule::kLossless, RegionRule::kJpeg})
    EXPECT_EQ(FindChangedRegions(before, wide, rule), (std::vector<ChangedRegion>{{20, 5, 120, 5}}));
  EXPECT_TRUE(FindChangedRegions(before, before, RegionRule::kLossless).empty());
}

TEST(ChangedRegions, OnePixelPatchBounds) {
  const ArgbRaster before = Black(200, 200);
  ArgbRaster after = before;
  Set(after, 50, 50, 255, 255, 255);
  ByteStream out;
  const auto lossless = MakeLosslessPatches(before, after, out);
  ASSERT_EQ(lossless.size(), 1u);
  EXPECT_EQ((std::array{lossless[0].x0, lossless[0].y0, lossless[0].x1, lossless[0].y1}),
            (std::array{50, 50, 53, 53}));
  const auto jpeg = MakeJpegPatches(before, after, 75, out);
  ASSERT_EQ(jpeg.size(), 1u);
  EXPECT_EQ((std::array{jpeg[0].x0, jpeg[0].y0, jpeg[0].x1, jpeg[0].y1}), (std::array{49, 49, 51, 51}));
}

// A change in the last column and row is inside its patch (the patch reaches
// the raster's edge rather than stopping one pixel short of it).
TEST(ChangedRegions, ChangesAtTheEdgeAreCovered) {
  const ArgbRaster before = Black(30, 20);
  ArgbRaster after = before;
  Set(after, 29, 19, 255, 0, 0);
  ByteStream out;
  for (const auto& patches : {MakeLosslessPatches(before, after, out), MakeJpegPatches(before, after, 75, out)}) {
    ASSERT_EQ(patches.size(), 1u);
    EXPECT_GT(patches[0].x1, 29);
    EXPECT_GT(patches[0].y1, 19);
    EXPECT_LE(patches[0].x1, 30);
    EXPECT_LE(patches[0].y1, 20);
  }
}

// The format of a lossless patch from its number of 15-bit colours.
struct Patch {
  int format, width, height, tableSize;
  swftest::Bytes data;  // inflated
};

Patch OnlyPatch(int keys) {
  const ArgbRaster before = Black(40, 40);
  ArgbRaster after = before;
  for (int i = 0; i < 256; ++i) {
    const int k = i < keys - 1 ? i + 1 : 1;  // black outside the block is one more key
    Set(after, i % 16, i / 16, uint8_t((k % 32) << 3), uint8_t(((k / 32) % 32) << 3), 0);
  }
  ByteStream out;
  EXPECT_EQ(MakeLosslessPatches(before, after, out).size(), 1u);
  const auto tags = swftest::SplitTags(out);
  EXPECT_EQ(tags.at(0).code, 20);
  const auto& b = tags[0].body;
  Patch p{b[2], b[3] | b[4] << 8, b[5] | b[6] << 8, b[2] == 3 ? b[7] + 1 : 0, {}};
  const size_t at = b[2] == 3 ? 8 : 7;
  p.data = swftest::Inflate(b, at);
  return p;
}

TEST(LosslessPatches, UpTo254ColoursAreColourMapped) {
  const Patch mapped = OnlyPatch(254);
  EXPECT_EQ(mapped.format, 3);
  EXPECT_EQ(mapped.tableSize, 255);
  EXPECT_EQ(mapped.width, 18);  // 16 changed columns and 2 of margin (x1 = maxX + 3, exclusive)
  // Palette (3 bytes each) then one index per pixel, rows padded to 4 bytes.
  EXPECT_EQ(mapped.data.size(), size_t(255 * 3 + 20 * mapped.height));
  EXPECT_EQ(OnlyPatch(255).format, 4);
}

TEST(LosslessPatches, FifteenBitPixels) {
  // Many colours so the patch is written in format 4.
  ArgbRaster many = Black(40, 40);
  ArgbRaster changed = many;
  for (int i = 0; i < 256; ++i) Set(changed, i % 16, i / 16, uint8_t(i << 3), uint8_t((i >> 5) << 3), 0);
  Set(changed, 0, 0, 255, 0, 0);
  Set(changed, 1, 0, 0, 0, 255);
  ByteStream out;
  ASSERT_EQ(MakeLosslessPatches(many, changed, out).size(), 1u);
  const auto tags = swftest::SplitTags(out);
  const auto& b = tags.at(0).body;
  ASSERT_EQ(b[2], 4);
  const swftest::Bytes data = swftest::Inflate(b, 7);
  EXPECT_EQ(data[0], 0x7C);  // red
  EXPECT_EQ(data[1], 0x00);
  EXPECT_EQ(data[2], 0x00);  // blue
  EXPECT_EQ(data[3], 0x1F);
}

TEST(PatchSprite, EachPatchHasItsOwnDepthAndIdsFollowTheOrder) {
  const ArgbRaster before = Black(200, 100);
  ArgbRaster after = before;
  Set(after, 10, 10, 255, 0, 0);
  Set(after, 10, 60, 0, 255, 0);
  SetNextCharacterIdForTesting(100);
  ByteStream out;
  const uint16_t sprite = AddLosslessDiff(before, after, out);
  EXPECT_EQ(sprite, 102);  // two bitmaps, then the sprite, then the shapes
  const auto tags = swftest::SplitTags(out);
  ASSERT_EQ(tags.size(), 5u);
  EXPECT_EQ((std::vector<int>{tags[0].code, tags[1].code, tags[2].code, tags[3].code, tags[4].code}),
            (std::vector<int>{20, 20, 32, 32, 39}));
  const auto places = swftest::SpriteChildren(tags[4]);
  ASSERT_EQ(places.size(), 3u);  // two PlaceObject and End
  EXPECT_EQ(swftest::U16(places[0].body, 0), 103);
  EXPECT_EQ(swftest::U16(places[0].body, 2), 1);
  EXPECT_EQ(swftest::U16(places[1].body, 0), 104);
  EXPECT_EQ(swftest::U16(places[1].body, 2), 2);
}

TEST(PatchSprite, IdenticalPicturesGiveAnEmptySprite) {
  const ArgbRaster same = Black(20, 20);
  ByteStream out;
  SetNextCharacterIdForTesting(9);
  EXPECT_EQ(AddJpegDiff(same, same, 75, out), 9);
  EXPECT_EQ(out, (ByteStream{0xC6, 0x09, 9, 0, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace rendivex
