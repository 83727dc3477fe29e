// Pictures of shapes and pages drawn with Cairo at 96 dpi.
#pragma once

#include <vector>

#include "platform/ppt/ppt.h"

namespace ppt {

inline constexpr double kPixelsPerPoint = 96.0 / 72.0;

// The area a shape covers on the page, in points: its turned box, half its
// outline and its shadow. Hidden shapes (Visible false) cover nothing.
struct Extent {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool empty = true;
  void Add(double x, double y);
  void Add(const Extent& o);
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};
Extent ShapeExtent(const Shape& shape);

// Whether pictures draw the preset from its geometry (else as its box).
bool IsPresetDrawn(int auto_shape_type);

// Pixel size of a picture covering that many points at 96 dpi (1 to 32767).
int PixelsFor(double points);

// Draws the shapes (hidden ones skipped) over a transparent picture of their
// common extent; width/height in pixels (0: the extent at 96 dpi).
Image RenderShapes(const std::vector<ShapePtr>& shapes, int width = 0, int height = 0);
// Draws a page: its background and, for a slide that shows them, the master's
// shapes other than placeholders, then its own shapes.
Image RenderPage(SlideBase& page, int width = 0, int height = 0);
// PNG bytes of an image ("" for an empty image).
std::string EncodePng(const Image& image, PngCompression compression = PngCompression::kDefault);
// Decodes a PNG, JPEG, GIF or BMP file (the first frame of a GIF).
std::optional<Image> LoadImageFile(const std::filesystem::path& path);
// Decodes a PNG file (for tests and picture shapes made from files).
std::optional<Image> ReadPng(const std::filesystem::path& path);

}  // namespace ppt
