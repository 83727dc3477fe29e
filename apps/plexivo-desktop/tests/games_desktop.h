// The learning games' widget tests: the desktop on a three-slide deck saved
// as a file, its menu's "Add &Interactions...", the start page, wizard and
// editors driven through their widgets, and the deck read back.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/games/qt/game_dialogs.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::games::testing {

namespace fs = std::filesystem;

template <class T>
T* Child(QWidget* w, const char* name) {
  T* child = w->findChild<T*>(name);
  EXPECT_NE(child, nullptr) << name;
  return child;
}

inline void Type(QWidget* w, const char* name, const QString& text) {
  auto* edit = Child<QLineEdit>(w, name);
  edit->setFocus();
  edit->selectAll();
  for (const QChar c : text) {
    if (c.unicode() < 128) {
      QTest::keyClicks(edit, QString(c));
    } else {  // typed as the keyboard sends it: a key event carrying the text
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
    }
  }
}

// A click near the button's left edge, where a radio button's or check box's
// indicator and text are whatever the width its layout gives it.
inline void Click(QWidget* w, const char* name) {
  auto* button = Child<QAbstractButton>(w, name);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// The desktop on a three-slide deck saved as a file, its dialogs answered by
// the test; the header movies are files, so the banners show.
struct Desktop : ::authoring::testing::AuthorWorld {
  Host host;
  ScopedDefaultHost scoped{host};
  fs::path deck = dir.path() / "deck.pptx";
  std::unique_ptr<desktop::MainWindow> window;

  Desktop() : AuthorWorld("gamesqt") {
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
    fs::create_directories(dir.path() / "addin" / "header");
    for (const char* movie : {"smallheader.swf", "templatex.swf"})
      (void)plx::WriteFileAtomic(dir.path() / "addin" / "header" / movie, "FWS");
    const char* source = std::getenv("PLX_SOURCE_DIR");
    for (const char* picture : {"choices.gif", "wordquiz.gif", "sequence.gif"})
      fs::copy_file(fs::path(source ? source : ".") / "share" / "tessaly-plexivo" / picture,
                    dir.path() / "addin" / picture);
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    for (const char* t : {"One", "Two", "Three"})
      b.Slide().Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60).Text(t);
    b.Build()->SaveAs(deck);
    RegisterInteractionsDialog(host);
    window = std::make_unique<desktop::MainWindow>(host);
    window->show();
    EXPECT_TRUE(window->Open(deck));
  }

  void Run() {
    QAction* command = window->CommandAction("Add &Interactions...");
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
  }

  // The start page: "Add" (or "Edit" of an entry), then OK; the wizard runs act.
  void Visit(int editEntry, const std::function<void(GameWizardDialog&)>& act,
             const std::string& startShot = {}) {
    bool started = false, wizard = false;
    plx::qttest::AnswerNextModal([&](QWidget* w) {
      auto* start = qobject_cast<GameStartDialog*>(w);
      ASSERT_NE(start, nullptr) << w->metaObject()->className();
      started = true;
      if (!startShot.empty()) plx::qttest::SaveScreenshot(*start, startShot);
      if (editEntry >= 0) {
        Click(start, "editGameOption");
        Child<QComboBox>(start, "gameList")->setCurrentIndex(editEntry);
      }
      plx::qttest::AnswerNextModal([&](QWidget* ww) {
        auto* d = qobject_cast<GameWizardDialog*>(ww);
        ASSERT_NE(d, nullptr) << ww->metaObject()->className();
        wizard = true;
        act(*d);
        if (d->isVisible()) d->close();
      });
      Click(start, "okButton");
    });
    Run();
    EXPECT_TRUE(started);
    EXPECT_TRUE(wizard);
  }

  // Adds one question through the editor the wizard's Add opens.
  static void AddThrough(GameWizardDialog& d, const std::function<void(QWidget*)>& fill,
                         const std::string& shot = {}) {
    bool opened = false;
    plx::qttest::AnswerNextModal([&](QWidget* e) {
      opened = true;
      fill(e);
      if (!shot.empty()) plx::qttest::SaveScreenshot(*e, shot);
      Click(e, "doneButton");
      EXPECT_FALSE(e->isVisible());
      if (e->isVisible()) static_cast<QDialog*>(e)->reject();
    });
    Click(&d, "addButton");
    EXPECT_TRUE(opened);
  }

  ppt::PresentationPtr Saved() {
    EXPECT_TRUE(window->Save());
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    apps.push_back(app);
    return app->PresentationsOpen(deck);
  }
  std::vector<std::shared_ptr<ppt::Application>> apps;
};

inline void Next(GameWizardDialog& d) { Click(&d, "nextButton"); }

}  // namespace authoring::games::testing
