// The Flash view's first start of WebEngine as the program meets it: nothing
// set beforehand (no sandbox setting, no helper path; this binary, unlike the
// other WebEngine tests, switches nothing off itself). Run as root, the movie
// still plays and a trace line says the sandbox is off; the installed helper's
// folder gains nothing, since the helper's folders are the user's. On an Xvfb
// display of its own; skips, saying why, without Xvfb, WebEngine or Ruffle.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "platform/ui/qt/flash/webengine_start.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "swfwriter/standin/standin_movie.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    names.insert(e.path().filename().string());
  return names;
}

TEST(WebEngineFirstStart, AMoviePlaysAsRootAndNothingIsWrittenBesideTheInstalledHelper) {
  std::string why = plx::qttest::XvfbUnavailableReason();
  if (why.empty() && !plx::FlashView::Available())
    why = plx::FlashView::WhyUnavailable().toStdString();
  if (!why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(std::getenv("QTWEBENGINE_DISABLE_SANDBOX"), nullptr) << "this test sets nothing";
  ASSERT_EQ(std::getenv("QTWEBENGINEPROCESS_PATH"), nullptr);

  plx::TempDir dir("webengine-first-start");
  setenv("XDG_CACHE_HOME", (dir.path() / "cache").c_str(), 1);
  const fs::path installed = plx::CurrentWebEngineFacts().installedHelper.parent_path();
  const std::set<std::string> before = Entries(installed);

  std::mutex mutex;
  std::vector<std::string> lines;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) {
    std::lock_guard lock(mutex);
    lines.emplace_back(fields);
  });

  const fs::path movie = dir.path() / "movie" / "blue.swf";
  fs::create_directories(movie.parent_path());
  rendivex::StandInMovie m{
      .width = 160, .height = 120, .frameRate = 12, .backgroundColor = 0x2244AA};
  m.frames = {{"", "stop();"}};
  ASSERT_TRUE(rendivex::WriteStandInMovie(movie, m));

  plx::FlashView view;
  view.resize(320, 240);
  view.show();
  QSignalSpy loaded(&view, &plx::FlashView::Loaded);
  QSignalSpy failed(&view, &plx::FlashView::Failed);
  view.Load(movie);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !loaded.isEmpty() || !failed.isEmpty(); }, 120000));
  EXPECT_EQ(loaded.size(), 1);
  EXPECT_TRUE(failed.isEmpty()) << (failed.isEmpty()
                                        ? ""
                                        : failed.first().first().toString().toStdString());
  plx::qttest::SaveScreenshot(view, "webengine_first_start_playing");

  EXPECT_EQ(Entries(installed), before) << "the installed helper's folder " << installed;
  if (::geteuid() == 0) {
    std::lock_guard lock(mutex);
    bool told = false;
    for (const std::string& l : lines)
      told |= l.find("Chromium's sandbox is off") != std::string::npos;
    EXPECT_TRUE(told) << "no trace line says the sandbox is off";
  }
  plx::SetTraceTap({});
}

}  // namespace
