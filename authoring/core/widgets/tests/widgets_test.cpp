/*
 * Checks the shared widget helpers by their results: rectangles for the fitting and placing
 * functions, sampled pixels for what gets painted, and widget state for the progress window.
 * Pictures of one solid colour make a single pixel enough to tell picture from surroundings. The
 * combo and banner tests look for colour or brightness instead of exact glyphs, so they don't
 * depend on the font in use.
 */
#include "authoring/core/widgets/widgets.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QTest>

#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring {
namespace {

TEST(FitPictureRect, KeepsTheAspectAndCentres) {
  // The first row has aspect 2 in a square box: the width fills 100, the height becomes 50, and
  // the 50 left over is split into 25 above and below. The third row shows that a small picture is
  // enlarged here, from 50 to 100.
  struct Case {
    QSizeF picture, box;
    QRectF fitted;
  } cases[] = {
      {{200, 100}, {100, 100}, {0, 25, 100, 50}},
      {{100, 200}, {100, 100}, {25, 0, 50, 100}},
      {{50, 50}, {200, 100}, {50, 0, 100, 100}},
      {{100, 0}, {100, 100}, {}},  // a picture of no height paints nothing
      {{100, 100}, {0, 100}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitPictureRect(c.picture, c.box), c.fitted);
}

QPixmap Solid(QSize size, QColor colour) {
  QPixmap p(size);
  p.fill(colour);
  return p;
}

TEST(PictureFitting, DrawsWhereTheGeometrySays) {
  // The 40 x 20 picture grows to 100 x 50 and covers y from 25 to 75, so the pixel at y 50 is red
  // and the one at y 10 stays transparent.
  const QImage fitted = FitPictureToBox(Solid({40, 20}, Qt::red), {100, 100}).toImage();
  EXPECT_EQ(fitted.pixelColor(50, 50), QColor(Qt::red));
  EXPECT_EQ(fitted.pixelColor(50, 10).alpha(), 0) << "cleared above the picture";

  QPixmap target = Solid({100, 100}, Qt::blue);
  // Kept at 20 x 20, the picture covers 40 to 60 both ways; x 30 lies outside it and would turn
  // green if it were enlarged to fill the target.
  PaintPictureFitted(Solid({20, 20}, Qt::green), target);  // never enlarged
  const QImage t = target.toImage();
  EXPECT_EQ(t.pixelColor(50, 50), QColor(Qt::green));
  EXPECT_EQ(t.pixelColor(30, 50), QColor(Qt::blue)) << "the target's drawing stays around it";

  EXPECT_EQ(StretchPicture(Solid({3, 7}, Qt::red), {30, 10}).size(), QSize(30, 10));
}

TEST(ComboColours, ItemsShowTheirColourOnScreen) {
  QComboBox combo;
  combo.addItems({"Default", "Tradeshow loop"});
  ColourComboItem(combo, 1, QColor(200, 0, 0));
  // A highlighted row is drawn in the selection's colours, which could hide the item's own.
  combo.setCurrentIndex(0);  // the coloured item not highlighted
  combo.resize(200, 30);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.showPopup();
  // The list opens in a top-level window of its own, so that window is awaited and grabbed, not
  // the combo.
  QWidget* popup = combo.view()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  // The popup painted with its coloured item (a generous deadline).
  QImage shot;
  bool red = false;
  (void)QTest::qWaitFor(
      [&] {
        shot = popup->grab().toImage();
        for (int y = 0; y < shot.height() && !red; ++y)
          for (int x = 0; x < shot.width() && !red; ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Text edges are blended with the background, so a range around the red is accepted
            // rather than exactly 200, 0, 0.
            red = c.red() > 150 && c.green() < 80 && c.blue() < 80;
          }
        return red;
      },
      60000);
  EXPECT_TRUE(red) << "the second item is drawn in its colour";
  plx::qttest::SaveScreenshot(*popup, "combo_colours");
  combo.hidePopup();
}

TEST(ProgressWindow, ShowsWhatTheWorkReportsAndCancelsWhenClosed) {
  ProgressWindow w;
  w.show();
  // Work reports through the sink interface, so the calls go through that base and reach the
  // window by its overrides.
  plx::ProgressSink& sink = w;
  sink.SetText("lblMsg", "Initializing...");
  sink.SetMax("ProgressBar", 30);
  sink.SetValue("ProgressBar", 10);
  sink.DoEvents();
  EXPECT_EQ(w.windowTitle(), "Initializing");
  EXPECT_EQ(w.Message()->text(), "Initializing...");
  EXPECT_EQ(w.Bar()->maximum(), 30);
  EXPECT_EQ(w.Bar()->value(), 10);
  // Both numbers exceed what an int holds, so only their proportion can survive: 2.5 of 5 thousand
  // million must still show as half.
  sink.SetMax("ProgressBar", 5'000'000'000LL);
  sink.SetValue("ProgressBar", 2'500'000'000LL);
  EXPECT_NEAR(double(w.Bar()->value()) / w.Bar()->maximum(), 0.5, 0.01);
  plx::qttest::SaveScreenshot(w, "progress");
  EXPECT_FALSE(sink.Cancelled());
  // Escape ends in the dialog's reject, which is where the cancel is raised.
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_TRUE(sink.Cancelled());
}

TEST(WizardBanner, ShowsItsVariablesAndHidesTheStepWhenTold) {
  WizardBanner small(WizardBanner::Size::kSmall), large(WizardBanner::Size::kLarge);
  EXPECT_EQ(small.size(), QSize(365, 121));
  EXPECT_EQ(large.size(), QSize(469, 121));
  small.SetVariable("vTitle", "Flash Movie Wizard");
  small.SetVariable("vInstructions", "Choose the movie to insert.");
  small.SetVariable("vSTEPs", "1 of 3");
  const QImage withStep = small.grab().toImage();
  plx::qttest::SaveScreenshot(small, "banner");
  small.SetVariable("hideSteps", "1");
  const QImage without = small.grab().toImage();
  // The step's corner differs once the step is hidden; the title's does not.
  auto corner = [](const QImage& im, QRect r) {
    int light = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) light += im.pixelColor(x, y).lightness() > 200;
    return light;
  };
  EXPECT_GT(corner(withStep, QRect(280, 15, 70, 22)), 0);
  EXPECT_EQ(corner(without, QRect(280, 15, 70, 22)), 0);
  EXPECT_GT(corner(without, QRect(14, 15, 100, 22)), 0);
}

TEST(VisiblePlace, BringsLostWindowsBack) {
  const QRect fallback(10, 10, 300, 200);
  EXPECT_EQ(VisiblePlace({50, 60, 300, 200}, fallback), QRect(50, 60, 300, 200));
  EXPECT_EQ(VisiblePlace({50, 60, 0, 200}, fallback), fallback);
  // The size is large enough to keep, so the window is moved onto a screen instead of being
  // replaced by the fallback.
  const QRect lost = VisiblePlace({90000, 90000, 300, 200}, fallback);
  EXPECT_EQ(lost.size(), QSize(300, 200));
  EXPECT_LT(lost.left(), 5000);
}

}  // namespace
}  // namespace authoring
