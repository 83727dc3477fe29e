#include "audio/editor/core/effects.h"

#include "audio/editor/core/session.h"

namespace audio::editor {

bool Maximize(EditorSession&) { return false; }
std::int32_t ChangeVolumePreset(const EditorSettings&) { return 150; }
VolumeLabels ChangeVolumeLabels(std::int32_t) { return {}; }
void ConfirmChangeVolume(EditorSettings&, std::int32_t) {}
bool ChangeVolume(EditorSession&, std::int32_t) { return false; }
DynamicBalanceTexts DynamicBalanceDialogTexts(const EditorSettings&) { return {}; }
plx::Result<DynamicBalanceParams> CheckDynamicBalance(const DynamicBalanceTexts&) {
  return plx::Failure{"not yet"};
}
void StoreDynamicBalance(EditorSettings&, const DynamicBalanceTexts&) {}
bool DynamicBalance(EditorSession&, const DynamicBalanceParams&) { return false; }
void DynamicBalanceChannel(BlockCarrBuffClass&, std::int32_t, std::int32_t, float, std::int32_t,
                           std::int32_t, BlockCarrBuffClass&, ProgressShower&, float) {}

}  // namespace audio::editor
