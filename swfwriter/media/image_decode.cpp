/*
 * Turns picture bytes into top-down RGBA pixels, refusing damaged or oversized input with a
 * plain-text reason. DecodePicture compares the first bytes with each format's signature and hands
 * the same buffer to one reader, which sizes its output through StartImage before writing a pixel;
 * the metafile branch takes finished pixels from plx::emf instead. The PNG and JPEG readers are
 * split in two: the outer function owns the vectors and strings, the inner one can be left by
 * longjmp without skipping a destructor. LoadPicture chains ReadPictureFile and DecodePictureFile,
 * which callers may also run separately.
 */
#include "swfwriter/media/image_decode.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/emf/emf.h"

namespace rendivex {
namespace {

// Allocates the pixel buffer after checking the size against the limit; the
// reason when it cannot (a plain text: the PNG and JPEG readers call it where
// nothing with a destructor may live).
const char* StartImage(RgbaImage& image, int64_t width, int64_t height) {
  // Signed 64-bit sizes let a negative size be caught here, and keep the product of two 32-bit
  // sizes from overflowing below.
  if (width < 1 || height < 1) return "The picture has no pixels";
  // The limit is 2^26 pixels, so 8192 x 8192 just passes and the buffer stays within 2^28 bytes.
  if (width * height > kMaxPicturePixels) return "The picture is too large";
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // The zero fill matters: GIF pixels that are skipped stay transparent, and BMP pixels with an
  // index outside the palette stay black.
  image.rgba.assign(static_cast<size_t>(width * height) * 4, 0);
  return nullptr;
}

uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const uint8_t* p) {
  // The top byte is widened to unsigned first, because shifting a value of 0x80 or more by 24
  // would run into the sign bit of an int.
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// ---- PNG -------------------------------------------------------------------------

struct PngSource {
  const uint8_t* data;
  size_t size;
  // Bytes consumed so far; it stays at or below size, so size - pos cannot wrap. The GIF reader
  // uses this struct too.
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // libpng expects exactly count bytes or an error, so a short source ends the decode through
  // PngError.
  if (count > src->size - src->pos) png_error(png, "unexpected end of file");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void PngError(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message;
  // libpng requires that an error handler does not return; this lands at the setjmp in
  // DecodePngInto.
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp. The
// reason it failed, or nullptr.
const char* DecodePngInto(PngSource& src, RgbaImage& image, std::vector<png_bytep>& rows,
                          std::string& message) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, PngError, PngWarning);
  if (!png) return "Out of memory reading the PNG picture";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return "Out of memory reading the PNG picture";
  }
  // Reached a second time, with a non-zero result, when any later libpng call fails. Both libpng
  // structs are released here, while image and rows belong to the caller and survive the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return "Damaged PNG picture";
  }
  png_set_read_fn(png, &src, PngRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const int colorType = png_get_color_type(png, info);
  // From here to png_set_filler the transformations bring every PNG colour type to 8-bit RGBA, the
  // 4 bytes per pixel that StartImage allocates. Dropping one would make the rows a different
  // length from the one the row pointers assume.
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
    png_set_expand_gray_1_2_4_to_8(png);
  // A tRNS chunk holds transparency outside the pixels, as palette alphas or one transparent
  // colour; this turns it into a real alpha channel.
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  png_set_strip_16(png);
  // Adds an opaque fourth byte to rows that have no alpha; rows that already carry alpha are left
  // as they are.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  // Makes the transformations take effect, so it has to follow all of them and precede the reading
  // of rows.
  png_read_update_info(png, info);
  if (const char* why = StartImage(image, width, height)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return why;
  }
  rows.resize(height);
  // The pointers lead straight into image.rgba, which must not be resized until the read is done.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &image.rgba[size_t{y} * width * 4];
  // Takes all the rows at once because an interlaced file goes over the picture in several passes.
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return nullptr;
}

plx::Status DecodePng(std::string_view bytes, RgbaImage& image) {
  PngSource src{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
  std::vector<png_bytep> rows;
  std::string message;
  if (const char* why = DecodePngInto(src, image, rows, message)) return plx::Failure{why};
  return {};
}

// ---- JPEG ------------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: libjpeg only knows the address of mgr, and JpegErrorExit casts it
  // back to the whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr cinfo) {
  // The default handler would end the process; this returns control to the setjmp in
  // DecodeJpegInto, which cleans up.
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// Receives libjpeg's warnings and trace messages and drops them, so data the library can recover
// from still yields a picture.
void JpegSilence(j_common_ptr, int) {}

// Kept free of objects with destructors: libjpeg leaves it by longjmp. The
// reason it failed, or nullptr.
const char* DecodeJpegInto(const uint8_t* data, size_t size, RgbaImage& image,
                           std::vector<uint8_t>& cmyk) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegSilence;
  // Control comes back here from JpegErrorExit; the decompressor is released, and the image and
  // cmyk buffers stay with the caller.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return "Damaged JPEG picture";
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  // Checked before the decoder sizes its own buffers from the header.
  if (int64_t{cinfo.image_width} * cinfo.image_height > kMaxPicturePixels) {
    jpeg_destroy_decompress(&cinfo);
    return "The picture is too large";
  }
  const bool isCmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  // libjpeg converts YCCK to CMYK but neither of them to RGB, so those files are read as CMYK and
  // converted below. For the others libjpeg-turbo writes RGBA itself, with alpha 255.
  cinfo.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  if (const char* why = StartImage(image, cinfo.output_width, cinfo.output_height)) {
    jpeg_destroy_decompress(&cinfo);
    return why;
  }
  // Both output forms take 4 bytes per pixel, so one stride serves the picture row and the CMYK
  // scratch row alike.
  const size_t stride = size_t{cinfo.output_width} * 4;
  if (isCmyk) cmyk.resize(stride);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, since jpeg_read_scanlines advances output_scanline.
    uint8_t* row = &image.rgba[cinfo.output_scanline * stride];
    JSAMPROW target = isCmyk ? cmyk.data() : row;
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (isCmyk) {
      // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG holds.
      for (size_t x = 0; x < stride; x += 4) {
        // With inverted values 255 means no ink, so each colour is simply scaled by k: 200 with k
        // 128 gives 25600 / 255 = 100, and k 0 gives black.
        const unsigned k = cmyk[x + 3];
        row[x] = static_cast<uint8_t>(cmyk[x] * k / 255);
        row[x + 1] = static_cast<uint8_t>(cmyk[x + 1] * k / 255);
        row[x + 2] = static_cast<uint8_t>(cmyk[x + 2] * k / 255);
        row[x + 3] = 255;
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return nullptr;
}

plx::Status DecodeJpeg(std::string_view bytes, RgbaImage& image) {
  std::vector<uint8_t> cmyk;
  if (const char* why =
          DecodeJpegInto(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), image, cmyk))
    return plx::Failure{why};
  return {};
}

// ---- GIF -------------------------------------------------------------------------

int GifRead(GifFileType* gif, GifByteType* out, int count) {
  auto* src = static_cast<PngSource*>(gif->UserData);
  // A short count tells giflib that the data has ended; unlike PngRead, this raises no error
  // itself.
  const size_t n = std::min(static_cast<size_t>(count), src->size - src->pos);
  std::memcpy(out, src->data + src->pos, n);
  src->pos += n;
  return static_cast<int>(n);
}

// The first image of the file on its logical screen; the rest of the screen and
// the transparent colour stay transparent. Read record by record, so that an
// image's size is checked before anything is allocated for it.
plx::Status DecodeGif(std::string_view bytes, RgbaImage& image) {
  PngSource src{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
  int status = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &status);
  if (!gif) return plx::Failure{"Damaged GIF picture"};
  // Closes the GIF on each of the many returns below.
  struct Closer {
    GifFileType* gif;
    ~Closer() { DGifCloseFile(gif, nullptr); }
  } closer{gif};
  GraphicsControlBlock gcb{};
  // Without this the zeroed block would name index 0 as the transparent colour in files that have
  // no graphics control extension.
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) != GIF_OK || type == TERMINATE_RECORD_TYPE)
      return plx::Failure{"Damaged GIF picture"};
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) != GIF_OK) return plx::Failure{"Damaged GIF picture"};
      // block[0] is the length of the sub-block and its data starts at block[1]. The control
      // extension precedes the image it applies to, so gcb is filled in by the time the pixels are
      // read.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        DGifExtensionToGCB(block[0], block + 1, &gcb);
      // The remaining sub-blocks must be read through to the end, or the next record type would be
      // taken from the middle of the extension.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return plx::Failure{"Damaged GIF picture"};
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;
    if (DGifGetImageDesc(gif) != GIF_OK) return plx::Failure{"Damaged GIF picture"};
    const GifImageDesc& desc = gif->Image;
    // The image's own colour table takes precedence over the one shared by the file.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map) return plx::Failure{"GIF picture without a colour table"};
    const int64_t width = gif->SWidth > 0 ? gif->SWidth : desc.Width;
    const int64_t height = gif->SHeight > 0 ? gif->SHeight : desc.Height;
    // Checked apart from the screen, because an image may be larger than its screen and the row
    // list and line buffer below are sized from the image.
    if (int64_t{desc.Width} * desc.Height > kMaxPicturePixels)
      return plx::Failure{"The picture is too large"};
    if (const char* why = StartImage(image, width, height)) return plx::Failure{why};
    // Interlaced images come in four passes of rows.
    std::vector<int> order;
    if (desc.Interlace) {
      // Lists the rows in the order the file stores them: a height of 10 gives 0, 8, then 4, then
      // 2, 6, then 1, 3, 5, 7, 9.
      for (auto [first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < desc.Height; y += step) order.push_back(y);
    } else {
      for (int y = 0; y < desc.Height; ++y) order.push_back(y);
    }
    std::vector<GifPixelType> line(static_cast<size_t>(std::max(desc.Width, 1)));
    for (int y : order) {
      // A row is decoded even when it falls outside the screen, because the compressed data is one
      // continuous stream.
      if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK)
        return plx::Failure{"Damaged GIF picture"};
      const int64_t ty = int64_t{desc.Top} + y;
      if (ty < 0 || ty >= height) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int64_t tx = int64_t{desc.Left} + x;
        const int index = line[x];
        // Skipped pixels keep the zero bytes from StartImage, which means transparent. The index
        // test also keeps the lookup inside the colour table.
        if (tx < 0 || tx >= width || index == gcb.TransparentColor || index >= map->ColorCount)
          continue;
        const GifColorType& c = map->Colors[index];
        uint8_t* p = &image.rgba[(size_t(ty) * width + tx) * 4];
        p[0] = c.Red, p[1] = c.Green, p[2] = c.Blue, p[3] = 255;
      }
    }
    // Returns after the first image, so later frames of an animation are not read.
    return {};
  }
}

// ---- BMP -------------------------------------------------------------------------

// One channel of a bit-field pixel, scaled to 8 bits; `fallback` when the mask is empty.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  explicit Channel(uint32_t m) : mask(m) {
    // An empty mask has no lowest bit: the shift loop below would not end, and Get would divide by
    // a zero max.
    if (!mask) return;
    while (!((mask >> shift) & 1)) ++shift;
    // For a mask of 0x7C00 the shift is 10 and max is 31.
    max = mask >> shift;
  }
  uint8_t Get(uint32_t v, uint8_t fallback) const {
    if (!mask) return fallback;
    // Multiplying before dividing maps the channel's full range onto 0 to 255: with max 31, 31
    // gives 255 and 16 gives 4080 / 31 = 131.
    return static_cast<uint8_t>(((v & mask) >> shift) * 255u / max);
  }
};

plx::Status DecodeBmp(std::string_view bytes, RgbaImage& image) {
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  // 14 bytes of file header plus the smallest info header of 12, which covers the fixed fields
  // read up to the branch on headerSize.
  if (size < 26) return plx::Failure{"Damaged BMP picture"};
  const uint32_t pixelOffset = Le32(d + 10);
  const uint32_t headerSize = Le32(d + 14);
  if (headerSize < 12 || 14 + size_t{headerSize} > size) return plx::Failure{"Damaged BMP picture"};
  int64_t width, height;
  int bpp;
  uint32_t compression = 0, colorsUsed = 0;
  size_t paletteEntry = 4;
  // The 12-byte header has 16-bit sizes, 3-byte palette entries and no compression field, so
  // compression stays at kRgb.
  if (headerSize == 12) {
    width = Le16(d + 18);
    height = static_cast<int16_t>(Le16(d + 20));
    bpp = static_cast<int>(Le16(d + 24));
    paletteEntry = 3;
  } else {
    if (headerSize < 40) return plx::Failure{"Damaged BMP picture"};
    width = static_cast<int32_t>(Le32(d + 18));
    height = static_cast<int32_t>(Le32(d + 22));
    bpp = static_cast<int>(Le16(d + 28));
    compression = Le32(d + 30);
    colorsUsed = Le32(d + 46);
  }
  // A negative height marks rows stored from the top down; it is made positive so that the size
  // checks and loops see a plain count.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  constexpr uint32_t kRgb = 0, kBitfields = 3, kAlphaBitfields = 6;
  if (compression != kRgb && compression != kBitfields && compression != kAlphaBitfields)
    return plx::Failure{"Compressed BMP pictures are not supported"};
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    return plx::Failure{"Unsupported BMP colour depth"};

  // Colour masks: in the header (V2 and later) or right after a 40-byte header.
  uint32_t masks[4] = {0, 0, 0, 0};
  if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    // The alpha mask stays 0 here, so the fourth byte of an uncompressed 32-bit pixel is ignored
    // and the pixel is opaque.
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  if (compression != kRgb) {
    const size_t count = compression == kAlphaBitfields ? 4 : 3;
    // The same offset serves both layouts: the masks follow a 40-byte header directly, and longer
    // headers hold them as fields in that place.
    const size_t at = 14 + 40;
    if (at + 4 * count > size) return plx::Failure{"Damaged BMP picture"};
    for (size_t i = 0; i < count; ++i) masks[i] = Le32(d + at + 4 * i);
    // Headers of 56 bytes or more have an alpha mask field even when the compression announces
    // three masks; the header size check already covers these bytes.
    if (headerSize >= 56) masks[3] = Le32(d + at + 12);
  }
  const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);

  const uint8_t* palette = d + 14 + headerSize;
  size_t paletteCount = 0;
  if (bpp <= 8) {
    // Zero colours used stands for the full table, such as 16 entries at 4 bits. The count is then
    // cut to 256 and to the entries that fit in the file, so lookups stay inside the buffer.
    paletteCount = colorsUsed ? colorsUsed : size_t{1} << bpp;
    paletteCount = std::min(paletteCount, size_t{256});
    const size_t available = (size - (14 + headerSize)) / paletteEntry;
    paletteCount = std::min(paletteCount, available);
  }

  // Comes before the stride arithmetic, which relies on both sizes being at least 1 and their
  // product being limited.
  if (const char* why = StartImage(image, width, height)) return plx::Failure{why};
  // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, which round up to 16
  // bytes.
  const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
  // Comparing with the bytes left after pixelOffset, once that is known to lie within the file,
  // avoids a sum that could wrap. It also covers all row reads below.
  if (pixelOffset > size || stride * static_cast<size_t>(height) > size - pixelOffset)
    return plx::Failure{"Damaged BMP picture"};
  for (int64_t row = 0; row < height; ++row) {
    // Unless the height was negative, the file's first row is the bottom one, so the rows are
    // taken in reverse.
    const uint8_t* src = d + pixelOffset + stride * static_cast<size_t>(topDown ? row : height - 1 - row);
    uint8_t* out = &image.rgba[static_cast<size_t>(row * width) * 4];
    for (int64_t x = 0; x < width; ++x, out += 4) {
      if (bpp <= 8) {
        const size_t bit = static_cast<size_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 1 starts at bit 4 of byte 0,
        // so the shift is 0 and the low half is taken.
        const unsigned index = (src[bit / 8] >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
        if (index < paletteCount) {
          // Palette entries are stored blue, green, red; a fourth byte, if there is one, is
          // skipped.
          const uint8_t* e = palette + index * paletteEntry;
          out[0] = e[2], out[1] = e[1], out[2] = e[0];
        }
        out[3] = 255;
      } else if (bpp == 24) {
        const uint8_t* p = src + x * 3;
        out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
      } else {
        const uint32_t v = bpp == 16 ? Le16(src + x * 2) : Le32(src + x * 4);
        out[0] = red.Get(v, 0), out[1] = green.Get(v, 0), out[2] = blue.Get(v, 0);
        out[3] = alpha.Get(v, 255);
      }
    }
  }
  return {};
}

}  // namespace

plx::Result<RgbaImage> DecodePicture(std::string_view bytes) {
  RgbaImage image;
  // substr shortens itself to the bytes there are, so input shorter than a signature just fails to
  // match.
  const auto starts = [&](std::string_view magic) { return bytes.substr(0, magic.size()) == magic; };
  plx::Status decoded;
  if (starts("\x89PNG\r\n\x1a\n")) {
    decoded = DecodePng(bytes, image);
  } else if (starts("\xFF\xD8\xFF")) {
    decoded = DecodeJpeg(bytes, image);
  } else if (starts("GIF87a") || starts("GIF89a")) {
    decoded = DecodeGif(bytes, image);
  } else if (starts("BM")) {
    decoded = DecodeBmp(bytes, image);
  } else if (bytes.size() >= 44 && Le32(reinterpret_cast<const uint8_t*>(bytes.data())) == 1 &&
             bytes.substr(40, 4) == " EMF") {
    // This branch leaves decoded at its default, the success value the other readers return as {},
    // and reports its own failures directly.
    auto picture = plx::emf::DecodeEmf(bytes);
    if (!picture) return plx::Failure{picture.Reason()};
    if (int64_t{picture->width} * picture->height > kMaxPicturePixels)
      return plx::Failure{"The picture is too large"};
    image.width = picture->width;
    image.height = picture->height;
    image.rgba = std::move(picture->rgba);
  } else {
    return plx::Failure{"Unknown picture format"};
  }
  if (!decoded) return plx::Failure{decoded.Reason()};
  return image;
}

plx::Result<std::string> ReadPictureFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return plx::Failure{"Could not open picture file " + path.string()};
  // The file was opened at its end, so tellg gives the size; a failed tellg gives -1, which is
  // raised to 0. An empty file passes as an empty string, and DecodePicture then refuses it as an
  // unknown format.
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return plx::Failure{"Could not read picture file " + path.string()};
  return bytes;
}

plx::Result<RgbaImage> DecodePictureFile(std::string_view bytes, const std::filesystem::path& path) {
  auto image = DecodePicture(bytes);
  // The decoders know nothing of the file, so the path is added here; ReadPictureFile's own
  // reasons already contain it.
  if (!image) return plx::Failure{image.Reason() + ": " + path.string()};
  return image;
}

plx::Result<RgbaImage> LoadPicture(const std::filesystem::path& path) {
  const plx::Result<std::string> bytes = ReadPictureFile(path);
  if (!bytes) return plx::Failure{bytes.Reason()};
  return DecodePictureFile(*bytes, path);
}

}  // namespace rendivex
