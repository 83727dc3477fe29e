// The play state one server object shares with its engine and the fill
// routine. A server process serves one client, so there is one of these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/store/channel_list.h"

namespace playdll {

// PlayState values (PlayRunningDx7State).
enum : std::int32_t { kStopped = 0, kPlaying = 1, kPlayingLoop = 2, kPaused = 3 };

struct ServerPlayState {
  explicit ServerPlayState(audio::BlockStore& store)
      : LeftChannel(std::make_unique<audio::BlockCarrBuffClass>(store)),
        RightChannel(std::make_unique<audio::BlockCarrBuffClass>(store)) {}

  std::int32_t WaveBits = 0;
  std::int32_t WaveChannels = 0;
  std::int32_t WaveRate = 0;
  // Samples per channel of the loaded wave; 0 = nothing loaded.
  std::int32_t WaveFrames = 0;
  std::unique_ptr<audio::BlockCarrBuffClass> LeftChannel;
  std::unique_ptr<audio::BlockCarrBuffClass> RightChannel;  // empty for a mono wave
  // 1 forward, -1 reverse.
  std::int32_t Direction = 1;
  // The next sample the fill reads, 1-based, counted in the play direction.
  std::int32_t StartPos = 1;
  // Samples, in the play direction, before the first sample of this run.
  std::int32_t StartOffset = 0;
  // The play position last computed (PlayCurrentPosition), in samples.
  std::int32_t Position = 0;
  // The playback frequency handed to the stream engine.
  std::int32_t Frequency = 0;
  float TempoFor = 1.0f;
  float TempoRev = 1.0f;
  std::int32_t PlayState = kStopped;
  bool LoopPlayON = false;
  std::int64_t MemorySizeToUse = 10'000'000;
  std::string AppTmpDir;
  bool ClientAccepted = false;

  // The two-segment geometry (SetGeometry), always for 16-bit output.
  std::int32_t SegmentFrames = 0;
  std::int32_t BufferFrames = 0;
  std::int32_t SegmentSamples = 0;
  std::int32_t PlayBufferSamples = 0;
  std::int32_t HalfBytes = 0;
  std::int32_t BufferBytes = 0;
  // Element i (1-based in the description of the fill) is PlayBuffer[i - 1].
  std::vector<std::int16_t> PlayBuffer;

  std::int32_t FilledFrames = 0;
  std::int32_t ValidBytes = 0;
  bool EndOfData = false;
  std::int32_t EndMs = 0;
  std::int64_t PauseMs = 0;
};

// Derives the segment sizes from WaveRate and WaveChannels: 4 seconds a
// segment, two segments a buffer. WaveRate and WaveChannels are those a
// loaded wave may have (checked when it was loaded).
void SetGeometry(ServerPlayState& s);

// The tempo as set: clamped so that tempo x WaveRate stays within 100 ..
// 100,000 samples per second; kept as given while no wave is loaded. A value
// that is not a number leaves the tempo as it was.
float ClampTempo(float value, std::int32_t waveRate, float previous);

}  // namespace playdll
