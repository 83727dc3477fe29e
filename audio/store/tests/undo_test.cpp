/*
 * Runs edits on a stereo document and checks that undo brings back samples, slides, markers,
 * format and selection. The fixture fills a 3000-sample document from blocks of the base fixture's
 * store, and takes snapshots that tests compare before and after. The document reports its marks,
 * selection and undo caption through the editor state it was given, so tests read the results
 * there. SetUp has to fill the document as a scratch one, otherwise the fill would itself be a
 * command to undo.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_document.h"

namespace audio::testing {
namespace {

class UndoTest : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    editor_.undoMenu = [this](const std::string& caption, bool enabled) {
      menu_ = caption;
      menuEnabled_ = enabled;
    };
    editor_.formatRestored = [this] { ++formatRestored_; };
    doc_ = std::make_unique<FileMemoClass>(store(), &editor_);
    doc().WavFmtChannel(2);
    doc().WavFmtBits(16);
    doc().WavFmtFreq(8000);
    left_.resize(3000);
    // Left samples equal their positions, 1 to 3000, so a sample out of place shows as a wrong
    // number.
    std::iota(left_.begin(), left_.end(), std::int16_t{1});
    right_ = Pattern(3000, 16, 5);
    BlockCarrBuffClass l = Carrier(left_), r = Carrier(right_);
    // While the document is a scratch one the insert records no undo item, so the tests start with
    // nothing older to take back.
    doc().IsTempObject(true);
    EXPECT_TRUE(doc().WaveDataInsert(1, 0, l, r, "", true));
    doc().IsTempObject(false);
    editor_.SlideTable = {{"1", "", 1}, {"2", "", 1000}, {"3", "", 2000}, {"", "", 3001}};
    editor_.MarkerTable = {{1, 0, 500, 1}, {2, 0, 1000, 2}, {1, 0, 1500, 2}, {2, 0, 2500, 3}};
    editor_.SelStartPos = 1200;
    editor_.SelEndPos = 1300;
    editor_.ViewStartPos = 1000;
    editor_.ViewLength = 800;
    editor_.WaveChanged = false;
  }

  FileMemoClass& doc() { return *doc_; }

  // Cuts the samples into memory blocks of at most piece samples, with FirstPos counted from 1.
  // With 3000 samples and the default 700 the blocks start at 1, 701, 1401, 2101 and 2801; the
  // test of a cut without copying relies on these borders.
  BlockCarrBuffClass Carrier(const std::vector<std::int16_t>& samples, std::size_t piece = 700) {
    BlockList list;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
      const std::size_t n = std::min(piece, samples.size() - at);
      const std::int32_t b = store().NewBlock(static_cast<std::int32_t>(n), Kind::Memory);
      store().MutableBlock(b).Samples.assign(samples.begin() + at, samples.begin() + at + n);
      store().MutableBlock(b).FirstPos = static_cast<std::int32_t>(at + 1);
      list.push_back(b);
    }
    BlockCarrBuffClass c(store());
    c.BuffBlocksPutFresh(std::move(list));
    return c;
  }

  struct Snapshot {
    std::vector<std::int16_t> left, right;
    std::vector<std::int32_t> slides;
    std::vector<MarkerRec> markers;
    std::int32_t channels, bits, rate;
    std::int32_t sel[4];
  };
  Snapshot Take() {
    Snapshot s{Samples(doc(), 1),
               Samples(doc(), 2),
               {},
               editor_.MarkerTable,
               doc().WavFmtChannel(),
               doc().WavFmtBits(),
               doc().WavFmtFreq(),
               {editor_.SelStartPos, editor_.SelEndPos, editor_.ViewStartPos, editor_.ViewLength}};
    for (const SlideRec& r : editor_.SlideTable) s.slides.push_back(r.StartPos);
    // Sorted so that a marker put back at another index still compares equal.
    std::sort(s.markers.begin(), s.markers.end(),
              [](const MarkerRec& a, const MarkerRec& b) { return a.Position < b.Position; });
    return s;
  }
  // The tile checks look at the live document, not at a or b, so one of the two must be a snapshot
  // just taken.
  void ExpectSame(const Snapshot& a, const Snapshot& b) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.slides, b.slides);
    EXPECT_EQ(a.markers, b.markers);
    EXPECT_EQ(a.channels, b.channels);
    EXPECT_EQ(a.bits, b.bits);
    EXPECT_EQ(a.rate, b.rate);
    EXPECT_TRUE(std::equal(std::begin(a.sel), std::end(a.sel), std::begin(b.sel)));
    ExpectTiles(doc().LeftBlocks(), doc().WaveINosL());
    ExpectTiles(doc().RightBlocks(), doc().WaveINosR());
  }

  // Declared before doc_, which is given its address, so that the document is destroyed first.
  EditorState editor_;
  std::unique_ptr<FileMemoClass> doc_;
  std::vector<std::int16_t> left_, right_;
  std::string menu_;
  bool menuEnabled_ = false;
  int formatRestored_ = 0;
};

// Each command as the editor issues it; one Undo takes it back whole.
TEST_F(UndoTest, EveryCommandIsUndoneAsOne) {
  struct Command {
    const char* name;
    std::function<void(UndoTest&)> run;
  };
  // The commands run one after another on the same document, so the positions in each assume that
  // the one before was undone in full.
  const Command commands[] = {
      {"Cut", [](UndoTest& t) { EXPECT_TRUE(t.doc().WaveDataDelete(900, 0, 1200, "Cut", true)); }},
      {"Delete",
       [](UndoTest& t) {
         EXPECT_TRUE(t.doc().WaveDataDelete(2990, 1, 11, "Delete", true));  // one channel: padded
       }},
      {"Paste",
       [](UndoTest& t) {
         BlockCarrBuffClass l = t.Carrier(Pattern(777, 16, 9)), r = t.Carrier(Pattern(777, 16, 10));
         EXPECT_TRUE(t.doc().WaveDataInsert(1000, 0, l, r, "Paste", true));
       }},
      {"Insert Silence",
       [](UndoTest& t) {
         BlockCarrBuffClass l(t.store()), r(t.store());
         l.ReDimSize(400);
         r.ReDimSize(400);
         EXPECT_TRUE(t.doc().WaveDataInsert(1, 0, l, r, "Insert Silence", true));
       }},
      {"Change Volume",
       [](UndoTest& t) {
         BlockCarrBuffClass l = t.Carrier(std::vector<std::int16_t>(300, 3)),
                            r = t.Carrier(std::vector<std::int16_t>(300, -3));
         // 2800 to 3000, 201 samples, are deleted and 300 go in, so the length is 3099 until the
         // undo.
         EXPECT_TRUE(t.doc().WaveDataReplace(2800, 0, l, r, "Change Volume", true));  // lengthens
       }},
      {"Stereo",
       [](UndoTest& t) {
         // The 0 keeps two channels. This step does not close the command, so the insert under the
         // same name joins it; the 50 samples that go in on the left are matched by padding on the
         // right.
         t.doc().WaveDataChangeFmt(0, 8, 11025, "Stereo");
         BlockCarrBuffClass l = t.Carrier(Pattern(50, 8, 2)), r(t.store());
         EXPECT_TRUE(t.doc().WaveDataInsert(3001, 1, l, r, "Stereo", true));
       }},
      {"Add Click",
       [](UndoTest& t) {
         t.editor_.MarkerTable.push_back({1, 0, 1700, 2});
         // An added marker is recorded once it is in the table, as 1 with its index 4. A removed
         // one is recorded as 2 before it leaves, while its index still names it.
         t.doc().MarkerOneChanged(1, 4, "Add Click", true);
       }},
      {"Delete Marker",
       [](UndoTest& t) {
         t.doc().MarkerOneChanged(2, 1, "Delete Marker", true);
         t.editor_.MarkerTable.erase(t.editor_.MarkerTable.begin() + 1);
       }},
      {"Marker Drag",
       [](UndoTest& t) {
         // A move is a removal and an addition: 1500 is recorded before the position changes and
         // 1800 after it, so undo can drop the one and put back the other.
         t.doc().MarkerOneChanged(2, 2, "Marker Drag", false);
         t.editor_.MarkerTable[2].Position = 1800;
         t.doc().MarkerOneChanged(1, 2, "Marker Drag", true);
       }},
      {"Slide Drag",
       [](UndoTest& t) {
         t.doc().MarkerManyChanged(2, {2}, "Slide Drag", false);
         t.editor_.MarkerTable.erase(t.editor_.MarkerTable.begin() + 2);
         // Recorded before the change, as undo needs the old start 1000 and not 1600.
         t.doc().SlidesBeingChanged("Slide Drag", true);
         t.editor_.SlideTable[1].StartPos = 1600;
       }},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    const Snapshot before = Take();
    const std::int32_t items = doc().UndoCount();
    c.run(*this);
    // A command may leave several items, such as a delete and its padding, so the count only has
    // to grow here.
    ASSERT_GT(doc().UndoCount(), items);
    EXPECT_EQ(menu_, "Undo [" + std::string(c.name) + "]");
    EXPECT_TRUE(menuEnabled_);
    editor_.SelStartPos = 7;  // moved since; undo restores the selection of before
    editor_.ViewLength = 9;
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(doc().UndoCount(), items);
    ExpectSame(before, Take());
    EXPECT_TRUE(editor_.WaveChanged);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
  }
  // Of the ten commands only Stereo changes the format, so the callback runs once.
  EXPECT_EQ(formatRestored_, 1);
  EXPECT_EQ(menu_, "Undo [Nothing]");
  EXPECT_FALSE(menuEnabled_);
}

TEST_F(UndoTest, CommandsAreUndoneNewestFirstUntilNothingIsLeft) {
  const Snapshot start = Take();
  EXPECT_TRUE(doc().WaveDataDelete(100, 0, 200, "Cut", true));
  const Snapshot afterCut = Take();
  BlockCarrBuffClass l = Carrier(Pattern(50, 16, 3)), r = Carrier(Pattern(50, 16, 4));
  EXPECT_TRUE(doc().WaveDataInsert(20, 0, l, r, "Paste", true));
  EXPECT_EQ(menu_, "Undo [Paste]");
  ASSERT_TRUE(doc().Undo());
  ExpectSame(afterCut, Take());
  EXPECT_EQ(menu_, "Undo [Cut]");
  ASSERT_TRUE(doc().Undo());
  ExpectSame(start, Take());
  const plx::Status nothing = doc().Undo();
  EXPECT_EQ(nothing.Reason(), "Undo Failed");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  // The second undo had put the selection start back to 1200, as the snapshots show, so it is the
  // failing call that sets it to 0.
  EXPECT_EQ(editor_.SelStartPos, 0);
}

TEST_F(UndoTest, UndoingAnInsertKeepsAMarkerThatSatAtItsPosition) {
  // The marker at 1000 marks the first inserted sample while the paste
  // stands, and is back at 1000 when it is undone.
  BlockCarrBuffClass l = Carrier(Pattern(100, 16, 3)), r = Carrier(Pattern(100, 16, 4));
  EXPECT_TRUE(doc().WaveDataInsert(1000, 0, l, r, "Paste", true));
  EXPECT_EQ(editor_.MarkerTable[1].Position, 1000);
  EXPECT_EQ(editor_.MarkerTable[2].Position, 1600);
  // An ordinary delete of 1000 to 1099 would remove the marker at 1000 as well, so undoing an
  // insert has to spare it.
  ASSERT_TRUE(doc().Undo());
  ASSERT_EQ(editor_.MarkerTable.size(), 4u);
  EXPECT_EQ(editor_.MarkerTable[1].Position, 1000);
  EXPECT_EQ(editor_.MarkerTable[2].Position, 1500);
}

TEST_F(UndoTest, UndoingACutPutsBackItsMaterialWithoutCopyingIt) {
  for (std::int32_t b : doc().LeftBlocks()) store().EvictBlock(b);
  for (std::int32_t b : doc().RightBlocks()) store().EvictBlock(b);
  // Measured with the blocks evicted to file, so that loading or copying samples during the undo
  // would raise it.
  const std::int64_t bytes = store().MemoryBytes();
  EXPECT_TRUE(doc().WaveDataDelete(701, 0, 1400, "Cut", true));  // whole blocks: no split
  const std::int32_t live = store().LiveBlocks();
  ASSERT_TRUE(doc().Undo());
  EXPECT_EQ(store().LiveBlocks(), live) << "the cut blocks themselves came back";
  EXPECT_EQ(store().MemoryBytes(), bytes);
  EXPECT_EQ(Samples(doc(), 1), left_);
}

TEST_F(UndoTest, AMarkerItemWhoseMarkerIsGoneChangesNothing) {
  editor_.MarkerTable.push_back({1, 0, 1700, 2});
  doc().MarkerOneChanged(1, 4, "Add Click", true);
  // The item looks for the marker as recorded, at 1700. At 1701 none matches, and the undo still
  // reports success.
  editor_.MarkerTable.back().Position = 1701;
  const auto markers = editor_.MarkerTable;
  ASSERT_TRUE(doc().Undo());
  EXPECT_EQ(editor_.MarkerTable, markers);
}

TEST_F(UndoTest, ReleasingUpToTheNewestCommandEmptiesTheStore) {
  EXPECT_TRUE(doc().WaveDataDelete(100, 0, 200, "Cut", true));
  EXPECT_TRUE(doc().WaveDataDelete(100, 0, 200, "Delete", true));
  const std::int32_t live = store().LiveBlocks();
  doc().UndoInfoReleaseUpto(1);
  EXPECT_EQ(doc().UndoBase(), 1);
  EXPECT_LT(store().LiveBlocks(), live);
  EXPECT_EQ(menu_, "Undo [Delete]");
  // Item numbers are not restarted by a release: with a base of 1 the remaining Delete is still
  // the second item, so 2 releases it.
  doc().UndoInfoReleaseUpto(2);
  EXPECT_EQ(doc().UndoCount(), 0);
  EXPECT_EQ(menu_, "Undo [Nothing]");
}

TEST_F(UndoTest, TheClearingDialogListsCommandsAndReleasesWhatIsChosen) {
  EXPECT_TRUE(doc().WaveDataDelete(100, 0, 200, "Cut", true));
  EXPECT_TRUE(doc().WaveDataDelete(100, 1, 10, "Delete", true));  // and its padding
  editor_.MarkerTable.push_back({1, 0, 1700, 2});
  doc().MarkerOneChanged(1, 4, "Add Click", true);
  std::vector<std::vector<std::string>> shown;
  int call = 0;
  // After a release the callback is asked again with the commands that are left, until it answers
  // {0, 0}. Delete is listed once although it has two items.
  ASSERT_TRUE(doc().UndoClearFiles_UserAssisted([&](const auto& list) {
    std::vector<std::string> names;
    for (const auto& [name, item] : list) names.push_back(name);
    shown.push_back(names);
    return ++call == 1 ? UndoClearAnswer{1, 0} : UndoClearAnswer{0, 0};
  }));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (std::vector<std::string>{"Cut", "Delete", "Add Click"}));
  EXPECT_EQ(shown[1], (std::vector<std::string>{"Delete", "Add Click"}));
  ASSERT_TRUE(doc().UndoClearFiles_UserAssisted([](const auto&) { return UndoClearAnswer{3, 0}; }));
  EXPECT_EQ(doc().UndoCount(), 0);
  const plx::Status none =
      doc().UndoClearFiles_UserAssisted([](const auto&) { return UndoClearAnswer{3, 0}; });
  EXPECT_EQ(none.Reason(), "No undo data is left to clear.");
}

TEST_F(UndoTest, AScratchDocumentNeverTouchesTheMenu) {
  FileMemoClass scratch(store(), &editor_);
  scratch.IsTempObject(true);
  // A text that no menu update would produce, so a single call of the callback would show.
  menu_ = "untouched";
  scratch.WavFmtChannel(1);
  BlockCarrBuffClass l = Carrier({1, 2, 3}), r(store());
  EXPECT_TRUE(scratch.WaveDataInsert(1, 1, l, r, "Paste", true));
  EXPECT_TRUE(scratch.WaveDataDelete(1, 1, 1, "Cut", true));
  EXPECT_EQ(scratch.UndoCount(), 0);
  EXPECT_EQ(menu_, "untouched");
}

}  // namespace
}  // namespace audio::testing
