// Compressed WAV files: decoded with libsndfile (IMA and MS ADPCM, GSM 6.10,
// mu-law, A-law, floating point, extensible PCM and whatever else Debian's
// libsndfile reads) into a 16-bit PCM WAV that the WAV reader then takes; and
// the catalogue of format tags that names a tag no decoder reads.
#pragma once

#include <cstdint>
#include <string>

#include "audio/store/progress.h"
#include "platform/base/result.h"

namespace audio {

struct DecodeResult {
  // A decoder read the file: what it holds is known, so a failure is the
  // file's (three channels, a rate out of range, a damaged stream), not a
  // missing codec's.
  bool recognised = false;
  plx::Status status;
};

// Decodes source into a new 16-bit PCM WAV at target (1 or 2 channels, the
// source's rate); floating-point samples keep their level (1.0 is full
// scale). share: the part of the progress bar the decoding fills, from its
// current value on. On failure target is not left behind.
DecodeResult DecodeCompressedWave(const std::string& source, const std::string& target,
                                  ProgressShower& progress, float share);

struct CodecInfo {
  std::string hex;          // four upper-case hexadecimal digits; "????" when unknown
  std::string name;         // WAVE_FORMAT_... ; "Unknown" when unknown
  std::string company;      // "Unknown" when unknown
  std::string description;  // "Unknown" when unknown
};

// The catalogue row of a format tag (a signed 16-bit number: 0xA100 is -24320).
CodecInfo GetCodedInfo(std::int16_t FormatTagNo);

}  // namespace audio
