// The sprite builder of the 97 and 2000 versions: one shape of a slide as the
// top-level sprites of the slide movie, named after their depth, with its
// text placed as the shape's legacy build settings require.
#pragma once

#include "engine/sprites/sprite_build.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Opens the shape's sprite "Shape<depth>" at its visual box (text effects
// slide-sized, 3-D shapes square, line shapes and groups with room around
// them, turned shapes by the larger side), registers it in SpriteTable, fills
// it with the shape's picture (through the clipboard into a metafile), its
// lines, or the nested sprites of a group's or table's pieces, adds buttons
// for its click action and web object, and places its text in its own sprite
// or in a text sprite of its own; enters the shape's sprites in the legacy
// animation list (build.AddSpriteToAnimList) as its build steps animate them.
// Every sprite opened is ended once. A step that fails is passed over; the
// presentation is left as it was found.
void CreateSprites(SpriteBuild& build, ppt::Shape& shape, ppt::Slide& slide,
                   ppt::Presentation& presentation);

}  // namespace tsy
