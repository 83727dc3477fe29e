// The text conversion as its callers see it: the shape builders' SpriteText
// and the slide loop's TextConversion, answered by one object.
#pragma once

#include "engine/slidemovie/neighbours.h"
#include "engine/sprites/sprite_build.h"

namespace tsy {

class TextConverter final : public SpriteText, public TextConversion {
 public:
  // The turn the model keeps for the shape's text box, whole: a quarter for
  // vertical text (-90 upward). 0 on 97, for placeholders, shapes without a
  // frame or without text, and when it cannot be read.
  float GetTextRotation(ppt::Shape& shape) override;
  // 2002 and later: one top-level sprite per paragraph, the last one ended.
  void GetTextRangeString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override;
  // 97/2000, group items and masters: into the open sprite; with place.x
  // other than -1, sprites "Shape<depth>" for the later paragraphs that build
  // on their own, the last one left open for the caller.
  void GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) override;
};

}  // namespace tsy
