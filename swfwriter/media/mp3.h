#pragma once
// MP3 timeline audio: reading an MP3 file into its MPEG Layer III frames,
// splitting them over movie frames, and the four sound tags DefineSound,
// StartSound, SoundStreamHead2 and SoundStreamBlock.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "swfwriter/model/format.h"

namespace rendivex {

// One accepted MPEG audio frame header (Layer III only).
struct Mp3FrameHeader {
  int versionShift = 0;  // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5
  int sampleRate = 0;    // Hz
  bool stereo = false;   // channel mode is not single-channel
  int bitrate = 0;       // bits per second
  bool padding = false;  // one byte follows the nominal size

  int SamplesPerFrame() const { return versionShift == 0 ? 1152 : 576; }
  // (MPEG-1 ? 144 : 72) * bitrate / sample rate, without the padding byte.
  int NominalSize() const { return (versionShift == 0 ? 144 : 72) * bitrate / sampleRate; }
};

// The header at b[0..3] when it is an MPEG-1/2/2.5 Layer III header with a
// known sample rate and a bitrate other than free format; nullopt otherwise.
std::optional<Mp3FrameHeader> ParseMp3FrameHeader(const uint8_t* b);

// The playing time in seconds of the Layer III frames Mp3Track::Parse finds in
// the file at path (every frame at the last frame's sample rate, as a movie
// streams them): the time a movie's stream of the file lasts. nullopt when the
// file cannot be read or holds no such frame. The file is read a piece at a
// time: a track of any length is measured in little memory.
std::optional<double> Mp3DurationSeconds(const std::filesystem::path& path);

// The two-bit sound rate code of 44100 (3), 22050 (2), 11025 (1) and
// 5512 Hz (0); -1 for any rate a movie's sound header cannot carry.
int SoundRateCode(int sampleRate);

// SOUNDINFO of StartSound; every flag clear plays the sound once from its start.
struct SoundEnvelopePoint {
  uint32_t position = 0;
  uint16_t left = 0, right = 0;
};
struct SoundInfo {
  std::optional<uint32_t> inPoint, outPoint;
  std::optional<uint16_t> loopCount;
  std::vector<SoundEnvelopePoint> envelope;  // written when not empty
  void Write(ByteStream& out) const;
};

// An MP3 track cut into frames, with the state of its splitting over movie
// frames (one SoundStreamBlock per movie frame).
class Mp3Track {
 public:
  // Reads the file at path for a movie of frameRate frames per second, a
  // piece at a time, keeping only its frames. Throws ConversionException with
  // a clear text when the file cannot be read (a FIFO or device is refused),
  // holds no Layer III frame, has a sample rate a movie cannot carry, plays
  // longer than mostSeconds (reading stops there), or when the frame rate is
  // below 1.
  static Mp3Track Load(const std::filesystem::path& path, double frameRate,
                       double mostSeconds = std::numeric_limits<double>::infinity());

  // The frames of an MP3 byte stream; bytes that do not pass the header test
  // (ID3 blocks, Layer I/II or free-format frames) are skipped and a last frame
  // cut short by the end of the data is dropped. No other check is made.
  static Mp3Track Parse(std::string_view bytes, int frameRate);

  size_t FrameCount() const { return sizes_.size(); }
  int FrameSize(size_t i) const { return sizes_[i]; }
  int SampleRate() const { return sampleRate_; }
  bool Stereo() const { return stereo_; }
  int SamplesPerFrame() const { return samplesPerFrame_; }
  bool Finished() const { return finished_; }

  // SoundStreamHead2 of the streamed form.
  void WriteSoundStreamHead(ByteStream& out) const;
  // The SoundStreamBlock of the next movie frame; nothing once finished.
  void WriteSoundStreamBlock(ByteStream& out);
  // DefineSound holding the whole track; returns its character id. The track
  // is finished afterwards. The caller writes the StartSound.
  uint16_t WriteEventSound(ByteStream& out);

 private:
  ByteStream data_;           // every frame's bytes, one after the other
  std::vector<size_t> offsets_;
  std::vector<int> sizes_;
  int carriedSamples_ = 0;
  int frameRate_ = 0;
  size_t nextFrame_ = 0;
  bool finished_ = false;
  int blocksWritten_ = 0;
  int versionShift_ = 0;
  int sampleRate_ = 0;
  bool stereo_ = false;
  int bitrate_ = 0;
  int samplesPerFrame_ = 0;

  uint8_t FormatByte() const;
  void Append(const Mp3FrameHeader& h, const uint8_t* bytes, size_t length);
};

// The sound tags, each writing its complete tag.
class DefineSound : public SwfTag {
 public:
  DefineSound();  // takes the next character id
  uint16_t id;
  uint8_t flags = 0;  // format, rate code, size and type bits
  uint32_t sampleCount = 0;
  int16_t seekSamples = 0;
  ByteStream data;
  void Write(ByteStream& out) override;
};

class StartSound : public SwfTag {
 public:
  explicit StartSound(uint16_t soundId) : id(soundId) {}
  uint16_t id;
  SoundInfo info;
  void Write(ByteStream& out) override;
};

class SoundStreamHead2 : public SwfTag {
 public:
  uint8_t playback = 0x0F;  // 44 kHz, 16-bit, stereo
  uint8_t stream = 0;       // compression, rate code, size and type bits
  uint16_t samplesPerMovieFrame = 0;
  void Write(ByteStream& out) override;
};

class SoundStreamBlock : public SwfTag {
 public:
  uint16_t sampleCount = 0;
  int16_t seekSamples = 0;
  const uint8_t* data = nullptr;  // frame bytes, owned by the track
  size_t size = 0;
  void Write(ByteStream& out) override;
};

}  // namespace rendivex
