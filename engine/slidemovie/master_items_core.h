// The slide loop's master items, background picture and presenters, from the
// slide movie core's routines: the members of SlideTimingAndMasters that
// belong to the masters and presenters. The class that completes the
// interface derives from this one and adds the timing members
// (GetTotalTiming, CreateTimeLineAnimationList, AddSpriteToAnimList).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/slidemovie/neighbours.h"
#include "engine/slidemovie/presenters.h"

namespace tsy {

class MasterItemsCore : public SlideTimingAndMasters {
 public:
  // presenters: the publish's presenter list, loaded by the publish run.
  explicit MasterItemsCore(PresenterLibrary& presenters) : presenters_(presenters) {}

  MasterItems CopyMasterHeadersFooters(ppt::Presentation& presentation, ppt::Slide& slide) override;
  // The record of the presenter list; nullopt when FindPresenter gives -1.
  std::optional<PresenterRecord> FindPresenter(std::string_view guid) override;
  void PublishPresenterInfo(PublishState& state, std::string_view guid) override;
  void CreateSlideBGJPEG(ppt::Slide& slide, const std::filesystem::path& file) override;

 private:
  PresenterLibrary& presenters_;
};

}  // namespace tsy
