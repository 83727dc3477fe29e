// The editor window driven with QTest (offscreen): every state it reaches is
// kept as a screenshot in <build>/test-screens/.
#include "audio/editor/qt/editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <fstream>

#include "audio/editor/qt/robot.h"
#include "audio/editor/qt/tests/editor_fixture.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace audio::editor {
namespace {

namespace fs = std::filesystem;
using testing::DocShape;
using testing::EditorDocument;

// The window works on the document's session, so d is declared first: it is built before w and
// destroyed after it.
struct Window {
  EditorDocument d;
  WaveEditorWindow w;
  // The fixed size keeps the pixel scale the same from test to test. The slide list and the
  // picture are brought up to date here, before a test reads either.
  explicit Window(DocShape shape = DocShape{2, 8000, {2.0, 3.0, 1.5}}) : d(shape), w(d.Session()) {
    w.resize(820, 520);
    w.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.UpdateSlideList();
    w.Refresh_Wave_View();
  }
  QString Text(const char* label) { return w.Label(label)->text(); }
  // Turns a document position into a point on a view at the present zoom, so it must be called
  // again after the view changes. The default height suits the wave views; the strip tests pass
  // 15.
  QPoint At(std::int32_t position, int y = 30) {
    return QPoint(w.View().PixelOf(position), y);
  }
  // Pixel colour of a wave view's clean image.
  QColor Pixel(int view, int x, int y) { return QColor(w.Wave(view)->Image().pixel(x, y)); }
};

// Counts columns, not pixels: the inner loop stops at a column's first match. The colour must
// match exactly, so a blended pixel does not count.
int CountColumnsWith(const QImage& img, QColor colour) {
  int n = 0;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (QColor(img.pixel(x, y)) == colour) {
        ++n;
        break;
      }
  return n;
}

TEST(EditorWindow, ShowsAStereoDocumentWholeWithItsSlides) {
  Window t;
  plx::qttest::SaveScreenshot(t.w, "audio_editor_whole");
  EXPECT_EQ(t.w.windowTitle(), "Timeline Audio Editor");
  EXPECT_TRUE(t.w.Wave(2)->isVisible());
  EXPECT_EQ(t.w.SlideList()->count(), 3);
  EXPECT_EQ(t.w.SlideList()->itemText(1), "2. Title2");
  EXPECT_EQ(t.Text("totalDurationLabel"), "06.50");
  EXPECT_EQ(t.Text("slideNumberLabel"), "1/3");
  EXPECT_EQ(t.Text("slideDurationLabel"), "02");
  // With the whole document in view there is nothing to scroll to.
  EXPECT_FALSE(t.w.ScrollBar()->isEnabled());
  // The waveform fills the views: samples drawn in most columns, slide 3's
  // louder tone reaching further from the middle than slide 1's.
  const QImage& left = t.w.Wave(1)->Image();
  EXPECT_GT(CountColumnsWith(left, QColor(0, 0, 100)), left.width() * 8 / 10);
  // Measures from the middle of the picture up to the topmost sample pixel in the column at p.
  // Without such a pixel top stays at the height and the result is negative, so an empty slide 3
  // fails the comparison below.
  auto reach = [&](std::int32_t p) {
    const int x = t.w.View().PixelOf(p);
    int top = left.height();
    for (int y = 0; y < left.height(); ++y)
      if (QColor(left.pixel(x, y)) == QColor(0, 0, 100)) {
        top = y;
        break;
      }
    return left.height() / 2 - top;
  };
  // Both columns lie half a second into their slide, away from the boundary lines. The amplitudes
  // there are 12000 and 6000, so slide 3 should reach about twice as far; 10 pixels is a cautious
  // margin.
  EXPECT_GT(reach(t.d.SlideStart(3) + 4000), reach(t.d.SlideStart(1) + 4000) + 10);
  // The slide boundaries are red lines through the views.
  EXPECT_EQ(t.Pixel(1, t.w.View().PixelOf(t.d.SlideStart(2)), 3), QColor(255, 0, 0));
}

TEST(EditorWindow, AClickPlacesTheCursorAndADragSelects) {
  Window t;
  QWidget* view = t.w.Wave(1);
  // One second into slide 2: 16001 + 8000 = 24001.
  const std::int32_t p = t.d.SlideStart(2) + 8000;
  QTest::mouseClick(view, Qt::LeftButton, {}, t.At(p));
  // A plain click leaves an empty selection, whose start and end are both the cursor position.
  EXPECT_EQ(t.w.View().SelStartPos(), t.w.View().SelEndPos());
  EXPECT_EQ(t.w.View().CursorPos, t.w.View().SelStartPos());
  EXPECT_EQ(t.w.View().CurrentSlide, 2) << "the click followed the slide";
  EXPECT_EQ(t.w.SlideList()->currentIndex(), 1);
  EXPECT_EQ(t.Text("selectFromLabel"), t.Text("selectToLabel"));
  EXPECT_EQ(t.w.Wave(1)->CursorMarkX(), t.w.View().PixelOf(t.w.View().CursorPos));
  plx::qttest::SaveScreenshot(t.w, "audio_editor_cursor");

  // Drag from 1 s into slide 1 to 2 s into slide 2, after the click settled.
  const std::int32_t a = 8000, b = t.d.SlideStart(2) + 16000;
  QTest::mousePress(view, Qt::LeftButton, {}, t.At(a));
  // The wait keeps the event loop running, so timers can fire between the press and the first
  // move. It goes on as soon as the condition holds; 5 s is only the limit.
  QTRY_VERIFY_WITH_TIMEOUT(!t.w.View().ClickSettling(), 5000);
  QTest::mouseMove(view, t.At((a + b) / 2));
  QTest::mouseMove(view, t.At(b));
  // Read while the button is still down: the labels have to follow the drag, not just its end.
  EXPECT_EQ(t.Text("selectFromLabel"), "01");
  plx::qttest::SaveScreenshot(t.w, "audio_editor_dragging");
  QTest::mouseRelease(view, Qt::LeftButton, {}, t.At(b));
  // The mouse can only place to a pixel, so the tolerance is one pixel's worth of samples, about
  // 63 when 52000 samples span 820 pixels.
  EXPECT_NEAR(t.w.View().SelStartPos(), a, 1 / t.w.View().PixelPerSample);
  EXPECT_NEAR(t.w.View().SelEndPos(), b, 1 / t.w.View().PixelPerSample);
  EXPECT_EQ(t.Text("selectFromLabel"), "01");
  EXPECT_EQ(t.Text("selectToLabel"), "04");
  EXPECT_EQ(t.Text("selectTotalLabel"), "03");
  // The band is drawn in the selection colour, and selected samples brighter.
  const int mid = t.w.View().PixelOf((a + b) / 2);
  // Row 2 is close to the top edge, above the slide's waveform, so the band itself is seen here
  // and not a sample.
  EXPECT_EQ(t.Pixel(1, mid, 2), QColor(64, 64, 0));
  // The selection covers 24000 of 52000 samples, a little under half the columns, so 100 is a
  // loose lower bound that does not depend on the exact width.
  EXPECT_GT(CountColumnsWith(t.w.Wave(1)->Image(), QColor(0, 0, 255)), 100);
  plx::qttest::SaveScreenshot(t.w, "audio_editor_selection");
}

TEST(EditorWindow, ZoomKeysScrollBarAndSlideList) {
  Window t;
  QWidget* view = t.w.Wave(1);
  view->setFocus();
  const std::int32_t n = t.w.View().N();
  QTest::keyClick(view, Qt::Key_1, Qt::ShiftModifier);
  // Shift+1 shows 60 % of the former length: 52000 becomes 31200. Part of the document is then
  // hidden, which enables the scroll bar.
  EXPECT_EQ(t.w.View().ViewLength(), static_cast<std::int32_t>(std::lround(n * 0.6)));
  EXPECT_TRUE(t.w.ScrollBar()->isEnabled());
  plx::qttest::SaveScreenshot(t.w, "audio_editor_zoomed");
  // The scroll bar's end puts the view's end at the document's end.
  t.w.ScrollBar()->setValue(t.w.ScrollBar()->maximum());
  EXPECT_EQ(t.w.View().ViewEnd(), n);
  plx::qttest::SaveScreenshot(t.w, "audio_editor_scrolled");
  // Shift+3 without a selection says so.
  QTest::keyClick(view, Qt::Key_3, Qt::ShiftModifier);
  // Must be an ASSERT: back() on an empty list is undefined.
  ASSERT_FALSE(t.d.Prompter().Questions().empty());
  EXPECT_EQ(t.d.Prompter().Questions().back().text, "No selection found");
  // Shift+5 shows everything again; the keypad's digits do nothing.
  QTest::keyClick(view, Qt::Key_5, Qt::ShiftModifier);
  EXPECT_EQ(t.w.View().ViewLength(), n);
  QTest::keyClick(view, Qt::Key_1, Qt::ShiftModifier | Qt::KeypadModifier);
  EXPECT_EQ(t.w.View().ViewLength(), n);
  // Choosing slide 3 from a view of slide 1 shows exactly slide 3.
  t.w.View().ViewWholeWave = false;
  // The view is set by hand to the first second of slide 1, so that slide 3 is out of sight before
  // it is chosen.
  t.d.State().ViewStartPos = 1;
  t.d.State().ViewLength = 8000;
  t.w.Refresh_Wave_View();
  // ChooseSlide counts from 0 like the list's rows, while SlideStart and CurrentSlide count from
  // 1.
  t.w.ChooseSlide(2);
  EXPECT_EQ(t.w.View().ViewStartPos(), t.d.SlideStart(3));
  EXPECT_EQ(t.Text("slideNumberLabel"), "3/3");
  plx::qttest::SaveScreenshot(t.w, "audio_editor_slide3");
}

TEST(EditorWindow, ABoundaryIsDraggedOnTheStripAndAMarkerAddedFromItsMenu) {
  Window t;
  t.d.AddMarker(1, 2, 1.0);
  t.w.Refresh_Wave_View();
  QWidget* strip = t.w.StripView();
  const std::int32_t start2 = t.d.SlideStart(2);
  const std::int32_t to = start2 + 4000;  // half a second later
  QTest::mouseMove(strip, t.At(start2, 15));
  QTest::mousePress(strip, Qt::LeftButton, {}, t.At(start2, 15));
  QTest::mouseMove(strip, t.At(to, 15));
  plx::qttest::SaveScreenshot(t.w, "audio_editor_boundary_drag");
  QTest::mouseRelease(strip, Qt::LeftButton, {}, t.At(to, 15));
  EXPECT_NEAR(t.d.SlideStart(2), to, 1 / t.w.View().PixelPerSample);
  EXPECT_EQ(t.w.Action("undoAction")->text(), "Undo [Slide Drag]");
  EXPECT_TRUE(t.w.Action("undoAction")->isEnabled());
  // Both slides beside the boundary now last about 2.5 s, slide 1 up from 2 and slide 2 down from
  // 3. The drop is rounded to a pixel, so only the whole seconds are compared.
  EXPECT_EQ(t.Text("slideDurationLabel").left(2), "02");
  // A right click in slide 3 and "Add Click".
  const std::int32_t at = t.d.SlideStart(3) + 2000;
  QTest::mouseClick(strip, Qt::RightButton, {}, t.At(at, 15));
  QTRY_VERIFY_WITH_TIMEOUT(t.w.AddMarkerMenu()->isVisible(), 5000);
  // Triggering the action directly does not close the popup as a click on its entry would, so the
  // menu is hidden by hand.
  t.w.Action("addClickAction")->trigger();
  t.w.AddMarkerMenu()->hide();
  // The marker from the start of the test is number 1 and the new one number 2. The count is
  // asserted because Marker(2) is read next.
  ASSERT_EQ(t.w.Strip().MarkerCount(), 2);
  EXPECT_EQ(t.w.Strip().Marker(2).SlideNo, 3);
  EXPECT_EQ(t.w.Strip().Marker(2).Kind, 1);
  plx::qttest::SaveScreenshot(t.w, "audio_editor_click_marker");
  // Next Marker selects it; the bar shows its kind and time in its slide.
  t.w.Action("nextMarkerAction")->trigger();
  EXPECT_EQ(t.Text("markerKindLabel"), "Click");
  EXPECT_EQ(t.Text("markerTimeLabel"), "00.25");
  EXPECT_TRUE(t.w.BlinkMarkerTimer().isActive());
}

// The progress panel sits in the middle of the wave views, as shown and
// after resizes; after a resize the strip's band still covers the current
// slide; every time label shows its longest text whole.
TEST(EditorWindow, ThePanelTheBandAndTheTimeTextsFollowTheWindowsSize) {
  Window t;
  // Row 1 is slide 2, whose start and end both lie inside the strip while the whole document is
  // shown, so both edges of the band can be checked.
  t.w.ChooseSlide(1);
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    // A resize reaches the child widgets through the event loop. The view being as wide as the
    // window is the sign that the layout has caught up, and nothing may be measured before that.
    QTRY_COMPARE_WITH_TIMEOUT(t.w.Wave(1)->width(), t.w.width(), 5000);
    const StripPicture& pic = t.w.StripView()->Picture();
    EXPECT_EQ(pic.bandLeft, t.w.View().PixelOf(t.d.SlideStart(2)));
    EXPECT_EQ(pic.bandRight, t.w.View().PixelOf(t.d.SlideStart(3)));
    ProgressPanel& panel = t.w.Progress();
    panel.SetVisible(true);
    // The middle is taken over both channels' views together. Two pixels of tolerance absorb the
    // rounding of odd sizes.
    const QRect views = t.w.Wave(1)->geometry().united(t.w.Wave(2)->geometry());
    EXPECT_NEAR(panel.geometry().center().x(), views.center().x(), 2);
    EXPECT_NEAR(panel.geometry().center().y(), views.center().y(), 2);
    // Hidden again so that each round shows the panel anew at the new size.
    panel.SetVisible(false);
  };
  check("as shown");
  // The sizes grow, shrink and grow again, so a position left over from an earlier size would
  // show.
  for (QSize size : {QSize(1200, 640), QSize(700, 420), QSize(1000, 520)}) {
    t.w.resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(t.w.size(), size, 5000);
    check(std::to_string(size.width()).c_str());
  }
  // Zoomed into a stretch of the current slide, the band spans the strip.
  t.w.View().ShowRange(t.d.SlideStart(2) + 100, 4000);
  // The range runs from 16101 for 4000 samples, inside slide 2's 16001 to 40000. Both boundaries
  // are out of view, so the band is cut to the strip, from 0 to its full width.
  t.w.Refresh_Wave_View();
  for (QSize size : {QSize(1200, 640), QSize(700, 420)}) {
    t.w.resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(t.w.size(), size, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(t.w.Wave(1)->width(), t.w.width(), 5000);
    EXPECT_EQ(t.w.StripView()->Picture().bandLeft, 0);
    EXPECT_EQ(t.w.StripView()->Picture().bandRight, t.w.StripView()->width()) << size.width();
  }
  // Checked at the last size set above, 700 by 420, where the labels have the least room of the
  // two sizes in that loop.
  for (const char* name :
       {"markerTimeLabel", "totalDurationLabel", "selectFromLabel", "selectToLabel",
        "selectTotalLabel", "slideDurationLabel", "playPositionDisplay"}) {
    SCOPED_TRACE(name);
    QLabel* label = t.w.Label(name);
    label->setText("-10:00:00.00");  // the longest time text
    // contentsRect leaves out the label's frame and margins, so this compares the text with the
    // room it really has.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
  }
}

// The space bar plays from the slide list and the scroll bar too.
TEST(EditorWindow, SpacePlaysFromTheSlideListAndTheScrollBar) {
  Window t;
  int plays = 0;
  QObject::connect(t.w.Action("playButton"), &QAction::triggered, [&] { ++plays; });
  // The casts give the list one element type; a braced list of different pointer types would not
  // compile in this loop.
  for (QWidget* w : {static_cast<QWidget*>(t.w.SlideList()), static_cast<QWidget*>(t.w.ScrollBar()),
                     static_cast<QWidget*>(t.w.Wave(1))}) {
    SCOPED_TRACE(w->objectName().toStdString());
    const int before = plays;
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Space);
    // Exactly one more: a key handled by both the focused widget and the window would count twice.
    EXPECT_EQ(plays, before + 1);
  }
  // A combo box normally opens its list on the space bar, so the key has to be taken before the
  // list acts on it.
  EXPECT_EQ(t.w.SlideList()->currentIndex(), 0) << "the list did not open or change";
}

TEST(EditorWindow, AMonoDocumentFillsOneViewAndTheWindowKeepsItsMinimumSize) {
  Window t(DocShape{1, 8000, {1.0}});
  EXPECT_FALSE(t.w.Wave(2)->isVisible());
  t.w.resize(200, 100);
  // Lets the window handle the resize before its size is read.
  QApplication::processEvents();
  EXPECT_GE(t.w.width(), 400);
  EXPECT_GE(t.w.height(), 300);
  plx::qttest::SaveScreenshot(t.w, "audio_editor_mono_small");
}

TEST(EditorWindow, AFileIsInsertedWhereTheAuthorChoseAndTheViewGrowsByIt) {
  Window t(DocShape{1, 8000, {2.0, 2.0, 2.0}});
  t.w.View().ViewWholeWave = false;
  // The view starts at 15001, so slide 2's start at 16001 is already in it, 1000 samples from its
  // left edge.
  t.d.State().ViewStartPos = t.d.SlideStart(2) - 1000;
  t.d.State().ViewLength = 8000;
  t.w.Refresh_Wave_View();
  t.w.ChooseSlide(1);
  const fs::path file = t.d.Root() / "insert.wav";
  // The file has the document's rate and channel count, so its one second adds exactly 8000
  // samples.
  testing::WriteWave(file, 1, 8000, testing::Tone(1, 8000, 1.0, 1000, 9000));
  const std::int32_t before = t.w.View().N(), start2 = t.d.SlideStart(2), start3 = t.d.SlideStart(3);
  plx::qttest::AnswerNextModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "insertPositionDialog");
    EXPECT_EQ(dialog->windowTitle(), " Choose Insert Position");
    EXPECT_FALSE(dialog->findChild<QWidget*>("insertPositionOption0")->isEnabled()) << "no cursor yet";
    plx::qttest::SaveScreenshot(*dialog, "audio_editor_insert_position");
    QTest::mouseClick(dialog->findChild<QWidget*>("insertPositionOption1"), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<QWidget*>("okButton"), Qt::LeftButton);
  });
  // The call does not return until its dialog is closed, so the answer had to be set up before it.
  ASSERT_TRUE(t.w.InsertFile(file.string()));
  t.w.Refresh_Wave_View();
  EXPECT_EQ(t.w.View().N(), before + 8000);
  EXPECT_EQ(t.d.SlideStart(2), start2) << "inserted at slide 2's start, into slide 2";
  // Slide 3 moves from 32001 to 40001, because the new second belongs to slide 2, which grows from
  // 2 to 3 s.
  EXPECT_EQ(t.d.SlideStart(3), start3 + 8000);
  // 8000 samples in view before the insert plus the 8000 inserted.
  EXPECT_EQ(t.w.View().ViewLength(), 16000) << "the view shows the inserted second too";
  EXPECT_EQ(t.Text("slideDurationLabel"), "03");
  plx::qttest::SaveScreenshot(t.w, "audio_editor_inserted");
}

TEST(EditorWindow, ChangeVolumeScalesTheSelectionAsOneUndoStep) {
  Window t(DocShape{1, 8000, {2.0}});
  // Positions 4001 to 8000 are the indexes 4000 to 7999 in the vectors that Samples returns.
  t.d.State().SelStartPos = 4001;
  t.d.State().SelEndPos = 8000;
  t.w.Refresh_Wave_View();
  const std::vector<std::int16_t> before = t.d.Samples(1);
  plx::qttest::AnswerNextModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "changeVolumeDialog");
    auto* slider = dialog->findChild<QSlider*>("volumeSlider");
    EXPECT_EQ(slider->value(), 150) << "the preset";
    slider->setValue(50);
    EXPECT_EQ(dialog->findChild<QLabel*>("volumeMeaningLabel")->text(), "(Decrease volume by 50%)");
    plx::qttest::SaveScreenshot(*dialog, "audio_editor_change_volume");
    QTest::mouseClick(dialog->findChild<QWidget*>("okButton"), Qt::LeftButton);
  });
  t.w.Action("changeVolumeAction")->trigger();
  const std::vector<std::int16_t> after = t.d.Samples(1);
  EXPECT_EQ(after[100], before[100]) << "outside the selection";
  // Samples near the start, inside and near the end of the selection; the last is index 7998.
  // Halving an odd value has to round, hence the tolerance of 1.
  for (std::size_t i : {4100u, 5000u, 7999u - 1})
    EXPECT_NEAR(after[i], before[i] / 2.0, 1.0) << i;
  EXPECT_EQ(t.w.Action("undoAction")->text(), "Undo [Change Volume]");
  t.w.Action("undoAction")->trigger();
  // Compared exactly, which doubling the halved samples could not achieve: the rounding has lost
  // their lowest bit, so undo must bring back the original values.
  EXPECT_EQ(t.d.Samples(1), before);
  EXPECT_EQ(t.w.View().CursorPos, 0) << "undo takes the cursor away";
  plx::qttest::SaveScreenshot(t.w, "audio_editor_volume_undone");
}

TEST(EditorWindow, ClearUndoDataReleasesTheStepsTheAuthorChose) {
  Window t(DocShape{1, 8000, {2.0}});
  t.d.State().SelStartPos = 1;
  t.d.State().SelEndPos = 1000;
  t.w.Action("cutAction")->trigger();
  // Taken between the two edits, because this is the state that undoing only the Delete must
  // return to.
  const std::vector<std::int16_t> afterCut = t.d.Samples(1);
  // Selected again, since the Cut has changed the document and the Delete needs a selection of its
  // own.
  t.d.State().SelStartPos = 1;
  t.d.State().SelEndPos = 1000;
  t.w.Action("deleteAction")->trigger();
  ASSERT_EQ(t.w.Action("undoAction")->text(), "Undo [Delete]");
  bool shownAgain = false;
  plx::qttest::AnswerNextModal([&](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), "clearUndoDialog");
    EXPECT_EQ(dialog->windowTitle(), " Clear Undo Data");
    auto* list = dialog->findChild<QListWidget*>("undoStepList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Cut") << "oldest first";
    EXPECT_EQ(list->item(1)->text(), "Delete");
    plx::qttest::SaveScreenshot(*dialog, "audio_editor_clear_undo");
    // Without a selection the dialog asks for one and stays.
    QTest::mouseClick(dialog->findChild<QWidget*>("clearUpToSelectedButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_FALSE(t.d.Prompter().Questions().empty());
    EXPECT_EQ(t.d.Prompter().Questions().back().text,
              "Please select an item in the list and\r\nclick \"Clear up to selected item\"");
    EXPECT_EQ(t.d.Prompter().Questions().back().caption, "Timeline Audio Editor");
    // Cleared up to the selected first step, the dialog comes again with
    // the one left; Close ends it.
    plx::qttest::AnswerNextModal([&](QWidget* again) {
      // Set up from inside the first answer and before the click that clears, as that click leads
      // to the second dialog. The flag proves that this answer ran; otherwise its checks would be
      // skipped unnoticed.
      shownAgain = true;
      auto* left = again->findChild<QListWidget*>("undoStepList");
      ASSERT_EQ(left->count(), 1);
      EXPECT_EQ(left->item(0)->text(), "Delete");
      QTest::mouseClick(again->findChild<QWidget*>("closeButton"), Qt::LeftButton);
    });
    // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and not
    // to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::mouseClick(dialog->findChild<QWidget*>("clearUpToSelectedButton"), Qt::LeftButton);
  });
  t.w.Action("clearUndoAction")->trigger();
  EXPECT_TRUE(shownAgain);
  // The Delete can still be undone; the Cut no longer.
  EXPECT_EQ(t.w.Action("undoAction")->text(), "Undo [Delete]");
  t.w.Action("undoAction")->trigger();
  // This is the document after the Cut, not the loaded one: the released step stays applied and
  // can no longer be taken back.
  EXPECT_EQ(t.d.Samples(1), afterCut);
  EXPECT_EQ(t.w.Action("undoAction")->text(), "Undo [Nothing]");
  EXPECT_FALSE(t.w.Action("undoAction")->isEnabled());
}

// The name is fixed, so a second script in the same folder replaces the first. The stream is
// closed within its statement, so the robot finds the whole text.
std::string WriteScript(const std::filesystem::path& dir, const std::string& text) {
  const std::filesystem::path file = dir / "robot.txt";
  std::ofstream(file) << text;
  return file.string();
}

TEST(EditorRobot, RunsItsStepsWithTheMouseOnTheRealWidgets) {
  Window t;
  t.d.AddMarker(1, 3, 1.0);
  t.w.Refresh_Wave_View();
  // Kept before the script runs, because the drag changes the table this is read from.
  const std::int32_t start2 = t.d.SlideStart(2);
  EditorRobot robot(t.w, WriteScript(t.d.Root(),
                                     "# a script\n"
                                     "expect-slides 3\n"
                                     "drag-boundary 2 -0.5\n"
                                     "select-slide 3\n"
                                     "add-marker auto 0.25\n"
                                     "cursor-at-slide-start 2\n"));
  ASSERT_TRUE(robot.Ok());
  robot.Start();
  // Start only sets the steps going; they run from the event loop, which this wait keeps turning.
  QTRY_VERIFY_WITH_TIMEOUT(robot.Finished(), 30000);
  // Needed besides Finished, which also becomes true when a step fails.
  EXPECT_FALSE(robot.Failed());
  // The mouse places to the pixel: within 2 ms of what was asked.
  EXPECT_NEAR(t.d.SlideStart(2), start2 - 4000, 16);
  ASSERT_EQ(t.w.Strip().MarkerCount(), 2);
  // The new marker is number 1 although it was added last: 0.25 s into slide 3 comes before the
  // one at 1.0 s, so the numbers follow position. Kind 2 is what "auto" gives.
  EXPECT_EQ(t.w.Strip().Marker(1).Kind, 2);
  EXPECT_NEAR(t.w.Strip().Marker(1).Position, t.d.SlideStart(3) + 2000, 16);
  EXPECT_EQ(t.w.View().CursorPos, t.d.SlideStart(2));
  EXPECT_EQ(t.w.View().CurrentSlide, 2);
  EXPECT_EQ(t.w.View().ViewLength(), t.w.View().N()) << "the whole document shown again";
  plx::qttest::SaveScreenshot(t.w, "audio_editor_robot");
}

TEST(EditorRobot, AStepThatFailsEndsTheScriptAndAScriptNotUnderstoodIsRefused) {
  Window t;
  // The document has three slides, so the first step fails, and the second would show itself by
  // changing the current slide.
  EditorRobot robot(t.w, WriteScript(t.d.Root(), "expect-slides 5\nselect-slide 2\n"));
  ASSERT_TRUE(robot.Ok());
  robot.Start();
  QTRY_VERIFY_WITH_TIMEOUT(robot.Finished(), 30000);
  EXPECT_TRUE(robot.Failed());
  EXPECT_EQ(t.w.View().CurrentSlide, 1) << "the step after the failure never ran";
  EditorRobot bad(t.w, WriteScript(t.d.Root(), "fly-away 3\n"));
  // A refusal is known right after construction, without Start. The unknown word and the file that
  // does not exist are reported in the same way.
  EXPECT_FALSE(bad.Ok());
  EditorRobot missing(t.w, (t.d.Root() / "none.txt").string());
  EXPECT_FALSE(missing.Ok());
}

}  // namespace
}  // namespace audio::editor
