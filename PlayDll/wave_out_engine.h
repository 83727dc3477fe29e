// The wave-out engine, the fallback: the loaded wave is queued segment by
// segment on a device of the polled road (ALSA blocking writes), two
// segments of PlayBuffer at most, and a 40 ms poll reads the device's
// position and queues the next segment as soon as the device has started on
// the last one queued. It plays at the wave's own rate (no tempo).
#pragma once

#include <memory>
#include <string>

#include "PlayDll/engine.h"
#include "PlayDll/wave_out_device.h"

namespace playdll {

class WaveOutEngine final : public PlayEngine {
 public:
  // Touches no device: a missing one shows at CreateSoundBuffer.
  explicit WaveOutEngine(EngineHost host);
  ~WaveOutEngine() override;

  bool CreateSoundBuffer() override;
  bool PlayMe() override;
  void PlayPause() override;
  void PlayContinue() override;
  void UpdatePlayPosition() override;
  bool StopPlay() override;
  bool UTurn() override;
  bool PlayAtCurrentPosition() override;
  void Refresh() override {}
  const std::string& DeviceTrouble() const override { return device_trouble_; }

  WaveOutDevice& Device() { return *device_; }

 private:
  void OpenWaveOut();
  void CloseWaveOut();
  void RefillWaveOut();
  void Poll();
  void EndTick();
  void StopWaveOut();
  void ComputePosition();
  bool StartAtClampedPosition(const char* failure);

  EngineHost host_;
  ServerPlayState& s_;
  std::unique_ptr<WaveOutDevice> device_;
  std::unique_ptr<EventLoop::Timer> poll_timer_;
  std::unique_ptr<EventLoop::Timer> end_timer_;
  bool device_open_ = false;
  std::string device_trouble_;
  int next_header_ = 1;
  std::int64_t written_frames_ = 0;
  std::int64_t prev_written_frames_ = 0;
  bool write_ok_ = false;
  bool stopping_ = false;
  std::int64_t device_position_ = 0;
  std::int32_t loop_count_ = 0;
  bool busy_ = false;
  bool stalled_ = false;
};

}  // namespace playdll
