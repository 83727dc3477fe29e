// Library and Options from the desktop menu: every page through its widgets,
// the choices stored on OK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/library/qt/tests/host_world.h"
#include "platform/base/names.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::library::testing {
namespace {

using plx::qttest::AnswerModalOf;

// Fills the library with a logo, a presenter card and a playlist before the window exists, so that
// the pages have something to show. The dialog is then opened from the menu, changed through its
// widgets and closed with OK, and the stored settings are compared.
TEST(LibraryDialog, FromTheDesktopMenuEveryPageThroughItsWidgets) {
  HostWorld w;
  RegisterLibraryOptionsDialog(w.host);
  WriteFile(w.paths.logos / "brand.png", FourColourPng(40, 20));
  AddCard(w.paths.presenters, "Ann Lee",
          {"Ann Lee", "Chief", "ann@x.org", "Bio", "1", "a.png", "AAAAAAAAAAAA"},
          FourColourPng(20, 30));
  WriteFile(w.paths.playlists / "Jazz" / "playlist.xml", "");
  // The block releases the application that wrote the deck before the window opens the file.
  const fs::path deck = w.dir.path() / "deck.pptx";
  {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder(*app).Slide().Build()->SaveAs(deck);
  }
  desktop::MainWindow window(w.host);
  window.show();
  ASSERT_TRUE(window.Open(deck));
  bool seen = false;
  // Set up before the menu command is triggered, because the trigger returns only when the dialog
  // has closed.
  AnswerModalOf<LibraryOptionsDialog>([&](LibraryOptionsDialog* d) {
    seen = true;
    EXPECT_EQ(d->windowTitle(), "Library and Options");
    for (int p = 0; p < 5; ++p) {
      QTest::mouseClick(d->Frame()->PageButton(p), Qt::LeftButton);
      EXPECT_EQ(d->Model().CurrentPage(), p);
      plx::qttest::SaveScreenshot(*d, "library_options_page" + std::to_string(p));
    }
    auto* fps = d->findChild<QLineEdit*>("frameRateBox");
    // With the old text selected, the typed characters replace it and are not added to it.
    fps->selectAll();
    QTest::keyClicks(fps, "123");  // two characters typed at most
    EXPECT_EQ(fps->text(), "12");
    auto* duration = d->findChild<QLineEdit*>("durationBox");
    duration->selectAll();
    // The box refuses the minus sign, so typing -3 leaves 3.
    QTest::keyClicks(duration, "-3");
    EXPECT_EQ(duration->text(), "3");
    // The loop ended on page 4. Going back to page 3 lets the stored last page be told from the
    // last one visited there.
    QTest::mouseClick(d->Frame()->PageButton(3), Qt::LeftButton);
    // Custom delivery is what makes the bit rate list usable.
    d->findChild<QRadioButton*>("customDeliveryOption")->click();
    EXPECT_TRUE(d->findChild<QComboBox*>("bitRateList")->isEnabled());
    d->findChild<QRadioButton*>("losslessOption")->click();
    QTest::mouseClick(d->findChild<QPushButton*>("okButton"), Qt::LeftButton);
  });
  window.CommandAction("&Options...")->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.Opt("LastOptionsPage"), "3");
  EXPECT_EQ(w.Opt("DefaultFrameRate"), "12");
  EXPECT_EQ(w.Opt("Silent duration"), "3");
  EXPECT_EQ(w.Opt("DeliveryType"), "3");
  // The chosen lossless option is stored as -1, not as 1.
  EXPECT_EQ(w.Opt("ImgNoLoss"), "-1");
  // Nothing in the dialog picked a playlist; Jazz is the single one in the library.
  EXPECT_EQ(w.Opt("LastEditedPlaylist"), "Jazz");
  EXPECT_EQ(w.settings.GetSetting(plx::names::kApp, "Playlists", "Jazz"), "1");
}

}  // namespace
}  // namespace authoring::library::testing
