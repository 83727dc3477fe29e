#include "engine/text/text_converter.h"

#include "engine/sprites/sprite_model.h"
#include "engine/text/shape_text.h"
#include "platform/base/numbers.h"

namespace tsy {

float TextConverter::GetTextRotation(ppt::Shape& shape) {
  try {
    ppt::Application* app = shape.ctx().app;
    if (app == nullptr || plx::Val(app->Version()) < 9) return 0;
    // Placeholders too: their text is laid out turned in the model, so it is
    // drawn turned.
    if (!shape.HasTextFrame()) return 0;
    const auto frame = shape.TextFrame();
    if (!frame->HasText()) return 0;
    return static_cast<float>(frame->TextAngle());
  } catch (...) {
    return 0;
  }
}

void TextConverter::GetTextRangeString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) {
  ConvertShapeText(build, shape, place, TextPath::kTimeline);
}

void TextConverter::GetXMLString(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place) {
  ConvertShapeText(build, shape, place, TextPath::kLegacy);
}

}  // namespace tsy
