// The slide view's Flash controls in a real Flash view (WebEngine with
// Ruffle) on an Xvfb display of its own: the control's movie plays over its
// box. Skips, saying why, without Xvfb, WebEngine or Ruffle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QScreen>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"
#include "swfwriter/standin/standin_movie.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Runs during static initialization, before main can start Qt, because Chromium refuses to run as
// root with its sandbox on. The last argument 0 keeps a value the environment already has.
const bool kSandboxOffForRoot = [] {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  return true;
}();

// Reads the pixel from the screen instead of rendering the widget, so it is the colour really on
// display, including whatever lies over the widget's centre.
QColor Middle(QWidget* w) {
  const QPoint centre = w->mapToGlobal(w->rect().center());
  const QPixmap shot = w->screen()->grabWindow(0, centre.x(), centre.y(), 1, 1);
  return shot.toImage().pixelColor(0, 0);
}

TEST(DesktopFlash, AControlsMoviePlaysOverItsBox) {
  std::string why = plx::qttest::XvfbUnavailableReason();
  // Asked only when Xvfb is there, so the skip names the first thing lacking.
  if (why.empty() && !plx::FlashView::Available())
    why = plx::FlashView::WhyUnavailable().toStdString();
  if (!why.empty()) GTEST_SKIP() << why;
  authoring::testing::AuthorWorld world("desktop-flash");
  // The host's folder functions below hold dir by reference, so world has to be declared before
  // host and outlive it.
  auto& [dir, settings, prompter] = world;
  const fs::path movie = dir.path() / "movies" / "green.swf";
  fs::create_directories(movie.parent_path());
  // One frame that stops at once: the background stays a steady 0x22AA44 for as long as the test
  // looks.
  rendivex::StandInMovie m{
      .width = 320, .height = 240, .frameRate = 12, .backgroundColor = 0x22AA44};
  m.frames = {{"", "stop();"}};
  ASSERT_TRUE(rendivex::WriteStandInMovie(movie, m));

  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  host.settings = &settings;
  host.prompter = &prompter;
  host.library.settings = &settings;
  host.library.addInFolder = [&] { return dir.path() / "addin"; };
  host.library.userRoot = [&] { return dir.path() / "user"; };
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto deck = ppt::PresentationBuilder(*app).Slide().Build();
  auto control = deck->Slides()(1)->Shapes().AddOLEObject(200, 150, 320, 240,
                                                          "ShockwaveFlash.ShockwaveFlash.1");
  // Set before SaveAs, since the window reads the deck from the file and not from this object.
  control->OLEFormat().Object["Movie"] = movie.string();
  deck->SaveAs(dir.path() / "deck.pptx");

  MainWindow w(host);
  w.resize(1000, 760);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // Taken before Open adds the Flash view, so the comparison at the end notices a native window
  // replaced on the way.
  const WId window = w.winId();
  ASSERT_TRUE(w.Open(dir.path() / "deck.pptx"));
  ASSERT_EQ(w.SlidePane()->MovieFrames().size(), 1u);
  QWidget* frame = w.SlidePane()->MovieFrames().begin()->second;
  // Null when the box shows only the frame naming the movie, which fails here and not after the
  // long wait below.
  auto* view = frame->findChild<plx::FlashView*>("FlashMovieView");
  ASSERT_NE(view, nullptr);
  const QColor green(0x22, 0xAA, 0x44);
  // Each channel may be off by up to 23: red 11 to 57, green 147 to 193, blue 45 to 91. The naming
  // frame's grey (216 in each) is outside all three.
  auto near = [&] {
    const QColor c = Middle(frame);
    return std::abs(c.red() - green.red()) < 24 && std::abs(c.green() - green.green()) < 24 &&
           std::abs(c.blue() - green.blue()) < 24;
  };
  // Returns as soon as the colour matches; the two minutes are only the limit for a slow start.
  EXPECT_TRUE(QTest::qWaitFor(near, 120000)) << Middle(frame).name().toStdString();
  // The window was ready for the movie: it was not made anew (which loses
  // the place the window manager gave it).
  EXPECT_EQ(w.winId(), window);
  plx::qttest::SaveScreenshot(w, "desktop_flash_control_playing");
}

}  // namespace
}  // namespace desktop
