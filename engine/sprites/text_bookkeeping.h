// The text steps' bookkeeping, as the sprite builders rely on it, without the
// text itself: until the text conversion is in, a shape's text adds the
// sprites, SpriteTable rows, depth offsets, child numbers and legacy
// animation steps that its text objects would come with, and no text object.
#pragma once

#include "engine/sprites/sprite_build.h"

namespace tsy {

class TextBookkeeping final : public SpriteText {
 public:
  // No extra turn of the text box.
  float GetTextRotation(ppt::Shape& shape) override;
  // One top-level sprite "<sprite name>paragraph<k>" per paragraph with
  // text, each one depth offset higher, turned by -(Rotation + TextRotation);
  // the last one is ended here.
  void GetTextRangeString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override;
  // With place.x other than -1, a top-level sprite "Shape<depth>" for each
  // paragraph after the first that builds on its own (TextBuildList), the
  // last one left open; an animated shape's legacy step for each.
  void GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override;
};

}  // namespace tsy
