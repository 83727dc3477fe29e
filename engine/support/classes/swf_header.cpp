/*
 * Reads the header of a Flash movie and judges whether the file is a whole movie of acceptable
 * size. ParseSwfHeader works on the first bytes of a file and decodes just enough of a compressed
 * body to reach the stage rectangle, frame rate and frame count. FlashMovieRefusal parses the same
 * way, then lets BodyRefusal continue on the open file and run the rest through an inflater that
 * counts bytes and keeps none. cSWFHeader holds the values of the last header it could read.
 */
#include "engine/support/classes/swf_header.h"

#include <lzma.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>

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
  // zlib counts input in a 32-bit uInt, so a longer view is capped before the cast.
  zs.avail_in = static_cast<uInt>(std::min<std::size_t>(compressed.size(), 1u << 30));
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  int rc = Z_OK;
  while (zs.avail_out > 0 && rc == Z_OK) rc = inflate(&zs, Z_SYNC_FLUSH);
  // Whatever came out before the input ended or failed to decode is returned, perhaps nothing.
  // ParseSwfHeader decides whether it is enough.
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
  // Little-endian. The top byte is widened to unsigned first, because shifting it by 24 as an int
  // could reach the sign bit.
  const std::uint32_t fileLength =
      byte(4) | (byte(5) << 8) | (byte(6) << 16) | (static_cast<std::uint32_t>(byte(7)) << 24);
  // A stated length below 8 gives 0 instead of wrapping round to a huge number.
  const std::uint64_t bodyLength = fileLength > kFixedHeader ? fileLength - kFixedHeader : 0;
  std::string head(file.substr(kPropsAt, kPropsSize));
  // Writes the size low byte first: a file length of 1008 gives a body of 1000, written as E8 03
  // and six zero bytes.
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

// Reads bit fields from the top bit of each byte down, as the stage rectangle is packed. Unsigned
// and Signed do not check the end of the data, so call Has for the full width first.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}
  bool Has(std::size_t bits) const { return pos_ + bits <= bytes_.size() * 8; }
  std::uint32_t Unsigned(int bits) {
    std::uint32_t v = 0;
    // For the byte 0x78 (01111000) the first five bits read are 01111, which is 15.
    for (int i = 0; i < bits; ++i, ++pos_)
      v = (v << 1) | ((static_cast<unsigned char>(bytes_[pos_ / 8]) >> (7 - pos_ % 8)) & 1u);
    return v;
  }
  std::int32_t Signed(int bits) {
    // A width of 0 is allowed and means 0; without this the sign test would shift by -1.
    if (bits == 0) return 0;
    std::uint32_t v = Unsigned(bits);
    // Copies the sign bit upwards: the 5-bit value 11110 is 30 unsigned, and with all higher bits
    // set it becomes -2.
    if (bits < 32 && (v & (1u << (bits - 1)))) v |= ~((1u << bits) - 1);
    return static_cast<std::int32_t>(v);
  }
  // Rounds up past the padding bits. With 15-bit fields the rectangle takes 5 + 4 * 15 = 65 bits,
  // so the next field starts at byte 9.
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
  // For an uncompressed movie this points into file, otherwise it is redirected to inflated, which
  // must therefore live as long as tail.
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
  // The width is at most 31, so the four fields need at most 124 bits. Checking them together
  // covers the four Signed calls below.
  if (!bits.Has(4 * static_cast<std::size_t>(nbits))) return std::nullopt;
  SwfHeaderInfo info;
  info.version = static_cast<unsigned char>(file[3]);
  // The file stores both horizontal edges before the vertical ones, so the order of these four
  // reads matters.
  info.frame_left = bits.Signed(nbits);
  info.frame_right = bits.Signed(nbits);
  info.frame_top = bits.Signed(nbits);
  info.frame_bottom = bits.Signed(nbits);
  std::size_t at = bits.BytePos();
  if (tail.size() < at + 4) return std::nullopt;
  // Counts from the first byte after the rectangle. Bytes 00 0C are a rate of 12.0, and after them
  // 2C 01 are 300 frames.
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(tail[at + i]); };
  // Frame rate: 8.8 fixed point, fraction byte first.
  info.frame_rate = plx::CLng((byte(1) * 256 + byte(0)) / 256.0);
  info.total_frames = byte(2) | (byte(3) << 8);
  return info;
}

bool HasSwfSignature(std::string_view file) {
  // A file shorter than three bytes gives a shorter view, which matches none of the three.
  const std::string_view sig = file.substr(0, 3);
  return sig == "FWS" || sig == "CWS" || sig == "ZWS";
}

namespace {

// Reads up to size bytes; fewer at the file's end, nullopt on a read error.
std::optional<std::string> ReadUpTo(int fd, std::size_t size) {
  std::string out(size, '\0');
  std::size_t got = 0;
  // One read may return less than asked before the end of the file, so it repeats until size is
  // reached or read returns 0.
  while (got < size) {
    const ssize_t n = ::read(fd, out.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return out;
}

}  // namespace

bool HasSwfSignatureFile(const std::string& path) {
  plx::OpenedFile opened = plx::OpenRegularFile(path);
  if (!opened) return false;
  const std::optional<std::string> head = ReadUpTo(opened.fd.get(), 3);
  return head && HasSwfSignature(*head);
}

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
  // Fewer bytes than asked are no error here; ParseSwfHeader refuses what is too short.
  return ParseSwfHeader(head);
}

bool cSWFHeader::Load(const std::string& path, bool with_frame_count) {
  std::optional<SwfHeaderInfo> info;
  try {
    // An exception leaves info empty and so counts as an unreadable header. info_ then keeps the
    // values of the previous movie.
    info = ReadSwfHeader(path);
  } catch (...) {
  }
  if (!info) {
    plx::Trace("SWFHeader: ", "Cannot read the movie header of ", path);
    return false;
  }
  std::int32_t frames = info_.total_frames;
  info_ = *info;
  // Without the frame count, the count from the earlier load stays in place while the other values
  // change. TotalFrames is therefore brought up to date by LoadSWFEx, not by LoadSWF.
  if (!with_frame_count) info_.total_frames = frames;
  return true;
}

bool cSWFHeader::LoadSWF(const std::string& Pathname) { return Load(Pathname, false); }
bool cSWFHeader::LoadSWFEx(const std::string& Pathname) { return Load(Pathname, true); }

std::int32_t cSWFHeader::TotalFrames() const {
  plx::Trace("SWFHeader: ", "Total Frame Count - ", info_.total_frames);
  return info_.total_frames;
}

namespace {

// A compressed movie body decoded as it is fed, nothing kept: how many bytes
// it gave, and whether it is whole (as long as its header says, and for zlib
// its stream ended with its checksum); more than that is a failure.
class BodyInflater {
 public:
  // want is the uncompressed body length: the length stated in the header less its eight fixed
  // bytes.
  explicit BodyInflater(std::uint64_t want) : want_(want) {}
  virtual ~BodyInflater() = default;
  // Feeds input; false on a data error or more output than wanted.
  virtual bool Feed(std::string_view input) = 0;
  virtual bool Complete() const = 0;
  std::uint64_t produced() const { return produced_; }

 protected:
  std::uint64_t want_;
  std::uint64_t produced_ = 0;
  bool ended_ = false;
  // Scratch space overwritten by each decoding step, since only the number of bytes matters.
  std::array<unsigned char, 1 << 16> out_{};
};

class ZlibInflater final : public BodyInflater {
 public:
  explicit ZlibInflater(std::uint64_t want) : BodyInflater(want) {
    ok_ = inflateInit(&zs_) == Z_OK;
  }
  ~ZlibInflater() override { inflateEnd(&zs_); }
  bool Feed(std::string_view input) override {
    if (!ok_) return false;
    zs_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    zs_.avail_in = static_cast<uInt>(input.size());
    // The output buffer is offered afresh each round, because one piece of input can give far more
    // than 64 KB. Input after the end of the stream is ignored.
    while (zs_.avail_in > 0 && !ended_) {
      zs_.next_out = out_.data();
      zs_.avail_out = static_cast<uInt>(out_.size());
      const int rc = inflate(&zs_, Z_NO_FLUSH);
      produced_ += static_cast<std::uint64_t>(zs_.next_out - out_.data());
      if (rc == Z_STREAM_END) {
        ended_ = true;
      } else if (rc != Z_OK) {
        return false;
      }
      // Tested after every step, so a stream that expands beyond the stated length is stopped
      // within one buffer of it.
      if (produced_ > want_) return false;
    }
    return true;
  }
  bool Complete() const override { return ended_ && produced_ == want_; }

 private:
  z_stream zs_{};
  bool ok_ = false;
};

class LzmaInflater final : public BodyInflater {
 public:
  explicit LzmaInflater(std::uint64_t want) : BodyInflater(want) {
    ok_ = lzma_alone_decoder(&zs_, UINT64_MAX) == LZMA_OK;
  }
  ~LzmaInflater() override { lzma_end(&zs_); }
  // The made-up ".lzma" header names the length, so the decoder stops there.
  bool Feed(std::string_view input) override {
    if (!ok_) return false;
    zs_.next_in = reinterpret_cast<const std::uint8_t*>(input.data());
    zs_.avail_in = input.size();
    // Stops as soon as the wanted length is reached, even if the decoder has not reported its end
    // yet. That is why Complete compares only the length here.
    while (zs_.avail_in > 0 && produced_ < want_ && !ended_) {
      zs_.next_out = out_.data();
      zs_.avail_out = out_.size();
      const lzma_ret rc = lzma_code(&zs_, LZMA_RUN);
      produced_ += static_cast<std::uint64_t>(zs_.next_out - out_.data());
      if (rc == LZMA_STREAM_END) {
        ended_ = true;
      } else if (rc != LZMA_OK) {
        return false;
      }
    }
    return produced_ <= want_;
  }
  bool Complete() const override { return produced_ == want_; }

 private:
  lzma_stream zs_ = LZMA_STREAM_INIT;
  bool ok_ = false;
};

// Little-endian from bytes 4 to 7, so head must hold at least eight bytes. FlashMovieRefusal
// ensures this by parsing the header first.
std::uint32_t StatedLength(std::string_view head) {
  auto byte = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(head[i]));
  };
  return byte(4) | (byte(5) << 8) | (byte(6) << 16) | (byte(7) << 24);
}

// Why the movie's body is not the length its header states ("" when it is).
std::string BodyRefusal(int fd, const std::string& head, std::uint64_t fileSize) {
  // fd must stand right after the bytes in head: those are decoded first and the rest is read on
  // from there.
  const std::uint64_t stated = StatedLength(head);
  // Has to come before the subtraction, which would wrap round for a smaller value.
  if (stated < kFixedHeader) return "its header states a length shorter than the header";
  const std::uint64_t body = stated - kFixedHeader;
  const std::string_view sig = std::string_view(head).substr(0, 3);
  // An uncompressed body needs no decoding, so the file size settles it. Extra bytes at the end
  // are accepted.
  if (sig == "FWS") {
    return fileSize < stated ? "it is cut short (" + std::to_string(fileSize) + " of " +
                                   std::to_string(stated) + " bytes)"
                             : "";
  }
  // Refuses on the stated length alone, before anything is decoded.
  if (body > kMostMovieBytes)
    return "it inflates to " + std::to_string(body >> 20) + " MB, more than a movie here may";
  std::unique_ptr<BodyInflater> inflater;
  std::string_view first = std::string_view(head).substr(kFixedHeader);
  std::string made;  // the ".lzma" header liblzma reads before a ZWS body
  if (sig == "CWS") {
    inflater = std::make_unique<ZlibInflater>(body);
  } else {
    constexpr std::size_t kPropsAt = kFixedHeader + 4, kPropsSize = 5;
    if (head.size() < kPropsAt + kPropsSize) return "it is cut short";
    // Rebuilds the start of the stream: the five property bytes, the body length in eight bytes,
    // then the data already read. The four bytes of compressed length are left out.
    made = head.substr(kPropsAt, kPropsSize);
    for (int i = 0; i < 8; ++i) made += static_cast<char>((body >> (8 * i)) & 0xFF);
    made += head.substr(kPropsAt + kPropsSize);
    // Only a view, so made must live until the first Feed is done.
    first = made;
    inflater = std::make_unique<LzmaInflater>(body);
  }
  bool decoded = inflater->Feed(first);
  // Ends when the body is complete, the file runs out or decoding fails; the tests below tell
  // these cases apart.
  while (decoded && !inflater->Complete()) {
    const std::optional<std::string> more = ReadUpTo(fd, 1 << 16);
    if (!more) return "it cannot be read";
    if (more->empty()) break;
    decoded = inflater->Feed(*more);
  }
  if (!decoded) return "its compressed body does not decode";
  if (inflater->produced() < body)
    return "its compressed body is cut short (" + std::to_string(inflater->produced()) + " of " +
           std::to_string(body) + " bytes)";
  // Reached when the byte count is right but the zlib stream has not ended, so its closing
  // checksum was not confirmed.
  if (!inflater->Complete()) return "its compressed body does not end where its header says";
  return "";
}

}  // namespace

std::string FlashMovieRefusal(const std::filesystem::path& file) {
  plx::OpenedFile opened = plx::OpenRegularFile(file);
  if (!opened) return "it is not a file (" + opened.reason + ")";
  const std::optional<std::string> head = ReadUpTo(opened.fd.get(), 4096);
  if (!head) return "it cannot be read";
  if (!HasSwfSignature(*head)) return "it is not a Flash movie";
  const std::optional<SwfHeaderInfo> info = ParseSwfHeader(*head);
  if (!info) return "it is not a Flash movie: its header does not decode";
  // Widened before subtracting, since the difference of two 32-bit edges may not fit in 32 bits.
  // Edges in reverse order give a negative size and are refused below.
  const std::int64_t width = std::int64_t{info->frame_right} - info->frame_left;
  const std::int64_t height = std::int64_t{info->frame_bottom} - info->frame_top;
  // Stage lengths are in twips, 20 to a pixel, so the lower limit of 20 below is one pixel.
  constexpr std::int64_t kMostTwips = std::int64_t{kMostMoviePixels} * 20;
  if (width < 20 || height < 20 || width > kMostTwips || height > kMostTwips)
    return "its stage of " + std::to_string(width / 20) + " x " + std::to_string(height / 20) +
           " pixels is not 1 to " + std::to_string(kMostMoviePixels) + " pixels a side";
  // Comes last because it may have to read and decode the whole file; the tests above need just
  // its first 4096 bytes.
  if (const std::string why =
          BodyRefusal(opened.fd.get(), *head, static_cast<std::uint64_t>(opened.st.st_size));
      !why.empty())
    return "it is not a Flash movie: " + why;
  return "";
}

}  // namespace tsy
