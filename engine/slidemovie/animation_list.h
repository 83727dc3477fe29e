// A slide's animation steps on its movie's timeline: which sprites show from
// the first frame and which wait for their entrance, every step's effect at
// the frame of its time, the after-effects (dim, hide when the step ends, hide
// on the next click), the steps' web-object scripts, and the empty "Dummy"
// sprite that makes a slide without steps last its duration.
//
// A top-level sprite that has records is shown from the frame of its first
// record, one without any from the first frame: sprites that stay visible get
// an empty move at frame 0, sprites whose first step is an entrance get none,
// so they appear with their effect.
//
// Frames: a step at t seconds starts at Int(t × MovieFrameRate) and the end of
// a slide of d seconds is CLng(d × MovieFrameRate), both in single precision:
// at 30 frames a second 2.4 s is frame 72, 7.13 s frame 213, 9.5 s frame 285.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "engine/support/slide_helpers.h"

namespace tsy {

// True when a SpriteTable row has this name.
bool IsSpriteInTable(const PublishState& state, std::string_view name);

// A text read as a single-precision number the way a conversion to Single
// reads it: a decimal number with optional sign, exponent and surrounding
// blanks; nullopt for anything else ("" included).
std::optional<float> SingleOf(std::string_view text);

// The 97/2000 list before the shapes are built: BuildOrderList holds the
// shapes of the slide's build steps, and each step gets a placeholder entry
// (empty names, speed -2, its after-effect and dim colour) that the sprite
// builder fills through AddSpriteToAnimList. Nothing when order is nullopt.
void PrepareLegacyAnimationList(PublishState& state,
                                const std::optional<std::vector<BuildStep>>& order);

// After the shape pass: tidies the list (2002 and later: built afresh by
// CreateTimeLineAnimationList), shows the sprites that start visible, plays
// every step and its after-effects through ApplySpriteAnimation, adds the
// steps' scripts, and the "Dummy" sprite when there is no step (true then).
// Every step is guarded: one that fails is reported and the pass goes on.
bool ApplyAnimationList(PublishState& state, ppt::Slide& slide, const SlideLoopNeighbours& n,
                        bool xpOrLater, float duration);

// An empty sprite (x 0, y 0, 100 × 100, depth 1000) with an empty move at
// CLng(duration × MovieFrameRate): the timeline lasts at least that long.
void AddTimingSprite(PublishState& state, const std::string& name, float duration);

}  // namespace tsy
