/*
 * Turns the loaded wave into 16-bit interleaved sound, one half of the play buffer per call.
 * FillPlaySegment relies on the sizes SetGeometry derives from rate and channel count. StartPos is
 * the cursor between fills: it counts frames from 1 in the play direction, so each fill goes on
 * where the last one ended.
 */
#include "PlayDll/fill.h"

#include <algorithm>
#include <cmath>

#include "audio/store/samples.h"
#include "platform/base/numbers.h"

namespace playdll {

// A segment lasts four seconds: at 44100 Hz stereo, 176400 frames, 352800 samples or 705600 bytes,
// and the buffer holds two.
void SetGeometry(ServerPlayState& s) {
  s.SegmentFrames = static_cast<std::int32_t>(plx::RoundHalfEven(s.WaveRate * 4.0));
  s.BufferFrames = 2 * s.SegmentFrames;
  s.SegmentSamples = s.SegmentFrames * s.WaveChannels;
  s.PlayBufferSamples = 2 * s.SegmentSamples;
  s.HalfBytes = 2 * s.SegmentSamples;
  s.BufferBytes = 2 * s.HalfBytes;
}

// Holds tempo times rate within 100 to 100000: 3.0 at 44100 Hz would give 132300 and becomes about
// 2.27. While the rate is 0, any value but NaN passes unchanged.
float ClampTempo(float value, std::int32_t waveRate, float previous) {
  if (std::isnan(value)) return previous;
  float tempo = value;
  if (waveRate != 0) {
    const double rate = waveRate;
    if (static_cast<double>(value) * rate < 100.0)
      tempo = static_cast<float>(100.0 / rate);
    else if (static_cast<double>(tempo) * rate > 100000.0)
      tempo = static_cast<float>(100000.0 / rate);
  }
  return tempo;
}

bool FillPlaySegment(ServerPlayState& s, int Segment) {
  if (static_cast<std::int64_t>(s.PlayBuffer.size()) != s.PlayBufferSamples)
    s.PlayBuffer.assign(static_cast<std::size_t>(s.PlayBufferSamples), 0);
  const std::size_t base = Segment == 1 ? 0 : static_cast<std::size_t>(s.SegmentSamples);
  // Silence goes in first, so a short last run is not followed by sound from an earlier fill.
  std::fill_n(s.PlayBuffer.begin() + static_cast<std::ptrdiff_t>(base), s.SegmentSamples,
              std::int16_t{0});

  std::int64_t n = 0;
  if (static_cast<std::int64_t>(s.WaveFrames) >=
      static_cast<std::int64_t>(s.StartPos) + s.SegmentFrames - 1) {
    n = s.SegmentFrames;
    s.EndMs = 0;
  } else {
    // With 40000 frames at 8000 Hz, the second fill starts at 32001: n is 8000 and EndMs 1001.
    n = static_cast<std::int64_t>(s.WaveFrames) - s.StartPos + 1;
    // WaveRate is never 0 here: a wave is loaded only with a usable rate.
    s.EndMs = static_cast<std::int32_t>(
        plx::RoundHalfEven(static_cast<double>(n) * 1000.0 / s.WaveRate + 1.0));
  }
  if (n < 1) {
    s.FilledFrames = 0;
    s.EndMs = 1;
    s.ValidBytes = 0;
    return false;
  }
  s.FilledFrames = static_cast<std::int32_t>(n);
  const bool stereo = s.WaveChannels == 2;
  std::vector<std::int16_t> left(static_cast<std::size_t>(n), 0), right;
  if (stereo) right.assign(static_cast<std::size_t>(n), 0);

  // The run's first position in forward order.
  const std::int64_t first =
      s.Direction == -1 ? static_cast<std::int64_t>(s.WaveFrames) - s.StartPos - n + 2 : s.StartPos;
  // Blocks are read forwards even for reverse play: the first 32000 of 40000 frames then start at
  // 8001 and are turned round below.
  s.LeftChannel->QuickBuffGet(static_cast<std::int32_t>(first), left);
  if (stereo) s.RightChannel->QuickBuffGet(static_cast<std::int32_t>(first), right);
  if (s.Direction == -1) {
    std::reverse(left.begin(), left.end());
    std::reverse(right.begin(), right.end());
  }
  if (s.WaveBits == 8) {
    for (auto& v : left) v = audio::Widen8To16(v);
    for (auto& v : right) v = audio::Widen8To16(v);
  }
  std::int16_t* out = s.PlayBuffer.data() + base;
  if (stereo) {
    for (std::int64_t i = 0; i < n; ++i) {
      out[2 * i] = left[static_cast<std::size_t>(i)];
      out[2 * i + 1] = right[static_cast<std::size_t>(i)];
    }
  } else {
    std::copy(left.begin(), left.end(), out);
  }
  s.ValidBytes = static_cast<std::int32_t>(stereo ? 4 * n : 2 * n);
  // Moved only after the reads, so a block that throws leaves the cursor in place.
  s.StartPos = static_cast<std::int32_t>(s.StartPos + n);
  return true;
}

}  // namespace playdll
