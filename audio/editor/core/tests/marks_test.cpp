// The slide and marker tables: each change one undo step, markers kept in
// their slide and in order.
#include "audio/editor/core/marks.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

class MarksTest : public EditorTest {};

std::vector<std::int32_t> Positions(const EditorState& st) {
  std::vector<std::int32_t> v;
  for (const MarkerRec& m : st.MarkerTable) v.push_back(m.Position);
  return v;
}
std::vector<std::int32_t> Starts(const EditorState& st) {
  std::vector<std::int32_t> v;
  for (const SlideRec& r : st.SlideTable) v.push_back(r.StartPos);
  return v;
}

TEST_F(MarksTest, SlideSpansAndLookups) {
  auto s = Opened({100, 0, 50});
  const EditorState& st = s->State();
  EXPECT_EQ(Starts(st), (std::vector<std::int32_t>{1, 101, 101, 151}));
  EXPECT_EQ(SlideEndPos(st, s->Document(), 1), 101);
  EXPECT_EQ(SlideEndPos(st, s->Document(), 2), 101);  // a slide of length 0
  EXPECT_EQ(SlideEndPos(st, s->Document(), 4), 151);  // the closing entry
  EXPECT_EQ(SlideEndPos(st, s->Document(), 5), 0);
  EXPECT_EQ(SlideAt(st, s->Document(), 100), 1);
  EXPECT_EQ(SlideAt(st, s->Document(), 101), 3);
  EXPECT_EQ(SlideAt(st, s->Document(), 151), 0);
}

TEST_F(MarksTest, DraggingABoundaryOverMarkersDeletesThemInOneUndoStep) {
  // Slide 2 has two markers near its end; slide 3's start is dragged left of them.
  auto s = Opened({22050, 22050, 22050}, {"", "0.5,0.75", "0.25"});
  EditorState& st = s->State();
  const auto before = Positions(st);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(MoveSlideBoundary(*s, 3, 22050 + 5000));
  EXPECT_EQ(st.SlideTable[2].StartPos, 22050 + 5000);
  EXPECT_EQ(Positions(st), (std::vector<std::int32_t>{before[2]}));
  EXPECT_EQ(UndoCaption(*s), "Undo [Slide Drag]");
  EXPECT_TRUE(s->WaveChanged());
  Undo(*s);
  EXPECT_EQ(st.SlideTable[2].StartPos, 1 + 2 * 22050);
  EXPECT_EQ(Positions(st), before);
  EXPECT_EQ(UndoCaption(*s), "Undo [Nothing]");
}

TEST_F(MarksTest, BoundariesAndMarkersStayWithinTheirLimits) {
  auto s = Opened({1000, 1000, 1000}, {"", "0.01,0.02,0.03"});
  EditorState& st = s->State();
  const DragLimits b = BoundaryDragLimits(st, s->Document(), 2);
  EXPECT_EQ(b.low, 1);
  EXPECT_EQ(b.high, 2001);
  const DragLimits closing = BoundaryDragLimits(st, s->Document(), 4);
  EXPECT_EQ(closing.low, 2001);
  EXPECT_EQ(closing.high, 3000);
  // The middle marker cannot pass its neighbours.
  const DragLimits m = MarkerDragLimits(st, 1);
  EXPECT_EQ(m.low, st.MarkerTable[0].Position);
  EXPECT_EQ(m.high, st.MarkerTable[2].Position);
  ASSERT_TRUE(MoveMarker(*s, 1, 5));
  EXPECT_EQ(st.MarkerTable[1].Position, m.low);
  EXPECT_EQ(s->SelectedMarker, 1);
  EXPECT_EQ(UndoCaption(*s), "Undo [Marker Drag]");
  // Dropping a boundary on the previous slide's start leaves that slide empty.
  ASSERT_TRUE(MoveSlideBoundary(*s, 2, -100));
  EXPECT_EQ(st.SlideTable[1].StartPos, 1);
  EXPECT_EQ(SlideEndPos(st, s->Document(), 1), 1);
  EXPECT_FALSE(MoveSlideBoundary(*s, 1, 50));  // the first slide's start does not move
}

TEST_F(MarksTest, AddingAndDeletingMarkers) {
  auto s = Opened({1000, 1000});
  EditorState& st = s->State();
  ASSERT_TRUE(AddMarker(*s, kAutoMarker, 1500));
  ASSERT_TRUE(AddMarker(*s, kClickMarker, 200));
  ASSERT_TRUE(AddMarker(*s, kClickMarker, 1200));
  EXPECT_EQ(UndoCaption(*s), "Undo [Add Click]");
  EXPECT_EQ(Positions(st), (std::vector<std::int32_t>{200, 1200, 1500}));
  EXPECT_EQ(st.MarkerTable[1].SlideNo, 2);
  EXPECT_EQ(MarkerRunningNumbers(st), (std::vector<std::int32_t>{1, 1, 2}));
  ASSERT_TRUE(MarkerTimeInSlide(st, s->Document(), 1));
  EXPECT_DOUBLE_EQ(*MarkerTimeInSlide(st, s->Document(), 1), 199.0 / 22050);
  EXPECT_FALSE(AddMarker(*s, kClickMarker, 2001));  // behind the last slide
  EXPECT_FALSE(AddMarker(*s, 3, 10));
  ASSERT_TRUE(DeleteMarker(*s, 0));
  EXPECT_EQ(Positions(st), (std::vector<std::int32_t>{1200, 1500}));
  EXPECT_EQ(UndoCaption(*s), "Undo [Delete Marker]");
  EXPECT_FALSE(DeleteMarker(*s, 2));
  Undo(*s);
  EXPECT_EQ(Positions(st), (std::vector<std::int32_t>{200, 1200, 1500}));
}

TEST_F(MarksTest, NextAndPreviousMarkerWrapAround) {
  auto s = Opened({1000}, {"0.001,0.002,0.003"});
  s->SelectedMarker = 2;
  NextMarker(*s);
  EXPECT_EQ(s->SelectedMarker, 0);
  PreviousMarker(*s);
  EXPECT_EQ(s->SelectedMarker, 2);
  PreviousMarker(*s);
  EXPECT_EQ(s->SelectedMarker, 1);
  s->State().MarkerTable.clear();
  NextMarker(*s);
  EXPECT_EQ(s->SelectedMarker, 1);
}

TEST_F(MarksTest, EditsMoveTheMarksBehindThem) {
  auto s = Opened({1000, 1000}, {"", "0.01"});
  EditorState& st = s->State();
  const std::int32_t marker = st.MarkerTable[0].Position;
  st.SelStartPos = 100;
  st.SelEndPos = 199;
  ASSERT_TRUE(Delete(*s));
  EXPECT_EQ(st.SlideTable[1].StartPos, 901);
  EXPECT_EQ(st.MarkerTable[0].Position, marker - 100);
  Undo(*s);
  EXPECT_EQ(st.SlideTable[1].StartPos, 1001);
  EXPECT_EQ(st.MarkerTable[0].Position, marker);
}

TEST_F(MarksTest, TheStripFindsMarkersBeforeBoundariesAndShiftSearchesTheOtherWay) {
  auto s = Opened({100, 100}, {"0.001", "0"});
  EditorState& st = s->State();
  // One sample per pixel from position 1: x = position - 1.
  auto pixelOf = [](std::int32_t p) { return p - 1; };
  ASSERT_EQ(Positions(st), (std::vector<std::int32_t>{23, 101}));  // 0.001 s = 22.05 samples
  // Slide 2's marker sits on slide 2's start: the marker wins on its rows.
  StripHit hit = HitTestStrip(st, pixelOf, 100, 20, false);
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.marker, 1);
  EXPECT_EQ(hit.slide, 2);
  // Above the marker glyph only the boundary is there.
  hit = HitTestStrip(st, pixelOf, 102, 5, false);
  EXPECT_TRUE(hit.hit);
  EXPECT_EQ(hit.marker, -1);
  EXPECT_EQ(hit.slide, 2);
  // The closing entry can be hit, the first slide's start cannot.
  EXPECT_EQ(HitTestStrip(st, pixelOf, 200, 5, false).slide, 3);
  EXPECT_FALSE(HitTestStrip(st, pixelOf, 0, 5, false).hit);
  EXPECT_FALSE(HitTestStrip(st, pixelOf, 60, 20, false).hit);
  // Two markers on one pixel: the later one, or with Shift the earlier one.
  ASSERT_TRUE(AddMarker(*s, kAutoMarker, 24));
  EXPECT_EQ(HitTestStrip(st, pixelOf, 22, 20, false).marker, 1);
  EXPECT_EQ(HitTestStrip(st, pixelOf, 22, 20, true).marker, 0);
}

}  // namespace
}  // namespace audio::editor::testing
