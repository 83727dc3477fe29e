/*
 * Moves the counters, table rows and sprite nesting on as a shape's text would, while placing no
 * text object. Both passes skip shapes without text, take one child number and open sprites at
 * depths made from the z order and SpriteDepthOffset, which they share with the sprite builders
 * through PublishState. The first pass ends each sprite it opens, whereas the second ends the one
 * it finds open and leaves its own last one to the caller.
 */
#include "engine/sprites/text_bookkeeping.h"

#include <string>

#include "engine/sprites/sprite_model.h"
#include "engine/support/slide_helpers.h"

namespace tsy {

namespace {

bool HasText(ppt::Shape& shape) {
  return Holds([&] { return shape.HasTextFrame() && shape.TextFrame()->HasText(); });
}

// A callout's text is shifted by half of what its bounds overhang its box.
TextPlace WithOverhang(ppt::Shape& shape, TextPlace place) {
  const ShapeKind kind = ClassifyShape(shape);
  if (!kind.callout) return place;
  try {
    // If the bounds cannot be read, the place goes back unshifted, as nothing has been added to it
    // by then.
    const VisualBounds bounds = GetShapeVisualBounds(shape);
    place.x += bounds.HalfOverhangX * kSwfUnitsPerPoint;
    place.y += bounds.HalfOverhangY * kSwfUnitsPerPoint;
  } catch (...) {
  }
  return place;
}

}  // namespace

float TextBookkeeping::GetTextRotation(ppt::Shape&) { return 0; }

void TextBookkeeping::GetTextRangeString(SpriteBuild& build, ppt::Shape& shape,
                                         const TextPlace& at) {
  PublishState& state = build.state;
  if (!HasText(shape)) return;
  ++state.ChildObjectCounter;
  const TextPlace place = WithOverhang(shape, at);
  const std::string name = SpriteNameOf(state, shape);
  const ppt::TextRange text = shape.TextFrame()->TextRange();
  const int z = shape.ZOrderPosition();
  // A shape turned by 30 with a TextRotation of 90 gives -120.
  const float rotation = -(static_cast<float>(shape.Rotation()) + state.TextRotation);
  bool open = false;
  const int count = text.CountParagraphs();
  // Blank paragraphs are skipped but keep their number. With a blank second of three, z order 3
  // and offset 0, the sprites end in paragraph1 and paragraph3 at depths 14 and 15.
  for (int k = 1; k <= count; ++k) {
    if (!Holds([&] { return text.Paragraphs(k).TrimText().Length() > 0; })) continue;
    if (open) EndShapeSprite(state);
    ++state.SpriteDepthOffset;
    const std::string paragraph = name + "paragraph" + std::to_string(k);
    RegisterSprite(state, paragraph, place.x, place.y, place.width, place.height, rotation);
    BeginShapeSprite(state, paragraph, place.x, place.y, place.width, place.height,
                     z + 10 + state.SpriteDepthOffset, rotation);
    open = true;
  }
  // Text made of blank paragraphs opens nothing, so there is nothing to end.
  if (open) EndShapeSprite(state);
}

void TextBookkeeping::GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& at) {
  PublishState& state = build.state;
  if (!HasText(shape)) return;
  ++state.ChildObjectCounter;
  // Tested after the child number is taken, which -1 therefore still uses up, and before the
  // callout shift could change x.
  if (at.x == -1) return;
  const TextPlace place = WithOverhang(shape, at);
  const std::string builds = TextBuildList(shape);
  const int count = shape.TextFrame()->TextRange().CountParagraphs();
  const int z = shape.ZOrderPosition();
  const float rotation = -(static_cast<float>(shape.Rotation()) + state.TextRotation);
  const bool animated = Holds([&] { return shape.AnimationSettings().Animate; });
  for (int k = 2; k <= count; ++k) {
    // The colons on both sides keep paragraph 2 from matching inside ":12:".
    std::string mark = ":";
    mark += std::to_string(k);
    mark += ':';
    if (builds.find(mark) == std::string::npos) continue;
    // On the first match this ends the sprite that was open when the method was called, later the
    // one opened in the round before.
    EndShapeSprite(state);
    ++state.SpriteDepthOffset;
    const long depth = z + 10 + state.SpriteDepthOffset;
    const std::string name = "Shape" + std::to_string(depth);
    RegisterSprite(state, name, place.x, place.y, place.width, place.height, rotation);
    BeginShapeSprite(state, name, place.x, place.y, place.width, place.height, depth, rotation);
    if (animated && build.AddSpriteToAnimList) build.AddSpriteToAnimList(state, shape, false);
  }
}

}  // namespace tsy
