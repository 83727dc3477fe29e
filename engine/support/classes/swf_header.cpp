#include "engine/support/classes/swf_header.h"

#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/base/numbers.h"
#include "platform/base/openfile.h"
#include "platform/base/trace.h"

namespace tsy {
namespace {

// Signature, version and file length.
constexpr std::size_t kFixedHeader = 8;
// The largest RECT (5 + 4 * 31 bits = 17 bytes), frame rate and frame count.
constexpr std::size_t kMaxTail = 17 + 4;

// Inflates up to kMaxTail bytes of a CWS body.
std::string InflatePrefix(std::string_view compressed) {
  std::array<unsigned char, kMaxTail> out{};
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return {};
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1u << 30));
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_SYNC_FLUSH);
  std::size_t produced = out.size() - zs.avail_out;
  inflateEnd(&zs);
  return std::string(reinterpret_cast<const char*>(out.data()), produced);
}

// Decodes up to kMaxTail bytes of a ZWS body: after the eight fixed bytes,
// the compressed length (4 bytes), the LZMA properties (5 bytes) and the raw
// LZMA data, which liblzma reads as the ".lzma" format once the properties
// are followed by the uncompressed size (8 bytes, little-endian).
std::string LzmaPrefix(std::string_view file) {
  constexpr std::size_t kPropsAt = kFixedHeader + 4, kPropsSize = 5;
  if (file.size() < kPropsAt + kPropsSize) return {};
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(file[i]); };
  const std::uint32_t fileLength =
      byte(4) | (byte(5) << 8) | (byte(6) << 16) | (static_cast<std::uint32_t>(byte(7)) << 24);
  const std::uint64_t bodyLength = fileLength > kFixedHeader ? fileLength - kFixedHeader : 0;
  std::string head(file.substr(kPropsAt, kPropsSize));
  for (int i = 0; i < 8; ++i) head += static_cast<char>((bodyLength >> (8 * i)) & 0xFF);
  lzma_stream zs = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&zs, UINT64_MAX) != LZMA_OK) return {};
  std::array<std::uint8_t, kMaxTail> out{};
  zs.next_out = out.data();
  zs.avail_out = out.size();
  lzma_ret rc = LZMA_OK;
  // The made-up ".lzma" header first, then the movie's own data.
  for (std::string_view part : {std::string_view(head), file.substr(kPropsAt + kPropsSize)}) {
    zs.next_in = reinterpret_cast<const std::uint8_t*>(part.data());
    zs.avail_in = part.size();
    while (zs.avail_in > 0 && zs.avail_out > 0 && rc == LZMA_OK) rc = lzma_code(&zs, LZMA_RUN);
    if (rc != LZMA_OK || zs.avail_out == 0) break;
  }
  const std::size_t produced = out.size() - zs.avail_out;
  lzma_end(&zs);
  return std::string(reinterpret_cast<const char*>(out.data()), produced);
}

class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}
  bool Has(std::size_t bits) const { return pos_ + bits <= bytes_.size() * 8; }
  std::uint32_t Unsigned(int bits) {
    std::uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++pos_)
      v = (v << 1) | ((static_cast<unsigned char>(bytes_[pos_ / 8]) >> (7 - pos_ % 8)) & 1u);
    return v;
  }
  std::int32_t Signed(int bits) {
    if (bits == 0) return 0;
    std::uint32_t v = Unsigned(bits);
    if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1);
    return static_cast<std::int32_t>(v);
  }
  std::size_t BytePos() const { return (pos_ + 7) / 8; }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

plx::ClassRegistrar registrar{cSWFHeader::kProgId, cSWFHeader::kClsid,
                              [] { return std::make_shared<cSWFHeader>(); }};

}  // namespace

std::optional<SwfHeaderInfo> ParseSwfHeader(std::string_view file) {
  if (file.size() < kFixedHeader) return std::nullopt;
  std::string_view sig = file.substr(0, 3);
  std::string inflated;
  std::string_view tail = file.substr(kFixedHeader);
  if (sig == "CWS") {
    inflated = InflatePrefix(tail);
    tail = inflated;
  } else if (sig == "ZWS") {
    inflated = LzmaPrefix(file);
    tail = inflated;
  } else if (sig != "FWS") {
    return std::nullopt;
  }
  BitReader bits(tail);
  if (!bits.Has(5)) return std::nullopt;
  int nbits = static_cast<int>(bits.Unsigned(5));
  if (!bits.Has(4 * static_cast<std::size_t>(nbits))) return std::nullopt;
  SwfHeaderInfo info;
  info.version = static_cast<unsigned char>(file[3]);
  info.frame_left = bits.Signed(nbits);
  info.frame_right = bits.Signed(nbits);
  info.frame_top = bits.Signed(nbits);
  info.frame_bottom = bits.Signed(nbits);
  std::size_t at = bits.BytePos();
  if (tail.size() < at + 4) return std::nullopt;
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(tail[at + i]); };
  // Frame rate: 8.8 fixed point, fraction byte first.
  info.frame_rate = plx::CLng((byte(1) * 256 + byte(0)) / 256.0);
  info.total_frames = byte(2) | (byte(3) << 8);
  return info;
}

bool HasSwfSignature(std::string_view file) {
  const std::string_view sig = file.substr(0, 3);
  return sig == "FWS" || sig == "CWS" || sig == "ZWS";
}

bool HasSwfSignatureFile(const std::string& path) { return FlashMovieRefusal(path).empty(); }

std::optional<SwfHeaderInfo> ReadSwfHeader(const std::string& path) {
  // Only a regular file: a FIFO would block the open, a device never end.
  plx::OpenedFile file = plx::OpenRegularFile(path);
  if (!file) return std::nullopt;
  // A CWS header inflates from far fewer bytes than this in any real movie;
  // a few kilobytes leave room for odd compressor settings.
  std::string head(4096, '\0');
  std::size_t got = 0;
  while (got < head.size()) {
    ssize_t n = ::read(file.fd.get(), head.data() + got, head.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  head.resize(got);
  return ParseSwfHeader(head);
}

bool cSWFHeader::Load(const std::string& path, bool with_frame_count) {
  std::optional<SwfHeaderInfo> info;
  try {
    info = ReadSwfHeader(path);
  } catch (...) {
  }
  if (!info) {
    plx::Trace("SWFHeader: ", "Cannot read the movie header of ", path);
    return false;
  }
  std::int32_t frames = info_.total_frames;
  info_ = *info;
  if (!with_frame_count) info_.total_frames = frames;
  return true;
}

bool cSWFHeader::LoadSWF(const std::string& Pathname) { return Load(Pathname, false); }
bool cSWFHeader::LoadSWFEx(const std::string& Pathname) { return Load(Pathname, true); }

std::int32_t cSWFHeader::TotalFrames() const {
  plx::Trace("SWFHeader: ", "Total Frame Count - ", info_.total_frames);
  return info_.total_frames;
}

std::string FlashMovieRefusal(const std::filesystem::path& file) {
  plx::OpenedFile opened = plx::OpenRegularFile(file);
  if (!opened) return "it is not a file (" + opened.reason + ")";
  char head[3] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    const ssize_t n = ::read(opened.fd.get(), head + got, sizeof head - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return HasSwfSignature(std::string_view(head, got)) ? "" : "it is not a Flash movie";
}

}  // namespace tsy
