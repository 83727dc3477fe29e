// ".swf" logos and photos in a real Flash view (WebEngine with Ruffle) on an
// Xvfb display of its own: the previews play the movies in place of the
// picture box. Skips, saying why, without Xvfb, WebEngine or Ruffle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QScreen>
#include <QTest>

#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/library/tests/fixtures.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "swfwriter/standin/standin_movie.h"

namespace authoring::library::testing {
namespace {

// Initialised before main runs, and so before WebEngine starts and reads the variable. Chromium
// refuses to start as root with its sandbox on. The final 0 keeps a value already set in the
// environment.
const bool kSandboxOffForRoot = [] {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  return true;
}();

// An upper limit for each wait, in milliseconds; qWaitFor returns as soon as its condition holds.
constexpr int kLoadMs = 120000;

// Writes a movie of one frame that is nothing but its background colour, so a single pixel tells
// whether it plays. A failed ASSERT leaves only this helper, and the calling test goes on.
void Movie(const fs::path& file, int w, int h, unsigned colour) {
  rendivex::StandInMovie movie{.width = w, .height = h, .frameRate = 12, .backgroundColor = colour};
  movie.frames = {{"", "stop();"}};
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(rendivex::WriteStandInMovie(file, movie));
}

// The colour at the middle of a widget as the screen shows it.
QColor Middle(QWidget* w) {
  // Reads the screen itself, so the widget must be visible and not covered by another window.
  const QPoint centre = w->mapToGlobal(w->rect().center());
  const QPixmap shot = w->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1);
  return shot.toImage().pixelColor(0, 0);
}

// Allows each channel to differ by up to 23: for 0x33, which is 51, values from 28 to 74 pass.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

TEST(LibraryFlash, MovieLogoAndPhotoShowInTheFlashView) {
  std::string why = plx::qttest::XvfbUnavailableReason();
  if (why.empty() && !plx::FlashView::Available())
    why = plx::FlashView::WhyUnavailable().toStdString();
  if (!why.empty()) GTEST_SKIP() << why;
  World w;
  Movie(w.logos / "brand.swf", 334, 174, 0x3366CC);
  fs::create_directories(w.presenters / "Ann");
  // The upper-case extension checks that a movie is recognised whatever the case of its suffix.
  Movie(w.presenters / "Ann" / "clip.SWF", 73, 85, 0xCC3300);
  ASSERT_TRUE(ppt::WritePresenterCard(w.presenters / "Ann" / "PresenterInfo.xml",
                                 {"Ann Lee", "", "", "", "1", "clip.SWF", "AAAAAAAAAAAA"}));
  LibraryOptionsDialog d(w.services, {w.logos, w.presenters, w.playlists}, nullptr);
  d.show();
  auto* logo = d.LogoPreview()->findChild<plx::FlashView*>();
  ASSERT_NE(logo, nullptr);
  bool loaded = false;
  std::string failed;
  QObject::connect(logo, &plx::FlashView::Loaded, [&] { loaded = true; });
  QObject::connect(logo, &plx::FlashView::Failed,
                   [&](const QString& f) { failed = f.toStdString(); });
  // Called after the handlers are connected, so that they hear the outcome of the load it starts.
  d.Refresh();
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded || !failed.empty(); }, kLoadMs));
  ASSERT_TRUE(failed.empty()) << failed;
  // Loaded does not mean painted, so the colour is polled until it appears.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Near(Middle(logo), QColor(0x33, 0x66, 0xCC)); }, kLoadMs))
      << Middle(logo).name().toStdString();
  plx::qttest::SaveScreenshot(d, "library_options_flash_logo");

  d.Frame()->SwitchPage(1);
  auto* photo = d.PresenterPreview()->findChild<plx::FlashView*>();
  ASSERT_NE(photo, nullptr);
  EXPECT_TRUE(d.PresenterPreview()->ShowsMovie());
  // No signal is awaited for the photo; polling its colour covers both loading and painting.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Near(Middle(photo), QColor(0xCC, 0x33, 0x00)); }, kLoadMs))
      << Middle(photo).name().toStdString();
  plx::qttest::SaveScreenshot(d, "library_options_flash_photo");
}

}  // namespace
}  // namespace authoring::library::testing
