#include "FlvReader/flv_reader.h"

#include <stdio.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/base/openfile.h"

namespace vidsift {
namespace {

constexpr int kDimensionTagLimit = 100;
constexpr std::uint8_t kTagAudio = 8;
constexpr std::uint8_t kTagVideo = 9;
constexpr std::uint8_t kCodecSorensonH263 = 2;
constexpr std::uint8_t kCodecScreenVideo = 3;
constexpr std::uint8_t kCodecVp6 = 4;
constexpr std::uint8_t kCodecVp6Alpha = 5;
constexpr std::uint8_t kCodecAvc = 7;
// Bytes of a video body we look at (an AVC sequence header carries its
// parameter sets); the rest is read past.
constexpr std::size_t kBodyPrefix = 1024;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t BigEndian(const std::uint8_t* p, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
  return value;
}

// Reads and throws away count bytes; false when the file ends first.
bool Skip(std::FILE* file, std::uint64_t count) {
  std::array<char, 65536> scratch;
  while (count > 0) {
    std::size_t want = count < scratch.size() ? static_cast<std::size_t>(count) : scratch.size();
    std::size_t got = std::fread(scratch.data(), 1, want, file);
    count -= got;
    if (got < want) return false;
  }
  return true;
}

struct Tag {
  std::uint8_t type = 0;
  std::uint32_t timestamp = 0;  // low 24 bits only
  std::uint32_t data_size = 0;
  // The first bytes of the body (at most kBodyPrefix), only for video tags.
  std::array<std::uint8_t, kBodyPrefix> prefix{};
  std::size_t prefix_len = 0;
};

// Reads the file header and discards everything up to DataOffset; false when
// the file ends inside the header.
bool ReadHeader(std::FILE* file) {
  std::uint8_t header[9];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
  std::uint32_t data_offset = BigEndian(header + 5, 4);
  if (data_offset > sizeof header) return Skip(file, data_offset - sizeof header);
  return true;
}

// One step of the walk: PreviousTagSize, tag header and body. False at the end
// of the file or at a tag cut off by it; a cut-off tag yields nothing.
bool NextTag(std::FILE* file, Tag& tag) {
  std::uint8_t head[4 + 11];
  if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
  const std::uint8_t* t = head + 4;
  tag.type = t[0];
  tag.data_size = BigEndian(t + 1, 3);
  tag.timestamp = BigEndian(t + 4, 3);
  tag.prefix_len = 0;
  std::uint64_t rest = tag.data_size;
  if (tag.type == kTagVideo) {
    std::size_t want = rest < kBodyPrefix ? static_cast<std::size_t>(rest) : kBodyPrefix;
    tag.prefix_len = std::fread(tag.prefix.data(), 1, want, file);
    if (tag.prefix_len < want) return false;
    rest -= want;
  }
  return Skip(file, rest);
}

enum class Decision { Pass, NoSize, Size };

// Reads an H.264 sequence parameter set's bits, emulation-prevention bytes
// (0x000003) taken out; reading past the end sets failed and gives 0.
class SpsBits {
 public:
  explicit SpsBits(std::string_view nal) {
    int zeros = 0;
    for (char ch : nal) {
      const auto c = static_cast<std::uint8_t>(ch);
      if (zeros >= 2 && c == 3) {
        zeros = 0;
        continue;
      }
      zeros = c == 0 ? zeros + 1 : 0;
      bytes_.push_back(c);
    }
  }
  bool failed = false;
  std::uint32_t Bit() {
    if (pos_ >= bytes_.size() * 8) {
      failed = true;
      return 0;
    }
    const std::uint32_t v = (bytes_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
    ++pos_;
    return v;
  }
  std::uint32_t Bits(int n) {
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 1) | Bit();
    return v;
  }
  // Exp-Golomb, at most 31 leading zeros (a larger value is no SPS of ours).
  std::uint32_t Unsigned() {
    int zeros = 0;
    while (!failed && Bit() == 0) {
      if (++zeros > 31) {
        failed = true;
        return 0;
      }
    }
    if (zeros == 0) return 0;
    return ((1u << zeros) - 1) + Bits(zeros);
  }
  std::int32_t Signed() {
    const std::uint32_t k = Unsigned();
    return (k & 1) ? static_cast<std::int32_t>((k + 1) / 2) : -static_cast<std::int32_t>(k / 2);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void SkipScalingList(SpsBits& bits, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size && !bits.failed; ++j) {
    if (next != 0) next = (last + bits.Signed() + 256) % 256;
    last = next == 0 ? last : next;
  }
}

// The picture size of an H.264 sequence parameter set (NAL unit, header byte
// first), cropping applied.
std::optional<FlvSize> SpsSize(std::string_view nal) {
  if (nal.size() < 4 || (static_cast<std::uint8_t>(nal[0]) & 0x1F) != 7) return std::nullopt;
  SpsBits bits(nal.substr(1));
  const std::uint32_t profile = bits.Bits(8);
  bits.Bits(16);    // constraint flags, level
  bits.Unsigned();  // seq_parameter_set_id
  std::uint32_t chroma = 1;
  bool separatePlanes = false;
  switch (profile) {
    case 100:
    case 110:
    case 122:
    case 244:
    case 44:
    case 83:
    case 86:
    case 118:
    case 128:
    case 138:
    case 139:
    case 134:
    case 135:
      chroma = bits.Unsigned();
      if (chroma == 3) separatePlanes = bits.Bit();
      bits.Unsigned();  // bit depths
      bits.Unsigned();
      bits.Bit();  // transform bypass
      if (bits.Bit()) {
        for (int i = 0; i < (chroma != 3 ? 8 : 12) && !bits.failed; ++i)
          if (bits.Bit()) SkipScalingList(bits, i < 6 ? 16 : 64);
      }
      break;
    default:
      break;
  }
  bits.Unsigned();  // log2_max_frame_num_minus4
  const std::uint32_t pocType = bits.Unsigned();
  if (pocType == 0) {
    bits.Unsigned();
  } else if (pocType == 1) {
    bits.Bit();
    bits.Signed();
    bits.Signed();
    const std::uint32_t cycle = bits.Unsigned();
    for (std::uint32_t i = 0; i < cycle && !bits.failed && i < 256; ++i) bits.Signed();
  }
  bits.Unsigned();  // max_num_ref_frames
  bits.Bit();       // gaps_in_frame_num_value_allowed_flag
  const std::uint64_t widthMbs = bits.Unsigned() + 1ull;
  const std::uint64_t heightUnits = bits.Unsigned() + 1ull;
  const std::uint32_t frameMbsOnly = bits.Bit();
  if (!frameMbsOnly) bits.Bit();
  bits.Bit();  // direct_8x8_inference_flag
  std::uint64_t cropLeft = 0, cropRight = 0, cropTop = 0, cropBottom = 0;
  if (bits.Bit()) {
    cropLeft = bits.Unsigned();
    cropRight = bits.Unsigned();
    cropTop = bits.Unsigned();
    cropBottom = bits.Unsigned();
  }
  if (bits.failed || chroma > 3) return std::nullopt;
  const std::uint64_t arrayType = separatePlanes ? 0 : chroma;
  const std::uint64_t unitX = arrayType == 0 ? 1 : (arrayType == 3 ? 1 : 2);
  const std::uint64_t unitY = (arrayType == 1 ? 2 : 1) * (2 - frameMbsOnly);
  const std::uint64_t width = widthMbs * 16, height = heightUnits * 16 * (2 - frameMbsOnly);
  const std::uint64_t cropX = (cropLeft + cropRight) * unitX,
                      cropY = (cropTop + cropBottom) * unitY;
  if (cropX >= width || cropY >= height || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    return std::nullopt;
  return FlvSize{static_cast<std::int32_t>(width - cropX),
                 static_cast<std::int32_t>(height - cropY)};
}

// An AVC video body: packet type 0 is the sequence header (the decoder
// configuration record), whose first sequence parameter set gives the size;
// other packets pass.
Decision DecideAvc(std::string_view body, FlvSize& size) {
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
  if (body.size() < 2 || b(1) != 0) return Decision::Pass;
  // Frame/codec byte, packet type, composition time (3), then the record:
  // version, profile, compatibility, level, length size, SPS count, then
  // each SPS with its 16-bit length.
  constexpr std::size_t kRecord = 5;
  if (body.size() < kRecord + 8) return Decision::NoSize;
  if ((b(kRecord + 5) & 0x1F) == 0) return Decision::NoSize;
  const std::size_t length = (static_cast<std::size_t>(b(kRecord + 6)) << 8) | b(kRecord + 7);
  const std::size_t at = kRecord + 8;
  if (length == 0 || body.size() < at + length) return Decision::NoSize;
  const std::optional<FlvSize> found = SpsSize(body.substr(at, length));
  if (!found) return Decision::NoSize;
  size = *found;
  return Decision::Size;
}

// A VP6 body: the adjustment byte (width and height taken off the coded
// size), for VP6 with alpha three bytes of alpha offset, then the frame. Only
// a key frame carries its size: macroblock rows and columns after the
// version byte (and a 16-bit offset in the frames that carry one).
Decision DecideVp6(std::string_view body, bool alpha, FlvSize& size) {
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
  std::size_t at = alpha ? 5 : 2;
  if (body.size() < at + 2) return Decision::Pass;
  const std::uint8_t adjust = b(1);
  const std::uint8_t first = b(at);
  if (first & 0x80) return Decision::Pass;  // an inter frame
  const bool separatedCoeff = first & 1;
  const std::uint8_t version = b(at + 1);
  const bool filterHeader = (version & 0x06) != 0;
  at += 2;
  if (separatedCoeff || !filterHeader) at += 2;
  if (body.size() < at + 2) return Decision::NoSize;
  const int rows = b(at), columns = b(at + 1);
  const int width = columns * 16 - (adjust >> 4), height = rows * 16 - (adjust & 0x0F);
  if (rows == 0 || columns == 0 || width <= 0 || height <= 0) return Decision::NoSize;
  size = {width, height};
  return Decision::Size;
}

Decision DecideVideo(std::string_view body, FlvSize& size) {
  if (body.empty()) return Decision::Pass;
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
  std::uint8_t codec = b(0) & 0x0F;
  if (codec == kCodecAvc) return DecideAvc(body, size);
  if (codec == kCodecVp6 || codec == kCodecVp6Alpha)
    return DecideVp6(body, codec == kCodecVp6Alpha, size);
  if (codec == kCodecScreenVideo) {
    // BlockWidth 4 bits, ImageWidth 12 bits, BlockHeight 4 bits, ImageHeight 12 bits.
    if (body.size() < 5) return Decision::Pass;
    size.width = ((b(1) & 0x0F) << 8) | b(2);
    size.height = ((b(3) & 0x0F) << 8) | b(4);
    return Decision::Size;
  }
  if (codec != kCodecSorensonH263) return Decision::Pass;
  if (body.size() < 6) return Decision::Pass;
  int picture_size = ((b(4) & 0x03) << 1) | (b(5) >> 7);
  switch (picture_size) {
    case 0:
      if (body.size() < 8) return Decision::Pass;
      size.width = ((b(5) & 0x7F) << 1) | (b(6) >> 7);
      size.height = ((b(6) & 0x7F) << 1) | (b(7) >> 7);
      return Decision::Size;
    case 1:
      if (body.size() < 10) return Decision::Pass;
      size.width = ((b(5) & 0x7F) << 9) | (b(6) << 1) | (b(7) >> 7);
      size.height = ((b(7) & 0x7F) << 9) | (b(8) << 1) | (b(9) >> 7);
      return Decision::Size;
    case 2: size = {352, 288}; return Decision::Size;
    case 3: size = {176, 144}; return Decision::Size;
    case 4: size = {128, 96}; return Decision::Size;
    case 5: size = {320, 240}; return Decision::Size;
    case 6: size = {160, 120}; return Decision::Size;
    default: return Decision::NoSize;
  }
}

// The file for reading, or null when it is missing or not a regular file (a
// FIFO would block the open, a device such as /dev/zero never ends).
FilePtr Open(const std::string& filename) {
  plx::OpenedFile opened = plx::OpenRegularFile(filename);
  if (!opened) return nullptr;
  FilePtr file(::fdopen(opened.fd.get(), "rb"));
  if (file) opened.fd.release();
  return file;
}

plx::ClassRegistrar registrar{kVidsiftProgIdVersioned, kVidsiftClsid,
                              [] { return std::make_shared<Vidsift>(); }};
plx::ClassRegistrar registrar_current{kVidsiftProgId, {},
                                      [] { return std::make_shared<Vidsift>(); }};

}  // namespace

bool HasFlvSignature(std::FILE* file) {
  char head[3];
  return std::fread(head, 1, sizeof head, file) == sizeof head &&
         std::string_view(head, sizeof head) == "FLV";
}

bool IsFlvFile(const std::string& filename) {
  try {
    FilePtr file = Open(filename);
    return file && HasFlvSignature(file.get());
  } catch (...) {
    return false;
  }
}

std::optional<FlvSize> VideoBodySize(std::string_view body) {
  FlvSize size;
  if (DecideVideo(body, size) == Decision::Size) return size;
  return std::nullopt;
}

std::optional<FlvSize> ReadFlvDimensions(std::FILE* file) {
  if (!ReadHeader(file)) return std::nullopt;
  Tag tag;
  for (int n = 0; n < kDimensionTagLimit && NextTag(file, tag); ++n) {
    if (tag.type != kTagVideo) continue;
    FlvSize size;
    std::string_view body(reinterpret_cast<const char*>(tag.prefix.data()), tag.prefix_len);
    switch (DecideVideo(body, size)) {
      case Decision::Pass: continue;
      case Decision::NoSize: return std::nullopt;
      case Decision::Size: return size;
    }
  }
  return std::nullopt;
}

std::int32_t ReadFlvDuration(std::FILE* file) {
  std::int32_t duration = 0;
  if (!ReadHeader(file)) return duration;
  Tag tag;
  while (NextTag(file, tag)) {
    if (tag.type == kTagAudio || tag.type == kTagVideo)
      duration = static_cast<std::int32_t>(tag.timestamp);
  }
  return duration;
}

HRESULT Vidsift::GetDimensions(const std::string& filename, std::int32_t& width,
                               std::int32_t& height) {
  try {
    FilePtr file = Open(filename);
    if (!file) return S_FALSE;
    if (auto size = ReadFlvDimensions(file.get())) {
      width = size->width;
      height = size->height;
    }
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

HRESULT Vidsift::GetDuration(const std::string& filename, std::int32_t& ms_duration) {
  try {
    FilePtr file = Open(filename);
    if (!file) return S_FALSE;
    ms_duration = ReadFlvDuration(file.get());
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

}  // namespace vidsift
