/*
 * Adapts the slide movie loop's calls to the free sprite-building functions of the same names.
 * Each building call wraps the publish state, the text conversion, a set of quality values and the
 * legacy animation hook in a SpriteBuild on the stack, which lives for that call. The objects
 * behind it are held by reference and stay owned by others.
 */
#include "engine/sprites/sprite_builders.h"

#include "engine/sprites/group_sprite.h"
#include "engine/sprites/legacy_sprites.h"
#include "engine/sprites/pictures_ahead.h"
#include "engine/sprites/shape_routines.h"
#include "engine/sprites/timeline_sprites.h"

namespace tsy {

// The hook captures this and the build refers to the caller's state, so a SpriteBuild must not
// outlive either of them.
SpriteBuild SpriteBuilders::Build(PublishState& state, const ImageQualitySettings& quality) {
  SpriteBuild build{state, text_, quality, {}};
  build.AddSpriteToAnimList = [this](PublishState& s, ppt::Shape& shape, bool withWebObject) {
    core_.AddSpriteToAnimList(s, shape, withWebObject);
  };
  return build;
}

void SpriteBuilders::CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                                   ppt::Presentation& presentation) {
  // The pieces of groups and tables take the fixed quality values here.
  SpriteBuild build = Build(state, kFixedPieceQuality);
  tsy::CreateSprites(build, shape, slide, presentation);
}

void SpriteBuilders::TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                                     ppt::Presentation& presentation,
                                     const ImageQualitySettings& quality) {
  SpriteBuild build = Build(state, quality);
  tsy::TimelineSprites(build, shape, slide, presentation);
}

void SpriteBuilders::CreateGroupSprite(PublishState& state, ppt::SlideBase& container,
                                       const ImageQualitySettings& quality,
                                       std::vector<std::string>* spriteNames) {
  SpriteBuild build = Build(state, quality);
  tsy::CreateGroupSprite(build, container, quality, spriteNames);
}

std::shared_ptr<void> SpriteBuilders::PreparePictures(ppt::Presentation& presentation,
                                                      const ImageQualitySettings& quality) {
  return PrepareSlidePictures(presentation, quality);
}

// The tsy:: prefix matters: unqualified, the name would find this member and recurse without end.
// A failure gives false, which the caller cannot tell from an orientation just put back.
bool SpriteBuilders::FixOrientation(ppt::Shape& shape) {
  try {
    return tsy::FixOrientation(shape);
  } catch (...) {
    return false;
  }
}

}  // namespace tsy
