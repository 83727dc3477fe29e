/*
 * Drives the author's window on a single deck: opening, saving and closing it, listing its slides
 * and running menu commands through the host's dialogs. Open, Save, SaveAs and CloseDeck share the
 * presentation, its lock and the read-only reason, which have to change together. After a menu
 * command has run, Refresh rebuilds the slide list from the deck and restarts thumbnail drawing in
 * the event loop. GotoSlide brings list, view, commands and notes to the same slide. While the
 * narration editor runs, a flag holds off opening, closing and a second editor.
 */
#include "apps/plexivo-desktop/main_window.h"

#include "apps/plexivo-desktop/menu_texts.h"
#include "localres/client.h"

#include <poll.h>

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSocketNotifier>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "audio/editor/caller/caller.h"
#include "authoring/core/classes/public_classes.h"
#include "authoring/narration/editor_session.h"
#include "authoring/type_library.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/folders.h"
#include "engine/support/placeholders.h"
#include "engine/support/publish_state.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/strings.h"

namespace desktop {

namespace fs = std::filesystem;

namespace {

using plx::qt::Q;

// A caption of the window's, in the user's language (the window's context).
std::string Translated(const char* text) { return MainWindow::tr(text).toStdString(); }

// In pixels. Thumbnail heights are derived from this and the slide's proportions.
constexpr int kThumbWidth = 160;
constexpr int kHiddenRole = Qt::UserRole + 1;  // the item's slide is hidden

// Makes the object registered under the class's program id and asks for it as T; the result is
// null when creation fails.
template <typename T>
std::shared_ptr<T> Create(const authoring::PublicClass& c) {
  std::shared_ptr<T> object;
  if (plx::FAILED(plx::CreateObject(c.progId, object))) return nullptr;
  return object;
}

}  // namespace

// Adds up the slides' timings as minutes and seconds. A slide whose timing throws is traced and
// counts as zero, so one bad slide does not cost the author the whole total.
std::string TotalDuration(ppt::Presentation& p, plx::SettingsStore& settings) {
  double seconds = 0;
  tsy::PublishState state;
  state.settings = &settings;
  for (const ppt::SlidePtr& slide : p.Slides().list()) {
    try {
      seconds += tsy::GetTotalTiming(state, *slide).Duration;
    } catch (const std::exception& e) {
      plx::Trace("Total duration: ", e.what());
    }
  }
  // The clamp keeps the sum within what lround can return. Rounding comes before the split, so
  // seconds never show as 60: 119.6 becomes 120 and prints "2:00".
  const long total = std::lround(std::clamp(seconds, 0.0, 1e9));
  const long s = total % 60;
  // Minutes are not carried into hours: 3725 seconds give "62:05", with the zero added for seconds
  // below ten.
  return std::to_string(total / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

// A slide can be hidden in two independent ways, and both reasons are listed, joined by "; ". An
// empty result means not hidden, which is what Refresh tests. If the second lookup throws, the
// first reason is still returned.
std::string HiddenNote(ppt::Slide& slide) {
  std::string note;
  try {
    if (slide.SlideShowTransition().Hidden)
      note = Translated(QT_TRANSLATE_NOOP("desktop::MainWindow", "Hidden in the slide show"));
    if (ppt::GetTag(slide, plx::names::tag::kHideSlide) == "1")
      note += std::string(note.empty() ? "" : "; ") +
              Translated(QT_TRANSLATE_NOOP("desktop::MainWindow", "Hidden in the player"));
  } catch (const std::exception& e) {
    plx::Trace("Hidden slide: ", e.what());
  }
  return note;
}

namespace {

// The selected shape, or the group holding it, carries the tag with the value
// "YES" (an inserted object to edit).
bool SelectionIs(ppt::DocumentWindow* w, std::string_view tag) {
  // Reading the selection may throw. For enabling a menu command that simply counts as "no".
  try {
    if (!w || w->Selection().Type() != ppt::ppSelectionShapes) return false;
    ppt::ShapeRange r = w->Selection().ShapeRange();
    if (r.Count() != 1) return false;
    // A click may select a shape inside an inserted group while the tag sits on the group, so both
    // are looked at.
    const ppt::Shape* group = r.Item(1)->ParentGroup();
    return ppt::GetTag(*r.Item(1), tag) == "YES" || (group && ppt::GetTag(*group, tag) == "YES");
  } catch (const std::exception&) {
    return false;
  }
}

// The command that runs the narration editor (no dialog of the host answers it).
constexpr std::string_view kNarrationEditorCommand = "narration editor";

// Waits for the narration editor with the window's event loop running.
class EventLoopWait final : public audioeditor::EditorWait {
 public:
  // Blocks the caller until fd is readable, yet lets the window repaint meanwhile by running a
  // nested event loop. The loop and notifier are gone before the plain poll below starts.
  void UntilReadable(int fd) override {
    {
      QEventLoop loop;
      QSocketNotifier ended(fd, QSocketNotifier::Read);
      QObject::connect(&ended, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
      loop.exec();
    }
    // The loop may have been left because the program is ending: wait without it.
    pollfd p{fd, POLLIN, 0};
    // Returns at once when the loop ended because fd became readable. A signal interrupts poll
    // with EINTR, which is no answer, so the wait starts again.
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
  }
};

// Remembers that the editor reported its end; RunNarrationEditor reads the flag for its trace
// line.
struct ClosedFlag final : audioeditor::CallerEvents {
  void IsClosed() override { closed = true; }
  bool closed = false;
};

// The narration encode (true) or decode run of the class "PLX7.cEncodeAudio".
plx::HRESULT EncodeNarration(const std::string& narration, bool encode) {
  std::shared_ptr<authoring::IEncodeAudio> run;
  if (const plx::HRESULT hr = plx::CreateObject(authoring::kEncodeAudioProgId, run);
      plx::FAILED(hr))
    return hr;
  // The same call serves both directions; encode picks which one.
  return run->ShowAudioEncodeStatus(narration, encode);
}

}  // namespace

MainWindow::MainWindow(authoring::Host& host)
    : host_(host), slideView_(new SlideView), thumbnails_(new QListWidget) {
  // The application is shared with the host in both directions: one it already has is used,
  // otherwise a new one is made and handed to it, so the dialogs and this window see the same
  // decks.
  app_ = host_.gPPTApp ? host_.gPPTApp : ppt::Application::Create();
  // A handler already installed on a shared application is left in place.
  if (!app_->file_handler()) pptx::InstallFileHandler(*app_);
  host_.gPPTApp = app_;
  host_.window = this;

  thumbnails_->setObjectName("thumbnails");
  thumbnails_->setViewMode(QListView::ListMode);
  thumbnails_->setUniformItemSizes(true);
  thumbnails_->setSpacing(6);
  // The icon box is 4:3, 160 by 120, so wider slides leave room above and below.
  thumbnails_->setIconSize(QSize(kThumbWidth, kThumbWidth * 3 / 4));
  thumbnails_->setMinimumWidth(kThumbWidth + 40);
  // Rows count from 0 and slides from 1. Row -1 means no current row, as after clearing the list,
  // and is ignored.
  connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) GotoSlide(row + 1);
  });
  slideView_->setObjectName("slideView");
  connect(slideView_, &SlideView::SelectionChanged, this, [this] { UpdateCommands(); });

  auto* split = new QSplitter;
  split->addWidget(thumbnails_);
  split->addWidget(slideView_);
  split->setStretchFactor(1, 1);
  setCentralWidget(split);
  BuildMenus();
  statusBar();  // says when the narration editor has the deck
  // Says, while the deck is read-only here, why.
  readOnlyNote_ = new QLabel(this);
  // The label has to exist before UpdateTitle runs below, because that sets its text and
  // visibility.
  readOnlyNote_->setObjectName("readOnlyNote");
  readOnlyNote_->hide();
  statusBar()->addPermanentWidget(readOnlyNote_, 1);
  UpdateTitle();
  resize(1100, 720);
}

MainWindow::~MainWindow() {
  // Another window may have taken this place in the host since, and its pointer must stay.
  if (host_.window == this) host_.window = nullptr;
}

void MainWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
    plx::FileDialogRequest r;
    r.title = tr("Open Presentation").toStdString();
    r.filters = plx::ParseFileFilters(
        tr("Presentations (*.pptx)|*.pptx|All Files (*.*)|*.*").toStdString());
    const auto chosen = host_.Prompter().OpenFile(r);
    // An empty list means the author cancelled.
    if (chosen.empty()) return;
    // The open deck itself only comes forward: nothing to ask.
    if (!IsOpenDeck(chosen.front()) && !AskToSave()) return;
    Open(chosen.front());
  });
  file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { Save(); });
  file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] {
    if (!presentation_) return;
    plx::FileDialogRequest r;
    r.title = tr("Save As").toStdString();
    r.initialName = presentation_->Name();
    r.filters = plx::ParseFileFilters(tr("Presentations (*.pptx)|*.pptx").toStdString());
    if (auto target = host_.Prompter().SaveFile(r)) SaveAs(*target);
  });
  file->addSeparator();
  // Quit closes the window instead of leaving the event loop directly, so closeEvent can ask about
  // unsaved changes.
  file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);

  QMenu* view = menuBar()->addMenu(tr("&View"));
  view->addAction(tr("Slide &Notes"), this, [this] { ShowNotes(); });

  using namespace authoring;
  commands_ = menuBar()->addMenu(tr("&Tessaly Plexivo"));
  // One row of the menu. The text is both the source for translation and the key for
  // CommandAction; the dialog name decides in UpdateCommands whether the command is available.
  struct Command {
    const char* text;
    std::string_view dialog;  // empty: nothing here answers the command yet
    // May be empty, in which case the action is added without a handler.
    std::function<plx::HRESULT()> run;
    const char* tip = "";  // shown on a command that stays disabled
    std::string_view marker = {};  // the command needs a selected object with this tag
  };
  // The narration folder of a saved presentation (the engine's, made when
  // missing); "" for one never saved, which has no project folder yet.
  auto narration = [this]() -> std::string {
    if (!presentation_ || presentation_->Path().empty()) return {};
    // Worked out each time a command runs, so it follows the deck open at that moment and not the
    // one open when the menu was built.
    return tsy::GetAudioPath(presentation_.get()).string();
  };
  // The header paths are fixed for the window's life. The commands capture them by value because
  // they run long after this method has returned.
  const fs::path headers = host_.Library().AddInFolder() / "header";
  const std::string small = (headers / "smallheader.swf").string();
  const std::string large = (headers / "templatex.swf").string();
  // The order here is the order in the menu.
  const std::vector<Command> commands = {
      {"&Record Narration...", kNarrationEditorCommand, [this] { return RunNarrationEditor(); }},
      {"Pre&view Show...", {}, {}},
      {"&Publish...", dialog::kPublish,
       [=, this] {
         // The narration is brought in line with the delivery settings first.
         if (presentation_) {
           const plx::HRESULT hr =
               Create<cPublish>(kPublishClass)->PromptToEncode(narration(), *presentation_);
           // The result is only traced: publishing goes ahead whatever the encode prompt returned.
           plx::Trace("PromptToEncode: " + std::to_string(hr));
         }
         return Create<cPublish>(kPublishClass)->Publish(kPublishCallerValue);
       }},
      {"Attachments...", dialog::kAttachments,
       [=] { return Create<cAttachments>(kAttachmentsClass)->ShowAttachmentsDialog(small); }},
      {"Player T&emplates...", dialog::kTemplateEditor,
       [] { return Create<cTemplateEditor>(kTemplateEditorClass)->ShowTemplateEditor(); }},
      {"Edit &Timings...", kNarrationEditorCommand, [this] { return RunNarrationEditor(); }},
      {"Slide &Properties...", dialog::kSlideProperties,
       [this] {
         return Create<cSlideProperties>(kSlidePropertiesClass)
             ->ShowSlideProperties(presentation_ ? TotalDuration(*presentation_, host_.Settings())
                                                 : "");
       }},
      {"Add &Interactions...", dialog::kInteractions,
       [=] { return Create<cInteractions>(kInteractionsClass)->ShowInteraction(large, small); }},
      {"Insert &Web Object...", dialog::kWebObjectWizard,
       [=] {
         // The last argument tells inserting (false) from editing (true). The edit row below also
         // names a marker tag, so it is enabled only while such an object is selected.
         return Create<cWebObjectWiz>(kWebObjectWizClass)->ShowWebObjectWizard(small, false);
       }},
      {"Edit Web Object...", dialog::kWebObjectWizard,
       [=] { return Create<cWebObjectWiz>(kWebObjectWizClass)->ShowWebObjectWizard(small, true); },
       "", plx::names::tag::kOverrideWebObject},
      {"Insert &Flash Movie...", dialog::kFlashWizard,
       [=] { return Create<cFlashWiz>(kFlashWizClass)->ShowFlashWizard(small, false); }},
      {"Edit Flash Movie...", dialog::kFlashWizard,
       [=] { return Create<cFlashWiz>(kFlashWizClass)->ShowFlashWizard(small, true); }, "",
       plx::names::tag::kOverrideSwf},
      {"Insert &Quiz...", dialog::kQuizWizard,
       [=] { return Create<cExamoraWiz>(kExamoraWizClass)->ShowExamoraWizard(small); }},
      {"Import &Audio...", dialog::kAudioImport,
       [=] {
         return Create<cAudioImport>(kAudioImportClass)->ShowAudioImportWiz(large, narration());
       }},
      {"E&ncode Narration", dialog::kEncodeAudio,
       [=] { return EncodeNarration(narration(), true); }},
      {"&Decode Narration", dialog::kEncodeAudio,
       [=] { return EncodeNarration(narration(), false); }},
      {"&Options...", dialog::kOptions,
       [] { return Create<cOptions>(kOptionsClass)->ShowOptions(); }},
      {"&Help", {}, {}},
      {"&About", dialog::kAbout,
       [] {
         return Create<cAbout>(kAboutClass)->ShowAboutDialog("Tessaly Plexivo 5.0 for Linux");
       }},
  };
  commands_->setToolTipsVisible(true);
  // The library's texts where it has them, each with an access key of its own.
  const std::shared_ptr<localres::IResourceClass> resources = localres::OpenResources();
  // Gathered first because access keys can only be made distinct with the whole list in hand. The
  // texts stay parallel to the commands, so index i serves both.
  std::vector<std::string> texts;
  for (const Command& c : commands) texts.push_back(desktop::MenuText(resources.get(), c.text));
  desktop::UniqueAccessKeys(texts);
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const Command& c = commands[i];
    QAction* a = commands_->addAction(Q(texts[i]));
    // The untranslated text is kept on the action, so a lookup works in whatever language the menu
    // shows.
    a->setProperty("command", QString(c.text));
    a->setData(Q(c.dialog));
    if (*c.tip) {
      a->setToolTip(tr(c.tip));
      a->setStatusTip(tr(c.tip));
    }
    a->setProperty("marker", Q(c.marker));
    if (!c.run) continue;
    // The function and text are copied into the handler, since the command table is a local and
    // ends with this method.
    connect(a, &QAction::triggered, this, [this, run = c.run, text = std::string(c.text)] {
      const plx::HRESULT hr = run();
      plx::Trace("Command " + text + ": " + std::to_string(hr));
      thumbnailCache_.clear();  // a command may have redrawn a slide it kept
      // Runs after failed commands too, as one may have changed slides before it failed.
      Refresh();
    });
  }
  // Sets the first enabled states; with no deck open, just the commands that need none can be
  // used.
  UpdateCommands();
}

// Works out each command's enabled state afresh. It has to run after a change of deck, slide or
// selection, which is why GotoSlide, Refresh and the slide view's selection signal lead here.
void MainWindow::UpdateCommands() {
  // The slide view is connected before the menu is built, so a call may come before there is a
  // menu.
  if (!commands_) return;
  for (QAction* a : commands_->actions()) {
    const std::string dialog = a->data().toString().toStdString();
    // A command needs its dialog, and every one but About and the template editor
    // needs an open presentation.
    const bool needsDeck =
        dialog != authoring::dialog::kAbout && dialog != authoring::dialog::kTemplateEditor;
    // An edit command needs its object selected.
    const std::string marker = a->property("marker").toString().toStdString();
    // The narration editor is a program of its own: it tells the author
    // itself when it is missing.
    const bool answered = dialog == kNarrationEditorCommand || host_.HasDialog(dialog);
    // All conditions must hold. With a deck open and a plain text box selected, "Edit Web
    // Object..." has its dialog and its deck but fails the marker test, so it stays disabled.
    a->setEnabled(!dialog.empty() && answered && (!needsDeck || presentation_) &&
                  (marker.empty() || SelectionIs(window_.get(), marker)));
  }
}

// Takes the source text with its "&", such as "&Publish...", not the translated caption. The
// result is null when no command has it.
QAction* MainWindow::CommandAction(const QString& text) const {
  for (QAction* a : commands_->actions())
    if (a->property("command").toString() == text) return a;
  return nullptr;
}

void MainWindow::Tell(const std::string& text) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.icon = plx::MessageIcon::Exclamation;
  host_.Prompter().MessageBox(r);
}

bool MainWindow::IsOpenDeck(const fs::path& file) const {
  // A deck that was never saved has no file, so nothing can match it.
  if (!presentation_ || presentation_->FullName().empty()) return false;
  std::error_code ec;
  // Compares the files themselves and not their spelling, so a relative path or a symbolic link to
  // the open deck also matches. An error, such as a missing file, counts as no match.
  return fs::equivalent(file, presentation_->FullName(), ec);
}

// Loads the new deck before letting go of the old one, so a file that cannot be opened leaves the
// author where they were. It does not ask about unsaved changes: callers do that first.
bool MainWindow::Open(const fs::path& file) {
  // The narration editor works on the open deck until it closes.
  if (editorOpen_) return false;
  if (IsOpenDeck(file)) {
    Activate();
    return true;
  }
  // Made absolute once, so that the lock and the presentation name the same file.
  const fs::path path = fs::absolute(file);
  // One deck, one writer: a deck another run holds opens read-only.
  auto lock = std::make_unique<ppt::DeckLock>(path);
  if (!lock->Problem().empty()) plx::Trace("Open: no lock: " + lock->Problem());
  ppt::PresentationPtr opened;
  try {
    // The second argument asks for read-only, chosen when another run is named as the lock's
    // holder.
    opened = app_->PresentationsOpen(path, !lock->Holder().empty());
  } catch (const std::exception& e) {
    Tell(tr("The presentation %1 could not be opened: %2")
             .arg(Q(file.string()), Q(e.what()))
             .toStdString());
    // The old deck and its lock are untouched, and the lock tried for the new file goes with its
    // local pointer.
    return false;
  }
  // Has to come before the fields below are set, because it clears the presentation, the lock and
  // the read-only reason.
  CloseDeck();
  presentation_ = opened;
  // Noted now because the lock may be moved away below, after which it can no longer be asked.
  const bool heldElsewhere = !lock->Holder().empty();
  if (heldElsewhere) {
    readOnlyWhy_ = tr("it is open in another Tessaly Plexivo window (%1)")
                       .arg(Q(lock->Holder()))
                       .toStdString();
  } else if (presentation_->ReadOnly) {
    readOnlyWhy_ = tr("its file cannot be written").toStdString();
  }
  // Kept until the deck closes or is saved elsewhere. A lock not held is dropped here, and the
  // deck stays open without one.
  if (lock->Held()) lock_ = std::move(lock);
  // The project folder is the holder's: the dialogs copy nothing into it here.
  if (heldElsewhere) presentation_->UnsavedFiles().RefuseWrites(readOnlyWhy_);
  window_ = app_->ActiveWindow();
  // The pictures are keyed by slide id, and ids can repeat between decks, so old pictures could
  // turn up on the new slides.
  thumbnailCache_.clear();
  slideView_->SetWindow(window_);
  Refresh();
  // A deck without slides has nothing to go to.
  if (presentation_->Slides().Count() > 0) GotoSlide(1);
  if (heldElsewhere)
    Tell(tr("%1 opens read-only here: %2. To keep what you change here, save it under another "
            "name (File > Save As).")
             .arg(Q(presentation_->Name()), Q(readOnlyWhy_))
             .toStdString());
  return true;
}

// Lets the deck go without asking: callers have already dealt with unsaved changes. With no deck
// open it does nothing.
void MainWindow::CloseDeck() {
  if (!presentation_) return;
  // Closed without saving: the project folder goes back to what the saved file knows.
  if (!presentation_->Saved()) {
    // Done while the presentation still exists, since it holds the record of these files. What
    // could not be undone comes back as lines to show.
    const std::vector<std::string> left = presentation_->UnsavedFiles().TakeBack();
    if (!left.empty()) {
      std::string text = tr("These files, written for changes that were not saved, could not "
                            "be taken back:")
                             .toStdString();
      for (const std::string& line : left) text += "\n" + line;
      Tell(text);
    }
  }
  try {
    presentation_->Close();
  } catch (const std::exception& e) {
    // A failing close is only traced, so the references and the lock below are released in any
    // case.
    plx::Trace("Close: " + std::string(e.what()));
  }
  presentation_.reset();
  window_.reset();
  // Released after the deck is closed, so that another run cannot start writing while this one
  // still has it open.
  lock_.reset();
  readOnlyWhy_.clear();
}

// Returns true only when the deck was written. AskToSave passes that on, so a cancelled or failed
// save also stops the close or open that asked for it.
bool MainWindow::Save() {
  if (!presentation_) return false;
  // A deck with no file yet needs a name first, so it takes the Save As route.
  if (presentation_->FullName().empty() || presentation_->Path().empty()) {
    plx::FileDialogRequest r;
    r.title = tr("Save As").toStdString();
    if (auto target = host_.Prompter().SaveFile(r)) return SaveAs(*target);
    return false;
  }
  // Refused before anything is written. SaveAs is the way out, as it clears the reason on success.
  if (!readOnlyWhy_.empty()) {
    Tell(tr("%1 is open read-only here: %2. Save it under another name (File > Save As) to "
            "keep your changes.")
             .arg(Q(presentation_->Name()), Q(readOnlyWhy_))
             .toStdString());
    UpdateTitle();  // the unsaved mark stays
    return false;
  }
  try {
    presentation_->Save();
  } catch (const std::exception& e) {
    Tell(tr("The presentation was not saved: %1").arg(Q(e.what())).toStdString());
    UpdateTitle();  // the unsaved mark stays
    return false;
  }
  UpdateTitle();
  return true;
}

// Moves the deck to another file in a fixed order: lock the target, write it, then swap locks and
// lift the read-only state. A failure at either of the first two steps leaves the old lock and
// state as they were.
bool MainWindow::SaveAs(const fs::path& file) {
  if (!presentation_) return false;
  const fs::path path = fs::absolute(file);
  // Another file: its lock first, so that nothing another run holds is saved over.
  std::unique_ptr<ppt::DeckLock> lock;
  // Saving over the open file under the lock already held needs no second one. A read-only deck
  // has no lock here, so saving it to its own path tries for one and is refused while another run
  // holds it.
  if (!(lock_ && IsOpenDeck(path))) {
    lock = std::make_unique<ppt::DeckLock>(path);
    if (!lock->Holder().empty()) {
      Tell(tr("The presentation was not saved: %1 is open in another Tessaly Plexivo window "
              "(%2).")
               .arg(Q(path.filename().string()), Q(lock->Holder()))
               .toStdString());
      return false;
    }
  }
  try {
    // The new lock is held during the write and is released by its pointer if the write fails.
    presentation_->SaveAs(path);
  } catch (const std::exception& e) {
    Tell(tr("The presentation was not saved: %1").arg(Q(e.what())).toStdString());
    UpdateTitle();  // the unsaved mark stays
    return false;
  }
  // No new lock means the same file, so the present one stays. Otherwise the old file is freed,
  // and if the new lock is not held the deck goes on without one.
  if (lock) lock_ = lock->Held() ? std::move(lock) : nullptr;
  readOnlyWhy_.clear();
  // An empty reason lifts the refusal set by Open, so the dialogs can write into the project
  // folder again.
  presentation_->UnsavedFiles().RefuseWrites({});
  UpdateTitle();
  return true;
}

// Takes a slide number from 1 to the slide count and ignores others. It is reached from the list
// and from Open, and brings the view, the list, the commands and the notes into step.
void MainWindow::GotoSlide(int index) {
  if (!window_ || !presentation_ || index < 1 || index > presentation_->Slides().Count()) return;
  try {
    ppt::SlidePtr before;
    try {
      // The view may have no slide yet. The pointer then stays null, differs from the new slide,
      // and the selection is reset.
      before = window_->View().Slide();
    } catch (const std::exception&) {
    }
    window_->View().GotoSlide(index);
    // Another slide: what was selected on the one before is no longer.
    ppt::SlidePtr now = window_->View().Slide();
    // Going to the slide already in view keeps the selected shapes.
    if (now != before) window_->Selection().SelectSlides({now});
  } catch (const std::exception& e) {
    plx::Trace("GotoSlide: " + std::string(e.what()));
  }
  if (thumbnails_->currentRow() != index - 1) {
    // Without this, setting the row would signal the list's handler, which calls this method
    // again.
    const QSignalBlocker quiet(thumbnails_);
    thumbnails_->setCurrentRow(index - 1);
  }
  slideView_->Reload();
  UpdateCommands();
  UpdateNotes();
}

// Rebuilds the list from the deck, as a command may have added, removed, moved or hidden slides.
// Icons come from the cache where it has them; the rest are drawn later.
void MainWindow::Refresh() {
  // Clearing and filling the list would otherwise signal row changes and send the view to other
  // slides.
  const QSignalBlocker quiet(thumbnails_);
  int current = thumbnails_->currentRow();
  // A command may have brought another slide into view (GotoSlide): the view follows it.
  if (window_ && presentation_) {
    try {
      // When the view has no slide, the row read from the list above stands.
      current = window_->View().Slide()->SlideIndex() - 1;
    } catch (const std::exception&) {
    }
  }
  thumbnails_->clear();
  if (presentation_) {
    ppt::Slides& slides = presentation_->Slides();
    for (int i = 1; i <= slides.Count(); ++i) {
      ppt::SlidePtr slide = slides.Item(i);
      // Given the list as its parent, the item is added to it and owned by it.
      auto* item = new QListWidgetItem(QString::number(i), thumbnails_);
      // A hidden slide is marked as such, with the reason as its tip.
      if (const std::string hidden = HiddenNote(*slide); !hidden.empty()) {
        item->setText(QString::number(i) + "\n" + tr("(hidden)"));
        item->setToolTip(Q(hidden));
        item->setData(kHiddenRole, true);
        item->setForeground(QColor(128, 128, 128));
      }
      // Looked up by slide id and not by position, so a moved slide keeps its picture.
      const auto cached = thumbnailCache_.find(slide->SlideID());
      if (cached != thumbnailCache_.end()) item->setIcon(cached->second);
    }
    // The row may lie past the end once slides are gone; then no row is selected.
    if (current >= 0 && current < thumbnails_->count()) thumbnails_->setCurrentRow(current);
  }
  slideView_->Reload();
  UpdateTitle();
  UpdateCommands();
  UpdateNotes();
  // The flag says a drawing turn is already queued. Without it, each refresh would start another
  // chain of timers.
  if (!drawing_) {
    drawing_ = true;
    QTimer::singleShot(0, this, [this] { DrawNextThumbnail(); });
  }
}

// One thumbnail per turn of the event loop, so the window answers at once.
void MainWindow::DrawNextThumbnail() {
  // Cleared first and set again only if this turn draws something, so the chain stops by itself at
  // the turn that finds no missing picture.
  drawing_ = false;
  if (!presentation_) return;
  ppt::Slides& slides = presentation_->Slides();
  // Bounded by both counts, since the deck may have gained or lost slides since the list was
  // filled.
  for (int i = 1; i <= slides.Count() && i <= thumbnails_->count(); ++i) {
    QListWidgetItem* item = thumbnails_->item(i - 1);
    if (!item->icon().isNull()) continue;
    ppt::SlidePtr slide = slides.Item(i);
    const double w = presentation_->PageSetup().SlideWidth,
                 h = presentation_->PageSetup().SlideHeight;
    // Keeps the slide's proportions: 720 by 540 points gives 160 * 540 / 720 = 120 pixels. Very
    // wide pages still get one row, and a page without a size gets 120.
    const int height = (w > 0 && h > 0) ? std::max(1, static_cast<int>(kThumbWidth * h / w)) : 120;
    QPixmap picture = QPixmap::fromImage(ToQImage(ppt::RenderPage(*slide, kThumbWidth, height)));
    {
      // The painter has to finish before the icon is made from the picture, hence the block of its
      // own.
      QPainter frame(&picture);
      PaintMovieFrames(frame, *slide, picture.rect());
      // A hidden slide's picture is faded.
      if (item->data(kHiddenRole).toBool())
        frame.fillRect(picture.rect(), QColor(255, 255, 255, 150));
      frame.setPen(QColor(160, 160, 160));
      // A one-pixel outline is drawn one pixel beyond the rectangle at the right and bottom, so it
      // is shrunk to keep those edges inside the picture.
      frame.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    }
    QIcon icon(picture);
    // Stored so that the next Refresh can reuse it. It stays until a command has run or another
    // deck is opened.
    thumbnailCache_[slide->SlideID()] = icon;
    item->setIcon(icon);
    drawing_ = true;
    QTimer::singleShot(0, this, [this] { DrawNextThumbnail(); });
    return;
  }
}

// True for an empty list as well, as nothing is left to draw.
bool MainWindow::ThumbnailsComplete() const {
  for (int i = 0; i < thumbnails_->count(); ++i)
    if (thumbnails_->item(i)->icon().isNull()) return false;
  return true;
}

// Empty when there is no deck, no slide or no body placeholder on the notes page, and also when
// reading fails, so callers need no error path.
std::string MainWindow::NotesText() const {
  if (!window_ || !presentation_ || presentation_->Slides().Count() == 0) return {};
  try {
    if (auto body = tsy::GetNotesPlaceholder(*window_->View().Slide(), ppt::ppPlaceholderBody))
      return body->TextFrame()->TextRange().Text();
  } catch (const std::exception& e) {
    plx::Trace("Notes: " + std::string(e.what()));
  }
  return {};
}

void MainWindow::ShowNotes() {
  if (!window_) return;
  // Made on first use and kept, so showing the notes again reuses the same window.
  if (!notes_) notes_ = std::make_unique<authoring::NotesWindow>(host_, this);
  notes_->SetNotes(NotesText());
  notes_->show();
  notes_->raise();
}

void MainWindow::UpdateNotes() {
  // The notes window, while open, shows the notes of the slide in view.
  if (notes_ && notes_->isVisible()) notes_->SetNotes(NotesText());
}

void MainWindow::UpdateTitle() {
  readOnlyNote_->setText(readOnlyWhy_.empty() ? QString()
                                              : tr("Read-only: %1.").arg(Q(readOnlyWhy_)));
  readOnlyNote_->setVisible(!readOnlyWhy_.empty());
  std::string title = tr("Tessaly Plexivo").toStdString();
  if (presentation_) {
    // An unsaved read-only deck reads "Deck.pptx [Read-Only] * - Tessaly Plexivo"; without a deck
    // just the program's name is left.
    title = presentation_->Name() +
            (readOnlyWhy_.empty() ? "" : " " + tr("[Read-Only]").toStdString()) +
            (presentation_->Saved() ? "" : " *") + " - " + title;
  }
  setWindowTitle(Q(title));
}

// True means the caller may drop the deck: nothing was unsaved, it has been saved, or the author
// chose to lose the changes.
bool MainWindow::AskToSave() {
  if (!presentation_ || presentation_->Saved()) return true;
  plx::MessageBoxRequest r;
  r.text = tr("Do you want to save the changes you made to %1?")
               .arg(Q(presentation_->Name()))
               .toStdString();
  r.buttons = plx::MessageButtons::YesNoCancel;
  r.icon = plx::MessageIcon::Exclamation;
  switch (host_.Prompter().MessageBox(r).button) {
    case plx::MessageResult::Yes:
      return Save();
    case plx::MessageResult::No:
      return true;
    // Cancel, like any other answer, keeps the deck open.
    default:
      return false;
  }
}

// Prepares the project, runs the editor until it closes and takes its work back into the deck. The
// call lasts as long as the editor does, with the window still painting. S_FALSE means nothing was
// started.
plx::HRESULT MainWindow::RunNarrationEditor() {
  if (!presentation_ || editorOpen_) return plx::S_FALSE;
  // One session spans the whole run: Prepare gives the editor its project, and ReadBack afterwards
  // collects the result.
  authoring::narration::EditorSession session(*presentation_, {&host_.Settings(), nullptr});
  const plx::Result<fs::path> project = session.Prepare();
  if (!project) {
    Tell(project.Reason());
    return plx::E_FAIL;
  }
  std::shared_ptr<audioeditor::CallerClass> caller;
  if (const plx::HRESULT hr = plx::CreateObject(audioeditor::kCallerProgId, caller);
      plx::FAILED(hr)) {
    Tell(tr("The narration editor cannot be started here.").toStdString());
    return hr;
  }
  caller->SetProgram(narrationEditor_);
  EventLoopWait wait;
  // Makes the caller wait in the nested event loop; a plain wait would freeze the window.
  caller->SetWait(&wait);
  auto closed = std::make_shared<ClosedFlag>();
  caller->Events().Advise(closed);
  std::string commandLine = project->string();
  // Set before the start, because the nested loop delivers events and a menu command or a close
  // could otherwise reach the deck in the middle of the run.
  SetEditorOpen(true);
  const plx::HRESULT hr = caller->StartWithCommandLine(commandLine);
  // Input comes back before any message is shown and before the deck is changed by the read-back.
  SetEditorOpen(false);
  // Taken back even when the editor ended badly: what it saved is not lost.
  const authoring::narration::ReadBackResult back = session.ReadBack();
  plx::Trace("Narration editor: closed " + std::to_string(closed->closed) + ", saved " +
             std::to_string(back.saved) + ", slides " + std::to_string(back.slidesTaken));
  std::string message;
  if (plx::FAILED(hr))
    message =
        tr("The narration editor could not be used: %1.").arg(Q(caller->LastError())).toStdString();
  // Both kinds of trouble go into one message, parted by a blank line. Read-back problems do not
  // change the returned result, which is the editor's own.
  if (!back.problems.empty()) {
    if (!message.empty()) message += "\n\n";
    message += tr("Taking back the narration:").toStdString();
    for (const std::string& line : back.problems) message += "\n" + line;
  }
  if (!message.empty()) Tell(message);
  return hr;
}

// Sets the flag that Open, closeEvent and RunNarrationEditor check, and blocks the menus and the
// slides to match. The flag is needed as well, since the window's close button still works.
void MainWindow::SetEditorOpen(bool open) {
  editorOpen_ = open;
  // The deck takes no input while the editor has it; the window still paints.
  menuBar()->setEnabled(!open);
  if (centralWidget()) centralWidget()->setEnabled(!open);
  if (open) {
    statusBar()->showMessage(tr("The narration editor is open."));
  } else {
    statusBar()->clearMessage();
  }
}

// Reached from Quit, the window's close button and the end signals. Ignoring the event keeps the
// window, and with it the program, running.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (editorOpen_) {
    Tell(tr("Close the narration editor first: the presentation waits for its narration.")
             .toStdString());
    event->ignore();
    return;
  }
  if (AskToSave()) {
    // The notes belong to the deck, so their window is closed before the deck goes.
    if (notes_) notes_->CloseFromProgram();
    // If the author chose not to save, this also takes back the files written for the dropped
    // changes.
    CloseDeck();
    event->accept();
  } else {
    event->ignore();
  }
}

// Brings the window forward when the deck asked for is already open, and refreshes it in case the
// deck has changed.
void MainWindow::Activate() {
  raise();
  activateWindow();
  Refresh();
}

void MainWindow::LockUpdates(bool locked) {
  setUpdatesEnabled(!locked);
  // Paints at once instead of waiting for the event loop, so what changed while updates were off
  // shows immediately.
  if (!locked) repaint();
}

}  // namespace desktop
