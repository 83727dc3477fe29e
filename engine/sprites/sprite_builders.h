// The shape sprite builders as the slide movie loop calls them: its
// ShapeSprites neighbour answered by TimelineSprites, CreateSprites,
// FixOrientation and CreateGroupSprite.
#pragma once

#include "engine/slidemovie/neighbours.h"
#include "engine/sprites/sprite_build.h"

namespace tsy {

class SpriteBuilders final : public ShapeSprites {
 public:
  // text: the text conversion; core: the slide movie core, whose
  // AddSpriteToAnimList fills the legacy animation steps. Both outlive the
  // object.
  SpriteBuilders(SpriteText& text, SlideTimingAndMasters& core) : text_(text), core_(core) {}

  void CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                     ppt::Presentation& presentation) override;
  void TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide& slide,
                       ppt::Presentation& presentation,
                       const ImageQualitySettings& quality) override;
  bool FixOrientation(ppt::Shape& shape) override;
  void CreateGroupSprite(PublishState& state, ppt::SlideBase& container,
                         const ImageQualitySettings& quality,
                         std::vector<std::string>* spriteNames) override;
  std::shared_ptr<void> PreparePictures(ppt::Presentation& presentation,
                                        const ImageQualitySettings& quality) override;

 private:
  SpriteBuild Build(PublishState& state, const ImageQualitySettings& quality);
  SpriteText& text_;
  SlideTimingAndMasters& core_;
};

}  // namespace tsy
