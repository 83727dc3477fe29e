// Pictures of shapes and pages drawn with Cairo at 96 dpi.
#pragma once

#include <functional>
#include <future>
#include <memory>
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

// ---- Pictures scaled ahead ----------------------------------------------------------
// A photograph drawn much smaller than its pixels is decoded, halved and
// scaled when first drawn (ScaledPart); a caller that knows what is coming
// can have that done on other threads first.

// A part of a picture that a drawing asks to be scaled (ScaledPart).
struct WantedPart {
  PictureData picture;
  PartRequest request;
};
// The parts of pictures that RenderShapes(shapes, width, height) would ask
// for, in drawing order, found without drawing anything (none when it would
// fail).
std::vector<WantedPart> PartsWanted(const std::vector<ShapePtr>& shapes, int width, int height);
// The same for RenderPage(page, width, height).
std::vector<WantedPart> PagePartsWanted(SlideBase& page, int width, int height);
// Making a part ahead, on another thread, for a drawing yet to come: the job
// that makes exactly what ScaledPart would make for r, from the picture's
// stored bytes alone (safe on any thread); empty when ScaledPart would not
// make it so (a copy is kept already, the picture is made or is not one
// whose rows can be read so, r needs no halving). Call on the drawing thread.
std::function<std::shared_ptr<const ScaledPicture>()> PartMaker(const PictureData& picture,
                                                                PartRequest r);
// Hands ScaledPart the part being made: when it asks for exactly r and keeps
// no copy to draw it from, it waits for this one instead of making its own
// (a job that fails or gives nullptr: it makes its own). The same part comes
// out either way.
void OfferPart(const PictureData& picture, const PartRequest& r,
               std::shared_future<std::shared_ptr<const ScaledPicture>> made);
// Forgets the parts offered and not taken; answers how many there were.
std::size_t DropOfferedParts(const PictureData& picture);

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
