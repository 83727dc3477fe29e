/*
 * Checks a recording format, turns milliseconds into frames, and words formats and durations for
 * the recorder's window and messages.
 */
#include "audio/editor/recorder/record_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace recorder {

bool RecordFormat::Usable() const {
  return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1000 &&
         rate <= 200000;
}

std::int64_t RecordFormat::FramesIn(std::int64_t milliseconds) const {
  // Multiplied in 64 bits before dividing: 20 ms at 44100 Hz is 882 frames, and 0 ms still gives
  // 1.
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(rate) * milliseconds / 1000);
}

RecordFormat RecordFormatOf(std::int32_t CurFmtChannel, std::int32_t CurFmtFreq,
                            std::int32_t CurFmtBits) {
  // Rate and bits pass unchecked; Usable judges them before a device or file is opened.
  return RecordFormat{CurFmtChannel == 2 ? 2 : 1, CurFmtFreq, CurFmtBits};
}

std::string FormatText(const RecordFormat& format) {
  return "(" + std::string(format.channels == 2 ? "Stereo" : "Mono") + "," +
         std::to_string(format.rate) + " Hz, " + std::to_string(format.bits) + " Bits)";
}

std::string SecondsText(std::int64_t frames, std::int32_t rate) {
  // 66150 frames at 44100 Hz show as "1.5"; a rate of 0 gives "0.0" instead of a division by zero.
  const double seconds = rate > 0 ? static_cast<double>(frames) / rate : 0.0;
  char text[32];
  // to_chars never follows the locale.
  const auto end = std::to_chars(text, text + sizeof text, seconds, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
}

}  // namespace recorder
