#include "audio/editor/core/track_loading.h"

#include "audio/editor/core/session.h"

namespace audio::editor {

std::unique_ptr<FileMemoClass> LoadTrackFile(EditorSession& session, const std::string&,
                                             std::int32_t, std::int32_t) {
  auto doc = std::make_unique<FileMemoClass>(session.Store());
  doc->IsTempObject(true);
  return doc;
}
void ResampleSpline(BlockCarrBuffClass&, std::int32_t, double, double, BlockCarrBuffClass&,
                    ProgressShower&, float) {}
void ResampleNearest(BlockCarrBuffClass&, double, BlockCarrBuffClass&, ProgressShower&, float) {}
void FitDocumentToDuration(FileMemoClass&, float) {}
plx::Status InsertDocumentAt(FileMemoClass&, FileMemoClass&, std::int32_t, const std::string&) {
  return plx::Failure{"not yet"};
}

}  // namespace audio::editor
