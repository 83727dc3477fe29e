// The wizards' Qt frame bound to its model, offscreen.
#include "authoring/wizards/qt/wizard_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::wizards {
namespace {

namespace fs = std::filesystem;

// Writes three bytes, the signature that opens an uncompressed SWF file. The stream is a
// temporary, so it is closed and its text on disk before the path is returned.
fs::path HeaderMovie() {
  const fs::path movie = fs::path(::testing::TempDir()) / "wizard_dialog_header.swf";
  std::ofstream(movie) << "FWS";
  return movie;
}

// Pages count from 0, so lastPage 2 means three pages, while the step text counts from 1: page 0
// reads "1 of 3" and page 2 "3 of 3".
WizardFlow ThreePages() {
  WizardFlow flow;
  flow.lastPage = 2;
  flow.firstStepPage = 0;
  flow.header = [](int page) {
    return HeaderTexts{.title = "Frame Wizard",
                       .instructions = "Instruction " + std::to_string(page),
                       .steps = StepText(page + 1, 3)};
  };
  return flow;
}

TEST(WizardDialog, FollowsTheFrameThroughItsPages) {
  WizardFrame frame(ThreePages());
  WizardDialog d({.objectName = "TestWiz",
                  .caption = "Test Wizard",
                  .size = WizardBanner::Size::kSmall,
                  .header = {.movie = HeaderMovie(), .screenDpi = 96}});
  // The pages go in before Bind, since Bind shows the frame's current page at once and skips an
  // index that has no page yet.
  for (int i = 0; i < 3; ++i) d.AddPage(new QLabel(QString("Page %1").arg(i)));
  frame.Open(0);
  d.Bind(frame);
  // Bind connects the Back button to the frame but leaves Next to the owner; without this
  // connection the clicks below would not turn the page.
  QObject::connect(&d, &WizardDialog::NextClicked, [&] { frame.Advance(); });
  d.Finish();
  d.show();
  ASSERT_NE(d.Banner(), nullptr);
  EXPECT_EQ(d.Banner()->property("scaleMode").toString(), "NoScale");
  EXPECT_EQ(d.Banner()->Variable("vSTEPs"), "1 of 3");
  EXPECT_FALSE(d.BackButton()->isEnabled());
  EXPECT_EQ(d.palette().color(QPalette::Window), QColor(233, 233, 233));
  plx::qttest::SaveScreenshot(d, "wizard_frame_page0");
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  QTest::mouseClick(d.NextButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 2);
  EXPECT_EQ(d.NextButton()->text(), "Finish");
  EXPECT_TRUE(d.BackButton()->isEnabled());
  EXPECT_EQ(d.Banner()->Variable("vInstructions"), "Instruction 2");
  plx::qttest::SaveScreenshot(d, "wizard_frame_page2");
  QTest::mouseClick(d.BackButton(), Qt::LeftButton);
  EXPECT_EQ(d.Pages()->currentIndex(), 1);
  EXPECT_EQ(d.NextButton()->text(), "Next >");
}

TEST(WizardDialog, MissingHeaderLeavesTheAreaEmptyAndEscCancels) {
  WizardFrame frame(ThreePages());
  WizardDialog d({.objectName = "TestWiz",
                  .caption = "Test Wizard",
                  .size = WizardBanner::Size::kSmall,
                  .header = {.movie = "/nonexistent/header.swf", .screenDpi = 96}});
  // One page stands against a flow of three; the frame opens on page 0, so that one is enough.
  d.AddPage(new QLabel("Only"));
  frame.Open(0);
  d.Bind(frame);
  d.Finish();
  EXPECT_EQ(d.Banner(), nullptr);
  d.SetHeader(SinglePageHeader("x", "y"));  // nothing to set: no error
  d.show();
  plx::qttest::SaveScreenshot(d, "wizard_frame_no_header");
  // Rejected is also the result of a dialog that has not closed yet, so it takes the visibility
  // check as well to show that Esc closed it.
  QTest::keyClick(&d, Qt::Key_Escape);
  EXPECT_EQ(d.result(), QDialog::Rejected);
  EXPECT_FALSE(d.isVisible());
}

// The frame keeps the callback that Bind registered after the dialog is destroyed. The callback
// holds a QPointer, which is null by then, so Open(1) moves the frame without touching the dead
// dialog.
TEST(WizardDialog, OutlivedByItsFrame) {
  WizardFrame frame(ThreePages());
  {
    WizardDialog d({.objectName = "TestWiz", .caption = "Test Wizard"});
    d.AddPage(new QLabel("Only"));
    d.Bind(frame);
  }
  frame.Open(1);  // the dialog is gone: nothing to show
  EXPECT_EQ(frame.CurrentPage(), 1);
}

}  // namespace
}  // namespace authoring::wizards
