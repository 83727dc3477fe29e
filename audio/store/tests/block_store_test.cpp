/*
 * Checks how the block store keeps 16-bit sample blocks in memory, in its own block files, as
 * silence or as spans of original files. Fixture helpers put a block into one of these states; a
 * test then loads, evicts, splits, copies or frees it and looks at the block's kind, its samples,
 * the memory total, the file entries' use counts and the files left on disk. The helpers edit
 * blocks and entries directly, so whoever points a block at a file entry must raise that entry's
 * use count as well. Sample and file positions are 1-based.
 */
#include "audio/store/block_store.h"

#include <gtest/gtest.h>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_files.h"

namespace audio::testing {
namespace {

class BlockStoreTest : public StoreTest {
 protected:
  // A span block of an original: count samples from the 1-based byte filePos.
  std::int32_t Span(std::int32_t entry, std::int32_t filePos, std::int32_t count,
                    std::int32_t firstPos = 1) {
    // NewBlock refuses Kind::Original, so the block starts as silence, which needs no sample data,
    // and becomes a span once its file fields are set.
    const std::int32_t b = store().NewBlock(count, Kind::Silence);
    AudioBlock& block = store().MutableBlock(b);
    block.FileIndex = entry;
    block.FilePos = filePos;
    block.FirstPos = firstPos;
    block.BlockKind = Kind::Original;
    // Loading or freeing the span gives one use back, so a span made without counting itself would
    // leave the entry's count too low for the other blocks that read the file.
    ++store().MutableOrgFile(entry).UseCount;
    return b;
  }

  // A memory block holding the samples.
  std::int32_t Memory(const std::vector<std::int16_t>& samples, std::int32_t firstPos = 1) {
    const std::int32_t b =
        store().NewBlock(static_cast<std::int32_t>(samples.size()), Kind::Memory);
    // The store counted the block's memory when NewBlock made it, and this assignment goes past
    // that count. The total stays right only because the new vector has the length that was asked
    // for.
    store().MutableBlock(b).Samples = samples;
    store().MutableBlock(b).FirstPos = firstPos;
    return b;
  }

  std::vector<std::int16_t> Read(std::int32_t b) {
    const AudioBlock& block = store().Block(b);
    std::vector<std::int16_t> out(static_cast<std::size_t>(block.SampleCount));
    // The range is given in the block's own positions with both ends included: 7 samples from
    // FirstPos 11 are read as 11 to 17.
    store().ReadBlockRange(b, block.FirstPos, block.FirstPos + block.SampleCount - 1, out);
    return out;
  }

  // A 16-bit stereo original of frames (left, right) and its two paired blocks.
  struct Pair {
    std::int32_t entry, left, right;
  };
  Pair StereoPairOf(const std::vector<std::int16_t>& interleaved,
                    const std::string& name = "st.raw") {
    const fs::path file = Write(name, PcmData(16, interleaved));
    const std::int32_t entry = store().RegisterOriginalFile(file.string(), 2, 16);
    const auto frames = static_cast<std::int32_t>(interleaved.size() / 2);
    // A 16-bit stereo frame takes 4 bytes, so the left channel starts at byte 1 and the right one
    // at byte 3. For {1, -1, 2, -2, 3, -3} the right block's samples lie at bytes 3, 7 and 11.
    // Both spans count as users, which leaves the entry's use count at 2.
    const std::int32_t left = Span(entry, 1, frames);
    const std::int32_t right = Span(entry, 3, frames);
    store().AddStereoPair(left, right);
    return {entry, left, right};
  }
};

TEST_F(BlockStoreTest, LoadingTheLeftBlockOfAStereoPairLoadsBothWithOneRead) {
  const Pair p = StereoPairOf({1, -1, 2, -2, 3, -3});
  ASSERT_EQ(store().StereoPairs().size(), 1u);
  const std::int64_t before = store().MemoryBytes();
  store().LoadBlockToMemory(p.left);
  // Three frames of two channels at 2 bytes a sample make 12 bytes, although only the left block
  // was asked for.
  EXPECT_EQ(store().MemoryBytes(), before + 12);
  // Both spans have left the file, taking the count from 2 to 0, and with nothing left to read
  // together the pair is dropped too.
  EXPECT_EQ(store().OrgFile(p.entry).UseCount, 0);
  EXPECT_TRUE(store().StereoPairs().empty());
  EXPECT_EQ(store().Block(p.left).BlockKind, Kind::Memory);
  EXPECT_EQ(store().Block(p.right).BlockKind, Kind::Memory);
  EXPECT_EQ(store().Block(p.left).Samples, (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(store().Block(p.right).Samples, (std::vector<std::int16_t>{-1, -2, -3}));
  // Only the requested block is stamped: the partner is the first to go.
  EXPECT_GT(store().Block(p.left).UseStamp, 0);
  EXPECT_EQ(store().Block(p.right).UseStamp, 0);
}

TEST_F(BlockStoreTest, AnUnpairedStereoSpanReadsItsOwnChannel) {
  const Pair p = StereoPairOf({10, 20, 11, 21, 12, 22});
  store().FreeBlock(p.left);  // the pair goes with it
  EXPECT_TRUE(store().StereoPairs().empty());
  // Without its partner the block must still step over the other channel, 4 bytes at a time from
  // byte 3, or it would return 20, 11, 21.
  store().LoadBlockToMemory(p.right);
  EXPECT_EQ(store().Block(p.right).Samples, (std::vector<std::int16_t>{20, 21, 22}));
}

TEST_F(BlockStoreTest, EightBitOriginalsAreCentredNotScaled) {
  // The length is passed explicitly because the data begins with a zero byte, at which a plain C
  // string would end.
  const fs::path file = Write("u8.raw", std::string("\x00\x80\xff\x7f", 4));
  const std::int32_t entry = store().RegisterOriginalFile(file.string(), 1, 8);
  const std::int32_t b = Span(entry, 1, 4);
  // Each unsigned byte has 128 taken off and is not widened to the 16-bit range: 0 gives -128, 128
  // gives 0, 255 gives 127 and 127 gives -1.
  EXPECT_EQ(Read(b), (std::vector<std::int16_t>{-128, 0, 127, -1}));
  EXPECT_EQ(store().ReadBlockSample(b, 3), 127);
  store().LoadBlockToMemory(b);
  EXPECT_EQ(store().Block(b).Samples, (std::vector<std::int16_t>{-128, 0, 127, -1}));
}

TEST_F(BlockStoreTest, SilenceWrittenToFileHoldsZerosAndEvictsToItsFile) {
  const std::int32_t b = store().NewBlock(5, Kind::Silence);
  store().WriteBlockToFile(b);
  const AudioBlock& block = store().Block(b);
  ASSERT_EQ(block.BlockKind, Kind::MemoryAndFile);
  const std::string file = store().TempFile(block.FileIndex).FileName;
  EXPECT_EQ(fs::path(file).parent_path(), work());
  EXPECT_EQ(fs::path(file).filename(), "tm1.tmp");
  // Five samples of 2 bytes each, with no header in front of them.
  EXPECT_EQ(ReadAll(file), std::string(10, '\0'));
  // The block already has its file, so eviction only has to drop the copy in memory.
  store().EvictBlock(b);
  EXPECT_EQ(store().Block(b).BlockKind, Kind::TempFile);
  EXPECT_EQ(store().MemoryBytes(), 0);
  EXPECT_EQ(Read(b), std::vector<std::int16_t>(5, 0));
}

TEST_F(BlockStoreTest, AMemoryBlockEvictedAndLoadedAgainKeepsItsSamples) {
  const std::int32_t b = Memory({5, -6, 7, -32768, 32767});
  // This block has no file yet, so its samples must be written out before the memory is given up.
  // The values include both ends of the 16-bit range to show that the round trip keeps them
  // exactly.
  store().EvictBlock(b);
  EXPECT_EQ(store().Block(b).BlockKind, Kind::TempFile);
  EXPECT_TRUE(store().Block(b).Samples.empty());
  store().LoadBlockToMemory(b);
  // Loading from a block file keeps the file in use, so a later eviction can fall back on it.
  // MoveBlockToBuffer is the call that gives the file up and leaves a block in memory only.
  EXPECT_EQ(store().Block(b).BlockKind, Kind::MemoryAndFile);
  EXPECT_EQ(store().Block(b).Samples, (std::vector<std::int16_t>{5, -6, 7, -32768, 32767}));
  store().MoveBlockToBuffer(b);
  EXPECT_EQ(store().Block(b).BlockKind, Kind::Memory);
  // The block file no block uses any more goes at the next purge.
  const std::string file = store().TempFile(1).FileName;
  EXPECT_EQ(store().TempFile(1).UseCount, 0);
  store().PurgeIdleFiles();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(BlockStoreTest, BreakBlockSplitsEveryKindWhereItLies) {
  const std::vector<std::int16_t> samples{1, 2, 3, 4, 5, 6, 7};
  const fs::path file = Write("m16.raw", PcmData(16, samples));
  const std::int32_t entry = store().RegisterOriginalFile(file.string(), 1, 16);
  struct Case {
    const char* what;
    std::int32_t block;
    Kind after;
  };
  // The file-backed blocks need a second call after they are made, so they are prepared ahead of
  // the table. All the cases cover positions 11 to 17.
  const std::int32_t inFile = Memory(samples, 11);
  store().EvictBlock(inFile);
  const std::int32_t both = Memory(samples, 11);
  store().WriteBlockToFile(both);
  const std::int32_t silence = store().NewBlock(7, Kind::Silence);
  store().MutableBlock(silence).FirstPos = 11;
  const Case cases[] = {
      {"memory", Memory(samples, 11), Kind::Memory},
      {"memory and file", both, Kind::MemoryAndFile},
      {"block file", inFile, Kind::TempFile},
      {"original", Span(entry, 1, 7, 11), Kind::Original},
      {"silence", silence, Kind::Silence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool silent = c.after == Kind::Silence;
    std::int32_t first = 0, second = 0;
    const std::int64_t bytes = store().MemoryBytes();
    // The break position is the first one of the second part: 13 splits 11 to 17 into 11 to 12 and
    // 13 to 17, that is 2 and 5 samples.
    store().BreakBlock(c.block, 13, first, second);
    ASSERT_NE(first, 0);
    EXPECT_EQ(store().Block(first).BlockKind, c.after);
    EXPECT_EQ(store().Block(second).BlockKind, c.after);
    EXPECT_EQ(store().Block(first).FirstPos, 11);
    EXPECT_EQ(store().Block(second).FirstPos, 13);
    EXPECT_EQ(Read(first),
              silent ? std::vector<std::int16_t>(2, 0) : std::vector<std::int16_t>({1, 2}));
    EXPECT_EQ(Read(second), silent ? std::vector<std::int16_t>(5, 0)
                                   : std::vector<std::int16_t>({3, 4, 5, 6, 7}));
    // This comes after both Read calls, so it also shows that reading a span does not leave its
    // samples in memory. Parts of a block held in memory carry samples of their own and are left
    // out.
    if (c.after != Kind::Memory && c.after != Kind::MemoryAndFile) {
      EXPECT_EQ(store().MemoryBytes(), bytes) << "nothing is read to split a span";
    }
    store().FreeBlock(c.block);
  }
}

TEST_F(BlockStoreTest, BreakBlockOnlyStrictlyInside) {
  const std::int32_t b = Memory({1, 2, 3, 4}, 101);
  // Starting from -1 shows that a refused break really writes 0 to its result.
  std::int32_t first = -1, second = -1;
  // The block covers 101 to 104. A break at 101 would leave the first part empty and one at 105
  // the second, so both are refused with a message; 102 is the lowest position that works.
  store().BreakBlock(b, 101, first, second);
  EXPECT_EQ(first, 0);
  store().BreakBlock(b, 105, first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Error - Could not brake a block",
                                                  "Error - Could not brake a block"}));
  store().BreakBlock(b, 102, first, second);
  EXPECT_EQ(store().Block(first).SampleCount, 1);
  EXPECT_EQ(store().Block(second).SampleCount, 3);
}

TEST_F(BlockStoreTest, ExtractBlockRangeIsRelativeToTheRange) {
  const std::int32_t b = Memory({1, 2, 3, 4, 5}, 11);  // positions 11 .. 15
  // Only position 15 lies both in the block and in 15 to 40. It is the first position of the
  // range, so the new block's FirstPos is 1, not 15.
  const std::int32_t last = store().ExtractBlockRange(b, 15, 40);
  ASSERT_NE(last, 0);
  EXPECT_EQ(store().Block(last).SampleCount, 1);
  EXPECT_EQ(store().Block(last).FirstPos, 1);
  EXPECT_EQ(store().Block(last).Samples, std::vector<std::int16_t>{5});
  const std::int32_t inside = store().ExtractBlockRange(b, 9, 12);
  EXPECT_EQ(store().Block(inside).FirstPos, 3);  // position 11 is the range's third
  EXPECT_EQ(store().Block(inside).Samples, (std::vector<std::int16_t>{1, 2}));
  // Ranges that end just before the block or begin just after it share no sample with it, and the
  // result is 0 instead of an empty block.
  EXPECT_EQ(store().ExtractBlockRange(b, 16, 20), 0);
  EXPECT_EQ(store().ExtractBlockRange(b, 1, 10), 0);
}

TEST_F(BlockStoreTest, ExtractedSpansOfAStereoOriginalShareTheFile) {
  const Pair p = StereoPairOf({1, -1, 2, -2, 3, -3, 4, -4});
  const std::int32_t part = store().ExtractBlockRange(p.right, 2, 3);
  EXPECT_EQ(store().Block(part).BlockKind, Kind::Original);
  // The left span, the right span and the extracted one each count as a user of the file.
  EXPECT_EQ(store().OrgFile(p.entry).UseCount, 3);
  // Position 2 of the right channel is at byte 7, one 4-byte frame after the channel's start at
  // byte 3.
  EXPECT_EQ(Read(part), (std::vector<std::int16_t>{-2, -3}));
  EXPECT_EQ(store().StereoPairs().size(), 1u) << "the copy is not paired";
}

TEST_F(BlockStoreTest, BudgetKeepsAtLeastFourAndEvictsTheLeastRecentlyUsed) {
  MakeStore(10);  // far below any block
  std::vector<std::int32_t> blocks;
  // Each block takes 6 bytes, so two already exceed the budget of 10, yet all four stay because
  // the store does not evict below four blocks.
  for (int i = 0; i < 4; ++i) blocks.push_back(Memory({1, 2, 3}));
  for (std::int32_t b : blocks) EXPECT_EQ(store().Block(b).BlockKind, Kind::Memory);
  // The block is in memory already, so the call matters only for its stamp. It makes the second
  // block the oldest.
  store().LoadBlockToMemory(blocks[0]);  // newest stamp now
  blocks.push_back(Memory({4, 5, 6}));
  // Five over budget: exactly one goes, the lowest stamp (the second made).
  EXPECT_EQ(store().Block(blocks[1]).BlockKind, Kind::TempFile);
  for (int i : {0, 2, 3, 4}) EXPECT_EQ(store().Block(blocks[i]).BlockKind, Kind::Memory) << i;
  EXPECT_EQ(store().MemoryBytes(), 4 * 6);
}

TEST_F(BlockStoreTest, ThePartnerOfALoadedPairIsTheFirstToGo) {
  MakeStore(10);
  std::vector<std::int32_t> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(Memory({1}));
  const Pair p = StereoPairOf({1, 2});
  // The four blocks take 8 of the 10 bytes. The pair adds 2 bytes for each channel, making 12, and
  // evicting the partner brings the total back to 10.
  store().LoadBlockToMemory(p.left);  // p.right: memory, stamp 0
  // The partner gave up its place in the original when it was loaded, so it goes out to a block
  // file of the store and does not turn back into a span.
  EXPECT_EQ(store().Block(p.right).BlockKind, Kind::TempFile);
  EXPECT_EQ(store().Block(p.left).BlockKind, Kind::Memory);
}

TEST_F(BlockStoreTest, AFailingSpillKeepsTheCopyInMemory) {
  StoreOptions options;
  options.memorySizeToUse = 10;
  options.notify = Keeper();  // no work folder: nothing can be spilled
  BlockStore store(options);
  std::vector<std::int32_t> blocks;
  for (int i = 0; i < 5; ++i) {
    blocks.push_back(store.NewBlock(3, Kind::Memory));
  }
  // The fifth block calls for an eviction, but its samples would have nowhere to go. Staying over
  // budget with a notice is the required outcome, since dropping the memory would lose the audio.
  for (std::int32_t b : blocks) EXPECT_EQ(store.Block(b).BlockKind, Kind::Memory);
  ASSERT_FALSE(Messages().empty());
  EXPECT_NE(Messages().front().find("no work folder"), std::string::npos);
}

TEST_F(BlockStoreTest, FreeingTheLastSpanDeletesOnlyTheStoresOwnFiles) {
  const fs::path mine = work() / "tm7.wav";
  WriteAll(mine, "abcd");
  const fs::path authors = Write("take.wav", "abcd");
  const std::int32_t e1 = store().RegisterOriginalFile(mine.string(), 1, 16);
  const std::int32_t b1 = Span(e1, 1, 2);
  const std::int32_t e2 = store().RegisterOriginalFile(authors.string(), 1, 16);
  const std::int32_t b2 = Span(e2, 1, 2);
  store().FreeBlock(b1);
  store().FreeBlock(b2);
  // No purge is needed here: freeing the last span removes the original at once, whereas a block
  // file no longer in use waits for PurgeIdleFiles. Both entries lose their names, whether or not
  // the file was deleted.
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(authors));
  EXPECT_EQ(store().OrgFile(e1).FileName, "");
  EXPECT_EQ(store().OrgFile(e2).FileName, "");
}

// A file of the work folder loaded into two documents is one original of
// the store: it stays while either document reads it.
TEST_F(BlockStoreTest, AWorkFolderFileLoadedTwiceStaysWhileEitherLoadReadsIt) {
  const fs::path file = work() / "tm40.wav";
  WriteAll(file, Wave(1, 8000, 16, {5, 6, 7, 8}));
  FileMemoClass first(store()), second(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(first, file.string()));
  ASSERT_TRUE(files.FileLoadWave(second, file.string()));
  // Had each load its own entry, the first one's count would fall to zero here and the file would
  // be deleted while the second document still reads it.
  first.StorageReset();
  store().PurgeIdleFiles();
  ASSERT_TRUE(fs::exists(file)) << "the second document still reads it";
  EXPECT_EQ(Samples(second, 1), (std::vector<std::int16_t>{5, 6, 7, 8}));
  // A third load while the second holds it, then both gone: the file goes.
  FileMemoClass third(store());
  ASSERT_TRUE(files.FileLoadWave(third, file.string()));
  second.StorageReset();
  EXPECT_TRUE(fs::exists(file));
  third.StorageReset();
  store().PurgeIdleFiles();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(BlockStoreTest, TheWorkFolderIsAFolderNotAPieceOfText) {
  // A neighbour whose name begins with the work folder's name, a file below
  // it, and the same folder spelled with ".." all lie elsewhere or directly in it.
  const fs::path neighbour = fs::path(work().string() + "x");
  fs::create_directories(neighbour);
  fs::create_directories(work() / "sub");
  struct Case {
    fs::path file;
    bool own;
  };
  const Case cases[] = {
      {neighbour / "a.wav", false},
      {work() / "sub" / "a.wav", false},
      {work() / ".." / work().filename() / "a.wav", true},
      {work() / "a.wav", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.string());
    WriteAll(c.file, "abcd");
    const std::int32_t entry = store().RegisterOriginalFile(c.file.string(), 1, 16);
    // The span is the entry's only user, so freeing it at once makes the store decide whether the
    // file is its own. The place alone settles it, as the names here do not follow the tm pattern.
    store().FreeBlock(Span(entry, 1, 2));
    EXPECT_EQ(fs::exists(c.file), !c.own);
  }
}

TEST_F(BlockStoreTest, WithoutAWorkFolderNothingIsEverDeleted) {
  StoreOptions options;
  options.notify = Keeper();
  BlockStore store(options);
  const fs::path file = Write("take.wav", "abcd");
  const std::int32_t entry = store.RegisterOriginalFile(file.string(), 1, 16);
  // The Span helper works on the fixture's store, so its steps are repeated here for the local
  // one, including the use count.
  const std::int32_t b = store.NewBlock(2, Kind::Silence);
  store.MutableBlock(b).FileIndex = entry;
  store.MutableBlock(b).FilePos = 1;
  store.MutableBlock(b).BlockKind = Kind::Original;
  ++store.MutableOrgFile(entry).UseCount;
  store.FreeBlock(b);
  store.PurgeIdleFiles();
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(BlockStoreTest, RegisterOriginalFileTakesTheLastFreeEntryAndClearsTheOthers) {
  std::vector<fs::path> files;
  std::vector<std::int32_t> spans;
  for (int i = 0; i < 3; ++i) {
    files.push_back(work() / ("tm" + std::to_string(50 + i) + ".wav"));
    WriteAll(files.back(), "abcd");
    // Each span is made before the next file is registered. An entry still at zero uses would
    // count as free and be taken again by the next registration.
    spans.push_back(Span(store().RegisterOriginalFile(files.back().string(), 1, 16), 1, 2));
  }
  // Loaded, the blocks leave their entries unused, the files still named.
  for (std::int32_t b : spans) store().LoadBlockToMemory(b);
  // Entries 1 to 3 and the slot at index 0, which no file here receives.
  EXPECT_EQ(store().OrgFileSlots(), 4);
  const fs::path next = Write("next.wav", "abcd");
  // All three entries are free and the last is taken, so the table does not grow. The same call
  // clears the other two and deletes the files of all three, which lie in the work folder.
  EXPECT_EQ(store().RegisterOriginalFile(next.string(), 1, 16), 3);
  for (const fs::path& f : files) EXPECT_FALSE(fs::exists(f)) << f;
  EXPECT_TRUE(fs::exists(next));
}

TEST_F(BlockStoreTest, ReleaseOriginalFileFindsTheFileByAnyNameAndKeepsItsSamples) {
  const fs::path file = Write("take.wav", PcmData(16, {9, 8, 7, 6}));
  const fs::path link = Path("link.wav");
  fs::create_symlink(file, link);
  const std::int32_t entry = store().RegisterOriginalFile(link.string(), 1, 16);
  // Two mono 16-bit samples take 4 bytes, so this span covers bytes 1 to 4 and the next one starts
  // at byte 5.
  const std::int32_t a = Span(entry, 1, 2, 1);
  const std::int32_t b = Span(entry, 5, 2, 3);
  // The entry was registered through the link but is released by the target's name, so the match
  // must be on the file itself and not on the text of its path.
  store().ReleaseOriginalFile(file.string());
  EXPECT_EQ(store().Block(a).BlockKind, Kind::Memory);
  EXPECT_EQ(store().Block(b).BlockKind, Kind::Memory);
  EXPECT_EQ(store().OrgFile(entry).FileName, "");
  WriteAll(file, "");  // the file may now be replaced
  // The file is empty by now, so these samples can only come from memory.
  EXPECT_EQ(Read(a), (std::vector<std::int16_t>{9, 8}));
  EXPECT_EQ(Read(b), (std::vector<std::int16_t>{7, 6}));
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(BlockStoreTest, NamesThatDifferInCaseAreDifferentFiles) {
  // This relies on a file system that tells case apart; on another the second Write would replace
  // the first file.
  const fs::path upper = Write("Take.wav", PcmData(16, {1, 2}));
  const fs::path lower = Write("take.wav", PcmData(16, {3, 4}));
  const std::int32_t entry = store().RegisterOriginalFile(upper.string(), 1, 16);
  const std::int32_t b = Span(entry, 1, 2);
  store().ReleaseOriginalFile(lower.string());
  EXPECT_EQ(store().Block(b).BlockKind, Kind::Original);
  EXPECT_EQ(Read(b), (std::vector<std::int16_t>{1, 2}));
}

TEST_F(BlockStoreTest, ReadBlockSampleOutsideTheBlockIsZero) {
  const std::int32_t b = Memory({4, 5}, 10);
  // The block covers positions 10 and 11. Neighbouring positions read as silence and raise no
  // error.
  EXPECT_EQ(store().ReadBlockSample(b, 9), 0);
  EXPECT_EQ(store().ReadBlockSample(b, 10), 4);
  EXPECT_EQ(store().ReadBlockSample(b, 11), 5);
  EXPECT_EQ(store().ReadBlockSample(b, 12), 0);
}

TEST_F(BlockStoreTest, AMissingOriginalFailsTheReadWithItsNameAndChangesNothing) {
  const fs::path file = Write("gone.wav", PcmData(16, {1, 2}));
  const std::int32_t entry = store().RegisterOriginalFile(file.string(), 1, 16);
  const std::int32_t b = Span(entry, 1, 2);
  // The file goes only after it has been registered, so the failure comes up in the load.
  fs::remove(file);
  try {
    store().LoadBlockToMemory(b);
    FAIL() << "no error";
  } catch (const StoreError& e) {
    EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
  }
  // The block and the use count may change only once the read has succeeded. Otherwise the entry
  // would look unused while a block still points at it.
  EXPECT_EQ(store().Block(b).BlockKind, Kind::Original);
  EXPECT_EQ(store().OrgFile(entry).UseCount, 1);
}

TEST_F(BlockStoreTest, RefusedKindsGiveNoBlock) {
  EXPECT_EQ(store().NewBlock(3, Kind::Free), 0);
  EXPECT_EQ(store().NewBlock(3, Kind::Original), 0);
  EXPECT_EQ(store().CopyBlock(0), 0);
  // A refusal must not use up a slot: each call above returns 0 and reports its reason without
  // throwing.
  EXPECT_EQ(store().LiveBlocks(), 0);
  EXPECT_EQ(Messages(),
            (std::vector<std::string>{
                "Error - can not make free block",
                "Error - Can not create buffer block in both (memory and file) or in Orgfile",
                "Error - free block can not be copied"}));
}

TEST_F(BlockStoreTest, FreedSlotsAreReusedFirstInTableOrder) {
  const std::int32_t a = store().NewBlock(1, Kind::Silence);
  const std::int32_t b = store().NewBlock(1, Kind::Silence);
  const std::int32_t c = store().NewBlock(1, Kind::Silence);
  store().FreeBlock(c);
  store().FreeBlock(a);
  // Slot c was freed first, yet a comes back first because it stands earlier in the table. With
  // both holes filled the next block goes after c, at b + 2.
  EXPECT_EQ(store().NewBlock(1, Kind::Silence), a);
  EXPECT_EQ(store().NewBlock(1, Kind::Silence), c);
  EXPECT_EQ(store().NewBlock(1, Kind::Silence), b + 2);
}

TEST_F(BlockStoreTest, CopiesShareFilesAndCountTheirUse) {
  const std::int32_t m = Memory({1, 2, 3});
  store().WriteBlockToFile(m);
  const std::int32_t copy = store().CopyBlock(m);
  EXPECT_EQ(store().Block(copy).BlockKind, Kind::MemoryAndFile);
  // The copy shares the file but holds its own samples in memory, hence two users and 2 * 3 * 2 =
  // 12 bytes.
  EXPECT_EQ(store().TempFile(store().Block(m).FileIndex).UseCount, 2);
  EXPECT_EQ(store().MemoryBytes(), 12);
  const std::string file = store().TempFile(1).FileName;
  store().FreeBlock(m);
  store().PurgeIdleFiles();
  EXPECT_TRUE(fs::exists(file)) << "the copy still uses it";
  store().FreeBlock(copy);
  store().PurgeIdleFiles();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(BlockStoreTest, TheServersStoreNeverDeletesOrMakesAFile) {
  MakeStore(10'000'000, StoreMode::Server);
  const fs::path block = work() / "tm1.tmp";
  WriteAll(block, PcmData(16, {1, 2}));
  const fs::path original = work() / "tm2.wav";
  WriteAll(original, PcmData(16, {3, 4}));
  EXPECT_EQ(store().NewTempFileName("tmp"), "");
  // A server store makes no block files, so the entry is built by hand: take a slot, name an
  // existing file, point the block at it and count the use.
  const std::int32_t t = store().TakeTempSlot();
  store().MutableTempFile(t).FileName = block.string();
  const std::int32_t b = store().NewBlock(2, Kind::Silence);
  store().MutableBlock(b).FileIndex = t;
  store().MutableBlock(b).FilePos = 1;
  store().MutableBlock(b).BlockKind = Kind::TempFile;
  ++store().MutableTempFile(t).UseCount;
  const std::int32_t entry = store().RegisterOriginalFile(original.string(), 1, 16);
  const std::int32_t o = Span(entry, 1, 2);
  EXPECT_EQ(Read(b), (std::vector<std::int16_t>{1, 2}));
  // Freeing, purging, closing and finally ending the store are all run before the check. Both
  // files lie in the work folder and are no longer in use, so a store that is not a server's would
  // have deleted them.
  store().FreeBlock(b);
  store().FreeBlock(o);
  store().PurgeIdleFiles();
  store().CloseAllBlockFiles();
  store_.reset();
  EXPECT_TRUE(fs::exists(block));
  EXPECT_TRUE(fs::exists(original));
}

TEST_F(BlockStoreTest, TheStoreDeletesItsBlockFilesWhenItEnds) {
  const std::int32_t m = Memory({1, 2, 3});
  store().WriteBlockToFile(m);
  const std::string file = store().TempFile(1).FileName;
  EXPECT_TRUE(fs::exists(file));
  // The block is still live and uses the file, so the end of the store removes block files
  // whatever their use count.
  store_.reset();
  EXPECT_FALSE(fs::exists(file));
}

TEST(BlockSamples, FollowTheBudget) {
  // The size is a twentieth of the budget, but not below 524288: 10,000,000 / 20 is only 500,000,
  // so the lower bound applies, as it does for a budget of 0.
  EXPECT_EQ(BlockSamplesFor(10'000'000), 524288);
  EXPECT_EQ(BlockSamplesFor(67'108'864), 3'355'440);  // 3,355,443.2 -> a multiple of 4
  EXPECT_EQ(BlockSamplesFor(0), 524288);
}

}  // namespace
}  // namespace audio::testing
