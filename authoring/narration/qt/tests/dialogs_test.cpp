// The narration dialogs from the desktop's "Tessaly Plexivo" menu: a file
// chosen by double-click and by Browse..., a four-file spread reordered in
// the order dialog with one No, Done with the tags read back from the saved
// deck, the encode run's window, the disabled narration-editor commands and
// the re-encode question before Publish.
#include "authoring/narration/qt/dialogs.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "authoring/core/testing/author_world.h"
#include "authoring/narration/tests/narration_world.h"
#include "engine/support/folders.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/testing/qt_test_kit.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;
using plx::MessageResult;
using plx::PromptAnswer;

// Test fixture that writes a deck of titled slides to disk and opens it in a real main window, so
// a test can work through the menu. Members are destroyed in reverse order of declaration: the
// window goes first, then the scoped default host, then the host. Keep the window declared after
// the host it is built on.
struct Desktop : ::authoring::testing::AuthorWorld {
  authoring::Host host;
  authoring::ScopedDefaultHost scoped{host};
  fs::path deck = dir.path() / "deck.pptx";
  fs::path sources = dir.path() / "sources";
  std::unique_ptr<desktop::MainWindow> window;

  explicit Desktop(int slides, const std::function<void(ppt::Presentation&)>& prepare = {})
      : AuthorWorld("narration-desktop") {
    // The settings, the prompter and the directory come from AuthorWorld. Questions and file
    // choices are answered from the prompter's queue, so a test queues its answers before the
    // click that asks for them.
    host.settings = &settings;
    host.prompter = &prompter;
    host.library.settings = &settings;
    host.library.addInFolder = [this] { return dir.path() / "addin"; };
    host.library.userRoot = [this] { return dir.path() / "user"; };
    fs::create_directories(sources);
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    ppt::PresentationBuilder b(*app);
    for (int i = 1; i <= slides; ++i)
      b.Slide()
          .Placeholder(ppt::ppPlaceholderTitle, 20, 20, 600, 60)
          .Text("Part " + std::to_string(i));
    auto p = b.Build();
    // Changes made by prepare go in before the save, so the window reads them from the file like
    // anything an earlier session left there.
    if (prepare) prepare(*p);
    p->SaveAs(deck);
    RegisterNarrationDialogs(host);
    window = std::make_unique<desktop::MainWindow>(host);
    window->show();
    EXPECT_TRUE(window->Open(deck));
  }
  ppt::Presentation& Deck() { return *window->Presentation(); }
  fs::path Narration() { return tsy::GetAudioPath(&Deck()); }
  // The slide argument is a position counted from 1, but the file name carries the slide's ID: for
  // a slide with ID 257, ".mp3" gives track257.mp3. Position and ID are different numbers, so go
  // through this helper when checking a track.
  fs::path Track(int slide, const char* ext) {
    return Narration() / ("track" + std::to_string(Deck().Slides().Item(slide)->SlideID()) + ext);
  }
  // Runs act inside the modal import dialog. The handler has to be in place before the trigger,
  // because the trigger returns only after the dialog has closed.
  void WithImportDialog(const std::function<void(ImportAudioDialog&)>& act) {
    bool ran = false;
    plx::qttest::AnswerNextModal([&](QWidget* w) {
      auto* d = qobject_cast<ImportAudioDialog*>(w);
      ASSERT_NE(d, nullptr) << w->metaObject()->className();
      // Set only after the cast has succeeded, so the check after the trigger fails both when no
      // dialog came up and when a different one did.
      ran = true;
      act(*d);
      // An ASSERT that fails in act leaves only act, so this line still runs and closes the
      // dialog; otherwise the trigger would not return. It is skipped when act has closed the
      // dialog itself, with Done or Cancel.
      if (d->isVisible()) d->reject();
    });
    window->CommandAction("Import &Audio...")->trigger();
    EXPECT_TRUE(ran);
  }
  // Rows count from 1 like the slides, columns from 0 like the model. Shown(d, 2, 1) reads model
  // index (1, 1), the title of slide 2; the default column 3 is the entry as displayed, and column
  // 2 the hidden full entry.
  std::string Shown(ImportAudioDialog& d, int row, int column = 3) {
    return d.Grid()->model()->index(row - 1, column).data().toString().toStdString();
  }
};

void DoubleClickRow(QTableView* grid, int row) {
  // Aims at the title column, since the hidden column 2 has no area to click. visualRect gives
  // viewport coordinates, so the events go to the viewport and not to the grid widget.
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Selects the row without asking for a file, so that a following Browse... applies to it.
void ClickRow(QTableView* grid, int row) {
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// Slide 1 gets its file by double-click, slide 2 by Browse..., and slide 3 gets none, to show that
// Done leaves an unchosen slide untagged.
TEST(NarrationDialogs, FilesChosenInTheDialogAreImportedAndTagged) {
  Desktop f(3);
  const fs::path wav = MakeWav(f.sources / "welcome.wav", 2.0, 440);
  const fs::path mp3 = MakeMp3(f.sources / "agenda.mp3", 3.5, 660);
  f.WithImportDialog([&](ImportAudioDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Import Audio");
    EXPECT_EQ(d.Banner()->Variable("vTitle"), "Import Audio");
    EXPECT_EQ(d.Banner()->Variable("hideSteps"), "1");
    EXPECT_EQ(d.Grid()->model()->rowCount(), 3);
    EXPECT_EQ(f.Shown(d, 2, 1), "Part 2");
    EXPECT_TRUE(d.Grid()->isColumnHidden(2));
    f.prompter.Queue(PromptAnswer::Path(wav));
    DoubleClickRow(d.Grid(), 1);
    EXPECT_EQ(f.Shown(d, 1, 2), wav.string());
    ClickRow(d.Grid(), 2);
    f.prompter.Queue(PromptAnswer::Path(mp3));
    QTest::mouseClick(d.Button("browseButton"), Qt::LeftButton);
    EXPECT_EQ(f.Shown(d, 2, 2), mp3.string());
    plx::qttest::SaveScreenshot(d, "narration_import_chosen");
    QTest::mouseClick(d.Button("doneButton"), Qt::LeftButton);
    EXPECT_FALSE(d.isVisible()) << "Done closes the dialog when every file was imported";
  });
  // Each check looks for the format the source did not have: slide 1 came from a WAV and must have
  // an MP3, slide 2 the other way round. A plain copy of the source would fail both.
  EXPECT_TRUE(fs::exists(f.Track(1, ".mp3")));
  EXPECT_TRUE(fs::exists(f.Track(2, ".wav")));
  ASSERT_TRUE(f.window->Save());
  // A second Application opens the saved file, so the tags below are read from disk and not from
  // the deck the window holds in memory.
  auto app = ppt::Application::Create();
  pptx::InstallFileHandler(*app);
  auto saved = app->PresentationsOpen(f.deck);
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(1), "AUDIO_IMPORT"), wav.string());
  // Lengths are compared with a tolerance, here 1.92 to 2.08 seconds, because MP3 stores audio in
  // whole frames and seldom matches a length exactly.
  EXPECT_NEAR(std::stod(ppt::GetTag(*saved->Slides().Item(1), "ELAPSEDTIME")), 2.0, 0.08);
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(2), "AUDIO_ID"),
            std::to_string(saved->Slides().Item(2)->SlideID()));
  EXPECT_NEAR(std::stod(ppt::GetTag(*saved->Slides().Item(2), "ELAPSEDTIME")), 3.5, 0.1);
  EXPECT_EQ(ppt::GetTag(*saved->Slides().Item(3), "AUDIO_IMPORT"), "");
}

TEST(NarrationDialogs, AFourFileSpreadIsReorderedAndOneSlideKept) {
  Desktop f(5, [](ppt::Presentation& p) {
    // Makes slide 4 look imported before, which is what raises the erase question during the
    // spread.
    ppt::SetTag(*p.Slides().Item(4), "AUDIO_IMPORT", "/old/four.wav");
  });
  // These are only paths; no such files are written. The test ends with Cancel, so no import reads
  // them.
  std::vector<fs::path> files;
  for (const char* n : {"a.wav", "b.wav", "c.wav", "d.wav"}) files.push_back(f.sources / n);
  f.WithImportDialog([&](ImportAudioDialog& d) {
    EXPECT_EQ(f.Shown(d, 4), "Imported previously: /old/four.wav");
    ClickRow(d.Grid(), 2);
    // The answers are used in the order of the prompts: first the file choice, then the question
    // about slide 4. The order dialog takes nothing from this queue; the modal handler below works
    // it.
    f.prompter.Queue(PromptAnswer::Paths(files));
    f.prompter.Queue(PromptAnswer::Button(MessageResult::No));  // keep slide 4
    bool ordered = false;
    // Installed from within the import dialog's own handler, because the order dialog opens on top
    // of it during the Browse click further down, and that click returns only when the order
    // dialog has closed.
    plx::qttest::AnswerNextModal([&](QWidget* w) {
      auto* o = qobject_cast<ImportOrderDialog*>(w);
      ASSERT_NE(o, nullptr) << w->metaObject()->className();
      ordered = true;
      EXPECT_EQ(o->windowTitle(), "Confirm narration import order");
      QListView* list = o->List();
      ASSERT_EQ(list->model()->rowCount(), 4);
      EXPECT_EQ(list->model()->index(3, 0).data().toString(), "Slide 5 : d.wav");
      // d.wav to the top, then b.wav one place down.
      list->selectionModel()->setCurrentIndex(list->model()->index(3, 0),
                                              QItemSelectionModel::ClearAndSelect);
      QTest::mouseClick(o->Button("topButton"), Qt::LeftButton);
      // The first move turned a, b, c, d into d, a, b, c, so b.wav now stands at index 2. Moving
      // it down gives d, a, c, b. The slide numbers stay where they are and only the files change
      // places.
      list->selectionModel()->setCurrentIndex(list->model()->index(2, 0),
                                              QItemSelectionModel::ClearAndSelect);
      QTest::mouseClick(o->Button("downButton"), Qt::LeftButton);
      QStringList lines;
      for (int i = 0; i < 4; ++i) lines << list->model()->index(i, 0).data().toString();
      EXPECT_EQ(lines, (QStringList{"Slide 2 : d.wav", "Slide 3 : a.wav", "Slide 4 : c.wav",
                                    "Slide 5 : b.wav"}));
      plx::qttest::SaveScreenshot(*o, "narration_import_order");
      QTest::mouseClick(o->Button("okButton"), Qt::LeftButton);
    });
    QTest::mouseClick(d.Button("browseButton"), Qt::LeftButton);
    EXPECT_TRUE(ordered);
    EXPECT_EQ(f.Shown(d, 1, 2), "");
    // files keeps the order of choosing, so files[3] is d.wav. The confirmed lines give d to slide
    // 2, a to slide 3 and b to slide 5; c.wav, paired with the kept slide 4, is dropped and not
    // passed on to slide 5.
    EXPECT_EQ(f.Shown(d, 2, 2), files[3].string());
    EXPECT_EQ(f.Shown(d, 3, 2), files[0].string());
    EXPECT_EQ(f.Shown(d, 4, 2), "Imported previously: /old/four.wav") << "No keeps slide 4";
    EXPECT_EQ(f.Shown(d, 5, 2), files[1].string()) << "the line for slide 4 is not used";
    EXPECT_EQ(f.prompter.Questions().back().text,
              "Do you wish to erase the existing imported audio for slide 4?");
    plx::qttest::SaveScreenshot(d, "narration_import_spread");
    QTest::mouseClick(d.Button("cancelButton"), Qt::LeftButton);
  });
  // fs::is_empty throws for a path that does not exist, so this check also needs the narration
  // folder to be there.
  EXPECT_TRUE(fs::is_empty(f.Narration())) << "Cancel imports nothing";
}

TEST(NarrationDialogs, DoneKeepsTheDialogOpenOnTheSlidesThatFailed) {
  Desktop f(2);
  const fs::path bad = f.sources / "broken.mp3";
  // The extension is right and only the content is wrong, so the file can be chosen and the
  // failure comes at Done.
  Write(bad, "this is no MP3");
  const fs::path good = MakeWav(f.sources / "fine.wav", 0.5);
  f.WithImportDialog([&](ImportAudioDialog& d) {
    f.prompter.Queue(PromptAnswer::Path(bad));
    DoubleClickRow(d.Grid(), 1);
    f.prompter.Queue(PromptAnswer::Path(good));
    DoubleClickRow(d.Grid(), 2);
    QTest::mouseClick(d.Button("doneButton"), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible()) << "the failed slide stays to be chosen again";
    EXPECT_FALSE(d.StatusFrame()->isVisible());
    EXPECT_EQ(f.prompter.Questions().back().text,
              "The narration of these slides was not imported:\nSlide 1: broken.mp3 holds no MP3 "
              "audio");
    // The failed row keeps its plain path as a pending choice, while the imported row has changed
    // to the form for earlier imports.
    EXPECT_EQ(f.Shown(d, 1, 2), bad.string());
    EXPECT_EQ(f.Shown(d, 2, 2), "Imported previously: " + good.string());
    plx::qttest::SaveScreenshot(d, "narration_import_failed");
  });
  EXPECT_FALSE(fs::exists(f.Track(1, ".mp3")));
  // One slide's failure neither stops nor undoes the import of the other.
  EXPECT_TRUE(fs::exists(f.Track(2, ".mp3")));
}

// Calls the confirmer directly, without a desktop or an owner. Closing a visible QDialog goes
// through reject, and the empty optional tells a cancelled dialog apart from a confirmed list of
// lines.
TEST(NarrationDialogs, TheOrderDialogsCloseBoxCancels) {
  QtOrderConfirmer order(nullptr);
  plx::qttest::AnswerNextModal([](QWidget* w) { w->close(); });
  EXPECT_EQ(order.Confirm({"Confirm narration import order", "1", {"Slide 1 : a.wav"}}),
            std::nullopt);
}

// Runs the events until the encode window's run has ended (its Close button
// enabled), then closes it as the author does.
void CloseWhenDone(QWidget* modal, const char* screenshot = nullptr) {
  auto* d = qobject_cast<EncodeAudioDialog*>(modal);
  ASSERT_NE(d, nullptr) << modal->metaObject()->className();
  while (!d->Finished()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(d->isVisible()) << "the result stays in view";
  EXPECT_TRUE(d->CloseButton()->isEnabled());
  if (screenshot) plx::qttest::SaveScreenshot(*d, screenshot);
  QTest::mouseClick(d->CloseButton(), Qt::LeftButton);
}

TEST(NarrationDialogs, TheEncodeWindowShowsItsProgressAndItsResultUntilClosed) {
  Desktop f(2);
  MakeWav(f.Track(1, ".wav"), 0.5);
  // The path and the mode are set on the host before the dialog is shown, because the run starts
  // with the first showing.
  f.host.gNarrationPath = f.Narration().string();
  f.host.gEncodeMode = true;
  EncodeAudioDialog d(f.host);
  EXPECT_EQ(d.windowTitle(), "Please wait...");
  // Still before show(), so this is the state the constructor leaves: the first status text and a
  // disabled Close button.
  EXPECT_EQ(d.Status()->text(), "Initializing...");
  EXPECT_FALSE(d.CloseButton()->isEnabled()) << "no closing while it runs";
  plx::qttest::SaveScreenshot(d, "narration_encode_start");
  // show() returns at once, unlike exec(), so the test has to process the events itself until the
  // run has ended.
  d.show();
  while (!d.Finished()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(d.isVisible()) << "the result stays in view";
  EXPECT_EQ(d.windowTitle(), "Encode Narration");
  EXPECT_EQ(d.Status()->text(), "Task complete. 1 narration track was encoded.");
  EXPECT_EQ(d.Bar()->value(), d.Bar()->maximum());
  EXPECT_EQ(d.Bar()->maximum(), 4);
  plx::qttest::SaveScreenshot(d, "narration_encode_done");
  QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_TRUE(fs::exists(f.Track(1, ".mp3")));
}

TEST(NarrationDialogs, TheMenuDecodesAndOffersTheNarrationEditor) {
  Desktop f(1);
  for (const char* text : {"&Record Narration...", "Edit &Timings..."}) {
    QAction* a = f.window->CommandAction(text);
    ASSERT_NE(a, nullptr) << text;
    EXPECT_TRUE(a->isEnabled()) << text;
    EXPECT_FALSE(a->toolTip().contains("not available")) << text;
  }
  MakeMp3(f.Track(1, ".mp3"), 0.4);
  QAction* decode = f.window->CommandAction("&Decode Narration");
  ASSERT_TRUE(decode && decode->isEnabled());
  QString result;
  plx::qttest::AnswerNextModal([&](QWidget* modal) {
    auto* d = qobject_cast<EncodeAudioDialog*>(modal);
    ASSERT_NE(d, nullptr);
    while (!d->Finished()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The text is copied out while the window is still open, so the checks after the trigger need
    // no pointer to the dialog. CloseWhenDone then finds the run already finished and goes
    // straight to its checks and the click.
    result = d->Status()->text();
    CloseWhenDone(modal, "narration_decode_done");
  });
  decode->trigger();
  EXPECT_EQ(result, "Task complete. 1 narration track was decoded.");
  EXPECT_TRUE(fs::exists(f.Track(1, ".wav")));
  EXPECT_EQ(ppt::GetTag(f.Deck(), "TSY_AUDIO_DECODED"), "1");
  // The test never sets this path, so the value must come from the menu command.
  EXPECT_EQ(f.host.gNarrationPath, f.Narration().string());
}

// The Publish dialog's stand-in, which notes that it opened.
void StandInForPublish(Desktop& f, std::vector<std::string>& opened) {
  // The list is captured by reference, so it must stay alive for as long as Publish can be
  // triggered.
  f.host.RegisterDialog(authoring::dialog::kPublish, [&opened](authoring::Host&) {
    opened.push_back("publish");
    return true;
  });
  // The window was built before this registration, so it is refreshed before a test triggers
  // Publish.
  f.window->Refresh();
}

// After No, Publish opens directly. No modal handler is installed, since no encode window is
// expected.
TEST(NarrationDialogs, PublishAsksToReEncodeFirst) {
  Desktop f(1);
  MakeMp3(f.Track(1, ".mp3"), 0.4);
  std::vector<std::string> opened;
  StandInForPublish(f, opened);
  f.prompter.Queue(PromptAnswer::Button(MessageResult::No));
  f.window->CommandAction("&Publish...")->trigger();
  ASSERT_FALSE(f.prompter.Questions().empty());
  EXPECT_EQ(f.prompter.Questions()[0].text,
            "Do you wish to re-encode the narration for this presentation?");
  EXPECT_EQ(opened, std::vector<std::string>{"publish"});
}

// Yes to the re-encode decodes and encodes behind one window, closed once
// (before, a Decode window and then an Encode window each wanted their Close).
TEST(NarrationDialogs, ReEncodingBeforePublishShowsOneWindowForBoth) {
  Desktop f(1);
  MakeMp3(f.Track(1, ".mp3"), 0.4);
  std::vector<std::string> opened;
  StandInForPublish(f, opened);
  f.prompter.Queue(PromptAnswer::Button(MessageResult::Yes));
  std::vector<QString> windows;  // what each encode window said when its run ended
  QTimer closer;
  // A repeating timer is used instead of AnswerNextModal because it closes every encode window
  // that appears. A second window would add a second entry to the list and fail the comparison
  // below, where a handler for one modal could not count them.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* d = qobject_cast<EncodeAudioDialog*>(QApplication::activeModalWidget());
    // The cast gives null when no modal is open or when it is another kind of dialog. Those ticks,
    // and the ones during the run, do nothing, and the next tick looks again.
    if (!d || !d->isVisible() || !d->Finished()) return;
    windows.push_back(d->Status()->text());
    if (windows.size() == 1) plx::qttest::SaveScreenshot(*d, "narration_reencode_done");
    QTest::mouseClick(d->CloseButton(), Qt::LeftButton);
  });
  // Started before the trigger, which blocks while the encode window is open; the timer keeps
  // firing inside the modal dialog's event loop.
  closer.start(20);
  f.window->CommandAction("&Publish...")->trigger();
  closer.stop();
  // Only the encode's message is seen, so the decode half is proved by the WAV track and the
  // decoded tag below.
  EXPECT_EQ(windows, std::vector<QString>{"Task complete. 1 narration track was encoded."});
  EXPECT_EQ(opened, std::vector<std::string>{"publish"});
  EXPECT_TRUE(fs::exists(f.Track(1, ".wav"))) << "decoded";
  EXPECT_EQ(ppt::GetTag(f.Deck(), "TSY_AUDIO_DECODED"), "1");
  EXPECT_EQ(ppt::GetTag(f.Deck(), "TSY_ENCODE_TYPE"), "0") << "recorded after both";
}

// Without narration there is nothing to re-encode: Publish asks nothing and
// the deck is not rewritten.
TEST(NarrationDialogs, PublishAsksNothingOfADeckWithoutNarration) {
  Desktop f(2);
  std::vector<std::string> opened;
  StandInForPublish(f, opened);
  // Read after the deck has been built and opened, so a later time could only come from the
  // Publish command.
  const auto before = fs::last_write_time(f.deck);
  f.window->CommandAction("&Publish...")->trigger();
  EXPECT_TRUE(f.prompter.Questions().empty());
  EXPECT_EQ(opened, std::vector<std::string>{"publish"});
  EXPECT_EQ(fs::last_write_time(f.deck), before) << "the deck is not rewritten";
  // The two checks cover different cases: a save would change the file time, while a change left
  // unsaved would show only as the star in the title.
  EXPECT_FALSE(f.window->windowTitle().contains("*")) << "nor changed";
}

}  // namespace
}  // namespace authoring::narration
