/*
 * Joins the slide loop's timing interface to the free functions that do the work; the members keep
 * no results of their own, and the step list is built up in the PublishState that each call passes
 * in.
 */
#include "engine/slidemovie/slide_timing_core.h"

#include "engine/slidemovie/legacy_anim_list.h"
#include "engine/slidemovie/timeline_animation_list.h"
#include "engine/slidemovie/total_timing.h"

namespace tsy {

SlideTiming SlideTimingCore::GetTotalTiming(PublishState& state, ppt::Slide& slide) {
  return tsy::GetTotalTiming(state, slide);
}

void SlideTimingCore::CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide) {
  tsy::CreateTimeLineAnimationList(state, slide);
}

void SlideTimingCore::AddSpriteToAnimList(PublishState& state, ppt::Shape& shape,
                                          bool withWebObject) {
  tsy::AddSpriteToAnimList(state, shape, withWebObject,
                           [this](std::int32_t effect, ppt::Shape& owner) {
                             // The callback lets the free function name an entry effect without
                             // knowing the exporter, which must outlive this object because only a
                             // reference is held.
                             return exporter_.GetEntryEffectName(effect, &owner);
                           });
}

}  // namespace tsy
