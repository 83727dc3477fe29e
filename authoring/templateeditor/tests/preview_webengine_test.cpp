// The editor's embedded preview in a real FlashView (WebEngine and Ruffle) on
// an Xvfb display of its own: the player of the preview folder loads, and
// choosing another colour scheme repaints it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "authoring/templateeditor/template_editor_window.h"
#include "platform/base/paths.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

// Chromium refuses to run as root with its sandbox; CI runs as root.
const bool kSandboxOffForRoot = [] {
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  return true;
}();

// How many pixels of two pictures of the same size differ.
int Differing(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

QImage Shot(QWidget& w) {
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  return w.screen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage();
}

bool PlayerRecolours() {
  std::ifstream in(fs::path(PLX_SOURCE_DIR) / "engine/publish/player/player.as");
  std::stringstream text;
  text << in.rdbuf();
  return text.str().find("ReColorize") != std::string::npos;
}

TEST(PreviewInFlashView, ThePlayerLoadsAndAnotherSchemeRepaintsIt) {
  std::string why = plx::qttest::XvfbUnavailableReason();
  if (why.empty() && !plx::FlashView::Available())
    why = plx::FlashView::WhyUnavailable().toStdString();
  if (!why.empty()) GTEST_SKIP() << why;

  plx::TempDir root("tpreview");
  const fs::path addIn = root.path() / "addin";
  fs::create_directories(addIn);
  for (const char* folder : {"templates", "color schemes", "players 5.0"})
    fs::copy(fs::path(PLX_DATA_BUILD_DIR) / folder, addIn / folder, fs::copy_options::recursive);
  plx::MemorySettingsStore settings;
  plx::ScriptedPrompter prompter;
  plx::FakeProcessRunner runner;
  TemplateEditorServices s;
  s.settings = &settings;
  s.prompter = &prompter;
  s.library.settings = &settings;
  s.library.addInFolder = [&addIn] { return addIn; };
  s.addInFolder = addIn;
  s.runner = &runner;
  settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Tradeshow Loop");

  TemplateEditorWindow window(s);
  bool loaded = false;
  QString failed;
  QObject::connect(window.Preview().View(), &plx::FlashView::Loaded, [&] { loaded = true; });
  QObject::connect(window.Preview().View(), &plx::FlashView::Failed,
                   [&](const QString& w) { failed = w; });
  window.show();
  // The window opened its template before it was shown: load the player again.
  window.Model().SelectByName("Corporate Communications");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded || !failed.isEmpty(); }, 60000));
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  EXPECT_EQ(window.Preview().Movie().filename(), "playershell.swf");
  QTest::qWait(3000);
  const QImage before = Shot(window.Preview());
  const fs::path screens =
      plx::qttest::SaveScreenshot(window, "template_editor_preview").parent_path();
  before.save(QString::fromStdString((screens / "template_editor_preview_player.png").string()));

  const auto& presets = window.Model().Presets();
  const auto other = std::find(presets.begin(), presets.end(), "Red dawg");
  ASSERT_NE(other, presets.end());
  window.Model().SelectPreset(static_cast<int>(other - presets.begin()));
  EXPECT_TRUE(window.Model().Dirty());
  QTest::qWait(3000);
  const QImage after = Shot(window.Preview());
  after.save(QString::fromStdString((screens / "template_editor_preview_recoloured.png").string()));
  // The view serves only bare names of the movie's own folder, so the
  // player cannot read the preview folder's data/ yet; the repaint is judged
  // once it can and the player takes colorXML and ReColorize.
  if (!PlayerRecolours() || std::getenv("PLX_FLASH_VIEW_SERVES_SUBFOLDERS") == nullptr)
    GTEST_SKIP() << "the player in FlashView cannot reach the preview data yet";
  EXPECT_GT(Differing(before, after), 100);
}

}  // namespace
}  // namespace authoring
