/*
 * Takes an audio file from the user's choice to new samples in the session's document.
 * ImportAudioFile stops playback, lets the user pick a file and hands it to InsertAudioFile, which
 * can also be called directly with a known name. There the caller's dialog picks a place, the file
 * is loaded into a scratch document, and after a successful load that document is inserted into
 * the session's own. A default InsertResult means that nothing went in, whether the user cancelled
 * or a step failed.
 */
#include "audio/editor/core/audio_insert.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "audio/editor/core/marks.h"
#include "audio/editor/core/session.h"
#include "audio/editor/core/track_loading.h"
#include "platform/base/text.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace fs = std::filesystem;

namespace {

void Message(EditorSession& session, const std::string& text, const std::string& caption) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = caption;
  session.Prompter().MessageBox(r);
}

}  // namespace

bool IsInsertableAudioFile(std::string_view FileName) {
  const std::string_view name = plx::Trim(FileName);
  if (name.empty()) return false;
  const std::size_t dot = name.rfind('.');
  std::string ext(dot == std::string_view::npos ? name : name.substr(dot + 1));
  // tolower is undefined for negative values other than EOF, which a plain char may hold for a
  // non-ASCII byte, hence the cast to unsigned char.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "mp3" || ext == "wav";
}

InsertPositionChoice PrepareInsertPosition(const EditorSession& session, InsertWhere preferred) {
  InsertPositionChoice choice;
  choice.chosen = preferred;
  const std::int32_t n = session.Document().WavWaveINos();
  // An empty document has n = 0, so no cursor position passes and the option is off.
  choice.cursorEnabled = session.CursorPos >= 1 && session.CursorPos <= n;
  if (!choice.cursorEnabled && preferred == InsertWhere::Cursor)
    choice.chosen = InsertWhere::SlideEnd;
  return choice;
}

std::int32_t InsertPositionFor(const EditorSession& session, InsertWhere where) {
  const EditorState& state = session.State();
  switch (where) {
    case InsertWhere::Cursor:
      return session.CursorPos;
    case InsertWhere::SlideStart:
      return SlideStartPos(state, session.CurrentSlide);
    case InsertWhere::SlideEnd: {
      const std::int32_t end = SlideEndPos(state, session.Document(), session.CurrentSlide);
      // An end of 500 gives 499, while 0 or 1 is returned unchanged, so the step back cannot turn
      // position 1 into 0.
      return end > 1 ? end - 1 : end;
    }
  }
  return 0;
}

std::optional<std::string> AskAudioFileToInsert(EditorSession& session) {
  plx::FileDialogRequest ask;
  ask.title = "Select a Wave file to Insert";
  ask.filters = plx::ParseFileFilters(
      "Audio files (Wav, Mp3)|*.wav;*.Mp3|Wave files (Wav)|*.Wav|Mp3 files (Mp3)|*.Mp3|"
      "All files (*.*)|*.*");
  ask.initialFolder = session.LastImportFolder;
  ask.initialName = session.LastImportFile;
  const std::vector<fs::path> chosen = session.Prompter().OpenFile(ask);
  if (chosen.empty() || chosen.front().empty()) return std::nullopt;
  const std::string name = chosen.front().string();
  if (!FileExists(name)) {
    Message(session, "File not found\r\n" + name, std::string(kEditorTitle));
    return std::nullopt;
  }
  if (!IsInsertableAudioFile(name)) {
    Message(session,
            "Can not open this file type\r\n\r\nIf you know that audio data exists in this file,"
            "\r\nyou can rename it to .raw type and try opening it.",
            std::string(kEditorTitle));
    return std::nullopt;
  }
  // Folder and name are remembered only after the checks have passed, so a refused file leaves the
  // next dialog's starting point as it was.
  session.LastImportFolder = chosen.front().parent_path().string();
  session.LastImportFile = chosen.front().filename().string();
  return name;
}

InsertResult ImportAudioFile(EditorSession& session, const InsertPositionAsker& askPosition) {
  session.StopPlayback();
  const std::optional<std::string> file = AskAudioFileToInsert(session);
  if (!file) return {};
  return InsertAudioFile(session, *file, askPosition);
}

InsertResult InsertAudioFile(EditorSession& session, const std::string& FileName,
                             const InsertPositionAsker& askPosition, InsertWhere preferred) {
  if (!FileExists(FileName)) return {};
  try {
    // The place is asked for before the file is loaded, so a cancel costs no loading and leaves
    // the document untouched.
    const std::optional<InsertWhere> where = askPosition(PrepareInsertPosition(session, preferred));
    if (!where) return {};
    const std::int32_t P = InsertPositionFor(session, *where);
    const ProjectValues& project = session.Project();
    plx::Result<std::unique_ptr<FileMemoClass>> loaded = [&] {
      // The reader's messages come to one, with the reason.
      EditorSession::MessageHold hold = session.HoldStoreMessages();
      auto track = LoadTrackFile(session, FileName, project.WorkFrequency, project.WorkBits);
      // The held messages are shown here only for a track that loaded; a failed load is told by
      // the single message below.
      if (track) hold.Show();
      return track;
    }();
    if (!loaded) {
      Message(session, loaded.Reason(), "Open Wave Error");
      return {};
    }
    FileMemoClass& scratch = **loaded;
    FileMemoClass& doc = session.Document();
    // Read ahead of the insertion, because the inserted length is measured as the document's
    // growth.
    const std::int32_t before = doc.WavWaveINos();
    // The position reported to the caller; InsertDocumentAt gets P itself. With 1000 samples
    // before, P = 400 reports 400, P = 0 reports 1, and P = 1000 or more reports 1001, just after
    // the old end.
    const std::int32_t at = before == 0 ? 1 : P >= before ? before + 1 : std::max(P, 1);
    if (plx::Status s = InsertDocumentAt(doc, scratch, P, "Insert File"); !s) {
      Message(session, s.Reason(), "File Insert Error");
      return {};
    }
    session.NoteFormat();
    InsertResult result;
    result.inserted = true;
    result.position = at;
    result.length = doc.WavWaveINos() - before;
    result.file = FileName;
    return result;
  } catch (const std::exception& e) {
    Message(session, e.what(), "Open Wave Error");
    return {};
  }
}

}  // namespace audio::editor
