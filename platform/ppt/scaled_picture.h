// Pictures drawn much smaller than their pixels: the part drawn is scaled
// once to about the size it is drawn at and kept with the picture's pixels,
// so a picture drawn again (on another slide, in a thumbnail, as a copy) is
// neither decoded nor scaled again.
#pragma once

#include <cairo.h>

#include <memory>

#include "platform/ppt/formats.h"

namespace ppt {

// The pixels [x0, x1) x [y0, y1) of the picture scaled to at least width x
// height (each at most the part's own size): the smallest copy kept that is
// that large, else one made now with Cairo's good filter and kept (the
// picture's own pixels are then let go when they can be made again).
// nullptr for an empty picture.
std::shared_ptr<const ScaledPicture> ScaledPart(const PictureData& picture, int x0, int y0, int x1,
                                                int y1, int width, int height);

// Sets the scaled part as cr's source so that it covers [x0, x1) x [y0, y1)
// of the picture in user space (pad extend, good filter); the surface is
// released with the pattern.
void SetScaledSource(cairo_t* cr, const std::shared_ptr<const ScaledPicture>& part);

}  // namespace ppt
