#pragma once
// Bitmaps: the raster a picture is stored from (high-quality resampling and
// premultiplied ARGB), JPEG encoding in memory, the zlib rules of the bitmap
// tags, and the four bitmap tags DefineBitsLossless2, DefineBitsLossless,
// DefineBitsJPEG3 and DefineBitsJPEG2.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "swfwriter/model/format.h"
#include "swfwriter/model/shapes.h"
#include "swfwriter/media/image_decode.h"

namespace rendivex {

// Premultiplied pixels, rows top to bottom, 4 bytes per pixel in the order
// alpha, red, green, blue: the pixel data of a format-5 lossless bitmap.
struct ArgbRaster {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> argb;
};

// Premultiplies a colour channel: trunc(c * a / 255).
inline uint8_t Premultiply(unsigned c, unsigned a) { return static_cast<uint8_t>(c * a / 255); }

// The picture redrawn at width x height with a high-quality filter (the picture
// is used as it is when it already has that size, its pixels converted in
// place) and premultiplied by alpha. The size must be at least 1 x 1.
ArgbRaster PrepareRaster(RgbaImage image, int width, int height);

// A baseline JPEG of the raster's colours (its alpha is left out: colours are
// the premultiplied ones, so a transparent pixel is black). The quality is
// clamped to 1 ... 100. Throws ConversionException when the encoder fails.
ByteStream EncodeJpeg(const ArgbRaster& raster, int quality);

// The zlib data of a lossless bitmap tag: level 9, or stored blocks (level 0)
// when level 9 fails or gives 256 bytes or fewer; nothing when both fail.
std::optional<ByteStream> CompressLosslessData(const uint8_t* data, size_t count);
// The zlib data of a DefineBitsJPEG3 alpha plane: level 9, then 1, then 0.
std::optional<ByteStream> CompressAlphaPlane(const uint8_t* data, size_t count);

// The colour table entry of a colour-mapped lossless bitmap.
struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// DefineBitsLossless (code 20, colour table without alpha) and
// DefineBitsLossless2 (code 36). Format 3 colour-mapped, 4 15-bit, 5 32-bit.
class LosslessBitmapTag : public SwfTag {
 public:
  uint16_t id;
  uint8_t format;
  uint16_t width, height;
  std::vector<PaletteEntry> colorTable;  // format 3 only
  ByteStream pixels;                     // already laid out for the format

  void Write(ByteStream& out) override;

 protected:
  // Takes the next character id; a non-zero idOverride replaces it.
  LosslessBitmapTag(uint16_t code, uint16_t idOverride, uint8_t format, uint16_t width,
                    uint16_t height);

 private:
  uint16_t code_;
};

class DefineBitsLossless2 : public LosslessBitmapTag {
 public:
  DefineBitsLossless2(uint16_t idOverride, uint8_t format, uint16_t width, uint16_t height)
      : LosslessBitmapTag(kTagDefineBitsLossless2, idOverride, format, width, height) {}
};

class DefineBitsLossless : public LosslessBitmapTag {
 public:
  DefineBitsLossless(uint16_t idOverride, uint8_t format, uint16_t width, uint16_t height)
      : LosslessBitmapTag(kTagDefineBitsLossless, idOverride, format, width, height) {}
};

// DefineBitsJPEG3 (code 35): a JPEG stream and a one-byte-per-pixel alpha plane.
class DefineBitsJPEG3 : public SwfTag {
 public:
  explicit DefineBitsJPEG3(uint16_t idOverride = 0);
  uint16_t id;
  ByteStream jpeg;
  ByteStream alphaPlane;  // uncompressed, width x height bytes

  // Writes nothing at all when the alpha plane cannot be compressed.
  void Write(ByteStream& out) override;
};

// DefineBitsJPEG2 (code 21): the JPEG stream between the marker pair
// FF D9 FF D8 and an end marker FF D9.
class DefineBitsJPEG2 : public SwfTag {
 public:
  explicit DefineBitsJPEG2(uint16_t idOverride = 0);
  uint16_t id;
  ByteStream jpeg;

  void Write(ByteStream& out) override;
};

// A bitmap tag's data from the raster (the tag made beforehand, its id taken):
// the pixels of a format-5 lossless bitmap, or the JPEG stream at the quality
// and the alpha plane. Neither takes a character id.
void SetPixels(LosslessBitmapTag& tag, ArgbRaster raster);
void SetPixels(DefineBitsJPEG3& tag, const ArgbRaster& raster, int quality);

// The bitmap makers of AddGraphic: each writes one bitmap tag of the raster to
// out and returns its character id.
uint16_t MakeLosslessBitmap(ArgbRaster raster, ByteStream& out, uint16_t idOverride = 0);
uint16_t MakeJpegBitmap(const ArgbRaster& raster, int quality, ByteStream& out,
                        uint16_t idOverride = 0);

// Largest raster side of a picture: its rectangle's edges (20 twips per pixel)
// must fit a 16-bit field.
inline constexpr int kMaxBitmapSide = 1638;

// Raster size and placement scale of a picture of width x height pixels drawn
// with the oversize percent P: W = width * P / 100 (at least 1), and the
// placement scales it back by 100 / P. A raster above kMaxBitmapSide is
// reduced to fit, keeping its shape, and the scale grows to match.
struct RasterPlan {
  int width = 0, height = 0;
  double scale = 1;
};
// Throws ConversionException for an oversize percent below 1.
RasterPlan PlanRaster(int width, int height, int oversizePercent);

// The DefineShape3 rectangle that shows a W x H bitmap: a smoothed, clipped
// bitmap fill scaled by 20, the outline from (0, 0) over 20W x 20H twips.
// A bitmap of another size (bitmapWidth x bitmapHeight pixels) is stretched
// over the same rectangle by the fill's scale. Writes it to out and returns
// its character id.
uint16_t WriteBitmapRectangle(ByteStream& out, uint16_t bitmapId, int width, int height,
                              int bitmapWidth = 0, int bitmapHeight = 0);

// ---- JPEG pictures kept as they are ------------------------------------------------

struct PixelSize {
  int width = 0, height = 0;
};

// The pixel size of a JPEG that a movie can carry as it is (DefineBitsJPEG2):
// baseline (sequential, Huffman coded), 8-bit samples, grey or YCbCr colour,
// its height in its frame header. nullopt for other data (progressive or
// arithmetic coding, 12-bit samples, RGB, CMYK, not a JPEG).
std::optional<PixelSize> CarriableJpegSize(std::string_view bytes);

// Whether a picture file's bytes are a JPEG the movie stores as it is in place
// of a raster of width x height pixels: carriable, and no larger than the
// raster on either side (a larger one is reduced, so re-encoded).
bool KeptAsStored(std::string_view bytes, int width, int height);

}  // namespace rendivex
