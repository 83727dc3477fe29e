// The format a narration is recorded in: the document's own (channels, rate,
// bits), and the texts the recorder shows about it.
#pragma once

#include <cstdint>
#include <string>

namespace recorder {

struct RecordFormat {
  std::int32_t channels = 2;  // 1 or 2
  std::int32_t rate = 44100;  // frames per second
  std::int32_t bits = 16;     // 8 or 16

  // 1 or 2 channels, 8 or 16 bits, a rate a WAV file carries (1000 .. 200000).
  bool Usable() const;
  std::int32_t BlockAlign() const { return bits / 8 * channels; }
  // The largest sample value: 127 for 8 bits, 32767 for 16.
  std::int32_t MaxSample() const { return bits == 8 ? 127 : 32767; }
  // Frames in the given milliseconds, at least 1.
  std::int64_t FramesIn(std::int64_t milliseconds) const;
};

// The document's format as the recorder takes it: two channels when the
// document has two, else one.
RecordFormat RecordFormatOf(std::int32_t CurFmtChannel, std::int32_t CurFmtFreq,
                            std::int32_t CurFmtBits);

// "(Stereo,44100 Hz, 16 Bits)".
std::string FormatText(const RecordFormat& format);

// Seconds as the recorder shows them: one decimal, "." whatever the locale.
std::string SecondsText(std::int64_t frames, std::int32_t rate);

}  // namespace recorder
