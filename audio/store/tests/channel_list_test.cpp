/*
 * Drives a channel's block list through growing, shrinking, single-sample access, block
 * replacement, copying and bit-depth conversion. A channel holds indices of blocks that live in
 * the fixture's store, so the tests change a block through the store and read the outcome through
 * the channel, or the other way round. Positions are 1-based, both in a block's FirstPos and in
 * the channel's calls. LiveBlocks and UseCount show whether blocks and files were released as an
 * operation finished.
 */
#include "audio/store/channel_list.h"

#include <gtest/gtest.h>

#include "audio/store/samples.h"
#include "audio/store/tests/store_fixture.h"

namespace audio::testing {
namespace {

using ChannelListTest = StoreTest;

// 1,200,000 samples make two full blocks of 524288 and a rest of 151424, so the third block starts
// at 2 * 524288 + 1 = 1048577.
TEST_F(ChannelListTest, GrowingAppendsSilenceBlocksOfTheLargestSizeAtMost) {
  BlockCarrBuffClass channel(store());
  ASSERT_EQ(channel.LargestNewBlock(), 524288);
  channel.ReDimSize(1'200'000);
  ASSERT_EQ(channel.BlockCount(), 3);
  const std::int32_t sizes[] = {524288, 524288, 151424};
  const std::int32_t firsts[] = {1, 524289, 1048577};
  for (int i = 0; i < 3; ++i) {
    const AudioBlock& b = store().Block(channel.BuffBlocksGet()[i]);
    EXPECT_EQ(b.BlockKind, Kind::Silence);
    EXPECT_EQ(b.SampleCount, sizes[i]);
    EXPECT_EQ(b.FirstPos, firsts[i]);
  }
  EXPECT_EQ(channel.WaveINos(), 1'200'000);
  // Silence blocks need no stored samples, so growing by over a million samples costs no sample
  // memory.
  EXPECT_EQ(store().MemoryBytes(), 0);
}

TEST_F(ChannelListTest, ShrinkingCutsInsideABlockOrAtABoundary) {
  BlockCarrBuffClass channel(store());
  channel.ReDimSize(1'200'000);
  channel.ReDimSize(524288);  // exactly at a boundary: no block is cut
  EXPECT_EQ(channel.BlockCount(), 1);
  EXPECT_EQ(store().Block(channel.BuffBlocksGet()[0]).SampleCount, 524288);
  channel.ReDimSize(1000);
  ASSERT_EQ(channel.BlockCount(), 1);
  EXPECT_EQ(store().Block(channel.BuffBlocksGet()[0]).SampleCount, 1000);
  EXPECT_EQ(channel.WaveINos(), 1000);
  EXPECT_EQ(store().LiveBlocks(), 1);
  channel.ReDimSize(0);
  // Zero is refused with a message and the length stays at 1000; a channel is emptied through
  // BuffBlocksPutFresh({}) instead.
  EXPECT_EQ(channel.WaveINos(), 1000);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Error:\nCan not create buffer with zero size"});
}

TEST_F(ChannelListTest, WritingASampleMakesItsBlockMemoryOnly) {
  const fs::path file = Write("m.raw", PcmData(16, {1, 2, 3, 4}));
  const std::int32_t entry = store().RegisterOriginalFile(file.string(), 1, 16);
  const std::int32_t b = store().NewBlock(4, Kind::Silence);
  store().MutableBlock(b).FileIndex = entry;
  store().MutableBlock(b).FilePos = 1;
  store().MutableBlock(b).FirstPos = 1;
  store().MutableBlock(b).BlockKind = Kind::Original;
  // A block tied to a file by hand must be counted by hand too. The write below turns the block
  // into a memory copy and takes this count back to 0.
  ++store().MutableOrgFile(entry).UseCount;
  BlockCarrBuffClass channel(store());
  channel.BuffBlocksPutFresh({b});
  EXPECT_EQ(channel.WaveLR(3), 3);
  channel.WaveLR(2, -7);
  EXPECT_EQ(store().Block(b).BlockKind, Kind::Memory);
  EXPECT_EQ(store().OrgFile(entry).UseCount, 0);
  EXPECT_EQ(channel.WaveLR(2), -7);
  EXPECT_EQ(ReadAll(file), PcmData(16, {1, 2, 3, 4})) << "the original is never written";
  // Beyond the end: 0, and a write there changes nothing.
  EXPECT_EQ(channel.WaveLR(5), 0);
  channel.WaveLR(5, 9);
  EXPECT_EQ(channel.WaveINos(), 4);
}

TEST_F(ChannelListTest, QuickBuffGetPlacesBlocksByFirstPosWithoutLoading) {
  // Blocks listed out of order: positions 4..6 first, then 1..3.
  const std::int32_t late = store().NewBlock(3, Kind::Memory);
  store().MutableBlock(late).Samples = {4, 5, 6};
  store().MutableBlock(late).FirstPos = 4;
  const std::int32_t early = store().NewBlock(3, Kind::Memory);
  store().MutableBlock(early).Samples = {1, 2, 3};
  store().MutableBlock(early).FirstPos = 1;
  store().EvictBlock(early);
  BlockCarrBuffClass channel(store());
  channel.BuffBlocksPutFresh({late, early});
  std::vector<std::int16_t> buffer(5, -1);
  channel.QuickBuffGet(3, buffer);
  // Position 3 comes from the early block and 4 to 6 from the late one. Position 7 is past the
  // end, so its slot keeps the -1.
  EXPECT_EQ(buffer, (std::vector<std::int16_t>{3, 4, 5, 6, -1}));
  EXPECT_EQ(store().Block(early).BlockKind, Kind::TempFile) << "nothing loaded";
  std::vector<std::int16_t> beyond(2, -1);
  channel.QuickBuffGet(50, beyond);
  EXPECT_EQ(beyond, (std::vector<std::int16_t>{-1, -1}));
}

TEST_F(ChannelListTest, AnEmptyListIsAnEmptyChannelNotAFailure) {
  BlockCarrBuffClass channel(store());
  channel.ReDimSize(10);
  channel.BuffBlocksPutFresh({});
  EXPECT_EQ(channel.WaveINos(), 0);
  EXPECT_EQ(channel.BlockCount(), 0);
  // The silence block made by ReDimSize(10) was freed when the empty list replaced it.
  EXPECT_EQ(store().LiveBlocks(), 0);
  EXPECT_TRUE(channel.BuffBlocksGetCopy().empty());
  EXPECT_EQ(channel.WaveLR(1), 0);
}

TEST_F(ChannelListTest, CopiesBelongToTheCaller) {
  BlockCarrBuffClass channel(store());
  channel.ReDimSize(10);
  BlockList copies = channel.BuffBlocksGetCopy();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NE(copies[0], channel.BuffBlocksGet()[0]);
  { BlockCarrBuffClass other = std::move(channel); }
  // The moved-to channel freed its own block at the end of its scope. The block left is the copy,
  // which the caller has to free.
  EXPECT_EQ(store().LiveBlocks(), 1);
  store().FreeBlock(copies[0]);
}

TEST(SampleDepth, EightBitFillsTheSixteenBitRange) {
  EXPECT_EQ(Widen8To16(-128), -32768);
  EXPECT_EQ(Widen8To16(0), 0);
  EXPECT_EQ(Widen8To16(127), 32512);
  EXPECT_EQ(Widen8To16(-1), -256);
  struct Case {
    std::int16_t in, out;
  };
  // The value is divided by 256, rounded to nearest with ties to even, then clamped: 384 is 1.5
  // and gives 2, 640 is 2.5 and also gives 2, 129 is just over a half and gives 1, and 32767 would
  // round to 128 but stops at 127.
  for (const Case& c : {Case{32767, 127}, Case{-32768, -128}, Case{384, 2}, Case{640, 2},
                        Case{-32640, -128}, Case{127, 0}, Case{128, 0}, Case{129, 1}})
    EXPECT_EQ(Narrow16To8(c.in), c.out) << c.in;
}

TEST_F(ChannelListTest, ConvertBitDepthThereAndBack) {
  BlockCarrBuffClass eight(store()), sixteen(store()), back(store());
  const std::int32_t b = store().NewBlock(4, Kind::Memory);
  store().MutableBlock(b).Samples = {-128, -1, 0, 127};
  store().MutableBlock(b).FirstPos = 1;
  eight.BuffBlocksPutFresh({b});
  ConvertBitDepth(eight, 8, sixteen, 16);
  std::vector<std::int16_t> wide(4);
  sixteen.QuickBuffGet(1, wide);
  EXPECT_EQ(wide, (std::vector<std::int16_t>{-32768, -256, 0, 32512}));
  ConvertBitDepth(sixteen, 16, back, 8);
  std::vector<std::int16_t> narrow(4);
  back.QuickBuffGet(1, narrow);
  EXPECT_EQ(narrow, (std::vector<std::int16_t>{-128, -1, 0, 127}));
  // The target still holds four samples from the conversion before, so a length of 0 shows that an
  // unsupported depth empties it.
  ConvertBitDepth(eight, 8, back, 24);
  EXPECT_EQ(back.WaveINos(), 0);
}

}  // namespace
}  // namespace audio::testing
