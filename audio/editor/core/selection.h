// The selection as the commands read it: the selection values live in the
// editor's state (SelStartPos, SelEndPos; 0 = none, equal = a point).
#pragma once

#include <cstdint>
#include <optional>

#include "audio/store/editor_state.h"

namespace audio::editor {

enum class SelectionKind : int {
  Any = 0,    // a point or a range
  Point = 1,  // a point only
  Range = 2,  // a range only
  PointOrRange = 3,
};

struct SelectionRange {
  std::int32_t from = 0;
  std::int32_t to = 0;
  // The document edits' WorkChn: 0 for a two-channel document, else 1.
  std::int32_t channelMode = 1;
};

// GetSelectionRange: the selection when it is of the asked kind.
std::optional<SelectionRange> GetSelectionRange(const EditorState& state, std::int32_t channels,
                                                SelectionKind kind);

}  // namespace audio::editor
