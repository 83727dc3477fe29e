/*
 * Checks the wave view model: time texts, zoom, ruler, scroll bar, mouse selection and slide
 * following. Tests write the view and selection into the session's State() or send mouse calls,
 * then read the result back through the model. A change to the view is followed by Normalise,
 * which brings start and length into range and fits them to the pixel size, before the values are
 * compared. Mouse positions pass through XOf, so selections made with the mouse are compared
 * within one pixel's worth of samples.
 */
#include "audio/editor/qt/view_model.h"

#include <gtest/gtest.h>

#include "audio/editor/qt/tests/editor_fixture.h"

namespace audio::editor {
namespace {

using testing::DocShape;
using testing::EditorDocument;

TEST(TimeText, IsWrittenAsTheLabelsShowIt) {
  // Hundredths are rounded and left out when zero: 0.004 gives 00, and 59.999 rounds up to 60
  // seconds and carries into the minutes. 0.125 lies halfway and goes down to 00.12. Hours appear
  // only when needed, as in 3725.25 = 1 h 2 min 5.25 s. Values that are no number or far too large
  // give Error.
  const std::pair<double, const char*> cases[] = {
      {0, "00"},          {5.5, "05.50"},           {65, "01:05"},  {3725.25, "1:02:05.25"},
      {36000, "10:00:00"}, {-3, "-03"},             {0.004, "00"},  {59.999, "01:00"},
      {0.125, "00.12"},    {std::nan(""), "Error"}, {1e300, "Error"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(SecondsToTimeText(seconds), text) << seconds;
}

// One mono document of n samples at 44.1 kHz.
struct Long {
  // Declared before v, whose initialiser takes d's session.
  EditorDocument d;
  WaveViewModel v{d.Session()};
  explicit Long(double seconds = 10.0) : d(DocShape{1, 44100, {seconds}}) { v.Normalise(801, 201); }
};

TEST(WaveViewModel, ZoomsInToTheMiddleAndBackOut) {
  Long l;
  // The view starts out spanning the whole document; the flag is cleared so that the start and
  // length set below count.
  l.v.ViewWholeWave = false;
  l.d.State().ViewStartPos = 1;
  l.d.State().ViewLength = 100;
  ASSERT_TRUE(l.v.ZoomView(kZoomIn));
  l.v.Normalise(801, 201);
  // Zooming in keeps the middle 60%: of 100 samples 60 stay and 20 go on either side, so the start
  // moves from 1 to 21. Zooming out divides by 0.6 again and returns to 1 and 100.
  EXPECT_EQ(l.v.ViewStartPos(), 21);
  EXPECT_EQ(l.v.ViewLength(), 60);
  ASSERT_TRUE(l.v.ZoomView(kZoomOut));
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewStartPos(), 1);
  EXPECT_EQ(l.v.ViewLength(), 100);
  // Fewer than 21 samples: no zoom in; the view never spans fewer than 10.
  l.d.State().ViewLength = 20;
  EXPECT_FALSE(l.v.ZoomView(kZoomIn));
  l.d.State().ViewLength = 4;
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewLength(), 10);
}

TEST(WaveViewModel, ZoomOutNearTheEndKeepsTheViewInsideTheDocument) {
  Long l;
  const std::int32_t n = l.v.N();
  l.v.ViewWholeWave = false;
  l.d.State().ViewStartPos = n - 999;
  l.d.State().ViewLength = 1000;
  ASSERT_TRUE(l.v.ZoomView(kZoomOut));
  l.v.Normalise(801, 201);
  // 1000 / 0.6 rounds to 1667. Centred on the old view it would reach about 335 samples past the
  // end, so the start has to move further left.
  EXPECT_EQ(l.v.ViewLength(), 1667);
  EXPECT_LE(l.v.ViewStartPos() + l.v.ViewLength(), n + 1);
  EXPECT_FALSE(l.v.ViewWholeWave);
  ASSERT_TRUE(l.v.ZoomView(kZoomAll));
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewStartPos(), 1);
  EXPECT_EQ(l.v.ViewLength(), n);
  EXPECT_FALSE(l.v.ZoomView(kZoomOut)) << "the whole document is in view";
}

TEST(WaveViewModel, SelectionZoomNeedsASelection) {
  Long l;
  std::string message;
  EXPECT_FALSE(l.v.ZoomView(kZoomSelection, &message));
  EXPECT_EQ(message, "No selection found");
  l.d.State().SelStartPos = 1000;
  l.d.State().SelEndPos = 3000;
  message.clear();
  ASSERT_TRUE(l.v.ZoomView(kZoomSelection, &message));
  EXPECT_TRUE(message.empty());
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewStartPos(), 1000);
  // The length is end minus start, without adding one for the end sample.
  EXPECT_EQ(l.v.ViewLength(), 2000);
  // A point selection views from the point to the end.
  l.d.State().SelEndPos = 1000;
  ASSERT_TRUE(l.v.ZoomView(kZoomSelection));
  EXPECT_EQ(l.v.ViewLength(), l.v.N() - 1000);
}

TEST(WaveViewModel, TheRulerTicksFollowTheView) {
  Long l;  // 441,000 samples at 44.1 kHz over 801 pixels: a tick every second.
  const std::vector<RulerTick> ticks = l.v.Ruler(800);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0].text, "00");
  EXPECT_EQ(ticks[1].text, "01");
  for (const RulerTick& t : ticks) {
    EXPECT_GT(t.x, -5);
    EXPECT_LT(t.x, 770);
    EXPECT_TRUE(t.line);
  }
  // A second takes about 80 pixels, so the ticks 00 to 09 lie at 0 to about 720. A tick at 10
  // seconds would fall near 800, beyond the limit of 770 checked above.
  EXPECT_EQ(ticks.size(), 10u);
  // A view between two ticks still names its start.
  l.v.ViewWholeWave = false;
  l.d.State().ViewStartPos = 44100 + 100;
  // 200 samples are under 5 ms and start just after second 1, so no whole second falls inside. The
  // ruler then gives one label without a line, made from the view's start.
  l.d.State().ViewLength = 200;
  l.v.Normalise(801, 201);
  const std::vector<RulerTick> one = l.v.Ruler(60);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_FALSE(one[0].line);
  EXPECT_EQ(one[0].text, "01");
}

TEST(WaveViewModel, TheScrollBarFollowsTheViewAndMovesIt) {
  Long l;
  const std::int32_t n = l.v.N();
  // With the whole document in view there is nothing to scroll.
  EXPECT_FALSE(l.v.RefreshScrollScale().enabled);
  l.v.ViewWholeWave = false;
  l.d.State().ViewLength = n / 4;
  l.d.State().ViewStartPos = 1;
  l.v.Normalise(801, 201);
  ScrollState s = l.v.RefreshScrollScale();
  EXPECT_TRUE(s.enabled);
  EXPECT_EQ(s.largeChange, 3333);
  l.v.FromScroll(kScrollMaximum);
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewEnd(), n);
  // At the far right start plus length comes to n, whereas a view of the whole document, start 1
  // and length n, comes to n + 1.
  EXPECT_EQ(l.v.ViewStartPos() + l.v.ViewLength(), n);
  l.v.FromScroll(0);
  l.v.Normalise(801, 201);
  EXPECT_EQ(l.v.ViewStartPos(), 1);
}

TEST(WaveViewModel, AClickIsAPointSelectionAndADragARange) {
  Long l;
  WaveViewModel& v = l.v;
  const double x = v.XOf(1000);
  EXPECT_TRUE(v.Press(x)) << "a plain press settles first";
  // Jitter while settling is ignored.
  EXPECT_FALSE(v.Move(x + 3).dragging);
  EXPECT_TRUE(v.Release(x + 3));
  EXPECT_EQ(v.SelStartPos(), v.SelEndPos());
  EXPECT_EQ(v.CursorPos, v.SelStartPos());
  // The press decides the position, not the release: three pixels further right would be over
  // 1,600 samples away, while one pixel is about 551.
  EXPECT_NEAR(v.SelStartPos(), 1000, 1 / v.PixelPerSample);
  const TimeLabels labels = v.Labels(false);
  EXPECT_EQ(labels.selectFrom, labels.selectTo);
  EXPECT_EQ(labels.selectTotal, "00");

  // Dragging from 100000 back to 50000.
  v.Press(v.XOf(100000));
  // Ends the settling time. Without this call the move below would be ignored like the jitter
  // above.
  v.SettleDone();
  const WaveMove m = v.Move(v.XOf(50000));
  EXPECT_TRUE(m.dragging);
  EXPECT_LT(m.bandLeft, m.bandRight);
  v.Release(v.XOf(50000));
  // Dragged backwards, the selection is still stored with the smaller position first, and the
  // cursor goes to that start.
  EXPECT_NEAR(v.SelStartPos(), 50000, 1 / v.PixelPerSample);
  EXPECT_NEAR(v.SelEndPos(), 100000, 1 / v.PixelPerSample);
  EXPECT_EQ(v.CursorPos, v.SelStartPos());
}

TEST(WaveViewModel, AnEdgeIsGrabbedAndMovedPastTheOtherEnd) {
  Long l;
  WaveViewModel& v = l.v;
  l.d.State().SelStartPos = 100000;
  l.d.State().SelEndPos = 200000;
  // False means there is no settling, so the moves below take effect without SettleDone.
  EXPECT_FALSE(v.Press(v.XOf(100000))) << "an edge drags at once";
  v.Move(v.XOf(150000));
  v.Release(v.XOf(150000));
  EXPECT_NEAR(v.SelStartPos(), 150000, 1 / v.PixelPerSample);
  EXPECT_EQ(v.SelEndPos(), 200000);
  // The start edge dragged past the end: the end stays as the new start.
  l.d.State().SelStartPos = 100000;
  l.d.State().SelEndPos = 200000;
  v.Press(v.XOf(100000));
  v.Move(v.XOf(250000));
  v.Release(v.XOf(250000));
  // The fixed end at 200000 becomes the start and the dragged edge the end, so start never exceeds
  // end.
  EXPECT_EQ(v.SelStartPos(), 200000);
  EXPECT_NEAR(v.SelEndPos(), 250000, 1 / v.PixelPerSample);
  // A click on an edge without moving keeps the selection, moves the cursor.
  const std::int32_t s = v.SelStartPos(), e = v.SelEndPos();
  v.Press(v.XOf(e));
  v.Release(v.XOf(e));
  EXPECT_EQ(v.SelStartPos(), s);
  EXPECT_EQ(v.SelEndPos(), e);
  EXPECT_NEAR(v.CursorPos, e, 1 / v.PixelPerSample);
  // A drag that comes back to its anchor leaves the previous selection.
  v.Press(v.XOf(300000));
  v.SettleDone();
  v.Move(v.XOf(320000));
  // The press was rounded to a pixel, so the anchor is read back the same way; releasing at its x
  // gives a drag of zero length.
  const std::int32_t anchor = v.PositionAt(v.XOf(300000));
  v.Release(v.XOf(anchor));
  EXPECT_EQ(v.SelStartPos(), s);
  EXPECT_EQ(v.SelEndPos(), e);
}

TEST(WaveViewModel, SelectionRangeKinds) {
  Long l;
  std::int32_t from = 0, to = 0, mode = -1;
  EXPECT_FALSE(l.v.GetSelectionRange(from, to, mode, 0));
  // The mode is filled in even though the call returns false for want of a selection.
  EXPECT_EQ(mode, 1) << "mono";
  l.d.State().SelStartPos = l.d.State().SelEndPos = 500;
  // Kind 1 accepts only a point and kind 2 only a range, while 0 and 3 accept both.
  const std::pair<int, bool> point[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, false}};
  for (const auto& [kind, answer] : point) EXPECT_EQ(l.v.GetSelectionRange(from, to, mode, kind), answer) << kind;
  l.d.State().SelEndPos = 900;
  const std::pair<int, bool> range[] = {{0, true}, {1, false}, {2, true}, {3, true}, {7, false}};
  for (const auto& [kind, answer] : range) EXPECT_EQ(l.v.GetSelectionRange(from, to, mode, kind), answer) << kind;
  EXPECT_EQ(from, 500);
  EXPECT_EQ(to, 900);
}

TEST(WaveViewModel, AClickFollowsTheSlideAndTheSlideListMovesTheView) {
  EditorDocument d(DocShape{2, 8000, {2.0, 3.0, 1.5}});
  WaveViewModel v(d.Session());
  v.Normalise(601, 200);
  // 100 samples are a little more than one pixel (about 87), so rounding cannot put the click back
  // into slide 1.
  v.Press(v.XOf(d.SlideStart(2) + 100));
  v.Release(v.XOf(d.SlideStart(2) + 100));
  EXPECT_EQ(v.TakeFollowedSlide(), 2);
  // The end position is exclusive: one past the last sample, so end minus start is the slide's
  // length.
  EXPECT_EQ(v.SlideEndPos(3), v.N() + 1);
  // Slide 3 lies outside a view of slide 1: choosing it shows exactly slide 3.
  v.ViewWholeWave = false;
  d.State().ViewStartPos = 1;
  d.State().ViewLength = 8000;
  v.Normalise(601, 200);
  // True means the view was moved, so Normalise has to follow; slide 3's 1.5 seconds then fill it
  // with 12,000 samples.
  EXPECT_TRUE(v.ChooseSlide(3));
  v.Normalise(601, 200);
  EXPECT_EQ(v.ViewStartPos(), d.SlideStart(3));
  EXPECT_EQ(v.ViewLength(), v.N() + 1 - d.SlideStart(3));
  // A slide partly in view only redraws the strip.
  EXPECT_FALSE(v.ChooseSlide(3));
  const TimeLabels labels = v.Labels(false);
  EXPECT_EQ(labels.slideNo, "3/3");
  EXPECT_EQ(labels.slideDuration, "01.50");
}

TEST(WaveViewModel, ShiftDigitsReachTheZoomItems) {
  EXPECT_EQ(WaveViewModel::ZoomMenuIndexForKey(true, 1), 1);
  // Index 3 has no zoom mode (it gives 0 below), so the digits from 3 on map to one index higher.
  // Without Shift the answer is 0, no item.
  EXPECT_EQ(WaveViewModel::ZoomMenuIndexForKey(true, 3), 4);
  EXPECT_EQ(WaveViewModel::ZoomMenuIndexForKey(true, 5), 6);
  EXPECT_EQ(WaveViewModel::ZoomMenuIndexForKey(false, 1), 0);
  EXPECT_EQ(WaveViewModel::ZoomModeForMenuIndex(6), kZoomAll);
  EXPECT_EQ(WaveViewModel::ZoomModeForMenuIndex(3), 0);
}

}  // namespace
}  // namespace audio::editor
