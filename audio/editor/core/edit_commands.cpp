/*
 * Carries out the editor's edit commands on the session's document, using the selection as it
 * stands when the command runs. Copy and Cut collect the range into two temporary carriers for the
 * clipboard; Paste and the silence commands fill such carriers and move them into the document.
 * The edits that change samples, and Undo, pass their status through Reported, which shows a
 * failure and turns it into the returned bool where there is one. Without a fitting selection, the
 * range and insert commands leave the document unchanged.
 */
#include "audio/editor/core/edit_commands.h"

#include <algorithm>

#include "audio/editor/core/clipboard.h"
#include "audio/editor/core/marks.h"
#include "audio/editor/core/selection.h"
#include "audio/editor/core/session.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ui/prompter.h"

namespace audio::editor {

namespace {

std::optional<SelectionRange> Selected(EditorSession& session, SelectionKind kind) {
  return GetSelectionRange(session.State(), session.Document().WavFmtChannel(), kind);
}

void Message(EditorSession& session, const std::string& text,
             plx::MessageIcon icon = plx::MessageIcon::None) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = std::string(kEditorTitle);
  r.icon = icon;
  session.Prompter().MessageBox(r);
}

// A failed edit of the document is told, never passed over.
bool Reported(EditorSession& session, const plx::Status& status) {
  if (!status) Message(session, status.Reason(), plx::MessageIcon::Exclamation);
  return status.Ok();
}

// Copy's steps 1 to 3: false when there is no range or the copy failed
// (failed: set when the copy itself failed).
bool CopyRange(EditorSession& session, const SelectionRange& range, bool& failed) {
  FileMemoClass& doc = session.Document();
  BlockCarrBuffClass left(session.Store()), right(session.Store());
  doc.WaveCollectData(range.from, range.to, range.channelMode, left, right);
  // The carriers live only for this call; CopyToClipboard keeps its own copies of their block
  // records for later pastes.
  failed =
      !CopyToClipboard(session, range.channelMode, doc.WavFmtBits(), doc.WavFmtFreq(), left, right);
  return !failed;
}

}  // namespace

bool Copy(EditorSession& session) {
  const auto range = Selected(session, SelectionKind::Range);
  if (!range) return false;
  bool failed = false;
  const bool copied = CopyRange(session, *range, failed);
  if (failed) Message(session, "Copying operation failed", plx::MessageIcon::Critical);
  return copied;
}

bool Cut(EditorSession& session) {
  const auto range = Selected(session, SelectionKind::Range);
  if (!range) return false;
  bool failed = false;
  // The deletion waits for a successful copy, so a failed one leaves the range in the document. No
  // message is added here, unlike in Copy.
  if (!CopyRange(session, *range, failed)) return false;
  // Both ends belong to the range, hence the + 1: from 101 to 300 removes 200 samples.
  return Reported(session,
                  session.Document().WaveDataDelete(range->from, range->channelMode,
                                                    range->to - range->from + 1, "Cut", true));
}

bool Delete(EditorSession& session) {
  const auto range = Selected(session, SelectionKind::Range);
  if (!range) return false;
  return Reported(session,
                  session.Document().WaveDataDelete(range->from, range->channelMode,
                                                    range->to - range->from + 1, "Delete", true));
}

bool Paste(EditorSession& session) {
  const auto point = Selected(session, SelectionKind::Point);
  if (!point) return false;
  BlockCarrBuffClass left(session.Store()), right(session.Store());
  // On failure the carriers are dropped and the document has not been touched yet.
  if (!PasteFromClipboard(session, left, right, point->channelMode)) return false;
  return Reported(
      session, session.Document().WaveDataInsert(point->from, point->channelMode, std::move(left),
                                                 std::move(right), "Paste", true));
}

void SelectAll(EditorSession& session) {
  // Positions count from 1, so 5000 samples are selected as 1 to 5000. An empty document gives a
  // start of 1 and an end of 0.
  session.State().SelStartPos = 1;
  session.State().SelEndPos = session.Document().WavWaveINos();
}

void Undo(EditorSession& session) {
  // The result is not tested, so the steps below run after a failed undo as well. Position 0 lies
  // outside any document and withdraws the cursor as an insert position until it is set again. The
  // markers are sorted before the selected one is checked.
  Reported(session, session.Document().Undo());
  session.CursorPos = 0;
  SortMarkers(session.State());
  KeepSelectedMarkerValid(session);
  session.NoteFormat();
}

void ClearUndoData(EditorSession& session, const UndoClearDialog& dialog) {
  if (const plx::Status s = session.Document().UndoClearFiles_UserAssisted(dialog); !s)
    Message(session, s.Reason());
}

std::optional<UndoClearAnswer> PressUndoClearButton(EditorSession& session, int button, int selected) {
  // Only this button needs a selected entry. nullopt means that the press gave no answer, so
  // nothing should be cleared for it.
  if (button == kUndoClearUpToSelected && selected < 0) {
    Message(session, "Please select an item in the list and\r\nclick \"Clear up to selected item\"");
    return std::nullopt;
  }
  UndoClearAnswer answer;
  answer.ButtonClicked = button;
  // The other buttons may come with a negative index for no selection, which is passed on as 0.
  answer.SelectedEntry = std::max(selected, 0);
  return answer;
}

std::string UndoCaption(const EditorSession& session) { return session.Document().UndoCaption(); }

bool InsertSilence(EditorSession& session) {
  // Checked before the question, so the user is not asked for a duration that has nowhere to go.
  if (!Selected(session, SelectionKind::PointOrRange)) {
    Message(session, "No position selection found to insert silence.");
    return false;
  }
  const std::string preset = session.Settings().Read(section::kGeneral, key::kSilceDur, "1");
  plx::InputBoxRequest ask;
  ask.prompt = "Enter duration of Silence to insert:\r\n(Number of seconds)";
  ask.caption = " Insert Silence (Duration)";
  ask.defaultText = preset;
  for (;;) {
    const std::optional<std::string> answer = session.Prompter().InputBox(ask);
    if (!answer || answer->empty()) return false;
    // Halves go to the even neighbour: 0.5 becomes 0 and the question is asked again, 1.5 becomes
    // 2, and 2.5 becomes 2 as well.
    const double seconds = plx::RoundHalfEven(plx::Val(*answer));
    if (seconds < 1) continue;
    // The text is stored as typed, not as rounded, and is offered as the default next time.
    session.Settings().Write(section::kGeneral, key::kSilceDur, *answer);
    return InsertSilenceSeconds(session, plx::CLng(seconds));
  }
}

bool InsertSilenceSeconds(EditorSession& session, std::int32_t Seconds) {
  const auto sel = Selected(session, SelectionKind::PointOrRange);
  if (!sel || Seconds < 1) return false;
  FileMemoClass& doc = session.Document();
  // Computed in 64 bits because sample positions are 32-bit: 60,000 seconds at 44,100 Hz are
  // 2,646,000,000 samples, above the limit of 2,147,483,647. At that rate an empty document takes
  // at most 48,695 seconds.
  const std::int64_t n = static_cast<std::int64_t>(doc.WavFmtFreq()) * Seconds;
  if (n < 1 || n + doc.WavWaveINos() > INT32_MAX) {
    Message(session, "The silence would make the narration too long.",
            plx::MessageIcon::Exclamation);
    return false;
  }
  BlockCarrBuffClass left(session.Store()), right(session.Store());
  // Mode 0 sizes both carriers, 1 the left and 2 the right; a channel outside the mode keeps an
  // empty carrier.
  if (sel->channelMode == 0 || sel->channelMode == 1) left.ReDimSize(static_cast<std::int32_t>(n));
  if (sel->channelMode == 0 || sel->channelMode == 2) right.ReDimSize(static_cast<std::int32_t>(n));
  return Reported(session, doc.WaveDataInsert(sel->from, sel->channelMode, std::move(left),
                                              std::move(right), "Insert Silence", true));
}

}  // namespace audio::editor
