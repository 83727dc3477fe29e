/*
 * Checks the marker strip by pressing, dragging and releasing at pixel positions and then reading
 * the document, the undo caption and the strip's picture. A Strip bundles a document, the view
 * model that maps samples to pixels, and the strip model that works on both. Positions start as
 * samples and go through X, so results of a drag are exact only where the strip stops at a limit;
 * elsewhere they may be one pixel off. A gesture runs Press, Drag, Release, and the menu actions
 * use what the preceding right Press found.
 */
#include "audio/editor/qt/marker_strip.h"

#include "audio/editor/core/marks.h"

#include <gtest/gtest.h>

#include "audio/editor/qt/tests/editor_fixture.h"
#include "audio/editor/qt/view_model.h"

namespace audio::editor {
namespace {

using testing::DocShape;
using testing::EditorDocument;

// Three slides of 2, 3 and 1.5 seconds at 8 kHz over 601 pixels.
struct Strip {
  // The order matters: members are built as declared, v takes d's session and s takes v, so d must
  // come first and is destroyed last.
  EditorDocument d{DocShape{2, 8000, {2.0, 3.0, 1.5}}};
  WaveViewModel v{d.Session()};
  MarkerStripModel s{v};
  Strip() { v.Normalise(601, 200); }
  double X(std::int32_t p) const { return v.XOf(p); }
};

TEST(MarkerStrip, DrawsBoundariesAndNumbersMarkersPerSlide) {
  Strip t;
  t.d.AddMarker(1, 2, 0.5);
  t.d.AddMarker(2, 2, 1.0);
  t.d.AddMarker(1, 3, 0.25);
  const StripPicture pic = t.s.Picture(600);
  std::vector<std::string> labels;
  for (const Glyph& g : pic.glyphs) labels.push_back(g.label);
  // Boundaries come first, then markers. The empty label belongs to the closing entry behind slide
  // 3. Numbering restarts with each slide: slide 2 holds C1 and A2, and slide 3's only marker is
  // C1 again.
  EXPECT_EQ(labels, (std::vector<std::string>{"Slide 1", "Slide 2", "Slide 3", "", "C1", "A2", "C1"}));
  EXPECT_EQ(pic.markerKind, "Click");
  // The time counts from the start of the marker's slide: half a second into slide 2 shows 00.50,
  // although slide 2 itself starts at 2 seconds.
  EXPECT_EQ(pic.markerTime, "00.50");
  EXPECT_EQ(pic.bandLeft, 0) << "slide 1 is current";
  EXPECT_EQ(pic.bandRight, t.v.PixelOf(t.d.SlideStart(2)));
}

TEST(MarkerStrip, DraggingABoundaryOverMarkersDeletesThemInOneUndoStep) {
  Strip t;
  t.d.AddMarker(1, 2, 1.0);
  t.d.AddMarker(2, 2, 2.0);
  t.d.AddMarker(1, 3, 0.5);
  const std::int32_t start3 = t.d.SlideStart(3);
  ASSERT_EQ(t.s.Hover(t.X(start3), 15, false), StripPointer::Boundary);
  ASSERT_EQ(t.s.Press(t.X(start3), 15, true, false, false), StripAction::Dragging);
  const std::int32_t target = t.d.SlideStart(2) + 4000;  // 0.5 s into slide 2
  t.s.Drag(t.X(target));
  ASSERT_TRUE(t.s.Release(t.X(target)));
  // A release lands on a pixel, so the start may differ from the target by the samples of one
  // pixel, here about 87 (52,000 samples over 600 pixel steps).
  EXPECT_NEAR(t.d.SlideStart(3), target, 1 / t.v.PixelPerSample);
  ASSERT_EQ(t.s.MarkerCount(), 1) << "both markers of slide 2 behind the new start went";
  EXPECT_EQ(t.s.Marker(1).SlideNo, 3);
  EXPECT_EQ(t.d.Doc().UndoCaption(), "Undo [Slide Drag]");
  ASSERT_TRUE(t.d.Doc().Undo());
  EXPECT_EQ(t.d.SlideStart(3), start3);
  // Marker(1) and Marker(2) are read by index, so the restored markers are put in order before
  // their kinds are compared.
  SortMarkers(t.d.State());
  ASSERT_EQ(t.s.MarkerCount(), 3);
  EXPECT_EQ(t.s.Marker(1).Kind, 1);
  EXPECT_EQ(t.s.Marker(2).Kind, 2);
}

TEST(MarkerStrip, ABoundaryStopsAtItsNeighbours) {
  Strip t;
  const std::int32_t start2 = t.d.SlideStart(2);
  t.s.Press(t.X(start2), 15, true, false, false);
  // Far left of the strip, so the boundary is held at slide 1's start instead of following the
  // pointer.
  t.s.Drag(-100);
  ASSERT_TRUE(t.s.Release(-100));
  EXPECT_EQ(t.d.SlideStart(2), t.d.SlideStart(1)) << "slide 1 left with length 0";
  // The closing entry moves between the last slide's start and the end.
  const std::int32_t closing = t.d.SlideStart(4);
  // One pixel beside the closing entry still grabs it.
  t.s.Press(t.X(closing) - 1, 15, true, false, false);
  t.s.Drag(t.X(closing - 2000));
  ASSERT_TRUE(t.s.Release(t.X(closing - 2000)));
  EXPECT_NEAR(t.d.SlideStart(4), closing - 2000, 1 / t.v.PixelPerSample);
  // Behind the last slide a right click offers nothing.
  EXPECT_EQ(t.s.Press(t.X(closing - 10), 15, false, true, false), StripAction::None);
}

TEST(MarkerStrip, MarkersAreAddedMovedSelectedAndDeleted) {
  Strip t;
  const std::int32_t at = t.d.SlideStart(3) + 2000;
  // A right click on empty strip offers Add; a Click marker lands in slide 3.
  ASSERT_EQ(t.s.Press(t.X(at), 15, false, true, false), StripAction::AddMenu);
  // Only the kind is passed: the position is the one the right press before it remembered.
  ASSERT_TRUE(t.s.AddMarker(1));
  ASSERT_EQ(t.s.MarkerCount(), 1);
  EXPECT_EQ(t.s.Marker(1).SlideNo, 3);
  EXPECT_EQ(t.d.Doc().UndoCaption(), "Undo [Add Click]");
  // A right click on a boundary offers Add, not Delete.
  EXPECT_EQ(t.s.Press(t.X(t.d.SlideStart(2)), 15, false, true, false), StripAction::AddMenu);
  // Press and release on the marker without moving selects it, no undo step.
  const std::int32_t pos = t.s.Marker(1).Position;
  t.s.Press(t.X(pos), 20, true, false, false);
  bool stripOnly = false;
  EXPECT_FALSE(t.s.Release(t.X(pos), &stripOnly));
  EXPECT_TRUE(stripOnly);
  EXPECT_EQ(t.d.Doc().UndoCaption(), "Undo [Add Click]");
  // Dragged, it stays within its slide.
  t.s.Press(t.X(pos), 20, true, false, false);
  // Sample 1 lies in slide 1, so the drag asks for a place two slides back and the marker stops at
  // slide 3's first sample.
  t.s.Drag(t.X(1));
  ASSERT_TRUE(t.s.Release(t.X(1)));
  EXPECT_EQ(t.s.Marker(1).Position, t.d.SlideStart(3));
  EXPECT_EQ(t.d.Doc().UndoCaption(), "Undo [Marker Drag]");
  // Right click on it offers Delete.
  ASSERT_EQ(t.s.Press(t.X(t.s.Marker(1).Position), 20, false, true, false), StripAction::MarkerMenu);
  ASSERT_TRUE(t.s.DeletePopupMarker());
  EXPECT_EQ(t.s.MarkerCount(), 0);
  EXPECT_FALSE(t.s.NextMarker(1)) << "no markers: nothing to step to";
}

TEST(MarkerStrip, OnOnePixelShiftPicksTheEarlierMarker) {
  Strip t;
  t.d.AddMarker(1, 2, 1.0);
  // 0.001 s is 8 samples, under a tenth of a pixel here, so one x hits both markers. A plain press
  // takes the later one, a press with the last argument set the earlier.
  t.d.AddMarker(2, 2, 1.001);
  const double x = t.X(t.s.Marker(1).Position);
  t.s.Press(x, 20, true, false, false);
  t.s.Release(x);
  EXPECT_EQ(t.s.SelectedMarker(), 2);
  t.s.Press(x, 20, true, false, true);
  t.s.Release(x);
  EXPECT_EQ(t.s.SelectedMarker(), 1);
  t.s.NextMarker(2);
  EXPECT_EQ(t.s.SelectedMarker(), 2) << "previous from the first wraps to the last";
}

TEST(MarkerStrip, ALeftClickOnASlideChoosesIt) {
  Strip t;
  EXPECT_EQ(t.s.Press(t.X(t.d.SlideStart(2) + 3000), 5, true, false, false), StripAction::ChooseSlide);
  EXPECT_EQ(t.s.ChosenSlide(), 2);
  // The strip only reports the chosen slide. Slide 1 is still the current one after the press on
  // slide 2, which is why this press answers None.
  EXPECT_EQ(t.s.Press(t.X(100), 5, true, false, false), StripAction::None) << "already current";
}

}  // namespace
}  // namespace audio::editor
