/*
 * Answers the slide loop's calls for master items, presenters and background pictures by passing
 * them to free functions of the same module or to the presenter list given at construction.
 */
#include "engine/slidemovie/slide_movie_core.h"

#include "engine/slidemovie/slide_background.h"

namespace tsy {

MasterItems SlideMovieCore::CopyMasterHeadersFooters(ppt::Presentation& presentation,
                                                     ppt::Slide& slide) {
  // Without the tsy:: qualifier the call would find this member again and recurse without end.
  return tsy::CopyMasterHeadersFooters(presentation, slide);
}

std::optional<PresenterRecord> SlideMovieCore::FindPresenter(std::string_view guid) {
  const int index = presenters_.FindPresenter(guid);
  // Must come before the cast below, which would turn -1 into a huge index.
  if (index < 0) return std::nullopt;
  return presenters_.Presenters()[static_cast<std::size_t>(index)];
}

void SlideMovieCore::PublishPresenterInfo(PublishState& state, std::string_view guid) {
  presenters_.PublishPresenterInfo(state, guid);
}

void SlideMovieCore::CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) {
  tsy::CreateSlideBGJPEG(&slide, file);
}

}  // namespace tsy
