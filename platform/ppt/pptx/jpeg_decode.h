// JPEG pictures of a package decoded with libjpeg-turbo: straight into the
// model's RGBA pixels, several times faster than the all-format decoder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/ppt/formats.h"

namespace pptx {

// The RGBA image of a baseline or progressive JPEG in RGB or greyscale;
// nullopt for anything else (CMYK, damaged data, no JPEG): the caller then
// tries its other decoder.
std::optional<ppt::Image> DecodeJpeg(std::string_view bytes);

// The same image row by row, top to bottom, each row (RGBA) handed to row as
// it is decoded, never the whole image at once. False, after any number of
// rows, where DecodeJpeg gives nullopt.
bool DecodeJpegRows(std::string_view bytes,
                    const std::function<void(int y, const std::uint8_t* rgba)>& row);

}  // namespace pptx
