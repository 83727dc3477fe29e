// Pictures a package keeps in formats beyond the common ones: TIFF (libtiff,
// from memory) and PDF (its first page drawn by poppler), and a picture's
// colours changed as its file asks (greyscale, two tones, one colour made
// another or clear).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/ppt/formats.h"

namespace pptx {

// The RGBA image of a TIFF picture (its first image); nullopt for anything
// else or a damaged one, or one of more than 64 million pixels.
std::optional<ppt::Image> DecodeTiff(std::string_view bytes);

// The first page of a PDF drawn at twice its size in points, on a clear
// ground; nullopt for anything else, a damaged or locked document, or a page
// of more than 64 million pixels at that size.
std::optional<ppt::Image> DecodePdf(std::string_view bytes);

// What a picture's blip asks of its colours (RGB values as ppt::RGB makes them).
struct Recolor {
  bool grey = false;                                             // grayscl
  std::optional<std::pair<std::int32_t, std::int32_t>> duotone;  // dark, light
  std::optional<std::int32_t> from, to;                          // clrChange
  double to_alpha = 1;                                           // clrTo's alpha
  double alpha = 1;  // the whole picture's opacity (alphaModFix)
  double bright = 0, contrast = 0;   // lum: -1 … 1 each, 0 leaves the picture
  std::optional<double> threshold;   // biLevel: luminance 0 … 1 from which a pixel is white
  bool any() const {
    return grey || duotone || (from && to) || alpha < 1 || bright != 0 || contrast != 0 ||
           threshold;
  }
};

// The picture with its colours changed: a colour change first (pixels of the
// from colour, within a small tolerance, take the to colour and alpha), then
// contrast (channels spread from or drawn to the middle grey; full contrast is
// a step at it) and brightness (channels moved that share of the way to white
// or to black), then greyscale by luminance, black and white at the
// threshold, two tones (dark to light by luminance), and the whole picture
// made as clear as its opacity says.
ppt::Image Recolored(ppt::Image image, const Recolor& recolor);

}  // namespace pptx
