// What the shape sprite builders work with: the publish's state, the six
// picture-quality values (ImageQualitySettings of the slide loop), and the
// neighbours they call for lines, ungrouping,
// scratch-slide pictures, text and the legacy animation list.
//
// The line, ungrouping and export routines live beside the builders in this
// library; until their header is in, the builders reach them through
// ShapeRoutines. The text conversion and the legacy animation list belong to
// other parts of the engine and are reached through SpriteText and the
// AddSpriteToAnimList hook.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace rendivex {
class IConversionModule;
}

namespace tsy {

// The quality values with which the pieces of a 97/2000 group or table are
// written, whatever the publish chose.
inline constexpr ImageQualitySettings kFixedPieceQuality{125, 80, 1, 125, 100, 0};

struct SpriteBuild;

// The connector, ungrouping and shape-export routines the builders call, by
// the names and forms of their own header (engine/sprites/shape_routines.h),
// which takes this interface's place once it is in the library. Members may
// throw ppt::ComError; the builders pass over what fails.
class ShapeRoutines {
 public:
  virtual ~ShapeRoutines() = default;
  // True for a connector autoshape; false on any error.
  virtual bool IsConnector(ppt::Shape& shape) = 0;
  // Draw the line shape into the writer's open sprite around its origin,
  // across a box of width x height SWF units, every line at a depth of its
  // own from depth on. They answer the first depth they left free.
  virtual std::int32_t DrawStraightConnector(rendivex::IConversionModule& module, ppt::Shape& shape,
                                             float width, float height, std::int32_t depth) = 0;
  virtual std::int32_t DrawElbowConnector(rendivex::IConversionModule& module, ppt::Shape& shape,
                                          float width, float height, std::int32_t depth) = 0;
  // True when a group holds only text-free autoshapes and freeforms, so that
  // it can be drawn as one picture.
  virtual bool AreOnlyAutoShapesWithoutText(ppt::Shape& shape) = 0;
  // Takes a group or table apart on a scratch slide and hands the slide to
  // buildPieces when it holds a piece; the scratch slide goes on every path.
  virtual void UngroupShape(ppt::Shape& shape,
                            const std::function<void(ppt::Slide& scratch)>& buildPieces) = 0;
  // Pictures written to file: PNG on the 2002 version and later; on 97 and
  // 2000 the picture goes to the clipboard and its metafile to file. A file
  // exists afterwards only when a picture was written.
  virtual void ExportMixedAutoshape(ppt::Shape& shape, const std::filesystem::path& file) = 0;
  virtual bool ExportShapeOnScratchSlide(ppt::Shape& shape, const std::filesystem::path& file) = 0;
  // The curve connector upright about its centre, over a frame of
  // frameWidth x frameHeight SWF units (the sprite's box).
  virtual bool ConvertCurveConnector(ppt::Shape& connector, const std::filesystem::path& file,
                                     float frameWidth, float frameHeight) = 0;
  // The picture of a prepared duplicate of a shape. False when it failed.
  virtual bool CopyShapeImage(ppt::Shape& drawn, std::filesystem::path& file) = 0;
  // Vertical text turned horizontal for the conversion (true), and back.
  virtual bool FixOrientation(ppt::Shape& shape) = 0;
};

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
  ShapeRoutines& routines;
  SpriteText& text;
  ImageQualitySettings quality;
  // Fills the shape's next legacy animation step with the sprite named by
  // the current SpriteDepthOffset (97 and 2000); withWebObject false for the
  // text's paragraph sprites. Empty: there is no legacy list.
  std::function<void(PublishState&, ppt::Shape&, bool withWebObject)> AddSpriteToAnimList;
};

}  // namespace tsy
