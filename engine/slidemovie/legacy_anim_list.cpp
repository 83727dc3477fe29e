/*
 * Claims the first free build step that bears the shape's name and fills the animation entry at
 * the same index. BuildOrderList, AnimationList and ClickTimeList run in parallel, so their order
 * must match. The claim precedes the other reads, so a later call for the same shape gets its next
 * step even if this one fails halfway.
 */
#include "engine/slidemovie/legacy_anim_list.h"

#include <algorithm>
#include <exception>

#include "engine/slidemovie/total_timing.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace {

// A taken build step: it matches no shape name any more.
constexpr std::string_view kTaken = "*";
constexpr std::string_view kUnreadableEntryEffect = "Appear";

void TraceFailure(std::string_view what, const std::exception& e) {
  plx::Trace("AddSpriteToAnimList: ", what, e.what());
}

}  // namespace

void AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool withWebObject,
                         const EntryEffectNamer& entryEffectName) {
  if (gTraceToFile) WriteTraceLog("AddSpriteToAnimList: Entry.", false);
  std::string name;
  try {
    name = shape.Name();
  } catch (const std::exception& e) {
    TraceFailure("cannot read the shape's name", e);
    return;
  }
  auto& order = state.BuildOrderList;
  const auto found = std::find(order.begin(), order.end(), name);
  const auto k = static_cast<std::size_t>(found - order.begin());
  // A step without an animation entry is left unclaimed.
  if (found == order.end() || k >= state.AnimationList.size()) return;
  *found = kTaken;
  AnimationStep& step = state.AnimationList[k];

  try {
    // With an offset of 100 and z-order position 3 the sprite is "Shape113".
    step.sprite = "Shape" + plx::IntToText(state.SpriteDepthOffset + 10 + shape.ZOrderPosition());
  } catch (const std::exception& e) {
    TraceFailure("cannot read the z-order position", e);
  }
  // Emptied first, so that a step whose call is not wanted or cannot be made carries no script.
  step.script.clear();
  if (withWebObject && ppt::GetTag(shape, plx::names::tag::kWebObjectTrigger) == "0") {
    try {
      step.script = GetWebObjectScript(shape, false);
    } catch (const std::exception& e) {
      TraceFailure("cannot make the web-object call", e);
    }
  }
  // A click list shorter than the step list counts as "0", and so does text without a leading
  // number.
  const std::string click = k < state.ClickTimeList.size() ? state.ClickTimeList[k] : "0";
  step.time = TimeText(LeadingNumber(click).value_or(0));
  try {
    step.effect = entryEffectName(shape.AnimationSettings().EntryEffect, shape);
  } catch (const std::exception& e) {
    TraceFailure("cannot name the entry effect", e);
    step.effect = kUnreadableEntryEffect;
  }
}

}  // namespace tsy
