// End to end: a six-slide deck's properties set through the dialog's editors
// and menus from the desktop, the deck saved, published from the Publish
// dialog's model with the slide-level presenters the grid's mark preselects,
// and presentation.xml read against a table written by hand; the published
// player then plays it in Ruffle with that outline and those waits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <pugixml.hpp>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/publish/publish_model.h"
#include "authoring/slidegrid/qt/dialog.h"
#include "authoring/slidegrid/tests/grid_world.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/text.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/secrets/secrets.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "tests/e2e/harness.h"

namespace slidegrid {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

void Click(SlideGridDialog& d, int row, int column) {
  QTest::mouseClick(d.Table()->viewport(), Qt::LeftButton, {},
                    d.Table()->visualRect(d.Table()->model()->index(row, column)).center());
}

// Chooses an item of a cell's list editor, as the author's click on it does.
void Choose(SlideGridDialog& d, int slide, int column, const QString& item) {
  Click(d, d.Grid().RowOfSlide(slide), column);
  auto* list = qobject_cast<QComboBox*>(d.OpenEditorWidget());
  ASSERT_NE(list, nullptr) << "slide " << slide + 1 << " column " << column;
  const int index = list->findText(item);
  ASSERT_GE(index, 0) << item.toStdString();
  emit list->activated(index);
}

QAction* MenuItem(QMenu* menu, const QString& sub, const QString& item) {
  for (QAction* a : menu->actions())
    if (a->text() == sub && a->menu())
      for (QAction* b : a->menu()->actions())
        if (b->text() == item) return b;
  return nullptr;
}

std::string LongTitle() {
  std::string t;
  while (t.size() < 100 * 1024) t += "<b>End</b> & ]]> more\r\nline ";
  return t;
}

// An element's text, however many CDATA sections hold it.
std::string Text(const pugi::xml_node& node) {
  std::string text;
  for (const pugi::xml_node& part : node.children()) text += part.value();
  return text;
}

struct Expected {
  std::string title, waitforuser, hidden, displayMode, level, playListId, presenter;
};

TEST(SlideGridPublish, PropertiesSetInTheDialogArePublishedAsSet) {
  authoring::testing::AuthorWorld author("grid-publish");
  auto& [dir, settings, prompter] = author;
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  host.settings = &settings;
  host.prompter = &prompter;
  host.library.settings = &settings;
  // The library seeded from the build tree's data folder (its player templates).
  host.library.addInFolder = [] { return fs::path(PLX_DATA_BUILD_DIR); };
  host.library.userRoot = [&] { return dir.path() / "user"; };
  host.Library().EnsureWritableLibrary();
  const fs::path presenters = host.Library().GetPresenterLibrary();
  const fs::path playlists = host.Library().GetPlaylistLibrary();
  testing::WriteCard(presenters, "ann", "Ann Lee", "A1B2C3D4E5F6");
  testing::WriteCard(presenters, "bob", "Bob <Ray> & Co", "0F0E0D0C0B0A");
  for (const char* p : {"Calm", "Drive"}) fs::create_directories(playlists / p);

  const fs::path deck = dir.path() / "course.pptx";
  {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    for (const char* t : {"Welcome", "Agenda", "Details", "More", "Quiz", "End"})
      b.Slide().Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60).Text(t);
    // A navigation title from elsewhere: 100 kB of markup, entities, CDATA ends, line breaks.
    b.slide().Tags().Add("TESSALY_TITLE_TAG", LongTitle());
    b.Build()->SaveAs(deck);
  }
  RegisterSlidePropertiesDialog(host);
  desktop::MainWindow window(host);
  window.show();
  ASSERT_TRUE(window.Open(deck));

  bool ran = false;
  plx::qttest::AnswerNextModal([&](QWidget* w) {
    auto* d = qobject_cast<SlideGridDialog*>(w);
    ASSERT_NE(d, nullptr);
    ran = true;
    // Titles and levels in the slide order, the rest grouped by presenter.
    Click(*d, 1, kNavTitleCol);
    auto* title = qobject_cast<QLineEdit*>(d->OpenEditorWidget());
    ASSERT_NE(title, nullptr);
    title->setText("Agenda & <Plan>");
    QTest::keyClick(title, Qt::Key_Return);
    Choose(*d, 1, kLevelCol, "2");
    Choose(*d, 2, kLevelCol, "2");
    Choose(*d, 3, kLevelCol, "3");
    Choose(*d, 1, kAdvanceCol, "By User");
    Choose(*d, 3, kAdvanceCol, "By User");
    Choose(*d, 0, kViewModeCol, "Standard");
    Choose(*d, 2, kViewModeCol, "Slide only");
    Choose(*d, 4, kViewModeCol, "No sidebar");
    // A right click on slide 3 selects it; its menu hides it.
    QMenu* menu = d->ContextMenuAt(d->Grid().RowOfSlide(2), kSlideTitleCol, false);
    menu->findChild<QAction*>("hideInNavigationAction")->trigger();
    d->ViewChooser()->setCurrentIndex(kByPresenter);
    Choose(*d, 0, kPresenterCol, "Ann Lee");
    Choose(*d, 4, kPresenterCol, "Ann Lee");
    Choose(*d, 2, kPresenterCol, "Bob <Ray> & Co");
    // Slides 1 and 2 together from the menu; 3 and 5 by their editors.
    d->ViewChooser()->setCurrentIndex(kBySlideNumber);
    d->Table()->setCurrentIndex(d->Table()->model()->index(0, kSlideTitleCol));
    d->Table()->selectionModel()->select(
        QItemSelection(d->Table()->model()->index(0, kSlideTitleCol),
                       d->Table()->model()->index(1, kSlideTitleCol)),
        QItemSelectionModel::ClearAndSelect);
    QAction* calm = MenuItem(d->ContextMenuAt(0, kSlideTitleCol, false), "Audio Playlist", "Calm");
    ASSERT_NE(calm, nullptr);
    calm->trigger();
    d->ViewChooser()->setCurrentIndex(kByPlaylist);
    Choose(*d, 2, kPlaylistCol, "Drive");
    Choose(*d, 4, kPlaylistCol, "Drive");
    QTest::mouseClick(d->SaveButton(), Qt::LeftButton);
  });
  window.CommandAction("Slide &Properties...")->trigger();
  ASSERT_TRUE(ran);
  ASSERT_TRUE(window.Save());

  // The publish from the Publish dialog's model, on the deck as the desktop saved it.
  tsy::publish_tests::PublishWorld world;  // the data folder, HOME and the zip tool
  world.deck = world.app->PresentationsOpen(deck);
  ASSERT_EQ(ppt::GetTag(*world.deck, "PRESENTATION_PRESENTER_SLIDE_LEVEL"), "1");
  plx::MemorySecretStore secrets;
  authoring::publish::PublishServices services;
  services.app = world.app;
  services.settings = &settings;
  services.secrets = &secrets;
  services.prompter = &prompter;
  services.library = host.library;
  // Slides without timings last a second, so the browser check below is short.
  settings.SaveSetting("Tessaly Plexivo", "Options", "Silent duration", "1");
  authoring::publish::PublishDialogModel publish(services);
  publish.Restore();
  EXPECT_EQ(publish.lists[authoring::publish::kPresenterRow].Text(),
            authoring::publish::kSlideLevelPresenters)
      << "the grid's mark preselects slide-level presenters";
  publish.SelectPublishType(authoring::publish::kWeb);
  publish.SetZip(false);
  publish.title = "Course";
  publish.outputFolder = (dir.path() / "out").string();
  publish.Publish();
  ASSERT_TRUE(publish.lastOutcome.has_value())
      << (prompter.Questions().empty() ? "" : prompter.Questions().back().text);
  ASSERT_TRUE(publish.lastOutcome->completed) << publish.lastOutcome->failure;
  ASSERT_TRUE(publish.lastArguments.has_value());
  EXPECT_EQ(publish.lastArguments->PresenterType, tsy::pxPresenterPublishSlideLevel);
  const fs::path published = dir.path() / "out" / "Course";

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((published / "data" / "presentation.xml").c_str()));
  const std::vector<Expected> table = {
      {"Welcome", "false", "false", "1", "0", "0", "Ann Lee"},
      {"Agenda & <Plan>", "true", "false", "", "1", "0", ""},
      {"Details", "false", "true", "3", "1", "1", "Bob <Ray> & Co"},
      {"More", "true", "false", "", "2", "-1", ""},
      {"Quiz", "false", "false", "2", "0", "1", "Ann Lee"},
      {plx::ReplaceAll(LongTitle(), "\r\n", " "), "false", "false", "", "0", "-1", ""},
  };
  const pugi::xpath_node_set slides = doc.select_nodes("//Slides/Slide");
  ASSERT_EQ(slides.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("slide " + std::to_string(i + 1));
    const pugi::xml_node s = slides[i].node();
    const Expected& e = table[i];
    EXPECT_EQ(Text(s.child("Title")), e.title);
    EXPECT_EQ(std::string(s.child("waitforuser").text().get()), e.waitforuser);
    EXPECT_EQ(std::string(s.child("Hidden").text().get()), e.hidden);
    EXPECT_EQ(std::string(s.child("DisplayMode").text().get()), e.displayMode);
    EXPECT_EQ(std::string(s.child("level").text().get()), e.level);
    EXPECT_EQ(std::string(s.child("PlayListId").text().get()), e.playListId);
    EXPECT_EQ(std::string(s.child("Presenter").child("PresenterName").text().get()), e.presenter);
  }
  const pugi::xpath_node_set lists = doc.select_nodes("//playlists/playlist");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(std::string(lists[0].node().attribute("id").value()), "0");
  EXPECT_EQ(std::string(lists[1].node().attribute("id").value()), "1");
  EXPECT_EQ(ppt::GetTag(*world.deck, "PRESENTATION_PLAYLIST_1"), "Calm");
  EXPECT_EQ(ppt::GetTag(*world.deck, "PRESENTATION_PLAYLIST_2"), "Drive");

  // The published player: the outline leaves the hidden slide out and nests
  // by level, slide 1 moves on by itself, slide 2 waits for the viewer.
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  e2e::Movie player;
  player.swfPath = (published / "player" / "player.swf").string();
  player.siteRoot = published.string();
  player.finishOn = "tsyWaiting";
  player.runSeconds = 60;  // only a limit: a busy machine plays slower than real time
  const std::vector<e2e::Result> results = e2e::Run({player});
  ASSERT_EQ(results.size(), 1u);
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  using ::testing::Contains;
  using ::testing::Not;
  EXPECT_THAT(r.traces, Contains("player: entries 1/0 2/1 4/2 5/0 6/0"))
      << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: presenter Ann Lee"));
  // Slide 1 moves on by itself; slide 2 waits (the run ends when it does).
  const auto slide2 = std::find_if(r.traces.begin(), r.traces.end(), [](const std::string& t) {
    return t.starts_with("player: slide 2 ");
  });
  ASSERT_NE(slide2, r.traces.end()) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(std::vector<std::string>(r.traces.begin(), slide2), Not(Contains("player: wait 1")));
  EXPECT_THAT(std::vector<std::string>(slide2, r.traces.end()), Contains("player: wait 2"));
}

}  // namespace
}  // namespace slidegrid
