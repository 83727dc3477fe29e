/*
 * Turns RGBA pictures into SWF bitmap definitions and the filled rectangles that show them. Pixels
 * go through PrepareRaster, which gives premultiplied ARGB at the wanted size, then through
 * MakeLosslessBitmap or MakeJpegBitmap, which pack them, append the tag and return its character
 * id. WriteBitmapRectangle needs that id, so the bitmap is made first. PlanRaster works out the
 * raster size and the scale that undoes it. KeptAsStored judges a JPEG from its marker segments
 * alone, without decoding it. Ids are drawn when a tag is constructed, not when it is written.
 */
#include "swfwriter/media/bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

namespace rendivex {

// ---- raster ----------------------------------------------------------------------

ArgbRaster PrepareRaster(RgbaImage image, int width, int height) {
  const size_t pixels = size_t(width) * size_t(height);
  // At the wanted size the picture's own buffer is rewritten and handed on, so no second one is
  // allocated. The four channels are read into locals first, because alpha is stored over the red
  // byte.
  if (image.width == width && image.height == height) {
    uint8_t* p = image.rgba.data();
    for (size_t i = 0; i < pixels * 4; i += 4) {
      const unsigned r = p[i], g = p[i + 1], b = p[i + 2], a = p[i + 3];
      p[i] = static_cast<uint8_t>(a);
      if (a == 255) {  // most pixels: only the byte order changes
        p[i + 1] = static_cast<uint8_t>(r), p[i + 2] = static_cast<uint8_t>(g);
        p[i + 3] = static_cast<uint8_t>(b);
      } else {
        p[i + 1] = Premultiply(r, a);
        p[i + 2] = Premultiply(g, a);
        p[i + 3] = Premultiply(b, a);
      }
    }
    return ArgbRaster{width, height, std::move(image.rgba)};
  }
  // Premultiplied first (in place: the picture is ours): filtering
  // premultiplied colours keeps transparent pixels from bleeding their
  // (invisible) colour into the edges.
  uint8_t* in = image.rgba.data();
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    const unsigned a = in[i + 3];
    if (a == 255) continue;
    in[i] = Premultiply(in[i], a);
    in[i + 1] = Premultiply(in[i + 1], a);
    in[i + 2] = Premultiply(in[i + 2], a);
  }
  // The target is allocated while the source is still alive, so both rasters are in memory during
  // the resize.
  ArgbRaster raster{width, height, std::vector<uint8_t>(pixels * 4)};
  // The zeros are strides: rows are tightly packed. Four channels with alpha at index 3; the flag
  // says that colours are already premultiplied, so the filter does not weight them by alpha
  // again.
  if (!stbir_resize_uint8_generic(in, image.width, image.height, 0, raster.argb.data(), width,
                                  height, 0, 4, 3, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                                  STBIR_FILTER_DEFAULT, STBIR_COLORSPACE_LINEAR, nullptr))
    throw ConversionException("Could not resize the picture");
  // Swapping with an empty vector releases the memory at once, where clear() would keep the
  // capacity.
  std::vector<uint8_t>().swap(image.rgba);  // the whole picture goes before the reorder
  uint8_t* out = raster.argb.data();
  for (size_t i = 0; i < pixels * 4; i += 4) {
    // RGBA to ARGB in place. A cubic filter can overshoot; a premultiplied
    // colour never exceeds alpha.
    const uint8_t r = out[i], g = out[i + 1], b = out[i + 2], a = out[i + 3];
    out[i] = a;
    // For example, a filtered red of 130 with alpha 128 is stored as 128.
    out[i + 1] = std::min(r, a);
    out[i + 2] = std::min(g, a);
    out[i + 3] = std::min(b, a);
  }
  return raster;
}

// ---- JPEG ------------------------------------------------------------------------

namespace {

// mgr must stay the first member: JpegErrorExit gets only the pointer to it and casts that back to
// the whole struct to find jump.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// libjpeg's error_exit must not return, and its default ends the process; this one jumps back to
// the setjmp in EncodeJpegInto.
void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Kept free of objects with destructors: libjpeg leaves it by longjmp.
bool EncodeJpegInto(const ArgbRaster& raster, int quality, unsigned char** buffer,
                    unsigned long* size) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  // Set before the first libjpeg call that can fail. An error in any later call lands here, and
  // the caller sees false.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // With a null buffer libjpeg allocates the output with malloc and enlarges it as needed. It
  // belongs to the caller, which releases it with free.
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(raster.width);
  cinfo.image_height = static_cast<JDIMENSION>(raster.height);
  cinfo.input_components = 4;
  // A libjpeg-turbo input format that takes the raster's byte order directly and ignores the alpha
  // byte. It is set before jpeg_set_defaults, which derives the file's colour space from it.
  cinfo.in_color_space = JCS_EXT_ARGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const size_t stride = size_t(raster.width) * 4;
  while (cinfo.next_scanline < cinfo.image_height) {
    // The cast only satisfies the API, which reads the row. jpeg_write_scanlines advances
    // next_scanline, and so the loop.
    auto* row = const_cast<JSAMPLE*>(&raster.argb[cinfo.next_scanline * stride]);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

std::optional<ByteStream> Compress(const uint8_t* data, size_t count, int level) {
  // compressBound gives the worst-case size, so the output fits at any level. compress2 then
  // replaces length with the bytes really used.
  uLongf length = compressBound(static_cast<uLong>(count));
  ByteStream out(length);
  if (compress2(out.data(), &length, data, static_cast<uLong>(count), level) != Z_OK)
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace

ByteStream EncodeJpeg(const ArgbRaster& raster, int quality) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool ok = EncodeJpegInto(raster, std::clamp(quality, 1, 100), &buffer, &size);
  ByteStream jpeg;
  if (ok) jpeg.assign(buffer, buffer + size);
  // Freed before the throw, so both outcomes release the buffer.
  std::free(buffer);
  if (!ok) throw ConversionException("Could not encode the picture as JPEG");
  return jpeg;
}

// ---- zlib ------------------------------------------------------------------------

std::optional<ByteStream> CompressLosslessData(const uint8_t* data, size_t count) {
  auto packed = Compress(data, count, 9);
  // Output of 256 bytes or less is dropped and the data packed again at level 0, which stores it
  // uncompressed. A single-colour 100 x 100 ARGB picture therefore takes a little over 40,000
  // bytes, although level 9 needs far fewer.
  if (packed && packed->size() > 256) return packed;
  return Compress(data, count, 0);
}

std::optional<ByteStream> CompressAlphaPlane(const uint8_t* data, size_t count) {
  // A lower level is tried only when the one before it failed; small results are kept, unlike in
  // CompressLosslessData.
  for (int level : {9, 1, 0}) {
    if (auto packed = Compress(data, count, level)) return packed;
  }
  return std::nullopt;
}

// ---- tags ------------------------------------------------------------------------

namespace {
uint16_t TakeId(uint16_t idOverride) {
  // An id is drawn even when an override replaces it, so the ids that follow are the same either
  // way. Zero means no override.
  const uint16_t drawn = NextCharacterId();
  return idOverride ? idOverride : drawn;
}
}  // namespace

LosslessBitmapTag::LosslessBitmapTag(uint16_t code, uint16_t idOverride, uint8_t format_,
                                     uint16_t width_, uint16_t height_)
    : id(TakeId(idOverride)), format(format_), width(width_), height(height_), code_(code) {}

void LosslessBitmapTag::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, id);
  PutU8(body, format);
  PutU16(body, width);
  PutU16(body, height);
  const ByteStream* data = &pixels;
  ByteStream mapped;
  // Format 3 is colour-mapped: the table goes ahead of the pixel indices and is compressed with
  // them as one block.
  if (format == 3) {
    std::vector<PaletteEntry> table = colorTable;
    if (table.size() < 2) table.resize(2);
    // The count is stored less one, so 2 entries give 1 and 256, the most that fit the byte, give
    // 255.
    PutU8(body, static_cast<uint32_t>(table.size() - 1));
    // Lossless2 tables have four bytes per entry, the others three.
    const bool withAlpha = code_ == kTagDefineBitsLossless2;
    mapped.reserve(table.size() * 4 + pixels.size());
    for (const PaletteEntry& e : table) {
      mapped.insert(mapped.end(), {e.red, e.green, e.blue});
      if (withAlpha) mapped.push_back(e.alpha);
    }
    PutBytes(mapped, pixels);
    data = &mapped;
  }
  if (auto packed = CompressLosslessData(data->data(), data->size())) PutBytes(body, *packed);
  WriteTag(out, code_, body);
}

DefineBitsJPEG3::DefineBitsJPEG3(uint16_t idOverride) : id(TakeId(idOverride)) {}

void DefineBitsJPEG3::Write(ByteStream& out) {
  // Packed before the body is begun, so a failure leaves out untouched.
  auto packed = CompressAlphaPlane(alphaPlane.data(), alphaPlane.size());
  if (!packed) return;
  ByteStream body;
  body.reserve(6 + jpeg.size() + packed->size());
  PutU16(body, id);
  // The JPEG's length tells a reader where the alpha data begins.
  PutU32(body, static_cast<uint32_t>(jpeg.size()));
  PutBytes(body, jpeg);
  PutBytes(body, *packed);
  WriteTag(out, kTagDefineBitsJPEG3, body);
}

DefineBitsJPEG2::DefineBitsJPEG2(uint16_t idOverride) : id(TakeId(idOverride)) {}

void DefineBitsJPEG2::Write(ByteStream& out) {
  ByteStream body;
  body.reserve(8 + jpeg.size());
  PutU16(body, id);
  // An end and a start marker go ahead of the JPEG data and another end marker follows it; with
  // the id they make up the 8 extra bytes reserved.
  body.insert(body.end(), {0xFF, 0xD9, 0xFF, 0xD8});
  PutBytes(body, jpeg);
  body.insert(body.end(), {0xFF, 0xD9});
  WriteTag(out, kTagDefineBitsJPEG2, body);
}

// ---- bitmap makers ---------------------------------------------------------------

void SetPixels(LosslessBitmapTag& tag, ArgbRaster raster) { tag.pixels = std::move(raster.argb); }

namespace {
void SetAlphaPlane(DefineBitsJPEG3& tag, const ArgbRaster& raster) {
  tag.alphaPlane.resize(raster.argb.size() / 4);
  // Alpha is the first of each pixel's four bytes; the plane keeps one byte per pixel in raster
  // order.
  for (size_t i = 0; i < tag.alphaPlane.size(); ++i) tag.alphaPlane[i] = raster.argb[i * 4];
}
}  // namespace

void SetPixels(DefineBitsJPEG3& tag, const ArgbRaster& raster, int quality) {
  tag.jpeg = EncodeJpeg(raster, quality);
  SetAlphaPlane(tag, raster);
}

uint16_t MakeLosslessBitmap(ArgbRaster raster, ByteStream& out, uint16_t idOverride) {
  // Format 5 is 32-bit ARGB, the layout PrepareRaster produces. Width and height must fit 16 bits.
  DefineBitsLossless2 tag(idOverride, 5, static_cast<uint16_t>(raster.width),
                          static_cast<uint16_t>(raster.height));
  SetPixels(tag, std::move(raster));
  tag.Write(out);
  return tag.id;
}

uint16_t MakeJpegBitmap(const ArgbRaster& raster, int quality, ByteStream& out,
                        uint16_t idOverride) {
  // SetPixels is not used here because it needs a finished tag, whose constructor already draws
  // the id.
  ByteStream jpeg = EncodeJpeg(raster, quality);  // a failure takes no character id
  DefineBitsJPEG3 tag(idOverride);
  tag.jpeg = std::move(jpeg);
  SetAlphaPlane(tag, raster);
  tag.Write(out);
  return tag.id;
}

// ---- placement --------------------------------------------------------------------

RasterPlan PlanRaster(int width, int height, int oversizePercent) {
  // Also keeps the divisions by oversizePercent below away from zero.
  if (oversizePercent < 1) {
    throw ConversionException("The image oversize percent must be 1 or more, not " +
                              std::to_string(oversizePercent));
  }
  // Wide arithmetic: the product must not wrap for large pictures or factors.
  const int64_t w = std::max<int64_t>(1, int64_t{width} * oversizePercent / 100);
  // Each side is truncated but stays at least 1: 33 pixels at 150 percent give 49, and 1 pixel at
  // 50 percent gives 1.
  const int64_t h = std::max<int64_t>(1, int64_t{height} * oversizePercent / 100);
  RasterPlan plan{static_cast<int>(std::min<int64_t>(w, kMaxBitmapSide)),
                  static_cast<int>(std::min<int64_t>(h, kMaxBitmapSide)),
                  100.0 / oversizePercent};
  const int64_t longer = std::max(w, h);
  if (longer > kMaxBitmapSide) {
    // Too large for the rectangle's 16-bit edges: a smaller raster of the same
    // shape, placed with a larger scale so the picture keeps its size.
    const double f = static_cast<double>(kMaxBitmapSide) / longer;
    // With w twice the limit and h equal to it, f is 0.5: the raster becomes the limit by half the
    // limit, and the scale doubles.
    plan.width = static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(w * f)));
    plan.height = static_cast<int>(std::max<int64_t>(1, static_cast<int64_t>(h * f)));
    // Divides by the side actually reached after truncation rather than using f, so the longer
    // side keeps its size.
    plan.scale = 100.0 / oversizePercent * longer / std::max(plan.width, plan.height);
  }
  return plan;
}

uint16_t WriteBitmapRectangle(ByteStream& out, uint16_t bitmapId, int width, int height,
                              int bitmapWidth, int bitmapHeight) {
  SwfMatrix fill;
  fill.hasScale = true;
  // Bitmap fills map pixels to twips, 20 to a pixel: a 100-pixel bitmap shown 50 wide gets 20 * 50
  // / 100 = 10.
  fill.scaleX = SwfFixed::FromDouble(bitmapWidth > 0 ? 20.0 * width / bitmapWidth : 20.0);
  fill.scaleY = SwfFixed::FromDouble(bitmapHeight > 0 ? 20.0 * height / bitmapHeight : 20.0);
  ShapeWithStyle s;
  s.fillStyles.Add(BitmapFillStyle(bitmapId, fill, /*repeat=*/false, /*smooth=*/true));
  // The rectangle covers the bitmap exactly, from its pixel (0, 0): begun a
  // pixel in, it would hide the picture's first row and column (the top and
  // left edges of every outline) and paint one more of each edge beyond.
  StyleChangeRecord start(0, 0);
  // Fill style 1 lies to the right of an edge. The edges run right, down, left and up, so the
  // inside is on that side throughout.
  start.SetFillStyle1(1);
  s.shape.AddStyleChange(start);
  // Edges are signed 16-bit twips: 1638 pixels give 32760 and fit, 1639 would not.
  const auto w = static_cast<int16_t>(20 * width), h = static_cast<int16_t>(20 * height);
  s.shape.AddStraightEdge({w, 0});
  s.shape.AddStraightEdge({0, h});
  s.shape.AddStraightEdge({static_cast<int16_t>(-w), 0});
  s.shape.AddStraightEdge({0, static_cast<int16_t>(-h)});
  DefineShape tag(s);
  tag.Write(out);
  return tag.characterId;
}

// ---- JPEG pictures kept as they are ------------------------------------------------

std::optional<PixelSize> CarriableJpegSize(std::string_view bytes) {
  // Walks the segments from the start marker to the scan and accepts only baseline, 8-bit pictures
  // of one or three components not marked as RGB. Anything else, or a damaged header, gives no
  // size.
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::optional<PixelSize> size;
  bool rgb = false;
  for (size_t i = 2; i + 4 <= n;) {
    if (b[i] != 0xFF) return std::nullopt;
    const uint8_t marker = b[i + 1];
    if (marker == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
      return std::nullopt;  // no segments of their own before the scan
    // Big-endian, and it counts its own two bytes. A three-component frame header has length 17: a
    // body of 15 bytes, and a step of 19 to the next marker.
    const size_t length = size_t{b[i + 2]} << 8 | b[i + 3];
    if (length < 2 || i + 2 + length > n) return std::nullopt;
    const uint8_t* body = b + i + 4;
    const size_t bodyLength = length - 2;
    // The frame header must have come before the scan; the compressed data after it is not
    // examined.
    if (marker == 0xDA) return size && !rgb ? size : std::nullopt;  // the scan begins
    if (marker == 0xC0) {
      // A second frame header is refused as well as a sample precision other than 8 bits.
      if (size || bodyLength < 6 || body[0] != 8) return std::nullopt;
      // Height is stored ahead of width.
      const int height = body[1] << 8 | body[2], width = body[3] << 8 | body[4];
      const int components = body[5];
      if (width < 1 || height < 1 || (components != 1 && components != 3) ||
          bodyLength < 6 + size_t(components) * 3)
        return std::nullopt;
      // Components named R, G, B hold RGB, not YCbCr.
      if (components == 3 && body[6] == 'R' && body[9] == 'G' && body[12] == 'B') rgb = true;
      size = PixelSize{width, height};
    } else if ((marker >= 0xC1 && marker <= 0xCF) && marker != 0xC4 && marker != 0xC8 &&
               marker != 0xCC) {
      return std::nullopt;  // another coding process
    } else if (marker == 0xEE && bodyLength >= 12 && std::string_view(
                                                         reinterpret_cast<const char*>(body), 5) ==
                                                         std::string_view("Adobe", 5)) {
      if (body[11] == 0) rgb = true;  // Adobe's transform 0: no colour transform
    }
    i += 2 + length;
  }
  // The bytes ended before any scan began.
  return std::nullopt;
}

bool KeptAsStored(std::string_view bytes, int width, int height) {
  const std::optional<PixelSize> size = CarriableJpegSize(bytes);
  // The stored picture may be smaller than the given size or equal to it, but not larger on either
  // side.
  return size && size->width <= width && size->height <= height;
}

}  // namespace rendivex
