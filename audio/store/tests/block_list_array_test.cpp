/*
 * Checks the flat array of 32-bit numbers that carries a block list from one store to another. The
 * array holds its last index, the entry count, then for each block a packed name and six numbers:
 * sample count, kind, first position, file position, channels and bits. Some tests export real
 * blocks, others build arrays by hand and fill in element 0 last because it depends on the final
 * size. Importing with false leaves samples in their files, as for the playback server; importing
 * with true reads them into memory, as for a paste.
 */
#include "audio/store/block_list_array.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_files.h"

namespace audio::testing {
namespace {

using BlockListArrayTest = StoreTest;

// Element 0 is the last index, element 1 the byte length, and the bytes follow, four to an
// element. Apart from the empty string's 2, the sizes fit 3 plus length / 4 rounded half to even:
// 6 gives 1.5, so 2 and 5 elements; 10 gives 2.5, so again 2 and 5; 14 gives 3.5, so 4 and 7.
TEST(PackedString, LengthsAndBytes) {
  struct Case {
    std::size_t length;
    std::size_t elements;
  };
  for (const Case& c :
       {Case{0, 2}, Case{1, 3}, Case{2, 3}, Case{3, 4}, Case{6, 5}, Case{10, 5}, Case{14, 7}}) {
    const std::string text(c.length, 'x');
    const std::vector<std::int32_t> packed = StringToLongArray(text);
    EXPECT_EQ(packed.size(), c.elements) << c.length;
    EXPECT_EQ(packed[0], static_cast<std::int32_t>(c.elements - 1));
    EXPECT_EQ(*LongArrayToString(packed), text);
  }
  EXPECT_EQ(StringToLongArray(""), (std::vector<std::int32_t>{1, 0}));
  // "abc": 3, 3, then the bytes 97, 98, 99, 0 from the lowest up, then 0.
  EXPECT_EQ(StringToLongArray("abc"), (std::vector<std::int32_t>{3, 3, 0x00636261, 0}));
}

TEST(PackedString, PathsKeepTheirBytes) {
  const std::string name = "/tmp/fm1/Sprecherin \xc3\xa4\xe2\x82\xac.wav";
  EXPECT_EQ(*LongArrayToString(StringToLongArray(name)), name);
  // A negative length reads as an empty string, but 9 bytes cannot lie in the single element that
  // last index 2 leaves, so that array is refused.
  EXPECT_EQ(*LongArrayToString({1, -5}), "");
  EXPECT_FALSE(LongArrayToString({2, 9, 0}));
}

TEST_F(BlockListArrayTest, TheWorkedExampleOfTwoBlocks) {
  // A: 1000 samples at FirstPos 1 from byte 1 of a block file whose name has
  // 10 characters; B: 500 samples of silence at FirstPos 1001.
  const std::int32_t a = store().NewBlock(1000, Kind::Silence);
  // Block a starts as silence and is turned into a file block by hand, so no samples and no real
  // file are needed. UseCount is set to match the one block that names the slot.
  const std::int32_t t = store().TakeTempSlot();
  store().MutableTempFile(t).FileName = "/x/tm1.tmp";
  store().MutableTempFile(t).UseCount = 1;
  AudioBlock& blockA = store().MutableBlock(a);
  blockA.FileIndex = t;
  blockA.FilePos = 1;
  blockA.FirstPos = 1;
  blockA.BlockKind = Kind::TempFile;
  const std::int32_t b = store().NewBlock(500, Kind::Silence);
  store().MutableBlock(b).FirstPos = 1001;
  plx::Result<BlockListArray> array = BlockListToLongArray(store(), {a, b});
  ASSERT_TRUE(array) << array.Reason();
  // 2 for the head, 5 + 6 for A and 3 + 6 for B: a name of 10 bytes packs into 5 elements, a name
  // of 1 byte into 3.
  ASSERT_EQ(array->size(), 22u);
  const BlockListArray& x = *array;
  EXPECT_EQ(x[0], 21);
  EXPECT_EQ(x[1], 2);
  EXPECT_EQ(x[2], 4);
  EXPECT_EQ(x[3], 10);
  EXPECT_EQ((std::vector<std::int32_t>(x.begin() + 7, x.begin() + 11)),
            (std::vector<std::int32_t>{1000, 3, 1, 1}));
  // Silence has no file, so its name is a single blank: last index 2, length 1, byte 32.
  EXPECT_EQ((std::vector<std::int32_t>(x.begin() + 13, x.begin() + 16)),
            (std::vector<std::int32_t>{2, 1, 32}));
  EXPECT_EQ((std::vector<std::int32_t>(x.begin() + 16, x.begin() + 19)),
            (std::vector<std::int32_t>{500, 5, 1001}));
  store().MutableTempFile(t).FileName.clear();  // not a file of the test's
}

TEST_F(BlockListArrayTest, AnEmptyListIsTwoElements) {
  plx::Result<BlockListArray> array = BlockListToLongArray(store(), {});
  EXPECT_EQ(*array, (BlockListArray{1, 0}));
  plx::Result<BlockList> list = LongArrayToBlockList(store(), *array, false);
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->empty());
}

// A block whose samples are only in this store's memory has nothing another store could read, so
// the export fails and the reason goes to the messages.
TEST_F(BlockListArrayTest, AMemoryOnlyBlockIsRefusedAndNothingIsExported) {
  const std::int32_t m = store().NewBlock(3, Kind::Memory);
  EXPECT_FALSE(BlockListToLongArray(store(), {m}));
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Error - Block should be written to file before converting"});
}

TEST_F(BlockListArrayTest, EveryKindComesBackAsItWasForAReader) {
  // A document's worth of blocks in free order: a spilled block, a memory
  // block put on file, a span of a stereo original, silence.
  const fs::path original = Write("st.wav", PcmData(16, {1, -1, 2, -2, 3, -3}));
  const std::int32_t entry = store().RegisterOriginalFile(original.string(), 2, 16);
  const std::int32_t span = store().NewBlock(3, Kind::Silence);
  {
    AudioBlock& s = store().MutableBlock(span);
    s.FileIndex = entry;
    // Byte 3, counted from 1, is the right channel's first 16-bit sample in the stereo data, so
    // the span reads -1, -2, -3.
    s.FilePos = 3;
    s.FirstPos = 7;
    s.BlockKind = Kind::Original;
    // A block pointed at an entry by hand must be counted by hand too.
    ++store().MutableOrgFile(entry).UseCount;
  }
  const std::int32_t onFile = store().NewBlock(4, Kind::Memory);
  store().MutableBlock(onFile).Samples = {10, 11, 12, 13};
  store().MutableBlock(onFile).FirstPos = 1;
  store().WriteBlockToFile(onFile);  // kind 1 exports as 3
  const std::int32_t spilled = store().NewBlock(2, Kind::Memory);
  store().MutableBlock(spilled).Samples = {20, 21};
  store().MutableBlock(spilled).FirstPos = 5;
  store().EvictBlock(spilled);
  const std::int32_t silence = store().NewBlock(3, Kind::Silence);
  store().MutableBlock(silence).FirstPos = 10;
  // The list is not in position order (7, 1, 10, 5); the import keeps the list's order and each
  // block's FirstPos, and the channel reads by position.
  const BlockList list{span, onFile, silence, spilled};
  plx::Result<BlockListArray> array = BlockListToLongArray(store(), list);
  ASSERT_TRUE(array) << array.Reason();

  // The playback server's store takes it without copying anything.
  StoreOptions server;
  server.mode = StoreMode::Server;
  server.workFolder = work();
  server.notify = Keeper();
  BlockStore other(server);
  plx::Result<BlockList> imported = LongArrayToBlockList(other, *array, false);
  ASSERT_TRUE(imported) << imported.Reason();
  ASSERT_EQ(imported->size(), 4u);
  const Kind kinds[] = {Kind::Original, Kind::TempFile, Kind::Silence, Kind::TempFile};
  for (std::size_t i = 0; i < 4; ++i) {
    const AudioBlock& b = other.Block((*imported)[i]);
    EXPECT_EQ(b.BlockKind, kinds[i]) << i;
    EXPECT_EQ(b.FirstPos, store().Block(list[i]).FirstPos) << i;
    EXPECT_EQ(b.SampleCount, store().Block(list[i]).SampleCount) << i;
  }
  EXPECT_EQ(other.MemoryBytes(), 0);
  BlockCarrBuffClass channel(other);
  channel.BuffBlocksPutFresh(*imported);
  // Filled with 99, which none of the blocks holds, so a position left unread would show.
  std::vector<std::int16_t> all(12, 99);
  channel.QuickBuffGet(1, all);
  EXPECT_EQ(all, (std::vector<std::int16_t>{10, 11, 12, 13, 20, 21, -1, -2, -3, 0, 0, 0}));
}

// The server gets only two arrays, one per channel, and must still give the document's samples.
// The play copy may therefore hold nothing that lives in memory alone, since the export refuses
// such a block.
TEST_F(BlockListArrayTest, APlayCopyReadsInTheServerAsTheDocumentHoldsIt) {
  // An edited document: spans of a stereo file, a changed block in memory, a
  // spilled block and silence.
  const fs::path in = Write("take.wav", Wave(2, 22050, 16, Pattern(2 * 600'000, 16)));
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, in.string()));
  ASSERT_TRUE(doc.WaveDataDelete(100'000, 0, 50'000, "Cut", true));
  BlockCarrBuffClass quiet(store()), quietR(store());
  quiet.ReDimSize(7000);
  quietR.ReDimSize(7000);
  ASSERT_TRUE(doc.WaveDataInsert(200'000, 0, quiet, quietR, "Insert Silence", true));
  for (std::int32_t b : doc.LeftBlocks())
    if (store().Block(b).FirstPos == 1) {
      // The change is made in the buffer, not in take.wav: index 10 of the first block is position
      // 11, which the server must read as 1234.
      store().MoveBlockToBuffer(b);
      store().MutableBlock(b).Samples[10] = 1234;
    }
  std::vector<std::int16_t> l, r;
  ASSERT_TRUE(doc.WaveCollectBuff(400'000, 400'010, 2, l, r));
  // Right blocks that are in memory now are spilled, while this loop touches no left block.
  for (std::int32_t b : doc.RightBlocks())
    if (store().Block(b).BlockKind == Kind::Memory) store().EvictBlock(b);

  BlockCarrBuffClass playL(store()), playR(store());
  ASSERT_TRUE(doc.WaveCollectData_ForPlay(1, doc.WavWaveINos(), 0, playL, playR));
  plx::Result<BlockListArray> arrayL = BlockListToLongArray(store(), playL.BuffBlocksGet());
  plx::Result<BlockListArray> arrayR = BlockListToLongArray(store(), playR.BuffBlocksGet());
  ASSERT_TRUE(arrayL) << arrayL.Reason();
  ASSERT_TRUE(arrayR) << arrayR.Reason();

  StoreOptions options;
  options.mode = StoreMode::Server;
  options.workFolder = work();
  BlockStore server(options);
  BlockCarrBuffClass left(server), right(server);
  left.BuffBlocksPutFresh(*LongArrayToBlockList(server, *arrayL, false));
  right.BuffBlocksPutFresh(*LongArrayToBlockList(server, *arrayR, false));
  ASSERT_EQ(left.WaveINos(), doc.WavWaveINos());
  std::vector<std::int16_t> heardL(static_cast<std::size_t>(left.WaveINos())),
      heardR(heardL.size());
  left.QuickBuffGet(1, heardL);
  right.QuickBuffGet(1, heardR);
  EXPECT_EQ(heardL, Samples(doc, 1));
  EXPECT_EQ(heardR, Samples(doc, 2));
  EXPECT_EQ(heardL[10], 1234);
  EXPECT_EQ(server.MemoryBytes(), 0) << "the server reads where the samples lie";
  // The server lets go of its lists and handles; every file is still there.
  std::vector<std::string> named;
  const plx::Result<std::vector<BlockListEntry>> entries = ParseBlockListArray(*arrayL);
  // Silence (kind 5) names no file, so it is left out of the check.
  for (const BlockListEntry& e : *entries)
    if (e.Kind != 5) named.push_back(e.FileName);
  left.BuffBlocksPutFresh({});
  right.BuffBlocksPutFresh({});
  server.CloseCachedFiles();
  for (const std::string& f : named) EXPECT_TRUE(fs::exists(f)) << f;
}

TEST_F(BlockListArrayTest, ASecondImportOfTheSameFilesReusesTheirEntries) {
  const std::int32_t m = store().NewBlock(2, Kind::Memory);
  store().MutableBlock(m).FirstPos = 1;
  store().WriteBlockToFile(m);
  const BlockListArray array = *BlockListToLongArray(store(), {m});
  StoreOptions server;
  server.mode = StoreMode::Server;
  BlockStore other(server);
  const BlockList first = *LongArrayToBlockList(other, array, false);
  const BlockList second = *LongArrayToBlockList(other, array, false);
  EXPECT_EQ(other.Block(first[0]).FileIndex, other.Block(second[0]).FileIndex);
  // The second import finds the first one's entry again, and each of the two blocks counts as one
  // use of it.
  EXPECT_EQ(other.TempFile(other.Block(first[0]).FileIndex).UseCount, 2);
  EXPECT_EQ(other.TempFileSlots(), 2);
}

TEST_F(BlockListArrayTest, AReaderMayNameTheFileItResolvedBeforeAnyBlockIsMade) {
  // The playback server looks at every name first and reads the file it
  // resolved: here the list names a link, the reader adopts the file itself.
  const fs::path real = Write("tm3.tmp", PcmData(16, {11, 12, 13, 14}));
  const fs::path link = Path("link.tmp");
  fs::create_symlink(real, link);
  BlockListArray array{0, 2};
  for (auto [name, kind, count, first] :
       {std::tuple{link.string(), 3, 4, 1}, std::tuple{std::string(" "), 5, 2, 5}}) {
    const std::vector<std::int32_t> packed = StringToLongArray(name);
    array.insert(array.end(), packed.begin(), packed.end());
    array.insert(array.end(), {count, kind, first, 1, 0, 0});
  }
  array[0] = static_cast<std::int32_t>(array.size() - 1);
  // Parsing takes no store, so the names can be changed between it and BlockListFromEntries.
  plx::Result<std::vector<BlockListEntry>> entries = ParseBlockListArray(array);
  ASSERT_TRUE(entries) << entries.Reason();
  (*entries)[0].FileName = real.string();

  StoreOptions options;
  options.mode = StoreMode::Server;
  BlockStore server(options);
  plx::Result<BlockList> list = BlockListFromEntries(server, *entries, false);
  ASSERT_TRUE(list) << list.Reason();
  BlockCarrBuffClass channel(server);
  channel.BuffBlocksPutFresh(*list);
  // -1 marks what was not read: positions 5 and 6 are silence and must become 0.
  std::vector<std::int16_t> heard(6, -1);
  channel.QuickBuffGet(1, heard);
  EXPECT_EQ(heard, (std::vector<std::int16_t>{11, 12, 13, 14, 0, 0}));
  EXPECT_EQ(server.TempFile(server.Block((*list)[0]).FileIndex).FileName, real.string());

  // An entry changed into one an array could not carry is refused whole.
  for (auto spoil : std::vector<std::function<void(BlockListEntry&)>>{
           [](BlockListEntry& e) { e.FileName.clear(); },
           [](BlockListEntry& e) { e.FileName = std::string("a\0b", 3); },
           [](BlockListEntry& e) { e.Kind = 2; }, [](BlockListEntry& e) { e.SampleCount = 0; },
           [](BlockListEntry& e) { e.FilePos = 0; }}) {
    // The first entry is spoiled on a fresh copy each time; the good silence after it must not
    // leave a block behind either.
    std::vector<BlockListEntry> bad = *entries;
    spoil(bad[0]);
    const std::int32_t before = server.LiveBlocks();
    EXPECT_FALSE(BlockListFromEntries(server, bad, false));
    EXPECT_EQ(server.LiveBlocks(), before);
  }
}

TEST_F(BlockListArrayTest, APasteTakesForeignSamplesIntoMemoryAndLeavesTheFilesAlone) {
  // Another editor's block file and original.
  const fs::path foreignBlock = Write("tm9.tmp", PcmData(16, {7, 8, 9}));
  const fs::path foreignOriginal = Write("take.wav", PcmData(8, {-128, 0, 127}));
  BlockListArray array{0, 2};
  for (auto [name, kind, channels, bits] : {std::tuple{foreignBlock.string(), 3, 0, 0},
                                            std::tuple{foreignOriginal.string(), 4, 1, 8}}) {
    const std::vector<std::int32_t> packed = StringToLongArray(name);
    array.insert(array.end(), packed.begin(), packed.end());
    // Three samples each, so the second block starts at position 4. The original carries 1 channel
    // and 8 bits, the block file 0 and 0.
    array.insert(array.end(), {3, kind, kind == 3 ? 1 : 4, 1, channels, bits});
  }
  array[0] = static_cast<std::int32_t>(array.size() - 1);
  plx::Result<BlockList> list = LongArrayToBlockList(store(), array, true);
  ASSERT_TRUE(list) << list.Reason();
  EXPECT_EQ(store().Block((*list)[0]).BlockKind, Kind::Memory);
  EXPECT_EQ(store().Block((*list)[0]).Samples, (std::vector<std::int16_t>{7, 8, 9}));
  // The 8-bit samples arrive centred, -128 to 127, and are not widened to 16 bits.
  EXPECT_EQ(store().Block((*list)[1]).Samples, (std::vector<std::int16_t>{-128, 0, 127}));
  // Purging and closing must spare both files, which this store read but did not make.
  store().PurgeIdleFiles();
  store().CloseAllBlockFiles();
  EXPECT_TRUE(fs::exists(foreignBlock));
  EXPECT_TRUE(fs::exists(foreignOriginal));
}

// The array itself is well formed, so the failure comes from reading the samples. The reason must
// name the file, and no half-made block may stay.
TEST_F(BlockListArrayTest, APasteOfAMissingFileFailsAndMakesNoBlock) {
  BlockListArray array{0, 1};
  const std::vector<std::int32_t> packed = StringToLongArray(Path("gone.tmp").string());
  array.insert(array.end(), packed.begin(), packed.end());
  array.insert(array.end(), {3, 3, 1, 1, 0, 0});
  array[0] = static_cast<std::int32_t>(array.size() - 1);
  plx::Result<BlockList> list = LongArrayToBlockList(store(), array, true);
  ASSERT_FALSE(list);
  EXPECT_NE(list.Reason().find("gone.tmp"), std::string::npos) << list.Reason();
  EXPECT_EQ(store().LiveBlocks(), 0);
}

TEST_F(BlockListArrayTest, DamagedArraysAreRefusedWhole) {
  // The cases rely on these indexes: 2 to 4 hold the packed name (last index, length, blank), 5
  // the sample count, 6 the kind and 7 the first position. There are 11 elements, so element 0 is
  // 10.
  const BlockListArray good = [&] {
    BlockListArray a{0, 1};
    const std::vector<std::int32_t> packed = StringToLongArray(" ");
    a.insert(a.end(), packed.begin(), packed.end());
    a.insert(a.end(), {10, 5, 1, 0, 0, 0});
    a[0] = static_cast<std::int32_t>(a.size() - 1);
    return a;
  }();
  ASSERT_TRUE(ParseBlockListArray(good));
  struct Case {
    const char* what;
    std::function<void(BlockListArray&)> damage;
  };
  // Each case spoils a fresh copy of the good array. Ten samples starting at 0x7FFFFFFF would run
  // past the largest signed 32-bit position, so that start is refused although it is positive.
  const Case cases[] = {
      {"no count", [](BlockListArray& a) { a = {0}; }},
      {"wrong last index", [](BlockListArray& a) { a[0] += 1; }},
      {"count too large", [](BlockListArray& a) { a[1] = 1000; }},
      {"negative count", [](BlockListArray& a) { a[1] = -1; }},
      {"name longer than the array", [](BlockListArray& a) { a[2] = 1000; }},
      {"name length past its elements", [](BlockListArray& a) { a[3] = 99; }},
      {"unknown kind", [](BlockListArray& a) { a[6] = 2; }},
      {"no samples", [](BlockListArray& a) { a[5] = 0; }},
      {"position 0", [](BlockListArray& a) { a[7] = 0; }},
      {"position past 2^31", [](BlockListArray& a) { a[7] = 0x7FFFFFFF; }},
      {"trailing elements",
       [](BlockListArray& a) {
         // Element 0 is raised with it, so the extra element itself is what must be refused.
         a.push_back(0);
         a[0] += 1;
       }},
  };
  for (const Case& c : cases) {
    BlockListArray a = good;
    c.damage(a);
    EXPECT_FALSE(ParseBlockListArray(a)) << c.what;
    EXPECT_FALSE(LongArrayToBlockList(store(), a, false)) << c.what;
  }
  EXPECT_EQ(store().LiveBlocks(), 0);
}

// Parsing opens no file, so the path need not exist; the last two elements, channels and bits,
// decide. 3 channels fail, 2 channels at 24 bits fail, and 2 channels at 16 bits pass. File
// position 45 is the first byte after a 44-byte header.
TEST_F(BlockListArrayTest, AnOriginalOfAnUnknownFormatIsRefused) {
  BlockListArray a{0, 1};
  const std::vector<std::int32_t> packed = StringToLongArray("/x/take.wav");
  a.insert(a.end(), packed.begin(), packed.end());
  a.insert(a.end(), {10, 4, 1, 45, 3, 16});
  a[0] = static_cast<std::int32_t>(a.size() - 1);
  EXPECT_FALSE(ParseBlockListArray(a));
  a[a.size() - 2] = 2;
  a[a.size() - 1] = 24;
  EXPECT_FALSE(ParseBlockListArray(a));
  a[a.size() - 1] = 16;
  EXPECT_TRUE(ParseBlockListArray(a));
}

}  // namespace
}  // namespace audio::testing
