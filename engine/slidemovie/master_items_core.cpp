/*
 * Forwards four members of the slide loop's interface to the routines that do the work: two to the
 * free functions of the same name, two to the shared presenter list.
 */
#include "engine/slidemovie/master_items_core.h"

#include "engine/slidemovie/slide_background.h"

namespace tsy {

MasterItems MasterItemsCore::CopyMasterHeadersFooters(ppt::Presentation& presentation,
                                                      ppt::Slide& slide) {
  // The tsy:: qualifier picks the free function; unqualified, the name would find this member and
  // call itself without end.
  return tsy::CopyMasterHeadersFooters(presentation, slide);
}

std::optional<PresenterRecord> MasterItemsCore::FindPresenter(std::string_view guid) {
  const int index = presenters_.FindPresenter(guid);
  if (index < 0) return std::nullopt;
  return presenters_.Presenters()[static_cast<std::size_t>(index)];
}

void MasterItemsCore::PublishPresenterInfo(PublishState& state, std::string_view guid) {
  presenters_.PublishPresenterInfo(state, guid);
}

void MasterItemsCore::CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) {
  tsy::CreateSlideBGJPEG(&slide, file);
}

}  // namespace tsy
