/*
 * Converts between RGBA pixels and an enhanced metafile that carries them as one bitmap. EncodeEmf
 * works out the record sizes first, because the header states the total, and then appends the
 * records through Writer. DecodeEmf walks the records and checks each size and offset before it
 * reads, since the Get functions check nothing themselves. Both directions swap red and blue,
 * because a DIB stores blue first. WriteEmf and ReadEmf add the file access.
 */
#include "platform/emf/emf.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "platform/base/paths.h"

namespace plx::emf {
namespace {

constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrStretchDIBits = 81;
constexpr std::uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr std::uint32_t kVersion = 0x10000;
constexpr std::uint32_t kSrcCopy = 0x00CC0020;
// The basic header is 88 bytes; the extensions add 12 and 8.
constexpr std::uint32_t kHeaderSize = 108;        // with both header extensions
// Counts the record's type and size as well, so it is also the offset of the bitmap header from
// the record's start.
constexpr std::uint32_t kStretchFixed = 80;       // record fields before the DIB
constexpr std::uint32_t kBitmapInfoSize = 40;     // BITMAPINFOHEADER
constexpr std::uint32_t kEofSize = 20;
// Reference device: 1920 x 1080 pixels at 96 dpi.
constexpr std::int32_t kDevW = 1920, kDevH = 1080;
// 1920 / 96 * 25.4 is 508; 1080 / 96 * 25.4 is 285.75, rounded up to 286.
constexpr std::int32_t kDevMmW = 508, kDevMmH = 286;

class Writer {
 public:
  // Writes the low byte first whatever the machine's own order, so kSignature comes out as the
  // bytes 20 45 4D 46.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U16(std::uint16_t v) {
    out_.push_back(static_cast<char>(v & 0xFF));
    out_.push_back(static_cast<char>(v >> 8));
  }
  void Rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    I32(l); I32(t); I32(r); I32(b);
  }
  std::string& str() { return out_; }

 private:
  std::string out_;
};

// Does no bounds check: the caller must know that at + 4 lies within b.
std::uint32_t GetU32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
std::int32_t GetI32(std::string_view b, std::size_t at) {
  return static_cast<std::int32_t>(GetU32(b, at));
}
std::uint16_t GetU16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    (static_cast<unsigned char>(b[at + 1]) << 8));
}


}  // namespace

std::string EncodeEmf(int width, int height, const std::vector<std::uint8_t>& rgba,
                      double frame_points_width, double frame_points_height) {
  // The limit also keeps the 32-bit sizes below from wrapping: 32767 * 32767 * 4 is 4294705156,
  // and the 248 bytes of fixed fields still fit under 4294967296.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return {};
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (rgba.size() != pixels * 4) return {};
  const std::uint32_t bits_size = static_cast<std::uint32_t>(pixels * 4);
  const std::uint32_t stretch_size = kStretchFixed + kBitmapInfoSize + bits_size;
  // A 2 x 1 picture has 8 bytes of pixels, so its bitmap record is 80 + 40 + 8 = 128 bytes and the
  // file 108 + 128 + 20 = 256.
  const std::uint32_t total = kHeaderSize + stretch_size + kEofSize;

  // Frame in 0.01 mm; points are 1/72 inch, pixels 1/96 inch.
  const double fw = frame_points_width > 0 ? frame_points_width : width * 72.0 / 96.0;
  const double fh = frame_points_height > 0 ? frame_points_height : height * 72.0 / 96.0;
  const auto hundredth_mm = [](double points) {
    return static_cast<std::int32_t>(std::lround(points * 2540.0 / 72.0));
  };

  Writer w;
  w.str().reserve(total);
  // EMR_HEADER
  w.U32(kEmrHeader);
  w.U32(kHeaderSize);
  w.Rect(0, 0, width - 1, height - 1);                                     // rclBounds
  // The frame's edges are inclusive, like the bounds. A picture 96 pixels wide is 72 points, or
  // 2540 hundredths of a millimetre, so its right edge is 2539.
  w.Rect(0, 0, hundredth_mm(fw) - 1, hundredth_mm(fh) - 1);                // rclFrame
  w.U32(kSignature);
  w.U32(kVersion);
  w.U32(total);
  w.U32(3);       // nRecords
  w.U16(1);       // nHandles: index 0 is reserved
  w.U16(0);
  w.U32(0);       // nDescription
  w.U32(0);       // offDescription
  w.U32(0);       // nPalEntries
  w.I32(kDevW); w.I32(kDevH);
  w.I32(kDevMmW); w.I32(kDevMmH);
  w.U32(0); w.U32(0); w.U32(0);                     // no pixel format, not OpenGL
  // The height is worked out from the pixels, giving 285750, because kDevMmH is already rounded.
  w.I32(kDevMmW * 1000); w.I32(kDevH * 25400 / 96);  // szlMicrometers
  // EMR_STRETCHDIBITS
  w.U32(kEmrStretchDIBits);
  w.U32(stretch_size);
  w.Rect(0, 0, width - 1, height - 1);
  w.I32(0); w.I32(0);                 // xDest, yDest
  w.I32(0); w.I32(0);                 // xSrc, ySrc
  w.I32(width); w.I32(height);        // cxSrc, cySrc
  w.U32(kStretchFixed);               // offBmiSrc
  w.U32(kBitmapInfoSize);             // cbBmiSrc
  w.U32(kStretchFixed + kBitmapInfoSize);
  w.U32(bits_size);
  w.U32(0);                           // DIB_RGB_COLORS
  w.U32(kSrcCopy);
  w.I32(width); w.I32(height);        // cxDest, cyDest
  // BITMAPINFOHEADER, top-down (negative height)
  w.U32(kBitmapInfoSize);
  w.I32(width);
  w.I32(-height);
  w.U16(1);
  w.U16(32);
  w.U32(0);  // BI_RGB
  w.U32(bits_size);
  w.I32(3780); w.I32(3780);  // 96 dpi in pixels per metre
  w.U32(0); w.U32(0);
  // This is the Writer's own string, so the end record written after the loop lands behind the
  // pixels.
  std::string& out = w.str();
  const std::size_t bits_at = out.size();
  out.resize(bits_at + bits_size);
  for (std::size_t i = 0; i < pixels; ++i) {
    char* p = &out[bits_at + i * 4];
    p[0] = static_cast<char>(rgba[i * 4 + 2]);
    p[1] = static_cast<char>(rgba[i * 4 + 1]);
    p[2] = static_cast<char>(rgba[i * 4 + 0]);
    p[3] = static_cast<char>(rgba[i * 4 + 3]);
  }
  // EMR_EOF
  w.U32(kEmrEof);
  w.U32(kEofSize);
  w.U32(0);   // nPalEntries
  w.U32(16);  // offPalEntries
  // The end record repeats its size in its last four bytes.
  w.U32(kEofSize);
  return out;
}

plx::Status WriteEmf(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& rgba, double frame_points_width,
                     double frame_points_height) {
  const std::string bytes = EncodeEmf(width, height, rgba, frame_points_width, frame_points_height);
  // An empty result is how EncodeEmf refuses its input.
  if (bytes.empty()) return plx::Failure{"picture size does not match its pixels"};
  return plx::WriteFileAtomic(path, bytes);
}

plx::Result<Picture> DecodeEmf(std::string_view b) {
  // The length test must come first, as the reads at 0 and 40 rely on it.
  if (b.size() < 88 || GetU32(b, 0) != kEmrHeader || GetU32(b, 40) != kSignature)
    return plx::Failure{"not an enhanced metafile"};
  const std::uint32_t header_size = GetU32(b, 4);
  if (header_size < 88 || header_size % 4 != 0 || header_size > b.size())
    return plx::Failure{"enhanced metafile header is damaged"};

  std::size_t at = header_size;
  std::optional<Picture> picture;
  bool eof = false;
  while (!eof) {
    // Each size is checked against what is left, so at does not pass the end and this subtraction
    // cannot wrap.
    if (b.size() - at < 8) return plx::Failure{"enhanced metafile is truncated"};
    const std::uint32_t type = GetU32(b, at);
    const std::uint32_t size = GetU32(b, at + 4);
    // A size below 8 would not even cover the type and size fields, and 0 would keep the loop in
    // place.
    if (size < 8 || size % 4 != 0 || size > b.size() - at)
      return plx::Failure{"enhanced metafile record " + std::to_string(type) + " is damaged"};
    const std::string_view rec = b.substr(at, size);
    if (type == kEmrEof) {
      eof = true;
    } else if (type == kEmrStretchDIBits && !picture) {
      if (size < kStretchFixed) return plx::Failure{"bitmap record is truncated"};
      const std::uint32_t off_bmi = GetU32(rec, 48), cb_bmi = GetU32(rec, 52);
      const std::uint32_t off_bits = GetU32(rec, 56), cb_bits = GetU32(rec, 60);
      // Each offset is compared with size before it is subtracted from it, so a large offset
      // cannot wrap round and pass.
      if (cb_bmi < kBitmapInfoSize || off_bmi > size || cb_bmi > size - off_bmi ||
          off_bits > size || cb_bits > size - off_bits)
        return plx::Failure{"bitmap record is damaged"};
      const std::string_view bmi = rec.substr(off_bmi, cb_bmi);
      const std::int32_t w = GetI32(bmi, 4), h = GetI32(bmi, 8);
      const std::uint16_t bpp = GetU16(bmi, 14);
      const std::uint32_t compression = GetU32(bmi, 16);
      if (GetU32(bmi, 0) < kBitmapInfoSize) return plx::Failure{"bitmap header is damaged"};
      if (bpp != 32 || compression != 0)
        return plx::Failure{"only 32-bit uncompressed bitmaps are supported (found " +
                               std::to_string(bpp) + "-bit, compression " +
                               std::to_string(compression) + ")"};
      // The lower bound on h also rules out the one value whose negation would overflow below.
      if (w <= 0 || w > kMaxSide || h == 0 || h < -kMaxSide || h > kMaxSide)
        return plx::Failure{"bitmap size is out of range"};
      const bool top_down = h < 0;
      const int height = top_down ? -h : h;
      // Rows of 32-bit pixels are whole multiples of four bytes, so there is no padding to skip.
      const std::size_t row = static_cast<std::size_t>(w) * 4;
      if (cb_bits < row * static_cast<std::size_t>(height))
        return plx::Failure{"bitmap pixels are truncated"};
      Picture p;
      p.width = w;
      p.height = height;
      p.rgba.resize(row * static_cast<std::size_t>(height));
      bool any_alpha = false;
      for (int y = 0; y < height; ++y) {
        // In a bottom-up bitmap of height 3, output row 0 comes from stored row 2.
        const std::size_t src_row = static_cast<std::size_t>(top_down ? y : height - 1 - y);
        const char* src = rec.data() + off_bits + src_row * row;
        std::uint8_t* dst = p.rgba.data() + static_cast<std::size_t>(y) * row;
        for (int x = 0; x < w; ++x, src += 4, dst += 4) {
          dst[0] = static_cast<std::uint8_t>(src[2]);
          dst[1] = static_cast<std::uint8_t>(src[1]);
          dst[2] = static_cast<std::uint8_t>(src[0]);
          dst[3] = static_cast<std::uint8_t>(src[3]);
          any_alpha = any_alpha || dst[3] != 0;
        }
      }
      if (!any_alpha)
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) p.rgba[i] = 255;
      picture = std::move(p);
    } else {
      // A second bitmap record ends up here as well, since the branch above takes one only while
      // picture is empty.
      return plx::Failure{"unsupported enhanced metafile record " + std::to_string(type) +
                             ": only a single-bitmap picture is read"};
    }
    at += size;
  }
  if (!picture) return plx::Failure{"enhanced metafile holds no bitmap"};
  return std::move(*picture);
}

plx::Result<Picture> ReadEmf(const std::filesystem::path& path) {
  const auto bytes = plx::ReadFileBytes(path);
  if (!bytes) return plx::Failure{"cannot read " + path.string()};
  return DecodeEmf(*bytes);
}

}  // namespace plx::emf
