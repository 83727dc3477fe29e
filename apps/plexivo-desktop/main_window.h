// The desktop program's window: it stands for the presentation program's
// frame window. It opens a presentation through the model, shows its slides
// (thumbnails drawn lazily and kept) and the slide in view, selects shapes,
// saves, and its "Tessaly Plexivo" menu calls the public classes by ProgID.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <filesystem>
#include <map>
#include <memory>

#include "apps/plexivo-desktop/slide_view.h"
#include "authoring/core/host.h"
#include "authoring/core/widgets/about.h"
#include "platform/com/hresult.h"
#include "platform/ppt/deck_lock.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"

namespace desktop {

// What the published presentation plays, added up over the slides (each
// slide as long as its narration, else its timing; the engine's slide
// timing), as m:ss: the Slide Properties grid's total duration.
std::string TotalDuration(ppt::Presentation& p, plx::SettingsStore& settings);
// Why a slide is marked hidden ("" when it is not): hidden in the slide
// show (the deck's own flag) and/or in the player (TESSALY_HIDE_SLIDE "1").
std::string HiddenNote(ppt::Slide& slide);

class MainWindow : public QMainWindow, public authoring::MainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(authoring::Host& host);
  ~MainWindow() override;

  // Opens a presentation; false (the author told why) when it cannot be read,
  // and while the narration editor has the open one. The deck this window
  // has open comes forward as it is. A deck another run holds (its lock,
  // ppt::DeckLock) opens read-only, the author told who holds it. The deck
  // before is closed; when it was not saved, what the dialogs wrote into its
  // project folder for it is taken back.
  bool Open(const std::filesystem::path& file);
  // Saves to the presentation's file, or to another; false (the author told
  // why) when it failed: the old file and the unsaved mark stay. A read-only
  // deck is saved only under another name; no file another run holds is
  // saved over.
  bool Save();
  bool SaveAs(const std::filesystem::path& file);
  // Why the open deck is read-only here ("" when it is not).
  const std::string& ReadOnlyReason() const { return readOnlyWhy_; }
  // Shows a slide (1-based) in the slide pane.
  void GotoSlide(int index);
  // Reads the presentation again after a command: slides, thumbnails, the view.
  void Refresh();

  ppt::PresentationPtr Presentation() const { return presentation_; }
  std::shared_ptr<ppt::DocumentWindow> Window() const { return window_; }
  SlideView* SlidePane() const { return slideView_; }
  QListWidget* Thumbnails() const { return thumbnails_; }
  // True once every slide has its thumbnail.
  bool ThumbnailsComplete() const;
  // The "Tessaly Plexivo" menu's action known by its built-in text
  // ("&Publish..." …), whatever text the localisation library gave it.
  QAction* CommandAction(const QString& text) const;
  // The notes window (nullptr until View > Slide Notes first opened it).
  authoring::NotesWindow* Notes() const { return notes_.get(); }

  // The narration editor program ("Record Narration...", "Edit Timings...");
  // empty (the default): plexivo-audio-editor beside this program, else on
  // the PATH.
  void SetNarrationEditorProgram(std::filesystem::path program) {
    narrationEditor_ = std::move(program);
  }
  // True while the narration editor runs (the deck takes no input then).
  bool NarrationEditorOpen() const { return editorOpen_; }

  // authoring::MainWindow
  void Activate() override;
  void LockUpdates(bool locked) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void UpdateCommands();
  void UpdateTitle();
  void DrawNextThumbnail();
  void ShowNotes();
  void UpdateNotes();
  std::string NotesText() const;
  bool AskToSave();  // false: the author cancelled
  // The file is the deck this window has open.
  bool IsOpenDeck(const std::filesystem::path& file) const;
  // Lets the open deck go (its lock too); a deck not saved takes back what
  // the dialogs wrote for it.
  void CloseDeck();
  // Writes the deck's narration project, runs the editor on it and takes
  // back what the author saved there.
  plx::HRESULT RunNarrationEditor();
  void SetEditorOpen(bool open);
  void Tell(const std::string& text);

  authoring::Host& host_;
  std::shared_ptr<ppt::Application> app_;
  ppt::PresentationPtr presentation_;
  std::unique_ptr<ppt::DeckLock> lock_;  // while this run holds the deck
  std::string readOnlyWhy_;
  QLabel* readOnlyNote_ = nullptr;  // in the status bar: why the deck is read-only
  std::shared_ptr<ppt::DocumentWindow> window_;
  SlideView* slideView_;
  QListWidget* thumbnails_;
  QMenu* commands_ = nullptr;
  std::map<std::int32_t, QIcon> thumbnailCache_;  // by slide id
  std::unique_ptr<authoring::NotesWindow> notes_;
  bool drawing_ = false;
  std::filesystem::path narrationEditor_;
  bool editorOpen_ = false;
};

}  // namespace desktop
