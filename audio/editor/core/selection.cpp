/*
 * Sorts the editor's two selection positions into none, point or range and returns them only when
 * the asked kind accepts that.
 */
#include "audio/editor/core/selection.h"

namespace audio::editor {

std::optional<SelectionRange> GetSelectionRange(const EditorState& state, std::int32_t channels,
                                                SelectionKind kind) {
  SelectionRange range;
  range.channelMode = channels == 2 ? 0 : 1;
  // A start of 0 means none whatever the end holds; 5 and 5 give 1, 5 and 9 give 2, the numbers of
  // Point and Range.
  const int s = state.SelStartPos == 0 ? 0 : state.SelStartPos == state.SelEndPos ? 1 : 2;
  if (s == 0) return std::nullopt;
  const int k = static_cast<int>(kind);
  if (k != 0 && s != k && !(k == 3)) return std::nullopt;
  if (k < 0 || k > 3) return std::nullopt;
  range.from = state.SelStartPos;
  range.to = state.SelEndPos;
  return range;
}

}  // namespace audio::editor
