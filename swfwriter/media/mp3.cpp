#include "swfwriter/media/mp3.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

namespace rendivex {

namespace {

// Layer III bitrates in kbit/s by the header's 4-bit index; 0 = free format or invalid.
constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRates[4] = {44100, 48000, 32000, 0};

// Index of the first accepted header at or after pos, or npos.
size_t FindFrame(const uint8_t* data, size_t size, size_t pos) {
  for (size_t i = pos; i + 3 < size; ++i) {
    if (data[i] == 0xFF && ParseMp3FrameHeader(data + i)) return i;
  }
  return std::string::npos;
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

Mp3Track Mp3Track::Parse(std::string_view bytes, int frameRate) {
  Mp3Track track;
  track.frameRate_ = frameRate;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  track.data_.reserve(size);
  for (size_t at = FindFrame(data, size, 0); at != std::string::npos;) {
    const Mp3FrameHeader h = *ParseMp3FrameHeader(data + at);
    const size_t nominal = static_cast<size_t>(h.NominalSize());
    if (nominal > size - at) break;  // cut short by the end of the data
    const size_t length = nominal + (h.padding && at + nominal < size ? 1 : 0);
    track.offsets_.push_back(track.data_.size());
    track.sizes_.push_back(static_cast<int>(length));
    track.data_.insert(track.data_.end(), data + at, data + at + length);
    track.versionShift_ = h.versionShift;
    track.sampleRate_ = h.sampleRate;
    track.stereo_ = h.stereo;
    track.bitrate_ = h.bitrate;
    track.samplesPerFrame_ = h.SamplesPerFrame();
    at = FindFrame(data, size, at + length);
  }
  return track;
}

Mp3Track Mp3Track::Load(const std::filesystem::path& path, double frameRate) {
  if (frameRate < 1)
    throw ConversionException("The movie's frame rate is below 1 frame per second, too low for "
                              "timeline audio");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ConversionException("Could not open audio file " + path.string());
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ConversionException("Could not read audio file " + path.string());
  Mp3Track track = Parse(bytes, static_cast<int>(frameRate));
  if (track.FrameCount() == 0)
    throw ConversionException("No MPEG Layer III audio frames in " + path.string());
  if (SoundRateCode(track.sampleRate_) < 0)
    throw ConversionException("Audio sample rate " + std::to_string(track.sampleRate_) +
                              " Hz cannot be carried by the movie (44100, 22050 or 11025 Hz "
                              "needed): " + path.string());
  return track;
}

std::optional<double> Mp3DurationSeconds(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  const Mp3Track track = Mp3Track::Parse(bytes, 1);
  if (track.FrameCount() == 0 || track.SampleRate() <= 0) return std::nullopt;
  return static_cast<double>(track.FrameCount()) * track.SamplesPerFrame() / track.SampleRate();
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
