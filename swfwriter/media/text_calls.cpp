// The text calls of the movie builder: AddText and the flush of the font cache.

#include "platform/base/text.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/text.h"

namespace rendivex {

void MovieBuilder::AddText(const std::string& name, const TextOptions& options) {
  ByteStream& body = Body();  // every definition goes to the movie body
  TextBuilder builder;
  builder.BuildText(plx::Utf8ToUtf16(options.fontName), plx::Utf8ToUtf16(options.text), options.x, options.y,
                    options.color, options.fontSize, options.italic, options.underline,
                    options.bold ? 700 : 400, body);
  PlaceInOpenSprite(name, builder.spriteId, {0, 0, options.depth, 0.0});
}

void MovieBuilder::WriteCachedFonts(ByteStream& out) { rendivex::WriteCachedFonts(out); }

}  // namespace rendivex
