// ALSA capture: the recorder's sound input on a desktop. The default device
// reaches PipeWire or PulseAudio through their ALSA plugins, or the card
// itself; what the device does not take as it is (another rate or depth), the
// plugins convert.
//
// Opened non-blocking with periods of 20 ms and a device buffer of 25 of
// them: Read waits in poll for the device's descriptors and an event
// descriptor that Interrupt writes. An overrun (the capture thread held up
// for longer than the device's buffer) is recovered at once and traced.
// A device without a clock of its own (ALSA's null device hands out frames
// without end) is read at the pace of the clock's steady reading, as a device
// of the same periods would fill them.
#pragma once

#include <alsa/asoundlib.h>

#include <chrono>

#include "audio/editor/recorder/capture_source.h"
#include "platform/base/clock.h"

namespace recorder {

class AlsaCapture final : public CaptureSource {
 public:
  // `clock` paces a device without a clock of its own and counts what an
  // overrun lost.
  explicit AlsaCapture(std::string device = "default",
                       const plx::Clock& clock = plx::DefaultClock());
  ~AlsaCapture() override;

  std::string Name() const override { return "alsa:" + device_; }
  DeviceStatus Open(const RecordFormat& format) override;
  std::optional<bool> TakesFormat(const RecordFormat& format) override;
  DeviceStatus Start() override;
  ReadResult Read(std::vector<std::int16_t>& out) override;
  void Interrupt() override;
  void Stop() override;
  void Close() override;
  std::int64_t PeriodFrames() const override { return period_; }

 private:
  DeviceStatus Configure(const RecordFormat& format);
  // Brings the device back from an overrun or a suspend; false when it
  // cannot be.
  bool Recover(int error);
  // Waits until the device may hold a period, or Interrupt; false when
  // interrupted.
  bool Wait();
  bool TakeInterrupt();

  std::string device_;
  const plx::Clock* clock_;
  snd_pcm_t* pcm_ = nullptr;
  RecordFormat format_;
  std::int64_t period_ = 0;
  bool paced_ = false;
  std::int64_t read_ = 0;
  // Frames of the clock's timeline given out or counted as lost, and the
  // lost ones not yet reported.
  std::int64_t accounted_ = 0;
  std::int64_t lostPending_ = 0;
  std::chrono::steady_clock::time_point anchor_;
  int eventFd_ = -1;
  std::vector<std::uint8_t> raw_;
};

}  // namespace recorder
