// The narration editor's run: everything of one editing run that is not the
// window. One EditorSession per run holds the block store, the work folder,
// the main document with the editor's state (slide and marker tables,
// selection values, WaveChanged, the format copy), the project's values, the
// editor's settings, the clipboard state, and the services the commands talk
// through (prompter, progress display, system clipboard text).
//
// Start() does what the editor does at start-up before its window shows:
// the settings written at every start, the work folder under TmpDir0 (else
// the temporary folder), the memory budget, the store and the document.
// Close() does the end of the closing sequence: the clip buffers released,
// "Last Wave Dir" written, every block file deleted and the work folder
// removed, unless the last save failed: then the folder stays with the
// unsaved narration in it (UnsavedAudioFolder()).
//
// View state (view start, zoom, pixels) is the window's; the session keeps
// only the values commands need: the selection (in State()), CursorPos,
// CurrentSlide and SelectedMarker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/editor/core/editor_settings.h"
#include "audio/store/block_store.h"
#include "audio/store/channel_list.h"
#include "audio/store/editor_state.h"
#include "audio/store/file_utils.h"
#include "audio/store/progress.h"
#include "audio/store/wave_document.h"
#include "audio/store/wave_files.h"
#include "platform/base/result.h"

namespace plx {
class Prompter;
class ProcessRunner;
class SettingsStore;
}  // namespace plx

namespace audio::editor {

class ClipboardText;

// What the editor was started with.
struct CommandText {
  enum class Kind {
    Empty,      // nothing: the editor cannot run on its own
    Embedding,  // "-embedding" in any letter case: started to serve CallerClass
    Project,    // the path of a narration project file (maybe in double quotes)
  };
  Kind kind = Kind::Empty;
  std::string text;  // trimmed of blanks
};
// The caller's text when it is not empty (StartWithCommandLine), else the
// process's own arguments (argv[1..] joined by blanks: a path with blanks
// given unquoted still arrives whole).
CommandText ParseCommandLine(std::string_view callerCommandLine,
                             const std::vector<std::string>& ownArguments = {});

// A slide whose track file exists but could not be read when the project
// was opened. The slide holds silence of its duration; a save never writes,
// replaces or deletes the file, nor changes the slide's keys, and says so
// when the author changed the slide all the same.
struct UnreadTrack {
  std::int32_t slide = 0;
  std::filesystem::path file;
  std::string reason;
  // The slide as it was opened: its length and its markers (kind, position
  // from the slide's start).
  std::int32_t length = 0;
  std::vector<std::pair<std::int32_t, std::int32_t>> marks;
};

// The narration project's values (section "Project" of ProjectIni) after
// loading.
struct ProjectValues {
  std::filesystem::path ProjectFile;
  std::string LamePath;
  std::string LameSettings;
  std::string PresentationName = "New Presentation";
  std::filesystem::path TargetFolder;
  std::int32_t SlideCount = 1;
  // As the project gives them; 0: not given.
  std::int32_t BaseFrequency = 0;
  std::int32_t BaseBits = 0;
  // The format tracks and inserted files are converted to: the project's
  // values, or, where it gives 0, the first loaded track's (else 22,050 Hz
  // and 16 bits), so that every slide shares one rate and depth.
  std::int32_t WorkFrequency = 0;
  std::int32_t WorkBits = 0;
  // The tracks that could not be read, by slide.
  std::vector<UnreadTrack> UnreadTracks;
  const UnreadTrack* Unread(std::int32_t slide) const;
};

struct SessionOptions {
  // Where the editor's settings file lives; nullptr: the default store (the
  // user's configuration folder).
  plx::SettingsStore* editorSettings = nullptr;
  // The system's settings (application "Tessaly Plexivo"), where a save
  // leaves TAEState; nullptr: the default store.
  plx::SettingsStore* sharedSettings = nullptr;
  plx::Prompter* prompter = nullptr;            // nullptr: the default prompter
  ProgressShower* progress = nullptr;           // nullptr: a silent one
  ClipboardText* clipboard = nullptr;           // nullptr: a clipboard of the session's own
  std::filesystem::path clipFolder;             // empty: ClipFolder()
  std::optional<std::int64_t> memorySizeToUse;  // empty: from this machine's memory
  plx::ProcessRunner* runner = nullptr;         // MP3 programs; nullptr: the default runner
  // Stops playback before a file command reads or writes files (the window
  // hands in its playback client's stop); may be empty.
  std::function<void()> stopPlayback;
};

// The clip of the editor's private clipboard format (see clipboard.h).
struct ClipState {
  std::unique_ptr<BlockCarrBuffClass> left;
  std::unique_ptr<BlockCarrBuffClass> right;
  std::int32_t ClipPointerNo = 0;
  // The clip is this editor's own copy (not one pasted from another editor).
  bool Own = false;
};

class EditorSession {
 public:
  // The store's notices (what it has to tell and no call returns: a file
  // read with a warning), held while it lives instead of shown: Show() shows
  // what was held; what is still held when it ends is dropped (the caller
  // said it in its own words). Without a hold a notice is shown at once.
  class MessageHold {
   public:
    ~MessageHold();
    MessageHold(MessageHold&&) = delete;
    void Show();

   private:
    friend class EditorSession;
    explicit MessageHold(EditorSession& session);
    EditorSession* session_;
  };

  // Start-up: settings written at every start (InstalledPath, FreeHardDisk,
  // PhyMemorySz, PhyMemoryLoad), the work folder, the budget, the store and
  // an empty document. Fails only when no work folder can be made.
  static plx::Result<std::unique_ptr<EditorSession>> Start(SessionOptions options = {});
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // The end of the closing sequence (see above); runs once, later calls do
  // nothing. The document and store stay usable objects but empty.
  void Close();
  bool Closed() const { return closed_; }

  // Holds the store's notices until the hold ends (see MessageHold).
  [[nodiscard]] MessageHold HoldStoreMessages() { return MessageHold(*this); }

  BlockStore& Store() { return *store_; }
  FileMemoClass& Document() { return *document_; }
  const FileMemoClass& Document() const { return *document_; }
  EditorState& State() { return state_; }
  const EditorState& State() const { return state_; }
  OpenSaveClass& Files() { return *files_; }
  EditorSettings& Settings() { return settings_; }
  plx::SettingsStore& SharedSettings() const { return *shared_settings_; }
  plx::Prompter& Prompter() const { return *prompter_; }
  ProgressShower& Progress() const { return *progress_; }
  ClipboardText& Clipboard() const { return *clipboard_; }
  const std::filesystem::path& ClipFolder() const { return clip_folder_; }
  ClipState& Clip() { return clip_; }
  ProjectValues& Project() { return project_; }
  const ProjectValues& Project() const { return project_; }

  // EditorWorkFolder.
  const std::filesystem::path& EditorWorkFolder() const { return work_folder_path_; }
  // TempRootFolder: where work folders of this user's editors are made.
  const std::filesystem::path& TempRootFolder() const { return temp_root_; }
  std::int64_t MemorySizeToUse() const { return memory_size_to_use_; }
  // The loop switch as read at start.
  bool LoopOn() const { return loop_on_; }

  // Selection values the commands read (the window keeps them current).
  std::int32_t CursorPos = 0;
  // 1 .. slides: the slide chosen in the slide list.
  std::int32_t CurrentSlide = 1;
  // 0-based index into State().MarkerTable of the marker the bottom bar shows.
  std::int32_t SelectedMarker = 0;
  // Starting folder and preset name of the insert file dialog.
  std::string LastImportFolder;
  std::string LastImportFile;

  // The MP3 programs of the project (LameSettings); OpenSaveClass follows.
  void SetMp3Programs(Mp3Programs programs);

  bool WaveChanged() const { return state_.WaveChanged; }
  // CurFmtChannel, CurFmtFreq, CurFmtBits = the document's format.
  void NoteFormat();
  // Stops playback when the window gave a way to (file commands call it).
  void StopPlayback() const {
    if (stop_playback_) stop_playback_();
  }

  // After a failed save: the folder holding the unsaved narration (the work
  // folder, kept at close); empty when the last save succeeded or none failed.
  const std::filesystem::path& UnsavedAudioFolder() const { return unsaved_folder_; }
  void SetUnsavedAudioFolder(std::filesystem::path folder) { unsaved_folder_ = std::move(folder); }

 private:
  explicit EditorSession(SessionOptions options);

  SessionOptions options_;
  EditorSettings settings_;
  plx::SettingsStore* shared_settings_;
  plx::Prompter* prompter_;
  // The store's notices: shown through prompter_, or held.
  void Notice(const StoreNotice& notice);
  bool holding_notices_ = false;
  std::vector<StoreNotice> held_notices_;
  std::unique_ptr<ProgressShower> own_progress_;
  ProgressShower* progress_;
  std::unique_ptr<ClipboardText> own_clipboard_;
  ClipboardText* clipboard_;
  std::filesystem::path clip_folder_;
  std::filesystem::path temp_root_;
  WorkFolder work_folder_;
  std::filesystem::path work_folder_path_;
  std::int64_t memory_size_to_use_ = 10'000'000;
  bool loop_on_ = false;
  std::function<void()> stop_playback_;
  EditorState state_;
  std::unique_ptr<BlockStore> store_;
  std::unique_ptr<FileMemoClass> document_;
  std::unique_ptr<OpenSaveClass> files_;
  ClipState clip_;
  ProjectValues project_;
  std::filesystem::path unsaved_folder_;
  bool closed_ = false;
};

}  // namespace audio::editor
