/*
 * Builds one editing run and takes it down again. Start works in dependency order: the settings
 * name the temporary root, the work folder is made under it, and the block store and then the
 * document are built on that folder. What the store reports comes back through Notice, which shows
 * it or queues it while a MessageHold lives. Close releases things in roughly the reverse order
 * and decides from the unsaved folder whether the work folder stays.
 */
#include "audio/editor/core/session.h"

#include <utility>

#include "audio/editor/core/clipboard.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace fs = std::filesystem;

// The kind is judged on the trimmed text alone: the arguments "my" and "talk.ini" become "my
// talk.ini", a Project. Double quotes stay in the text, since LoadProject takes them off.
CommandText ParseCommandLine(std::string_view callerCommandLine,
                             const std::vector<std::string>& ownArguments) {
  std::string text(plx::Trim(callerCommandLine));
  if (text.empty()) {
    std::string joined;
    for (const std::string& a : ownArguments) {
      if (!joined.empty()) joined += ' ';
      joined += a;
    }
    text = std::string(plx::Trim(joined));
  }
  CommandText out;
  out.text = text;
  if (text.empty())
    out.kind = CommandText::Kind::Empty;
  else if (plx::EqualsNoCase(text, "-embedding"))
    out.kind = CommandText::Kind::Embedding;
  else
    out.kind = CommandText::Kind::Project;
  return out;
}

// The result points into UnreadTracks, so it must not be kept across a change to that vector.
const UnreadTrack* ProjectValues::Unread(std::int32_t slide) const {
  for (const UnreadTrack& t : UnreadTracks)
    if (t.slide == slide) return &t;
  return nullptr;
}

namespace {
void ShowNotice(plx::Prompter& prompter, const StoreNotice& notice) {
  plx::MessageBoxRequest r;
  r.text = notice.text;
  r.caption = notice.caption;
  prompter.MessageBox(r);
}
}  // namespace

EditorSession::MessageHold::MessageHold(EditorSession& session) : session_(&session) {
  session_->holding_notices_ = true;
}

EditorSession::MessageHold::~MessageHold() {
  // The session has one flag, not a count, so holds must not overlap: the end of one stops the
  // holding for both.
  session_->holding_notices_ = false;
  session_->held_notices_.clear();
}

void EditorSession::MessageHold::Show() {
  // The list is emptied before the first message box, so a notice arriving while one is open joins
  // a fresh list instead of changing the one being walked.
  std::vector<StoreNotice> held = std::exchange(session_->held_notices_, {});
  for (const StoreNotice& n : held) ShowNotice(*session_->prompter_, n);
}

void EditorSession::Notice(const StoreNotice& notice) {
  if (holding_notices_) {
    held_notices_.push_back(notice);
    return;
  }
  ShowNotice(*prompter_, notice);
}

EditorSession::EditorSession(SessionOptions options)
    : options_(std::move(options)),
      settings_(options_.editorSettings),
      shared_settings_(options_.sharedSettings ? options_.sharedSettings : &plx::DefaultSettings()),
      prompter_(options_.prompter ? options_.prompter : &plx::DefaultPrompter()),
      stop_playback_(options_.stopPlayback) {
  if (options_.progress) {
    progress_ = options_.progress;
  } else {
    own_progress_ = std::make_unique<SilentProgress>();
    progress_ = own_progress_.get();
  }
  if (options_.clipboard) {
    clipboard_ = options_.clipboard;
  } else {
    own_clipboard_ = std::make_unique<MemoryClipboard>();
    clipboard_ = own_clipboard_.get();
  }
  clip_folder_ = options_.clipFolder.empty() ? editor::ClipFolder() : options_.clipFolder;
}

plx::Result<std::unique_ptr<EditorSession>> EditorSession::Start(SessionOptions options) {
  std::unique_ptr<EditorSession> s(new EditorSession(std::move(options)));
  EditorSettings& settings = s->settings_;

  // InitEditorSettings.
  settings.Write(section::kGeneral, key::kInstalledPath, plx::ProgramDir().string());
  s->temp_root_ =
      audio::TempRootFolder(fs::path(settings.Read(section::kGeneral, key::kTmpDir0, "")));
  std::error_code ec;
  // An absolute path keeps the work folder's location independent of later changes of the current
  // directory.
  s->temp_root_ = fs::absolute(s->temp_root_, ec).lexically_normal();
  settings.Write(section::kGeneral, key::kFreeHardDisk,
                 std::to_string(GetFreeDiskSpace(s->temp_root_)));
  plx::Result<WorkFolder> work = WorkFolder::Make(s->temp_root_);
  if (!work) {
    plx::Trace("Main: no work folder: " + work.Reason());
    return plx::Failure{work.Reason()};
  }
  s->work_folder_ = std::move(*work);
  s->work_folder_path_ = s->work_folder_.Path();

  // InitMemoryFigures.
  const MemoryFigures figures = InitMemoryFigures();
  settings.Write(section::kGeneral, key::kPhyMemorySz, std::to_string(figures.totalPhysical));
  settings.Write(section::kGeneral, key::kPhyMemoryLoad, std::to_string(figures.loadPercent));
  // A budget given in the options replaces only this value; the settings above still get the
  // machine's own figures.
  s->memory_size_to_use_ = s->options_.memorySizeToUse.value_or(figures.memorySizeToUse);

  s->loop_on_ = settings.LoopOn();

  StoreOptions store;
  store.mode = StoreMode::Editor;
  store.workFolder = s->work_folder_path_;
  store.memorySizeToUse = s->memory_size_to_use_;
  // The raw pointer stays good because the session owns the store and, living on the heap, never
  // changes its address.
  store.notify = [session = s.get()](const StoreNotice& n) { session->Notice(n); };
  store.progress = s->progress_;
  s->store_ = std::make_unique<BlockStore>(store);
  // The document uses the store and state_, so it is declared after both and destroyed before
  // them.
  s->document_ = std::make_unique<FileMemoClass>(*s->store_, &s->state_);
  // Creates the OpenSaveClass, so that Files() can be used before a project supplies its programs.
  s->SetMp3Programs({});
  return s;
}

EditorSession::~EditorSession() {
  // An exception leaving a destructor would end the program, so it is traced instead.
  try {
    Close();
  } catch (...) {
    plx::TraceCaught("~EditorSession");
  }
}

void EditorSession::SetMp3Programs(Mp3Programs programs) {
  if (!programs.runner) programs.runner = options_.runner;
  // The old OpenSaveClass is destroyed here; a reference taken from Files() earlier no longer
  // holds.
  files_ = std::make_unique<OpenSaveClass>(*store_, std::move(programs));
}

void EditorSession::NoteFormat() {
  state_.CurFmtBits = document_->WavFmtBits();
  state_.CurFmtChannel = document_->WavFmtChannel();
  state_.CurFmtFreq = document_->WavFmtFreq();
}

void EditorSession::Close() {
  if (closed_) return;
  // Set before the work starts, so that if a step throws, the destructor does not run the sequence
  // a second time.
  closed_ = true;
  ReleaseClipboardAtExit(*this);
  settings_.Write(section::kPath, key::kLastWaveDir, LastImportFolder);
  document_->StorageReset();
  // The block files lie in the work folder, so they are closed before it is removed.
  store_->CloseAllBlockFiles();
  if (unsaved_folder_.empty()) {
    work_folder_.Remove();
  } else {
    plx::Trace("Close: the unsaved narration stays in " + unsaved_folder_.string());
    work_folder_.Keep();
  }
}

}  // namespace audio::editor
