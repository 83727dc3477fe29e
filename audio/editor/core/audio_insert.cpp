#include "audio/editor/core/audio_insert.h"

#include "audio/editor/core/session.h"

namespace audio::editor {

bool IsInsertableAudioFile(std::string_view) { return false; }
InsertPositionChoice PrepareInsertPosition(const EditorSession&, InsertWhere preferred) {
  return {true, preferred};
}
std::int32_t InsertPositionFor(const EditorSession&, InsertWhere) { return 0; }
std::optional<std::string> AskAudioFileToInsert(EditorSession&) { return std::nullopt; }
InsertResult InsertAudioFile(EditorSession&, const std::string&, const InsertPositionAsker&,
                             InsertWhere) {
  return {};
}

}  // namespace audio::editor
