/*
 * Writes a recording to disk through a POSIX descriptor. Create makes the file with a header for
 * zero data bytes, Append turns samples into bytes and counts whole frames in frames_, and Finish
 * writes the header again from that count. An fd_ of -1 means closed, and Append and Finish then
 * refuse. The path outlives Finish, so Discard can still delete a file that could not be
 * completed.
 */
#include "audio/editor/recorder/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "audio/store/wav_format.h"

namespace recorder {

namespace {

std::string ErrnoText(const std::string& what, int err) { return what + ": " + std::strerror(err); }

}  // namespace

// Closes only: a file neither finished nor discarded stays on disk with the header that declares
// no data.
RecordFile::~RecordFile() { Close(); }

// Ownership of the descriptor moves; the -1 left behind keeps the other object's destructor from
// closing it.
RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      format_(other.format_),
      maxDataBytes_(other.maxDataBytes_),
      frames_(other.frames_) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    // The file held so far would otherwise leak its descriptor. The self-assignment test above
    // matters because this would close the very descriptor about to be taken.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    format_ = other.format_;
    maxDataBytes_ = other.maxDataBytes_;
    frames_ = other.frames_;
  }
  return *this;
}

plx::Result<RecordFile> RecordFile::Create(const std::string& path, const RecordFormat& format,
                                           std::int64_t maxDataBytes) {
  if (!format.Usable()) return plx::Failure{"a recording has 1 or 2 channels of 8 or 16 bits"};
  // O_EXCL makes the call fail when the name exists, so no earlier recording is overwritten.
  // O_CLOEXEC keeps the descriptor out of programs the editor starts, and 0600 lets only the owner
  // read the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return plx::Failure{ErrnoText("cannot make the recording file " + path, errno)};
  RecordFile file;
  file.fd_ = fd;
  file.path_ = path;
  file.format_ = format;
  // A negative limit becomes 0, a file without room; a larger one is cut to what the header's
  // sizes allow.
  file.maxDataBytes_ = std::clamp<std::int64_t>(maxDataBytes, 0, kMaxDataBytes);
  const auto header = audio::PcmWaveHeader(format.channels, format.rate, format.bits, 0);
  if (plx::Status s = file.WriteBytes(header.data(), header.size()); !s) {
    // Leaves no partly written file behind under the new name.
    file.Discard();
    return plx::Failure{s.Reason()};
  }
  return file;
}

std::int64_t RecordFile::Room() const {
  // The division drops a part frame: with 4-byte frames and a limit of 1002 bytes the file takes
  // 250, so after 200 frames the room is 50.
  return std::max<std::int64_t>(0, maxDataBytes_ / format_.BlockAlign() - frames_);
}

plx::Status RecordFile::WriteBytes(const std::uint8_t* bytes, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd_, bytes, n);
    if (w < 0) {
      // A signal interrupted the call before it wrote anything, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return plx::Failure{ErrnoText("cannot write the recording file " + path_, errno)};
    }
    // write may take fewer bytes than asked; the loop goes on with the rest.
    bytes += w;
    n -= static_cast<std::size_t>(w);
  }
  return {};
}

plx::Status RecordFile::Append(std::span<const std::int16_t> samples) {
  if (fd_ < 0) return plx::Failure{"the recording file is not open"};
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  const std::int64_t given = static_cast<std::int64_t>(samples.size() / ch);
  // Only whole frames that fit are kept: 480 given with room for 100 writes 100, then answers with
  // the failure below.
  const std::int64_t frames = std::min(given, Room());
  samples = samples.first(static_cast<std::size_t>(frames) * ch);
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * static_cast<std::size_t>(format_.bits / 8));
  for (std::int16_t v : samples) {
    if (format_.bits == 8) {
      // Unsigned storage puts silence at 128: -128 becomes 0, 0 becomes 128 and 127 becomes 255.
      // Values beyond 8 bits are clamped first, so they cannot wrap around.
      bytes.push_back(static_cast<std::uint8_t>(std::clamp<int>(v, -128, 127) + 128));
    } else {
      // Split by shifts so the byte order does not depend on the machine: -2 is 0xFFFE and is
      // stored as FE, FF.
      const auto u = static_cast<std::uint16_t>(v);
      bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
      bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
  }
  if (plx::Status s = WriteBytes(bytes.data(), bytes.size()); !s) return s;
  // Counted only after the whole block is written, as Finish takes the data size from this number.
  frames_ += frames;
  if (frames < given)
    return plx::Failure{"The recording file is full: a recording holds at most " +
                        SecondsText(frames_, format_.rate) + " seconds in this format."};
  return {};
}

plx::Status RecordFile::AppendSilence(std::int64_t frames) {
  if (frames <= 0) return {};
  // Silence of 8-bit samples is the centre, 0.
  std::vector<std::int16_t> zeros(
      static_cast<std::size_t>(std::min<std::int64_t>(frames, 65536) * format_.channels));
  while (frames > 0) {
    // One block of zeros serves a gap of any length: 150000 frames go out as 65536, 65536 and
    // 18928. A full file ends the loop through Append's failure.
    const std::int64_t n = std::min<std::int64_t>(frames, 65536);
    if (plx::Status s =
            Append(std::span(zeros).first(static_cast<std::size_t>(n * format_.channels)));
        !s)
      return s;
    frames -= n;
  }
  return {};
}

plx::Status RecordFile::Finish() {
  if (fd_ < 0) return plx::Failure{"the recording file is not open"};
  // Fits 32 bits because Append never goes past Room, whose limit Create has clamped.
  const auto dataBytes = static_cast<std::uint32_t>(frames_ * format_.BlockAlign());
  const auto header = audio::PcmWaveHeader(format_.channels, format_.rate, format_.bits, dataBytes);
  plx::Status s;
  // pwrite at offset 0 replaces the provisional header, which has the same length, and leaves the
  // samples alone. fsync then brings out disk errors while they can still be told.
  if (::pwrite(fd_, header.data(), header.size(), 0) != static_cast<ssize_t>(header.size()))
    s = plx::Failure{ErrnoText("cannot complete the recording file " + path_, errno)};
  else if (::fsync(fd_) != 0)
    s = plx::Failure{ErrnoText("cannot complete the recording file " + path_, errno)};
  // The descriptor is closed whatever happened above, but a close error is reported only when
  // there is no earlier one.
  if (::close(std::exchange(fd_, -1)) != 0 && s)
    s = plx::Failure{ErrnoText("cannot complete the recording file " + path_, errno)};
  return s;
}

// Also works after Finish, since the path is still known. Clearing the path keeps a second call
// from deleting a later file of the same name.
void RecordFile::Discard() {
  Close();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void RecordFile::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

}  // namespace recorder
