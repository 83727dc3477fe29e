// The Slide Properties Manager from the desktop's menu: cell editors, the
// context menu, Group By, Save, Cancel and the close box, the remembered
// window; the tags read back from the deck the desktop saved.
#include "authoring/slidegrid/qt/dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/core/widgets/window_helpers.h"
#include "authoring/slidegrid/tests/grid_world.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace slidegrid {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// The desktop over a six-slide deck saved as a file, with two presenter cards
// and two playlists in the author's library.
struct Desktop : ::authoring::testing::AuthorWorld {
  // Members are built in this order and destroyed in reverse. The host comes first because the
  // scoped default refers to it, and the window comes last so that it goes away while the host,
  // the settings and the folder are still there.
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  fs::path deck = dir.path() / "deck.pptx";
  std::unique_ptr<desktop::MainWindow> window;

  // The order matters: the library's folders are set before it is asked for its paths, and the
  // dialog is registered before the window that offers it is built. Failures use EXPECT, since
  // ASSERT returns from the function and cannot be used in a constructor.
  Desktop() {
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
    // The presenter cards and playlist folders below are written into the library this call
    // prepares.
    host.Library().EnsureWritableLibrary();
    // The & in the name tells whether tables, menus and tags each treat it correctly.
    testing::WriteCard(host.Library().GetPresenterLibrary(), "ann", "Ann & Co", "G1");
    testing::WriteCard(host.Library().GetPresenterLibrary(), "bob", "Bob", "G2");
    fs::create_directories(host.Library().GetPlaylistLibrary() / "Calm");
    fs::create_directories(host.Library().GetPlaylistLibrary() / "Drive");
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    const Strings titles = {"Welcome", "Agenda", "Details", "More", "Quiz", "End"};
    for (const std::string& t : titles)
      b.Slide().Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60).Text(t);
    b.Build()->SaveAs(deck);
    RegisterSlidePropertiesDialog(host);
    window = std::make_unique<desktop::MainWindow>(host);
    window->show();
    EXPECT_TRUE(window->Open(deck));
  }

  // Opens the dialog from the menu and runs act on it while it is shown.
  void WithDialog(const std::function<void(SlideGridDialog&)>& act) {
    // Stays false if no dialog appears or another window does; without it the checks in act could
    // be skipped unnoticed.
    bool ran = false;
    // Registered before the trigger, which does not return while the dialog is open.
    plx::qttest::AnswerNextModal([&](QWidget* w) {
      auto* d = qobject_cast<SlideGridDialog*>(w);
      ASSERT_NE(d, nullptr) << w->metaObject()->className();
      ran = true;
      act(*d);
      // A dialog that act left open is rejected, or the trigger below would not come back.
      if (d->isVisible()) d->reject();
    });
    window->CommandAction("Slide &Properties...")->trigger();
    EXPECT_TRUE(ran);
  }

  // Reads the file through a fresh application, so a tag that exists only in the open window is
  // not found. Slides count from 1; 0 asks for a tag of the presentation itself.
  std::string SavedTag(int slide, std::string_view name) {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    auto saved = app->PresentationsOpen(deck);
    return slide == 0 ? ppt::GetTag(*saved, name) : ppt::GetTag(*saved->Slides().Item(slide), name);
  }
};

// Gives viewport coordinates, which is why Click sends its events to the table's viewport.
QPoint CellCentre(SlideGridDialog& d, int row, int column) {
  return d.Table()->visualRect(d.Table()->model()->index(row, column)).center();
}

void Click(SlideGridDialog& d, int row, int column, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mouseClick(d.Table()->viewport(), button, {}, CellCentre(d, row, column));
}

// Follows a path such as "Presenter/Bob" one submenu at a time. Parts are compared with the raw
// action text, so an & in a name has to be written && here. Gives null when a part is missing or a
// part before the last has no submenu.
QAction* Item(QMenu* menu, const QString& path) {
  QMenu* m = menu;
  const QStringList parts = path.split('/');
  for (int i = 0; i < parts.size(); ++i) {
    QAction* found = nullptr;
    for (QAction* a : m->actions())
      if (a->text() == parts[i]) found = a;
    if (!found) return nullptr;
    // The last part is the command itself and is returned without looking for a submenu.
    if (i + 1 == parts.size()) return found;
    m = found->menu();
    if (!m) return nullptr;
  }
  return nullptr;
}

TEST(SlideGridDialog, EveryPropertyFromEditorsAndMenusReachesTheSavedDeck) {
  Desktop f;
  f.WithDialog([&](SlideGridDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Slide Properties Manager");
    EXPECT_EQ(d.parentWidget(), f.window.get());
    // While the dialog is open the desktop window is marked as subclassed, with the dialog as its
    // form. Both marks must be gone after closing, which is checked below.
    EXPECT_TRUE(authoring::IsSubClassedPPT(f.window.get()));
    EXPECT_EQ(authoring::SubclassedForm(f.window.get()), &d);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(d.SlidesLabel()->text(), "6 Slides");
    EXPECT_EQ(d.DurationLabel()->text(), "Total Duration: 0:30");  // six silent slides, 5 s each
    EXPECT_EQ(d.TitleLabel()->textFormat(), Qt::PlainText);
    // The columns from kObjectCodeCol on hold data for the program and are kept out of sight.
    for (int c = kObjectCodeCol; c < kColumns; ++c) EXPECT_TRUE(d.Table()->isColumnHidden(c));
    plx::qttest::SaveScreenshot(d, "slidegrid_view0");

    // Title: a click opens the editor with the stored title, Enter commits.
    Click(d, 1, kNavTitleCol);
    auto* title = qobject_cast<QLineEdit*>(d.OpenEditorWidget());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Agenda");
    title->setText("Today's <b>agenda</b> & more");
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(d.OpenEditorWidget(), nullptr);
    EXPECT_EQ(d.Grid().Slide(1).navTitle, "Today's <b>agenda</b> & more");

    // Level: the list offers 1 and 2 below a level-1 slide.
    Click(d, 1, kLevelCol);
    auto* level = qobject_cast<QComboBox*>(d.OpenEditorWidget());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->count(), 2);
    plx::qttest::SaveScreenshot(d, "slidegrid_editor");
    // Item 1 is level 2. The choice is committed by activated, which setCurrentIndex would not
    // send.
    emit level->activated(1);
    EXPECT_EQ(d.Grid().Slide(1).navLevel, "2");
    // The four spaces are indentation for level 2, added for display; the title kept in the grid's
    // data and saved to the tag has none.
    EXPECT_EQ(d.Table()->model()->index(1, kNavTitleCol).data().toString(),
              "    Today's <b>agenda</b> & more");

    // Presenter, playlist, view mode and advance by their editors.
    const auto choose = [&](int row, int column, int item) {
      Click(d, row, column);
      auto* list = qobject_cast<QComboBox*>(d.OpenEditorWidget());
      ASSERT_NE(list, nullptr) << column;
      emit list->activated(item);
    };
    choose(2, kPresenterCol, 1);  // "Ann & Co", shown as written
    EXPECT_EQ(d.Table()->model()->index(2, kPresenterCol).data().toString(), "Ann & Co");
    choose(2, kPlaylistCol, 2);  // Drive
    choose(3, kViewModeCol, 3);  // Slide only
    Click(d, 4, kAdvanceCol);
    auto* advance = qobject_cast<QComboBox*>(d.OpenEditorWidget());
    ASSERT_NE(advance, nullptr);
    // Changing the index alone commits nothing; the Enter that follows does.
    advance->setCurrentIndex(1);
    QTest::keyClick(advance, Qt::Key_Return);  // Enter commits the advance list
    EXPECT_EQ(d.Grid().Slide(4).advance, 1);

    // Resizing closes an open editor without committing.
    Click(d, 3, kPlaylistCol);
    ASSERT_NE(d.OpenEditorWidget(), nullptr);
    d.resize(d.width() - 20, d.height() - 10);
    EXPECT_EQ(d.OpenEditorWidget(), nullptr);
    EXPECT_EQ(d.Grid().Slide(3).playlistName, "");
    // A real right click outside the selection selects the clicked cell and opens the menu.
    Click(d, 5, kSlideTitleCol, Qt::RightButton);
    ASSERT_NE(d.LastMenu(), nullptr);
    EXPECT_TRUE(d.LastMenu()->isVisible());
    EXPECT_EQ(d.Table()->currentIndex().row(), 5);
    d.LastMenu()->hide();

    // A right click on slide 6 and the menu's commands.
    QMenu* menu = d.ContextMenuAt(5, kSlideTitleCol, false);
    ASSERT_NE(menu, nullptr);
    // In a menu a single & would mark an access key, so the item's text doubles it.
    ASSERT_NE(Item(menu, "Presenter/Ann && Co"), nullptr) << "an & shown literally";
    EXPECT_FALSE(Item(menu, "Hide In Navigation Panel")->isChecked());
    Item(menu, "Presenter/Bob")->trigger();
    Item(d.ContextMenuAt(5, kSlideTitleCol, false), "Audio Playlist/Calm")->trigger();
    Item(d.ContextMenuAt(5, kSlideTitleCol, false), "Change View To/No sidebar")->trigger();
    Item(d.ContextMenuAt(5, kSlideTitleCol, false), "Hide In Navigation Panel")->trigger();
    // A slide hidden from navigation has no level to show, hence the dash.
    EXPECT_EQ(d.Table()->model()->index(5, kLevelCol).data().toString(), "-");
    // Changed cells in rows that stand keep the author's place and selection.
    EXPECT_EQ(d.Table()->currentIndex().row(), 5);
    EXPECT_TRUE(
        d.Table()->selectionModel()->isSelected(d.Table()->model()->index(5, kSlideTitleCol)));
    menu = d.ContextMenuAt(0, kSlideTitleCol, false);
    // popup returns at once, unlike exec, so the test can let the menu paint, take the picture and
    // hide it again.
    menu->popup(d.mapToGlobal(QPoint(200, 200)));
    QApplication::processEvents();
    plx::qttest::SaveScreenshot(*menu, "slidegrid_menu");
    menu->hide();
    // The menu is hidden but still exists, so its commands can be triggered.
    Item(menu, "Move to Next Slide/By User")->trigger();

    // Group By from the menu: each view, with a screenshot.
    for (int v = 1; v < kViewCount; ++v) {
      QAction* a = Item(d.ContextMenuAt(0, kSlideTitleCol, false),
                        "Group By/" + QString::fromStdString(SlideGridModel::ViewNames()[v]));
      ASSERT_NE(a, nullptr);
      a->trigger();
      EXPECT_EQ(d.ViewChooser()->currentIndex(), v);
      EXPECT_EQ(d.Grid().CurrentView(), v);
      EXPECT_TRUE(Item(d.ContextMenuAt(0, kTypeCol, false),
                       "Group By/" + QString::fromStdString(SlideGridModel::ViewNames()[v]))
                      ->isChecked());
      plx::qttest::SaveScreenshot(d, "slidegrid_view" + std::to_string(v));
    }
    // In "Presenter" view a click on the first group's glyph folds it.
    d.ViewChooser()->setCurrentIndex(kByPresenter);
    // Row 0 is the group's heading and row 1 its first slide, so folding hides row 1 and a second
    // click brings it back.
    Click(d, 0, kMarkCol);
    EXPECT_TRUE(d.Table()->isRowHidden(1));
    Click(d, 0, kMarkCol);
    EXPECT_FALSE(d.Table()->isRowHidden(1));
    // A group row opens no editor; a right click on it sets its whole group.
    Click(d, 0, kAdvanceCol);
    EXPECT_EQ(d.OpenEditorWidget(), nullptr);
    // In slide-number order row 0 is slide 1 again, which the title edit below relies on. It is
    // also the view stored on closing, read back as 0.
    d.ViewChooser()->setCurrentIndex(kBySlideNumber);
    // A title typed and left open is committed when Save takes the focus.
    Click(d, 0, kNavTitleCol);
    auto* open = qobject_cast<QLineEdit*>(d.OpenEditorWidget());
    ASSERT_NE(open, nullptr);
    open->setText("Hello");
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  // Closing with Save asks nothing, although there were changes.
  EXPECT_TRUE(f.prompter.Questions().empty()) << f.prompter.Questions()[0].text;
  EXPECT_FALSE(authoring::IsSubClassedPPT(f.window.get()));
  EXPECT_EQ(authoring::SubclassedForm(f.window.get()), nullptr);
  // The dialog's Save puts the tags into the open presentation; it takes the window's own Save to
  // bring them into the file that SavedTag reads.
  ASSERT_TRUE(f.window->Save());
  // Grid rows count from 0 and slides from 1: the edits in row 1 are on slide 2, those in row 5 on
  // slide 6.
  EXPECT_EQ(f.SavedTag(2, "TESSALY_TITLE_TAG"), "Today's <b>agenda</b> & more");
  EXPECT_EQ(f.SavedTag(1, "TESSALY_TITLE_TAG"), "Hello");
  EXPECT_EQ(f.SavedTag(2, "TESSALY_NAV_LEVEL"), "2");
  EXPECT_EQ(f.SavedTag(3, "TESSALY_SLIDE_PRESENTER_GUID"), "G1");
  EXPECT_EQ(f.SavedTag(3, "TESSALY_SLIDE_PRESENTER"), "Ann & Co");
  EXPECT_EQ(f.SavedTag(3, "TESSALY_PLAYLIST"), "Drive");
  // The ids count from 0 in the deck's own playlist list, not in the library's order: Drive on
  // slide 3 has id 0 and Calm on slide 6 has id 1. The names of the presentation's tags count from
  // 1, so Calm is PRESENTATION_PLAYLIST_2.
  EXPECT_EQ(f.SavedTag(3, "TESSALY_PLAYLIST_ID"), "0");
  // The tag is not the list position: item 3, "Slide only", is stored as 2.
  EXPECT_EQ(f.SavedTag(4, "TESSALY_VIEW_MODE"), "2");
  // Slide 5 was set by the cell editor and slide 1 by the menu; both ways must store the same
  // value.
  EXPECT_EQ(f.SavedTag(5, "TESSALY_SLIDE_PAUSE"), "1");
  EXPECT_EQ(f.SavedTag(1, "TESSALY_SLIDE_PAUSE"), "1");
  EXPECT_EQ(f.SavedTag(6, "TESSALY_SLIDE_PRESENTER_GUID"), "G2");
  EXPECT_EQ(f.SavedTag(6, "TESSALY_PLAYLIST_ID"), "1");
  EXPECT_EQ(f.SavedTag(6, "TESSALY_VIEW_MODE"), "1");
  EXPECT_EQ(f.SavedTag(6, "TESSALY_HIDE_SLIDE"), "1");
  EXPECT_EQ(f.SavedTag(0, "PRESENTATION_PLAYLIST_COUNT"), "2");
  EXPECT_EQ(f.SavedTag(0, "PRESENTATION_PLAYLIST_2"), "Calm");
  EXPECT_EQ(f.SavedTag(0, "PRESENTATION_PRESENTER_SLIDE_LEVEL"), "1");
  EXPECT_EQ(f.settings.GetSetting("Tessaly Plexivo", "Options", "SlideGridView", ""), "0");
}

// A navigation title being typed is kept when the window is resized or the
// grid scrolls: the open cell is committed, not dropped, and Save stores it.
TEST(SlideGridDialog, ATitleBeingTypedIsKeptWhenTheWindowIsResizedOrTheGridScrolls) {
  Desktop f;
  f.WithDialog([&](SlideGridDialog& d) {
    d.resize(700, 10);  // as small as the window goes: not every row fits
    QApplication::processEvents();
    // Types with real key events after selecting the old title, so the new text replaces it. The
    // editor is left open on purpose for the resize or scroll that follows.
    const auto type = [&](int row, const char* text) {
      Click(d, row, kNavTitleCol);
      auto* line = qobject_cast<QLineEdit*>(d.OpenEditorWidget());
      ASSERT_NE(line, nullptr) << row;
      line->selectAll();
      QTest::keyClicks(line, text);
    };
    type(0, "Welcome, typed");
    d.resize(d.width() + 40, d.height());
    EXPECT_EQ(d.OpenEditorWidget(), nullptr);
    EXPECT_EQ(d.Grid().Slide(0).navTitle, "Welcome, typed");

    type(1, "Agenda, typed");
    QScrollBar* bar = d.Table()->verticalScrollBar();
    // Where all rows fit there is nothing to scroll vertically, so the sideways bar is used
    // instead.
    if (bar->maximum() == 0) bar = d.Table()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the grid can scroll";
    bar->setValue(bar->maximum());
    EXPECT_EQ(d.OpenEditorWidget(), nullptr);
    EXPECT_EQ(d.Grid().Slide(1).navTitle, "Agenda, typed");
    // The committed titles count as changes, so Save has something to write.
    EXPECT_TRUE(d.Grid().IsDirty());
    plx::qttest::SaveScreenshot(d, "slidegrid_title_kept_on_scroll");
    QTest::mouseClick(d.SaveButton(), Qt::LeftButton);
  });
  ASSERT_TRUE(f.window->Save());
  EXPECT_EQ(f.SavedTag(1, "TESSALY_TITLE_TAG"), "Welcome, typed");
  EXPECT_EQ(f.SavedTag(2, "TESSALY_TITLE_TAG"), "Agenda, typed");
}

// Goes through the three answers in turn: Cancel keeps the dialog, No closes it and drops the
// change, Yes closes it and writes the change. The last part uses the Cancel button, which drops
// the change without a question.
TEST(SlideGridDialog, TheCloseBoxAsksAndCancelKeepsTheDialog) {
  Desktop f;
  f.WithDialog([&](SlideGridDialog& d) {
    // The question is about unsaved changes, so one is made first.
    Item(d.ContextMenuAt(0, kSlideTitleCol, false), "Move to Next Slide/By User")->trigger();
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
    d.close();
    EXPECT_TRUE(d.isVisible());
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    d.close();
    EXPECT_FALSE(d.isVisible());
  });
  // Read from the open presentation and not from the file, because nothing has been saved to disk
  // here.
  EXPECT_EQ(ppt::GetTag(*f.window->Presentation()->Slides().Item(1), "TESSALY_SLIDE_PAUSE"), "");
  f.WithDialog([&](SlideGridDialog& d) {
    Item(d.ContextMenuAt(0, kSlideTitleCol, false), "Move to Next Slide/By User")->trigger();
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
    d.close();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(ppt::GetTag(*f.window->Presentation()->Slides().Item(1), "TESSALY_SLIDE_PAUSE"), "1");
  EXPECT_TRUE(f.window->windowTitle().contains("*")) << "the deck is marked changed";
  f.WithDialog([&](SlideGridDialog& d) {
    Item(d.ContextMenuAt(0, kSlideTitleCol, false), "Move to Next Slide/Automatically")->trigger();
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_EQ(ppt::GetTag(*f.window->Presentation()->Slides().Item(1), "TESSALY_SLIDE_PAUSE"), "1");
  // One question for each of the three close-box tries; the Cancel button added none.
  EXPECT_EQ(f.prompter.Questions().size(), 3u);
}

TEST(SlideGridDialog, TheWindowComesBackAtItsSizeAndView) {
  Desktop f;
  QSize resized;
  f.WithDialog([&](SlideGridDialog& d) {
    d.resize(700, 450);
    // The size is read back from the window, which may not take the requested one exactly.
    resized = d.size();
    d.ViewChooser()->setCurrentIndex(kByAdvance);
    // Size and view are remembered even when the dialog is cancelled; they are settings of the
    // window, not changes to the deck.
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
  });
  // Stored in twips, so the pixel width is multiplied before comparing.
  EXPECT_EQ(f.settings.GetSetting("Tessaly Plexivo", "Options", "SlideGridWidth", ""),
            std::to_string(resized.width() * kTwipsPerPixel));
  f.WithDialog([&](SlideGridDialog& d) {
    EXPECT_EQ(d.size(), resized);
    EXPECT_EQ(d.ViewChooser()->currentIndex(), kByAdvance);
    EXPECT_EQ(d.Grid().CurrentView(), kByAdvance) << "the stored view is shown, not only chosen";
    // In a grouped view row 0 is a heading; no slide was changed, so the first group is the
    // automatic one.
    EXPECT_EQ(d.Table()->model()->index(0, kTypeCol).data().toString(), "Automatic");
  });
  // Settings from elsewhere: defaults, on the screen, never smaller than the bars and three rows.
  for (const char* bad : {"0", "-5", "abc", "1e9"}) {
    f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridWidth", bad);
    f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridHeight", bad);
    // 7 and "x" are no usable state and view either: the dialog must open unmaximised in view 0.
    f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridState", "7");
    f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridView", "x");
    f.WithDialog([&](SlideGridDialog& d) {
      const QRect screen = d.screen()->availableGeometry();
      EXPECT_LE(d.width(), screen.width()) << bad;
      EXPECT_GE(d.height(), kMinWindowHeight / kTwipsPerPixel) << bad;
      EXPECT_FALSE(d.isMaximized());
      EXPECT_EQ(d.ViewChooser()->currentIndex(), 0);
      // The lower limit also holds while the window is open, not just when it is restored.
      d.resize(50, 50);
      EXPECT_GE(d.height(), kMinWindowHeight / kTwipsPerPixel);
    });
  }
  // Closed maximised: opens maximised, the normal size kept.
  f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridWidth", "12000");
  f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridHeight", "6000");
  // State 2 is maximised.
  f.settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridState", "2");
  f.WithDialog([&](SlideGridDialog& d) { EXPECT_TRUE(d.isMaximized()); });
  // The full-screen width must not replace the stored 12000, or the window would have no normal
  // size to return to.
  EXPECT_EQ(f.settings.GetSetting("Tessaly Plexivo", "Options", "SlideGridWidth", ""), "12000");
  EXPECT_EQ(f.settings.GetSetting("Tessaly Plexivo", "Options", "SlideGridState", ""), "2");
}

// How long opening and regrouping take is the grid benchmark's (BM_Open500,
// BM_Regroup500).
TEST(SlideGridDialog, FiveHundredSlidesOpenRegroupAndScrollClosesTheEditor) {
  // No desktop window is involved: the dialog is built directly over a deck held in memory, with
  // no parent.
  authoring::testing::AuthorWorld world("grid-500");
  auto& [dir, settings, prompter] = world;
  authoring::Host host;
  host.settings = &settings;
  host.prompter = &prompter;
  host.library.settings = &settings;
  host.library.addInFolder = [&] { return dir.path() / "addin"; };
  host.library.userRoot = [&] { return dir.path() / "user"; };
  auto app = ppt::Application::Create();
  ppt::PresentationBuilder b(*app);
  for (int i = 0; i < 500; ++i) {
    b.Slide()
        .Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60)
        .Text("Slide " + std::to_string(i));
    // Odd slides get Music and even ones Talk, which makes two groups of 250.
    b.slide().Tags().Add("TESSALY_PLAYLIST", i % 2 ? "Music" : "Talk");
    b.slide().Tags().Add("TESSALY_NAV_LEVEL", std::to_string(1 + i % 3));
  }
  auto deck = b.Build();
  // The view is read when the dialog is built, so it is stored beforehand. View 4 groups by
  // playlist.
  settings.SaveSetting("Tessaly Plexivo", "Options", "SlideGridView", "4");
  SlideGridDialog d(host, *deck, "Total Duration: 0:00", nullptr);
  d.show();
  QApplication::processEvents();
  // 500 slides and a heading row for each of the two playlists.
  ASSERT_EQ(d.Grid().RowCount(), 502);
  // Headings shift the rows in a grouped view, so the slide's row is looked up and not computed.
  const int row = d.Grid().RowOfSlide(250);
  d.Table()->setCurrentIndex(d.Table()->model()->index(row, kSlideTitleCol));
  Item(d.ContextMenuAt(row, kSlideTitleCol, false), "Audio Playlist/(Clear)")->trigger();
  QApplication::processEvents();
  // Clearing one slide's playlist creates a third group, which is placed first.
  EXPECT_EQ(d.Table()->model()->index(0, kTypeCol).data().toString(), "Playlist: None");
  // Scrolling closes an open editor without committing.
  const int slide = d.Grid().RowAt(3).slide;
  Click(d, 3, kAdvanceCol);
  auto* list = qobject_cast<QComboBox*>(d.OpenEditorWidget());
  ASSERT_NE(list, nullptr);
  // The new choice is shown in the list but not activated, so the scroll must discard it and leave
  // the advance at 0.
  list->setCurrentIndex(1);
  d.Table()->verticalScrollBar()->setValue(d.Table()->verticalScrollBar()->value() + 40);
  EXPECT_EQ(d.OpenEditorWidget(), nullptr);
  EXPECT_EQ(d.Grid().Slide(slide).advance, 0);
  // The cleared playlist is still an unsaved change and no answer is queued for a question, so the
  // grid is cancelled before the dialog is rejected.
  d.Grid().Cancel();
  d.reject();
}

}  // namespace
}  // namespace slidegrid
