// Every shape of a container as a sprite of its own: the pieces of a group or
// table laid out on a scratch slide (nested in the group's open sprite,
// around the pieces' common centre), or the drawn shapes of a master
// (top-level sprites of the background movie at their place).
#pragma once

#include <string>
#include <vector>

#include "engine/sprites/sprite_build.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// For each shape of container, back to front: a sprite "Item<z>" at depth
// z + 1 + d (d counts the shapes built) holding its picture (an upright,
// text-free duplicate, or made on a scratch slide), its lines, its action and
// web-object buttons and its text, with the quality values of its kind set on
// the writer. Placeholders and the slide-number shape of a master are left
// out; hidden shapes only with the setting ProcessHiddenShapes other than
// "0". Sprites are not registered in SpriteTable: their names go to
// spriteNames when given. Picture files go to state.TempFileList. The
// container and its shapes are left as they were found (the pieces of a
// scratch slide may keep the text a paste gave them). A step that fails is
// passed over.
void CreateGroupSprite(SpriteBuild& build, ppt::SlideBase& container,
                       const ImageQualitySettings& quality,
                       std::vector<std::string>* spriteNames = nullptr);

}  // namespace tsy
