// What the shape sprite builders work with: the publish's state, the six
// picture-quality values (ImageQualitySettings of the slide loop), the text
// conversion and the legacy animation list. The line, ungrouping and export
// routines they call are this library's own (shape_routines.h); the text
// conversion and the legacy animation list belong to other parts of the
// engine and are reached through SpriteText and the AddSpriteToAnimList hook.
#pragma once

#include <functional>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// The quality values with which the pieces of a 97/2000 group or table are
// written, whatever the publish chose.
inline constexpr ImageQualitySettings kFixedPieceQuality{125, 80, 1, 125, 100, 0};

struct SpriteBuild;

// Where the text builders put a shape's text: around (x, y) with the given
// size, SWF units; x = -1 keeps all of the text in the sprite that is open.
struct TextPlace {
  float x = -1, y = -1, width = 0, height = 0;
};

// The text conversion as the sprite builders call it.
class SpriteText {
 public:
  virtual ~SpriteText() = default;
  // Degrees by which the shape's text box is turned beyond the shape.
  virtual float GetTextRotation(ppt::Shape& shape) = 0;
  // 2002 and later, after the shape's own sprite is ended: one top-level
  // sprite per paragraph with text.
  virtual void GetTextRangeString(SpriteBuild& build, ppt::Shape& shape,
                                  const TextPlace& place) = 0;
  // Into the open sprite; with place.x other than -1 the later paragraphs
  // that build on their own get top-level sprites (the last one is left open
  // for the caller to end).
  virtual void GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) = 0;
};

// One build of shapes into the movie open on state.ActiveConversionModule.
struct SpriteBuild {
  PublishState& state;
  SpriteText& text;
  ImageQualitySettings quality;
  // Fills the shape's next legacy animation step with the sprite named by
  // the current SpriteDepthOffset (97 and 2000); withWebObject false for the
  // text's paragraph sprites. Empty: there is no legacy list.
  std::function<void(PublishState&, ppt::Shape&, bool withWebObject)> AddSpriteToAnimList;
};

}  // namespace tsy
