#include "audio/editor/core/project.h"

#include "audio/editor/core/session.h"

namespace audio::editor {

double ReadProjectNumber(std::string_view) { return 0; }
std::string FormatProjectTime(double) { return "0.0"; }
std::optional<std::filesystem::path> TrackPath(const std::filesystem::path&, std::string_view) {
  return std::nullopt;
}
bool LoadProject(EditorSession&, std::string_view) { return false; }
bool OpenProject(EditorSession&, std::string_view) { return false; }
plx::Status SaveProject(EditorSession&) { return plx::Failure{"not yet"}; }

}  // namespace audio::editor
