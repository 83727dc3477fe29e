// JPEG pictures of a package decoded with libjpeg-turbo: straight into the
// model's RGBA pixels, several times faster than the all-format decoder.
#pragma once

#include <optional>
#include <string_view>

#include "platform/ppt/formats.h"

namespace pptx {

// The RGBA image of a baseline or progressive JPEG in RGB or greyscale;
// nullopt for anything else (CMYK, damaged data, no JPEG): the caller then
// tries its other decoder.
std::optional<ppt::Image> DecodeJpeg(std::string_view bytes);

}  // namespace pptx
