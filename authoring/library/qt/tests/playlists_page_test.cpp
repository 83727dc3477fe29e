// The playlists page inside Library and Options: opened on the page last
// used with the playlist last edited, the author's choice remembered on OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "authoring/library/qt/library_options_dialog.h"
#include "authoring/narration/playlists/qt/playlists_page.h"
#include "authoring/narration/playlists/tests/fixtures.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::library::testing {
namespace {

using narration::playlists::PlaylistsPage;
using narration::playlists::testing::Library;

using plx::qttest::Child;

// Sends a real mouse press and release to the named button, so the click takes the same way
// through the widget as the author's.
void Click(QWidget& w, const char* name) {
  QTest::mouseClick(Child<QPushButton>(w, name), Qt::LeftButton);
}

TEST(LibraryPlaylistsPage, IsPageTwoOfLibraryAndOptions) {
  Library lib;
  // The loop flag, the volume and the two file names differ from one another in kind, so each can
  // be recognised in its own widget below.
  lib.Playlist("Calm",
               "<loop>false</loop><relativevolume>40</relativevolume>"
               "<filename>a.mp3</filename><filename>b.wav</filename>");
  lib.Playlist("Drums", "");
  // Stored in lower case on purpose: the page must still find the playlist "Calm", whose spelling
  // differs.
  lib.SetOption("LastEditedPlaylist", "calm");
  lib.SetOption("LastOptionsPage", "2");
  LibraryFiles files;
  LibraryOptionsServices services;
  services.settings = &lib.settings;
  services.prompter = &lib.prompter;
  services.files = &files;
  LibraryOptionsDialog d(
      services, {lib.dir.path() / "Logos", lib.dir.path() / "Presenters", lib.library}, nullptr);
  d.show();
  // Pages count from 0, so the stored text "2" opens the third one.
  EXPECT_EQ(d.Model().CurrentPage(), 2);
  PlaylistsPage* page = d.PlaylistsPage();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isVisible());
  EXPECT_EQ(page->List()->currentText(), "Calm");
  // One row for each filename element of Calm.
  EXPECT_EQ(page->Grid()->model()->rowCount(), 2);
  EXPECT_FALSE(Child<QCheckBox>(d, "loopBox")->isChecked());
  EXPECT_EQ(Child<QLineEdit>(d, "volumeEdit")->text(), "40");
  plx::qttest::SaveScreenshot(d, "library_options_playlists");
  page->List()->setCurrentIndex(1);  // the author picks Drums
  // Drums was written with no content at all, yet its grid shows one row rather than none.
  EXPECT_EQ(page->Grid()->model()->rowCount(), 1);
  Click(d, "okButton");
  EXPECT_EQ(lib.settings.GetSetting("Tessaly Plexivo", "Options", "LastEditedPlaylist"), "Drums");
  // OK also leaves a "1" under the name of each playlist in the Playlists section, including Calm,
  // which is no longer the chosen one.
  for (const char* n : {"Calm", "Drums"})
    EXPECT_EQ(lib.settings.GetSetting("Tessaly Plexivo", "Playlists", n), "1") << n;
}

}  // namespace
}  // namespace authoring::library::testing
