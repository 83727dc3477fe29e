// The animation steps of a 97/2000 slide, bound to their sprites while the
// shapes are built.
//
// Before the shapes, BuildOrderList names the shape of every legacy build step
// and AnimationList holds one placeholder entry per step (PublishState). Each
// time the sprite builder opens a sprite that a build step animates, the first
// step still bearing the shape's name is taken ("*") and its entry gets the
// sprite "Shape<SpriteDepthOffset + 10 + ZOrderPosition>", the step's time
// (its element of ClickTimeList, 0 without one), the shape's web-object call
// when it opens with its step, and the name of the shape's entry effect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// The name of a legacy entry effect of a shape ("Appear", "Fly From Left", …).
using EntryEffectNamer = std::function<std::string(std::int32_t effect, ppt::Shape& owner)>;

// Fills the shape's next build step. withWebObject: the step may carry the
// shape's web-object call (the text builder's paragraph steps never do).
// Nothing changes when no step bears the shape's name. A value that cannot
// be read leaves its field as the placeholder had it, except an entry effect
// that cannot be read, which plays as "Appear". Never throws.
void AddSpriteToAnimList(PublishState& state, ppt::Shape& shape, bool withWebObject,
                         const EntryEffectNamer& entryEffectName);

}  // namespace tsy
