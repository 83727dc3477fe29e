// The slide loop's slide timing and master items, all answered by the slide
// movie core's routines: the timing and animation-list members of
// SlideTimingCore, and here the master items, the slide background picture
// and the presenters. The publish run hands this class to CreateSWF.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/slidemovie/neighbours.h"
#include "engine/slidemovie/presenters.h"
#include "engine/slidemovie/slide_timing_core.h"

namespace tsy {

class SlideMovieCore final : public SlideTimingCore {
 public:
  // exporter names the 97/2000 entry effects; presenters is the publish's
  // presenter list, loaded by the publish run.
  SlideMovieCore(PresentationExport& exporter, PresenterLibrary& presenters)
      : SlideTimingCore(exporter), presenters_(presenters) {}

  MasterItems CopyMasterHeadersFooters(ppt::Presentation& presentation, ppt::Slide& slide) override;
  // The record of the presenter list; nullopt when FindPresenter gives -1.
  std::optional<PresenterRecord> FindPresenter(std::string_view guid) override;
  void PublishPresenterInfo(PublishState& state, std::string_view guid) override;
  void CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) override;

 private:
  PresenterLibrary& presenters_;
};

}  // namespace tsy
