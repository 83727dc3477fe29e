// The animation steps of a 2002-and-later slide: one AnimationList entry per
// effect of the slide's main sequence, in order.
//
// An entry names its target in one of three forms: N, the shape's sprite
// (the name the sprite builders gave it, state.SpriteNames by shape id; else
// its Name with blanks as "_"); "~N~", the shape's paragraph sprites only
// (a whole text animated paragraph by paragraph, background not animated);
// N + "paragraph" + n, one paragraph's sprite. Its time is the effect's
// element of ClickTimeList (by position in the main sequence, so an effect
// that is skipped still uses up its element).
//
// Every entry has a value in every field: what cannot be read takes a
// stand-in ("Not Supported" for a name that cannot be formed, "" for a
// parameter, -1 for a duration, 0 for after-effect and dim colour, the last
// time known for a time ClickTimeList does not give), and a test that cannot
// be evaluated counts as not met. An effect whose shape or shape name
// cannot be read, or whose shape has no name, gets no entry. Failures from
// the effect type on are written to Trace.log while the trace flag is on.
#pragma once

#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Rebuilds state.AnimationList (and empties BuildOrderList) from the slide's
// main sequence, with times from state.ClickTimeList. Never throws.
void CreateTimeLineAnimationList(PublishState& state, ppt::Slide& slide);

}  // namespace tsy
