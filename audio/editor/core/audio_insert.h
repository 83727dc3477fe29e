// Inserting an audio file (File, Import; the file toolbar's Open; a fresh
// recording): the file is loaded in the project's format and inserted at the
// cursor, the start or the end of the current slide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace audio::editor {

class EditorSession;

// True when the name, trimmed, is not empty and its part after the last "."
// is "wav" or "mp3" in any letter case (a name without "." is judged whole).
bool IsInsertableAudioFile(std::string_view FileName);

enum class InsertWhere : int {
  Cursor = 0,      // "Cursor Position"
  SlideStart = 1,  // "Start of Current Slide"
  SlideEnd = 2,    // "End of Current Slide"
};

// How the insert position dialog (" Choose Insert Position") opens.
struct InsertPositionChoice {
  bool cursorEnabled = true;
  InsertWhere chosen = InsertWhere::Cursor;
};
// "Cursor Position" is disabled when CursorPos lies outside the document;
// when it was the preferred option, "End of Current Slide" is chosen instead.
InsertPositionChoice PrepareInsertPosition(const EditorSession& session, InsertWhere preferred);
// The document position of an option.
std::int32_t InsertPositionFor(const EditorSession& session, InsertWhere where);

// Shows the insert position dialog and answers the chosen option, or nullopt
// when it was cancelled.
using InsertPositionAsker = std::function<std::optional<InsertWhere>(const InsertPositionChoice&)>;

// The open-file dialog "Select a Wave file to Insert" through the session's
// prompter, with its checks ("File not found", "Can not open this file
// type"); nullopt when cancelled or refused. The chosen folder becomes the
// next starting folder.
std::optional<std::string> AskAudioFileToInsert(EditorSession& session);

struct InsertResult {
  bool inserted = false;
  std::int32_t position = 0;  // where the audio went in
  std::int32_t length = 0;    // samples inserted
  std::string file;           // the file inserted
};
// InsertAudioFile with a file name: nothing for a missing file; asks the
// position, loads the file in the project's format and inserts it; the
// format copy is refreshed. The window grows its view by length when
// position lies in it. Errors are shown under "Open Wave Error", a
// refused insertion under "File Insert Error".
InsertResult InsertAudioFile(EditorSession& session, const std::string& FileName,
                             const InsertPositionAsker& askPosition,
                             InsertWhere preferred = InsertWhere::Cursor);

// File, Import and the file toolbar's Open: playback stopped, the file asked
// for, then InsertAudioFile.
InsertResult ImportAudioFile(EditorSession& session, const InsertPositionAsker& askPosition);

}  // namespace audio::editor
