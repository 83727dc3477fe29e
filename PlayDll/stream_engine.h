// The stream engine, tried first: the loaded wave streams through one
// looping buffer of two 4-second halves on the event road of the sink
// (ALSA's default device). While one half plays the other is refilled, at
// the notification that the cursor entered the other half; the end of the
// sound is a timer; tempo is the buffer's playback frequency.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "PlayDll/engine.h"
#include "PlayDll/stream_buffer.h"

namespace playdll {

class StreamEngine final : public PlayEngine {
 public:
  explicit StreamEngine(EngineHost host);
  // ReleaseDirectSound.
  ~StreamEngine() override;

  // Opens the sound device (the sink on the event road) to see that it
  // plays; false when it does not (the server then falls back to wave-out).
  bool PutON();

  bool CreateSoundBuffer() override;
  const std::string& DeviceTrouble() const override { return device_trouble_; }
  bool PlayMe() override;
  void PlayPause() override;
  void PlayContinue() override;
  void UpdatePlayPosition() override;
  bool StopPlay() override;
  bool UTurn() override;
  bool PlayAtCurrentPosition() override;
  void Refresh() override;

  StreamBuffer* Buffer() { return buffer_.get(); }

 private:
  float Tempo() const;
  void ComputeFrequency();
  void ArmEndTimer();
  void StartRun();
  void Refill(int segment);
  void EndTick();
  bool StopBuffer();
  void ReleaseDirectSound();

  EngineHost host_;
  ServerPlayState& s_;
  std::unique_ptr<StreamBuffer> buffer_;
  std::string device_trouble_;
  std::unique_ptr<EventLoop::Timer> end_timer_;
  bool buffer_active_ = false;
  std::int64_t last_play_cursor_ = 0;
  std::int64_t cycles_ = 0;
  std::int64_t pending_wraps_ = 0;
  std::int32_t loop_count_ = 0;
  bool busy_ = false;
  // The end timer's remaining milliseconds across a pause, and the tempo it
  // was counted at.
  std::optional<std::int64_t> paused_end_ms_;
  float paused_tempo_ = 1.0f;
};

}  // namespace playdll
