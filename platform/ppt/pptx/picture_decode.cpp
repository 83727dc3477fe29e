/*
 * Turns TIFF and PDF bytes into straight RGBA images and applies recolouring to such images.
 * DecodeTiff lets libtiff read the bytes through callbacks over a Memory cursor; DecodePdf loads
 * the drawer library on first use and receives the page through TakePage. Both check the leading
 * bytes first and return nullopt for what they cannot decode. Recolored is separate and works on
 * pixels alone.
 */
#include "platform/ppt/pptx/picture_decode.h"

#include <dlfcn.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/base/own_library.h"
#include "platform/ppt/pptx/pdf/pdf_page.h"

namespace pptx {

namespace {

// 67108864 pixels, which 8192 x 8192 just reaches; at four bytes each that is 256 MiB of RGBA.
constexpr long long kMaxPixels = 64LL << 20;

// libtiff reads from the bytes in memory through these.
struct Memory {
  std::string_view bytes;
  toff_t at = 0;
};

tsize_t ReadMemory(thandle_t h, tdata_t buf, tsize_t size) {
  auto* m = static_cast<Memory*>(h);
  if (size < 0 || m->at >= m->bytes.size()) return 0;
  // Cut to what is left, so a read near the end returns fewer bytes and one at the end returns 0.
  const auto n = std::min<toff_t>(static_cast<toff_t>(size), m->bytes.size() - m->at);
  std::memcpy(buf, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<tsize_t>(n);
}
tsize_t WriteNothing(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t SeekMemory(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<Memory*>(h);
  const toff_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  m->at = base + off;
  return m->at;
}
int CloseNothing(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t h) { return static_cast<Memory*>(h)->bytes.size(); }
// Returning 0 says that the file cannot be mapped, which makes libtiff use ReadMemory.
int MapNothing(thandle_t, tdata_t*, toff_t*) { return 0; }
void UnmapNothing(thandle_t, tdata_t, toff_t) {}

// libtiff's warnings and errors about a damaged file are the file's, not ours.
void Quiet(const char*, const char*, va_list) {}

}  // namespace

std::optional<ppt::Image> DecodeTiff(std::string_view bytes) {
  if (bytes.size() < 8 || (bytes.substr(0, 4) != std::string_view("II*\0", 4) &&
                           bytes.substr(0, 4) != std::string_view("MM\0*", 4)))
    return std::nullopt;
  TIFFSetErrorHandler(Quiet);
  TIFFSetWarningHandler(Quiet);
  // Declared before tiff and so destroyed after it, because libtiff holds a pointer to it until
  // TIFFClose.
  Memory memory{bytes};
  std::unique_ptr<TIFF, void (*)(TIFF*)> tiff(
      TIFFClientOpen("picture", "rm", &memory, ReadMemory, WriteNothing, SeekMemory, CloseNothing,
                     SizeOfMemory, MapNothing, UnmapNothing),
      TIFFClose);
  if (!tiff) return std::nullopt;
  std::uint32_t w = 0, h = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &h);
  // Tested before the raster is allocated, since the sizes are the file's own claim.
  if (w == 0 || h == 0 || static_cast<long long>(w) * h > kMaxPixels) return std::nullopt;
  std::vector<std::uint32_t> raster(static_cast<std::size_t>(w) * h);
  // The final 0 tells libtiff to carry on past read errors where it can, so a partly damaged
  // picture may still be shown.
  if (!TIFFReadRGBAImageOriented(tiff.get(), w, h, raster.data(), ORIENTATION_TOPLEFT, 0))
    return std::nullopt;
  ppt::Image img;
  img.width = static_cast<int>(w);
  img.height = static_cast<int>(h);
  img.rgba.resize(raster.size() * 4);
  for (std::size_t i = 0; i < raster.size(); ++i) {
    const std::uint32_t p = raster[i];
    img.rgba[i * 4] = static_cast<std::uint8_t>(TIFFGetR(p));
    img.rgba[i * 4 + 1] = static_cast<std::uint8_t>(TIFFGetG(p));
    img.rgba[i * 4 + 2] = static_cast<std::uint8_t>(TIFFGetB(p));
    img.rgba[i * 4 + 3] = static_cast<std::uint8_t>(TIFFGetA(p));
  }
  return img;
}

namespace {

// The PDF drawer, loaded when first needed; null when it cannot be.
PlxDrawPdfPage PdfDrawer() {
  // Tried once for the whole process, a failure being remembered too. The library stays open
  // because the returned pointer leads into it.
  static const PlxDrawPdfPage drawer = [] {
    void* lib = plx::OpenOwnLibrary("libplx_pdf.so");
    return lib ? reinterpret_cast<PlxDrawPdfPage>(dlsym(lib, "plx_draw_pdf_page")) : nullptr;
  }();
  return drawer;
}

// Premultiplied ARGB in the machine's order to straight RGBA.
void TakePage(void* to, int width, int height, int stride, const unsigned char* argb) {
  ppt::Image& img = *static_cast<ppt::Image*>(to);
  img.width = width;
  img.height = height;
  img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    // Rows are found by stride, which may be larger than width * 4.
    const auto* row = reinterpret_cast<const std::uint32_t*>(argb + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];
      const unsigned a = p >> 24;
      auto un = [&](unsigned c) {
        // Divides the alpha out again, rounding to nearest: c = 64 with a = 128 gives (16320 + 64)
        // / 128 = 128. Clear pixels become 0, avoiding a division by zero, and min caps a channel
        // larger than its alpha.
        return a ? static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a)) : 0;
      };
      std::uint8_t* out = &img.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      out[0] = un((p >> 16) & 0xFF);
      out[1] = un((p >> 8) & 0xFF);
      out[2] = un(p & 0xFF);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
}

}  // namespace

std::optional<ppt::Image> DecodePdf(std::string_view bytes) {
  if (bytes.size() < 5 || bytes.substr(0, 5) != "%PDF-") return std::nullopt;
  const PlxDrawPdfPage draw = PdfDrawer();
  constexpr double kDpi = 144;  // twice the page's size in points
  ppt::Image img;
  if (!draw || !draw(bytes.data(), bytes.size(), kDpi, kMaxPixels, TakePage, &img))
    return std::nullopt;
  return img;
}

// Each step works on the pixel as the one before left it: colour replacement, contrast and
// brightness, grey, threshold, duotone, then alpha. Changing the order changes the picture.
ppt::Image Recolored(ppt::Image image, const Recolor& r) {
  const auto channel = [](std::int32_t c, int shift) { return (c >> shift) & 0xFF; };
  // Contrast c > 0 steepens the channels' slope about the middle to 1 / (1 - c),
  // c < 0 flattens it to 1 + c.
  const double contrast = std::clamp(r.contrast, -1.0, 1.0);
  // A contrast of 0.5 gives slope 2 and -0.5 gives 0.5; the floor of 1e-3 limits full contrast to
  // 1000 instead of dividing by zero.
  const double slope = contrast >= 0 ? 1 / std::max(1 - contrast, 1e-3) : 1 + contrast;
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    std::uint8_t* p = &image.rgba[i];
    // Colours hold red in the lowest byte. Each channel may differ by up to 4 and still match.
    if (r.from && r.to && std::abs(p[0] - channel(*r.from, 0)) <= 4 &&
        std::abs(p[1] - channel(*r.from, 8)) <= 4 && std::abs(p[2] - channel(*r.from, 16)) <= 4) {
      p[0] = static_cast<std::uint8_t>(channel(*r.to, 0));
      p[1] = static_cast<std::uint8_t>(channel(*r.to, 8));
      p[2] = static_cast<std::uint8_t>(channel(*r.to, 16));
      p[3] = static_cast<std::uint8_t>(std::lround(p[3] * std::clamp(r.to_alpha, 0.0, 1.0)));
    }
    if (r.bright != 0 || r.contrast != 0)
      for (int k = 0; k < 3; ++k) {
        double v = 0.5 + (p[k] / 255.0 - 0.5) * slope;
        // Brightness moves the value part of the way to white or black: 0.5 becomes 0.6 at 0.2 and
        // 0.4 at -0.2.
        v = r.bright >= 0 ? v + (1 - v) * r.bright : v * (1 + r.bright);
        p[k] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
      }
    // Taken once, after the colour changes above; grey, threshold and duotone all use this same
    // value.
    const double lum = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255;
    if (r.grey) p[0] = p[1] = p[2] = static_cast<std::uint8_t>(std::lround(lum * 255));
    if (r.threshold) p[0] = p[1] = p[2] = lum >= *r.threshold ? 255 : 0;
    if (r.duotone) {
      // Luminance 0 gives the dark colour and 1 the light one: between channels 0 and 200, 0.5
      // gives 100.
      const auto [dark, light] = *r.duotone;
      for (int k = 0; k < 3; ++k)
        p[k] = static_cast<std::uint8_t>(std::lround(
            channel(dark, 8 * k) + (channel(light, 8 * k) - channel(dark, 8 * k)) * lum));
    }
    if (r.alpha < 1) p[3] = static_cast<std::uint8_t>(std::lround(p[3] * std::max(r.alpha, 0.0)));
  }
  return image;
}

}  // namespace pptx
