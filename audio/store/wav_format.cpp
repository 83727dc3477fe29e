/*
 * Judges a WAV file from its raw bytes and builds the header of a PCM one. CheckWave reads the
 * RIFF header, then has FindChunk look for the format chunk and, when that says PCM, for the data
 * chunk. The format comes first because its channels and bits give the frame size by which the
 * data is counted. Both read through a ByteSource, so bytes in memory and an open file are judged
 * alike, and the verdict is gathered in one WaveCheck.
 */
#include "audio/store/wav_format.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "platform/base/text.h"

namespace audio {
namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
// Each byte is widened before its shift, as a top byte of 0x80 or more would otherwise reach an
// int's sign bit.
std::uint32_t U32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t U16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// How much of the file one read of the chunk walk takes.
constexpr std::uint64_t kWalkWindow = 256 * 1024;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

bool IdIs(const unsigned char* p, std::string_view id) {
  return plx::EqualsNoCase(std::string_view(reinterpret_cast<const char*>(p), 4), id);
}

// to_chars writes no terminating zero, so the string is cut at end. 66150 frames at 44100 Hz give
// "1.500"; a rate of 0 or less gives "0.000" instead of a division by zero.
std::string Seconds(std::int64_t frames, std::int32_t rate) {
  char buffer[64];
  const double seconds = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

void PutU16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

void PutU32(std::uint8_t* p, std::uint32_t v) {
  PutU16(p, v & 0xFFFF);
  PutU16(p + 2, v >> 16);
}

}  // namespace

std::array<std::uint8_t, 44> PcmWaveHeader(std::int32_t channels, std::int32_t rate,
                                           std::int32_t bits, std::uint32_t dataSize) {
  std::array<std::uint8_t, 44> h{};
  const std::uint32_t align = static_cast<std::uint32_t>(bits / 8 * channels);
  std::memcpy(h.data(), "RIFF", 4);
  // The RIFF size leaves out its own 8 bytes of id and size, hence 44 - 8 = 36. The sum is 32-bit
  // and wraps once dataSize passes 4294967259.
  PutU32(h.data() + 4, dataSize + 36);
  std::memcpy(h.data() + 8, "WAVEfmt ", 8);
  PutU32(h.data() + 16, 16);
  PutU16(h.data() + 20, 1);
  PutU16(h.data() + 22, static_cast<std::uint32_t>(channels));
  PutU32(h.data() + 24, static_cast<std::uint32_t>(rate));
  PutU32(h.data() + 28, static_cast<std::uint32_t>(rate) * align);
  PutU16(h.data() + 32, align);
  PutU16(h.data() + 34, static_cast<std::uint32_t>(bits));
  std::memcpy(h.data() + 36, "data", 4);
  PutU32(h.data() + 40, dataSize);
  return h;
}

bool MemorySource::Read(std::uint64_t offset, void* out, std::size_t n) const {
  // The offset is tested first so that the subtraction cannot wrap; a test of offset + n could
  // overflow and pass.
  if (offset > bytes_.size() || bytes_.size() - offset < n) return false;
  std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

// pread takes its own offset, so the descriptor's file position is neither used nor moved. It may
// return fewer bytes than asked, hence the loop. On false, part of out may already be written.
bool FileSource::Read(std::uint64_t offset, void* out, std::size_t n) const {
  auto* p = static_cast<unsigned char*>(out);
  while (n > 0) {
    const ssize_t got = ::pread(fd_, p, n, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

ChunkSpan FindChunk(const ByteSource& src, std::string_view id, std::uint64_t start,
                    std::uint64_t end) {
  ChunkSpan span;
  if (id.size() != 4) return span;
  char wanted[4];
  for (int i = 0; i < 4; ++i) wanted[i] = LowerAscii(id[static_cast<std::size_t>(i)]);
  // A quick first test of the four bytes with bit 5 set in each (which the
  // case of a letter differs by); only a header that passes it is compared.
  const std::uint32_t quick = U32(reinterpret_cast<const unsigned char*>(wanted)) | 0x20202020u;
  const std::uint64_t searchLength = end > start ? end - start : 0;
  // The walk never reads past the file's real end, and reads the headers
  // through a window of the file: a file of many tiny (or empty) chunks costs
  // one read per window, not one per header.
  const std::uint64_t walkEnd = std::min(end, src.Size());
  std::vector<unsigned char> window;
  std::uint64_t windowAt = 0;
  std::uint64_t p = start;
  while (p + 8 <= walkEnd) {
    if (p < windowAt || p + 8 > windowAt + window.size()) {
      // The window starts at p, so a header that straddled the old window's end is now whole. The
      // loop condition leaves at least 8 bytes for it.
      window.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWalkWindow, walkEnd - p)));
      if (!src.Read(p, window.data(), window.size())) break;
      windowAt = p;
    }
    const unsigned char* header = window.data() + (p - windowAt);
    const std::uint64_t size = U32(header + 4);
    // Bit 5 also hides differences between bytes that are not letters: "fmt" followed by a zero
    // byte passes the quick test for "fmt ", and the exact comparison turns it down.
    if ((U32(header) | 0x20202020u) == quick &&
        LowerAscii(static_cast<char>(header[0])) == wanted[0] &&
        LowerAscii(static_cast<char>(header[1])) == wanted[1] &&
        LowerAscii(static_cast<char>(header[2])) == wanted[2] &&
        LowerAscii(static_cast<char>(header[3])) == wanted[3]) {
      span.found = true;
      span.dataOffset = p + 8;
      // In a range of 12 to 1036 the limit is 1024: a header at 36 that declares 2000 gets 1036 -
      // 44 = 992. The limit is the whole range, not what is left after p, so a span may pass end
      // and the caller has to compare it with the file.
      span.dataSize = size >= 1 && size <= searchLength ? size : end - (p + 8);
      return span;
    }
    // A size of 5 moves on by 8 + 5 + 1 = 14. Even an empty chunk moves p by 8, so the walk ends.
    p += 8 + size + (size & 1);
  }
  return span;
}

WaveCheck CheckWave(const ByteSource& src, bool decoded) {
  WaveCheck check;
  auto fail = [&](std::string text, bool critical = false) {
    check.error = std::move(text);
    check.critical = critical;
    return check;
  };
  const std::string in = decoded ? "the decoded file" : "this file";
  std::uint64_t L = src.Size();
  if (L < 45) return fail("No wave Data found in file", !decoded);
  unsigned char head[12];
  if (!src.Read(0, head, sizeof head)) return fail("No wave Data found in file", !decoded);
  if (!IdIs(head, "riff")) return fail("\"RIFF\" chunk is not found in " + in, true);
  const std::uint64_t R = U32(head + 4);
  // The chunks end where the RIFF chunk ends (8 bytes of RIFF header plus
  // its size), or at the end of the file when the size says nothing. The
  // walk itself stops at the end of the file.
  const std::uint64_t end = R > 12 ? R + 8 : L;
  if (R > 12) {
    if (R > L)
      check.warnings.push_back(
          "\"RIFF\" chunk is shown as bigger then the file size.\n"
          "If loading this file failes you can try renaming it to .raw file");
  }
  if (!IdIs(head + 8, "wave"))
    return fail("\"RIFF\" chunk is not starting with \"WAVE\" in " + in, true);

  const ChunkSpan fmt = FindChunk(src, "fmt ", 12, end);
  if (!fmt.found) return fail("Format chunk is not found in " + in);
  unsigned char f[16];
  // dataSize can be a declared size that the file does not hold, so the 16 bytes are checked
  // against L as well.
  if (fmt.dataSize < 16 || fmt.dataOffset + 16 > L || !src.Read(fmt.dataOffset, f, sizeof f))
    return fail("Format chunk is smaller then required in " + in);
  WaveLayout& w = check.layout;
  w.fmtOffset = fmt.dataOffset;
  w.formatTag = static_cast<std::int16_t>(U16(f));
  const std::uint16_t channels = U16(f + 2);
  const std::uint32_t rate = U32(f + 4);
  const std::uint16_t bits = U16(f + 14);
  w.channels = channels;
  w.rate = rate > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(rate);
  w.bits = bits;
  // Leaves before the data chunk is looked for, with ok false and error empty, so a caller has to
  // look at compressed before it takes ok as a refusal.
  if (w.formatTag != 1) {
    check.compressed = true;
    return check;
  }
  if (L > kMaxWaveBytes) {
    check.warnings.push_back("This wav file is too large\nOnly about 2GB will be opened");
    L = kMaxWaveBytes;
  }
  const ChunkSpan data = FindChunk(src, "data", 12, end);
  if (!data.found) return fail("Data chunk is not found in " + in);
  w.dataOffset = data.dataOffset;
  w.dataSize = data.dataSize;
  if (rate < 1000 || rate > 200000)
    return fail("Sampling rate " + std::to_string(rate) + " Hz is not supported");
  if (channels != 1 && channels != 2)
    return fail("Channel info invalid at byte location " + std::to_string(fmt.dataOffset + 3));
  if (bits != 8 && bits != 16)
    return fail("Bits per sample " + std::to_string(bits) +
                " is invalid or not supported (at byte location " +
                std::to_string(fmt.dataOffset + 15) + ")");
  // Both fields have been checked by now, so this is 1, 2 or 4 and the divisions below cannot meet
  // a zero.
  w.blockAlign = static_cast<std::int32_t>(bits / 8 * channels);
  if (w.dataSize < static_cast<std::uint64_t>(w.blockAlign))
    return fail("Data chunk is too small " + in);
  // Whole frames only: a last, partial frame is not one.
  const std::int64_t declared = static_cast<std::int64_t>(w.dataSize / w.blockAlign);
  // With L = 1044, data at 44 and 4 bytes per frame, 250 frames are present; a header that
  // declares 300 gets a warning and 250.
  const std::int64_t present =
      w.dataOffset < L ? static_cast<std::int64_t>((L - w.dataOffset) / w.blockAlign) : 0;
  w.frames = declared;
  if (declared > present) {
    check.warnings.push_back(
        "Header shows that the size of audio is\n" + std::to_string(declared) + " Samples (" +
        Seconds(declared, w.rate) + " Seconds)\nBut as per the size of the file it will be\n" +
        std::to_string(present) + " Samples (" + Seconds(present, w.rate) + " Seconds)");
    w.frames = present;
  }
  // Reached when the header declares enough but the file, or its part below the size limit, holds
  // no whole frame.
  if (w.frames < 1) return fail("Data chunk is too small " + in);
  check.ok = true;
  return check;
}

}  // namespace audio
