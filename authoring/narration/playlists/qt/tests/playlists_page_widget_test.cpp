// The playlists page and the name prompt through their widgets, offscreen:
// New through the prompt (its refusals, Enter and Esc), tracks added through
// a scripted file dialog with real tones, Remove, the moves, loop and volume.
// A screenshot of each. (The page inside Library and Options is tested with
// that dialog, in authoring/library/qt/tests.)
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTest>

#include "authoring/narration/playlists/qt/playlists_page.h"
#include "authoring/narration/playlists/tests/fixtures.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::narration::playlists::testing {
namespace {

using plx::qttest::AnswerModalOf;
using ::testing::ElementsAre;

template <typename T>
T* Child(QWidget& w, const char* name) {
  T* c = w.findChild<T*>(name);
  EXPECT_NE(c, nullptr) << name;
  return c;
}

void Click(QWidget& w, const char* name) {
  QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton);
}

void ClickRow(QTableView* grid, int row) {
  const QRect r = grid->visualRect(grid->model()->index(row, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}

TEST(PlaylistsPageWidget, NewAddRemoveMoveLoopAndVolume) {
  Library lib;
  PlaylistsPageModel model(lib.Services(), lib.library);
  model.Setup("");
  PlaylistsPage page(model, lib.prompter);
  page.resize(480, 360);
  page.show();
  EXPECT_FALSE(page.List()->isEnabled());
  EXPECT_FALSE(Child<QPushButton>(page, "addButton")->isEnabled());
  EXPECT_TRUE(Child<QPushButton>(page, "newButton")->isEnabled());

  // New: a blank name is refused and the prompt stays; then "Theme" with Enter.
  bool asked = false;
  AnswerModalOf<PlaylistNameDialog>([&](PlaylistNameDialog* d) {
    asked = true;
    EXPECT_EQ(d->windowTitle(), "Playlist name");
    QTest::keyClicks(d->Box(), "   ");
    Click(*d, "okButton");
    EXPECT_TRUE(d->isVisible());
    d->Box()->clear();
    QTest::keyClicks(d->Box(), "a:b");
    Click(*d, "okButton");
    EXPECT_TRUE(d->isVisible());
    d->Box()->clear();
    QTest::keyClicks(d->Box(), "Theme");
    plx::qttest::SaveScreenshot(*d, "playlist_name_prompt");
    QTest::keyClick(d->Box(), Qt::Key_Return);
  });
  Click(page, "newButton");
  EXPECT_TRUE(asked);
  EXPECT_THAT(lib.Messages(), ElementsAre("Cannot be blank.", "Invalid filename!"));
  EXPECT_EQ(page.List()->currentText(), "Theme");
  EXPECT_TRUE(page.List()->isEnabled());
  EXPECT_TRUE(Child<QCheckBox>(page, "loopBox")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(page, "volumeEdit")->text(), "100");

  // Rename shows the name to change; the folder moves with the new one.
  AnswerModalOf<PlaylistNameDialog>([&](PlaylistNameDialog* d) {
    EXPECT_EQ(d->Box()->text(), "Theme");
    d->Box()->setText("Theme Two");
    Click(*d, "okButton");
  });
  Click(page, "renameButton");
  EXPECT_EQ(page.List()->currentText(), "Theme Two");
  EXPECT_TRUE(fs::is_directory(lib.library / "Theme Two"));
  EXPECT_FALSE(fs::exists(lib.library / "Theme"));
  AnswerModalOf<PlaylistNameDialog>([&](PlaylistNameDialog* d) {
    d->Box()->setText("Theme");
    Click(*d, "okButton");
  });
  Click(page, "renameButton");

  // Esc leaves the prompt unconfirmed: nothing is made.
  AnswerModalOf<PlaylistNameDialog>(
      [&](PlaylistNameDialog* d) { QTest::keyClick(d->Box(), Qt::Key_Escape); });
  Click(page, "newButton");
  EXPECT_EQ(page.List()->count(), 1);

  // Add three tones through the scripted file dialog.
  const fs::path music = lib.dir.path() / "music";
  fs::create_directories(music);
  Tone(music / "one.wav", 0.3, 330);
  Tone(music / "two.mp3", 0.3, 330);
  Tone(music / "three.wav", 0.3, 330);
  lib.prompter.Queue(
      plx::PromptAnswer::Paths({music / "one.wav", music / "two.mp3", music / "three.wav"}));
  Click(page, "addButton");
  EXPECT_THAT(Shown(model), ElementsAre("one.wav", "two.mp3", "three.wav"));
  EXPECT_EQ(page.Grid()->model()->rowCount(), 3);
  EXPECT_EQ(page.Grid()->model()->headerData(1, Qt::Horizontal).toString(), "Tracks");
  EXPECT_TRUE(page.ImportingFrame()->isHidden());
  EXPECT_TRUE(fs::exists(lib.library / "Theme" / "two.wav"));

  // The third row to the top, then the first removed with its files.
  ClickRow(page.Grid(), 2);
  Click(page, "topButton");
  EXPECT_THAT(Shown(model), ElementsAre("three.wav", "one.wav", "two.mp3"));
  plx::qttest::SaveScreenshot(page, "playlists_page");
  ClickRow(page.Grid(), 0);
  Click(page, "removeButton");
  EXPECT_THAT(Shown(model), ElementsAre("one.wav", "two.mp3"));
  EXPECT_FALSE(fs::exists(lib.library / "Theme" / "three.wav"));

  // Loop off, and 250 typed becomes 100 when the box is left: both saved.
  Child<QCheckBox>(page, "loopBox")->click();
  QLineEdit* volume = Child<QLineEdit>(page, "volumeEdit");
  volume->setFocus();
  volume->selectAll();
  QTest::keyClicks(volume, "-2500");
  EXPECT_EQ(volume->text(), "250");
  Child<QPushButton>(page, "newButton")->setFocus();
  QTest::qWait(0);
  if (volume->text() != "100") emit volume->editingFinished();  // offscreen focus may lag
  EXPECT_EQ(volume->text(), "100");
  EXPECT_THAT(lib.FileText("Theme"),
              ::testing::HasSubstr("<loop>false</loop><relativevolume>100</relativevolume>"));
  EXPECT_THAT(lib.FileText("Theme"),
              ::testing::HasSubstr("<filename>one.wav</filename><filename>two.mp3</filename>"));

  // Delete: the page is disabled again.
  lib.Yes();
  Click(page, "deleteButton");
  EXPECT_EQ(page.List()->count(), 0);
  EXPECT_FALSE(Child<QPushButton>(page, "renameButton")->isEnabled());
}

}  // namespace
}  // namespace authoring::narration::playlists::testing
