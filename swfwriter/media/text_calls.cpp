// The text calls of the movie builder: AddText and the flush of the font cache.

#include "platform/base/text.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/text.h"

namespace rendivex {

void MovieBuilder::AddText(const std::string& name, const TextSpec& spec) {
  ByteStream& body = Body();  // every definition goes to the movie body
  TextBuilder builder;
  builder.BuildText(plx::Utf8ToUtf16(spec.fontName), plx::Utf8ToUtf16(spec.text), spec.x, spec.y,
                    spec.color, spec.fontSize, spec.italic, spec.underline,
                    spec.bold ? 700 : 400, body);
  PlaceInOpenSprite(name, builder.spriteId, {0, 0, spec.depth, 0.0});
}

void MovieBuilder::WriteCachedFonts(ByteStream& out) { rendivex::WriteCachedFonts(out); }

}  // namespace rendivex
