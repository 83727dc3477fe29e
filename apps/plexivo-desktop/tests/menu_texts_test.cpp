// The "Tessaly Plexivo" menu's texts: from the localisation library, each
// item with an access key of its own.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <cstdlib>

#include "apps/plexivo-desktop/main_window.h"
#include "apps/plexivo-desktop/menu_texts.h"
#include "authoring/core/testing/author_world.h"
#include "localres/client.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace desktop {
namespace {

TEST(MenuTexts, EveryItemGetsAnAccessKeyOfItsOwn) {
  const struct {
    std::vector<std::string> in, out;
  } cases[] = {
      {{"&Publish...", "Slide &Properties..."}, {"&Publish...", "Slide P&roperties..."}},
      {{"Import &Audio...", "&About"}, {"Import &Audio...", "A&bout"}},
      // Letters before the old key are tried when none after it is free.
      {{"&a", "&b", "a&b"}, {"&a", "&b", "ab"}},
      {{"&x", "&y", "y&x z"}, {"&x", "&y", "yx &z"}},
      {{"&Save", "&Settings"}, {"&Save", "S&ettings"}},
      // "&&" is a literal "&", never a key.
      {{"&Tom", "&Tom && Jerry"}, {"&Tom", "T&om && Jerry"}},
      // A text without a key takes its first letter no key uses, after them all.
      {{"No key", "&Other"}, {"&No key", "&Other"}},
      {{"Attachments...", "Import &Audio..."}, {"A&ttachments...", "Import &Audio..."}},
      {{"&a", "&b", "ab"}, {"&a", "&b", "ab"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts = c.in;
    UniqueAccessKeys(texts);
    EXPECT_EQ(texts, c.out) << c.in.back();
  }
}

struct Window : ::authoring::testing::AuthorWorld {
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  Window() {
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
  }
};

QMenu* Commands(MainWindow& w) {
  for (QAction* a : w.menuBar()->actions()) {
    if (a->menu() && a->menu()->actions().size() > 10) return a->menu();
  }
  return nullptr;
}

std::vector<std::string> Texts(QMenu& menu) {
  std::vector<std::string> texts;
  for (QAction* a : menu.actions()) texts.push_back(a->text().toStdString());
  return texts;
}

TEST(MenuTexts, TheMenuShowsTheLibrarysTextsWithNoSharedAccessKey) {
  ASSERT_EQ(setenv(localres::kEnvLibrary, LOCALRES_LIBRARY, 1), 0);
  Window f;
  MainWindow w(f.host);
  QMenu* menu = Commands(w);
  ASSERT_NE(menu, nullptr);
  const std::vector<std::string> texts = Texts(*menu);
  std::vector<std::string> unique = texts;
  UniqueAccessKeys(unique);
  EXPECT_EQ(texts, unique) << "two items share an access key";
  EXPECT_EQ(w.CommandAction("&Publish...")->text().toStdString(), "&Publish...");
  EXPECT_EQ(w.CommandAction("Slide &Properties...")->text().toStdString(), "Slide Pr&operties...");
  EXPECT_EQ(w.CommandAction("Player T&emplates...")->text().toStdString(), "Player T&emplates...")
      << "an item the library does not carry keeps the program's text";
}

TEST(MenuTexts, ATranslatedLibraryInPlaceTranslatesTheMenu) {
  ASSERT_EQ(setenv(localres::kEnvLibrary, LOCALRES_TRANSLATED, 1), 0);
  Window f;
  MainWindow w(f.host);
  EXPECT_EQ(w.CommandAction("&Publish...")->text().toStdString(), "&Veröffentlichen...");
  // "e" is the program's own "Player T&emplates...", "i" the library's
  // "&Interaktionen...": the next free letter is "g".
  EXPECT_EQ(w.CommandAction("Slide &Properties...")->text().toStdString(),
            "Folienei&genschaften...");
  EXPECT_EQ(w.CommandAction("Import &Audio...")->text().toStdString(), "&Audio importieren...");
  // An item the library does not carry takes a letter no other item uses.
  EXPECT_EQ(w.CommandAction("Attachments...")->text().toStdString(), "Attach&ments...");
  plx::qttest::SaveScreenshot(*Commands(w), "desktop_menu_translated");
}

TEST(MenuTexts, WithoutTheLibraryTheMenuKeepsItsOwnTexts) {
  ASSERT_EQ(setenv(localres::kEnvLibrary, "/nonexistent/libtsylocalres.so", 1), 0);
  Window f;
  MainWindow w(f.host);
  EXPECT_EQ(w.CommandAction("&Publish...")->text().toStdString(), "&Publish...");
  EXPECT_EQ(w.CommandAction("Pre&view Show...")->text().toStdString(), "Pre&view Show...");
}

}  // namespace
}  // namespace desktop
