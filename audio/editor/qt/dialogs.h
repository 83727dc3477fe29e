// The editor's small dialogs on Qt: " Change Volume:" (changeVolumeDialog),
// "Enter Dynamic Compress / Expand Parameters:" (dynamicBalanceDialog) and
// " Choose Insert Position" (insertPositionDialog) and " Clear Undo Data"
// (clearUndoDialog). Their logic (presets, labels,
// checks, the settings they keep) is the core's; these only show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/editor/core/audio_insert.h"
#include "audio/editor/core/effects.h"
#include "audio/store/wave_document.h"

class QWidget;

namespace plx {
class Prompter;
}

namespace audio::editor {

class EditorSession;
class EditorSettings;

// The percentage confirmed with "Ok" (kept as ChangeVol), nullopt for Cancel.
std::optional<std::int32_t> AskChangeVolume(QWidget* parent, EditorSettings& settings);
// The three values confirmed with "OK" and found valid (asked again after
// each warning; kept as DynamicCE), nullopt for Cancel.
std::optional<DynamicBalanceParams> AskDynamicBalance(QWidget* parent, EditorSettings& settings,
                                                      plx::Prompter& prompter);
// The option chosen with "OK", nullopt for Cancel.
std::optional<InsertWhere> AskInsertPosition(QWidget* parent, const InsertPositionChoice& choice);
// The undo steps listed (names, oldest first); the answer of the button that
// closed the dialog (Close also for the window's close box and Escape).
UndoClearAnswer AskUndoClear(QWidget* parent, EditorSession& session,
                             const std::vector<std::pair<std::string, std::int32_t>>& steps);

}  // namespace audio::editor
