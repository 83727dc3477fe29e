// What the recorder's tests share: tone files made sample by sample, the
// samples of a recorded WAV read back, the strongest frequency of a run of
// samples, and a work folder with a store so a recording is loaded the way
// the editor inserts it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/editor/recorder/record_format.h"
#include "audio/store/wav_format.h"

namespace recorder::testing {

namespace fs = std::filesystem;

// A tone file: left leftHz, right rightHz (for two channels), amplitude
// 0.5, written with the store's header.
struct Tone {
  RecordFormat format{2, 44100, 16};
  double seconds = 4.0;
  double leftHz = 440.0;
  double rightHz = 660.0;

  // The file's samples as the document holds them (8-bit ones centred).
  std::vector<std::int16_t> Samples() const {
    const std::int64_t frames = static_cast<std::int64_t>(seconds * format.rate);
    const double amp = format.bits == 8 ? 63.0 : 16000.0;
    std::vector<std::int16_t> out;
    out.reserve(static_cast<std::size_t>(frames * format.channels));
    for (std::int64_t i = 0; i < frames; ++i) {
      const double t = static_cast<double>(i) / format.rate;
      out.push_back(static_cast<std::int16_t>(std::lround(amp * std::sin(2 * M_PI * leftHz * t))));
      if (format.channels == 2)
        out.push_back(
            static_cast<std::int16_t>(std::lround(amp * std::sin(2 * M_PI * rightHz * t))));
    }
    return out;
  }

  fs::path Write(const fs::path& file) const {
    const std::vector<std::int16_t> s = Samples();
    std::string data;
    for (std::int16_t v : s) {
      if (format.bits == 8) {
        data.push_back(static_cast<char>(v + 128));
      } else {
        data.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF));
        data.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
      }
    }
    const auto header = audio::PcmWaveHeader(format.channels, format.rate, format.bits,
                                             static_cast<std::uint32_t>(data.size()));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()),
              static_cast<std::streamsize>(header.size()));
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    return file;
  }
};

inline std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A recorded file as the store's reader judges it, with its samples.
struct Recorded {
  audio::WaveCheck check;
  std::vector<std::int16_t> samples;  // interleaved, 8-bit ones centred
  std::string bytes;
};

inline Recorded ReadRecorded(const fs::path& p) {
  Recorded r;
  r.bytes = ReadBytes(p);
  const audio::MemorySource source(r.bytes);
  r.check = audio::CheckWave(source);
  if (!r.check.ok) return r;
  const auto& w = r.check.layout;
  const std::size_t n = static_cast<std::size_t>(w.frames * w.channels);
  const auto* d = reinterpret_cast<const unsigned char*>(r.bytes.data() + w.dataOffset);
  for (std::size_t i = 0; i < n; ++i)
    r.samples.push_back(w.bits == 8 ? static_cast<std::int16_t>(d[i] - 128)
                                    : static_cast<std::int16_t>(d[2 * i] | (d[2 * i + 1] << 8)));
  return r;
}

// One channel of interleaved samples.
inline std::vector<double> Channel(const std::vector<std::int16_t>& s, int channels, int c) {
  std::vector<double> out;
  for (std::size_t i = static_cast<std::size_t>(c); i < s.size();
       i += static_cast<std::size_t>(channels))
    out.push_back(s[i]);
  return out;
}

// The frequency of a steady tone from its upward zero crossings.
inline double ToneFrequency(const std::vector<double>& x, int rate) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < x.size(); ++i)
    if (x[i - 1] < 0 && x[i] >= 0)
      crossings.push_back(static_cast<double>(i) - x[i] / (x[i] - x[i - 1]));
  if (crossings.size() < 3) return 0;
  return rate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

inline double Peak(const std::vector<double>& x) {
  double p = 0;
  for (double v : x) p = std::max(p, std::abs(v));
  return p;
}

}  // namespace recorder::testing
