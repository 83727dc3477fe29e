/*
 * Exercises the page frame and the grid helper as a user and a table would: clicks on page
 * buttons, scroll positions, and model indexes with roles. The first test follows one frame
 * through a chain of switches, so its signal count depends on the order of the clicks. The
 * scrolling test grabs the bar's pixels and compares thumb and track at both ends of the range.
 * The last one asks FillNos about an empty model, so the answers can't come from the model's data.
 */
#include "authoring/core/widgets/paged_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>

#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring {
namespace {

TEST(PagedFrame, ButtonsSwitchPagesAndOnlyTheShownOneIsChecked) {
  PagedFrame frame;
  std::vector<QPushButton*> focus;
  // Fills the frame to its limit of five pages. Page 4 alone asks to scroll, and each page names a
  // button inside its own content as the one to take the focus.
  for (int i = 0; i < 5; ++i) {
    auto* content = new QWidget;
    focus.push_back(new QPushButton("Add...", content));
    frame.AddPage({QString("Page %1").arg(i), "HEADER", "One line.", i == 4, focus.back()},
                  content);
  }
  frame.resize(700, 420);
  frame.show();
  // The spy is attached before the first switch, so it counts that one (no page to 0) and the
  // click on button 2 (0 to 2). The repeated click must leave the count at two.
  QSignalSpy spy(&frame, &PagedFrame::PageSwitched);
  frame.SwitchPage(0);
  QTest::mouseClick(frame.PageButton(2), Qt::LeftButton);
  EXPECT_EQ(frame.CurrentPage(), 2);
  EXPECT_TRUE(frame.PageButton(2)->isChecked());
  EXPECT_FALSE(frame.PageButton(0)->isChecked());
  EXPECT_TRUE(frame.Page(2)->isVisible());
  EXPECT_FALSE(frame.Page(0)->isVisible());
  // A widget has the focus only in an active window, so the check gives way where the platform did
  // not activate the frame.
  EXPECT_TRUE(focus[2]->hasFocus() || !frame.isActiveWindow());
  QTest::mouseClick(frame.PageButton(2), Qt::LeftButton);  // the page shown: nothing
  EXPECT_EQ(spy.count(), 2);
  EXPECT_NE(frame.ScrollArea(4), nullptr);
  EXPECT_EQ(frame.ScrollArea(3), nullptr);
  frame.SwitchPage(7);  // no page: nothing shown, no button checked
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(frame.PageButton(i)->isChecked());
  // Page 0 was shown earlier; clicking it after the index that is no page proves that the empty
  // state does not block the next switch.
  QTest::mouseClick(frame.PageButton(0), Qt::LeftButton);
  EXPECT_EQ(frame.CurrentPage(), 0);
  plx::qttest::SaveScreenshot(frame, "paged_frame");
}

// A scrolling page's bar shows where the view is: its thumb stands out
// darker than the track and sits at the top while the page's top is shown,
// at the bottom once scrolled down.
TEST(PagedFrame, AScrollingPagesThumbIsDarkerThanItsTrackAndFollowsTheView) {
  PagedFrame frame;
  auto* content = new QWidget;
  auto* tall = new QVBoxLayout(content);
  for (int i = 0; i < 40; ++i) tall->addWidget(new QLabel(QString("Line %1").arg(i), content));
  frame.AddPage({"Long", "LONG", "A page taller than its view.", true, nullptr}, content);
  frame.resize(700, 420);
  frame.show();
  frame.SwitchPage(0);
  // The scroll range is known once the layout has run, so pending events are handled before the
  // bar's maximum is read.
  QApplication::processEvents();
  QScrollBar* bar = frame.ScrollArea(0)->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // Returns where a part of the bar lies and how light its middle pixel is. The style option is
  // filled by hand because the bar's own initStyleOption is protected; it must match the bar's
  // current range and value, or the style would report the part in the wrong place.
  auto lightness = [&](QStyle::SubControl part) {
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect r = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    const QImage shot = bar->grab().toImage();
    return std::pair{r, shot.pixelColor(r.center()).lightness()};
  };
  for (int value : {bar->minimum(), bar->maximum()}) {
    bar->setValue(value);
    QApplication::processEvents();
    const auto [thumb, thumbLight] = lightness(QStyle::SC_ScrollBarSlider);
    // At the minimum no track is left above the thumb, so the part below is sampled; at the
    // maximum it is the other way round.
    const auto [track, trackLight] = lightness(
        value == bar->minimum() ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
    // Lightness runs from 0 to 255; the margin of 20 asks for a visible difference, not just a
    // smaller number.
    EXPECT_LT(thumbLight + 20, trackLight) << "value " << value;
    if (value == bar->minimum())
      EXPECT_LT(thumb.center().y(), track.center().y());
    else
      EXPECT_GT(thumb.center().y(), track.center().y());
  }
  bar->setValue(bar->minimum());
  plx::qttest::SaveScreenshot(frame, "paged_frame_scrolling_page");
}

TEST(PagedFrame, FillNosNumbersAndBands) {
  QStandardItemModel model(3, 2);
  EXPECT_EQ(FillNos(model.index(0, 0), Qt::DisplayRole).toInt(), 1);
  EXPECT_EQ(FillNos(model.index(2, 0), Qt::DisplayRole).toInt(), 3);
  // Model rows count from 0 and the bands from 1: model row 0 is row 1, odd and white, and model
  // row 1 is row 2, even and grey.
  EXPECT_EQ(FillNos(model.index(0, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xFFFFFF));
  EXPECT_EQ(FillNos(model.index(1, 1), Qt::BackgroundRole).value<QColor>(), QColor(0xE9E9E9));
  EXPECT_FALSE(FillNos(model.index(1, 1), Qt::DisplayRole).isValid());
}

}  // namespace
}  // namespace authoring
