// The RIFF WAVE layout as the reader sees it: the chunk walk and the checks
// of the format and data chunks, on bytes from any source. No block, store
// or document is touched, so a file is judged whole before anything changes.
//
// Offsets are in bytes from the start of the file (0-based here); numbers
// are little-endian. Chunk ids compare without regard to case; every chunk
// is skipped with its pad byte when its size is odd; sizes are unsigned
// 32-bit and walked in 64-bit arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace audio {

// What the reader reads from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Exactly n bytes at offset; false when they cannot be read.
  virtual bool Read(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Read(std::uint64_t offset, void* out, std::size_t n) const override;

 private:
  std::string_view bytes_;
};

// Reads through an open file descriptor (pread); size from fstat.
class FileSource final : public ByteSource {
 public:
  FileSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, void* out, std::size_t n) const override;

 private:
  int fd_;
  std::uint64_t size_;
};

struct ChunkSpan {
  bool found = false;
  std::uint64_t dataOffset = 0;  // first byte of the chunk's data
  std::uint64_t dataSize = 0;
};

// The chunk with id (4 characters, any case) among the chunks from start to
// end. A header is examined when all 8 of its bytes lie in the range and in
// the file; headers are read a window of the file at a time. The
// size is the declared one when it is at least 1 and fits the search range;
// otherwise (0, as streaming writers leave it, or too large) the rest of the
// range.
ChunkSpan FindChunk(const ByteSource& src, std::string_view id, std::uint64_t start,
                    std::uint64_t end);

// The largest file the reader takes (1 MiB less than 2 GiB): block positions
// are 32-bit.
inline constexpr std::uint64_t kMaxWaveBytes = 2146435072;

struct WaveLayout {
  std::int16_t formatTag = 0;  // 1 = PCM; others go to the decoder
  std::int32_t channels = 0;
  std::int32_t rate = 0;
  std::int32_t bits = 0;
  std::uint64_t fmtOffset = 0;
  std::uint64_t dataOffset = 0;
  std::uint64_t dataSize = 0;
  std::int32_t blockAlign = 0;
  // Whole frames the reader takes: those the header declares, at most those
  // the file holds (within kMaxWaveBytes).
  std::int64_t frames = 0;
};

struct WaveCheck {
  bool ok = false;
  // Not PCM: the file must go through the decoder first (layout has the tag).
  bool compressed = false;
  WaveLayout layout;
  // Why the file is refused, as the author reads it, and whether it is the
  // critical kind (not a RIFF WAVE file at all).
  std::string error;
  bool critical = false;
  // What was taken as it is, for the author (RIFF size past the end of the
  // file, a file over the size limit, fewer frames than declared).
  std::vector<std::string> warnings;
};

// The 44-byte header of a PCM WAV as the writers write it: RIFF size =
// dataSize + 36, a 16-byte fmt chunk (tag 1), then the data chunk's header.
std::array<std::uint8_t, 44> PcmWaveHeader(std::int32_t channels, std::int32_t rate,
                                           std::int32_t bits, std::uint32_t dataSize);

// Judges a WAV file: RIFF and WAVE ids, the format chunk (at least 16
// bytes), a PCM format tag, the data chunk, a rate of 1000 .. 200000 Hz, 1 or
// 2 channels (the whole 16-bit field), 8 or 16 bits, at least one frame.
// With decoded set (a file the decoder made) the messages say so.
WaveCheck CheckWave(const ByteSource& src, bool decoded = false);

}  // namespace audio
