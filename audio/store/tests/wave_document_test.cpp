/*
 * Checks edits, reads and format changes of a document against known sample patterns. Helpers turn
 * vectors into carriers of blocks, fill a document from them with undo off, and check that the
 * blocks of both channels cover their positions without gap or overlap. Tests then edit the
 * document and compare samples, block lists, marks in the editor state and recorded undo items.
 * Positions start at 1, so a vector index is the position less 1. Documents and carriers share the
 * base fixture's store, so its count of live blocks covers them together.
 */
#include "audio/store/wave_document.h"

#include <gtest/gtest.h>

#include <numeric>

#include "audio/store/tests/store_fixture.h"

namespace audio::testing {
namespace {

class WaveDocumentTest : public StoreTest {
 protected:
  // A carrier of memory blocks holding the samples, cut into pieces of at
  // most piece samples and listed in reverse order (order is free).
  BlockCarrBuffClass Carrier(const std::vector<std::int16_t>& samples, std::size_t piece = 1000) {
    BlockList list;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
      const std::size_t n = std::min(piece, samples.size() - at);
      const std::int32_t b = store().NewBlock(static_cast<std::int32_t>(n), Kind::Memory);
      store().MutableBlock(b).Samples.assign(samples.begin() + at, samples.begin() + at + n);
      store().MutableBlock(b).FirstPos = static_cast<std::int32_t>(at + 1);
      // Put in front, so 3000 samples in pieces of 1000 are listed as 2001, 1001, 1; code that
      // trusted list order instead of FirstPos would fail.
      list.insert(list.begin(), b);
    }
    BlockCarrBuffClass c(store());
    c.BuffBlocksPutFresh(std::move(list));
    return c;
  }

  static std::vector<std::int16_t> Ramp(std::size_t n, int start = 1) {
    std::vector<std::int16_t> v(n);
    std::iota(v.begin(), v.end(), static_cast<std::int16_t>(start));
    return v;
  }

  // A document of the samples (stereo: the right channel negated).
  void Fill(FileMemoClass& doc, const std::vector<std::int16_t>& left, bool stereo) {
    doc.WavFmtChannel(stereo ? 2 : 1);
    doc.WavFmtBits(16);
    doc.WavFmtFreq(8000);
    std::vector<std::int16_t> right(left.size());
    std::transform(left.begin(), left.end(), right.begin(),
                   [](std::int16_t v) { return static_cast<std::int16_t>(-v); });
    BlockCarrBuffClass l = Carrier(left), r = Carrier(stereo ? right : std::vector<std::int16_t>{});
    // With undo off the fill leaves no item, so tests can count from 0. The earlier setting is put
    // back afterwards.
    const bool was = doc.SwitchUndoOff();
    doc.SwitchUndoOff(true);
    ASSERT_TRUE(doc.WaveDataInsert(1, stereo ? 0 : 1, l, r, "", true));
    doc.SwitchUndoOff(was);
  }

  // A mono document passes too: its right list is empty and its right length is 0.
  void ExpectConsistent(FileMemoClass& doc) {
    ExpectTiles(doc.LeftBlocks(), doc.WaveINosL());
    ExpectTiles(doc.RightBlocks(), doc.WaveINosR());
    EXPECT_EQ(doc.WavWaveINos(), std::max(doc.WaveINosL(), doc.WaveINosR()));
  }

  EditorState editor_;
};

TEST_F(WaveDocumentTest, InsertInsideABlockSplitsItAndAppendsTheSecondHalf) {
  FileMemoClass doc(store());
  Fill(doc, Ramp(3000), false);
  const BlockList before = doc.LeftBlocks();
  BlockCarrBuffClass l = Carrier(std::vector<std::int16_t>(10, 0)), r(store());
  ASSERT_TRUE(doc.WaveDataInsert(1500, 1, l, r, "Paste", true));
  // The block holding 1001..2000 was split at 1500: its first half keeps its
  // list place, the second half and the inserted blocks come after.
  const BlockList& after = doc.LeftBlocks();
  ASSERT_EQ(after.size(), before.size() + 2);
  EXPECT_EQ(store().Block(after[1]).FirstPos, 1001);
  EXPECT_EQ(store().Block(after[1]).SampleCount, 499);
  EXPECT_EQ(store().Block(after[3]).FirstPos, 1510);  // 1500..2000, moved by 10
  ExpectConsistent(doc);
  std::vector<std::int16_t> expected = Ramp(3000);
  expected.insert(expected.begin() + 1499, 10, 0);
  EXPECT_EQ(Samples(doc, 1), expected);
}

TEST_F(WaveDocumentTest, InsertAtABlockStartOrAtTheEndSplitsNothing) {
  // 1001 is a block start, 3001 is one past the end, where an insert appends, and 1 is the front.
  for (std::int32_t at : {1001, 3001, 1}) {
    SCOPED_TRACE(at);
    FileMemoClass doc(store());
    Fill(doc, Ramp(3000), false);
    const std::size_t blocks = doc.LeftBlocks().size();
    BlockCarrBuffClass l = Carrier({-5, -6}), r(store());
    ASSERT_TRUE(doc.WaveDataInsert(at, 1, l, r, "", true));
    EXPECT_EQ(doc.LeftBlocks().size(), blocks + 1);
    ExpectConsistent(doc);
    EXPECT_EQ(doc.WaveL(at), -5);
    EXPECT_EQ(doc.WaveL(at + 1), -6);
  }
}

TEST_F(WaveDocumentTest, EditsInAnyOrderKeepTheTiling) {
  // A sequence of inserts and deletes on a stereo document, checked sample
  // by sample against a plain vector after every step.
  FileMemoClass doc(store());
  std::vector<std::int16_t> model = Ramp(5000);
  Fill(doc, model, true);
  struct Step {
    bool insert;
    std::int32_t pos, len;
  };
  // The length runs 5000, 4950, 5650, 4651, 4654, 3154, 3156, 3155, 3156, 3146, 4380, 2380, so
  // each step stays inside the document; a changed step has to keep to that. The insert at 2001
  // falls right behind the join left by the delete at 2000.
  const Step steps[] = {{false, 100, 50},    {true, 4000, 700}, {false, 1, 999},   {true, 1, 3},
                        {false, 2000, 1500}, {true, 2001, 2},   {false, 3, 1},     {true, 2204, 1},
                        {false, 1, 10},      {true, 500, 1234}, {false, 700, 2000}};
  int seed = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE((s.insert ? "insert at " : "delete from ") + std::to_string(s.pos));
    if (s.insert) {
      std::vector<std::int16_t> add = Pattern(static_cast<std::size_t>(s.len), 16, ++seed);
      std::vector<std::int16_t> neg(add.size());
      std::transform(add.begin(), add.end(), neg.begin(),
                     [](std::int16_t v) { return static_cast<std::int16_t>(-v); });
      // Different piece sizes give the channels different block borders: 1234 samples make 13
      // blocks on the left and 14 on the right.
      BlockCarrBuffClass l = Carrier(add, 97), r = Carrier(neg, 89);
      ASSERT_TRUE(doc.WaveDataInsert(s.pos, 0, l, r, "x", true));
      model.insert(model.begin() + (s.pos - 1), add.begin(), add.end());
    } else {
      ASSERT_TRUE(doc.WaveDataDelete(s.pos, 0, s.len, "x", true));
      model.erase(model.begin() + (s.pos - 1), model.begin() + (s.pos - 1 + s.len));
    }
    ExpectConsistent(doc);
    std::vector<std::int16_t> negModel(model.size());
    std::transform(model.begin(), model.end(), negModel.begin(),
                   [](std::int16_t v) { return static_cast<std::int16_t>(-v); });
    ASSERT_EQ(Samples(doc, 1), model);
    ASSERT_EQ(Samples(doc, 2), negModel);
  }
  // The lists are not in position order, yet every reader places by FirstPos.
  bool ordered = true;
  for (std::size_t i = 1; i < doc.LeftBlocks().size(); ++i)
    ordered &= store().Block(doc.LeftBlocks()[i - 1]).FirstPos <
               store().Block(doc.LeftBlocks()[i]).FirstPos;
  EXPECT_FALSE(ordered);
}

TEST_F(WaveDocumentTest, MarksFollowAnInsert) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(3000), false);
  editor_.SlideTable = {{"1", "", 1}, {"2", "", 1000}, {"3", "", 2000}, {"", "", 3001}};
  editor_.MarkerTable = {{1, 0, 1000, 2}, {1, 0, 1001, 2}, {2, 0, 999, 1}};
  BlockCarrBuffClass l = Carrier(std::vector<std::int16_t>(100, 1)), r(store());
  // The insert takes 1000 to 1099. Marks at 1000 or before stay, later ones move up by 100.
  ASSERT_TRUE(doc.WaveDataInsert(1000, 1, l, r, "Paste", true));
  EXPECT_EQ(editor_.SlideTable[1].StartPos, 1000) << "a boundary at the insert stays";
  EXPECT_EQ(editor_.SlideTable[2].StartPos, 2100);
  EXPECT_EQ(editor_.SlideTable[3].StartPos, 3101) << "the closing entry moves";
  EXPECT_EQ(editor_.MarkerTable[0].Position, 1000)
      << "a marker at the insert marks its first sample";
  EXPECT_EQ(editor_.MarkerTable[1].Position, 1101);
  EXPECT_EQ(editor_.MarkerTable[2].Position, 999);
  EXPECT_TRUE(editor_.WaveChanged);
}

TEST_F(WaveDocumentTest, MarksFollowADelete) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(3000), false);
  editor_.SlideTable = {{"1", "", 1}, {"2", "", 1050}, {"", "", 3001}};
  editor_.MarkerTable = {{1, 0, 999, 1}, {1, 0, 1000, 1}, {2, 0, 1099, 2}, {1, 0, 1100, 2}};
  // 1000 to 1099 go. A boundary inside falls back to 1000, markers inside leave the table, and
  // marks from 1100 on drop by 100.
  ASSERT_TRUE(doc.WaveDataDelete(1000, 1, 100, "Delete", true));
  EXPECT_EQ(editor_.SlideTable[1].StartPos, 1000);
  EXPECT_EQ(editor_.SlideTable[2].StartPos, 2901);
  ASSERT_EQ(editor_.MarkerTable.size(), 2u);
  EXPECT_EQ(editor_.MarkerTable[0].Position, 999);
  EXPECT_EQ(editor_.MarkerTable[1].Position, 1000);
  // The removed markers are kept with their old positions, which undo needs to put them back.
  const UndoItem& item = doc.UndoItems().back();
  ASSERT_EQ(item.SavedMarkers.size(), 2u);
  EXPECT_EQ(item.SavedMarkers[0].Position, 1000);
  EXPECT_EQ(item.SavedMarkers[1].Position, 1099);
}

TEST_F(WaveDocumentTest, OnlyEditsOfBothChannelsOrOfAMonoDocumentMoveMarks) {
  struct Case {
    bool stereo;
    std::int32_t chn;
    bool moves;
  };
  for (const Case& c :
       {Case{true, 1, false}, Case{true, 2, false}, Case{true, 0, true}, Case{false, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.stereo) + " " + std::to_string(c.chn));
    // Set before the fill, which inserts 3000 samples at 1 and yet leaves the marker at 2000: an
    // insert made with undo off moves no marks.
    editor_.MarkerTable = {{1, 0, 2000, 1}};
    FileMemoClass doc(store(), &editor_);
    Fill(doc, Ramp(3000), c.stereo);
    ASSERT_TRUE(doc.WaveDataDelete(10, c.chn, 10, "Delete", true));
    EXPECT_EQ(editor_.MarkerTable[0].Position, c.moves ? 1990 : 2000);
  }
}

TEST_F(WaveDocumentTest, ALastEditThatLeavesChannelsUnequalPadsTheShorterOne) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(1000), true);
  // Left falls to 990, and ten zero samples at 991 to 1000 bring it back to the length of the
  // right channel. The true marks the last edit of the command, which is when the padding is done.
  ASSERT_TRUE(doc.WaveDataDelete(100, 1, 10, "Delete", true));
  EXPECT_EQ(doc.WaveINosL(), 1000);
  EXPECT_EQ(doc.WaveINosR(), 1000);
  ASSERT_EQ(doc.UndoCount(), 2);
  EXPECT_EQ(doc.UndoItems()[0].ItemKind, kUndoDelete);
  const UndoItem& pad = doc.UndoItems()[1];
  EXPECT_EQ(pad.ItemKind, kUndoPadding);
  EXPECT_EQ(pad.EditPos, 991);
  EXPECT_EQ(pad.EditChn, 1);
  EXPECT_EQ(pad.EditLen, 10);
  EXPECT_EQ(pad.ItemName, "Delete");
  EXPECT_EQ(doc.WaveL(991), 0);
  ExpectConsistent(doc);
}

TEST_F(WaveDocumentTest, PaddingUsesBlocksOfAtMostTheMaximumSize) {
  FileMemoClass doc(store(), &editor_);
  doc.WavFmtChannel(2);
  doc.WavFmtBits(16);
  BlockCarrBuffClass l(store()), r(store());
  l.ReDimSize(2'000'000);
  // Only the left channel gets material, so the right one is padded with 2,000,000 samples: three
  // blocks of 524,288 and the remaining 427,136.
  ASSERT_TRUE(doc.WaveDataInsert(1, 1, l, r, "Insert Silence", true));
  ASSERT_EQ(doc.RightBlocks().size(), 4u);
  const std::int32_t sizes[] = {524288, 524288, 524288, 427136};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(store().Block(doc.RightBlocks()[i]).SampleCount, sizes[i]);
}

TEST_F(WaveDocumentTest, ReplaceDeletesWhatTheMaterialCoversAndMayLengthen) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(1000), false);
  // Lies inside the part that gets deleted, where a plain delete would remove it.
  editor_.MarkerTable = {{1, 0, 950, 1}};
  BlockCarrBuffClass l = Carrier(std::vector<std::int16_t>(500, 7)), r(store());
  // 900 to 1000, 101 samples, are deleted and 500 go in: 1000 - 101 + 500 = 1399. The two halves
  // are recorded as separate items, the delete first.
  EXPECT_TRUE(doc.WaveDataReplace(900, 1, l, r, "Change Volume", true));
  EXPECT_EQ(doc.WaveINosL(), 1399);
  EXPECT_EQ(doc.WaveL(899), 899);
  EXPECT_EQ(doc.WaveL(900), 7);
  EXPECT_EQ(doc.WaveL(1399), 7);
  EXPECT_EQ(editor_.MarkerTable[0].Position, 950) << "a replace moves no marks";
  ASSERT_EQ(doc.UndoCount(), 2);
  EXPECT_EQ(doc.UndoItems()[0].EditLen, 101);
  EXPECT_EQ(doc.UndoItems()[1].EditLen, 500);
}

TEST_F(WaveDocumentTest, CollectedRangesShareFilesAndStartAtOne) {
  FileMemoClass doc(store());
  Fill(doc, Ramp(3000), true);
  BlockCarrBuffClass l(store()), r(store());
  // 950 to 2050, both ends included, is 1101 samples: 51 of the first block, the 1000 of the
  // second and 50 of the third. In the carriers positions start again at 1.
  doc.WaveCollectData(950, 2050, 0, l, r);
  EXPECT_EQ(l.WaveINos(), 1101);
  EXPECT_EQ(r.WaveINos(), 1101);
  ExpectTiles(l.BuffBlocksGet(), 1101);
  std::vector<std::int16_t> got(1101);
  l.QuickBuffGet(1, got);
  EXPECT_EQ(got.front(), 950);
  EXPECT_EQ(got.back(), 2050);
  r.QuickBuffGet(1, got);
  EXPECT_EQ(got.front(), -950);
}

TEST_F(WaveDocumentTest, APlayCopyHoldsOnlyBlocksOnFileOrSilence) {
  FileMemoClass doc(store());
  Fill(doc, Ramp(3000), false);
  BlockCarrBuffClass pad(store()), none(store());
  pad.ReDimSize(500);
  ASSERT_TRUE(doc.WaveDataInsert(3001, 1, pad, none, "", true));
  BlockCarrBuffClass l(store()), r(store());
  // The range ends inside the silence that starts at 3001. The filled blocks were made in memory
  // only, so they have to reach a file before a play copy can hold them.
  ASSERT_TRUE(doc.WaveCollectData_ForPlay(10, 3200, 0, l, r));
  for (std::int32_t b : l.BuffBlocksGet()) {
    const Kind k = store().Block(b).BlockKind;
    EXPECT_TRUE(k == Kind::MemoryAndFile || k == Kind::Silence) << static_cast<int>(k);
  }
  EXPECT_EQ(r.WaveINos(), 0) << "the right carrier only for a stereo document";
}

TEST_F(WaveDocumentTest, CollectBuffLoadsAndQuickBuffGetDoesNot) {
  FileMemoClass doc(store());
  Fill(doc, Ramp(3000), false);
  // Evicted blocks have their samples on file only, so the block kinds checked below tell which
  // read brought them back to memory.
  for (std::int32_t b : doc.LeftBlocks()) store().EvictBlock(b);
  std::vector<std::int16_t> l, r;
  // The second argument is a count here but an end position in WaveCollectBuff. Both calls read
  // 999 to 1001, across the border of two blocks.
  ASSERT_TRUE(doc.QuickBuffGet(999, 3, 1, l, r));
  EXPECT_EQ(l, (std::vector<std::int16_t>{999, 1000, 1001}));
  for (std::int32_t b : doc.LeftBlocks()) EXPECT_EQ(store().Block(b).BlockKind, Kind::TempFile);
  ASSERT_TRUE(doc.WaveCollectBuff(999, 1001, 1, l, r));
  EXPECT_EQ(l, (std::vector<std::int16_t>{999, 1000, 1001}));
  EXPECT_TRUE(r.empty());
  int loaded = 0;
  for (std::int32_t b : doc.LeftBlocks())
    loaded += store().Block(b).BlockKind == Kind::MemoryAndFile;
  // The blocks of 1 to 1000 and 1001 to 2000 were read; the third stays on file.
  EXPECT_EQ(loaded, 2);
  // l still holds three samples from the read before, so this also shows that the call empties it.
  ASSERT_TRUE(doc.WaveCollectBuff(1, 2, 2, l, r));
  EXPECT_TRUE(l.empty());
  EXPECT_TRUE(r.empty()) << "a mono document has no right channel";
  EXPECT_EQ(doc.WaveL(0), 0);
  EXPECT_EQ(doc.WaveL(3001), 0);
}

TEST_F(WaveDocumentTest, EditsOutOfRangeChangeNothing) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(100), false);
  BlockCarrBuffClass l = Carrier({1, 2}), r(store());
  // 101 would still append; 102 would leave a gap.
  EXPECT_FALSE(doc.WaveDataInsert(102, 1, l, r, "Paste", true));
  EXPECT_FALSE(doc.WaveDataInsert(0, 1, l, r, "Paste", true));
  // 52 samples from 50 on end at 101, one past the last; 51 would be the most.
  EXPECT_FALSE(doc.WaveDataDelete(50, 1, 52, "Delete", true));
  EXPECT_FALSE(doc.WaveDataDelete(50, 1, 0, "Delete", true));
  EXPECT_FALSE(doc.WaveDataDelete(1, 3, 1, "Delete", true));
  EXPECT_EQ(doc.WaveINosL(), 100);
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(Samples(doc, 1), Ramp(100));
}

TEST_F(WaveDocumentTest, DeletingBothChannelsOfAMonoDocumentLeavesTheRightOneEmpty) {
  FileMemoClass doc(store());
  Fill(doc, Ramp(100), false);
  // Channel 0 means both. The right one has nothing to lose, and the call still succeeds with 100
  // - 20 = 80 samples on the left.
  ASSERT_TRUE(doc.WaveDataDelete(10, 0, 20, "Delete", true));
  EXPECT_EQ(doc.WaveINosL(), 80);
  EXPECT_EQ(doc.WaveINosR(), 0);
}

TEST_F(WaveDocumentTest, AScratchDocumentRecordsNothingAndFreesAtOnce) {
  editor_.MarkerTable = {{1, 0, 50, 1}};
  FileMemoClass doc(store(), &editor_);
  doc.IsTempObject(true);
  Fill(doc, Ramp(100), false);
  const std::int32_t live = store().LiveBlocks();
  ASSERT_TRUE(doc.WaveDataDelete(10, 1, 20, "Delete", true));
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(editor_.MarkerTable[0].Position, 50);
  // Cutting 10 to 29 out of the one block leaves 1 to 9 and 30 to 100, one block more than before.
  // A cut block kept for undo would make it two.
  EXPECT_LE(store().LiveBlocks(), live + 1);
}

TEST_F(WaveDocumentTest, StorageResetFreesEverythingAndKeepsTheFormat) {
  FileMemoClass doc(store(), &editor_);
  Fill(doc, Ramp(3000), true);
  // Gives the undo item blocks to hold, which the reset has to free as well.
  ASSERT_TRUE(doc.WaveDataDelete(10, 0, 20, "Delete", true));
  doc.StorageReset();
  EXPECT_EQ(store().LiveBlocks(), 0);
  EXPECT_EQ(doc.WavWaveINos(), 0);
  EXPECT_EQ(doc.UndoCount(), 0);
  EXPECT_EQ(doc.WavFmtChannel(), 2);
}

TEST_F(WaveDocumentTest, ChangeFmtSetsTheGivenFieldsAndRecordsAStep) {
  FileMemoClass doc(store(), &editor_);
  doc.WavFmtChannel(1);
  doc.WavFmtBits(8);
  doc.WavFmtFreq(11025);
  // A 0 keeps its field. With three zeros the format stays as it is, yet a step is recorded, hence
  // the count of 2 below.
  doc.WaveDataChangeFmt(0, 0, 0, "Stereo");
  doc.WaveDataChangeFmt(2, 0, 22050, "Stereo");
  EXPECT_EQ(doc.WavFmtChannel(), 2);
  EXPECT_EQ(doc.WavFmtBits(), 8);
  EXPECT_EQ(doc.WavFmtFreq(), 22050);
  ASSERT_EQ(doc.UndoCount(), 2);
  // A format step stores the earlier format in the edit fields: bits in EditPos, channels in
  // EditChn and rate in EditLen.
  EXPECT_EQ(doc.UndoItems()[1].EditPos, 8);
  EXPECT_EQ(doc.UndoItems()[1].EditChn, 1);
  EXPECT_EQ(doc.UndoItems()[1].EditLen, 11025);
  // Left open so that an edit that follows under the same name joins the command, and one Undo
  // takes back both.
  EXPECT_FALSE(doc.UndoItems()[1].ClosesCommand);
}

}  // namespace
}  // namespace audio::testing
