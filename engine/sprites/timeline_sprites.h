// The sprite builder of the 2002 version and later: one shape of a slide as
// one top-level sprite of the slide movie, named after the shape.
#pragma once

#include "engine/sprites/sprite_build.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Opens the shape's sprite at its visual box (text effects slide-sized, 3-D
// shapes square, line shapes and groups with room around them, turned
// shapes by their diagonal), registers it in SpriteTable, fills it with the
// shape's picture (exported from an upright, text-free duplicate or on a
// scratch slide), its lines, or the nested sprites of a group's or table's
// pieces, adds buttons for its click action and web object, ends it, and
// has its text built into paragraph sprites. A step that fails is passed
// over (written to the trace log while it is on); the presentation is left
// as it was found. Writes through build.state.ActiveConversionModule.
void TimelineSprites(SpriteBuild& build, ppt::Shape& shape, ppt::Slide& slide,
                     ppt::Presentation& presentation);

}  // namespace tsy
