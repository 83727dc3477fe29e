// The slide loop's timing and animation-list members, answered by this
// module's routines: GetTotalTiming, CreateTimeLineAnimationList and
// AddSpriteToAnimList (entry effects named by the presentation export).
//
// The master items' members of the same interface belong to the master
// movies' part: the publish run's class derives from this one and adds them.
#pragma once

#include "engine/slidemovie/neighbours.h"

namespace tsy {

class SlideTimingCore : public SlideTimingAndMasters {
 public:
  explicit SlideTimingCore(PresentationExport& exporter) : exporter_(exporter) {}

  SlideTiming GetTotalTiming(PublishState& state, ppt::Slide& slide) final;
  void CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) final;
  void AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool withWebObject) final;

 private:
  PresentationExport& exporter_;
};

}  // namespace tsy
