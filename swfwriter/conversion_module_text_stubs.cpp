// Temporary definitions of the text area's members (AddText, the font cache)
// until that area lands; AddText reports "not available yet".
#include "swfwriter/conversion_module.h"

namespace rendivex {

HRESULT ConversionModule::AddText(const std::string&, const std::string&, const std::string&, int,
                                  int, int, int, int, int, int, int, int32_t, int32_t, int32_t) {
  return Fail("AddText: not available yet");
}

void MovieBuilder::WriteCachedFonts(ByteStream&) {}

}  // namespace rendivex
