// The library's pictures in Qt: a QImage decoded from the picture's bitmap,
// or an icon whose ground (the colour of its top-left pixel) is transparent.
#pragma once

#include <QIcon>
#include <QImage>

#include "localres/resource_class.h"

namespace localres {

QImage ToImage(const Picture& picture);
// An icon from the picture, its ground colour made transparent; a null icon
// when the resources or the picture are missing.
QIcon PictureIcon(IResourceClass* resources, std::int16_t id);

}  // namespace localres
