#include <gtest/gtest.h>

#include <signal.h>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <map>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/active_document.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/publish/qt/attachments_dialog.h"
#include "authoring/slidegrid/qt/dialog.h"
#include "authoring/templateeditor/qt/color_page.h"
#include "authoring/templateeditor/qt/color_schemes_dialog.h"
#include "authoring/templateeditor/qt/template_editor_window.h"
#include "authoring/wizards/qt/flash_wizard_dialog.h"
#include "authoring/wizards/qt/quiz_dialogs.h"
#include "authoring/wizards/qt/web_object_wizard_dialog.h"
#include "authoring/wizards/tests/wizard_world.h"
#include "engine/support/folders.h"
#include "engine/support/placeholders.h"
#include "engine/templates/default_template.h"
#include "engine/templates/presets.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/deck_lock.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// A host over temporary folders and a deck of three slides saved as a file.
struct Fixture : ::authoring::testing::AuthorWorld {
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  fs::path deck = dir.path() / "deck.pptx";

  explicit Fixture(int slides = 3) {
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    for (int i = 1; i <= slides; ++i) {
      b.Slide().Rect(60, 60, 200, 100).Name("Box " + std::to_string(i)).Fill(ppt::RGB(200, 30, 30));
      b.Oval(300, 200, 150, 150).Name("Ring " + std::to_string(i)).Fill(ppt::RGB(30, 30, 200));
    }
    b.Build()->SaveAs(deck);
  }
};

// Until every thumbnail is drawn, however busy the machine (a minute at most).
void WaitForThumbnails(MainWindow& w) {
  if (!QTest::qWaitFor([&] { return w.ThumbnailsComplete(); }, 60000))
    ADD_FAILURE() << "the thumbnails were not all drawn within a minute";
}

// Pixel of the slide pane over a point of the slide.
QPoint PixelOf(MainWindow& w, QPointF slidePoint) {
  SlideView* v = w.SlidePane();
  // Search the pixel whose slide point is nearest (the mapping is linear).
  const QPointF o = v->ToSlide(QPoint(0, 0)), x = v->ToSlide(QPoint(100, 0));
  const double perPixel = (x.x() - o.x()) / 100;
  return QPoint(static_cast<int>((slidePoint.x() - o.x()) / perPixel),
                static_cast<int>((slidePoint.y() - o.y()) / perPixel));
}

// "Insert Flash Movie..." through the wizard's pages with the movie (320 x
// 240 here), shown in the slide area: in the middle of a 720 x 540 slide.
void InsertMovie(MainWindow& w, const fs::path& movie) {
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* d = qobject_cast<authoring::wizards::FlashWizardDialog*>(modal);
    ASSERT_NE(d, nullptr);
    d->NextButton()->click();
    d->NextButton()->click();
    d->findChild<QLineEdit*>("movieEdit")->setText(QString::fromStdString(movie.string()));
    d->NextButton()->click();  // measured
    d->NextButton()->click();
    d->NextButton()->click();  // Finish
  });
  w.CommandAction("Insert &Flash Movie...")->trigger();
}

TEST(Desktop, OpensADeckWithThumbnailsAsTheModelDrawsThem) {
  Fixture f;
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  WaitForThumbnails(w);
  ASSERT_EQ(w.Thumbnails()->count(), 3);
  ASSERT_TRUE(w.ThumbnailsComplete());
  const QImage thumb = w.Thumbnails()->item(1)->icon().pixmap(160, 120).toImage();
  const QImage model = ToQImage(ppt::RenderPage(*w.Presentation()->Slides().Item(2), 160, 120));
  ASSERT_EQ(thumb.size(), model.size());
  for (QPoint p : {QPoint(20, 12), QPoint(80, 80), QPoint(150, 110)})  // inside the frame
    EXPECT_EQ(thumb.pixelColor(p).rgb(), model.pixelColor(p).rgb()) << p.x() << "," << p.y();
  plx::qttest::SaveScreenshot(w, "desktop");
}

TEST(Desktop, ClickingASlideAndShapesSelectsThemInTheModel) {
  Fixture f;
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  w.Thumbnails()->setCurrentRow(1);
  EXPECT_EQ(w.Window()->View().Slide()->SlideIndex(), 2);
  EXPECT_EQ(authoring::GetActiveSlideObject(*w.Window())->Name(),
            w.Presentation()->Slides().Item(2)->Name());

  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, {}, PixelOf(w, {100, 100}));
  ppt::ShapeRange r = w.Window()->Selection().ShapeRange();
  ASSERT_EQ(r.Count(), 1);
  EXPECT_EQ(r.Item(1)->Name(), "Box 2");
  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, Qt::ShiftModifier, PixelOf(w, {375, 275}));
  r = w.Window()->Selection().ShapeRange();
  ASSERT_EQ(r.Count(), 2);
  EXPECT_EQ(r.Item(2)->Name(), "Ring 2");
  // The dialogs' view of it: the active slide is the one the shapes are on.
  auto active = authoring::GetActiveSlideObject(*w.Window());
  ASSERT_NE(active, nullptr);
  EXPECT_EQ(active->Name(), w.Presentation()->Slides().Item(2)->Name());
  for (int i = 1; i <= r.Count(); ++i) EXPECT_EQ(r.Item(i)->Parent(), active.get()) << i;
  WaitForThumbnails(w);
  plx::qttest::SaveScreenshot(w, "desktop_selection");
  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, {}, PixelOf(w, {600, 480}));
  EXPECT_EQ(w.Window()->Selection().Type(), ppt::ppSelectionSlides);
}

// A WAV file of silence (8 kHz, mono, 16 bit) that lasts that many seconds.
void WriteWav(const fs::path& file, int seconds) {
  const std::uint32_t data = 8000u * 2u * static_cast<std::uint32_t>(seconds);
  std::string bytes = "RIFF";
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&](std::uint16_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>(v >> 8));
  };
  u32(36 + data);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  bytes += "data";
  u32(data);
  bytes.append(data, '\0');
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(file, bytes).Ok());
}

// Slide Properties is given what the published presentation plays: a slide
// with 25 s of narration counts 25 s, not the deck's timed advances (none).
TEST(Desktop, SlidePropertiesShowsTheNarrationsTotalDuration) {
  Fixture f(1);
  f.host.RegisterDialog(authoring::dialog::kSlideProperties, [](authoring::Host&) { return true; });
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  ppt::Presentation& deck = *w.Presentation();
  WriteWav(tsy::GetAudioPath(&deck) /
               ("track" + std::to_string(deck.Slides().Item(1)->SlideID()) + ".wav"),
           25);
  w.CommandAction("Slide &Properties...")->trigger();
  EXPECT_EQ(f.host.gTotalDuration, "Total Duration: 0:25");
  EXPECT_EQ(TotalDuration(deck, f.settings), "0:25");
}

// Going to another slide leaves nothing of the slide before in view: no
// outline of its selected shapes (the selection becomes the slide), and
// the notes window shows the new slide's notes, and the next deck's.
TEST(Desktop, TheViewAndTheNotesFollowTheSlideInView) {
  Fixture f;
  const fs::path source = std::getenv("PLX_SOURCE_DIR");
  MainWindow w(f.host);
  w.resize(1000, 700);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  const QColor outline(0, 120, 215);
  auto outlined = [&] {
    const QImage shot = w.SlidePane()->grab().toImage();
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) n += shot.pixelColor(x, y) == outline;
    return n;
  };
  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, {}, PixelOf(w, {100, 100}));
  ASSERT_EQ(w.Window()->Selection().Type(), ppt::ppSelectionShapes);
  EXPECT_GT(outlined(), 50);
  w.Thumbnails()->setCurrentRow(1);
  EXPECT_EQ(w.Window()->Selection().Type(), ppt::ppSelectionSlides);
  EXPECT_EQ(outlined(), 0) << "the box of slide 1 sits where slide 2 has its own";
  EXPECT_FALSE(w.CommandAction("Edit Flash Movie...")->isEnabled());

  // View > Slide Notes, then other slides and another deck.
  QAction* notes = nullptr;
  for (QAction* menu : w.menuBar()->actions())
    if (menu->text() == "&View") notes = menu->menu()->actions().front();
  ASSERT_NE(notes, nullptr);
  // The sample deck has notes on every slide (a copy: a deck of the source
  // tree is no place for a lock).
  const fs::path sample = f.dir.path() / "sample.pptx";
  fs::copy_file(source / "samples" / "sample.pptx", sample);
  ASSERT_TRUE(w.Open(sample));
  w.Thumbnails()->setCurrentRow(1);
  notes->trigger();
  ASSERT_NE(w.Notes(), nullptr);
  auto* text = w.Notes()->findChild<QPlainTextEdit*>("notesEdit");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->toPlainText().startsWith("Point at the connector"))
      << text->toPlainText().toStdString();
  w.Thumbnails()->setCurrentRow(2);
  EXPECT_TRUE(text->toPlainText().startsWith("Click once for the fly-in"))
      << text->toPlainText().toStdString();
  // Another deck, without notes: the sample's are gone.
  ASSERT_TRUE(w.Open(f.deck));
  EXPECT_EQ(text->toPlainText(), "");
  ASSERT_TRUE(w.Open(sample));
  EXPECT_TRUE(text->toPlainText().startsWith("Welcome the audience"))
      << text->toPlainText().toStdString();
  plx::qttest::SaveScreenshot(*w.Notes(), "desktop_slide_notes_after_open");
}

// Hidden slides (in the slide show, or in the player by the grid's tag) are
// marked in the thumbnails and in the view.
TEST(Desktop, HiddenSlidesAreMarked) {
  Fixture f;
  MainWindow w(f.host);
  w.resize(1000, 700);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  w.Presentation()->Slides().Item(2)->SlideShowTransition().Hidden = true;
  ppt::SetTag(*w.Presentation()->Slides().Item(3), "TESSALY_HIDE_SLIDE", "1");
  w.Refresh();  // as after a command
  WaitForThumbnails(w);
  EXPECT_EQ(w.Thumbnails()->item(0)->text(), "1");
  EXPECT_EQ(w.Thumbnails()->item(1)->text(), "2\n(hidden)");
  EXPECT_EQ(w.Thumbnails()->item(1)->toolTip(), "Hidden in the slide show");
  EXPECT_EQ(w.Thumbnails()->item(2)->text(), "3\n(hidden)");
  EXPECT_EQ(w.Thumbnails()->item(2)->toolTip(), "Hidden in the player");
  EXPECT_TRUE(w.SlidePane()->HiddenNote().empty());
  w.Thumbnails()->setCurrentRow(1);
  EXPECT_EQ(w.SlidePane()->HiddenNote(), "Hidden in the slide show");
  plx::qttest::SaveScreenshot(w, "desktop_hidden_slide");
}

// The access key of a caption ("&Publish..." -> 'P'), 0 when it has none.
QChar AccessKey(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] != '&') return caption[i + 1].toUpper();
    ++i;
  }
  return QChar();
}

// Every menu and every command has an access key of its own ("Attachments...",
// "Edit Web Object..." and "Edit Flash Movie..." too), the "Tessaly Plexivo"
// menu has one, and Alt with it opens the menu.
TEST(Desktop, EveryAccessKeyIsTakenOnceAndAltOpensTheTessalyPlexivoMenu) {
  Fixture f;
  MainWindow w(f.host);
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  std::map<QChar, QString> titles;
  QMenu* commands = nullptr;
  for (QAction* menu : w.menuBar()->actions()) {
    const QChar key = AccessKey(menu->text());
    EXPECT_FALSE(key.isNull()) << menu->text().toStdString() << " has no access key";
    EXPECT_TRUE(titles.emplace(key, menu->text()).second)
        << menu->text().toStdString() << " and " << titles[key].toStdString();
    if (QString(menu->text()).remove('&') == "Tessaly Plexivo") commands = menu->menu();
    std::map<QChar, QString> items;
    for (QAction* a : menu->menu()->actions()) {
      if (a->isSeparator()) continue;
      const QChar k = AccessKey(a->text());
      EXPECT_FALSE(k.isNull()) << a->text().toStdString() << " has no access key";
      EXPECT_TRUE(items.emplace(k, a->text()).second)
          << a->text().toStdString() << " and " << items[k].toStdString() << " in "
          << menu->text().toStdString();
    }
  }
  ASSERT_NE(commands, nullptr);
  QTest::keyClick(&w, Qt::Key_T, Qt::AltModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return commands->isVisible(); }, 5000));
  plx::qttest::SaveScreenshot(*commands, "desktop_tessaly_plexivo_menu");
  commands->close();
}

// The commands are there as they are for a deck, the duration handed on.
TEST(Desktop, CommandsNeedTheirDialogAndADeck) {
  Fixture f;
  slidegrid::RegisterSlidePropertiesDialog(f.host);
  MainWindow w(f.host);
  w.show();
  EXPECT_FALSE(w.CommandAction("Slide &Properties...")->isEnabled()) << "no presentation yet";
  EXPECT_FALSE(w.CommandAction("&Publish...")->isEnabled()) << "no Publish dialog here";
  EXPECT_TRUE(w.CommandAction("&About")->isEnabled() == f.host.HasDialog("frmAbout"));
  ASSERT_TRUE(w.Open(f.deck));
  ASSERT_TRUE(w.CommandAction("Slide &Properties...")->isEnabled());
  plx::qttest::AnswerNextModal([](QWidget* modal) { modal->close(); });
  w.CommandAction("Slide &Properties...")->trigger();
  // Three slides without narration, each as long as the silent duration (5 s).
  EXPECT_EQ(f.host.gTotalDuration, "Total Duration: 0:15");
  EXPECT_FALSE(w.windowTitle().contains("*")) << "nothing changed";
}

// The dialogs that only write tags (Attachments OK, the template editor's
// Save into the deck, Slide Properties' Save) change the deck as the model
// sees it: the title shows "*", Quit asks, and Save takes the tags into the
// file.
TEST(Desktop, TagsTheDialogsWriteMarkTheDeckChangedAndReachTheSavedFile) {
  Fixture f;
  const fs::path addIn = f.dir.path() / "addin";
  fs::create_directories(addIn / "templates");
  ASSERT_TRUE(plx::WriteTextFile(addIn / "templates" / "Mine.xml",
                                 tsy::templates::DefaultTemplateText(),
                                 plx::TextEncoding::Utf16LE));
  f.settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Mine");
  authoring::RegisterAttachmentsDialog(f.host);
  authoring::RegisterTemplateEditorDialog(f.host);
  slidegrid::RegisterSlidePropertiesDialog(f.host);
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  ASSERT_FALSE(w.windowTitle().contains("*"));
  const auto marked = [&w](const char* after) {
    EXPECT_TRUE(w.windowTitle().contains("*")) << after;
    EXPECT_FALSE(w.Presentation()->Saved()) << after;
  };

  plx::qttest::AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<authoring::AttachmentsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->Model().SetTitle(0, "Course page");
    dialog->Model().CommitPath(0, "https://example.org/course");
    dialog->OkButton()->click();
  });
  w.CommandAction("Attachments...")->trigger();
  marked("Attachments OK");
  // Quit asks; Cancel keeps the window and the changes.
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
  EXPECT_FALSE(w.close());
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "Do you want to save the changes you made to deck.pptx?");
  ASSERT_TRUE(w.Save());
  EXPECT_FALSE(w.windowTitle().contains("*"));

  plx::qttest::AnswerNextModal([](QWidget* modal) {
    auto* editor = qobject_cast<authoring::TemplateEditorWindow*>(modal);
    ASSERT_NE(editor, nullptr);
    editor->Model().MarkChanged();
    editor->Model().Save();
    EXPECT_FALSE(editor->windowTitle().endsWith("*")) << "saved";
    editor->CloseButton()->click();
  });
  w.CommandAction("Player T&emplates...")->trigger();
  marked("the template editor's Save");
  ASSERT_TRUE(w.Save());

  plx::qttest::AnswerNextModal([](QWidget* modal) {
    auto* grid = qobject_cast<slidegrid::SlideGridDialog*>(modal);
    ASSERT_NE(grid, nullptr);
    QMenu* menu = grid->ContextMenuAt(0, slidegrid::kSlideTitleCol, false);
    ASSERT_NE(menu, nullptr);
    QAction* byUser = nullptr;
    for (QAction* a : menu->actions())
      if (a->menu() && a->text() == "Move to Next Slide")
        for (QAction* item : a->menu()->actions())
          if (item->text() == "By User") byUser = item;
    ASSERT_NE(byUser, nullptr);
    byUser->trigger();
    grid->SaveButton()->click();
  });
  w.CommandAction("Slide &Properties...")->trigger();
  marked("Slide Properties' Save");
  // Open asks as Quit does, once another deck is chosen.
  const fs::path other = f.dir.path() / "other.pptx";
  fs::copy_file(f.deck, other);
  f.prompter.Queue(plx::PromptAnswer::Path(other));
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
  const std::size_t asked = f.prompter.Questions().size();
  w.findChild<QMenuBar*>()->actions()[0]->menu()->actions()[0]->trigger();
  ASSERT_EQ(f.prompter.Questions().size(), asked + 2);
  EXPECT_EQ(f.prompter.Questions().back().text,
            "Do you want to save the changes you made to deck.pptx?");
  EXPECT_EQ(w.Presentation()->Name(), "deck.pptx") << "Cancel keeps the deck";
  ASSERT_TRUE(w.Save());

  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto saved = app->PresentationsOpen(f.deck);
  EXPECT_EQ(ppt::GetTag(*saved, "TESSALY_REFERENCE_1"), "https://example.org/course");
  EXPECT_EQ(ppt::GetTag(*saved, "TESSALY_REFERENCE_TITLE_1"), "Course page");
  EXPECT_EQ(ppt::GetTag(*saved, "TESSALY_TEMPLATE"), "Mine");
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(1), "TESSALY_SLIDE_PAUSE"), "1");
}

// What a dialog copied into the project folder for changes the author then
// does not save is taken back: Don't Save leaves the folder as the saved deck
// knows it (a copy it made gone, a copy it replaced as it was), Save keeps it.
TEST(Desktop, DontSaveTakesBackTheFilesTheDialogsCopiedAndSaveKeepsThem) {
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "Save" : "Don't Save");
    Fixture f;
    authoring::RegisterAttachmentsDialog(f.host);
    authoring::wizards::RegisterSlideObjectWizards(f.host);
    const fs::path movie = f.dir.path() / "sources" / "intro.swf";
    authoring::wizards::testing::WriteBytes(movie,
                                            authoring::wizards::testing::SwfBytes(6400, 4800));
    const fs::path report = f.dir.path() / "sources" / "report.pdf";
    const fs::path notes = f.dir.path() / "sources" / "notes.txt";
    authoring::wizards::testing::WriteBytes(report, "the new report");
    authoring::wizards::testing::WriteBytes(notes, "notes");
    // The project folder as the saved deck knows it: an older report.
    const fs::path project = f.dir.path() / "deck";
    authoring::wizards::testing::WriteBytes(project / "report.pdf", "the saved report");
    MainWindow w(f.host);
    w.show();
    ASSERT_TRUE(w.Open(f.deck));
    const std::string deckBytes = *plx::ReadFileBytes(f.deck);
    plx::qttest::AnswerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<authoring::AttachmentsDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      for (int row : {0, 1}) {
        dialog->Model().SetKind(row, "File");
        dialog->Model().CommitPath(row, (row == 0 ? report : notes).string());
      }
      dialog->OkButton()->click();
    });
    w.CommandAction("Attachments...")->trigger();
    ASSERT_EQ(*plx::ReadFileBytes(project / "notes.txt"), "notes");
    ASSERT_EQ(*plx::ReadFileBytes(project / "report.pdf"), "the new report");
    InsertMovie(w, movie);
    ASSERT_TRUE(fs::exists(project / "intro.swf"));
    f.prompter.Queue(
        plx::PromptAnswer::Button(save ? plx::MessageResult::Yes : plx::MessageResult::No));
    EXPECT_TRUE(w.close());
    if (save) {
      EXPECT_EQ(plx::ReadFileBytes(project / "notes.txt"), "notes");
      EXPECT_EQ(plx::ReadFileBytes(project / "report.pdf"), "the new report");
      EXPECT_TRUE(fs::exists(project / "intro.swf"));
      EXPECT_NE(*plx::ReadFileBytes(f.deck), deckBytes);
    } else {
      EXPECT_FALSE(fs::exists(project / "notes.txt"));
      EXPECT_EQ(plx::ReadFileBytes(project / "report.pdf"), "the saved report");
      EXPECT_FALSE(fs::exists(project / "intro.swf")) << "the movie's copy";
      EXPECT_EQ(*plx::ReadFileBytes(f.deck), deckBytes) << "the deck byte for byte";
    }
    EXPECT_EQ(f.prompter.Questions().size(), 1u) << "only the question to save";
  }
}

TEST(Desktop, AttachmentsCommandWritesTheReferenceTags) {
  Fixture f;
  authoring::RegisterAttachmentsDialog(f.host);
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  QAction* attachments = w.CommandAction("Attachments...");
  ASSERT_NE(attachments, nullptr);
  ASSERT_TRUE(attachments->isEnabled());
  plx::qttest::AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<authoring::AttachmentsDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->Model().SetTitle(0, "Course page");
    dialog->Model().CommitPath(0, "https://example.org/course");
    dialog->OkButton()->click();
  });
  attachments->trigger();
  auto p = f.host.gPPTApp->ActivePresentation();
  EXPECT_EQ(ppt::GetTag(*p, "TESSALY_REFERENCE_COUNT"), "1");
  EXPECT_EQ(ppt::GetTag(*p, "TESSALY_REFERENCE_1"), "https://example.org/course");
}

TEST(Desktop, PlayerTemplatesOpensTheTemplateEditor) {
  Fixture f;
  const fs::path library = f.dir.path() / "addin" / "templates";
  fs::create_directories(library);
  std::ofstream(library / "Tradeshow Loop.xml") << "<playerproperties version=\"1.06\"/>";
  authoring::RegisterTemplateEditorDialog(f.host);
  MainWindow w(f.host);
  w.show();
  QAction* command = w.CommandAction("Player T&emplates...");
  ASSERT_TRUE(command && command->isEnabled()) << "needs no presentation";
  QString title;
  plx::qttest::AnswerNextModal([&title](QWidget* modal) {
    auto* editor = qobject_cast<authoring::TemplateEditorWindow*>(modal);
    ASSERT_NE(editor, nullptr);
    title = editor->windowTitle();
    editor->CloseButton()->click();
  });
  command->trigger();
  EXPECT_EQ(title, "Player Template Builder: Tradeshow Loop");
  EXPECT_EQ(f.settings.GetSetting("Tessaly Plexivo", "Options", "PTBClass"), "0");
}

TEST(Desktop, ASchemeMadeInTheColorSchemesDialogIsSavedWithTheTemplate) {
  Fixture f;
  const fs::path addIn = f.dir.path() / "addin";
  auto write = [](const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(plx::WriteTextFile(file, text, plx::TextEncoding::Utf16LE));
  };
  write(addIn / "templates" / "Mine.xml", tsy::templates::DefaultTemplateText());
  fs::create_directories(addIn / "templates" / "preview" / "data");
  write(addIn / "color schemes" / "default.xml", tsy::cPresets().GetDefaultScheme());
  write(addIn / "color schemes" / "Charcoal.xml", tsy::cPresets().GetCharcoalScheme());
  f.settings.SaveSetting("Tessaly Plexivo", "Options", "LastUsedTemplate", "Mine");
  authoring::RegisterTemplateEditorDialog(f.host);
  MainWindow w(f.host);
  w.show();
  // The dialog: "New..." as Corporate, then the page background changed in
  // the colour panel, and OK saves the change over Corporate.
  auto inDialog = [&f](QWidget* modal) {
    auto* d = qobject_cast<authoring::ColorSchemesDialog*>(modal);
    ASSERT_NE(d, nullptr);
    f.prompter.Queue(plx::PromptAnswer::Text("Corporate"));
    d->NewButton()->click();
    ASSERT_EQ(d->Presets()->currentText(), "Corporate");
    d->Panel()->pickColor = [](const QColor&, const QString&) {
      return std::optional<QColor>(QColor(0x33, 0x66, 0x99));
    };
    d->Panel()->Swatch("htmlBgColor")->click();
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));  // save the changes
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));  // over Corporate
    d->OkButton()->click();
  };
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<authoring::TemplateEditorWindow*>(modal);
    ASSERT_NE(editor, nullptr);
    auto* page = editor->findChild<authoring::ColorPage*>("ColorsPage");
    ASSERT_NE(page, nullptr);
    plx::qttest::AnswerNextModal(inDialog);
    page->SchemesButton()->click();
    EXPECT_EQ(page->Presets()->currentText(), "Assigned: Corporate");
    EXPECT_TRUE(editor->windowTitle().endsWith("*"));
    editor->Model().Save();
    editor->CloseButton()->click();
  });
  w.CommandAction("Player T&emplates...")->trigger();
  EXPECT_TRUE(f.prompter.Mismatches().empty());

  const authoring::LibraryFolders folders(f.host.library);
  const auto scheme = plx::ReadFileBytes(folders.GetColorSchemeLibrary() / "Corporate.xml");
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->substr(0, 2), "\xff\xfe");
  EXPECT_EQ(tsy::templates::ValueOf("schemename", plx::DecodeTextBytes(*scheme)), "Corporate");
  EXPECT_EQ(tsy::templates::ValueOf("htmlBgColor", plx::DecodeTextBytes(*scheme)), "0x336699");
  const plx::Result<std::string> saved =
      tsy::templates::ReadTemplateText(folders.GetTemplateLibrary() / "Mine.xml");
  ASSERT_TRUE(saved) << saved.Reason();
  EXPECT_EQ(tsy::templates::ValueOf("schemename", *saved), "Corporate");
  EXPECT_EQ(tsy::templates::ValueOf("htmlBgColor", *saved), "0x336699");
}

TEST(Desktop, FlashMovieCommandsInsertAndEditOnlyASelectedMovie) {
  Fixture f;
  authoring::wizards::RegisterSlideObjectWizards(f.host);
  const fs::path movie = f.dir.path() / "movies" / "intro.swf";
  authoring::wizards::testing::WriteBytes(movie, authoring::wizards::testing::SwfBytes(6400, 4800));
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  QAction* insert = w.CommandAction("Insert &Flash Movie...");
  QAction* edit = w.CommandAction("Edit Flash Movie...");
  ASSERT_TRUE(insert && edit);
  EXPECT_TRUE(insert->isEnabled());
  EXPECT_FALSE(edit->isEnabled()) << "no movie selected";
  EXPECT_FALSE(w.CommandAction("Edit Web Object...")->isEnabled());
  InsertMovie(w, movie);
  ppt::Slide& slide = *w.Presentation()->Slides().Item(1);
  ASSERT_EQ(slide.Shapes().Count(), 3);
  EXPECT_EQ(ppt::GetTag(*slide.Shapes().Item(3), "OVERRIDE_SWF"), "YES");
  // Selecting the movie offers its edit; the wizard opens on the display page.
  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, {}, PixelOf(w, {360, 270}));
  ASSERT_TRUE(edit->isEnabled());
  int page = -1;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* d = qobject_cast<authoring::wizards::FlashWizardDialog*>(modal);
    ASSERT_NE(d, nullptr);
    page = d->Pages()->currentIndex();
    d->reject();
  });
  edit->trigger();
  EXPECT_EQ(page, 1);
  EXPECT_EQ(slide.Shapes().Count(), 3);
  // A plain shape selected: no edit.
  QTest::mouseClick(w.SlidePane(), Qt::LeftButton, {}, PixelOf(w, {70, 70}));
  EXPECT_FALSE(edit->isEnabled());
}

// An inserted movie shows from the file the publish takes: when its original
// is moved away, the slide view's frame is the project copy's (before, an
// empty frame for the missing original), and the slide's thumbnail shows the
// movie's frame where the movie is (before, nothing).
TEST(Desktop, InsertedMoviesShowFromTheProjectCopyInTheViewAndTheThumbnail) {
  Fixture f;
  authoring::wizards::RegisterSlideObjectWizards(f.host);
  const fs::path movie = f.dir.path() / "movies" / "intro.swf";
  authoring::wizards::testing::WriteBytes(movie, authoring::wizards::testing::SwfBytes(6400, 4800));
  MainWindow w(f.host);
  w.resize(900, 700);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  InsertMovie(w, movie);
  const fs::path copy = f.dir.path() / "deck" / "intro.swf";
  ASSERT_TRUE(fs::is_regular_file(copy));
  fs::rename(movie, f.dir.path() / "moved.swf");
  w.Refresh();  // as after the next command
  WaitForThumbnails(w);
  ASSERT_EQ(w.SlidePane()->MovieFrames().size(), 1u);
  auto* name = w.SlidePane()->MovieFrames().begin()->second->findChild<QLabel*>("FlashMovieName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->toolTip().toStdString(), copy.string());
  EXPECT_EQ(name->text(), "intro.swf");
  // The thumbnail (160 wide for 720 points) is the frame's grey inside the
  // movie's box (200, 150, 320 x 240), away from its name in the middle.
  const QImage thumb = w.Thumbnails()->item(0)->icon().pixmap(160, 120).toImage();
  for (const QPointF slidePoint : {QPointF(220, 170), QPointF(490, 360)}) {
    const QPoint p(static_cast<int>(slidePoint.x() * 160 / 720),
                   static_cast<int>(slidePoint.y() * 160 / 720));
    EXPECT_EQ(thumb.pixelColor(p), QColor(0xd8, 0xd8, 0xd8)) << p.x() << "," << p.y();
  }
  plx::qttest::SaveScreenshot(w, "desktop_movie_from_project_copy");
}

TEST(Desktop, FlashControlsShowTheirMovieOverTheirBox) {
  Fixture f;
  const fs::path movie = f.dir.path() / "movies" / "intro.swf";
  authoring::wizards::testing::WriteBytes(movie, authoring::wizards::testing::SwfBytes(6400, 4800));
  MainWindow w(f.host);
  w.resize(900, 700);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  ppt::Slide& slide = *w.Presentation()->Slides().Item(1);
  auto control = slide.Shapes().AddOLEObject(200, 150, 320, 240, "ShockwaveFlash.ShockwaveFlash.1");
  control->OLEFormat().Object["Movie"] = movie.string();
  slide.Shapes().AddOLEObject(0, 0, 50, 50, "Excel.Sheet.12");  // no movie: no frame
  SlideView* pane = w.SlidePane();
  pane->Reload();
  ASSERT_EQ(pane->MovieFrames().size(), 1u);
  QWidget* frame = pane->MovieFrames().begin()->second;
  EXPECT_TRUE(frame->isVisible());
  const QPoint topLeft = PixelOf(w, {200, 150}), bottomRight = PixelOf(w, {520, 390});
  EXPECT_NEAR(frame->geometry().left(), topLeft.x(), 2);
  EXPECT_NEAR(frame->geometry().top(), topLeft.y(), 2);
  EXPECT_NEAR(frame->geometry().right(), bottomRight.x(), 2);
  EXPECT_NEAR(frame->geometry().bottom(), bottomRight.y(), 2);
  // Without a screen for the player the frame names the movie.
  auto* name = frame->findChild<QLabel*>("FlashMovieName");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text(), "intro.swf");
  plx::qttest::SaveScreenshot(w, "desktop_flash_control_frame");
  // Moved and given another movie: one frame, in the new place.
  control->SetLeft(0);
  control->OLEFormat().Object["Movie"] = "/nowhere/other.swf";
  pane->Reload();
  ASSERT_EQ(pane->MovieFrames().size(), 1u);
  frame = pane->MovieFrames().begin()->second;
  EXPECT_NEAR(frame->geometry().left(), PixelOf(w, {0, 150}).x(), 2);
  EXPECT_EQ(frame->findChild<QLabel*>("FlashMovieName")->text(), "other.swf");
  control->Delete();
  pane->Reload();
  EXPECT_TRUE(pane->MovieFrames().empty());
}

TEST(Desktop, QuizCommandOpensItsStartPage) {
  Fixture f;
  authoring::wizards::RegisterQuizWizard(f.host);
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  QAction* quiz = w.CommandAction("Insert &Quiz...");
  ASSERT_NE(quiz, nullptr);
  ASSERT_TRUE(quiz->isEnabled());
  QString seen;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    seen = modal->objectName();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  quiz->trigger();
  EXPECT_EQ(seen, "EXInteract");
  EXPECT_EQ(w.Presentation()->Slides().Count(), 3);
}

// Another run of the program on a deck, in a home of its own.
struct OtherRun {
  QProcess process;
  explicit OtherRun(const fs::path& deck, const fs::path& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* xdg : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
      env.insert(xdg, QString::fromStdString((home / xdg).string()));
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    env.remove("PLX_TRACE_SOCKET");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(PLEXIVO_DESKTOP_PROGRAM, {QString::fromStdString(deck.string())});
  }
  ~OtherRun() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(30000);
    }
  }
  qint64 Pid() const { return process.processId(); }
  // Its lock is in place beside the deck.
  bool HoldsLock(const fs::path& deck) const {
    const auto text = plx::ReadFileBytes(ppt::DeckLock::LockFileOf(deck));
    return text && text->find("pid=" + std::to_string(Pid()) + "\n") != std::string::npos;
  }
};

// One deck, one writer. A deck another run of the program has open opens
// read-only here, the author told who has it, and nothing saves over it;
// the other run lets it go when it ends (here by the end signal, as when the
// session ends), and a lock left by a run that was killed is stale.
TEST(Desktop, ADeckAnotherRunHasOpenOpensReadOnlyUntilThatRunIsGone) {
  Fixture f;
  const fs::path lockFile = ppt::DeckLock::LockFileOf(f.deck);
  const std::string deckBytes = *plx::ReadFileBytes(f.deck);
  {
    OtherRun other(f.deck, f.dir.path() / "other");
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.HoldsLock(f.deck); }, 120000))
        << "the other run took the deck";
    MainWindow w(f.host);
    w.show();
    ASSERT_TRUE(w.Open(f.deck));
    ASSERT_EQ(f.prompter.Questions().size(), 1u);
    const std::string& told = f.prompter.Questions()[0].text;
    EXPECT_TRUE(
        told.starts_with("deck.pptx opens read-only here: it is open in another Tessaly "
                         "Plexivo window (user "))
        << told;
    EXPECT_NE(told.find("process " + std::to_string(other.Pid()) + " on host "), std::string::npos)
        << told;
    EXPECT_TRUE(w.windowTitle().startsWith("deck.pptx [Read-Only]"))
        << w.windowTitle().toStdString();
    auto* note = w.findChild<QLabel*>("readOnlyNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_TRUE(note->text().startsWith("Read-only: it is open in another Tessaly Plexivo window"))
        << note->text().toStdString();
    plx::qttest::SaveScreenshot(w, "desktop_deck_open_elsewhere");
    // The project folder is the holder's: a dialog's copy into it is refused.
    const plx::Status copy = w.Presentation()->UnsavedFiles().Record(f.dir.path() / "attached.txt");
    ASSERT_FALSE(copy);
    EXPECT_NE(copy.Reason().find("open read-only here (it is open in another"), std::string::npos)
        << copy.Reason();
    // Save does not write it, nor does Save As over it.
    w.Presentation()->MarkChanged();
    EXPECT_FALSE(w.Save());
    EXPECT_FALSE(w.SaveAs(f.deck));
    EXPECT_EQ(*plx::ReadFileBytes(f.deck), deckBytes);
    EXPECT_EQ(f.prompter.Questions().size(), 3u);
    EXPECT_TRUE(other.HoldsLock(f.deck)) << "the holder's lock stays";
    // The other run ends by the end signal: it closes as by Quit and its lock goes.
    ::kill(static_cast<pid_t>(other.Pid()), SIGTERM);
    ASSERT_TRUE(other.process.waitForFinished(60000));
    EXPECT_FALSE(fs::exists(lockFile)) << "cleaned when it ends";
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    EXPECT_TRUE(w.close());
  }
  // A run that is killed leaves its lock: stale, it is taken over.
  OtherRun killed(f.deck, f.dir.path() / "killed");
  ASSERT_TRUE(QTest::qWaitFor([&] { return killed.HoldsLock(f.deck); }, 120000));
  killed.process.kill();
  ASSERT_TRUE(killed.process.waitForFinished(60000));
  ASSERT_TRUE(fs::exists(lockFile)) << "left behind";
  MainWindow w(f.host);
  w.show();
  const std::size_t asked = f.prompter.Questions().size();
  ASSERT_TRUE(w.Open(f.deck));
  EXPECT_EQ(f.prompter.Questions().size(), asked) << "nothing to tell";
  EXPECT_TRUE(w.ReadOnlyReason().empty());
  EXPECT_FALSE(w.findChild<QLabel*>("readOnlyNote")->isVisible());
  EXPECT_NE(plx::ReadFileBytes(lockFile)->find("pid=" + std::to_string(::getpid()) + "\n"),
            std::string::npos);
  w.Presentation()->MarkChanged();
  EXPECT_TRUE(w.Save());
  // Opening the deck this window has open brings it forward as it is.
  const ppt::PresentationPtr open = w.Presentation();
  ASSERT_TRUE(w.Open(f.deck));
  EXPECT_EQ(w.Presentation(), open);
  EXPECT_EQ(f.prompter.Questions().size(), asked);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(fs::exists(lockFile));
}

TEST(Desktop, QuittingWithChangesAsksAndCancelKeepsTheWindow) {
  Fixture f;
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  w.Presentation()->MarkChanged();
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
  EXPECT_FALSE(w.close());
  EXPECT_TRUE(w.isVisible());
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "Do you want to save the changes you made to deck.pptx?");
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  EXPECT_TRUE(w.close());
}

// The narration editor's two commands run the editor program on the deck's
// narration project, the window answering but taking no input meanwhile, and
// take back what the author saved. The program is a stand-in that edits
// nothing and ends when told; the test leaves the project file as the editor
// leaves it after a save.
TEST(Desktop, NarrationCommandsRunTheEditorOnTheDecksProject) {
  for (const char* command : {"&Record Narration...", "Edit &Timings..."}) {
    Fixture f;
    const fs::path record = f.dir.path() / "editor";
    fs::create_directories(record);
    setenv("CALLER_STANDIN_DIR", record.c_str(), 1);
    MainWindow w(f.host);
    w.SetNarrationEditorProgram(CALLER_STANDIN_PROGRAM);
    w.show();
    QAction* action = w.CommandAction(command);
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->isEnabled()) << "no presentation yet";
    ASSERT_TRUE(w.Open(f.deck));
    ASSERT_TRUE(action->isEnabled()) << command;
    EXPECT_FALSE(action->toolTip().contains("not available")) << command;
    const fs::path project = f.dir.path() / "deck" / "narration.ini";

    bool checked = false;
    QTimer::singleShot(0, &w, [&] {
      // While the editor is open the window paints and answers, but the deck
      // takes no input and the window does not close.
      QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record / "ready"), 30000);
      EXPECT_TRUE(w.NarrationEditorOpen());
      EXPECT_FALSE(w.menuBar()->isEnabled());
      EXPECT_FALSE(w.SlidePane()->isEnabled());
      EXPECT_FALSE(w.Thumbnails()->isEnabled());
      EXPECT_EQ(w.statusBar()->currentMessage(), "The narration editor is open.");
      plx::qttest::SaveScreenshot(w, "desktop_narration_editor_open");
      EXPECT_FALSE(w.close());
      ASSERT_FALSE(f.prompter.Questions().empty());
      EXPECT_EQ(f.prompter.Questions().back().text,
                "Close the narration editor first: the presentation waits for its narration.");
      // Nor do the File menu's keys reach it: no other deck, no save.
      const std::size_t asked = f.prompter.Questions().size();
      const auto written = fs::last_write_time(f.deck);
      const ppt::PresentationPtr open = w.Presentation();
      w.activateWindow();
      QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
      QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(f.prompter.Questions().size(), asked);
      EXPECT_EQ(fs::last_write_time(f.deck), written);
      EXPECT_EQ(w.Presentation(), open);
      // The author saves in the editor and closes it.
      std::string edited =
          plx::ReadFileBytes(fs::path(std::getenv("PLX_SOURCE_DIR")) /
                             "authoring/narration/tests/fixtures/edited_project.ini")
              .value_or("");
      ASSERT_FALSE(edited.empty());
      ASSERT_TRUE(plx::WriteFileAtomic(project, edited));
      f.settings.SaveSetting(plx::names::kApp, "Dynamic", "TAEState", "1");
      checked = true;
      ::kill(std::stoi(plx::ReadFileBytes(record / "pid").value_or("0")), SIGUSR1);
    });
    action->trigger();
    unsetenv("CALLER_STANDIN_DIR");
    EXPECT_TRUE(checked);
    // The editor was started with the project's path as its one argument.
    EXPECT_EQ(plx::ReadFileBytes(record / "argv"),
              std::string(CALLER_STANDIN_PROGRAM) + "\n" + project.string() + "\n");
    EXPECT_FALSE(w.NarrationEditorOpen());
    EXPECT_TRUE(w.menuBar()->isEnabled());
    EXPECT_TRUE(w.SlidePane()->isEnabled());
    // What the author saved is in the deck, which asks to be saved.
    ppt::Slide& one = *w.Presentation()->Slides().Item(1);
    EXPECT_EQ(ppt::GetTag(one, "ELAPSEDTIME"), "3.2");
    EXPECT_EQ(ppt::GetTag(one, "TIMELINEEDIT"), "0.5/2.75");
    EXPECT_EQ(ppt::GetTag(*w.Presentation()->Slides().Item(3), "TIMELINEEDIT"), "2.5/4.5");
    EXPECT_TRUE(w.windowTitle().contains("*")) << command;
    // The File menu's keys work again (Open asks for a deck).
    f.prompter.Queue(plx::PromptAnswer::Cancel());
    std::size_t asked = f.prompter.Questions().size();
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(f.prompter.Questions().size(), asked + 1);
    EXPECT_EQ(f.prompter.Questions().back().kind, plx::PromptQuestion::Kind::OpenFile);
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
    asked = f.prompter.Questions().size();
    EXPECT_FALSE(w.close());
    ASSERT_EQ(f.prompter.Questions().size(), asked + 1);
    EXPECT_EQ(f.prompter.Questions().back().text,
              "Do you want to save the changes you made to deck.pptx?");
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    EXPECT_TRUE(w.close());
  }
}

// A track the editor's project names otherwise than it was written is not
// followed; the author is told in one message, the other slides are taken.
TEST(Desktop, WhatTheEditorLeftThatCannotBeTakenIsNamedInOneMessage) {
  Fixture f;
  const fs::path record = f.dir.path() / "editor";
  fs::create_directories(record);
  setenv("CALLER_STANDIN_DIR", record.c_str(), 1);
  MainWindow w(f.host);
  w.SetNarrationEditorProgram(CALLER_STANDIN_PROGRAM);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  QTimer::singleShot(0, &w, [&] {
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(record / "ready"), 30000);
    std::string edited = plx::ReadFileBytes(fs::path(std::getenv("PLX_SOURCE_DIR")) /
                                            "authoring/narration/tests/fixtures/edited_project.ini")
                             .value_or("");
    edited = plx::ReplaceAll(edited, "SlideTrack=track256.wav", "SlideTrack=../../deck.pptx");
    ASSERT_TRUE(plx::WriteFileAtomic(f.dir.path() / "deck" / "narration.ini", edited));
    f.settings.SaveSetting(plx::names::kApp, "Dynamic", "TAEState", "1");
    ::kill(std::stoi(plx::ReadFileBytes(record / "pid").value_or("0")), SIGUSR1);
  });
  w.CommandAction("Edit &Timings...")->trigger();
  unsetenv("CALLER_STANDIN_DIR");
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "Taking back the narration:\nSlide 1: the narration editor named the track "
            "\"../../deck.pptx\" instead of \"track256.wav\"; the slide's narration was left "
            "as it was.");
  EXPECT_TRUE(fs::exists(f.deck));
  EXPECT_EQ(ppt::GetTag(*w.Presentation()->Slides().Item(1), "ELAPSEDTIME"), "");
  EXPECT_EQ(ppt::GetTag(*w.Presentation()->Slides().Item(2), "ELAPSEDTIME"), "4");
  EXPECT_TRUE(w.windowTitle().contains("*"));
}

TEST(Desktop, AMissingNarrationEditorIsNamedInAMessage) {
  Fixture f;
  MainWindow w(f.host);
  const fs::path missing = f.dir.path() / "bin" / "plexivo-audio-editor";
  w.SetNarrationEditorProgram(missing);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  w.CommandAction("&Record Narration...")->trigger();
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "The narration editor could not be used: the narration editor " + missing.string() +
                " is missing or cannot be run.");
  EXPECT_FALSE(w.NarrationEditorOpen());
  EXPECT_TRUE(w.menuBar()->isEnabled());
  EXPECT_FALSE(w.windowTitle().contains("*")) << "nothing changed";
}

TEST(Desktop, BadDecksGiveAMessageAndLeaveTheWindowUsable) {
  Fixture f;
  const fs::path corrupt = f.dir.path() / "corrupt.pptx";
  std::ofstream(corrupt) << "not a zip";
  const fs::path fifo = f.dir.path() / "fifo.pptx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path empty = f.dir.path() / "empty.pptx";
  std::ofstream{empty};
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  for (const fs::path& bad : {corrupt, fifo, empty, f.dir.path() / "missing.pptx"}) {
    EXPECT_FALSE(w.Open(bad)) << bad;
  }
  EXPECT_EQ(f.prompter.Questions().size(), 4u);
  EXPECT_EQ(w.Thumbnails()->count(), 3) << "the open deck stays";
  w.Thumbnails()->setCurrentRow(2);
  EXPECT_EQ(w.Window()->View().Slide()->SlideIndex(), 3) << "and the window still answers";

  // A save that fails keeps the old file and the unsaved mark.
  const auto before = fs::last_write_time(f.deck);
  w.Presentation()->MarkChanged();
  fs::permissions(f.dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const bool saved = w.SaveAs(f.dir.path() / "elsewhere.pptx");
  fs::permissions(f.dir.path(), fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anywhere
    EXPECT_FALSE(saved);
    EXPECT_FALSE(w.Presentation()->Saved());
  }
  EXPECT_EQ(fs::last_write_time(f.deck), before);
}

// A save that fails, for whatever reason, tells the author, keeps the file
// as it was and the presentation marked as changed.
TEST(Desktop, FailedSavesKeepTheOldFileAndTheUnsavedMark) {
  Fixture f;
  MainWindow w(f.host);
  w.show();

  // A read-only deck opens and shows; saving over it is refused.
  fs::permissions(f.deck, fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(w.Open(f.deck));
  EXPECT_EQ(w.Thumbnails()->count(), 3);
  const std::string bytes = *plx::ReadFileBytes(f.deck);
  w.Presentation()->MarkChanged();
  EXPECT_FALSE(w.Save());
  EXPECT_FALSE(w.Presentation()->Saved());
  EXPECT_TRUE(w.windowTitle().contains("*"));
  EXPECT_EQ(*plx::ReadFileBytes(f.deck), bytes);
  ASSERT_EQ(f.prompter.Questions().size(), 1u);
  fs::permissions(f.deck, fs::perms::owner_all);

  // A writable deck whose save fails (the model's fault plan), and a target
  // in a folder that cannot exist (a file stands in its place). (The deck
  // open already would only come forward: its writable copy is opened.)
  const fs::path writable = f.dir.path() / "writable.pptx";
  fs::copy_file(f.deck, writable);
  ASSERT_TRUE(w.Open(writable));
  w.Presentation()->MarkChanged();
  f.host.gPPTApp->Faults().Fail("Presentation.Save");
  EXPECT_FALSE(w.Save());
  f.host.gPPTApp->Faults().Clear();
  EXPECT_FALSE(w.SaveAs(f.deck / "inside-a-file.pptx"));
  EXPECT_FALSE(w.Presentation()->Saved());
  EXPECT_TRUE(w.windowTitle().contains("*"));
  EXPECT_EQ(*plx::ReadFileBytes(f.deck), bytes);
  EXPECT_EQ(f.prompter.Questions().size(), 3u);
  ASSERT_TRUE(w.Save()) << "the window still saves";
  EXPECT_FALSE(w.windowTitle().contains("*"));
}

TEST(Desktop, ThirtySlidesOpenAndDrawTheirThumbnails) {
  Fixture f(30);
  MainWindow w(f.host);
  w.show();
  ASSERT_TRUE(w.Open(f.deck));
  WaitForThumbnails(w);
  EXPECT_TRUE(w.ThumbnailsComplete());
}

}  // namespace
}  // namespace desktop
