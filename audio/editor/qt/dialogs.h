// The editor's small dialogs on Qt: " Change Volume:" (VolumeChgFrm),
// "Enter Dynamic Compress / Expand Parameters:" (DynCompFrm) and
// " Choose Insert Position" (InsertPosFrm). Their logic (presets, labels,
// checks, the settings they keep) is the core's; these only show it.
#pragma once

#include <cstdint>
#include <optional>

#include "audio/editor/core/audio_insert.h"
#include "audio/editor/core/effects.h"

class QWidget;

namespace plx {
class Prompter;
}

namespace audio::editor {

class EditorSettings;

// The percentage confirmed with "Ok" (kept as ChangeVol), nullopt for Cancel.
std::optional<std::int32_t> AskChangeVolume(QWidget* parent, EditorSettings& settings);
// The three values confirmed with "OK" and found valid (asked again after
// each warning; kept as DynamicCE), nullopt for Cancel.
std::optional<DynamicBalanceParams> AskDynamicBalance(QWidget* parent, EditorSettings& settings,
                                                      plx::Prompter& prompter);
// The option chosen with "OK", nullopt for Cancel.
std::optional<InsertWhere> AskInsertPosition(QWidget* parent, const InsertPositionChoice& choice);

}  // namespace audio::editor
