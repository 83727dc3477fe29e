// The dialogs program's host: what it keeps for its whole life (the globals
// its public classes set for the dialogs), the presentation program's
// application and the main window that stands for its frame window, and the
// dialogs other modules provide, each opened by name.
//
// One Host per process (DefaultHost(); tests install their own with
// ScopedDefaultHost). The desktop program fills it at start and calls Main.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "authoring/core/library_folders.h"
#include "platform/ppt/ppt.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {

// The main window as the dialogs use it.
class MainWindow {
 public:
  virtual ~MainWindow() = default;
  virtual void Activate() = 0;
  // Locked: the window does not repaint until unlocked (then it repaints).
  virtual void LockUpdates(bool locked) = 0;
};

struct Host;

// Shows a dialog modally over the main window; false when it could not be opened.
using DialogOpener = std::function<bool(Host&)>;

// Names of the dialogs the public classes open.
namespace dialog {
inline constexpr std::string_view kAbout = "frmAbout";
inline constexpr std::string_view kAttachments = "Attachments";
inline constexpr std::string_view kAudioImport = "frmImportAudio";
inline constexpr std::string_view kEncodeAudio = "frmEncodeAudio";
inline constexpr std::string_view kFlashWizard = "FlashWiz";
inline constexpr std::string_view kOptions = "frmOptions";
inline constexpr std::string_view kPublish = "frmPublish";
inline constexpr std::string_view kSlideProperties = "frmSlideGrid";
inline constexpr std::string_view kTemplateEditor = "frmPlayerTemplate";
inline constexpr std::string_view kWebObjectWizard = "WOWiz";
inline constexpr std::string_view kInteractions = "frmInteractions";
inline constexpr std::string_view kQuizWizard = "EXWiz";
}  // namespace dialog

struct Host {
  // The globals the public classes set for the dialogs.
  std::shared_ptr<ppt::Application> gPPTApp;
  std::filesystem::path gAddinFolder;
  std::string gSmallHeader;      // the small wizard-header movie
  std::string gHeader;           // the large header movie
  bool gWizardEditMode = false;  // the wizard edits the selected object
  std::string gNarrationPath;
  bool gEncodeMode = false;    // the narration run: true encodes, false decodes
  bool gDecodeFirst = false;   // an encode run decodes every MP3 first (a re-encode)
  std::string gVersionText;    // shown by the About box
  std::string gTotalDuration;  // "Total Duration: …" of the slide grid
  // chkPublishMode: the template the Publish dialog hands the template editor
  // (set while the editor is opened from there; nullopt otherwise).
  std::optional<std::string> gPublishModeTemplate;

  MainWindow* window = nullptr;
  plx::SettingsStore* settings = nullptr;  // nullptr: plx::DefaultSettings()
  plx::Prompter* prompter = nullptr;       // nullptr: plx::DefaultPrompter()
  LibraryServices library;                 // how the library folders are found

  plx::SettingsStore& Settings() const;
  plx::Prompter& Prompter() const;
  LibraryFolders Library() const { return LibraryFolders(library); }
  void ActivateWindow() const;

  // Dialogs by name, registered by the modules that make them.
  void RegisterDialog(std::string_view name, DialogOpener opener);
  bool HasDialog(std::string_view name) const;
  // Shows the dialog; false (traced, the author told) when none is
  // registered or it could not be opened.
  bool OpenDialog(std::string_view name);

 private:
  std::map<std::string, DialogOpener, std::less<>> dialogs_;
};

Host& DefaultHost();
Host* SetDefaultHost(Host* host);

class ScopedDefaultHost {
 public:
  explicit ScopedDefaultHost(Host& host) : previous_(SetDefaultHost(&host)) {}
  ~ScopedDefaultHost() { SetDefaultHost(previous_); }
  ScopedDefaultHost(const ScopedDefaultHost&) = delete;
  ScopedDefaultHost& operator=(const ScopedDefaultHost&) = delete;

 private:
  Host* previous_;
};

// LockPPTWindow: False locks the main window against repainting, True
// unlocks it and has it repaint at once. Nothing without a main window.
void LockPPTWindow(const Host& host, bool unlock);

// Start-up: the add-in folder, and on a user's very first start the removal
// of the old player templates from the template library (names in any case).
void Main(Host& host);

}  // namespace authoring
