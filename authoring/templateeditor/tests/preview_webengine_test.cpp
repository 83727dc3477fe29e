// The editor's embedded preview in a real FlashView (WebEngine and Ruffle) on
// an Xvfb display of its own: the player of the preview folder loads, and
// choosing another colour scheme repaints it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "authoring/core/testing/author_world.h"
#include "authoring/templateeditor/qt/color_page.h"
#include "authoring/templateeditor/qt/color_schemes_dialog.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/templatemodel/color_scheme.h"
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

// The player's sidebar above its tabs (logo and presenter panels): nothing
// moves there while a slide plays, only a new scheme changes it.
QRect Sidebar(const QImage& shot) {
  return QRect(0, shot.height() / 10, shot.width() * 3 / 10, shot.height() / 6);
}

// How many pixels of the area differ between two pictures of the same size.
int Differing(const QImage& a, const QImage& b, const QRect& area) {
  if (a.size() != b.size()) return area.width() * area.height();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

QImage Shot(QWidget& w) {
  const QPoint at = w.mapToGlobal(QPoint(0, 0));
  return w.screen()->grabWindow(0, at.x(), at.y(), w.width(), w.height()).toImage();
}

// Every wait of these tests is for what the player or the window shows, with
// one deadline generous enough for a busy machine.
constexpr int kDeadlineMs = 120000;

// The view's picture once the player has drawn its sidebar and holds it:
// the sidebar the same on five grabs in a row (the slide may play on).
QImage Settled(QWidget& view) {
  QImage last = Shot(view);
  int same = 0;
  (void)QTest::qWaitFor(
      [&] {
        QImage now = Shot(view);
        same = !now.isNull() && Differing(last, now, Sidebar(now)) == 0 ? same + 1 : 0;
        last = now;
        return same >= 5;
      },
      kDeadlineMs);
  return last;
}

// Shows the Colors page, where the window's player preview stands.
void ShowColorsPage(TemplateEditorWindow& window) {
  for (int i = 0; QWidget* page = window.PageWidget(i); ++i)
    if (qobject_cast<ColorPage*>(page)) window.ShowPage(i);
}

// The editor on a copy of the build's template library, with the template
// "Tradeshow Loop" last used; skipped without Xvfb, WebEngine or Ruffle.
class PreviewInFlashView : public ::testing::Test, public ::authoring::testing::AuthorWorld {
 protected:
  PreviewInFlashView() : AuthorWorld("tpreview") {}
  void SetUp() override {
    std::string why = plx::qttest::XvfbUnavailableReason();
    if (why.empty() && !plx::FlashView::Available())
      why = plx::FlashView::WhyUnavailable().toStdString();
    if (!why.empty()) GTEST_SKIP() << why;
    fs::create_directories(addIn);
    for (const char* folder : {"templates", "color schemes", "players 5.0"})
      fs::copy(fs::path(PLX_DATA_BUILD_DIR) / folder, addIn / folder,
               fs::copy_options::recursive);
    s.settings = &settings;
    s.prompter = &prompter;
    s.library.settings = &settings;
    s.library.addInFolder = [this] { return addIn; };
    s.addInFolder = addIn;
    s.runner = &runner;
    settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Tradeshow Loop");
  }

  const fs::path addIn = dir.path() / "addin";
  plx::FakeProcessRunner runner;
  TemplateEditorServices s;
};

TEST_F(PreviewInFlashView, ThePlayerLoadsAndAnotherSchemeRepaintsIt) {
  TemplateEditorWindow window(s);
  ShowColorsPage(window);  // the player plays on the Colors page, once shown
  bool loaded = false;
  QString failed;
  QStringList slides;  // the player's "tsySlide" fscommands
  QObject::connect(window.Preview().View(), &plx::FlashView::FSCommand,
                   [&](const QString& command, const QString& args) {
                     if (command == "tsySlide") slides << args;
                   });
  QObject::connect(window.Preview().View(), &plx::FlashView::Loaded, [&] { loaded = true; });
  QObject::connect(window.Preview().View(), &plx::FlashView::Failed,
                   [&](const QString& w) { failed = w; });
  window.show();
  // The window opened its template before it was shown: load the player again.
  window.Model().SelectByName("Corporate Communications");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded || !failed.isEmpty(); }, kDeadlineMs));
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  EXPECT_EQ(window.Preview().Movie().filename(), "playershell.swf");
  // The player read the preview folder's data/ and plays its first slide.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !slides.isEmpty(); }, kDeadlineMs))
      << "the player played no slide";
  EXPECT_EQ(slides.front(), "1");
  const QImage before = Settled(window.Preview());
  const fs::path screens =
      plx::qttest::SaveScreenshot(window, "template_editor_preview").parent_path();
  before.save(QString::fromStdString((screens / "template_editor_preview_player.png").string()));

  const auto& presets = window.Model().Presets();
  const auto other = std::find(presets.begin(), presets.end(), "Red dawg");
  ASSERT_NE(other, presets.end());
  window.Model().SelectPreset(static_cast<int>(other - presets.begin()));
  EXPECT_TRUE(window.Model().Dirty());
  // The player repaints the sidebar in the new colours (the slide's own
  // progress alone changes nothing there).
  const QRect sidebar = Sidebar(before);
  QImage after;
  const bool repainted = QTest::qWaitFor(
      [&] {
        after = Shot(window.Preview());
        return Differing(before, after, sidebar) > sidebar.width() * sidebar.height() / 2;
      },
      kDeadlineMs);
  after.save(QString::fromStdString((screens / "template_editor_preview_recoloured.png").string()));
  EXPECT_TRUE(repainted) << Differing(before, after, sidebar) << " of "
                         << sidebar.width() * sidebar.height() << " sidebar pixels changed";
}

// Pixels of pure red.
int Reds(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == QColor(255, 0, 0);
  return n;
}

// Picks the entry of that text (any case) as the author does; false when none.
bool Pick(QComboBox* combo, const QString& text) {
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
      combo->setCurrentIndex(i);
      emit combo->activated(i);
      return true;
    }
  }
  return false;
}

// The colour of the frame around the player, left of it.
QColor FrameColor(QWidget* frame) { return Shot(*frame).pixelColor(3, frame->height() / 2); }

TEST_F(PreviewInFlashView, TheColorsPageAndTheSchemeDialogRepaintThePlayer) {
  TemplateEditorWindow window(s);
  auto* page = window.findChild<ColorPage*>("ColorsPage");
  ASSERT_NE(page, nullptr);
  ShowColorsPage(window);
  bool loaded = false;
  QString failed;
  int slides = 0;
  QObject::connect(
      window.Preview().View(), &plx::FlashView::FSCommand,
      [&](const QString& command, const QString&) { slides += command == "tsySlide"; });
  QObject::connect(window.Preview().View(), &plx::FlashView::Loaded, [&] { loaded = true; });
  QObject::connect(window.Preview().View(), &plx::FlashView::Failed,
                   [&](const QString& w) { failed = w; });
  window.show();
  window.Model().SelectByName("Corporate Communications");
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded || !failed.isEmpty(); }, kDeadlineMs));
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return slides > 0; }, kDeadlineMs)) << "the player played no slide";

  // Mocha bean, then charcoal: the frame takes each page colour and the
  // player repaints its sidebar.
  ASSERT_TRUE(Pick(page->Presets(), "mocha bean"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return FrameColor(page->Background()) == QColor(0xcf, 0xc6, 0xb4); }, kDeadlineMs));
  const QImage mocha = Settled(window.Preview());
  ASSERT_TRUE(Pick(page->Presets(), "charcoal"));
  EXPECT_TRUE(window.Model().Dirty());
  const QRect sidebar = Sidebar(mocha);
  QImage charcoal;
  const bool repainted = QTest::qWaitFor(
      [&] {
        charcoal = Shot(window.Preview());
        return Differing(mocha, charcoal, sidebar) > sidebar.width() * sidebar.height() / 2;
      },
      kDeadlineMs);
  EXPECT_TRUE(repainted) << Differing(mocha, charcoal, sidebar) << " sidebar pixels changed";
  EXPECT_EQ(FrameColor(page->Background()), QColor(0x6c, 0x6c, 0x6c));
  const fs::path screens =
      plx::qttest::SaveScreenshot(window, "template_editor_colors_charcoal").parent_path();

  // The scheme dialog's own player: a panel edit reaches the movie.
  ColorSchemeDialogServices ds;
  ds.settings = &settings;
  ds.prompter = &prompter;
  ds.library = s.library;
  ColorSchemesDialog::Options options;
  options.schemeXML = window.Model().ShownSchemeXML();
  // Under Xvfb a second player does not start while the editor's plays on
  // screen: the editor steps aside for this check.
  window.hide();
  ColorSchemesDialog dialog(ds, options, &window);
  int dialogSlides = 0;
  QObject::connect(
      dialog.Preview()->View(), &plx::FlashView::FSCommand,
      [&](const QString& command, const QString&) { dialogSlides += command == "tsySlide"; });
  bool dialogLoaded = false;
  QString dialogFailed;
  QObject::connect(dialog.Preview()->View(), &plx::FlashView::Loaded, [&] { dialogLoaded = true; });
  QObject::connect(dialog.Preview()->View(), &plx::FlashView::Failed,
                   [&](const QString& w) { dialogFailed = w; });
  dialog.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogLoaded || !dialogFailed.isEmpty(); }, kDeadlineMs));
  ASSERT_TRUE(dialogFailed.isEmpty()) << dialogFailed.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogSlides > 0; }, kDeadlineMs))
      << "the dialog's player played no slide";
  const QImage before = Settled(*dialog.Preview());
  dialog.Panel()->pickColor = [](const QColor&, const QString&) {
    return std::optional<QColor>(QColor(0xff, 0x00, 0x00));
  };
  dialog.Panel()->Swatch("backgroundColor1")->click();
  // The movie's variable, asked again each time its last answer came.
  QString held;
  bool asking = false;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!asking) {
          asking = true;
          dialog.Preview()->View()->GetVariable("colorXML", [&](QString v) {
            held = v;
            asking = false;
          });
        }
        return ReadColorScheme(held.toStdString()).Get("backgroundColor1") == "0xff0000";
      },
      kDeadlineMs))
      << held.toStdString();
  // The player paints with the red now.
  QImage after;
  const bool edited = QTest::qWaitFor(
      [&] {
        after = Shot(*dialog.Preview());
        return Reds(after) > Reds(before) + 200;
      },
      kDeadlineMs);
  EXPECT_TRUE(edited) << Reds(before) << " red pixels before, " << Reds(after) << " after";
  after.save(QString::fromStdString((screens / "color_schemes_dialog_player.png").string()));
  dialog.reject();
}

// Where the window is on the screen (its native window's place, as the X
// server has it).
QPoint OnScreen(QWidget& w) { return w.mapToGlobal(QPoint(0, 0)); }

// The player's view has its web page (the first one a window gets makes the
// window anew).
bool HasPage(PreviewPane& pane) {
  const QList<QWidget*> children = pane.View()->findChildren<QWidget*>();
  return std::any_of(children.begin(), children.end(),
                     [](QWidget* w) { return w->inherits("QWebEngineView"); });
}

// The editor opened over its owner stays where it opened when its Colors
// page plays the player for the first time (before, the window was made anew
// for the player and sat at 0,0 over the menu bar).
TEST_F(PreviewInFlashView, TheEditorStaysInPlaceWhenTheColorsPageFirstPlays) {
  QWidget owner;
  owner.setGeometry(120, 90, 1100, 760);
  owner.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
  TemplateEditorWindow window(s, &owner);
  window.ShowPage(0);  // opened on Layout, as the author last left it
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QPoint opened = OnScreen(window);
  ASSERT_NE(opened, QPoint(0, 0)) << "centred over its owner";
  bool loaded = false;
  QString failed;
  QObject::connect(window.Preview().View(), &plx::FlashView::Loaded, [&] { loaded = true; });
  QObject::connect(window.Preview().View(), &plx::FlashView::Failed,
                   [&](const QString& w) { failed = w; });
  ShowColorsPage(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded || !failed.isEmpty(); }, kDeadlineMs));
  ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(OnScreen(window), opened);
  // The whole screen: the editor over the middle of its owner.
  const fs::path screens =
      plx::qttest::SaveScreenshot(window, "template_editor_colors_in_place").parent_path();
  window.screen()->grabWindow(0).save(
      QString::fromStdString((screens / "template_editor_colors_in_place_screen.png").string()));
}

// With "Edit Color Schemes..." open over the editor, Escape (sent where the
// window system sends keys: the window with the focus) closes the dialog and
// only the dialog. Before, the dialog's window was made anew when its player
// came and lost its modality: Escape reached the editor behind it, which
// closed, and the dialog stayed alone on the screen.
TEST_F(PreviewInFlashView, EscapeClosesOnlyTheColorSchemesDialog) {
  TemplateEditorWindow window(s);
  auto* page = window.findChild<ColorPage*>("ColorsPage");
  ASSERT_NE(page, nullptr);
  ShowColorsPage(window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return HasPage(window.Preview()); }, kDeadlineMs));
  bool dialogShown = false, dialogModal = false, dialogClosed = false, editorShown = false;
  auto shownDialog = []() -> ColorSchemesDialog* {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<ColorSchemesDialog*>(top); d && d->isVisible()) return d;
    return nullptr;
  };
  QTimer::singleShot(0, [&] {
    ColorSchemesDialog* d = nullptr;
    if (!QTest::qWaitFor([&] { return (d = shownDialog()) != nullptr; }, kDeadlineMs)) return;
    dialogShown = true;
    // Its player's page came in (the moment its window used to be made anew).
    (void)QTest::qWaitFor([&] { return HasPage(*d->Preview()); }, kDeadlineMs);
    (void)QTest::qWaitForWindowActive(d);
    plx::qttest::SaveScreenshot(*d, "color_schemes_dialog_before_escape");
    dialogModal = QApplication::activeModalWidget() == d;
    // The keys go to the window with the focus; with none, the window system
    // leaves them with the editor's.
    QWindow* focused = QGuiApplication::focusWindow();
    QTest::keyClick(focused ? focused : window.windowHandle(), Qt::Key_Escape);
    dialogClosed = QTest::qWaitFor([&] { return !d->isVisible(); }, 10000);
    editorShown = window.isVisible();
    if (!dialogClosed) d->reject();  // the editor's wait for it ends either way
  });
  page->SchemesButton()->click();
  EXPECT_TRUE(dialogShown);
  EXPECT_TRUE(dialogModal) << "the dialog is still modal once its player came";
  EXPECT_TRUE(dialogClosed) << "Escape closes the dialog";
  EXPECT_TRUE(editorShown) << "and not the editor behind it";
  EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace authoring
