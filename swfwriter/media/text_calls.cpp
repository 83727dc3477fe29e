// The text area of ConversionModule: AddText and the flush of the font cache.

#include "platform/base/text.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/text.h"

namespace rendivex {

HRESULT ConversionModule::AddText(const std::string& name, const std::string& text,
                                  const std::string& fontName, int x, int y, int depth, int r,
                                  int g, int b, int a, int fontSize, int32_t bold,
                                  int32_t italic, int32_t underline) {
  return Run([&] {
    builder_.AddText(name, text, fontName, x, y, depth, r, g, b, a, fontSize, bold, italic,
                     underline);
  });
}

void MovieBuilder::AddText(const std::string& name, const std::string& text,
                           const std::string& fontName, int x, int y, int depth, int r, int g,
                           int b, int a, int fontSize, int32_t bold, int32_t italic,
                           int32_t underline) {
  ByteStream& body = Body();  // every definition goes to the movie body
  TextBuilder builder;
  builder.BuildText(plx::Utf8ToUtf16(fontName), plx::Utf8ToUtf16(text), x, y,
                    SwfColor(r, g, b, a, true), fontSize, italic, underline,
                    bold != 0 ? 700 : 400, body);
  PlaceInOpenSprite(name, builder.spriteId, 0, 0, depth, 0.0);
}

void MovieBuilder::WriteCachedFonts(ByteStream& out) { rendivex::WriteCachedFonts(out); }

}  // namespace rendivex
