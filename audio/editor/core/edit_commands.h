// The Edit and Insert menus' commands on the editor's document. Each reads
// the selection from the session's state and answers true when it changed
// the document (the window then redraws); Copy answers whether it copied. Commands whose selection
// does not fit do nothing (Insert Silence says so).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/store/wave_document.h"

namespace audio::editor {

class EditorSession;

// Copy: a range to the clipboard; false when nothing was copied ("Copying
// operation failed" is shown when the copy itself failed).
bool Copy(EditorSession& session);
// Copy, then delete the range as the step "Cut".
bool Cut(EditorSession& session);
// Delete the range as the step "Delete".
bool Delete(EditorSession& session);
// The clipboard's clip inserted at the point selection as the step "Paste".
bool Paste(EditorSession& session);
// The selection becomes the whole document.
void SelectAll(EditorSession& session);
// Undo of the newest command; the cursor is gone afterwards (CursorPos 0) and
// the markers sorted again. The window stops following the whole document.
void Undo(EditorSession& session);
// "Undo [<name>]", or "Undo [Nothing]".
std::string UndoCaption(const EditorSession& session);
// Clear Undo Data: the clearing dialog over the document's undo steps,
// oldest first, again after each clearing until the author closes it or no
// step is left; its answer releases the oldest step, the steps up to the
// selected one, or all of them ("No undo data is left to clear." when there
// is none). Released steps can no longer be undone; the newer ones can.
void ClearUndoData(EditorSession& session, const UndoClearDialog& dialog);
// The buttons of the clearing dialog: 0 "Close", 1 "Clear first one", 2
// "Clear up to selected item", 3 "Clear all".
inline constexpr int kUndoClearClose = 0, kUndoClearFirst = 1, kUndoClearUpToSelected = 2, kUndoClearAll = 3;
// What a press of one of them answers, with the list entry selected (-1
// none); nullopt keeps the dialog open: "Clear up to selected item" without
// a selection asks the author, in a message, to select an item first.
std::optional<UndoClearAnswer> PressUndoClearButton(EditorSession& session, int button, int selected);
// Insert Silence: asks the number of seconds (preset from SilceDur, asked
// again while below 1), remembers the answer and inserts that much silence
// before the selection as the step "Insert Silence".
bool InsertSilence(EditorSession& session);
// The same without asking: Seconds of silence before the selection.
bool InsertSilenceSeconds(EditorSession& session, std::int32_t Seconds);

}  // namespace audio::editor
