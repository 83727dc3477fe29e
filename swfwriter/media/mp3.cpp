#include "swfwriter/media/mp3.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/base/openfile.h"

namespace rendivex {

namespace {

// Layer III bitrates in kbit/s by the header's 4-bit index; 0 = free format or invalid.
constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRates[4] = {44100, 48000, 32000, 0};

// The Layer III frames of a byte stream, walked through a window of it: bytes
// that do not pass the header test are skipped one by one, a frame's padding
// byte is taken when the data holds it, and a frame cut short by the end of
// the data ends the walk. read(buffer, n) gives the next bytes: their count,
// 0 at the end, -1 on an error. Only the window is held, never the stream.
class FrameWalk {
 public:
  using Read = ssize_t (*)(void* source, uint8_t* buffer, size_t n);
  FrameWalk(Read read, void* source) : read_(read), source_(source) {}
  // Over bytes already in memory.
  explicit FrameWalk(std::string_view bytes)
      : window_(bytes.begin(), bytes.end()), end_(bytes.size()), atEnd_(true) {}

  // Calls frame(header, bytes, length) for each frame while it answers true;
  // false when reading failed.
  template <class F>
  bool Walk(F&& frame) {
    for (;;) {
      if (!Have(4)) return !failed_;
      const uint8_t* at = window_.data() + pos_;
      std::optional<Mp3FrameHeader> h;
      if (at[0] != 0xFF || !(h = ParseMp3FrameHeader(at))) {
        ++pos_;
        continue;
      }
      const size_t nominal = static_cast<size_t>(h->NominalSize());
      Have(nominal + 1);
      if (failed_) return false;
      const size_t available = end_ - pos_;
      if (nominal > available) return true;  // cut short by the end of the data
      const size_t length = nominal + (h->padding && nominal < available ? 1 : 0);
      if (!frame(*h, window_.data() + pos_, length)) return true;
      pos_ += length;
    }
  }

 private:
  static constexpr size_t kPiece = 1 << 20;

  // Whether n bytes from pos_ on are in the window, reading more while they
  // are not and the stream goes on.
  bool Have(size_t n) {
    while (end_ - pos_ < n && !atEnd_) {
      if (pos_ > 0) {  // what was walked goes
        std::memmove(window_.data(), window_.data() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
      }
      if (window_.size() < end_ + kPiece) window_.resize(end_ + kPiece);
      const ssize_t got = read_(source_, window_.data() + end_, kPiece);
      if (got < 0) failed_ = true;
      if (got <= 0) atEnd_ = true;
      if (got > 0) end_ += static_cast<size_t>(got);
    }
    return end_ - pos_ >= n;
  }

  Read read_ = nullptr;
  void* source_ = nullptr;
  std::vector<uint8_t> window_;
  size_t pos_ = 0, end_ = 0;
  bool atEnd_ = false, failed_ = false;
};

ssize_t ReadFd(void* fd, uint8_t* buffer, size_t n) {
  for (;;) {
    const ssize_t got = ::read(*static_cast<int*>(fd), buffer, n);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Walks the frames of the file at path; false, with the reason in why, when
// it cannot be opened or read.
template <class F>
bool WalkFile(const std::filesystem::path& path, F&& frame, std::string& why) {
  plx::OpenedFile file = plx::OpenRegularFile(path);
  if (!file) {
    why = "Could not open audio file " + path.string() + ": " + file.reason;
    return false;
  }
  int fd = file.fd.get();
  if (FrameWalk(&ReadFd, &fd).Walk(std::forward<F>(frame))) return true;
  why = "Could not read audio file " + path.string() + ": " + std::strerror(errno);
  return false;
}

}  // namespace

std::optional<Mp3FrameHeader> ParseMp3FrameHeader(const uint8_t* b) {
  if (b[0] != 0xFF || b[1] < 0xE0) return std::nullopt;
  const int version = (b[1] >> 3) & 3;
  if (version == 1 || ((b[1] >> 1) & 3) != 1) return std::nullopt;
  Mp3FrameHeader h;
  h.versionShift = version == 3 ? 0 : version == 2 ? 1 : 2;
  h.sampleRate = kSampleRates[(b[2] >> 2) & 3] >> h.versionShift;
  h.bitrate = 1000 * (h.versionShift == 0 ? kBitratesMpeg1 : kBitratesMpeg2)[b[2] >> 4];
  if (h.sampleRate == 0 || h.bitrate == 0) return std::nullopt;
  h.stereo = (b[3] >> 6) != 3;
  h.padding = (b[2] >> 1) & 1;
  return h;
}

int SoundRateCode(int sampleRate) {
  switch (sampleRate) {
    case 44100: return 3;
    case 22050: return 2;
    case 11025: return 1;
    case 5512: return 0;
    default: return -1;
  }
}

void SoundInfo::Write(ByteStream& out) const {
  PutU8(out, (inPoint ? 1 : 0) | (outPoint ? 2 : 0) | (loopCount ? 4 : 0) |
                 (envelope.empty() ? 0 : 8));
  if (inPoint) PutU32(out, *inPoint);
  if (outPoint) PutU32(out, *outPoint);
  if (loopCount) PutU16(out, *loopCount);
  if (!envelope.empty()) {
    PutU8(out, static_cast<uint32_t>(envelope.size()));
    for (const SoundEnvelopePoint& p : envelope) {
      PutU32(out, p.position);
      PutU16(out, p.left);
      PutU16(out, p.right);
    }
  }
}

// ---- reading ---------------------------------------------------------------------

void Mp3Track::Append(const Mp3FrameHeader& h, const uint8_t* bytes, size_t length) {
  offsets_.push_back(data_.size());
  sizes_.push_back(static_cast<int>(length));
  data_.insert(data_.end(), bytes, bytes + length);
  versionShift_ = h.versionShift;
  sampleRate_ = h.sampleRate;
  stereo_ = h.stereo;
  bitrate_ = h.bitrate;
  samplesPerFrame_ = h.SamplesPerFrame();
}

Mp3Track Mp3Track::Parse(std::string_view bytes, int frameRate) {
  Mp3Track track;
  track.frameRate_ = frameRate;
  track.data_.reserve(bytes.size());
  FrameWalk(bytes).Walk([&](const Mp3FrameHeader& h, const uint8_t* frame, size_t length) {
    track.Append(h, frame, length);
    return true;
  });
  return track;
}

Mp3Track Mp3Track::Load(const std::filesystem::path& path, double frameRate, double mostSeconds) {
  if (frameRate < 1)
    throw ConversionException("The movie's frame rate is below 1 frame per second, too low for "
                              "timeline audio");
  Mp3Track track;
  track.frameRate_ = static_cast<int>(frameRate);
  // Frames are kept as they are read; reading stops once the track plays
  // longer than a movie can carry it.
  double seconds = 0;
  bool tooLong = false;
  std::string why;
  const bool read = WalkFile(
      path,
      [&](const Mp3FrameHeader& h, const uint8_t* frame, size_t length) {
        seconds += static_cast<double>(h.SamplesPerFrame()) / h.sampleRate;
        tooLong = seconds > mostSeconds;
        if (!tooLong) track.Append(h, frame, length);
        return !tooLong;
      },
      why);
  if (!read) throw ConversionException(why);
  if (tooLong)
    throw ConversionException("The audio file plays longer than a movie can carry it (" +
                              std::to_string(static_cast<long long>(mostSeconds)) +
                              " seconds at this frame rate): " + path.string());
  if (track.FrameCount() == 0)
    throw ConversionException("No MPEG Layer III audio frames in " + path.string());
  if (SoundRateCode(track.sampleRate_) < 0)
    throw ConversionException("Audio sample rate " + std::to_string(track.sampleRate_) +
                              " Hz cannot be carried by the movie (44100, 22050 or 11025 Hz "
                              "needed): " + path.string());
  return track;
}

std::optional<double> Mp3DurationSeconds(const std::filesystem::path& path) {
  // Counted as the stream is read: a track of any length takes no more
  // memory than a piece of it.
  size_t frames = 0;
  int sampleRate = 0, samplesPerFrame = 0;
  std::string why;
  const bool read = WalkFile(
      path,
      [&](const Mp3FrameHeader& h, const uint8_t*, size_t) {
        ++frames;
        sampleRate = h.sampleRate;
        samplesPerFrame = h.SamplesPerFrame();
        return true;
      },
      why);
  if (!read || frames == 0 || sampleRate <= 0) return std::nullopt;
  return static_cast<double>(frames) * samplesPerFrame / sampleRate;
}

// ---- writing ---------------------------------------------------------------------

uint8_t Mp3Track::FormatByte() const {
  // MP3 (format 2), the rate code, 16-bit samples, mono or stereo.
  const int rate = SoundRateCode(sampleRate_);
  return static_cast<uint8_t>(2 << 4 | (rate < 0 ? 0 : rate) << 2 | 1 << 1 | (stereo_ ? 1 : 0));
}

void Mp3Track::WriteSoundStreamHead(ByteStream& out) const {
  SoundStreamHead2 head;
  head.stream = FormatByte();
  if (samplesPerFrame_ > 0 && frameRate_ > 0) {
    const double a = 1000.0 / frameRate_;
    const double b = 1000.0 / (static_cast<double>(sampleRate_) / samplesPerFrame_);
    head.samplesPerMovieFrame = static_cast<uint16_t>(std::trunc(a / b * samplesPerFrame_));
  }
  head.Write(out);
}

void Mp3Track::WriteSoundStreamBlock(ByteStream& out) {
  if (frameRate_ < 0) finished_ = true;
  if (finished_) return;
  size_t count = 0;
  double a = 0, b = 0;
  if (samplesPerFrame_ > 0 && frameRate_ > 0) {
    a = 1000.0 / frameRate_;
    b = 1000.0 / (static_cast<double>(sampleRate_) / samplesPerFrame_);
    const double s = carriedSamples_ * b / samplesPerFrame_;
    while (s + static_cast<double>(count) * b <= a) ++count;
    count = std::min(count, FrameCount() - nextFrame_);
  }
  SoundStreamBlock block;
  block.sampleCount = static_cast<uint16_t>(count * samplesPerFrame_);
  block.seekSamples = static_cast<int16_t>(carriedSamples_);
  if (count > 0) {
    const size_t begin = offsets_[nextFrame_];
    const size_t end = offsets_[nextFrame_ + count - 1] + sizes_[nextFrame_ + count - 1];
    block.data = data_.data() + begin;
    block.size = end - begin;
  }
  block.Write(out);
  nextFrame_ += count;
  ++blocksWritten_;
  if (b > 0) {
    carriedSamples_ = static_cast<int>(
        std::trunc((nextFrame_ * b - blocksWritten_ * a) / b * samplesPerFrame_));
  }
  // A track without frames or frame rate still ends after its first block.
  if (nextFrame_ >= FrameCount() || b <= 0) finished_ = true;
}

uint16_t Mp3Track::WriteEventSound(ByteStream& out) {
  DefineSound sound;
  sound.flags = FormatByte();
  sound.sampleCount = static_cast<uint32_t>(FrameCount() * samplesPerFrame_);
  sound.data = data_;
  sound.Write(out);
  finished_ = true;
  return sound.id;
}

DefineSound::DefineSound() : id(NextCharacterId()) {}

void DefineSound::Write(ByteStream& out) {
  ByteStream body;
  body.reserve(9 + data.size());
  PutU16(body, id);
  PutU8(body, flags);
  PutU32(body, sampleCount);
  PutU16(body, static_cast<uint16_t>(seekSamples));
  PutBytes(body, data);
  WriteTag(out, kTagDefineSound, body);
}

void StartSound::Write(ByteStream& out) {
  ByteStream body;
  PutU16(body, id);
  info.Write(body);
  WriteTag(out, kTagStartSound, body);
}

void SoundStreamHead2::Write(ByteStream& out) {
  ByteStream body;
  PutU8(body, playback);
  PutU8(body, stream);
  PutU16(body, samplesPerMovieFrame);
  WriteTag(out, kTagSoundStreamHead2, body);
}

void SoundStreamBlock::Write(ByteStream& out) {
  ByteStream body;
  body.reserve(4 + size);
  PutU16(body, sampleCount);
  PutU16(body, static_cast<uint16_t>(seekSamples));
  PutBytes(body, data, size);
  WriteTag(out, kTagSoundStreamBlock, body);
}

}  // namespace rendivex
