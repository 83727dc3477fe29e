#include "audio/editor/core/clipboard.h"

#include "audio/editor/core/session.h"

namespace audio::editor {

namespace fs = std::filesystem;

fs::path ClipFolder() { return {}; }

bool CopyToClipboard(EditorSession&, std::int32_t, std::int32_t, std::int32_t,
                     BlockCarrBuffClass&, BlockCarrBuffClass&) {
  return false;
}

bool PasteFromClipboard(EditorSession&, BlockCarrBuffClass&, BlockCarrBuffClass&, std::int32_t) {
  return false;
}

void ReleaseClipboardAtExit(EditorSession& session) {
  session.Clip().left.reset();
  session.Clip().right.reset();
  session.Clip().ClipPointerNo = 0;
}

}  // namespace audio::editor
