// The ALSA sink: the server's sound on a desktop. The default device reaches
// PipeWire or PulseAudio through their ALSA plugins, or the card itself.
//
// Event road (the stream engine): opened non-blocking with periods of 20 ms
// and a device buffer of 8 of them; the device's poll descriptors wake the
// loop at every period played, and the owner feeds the device then.
// Polled road (the wave-out engine): opened blocking with ALSA's simplest set
// up (any access, soft resampling, 300 ms of latency), written by the
// engine's 40 ms poll; a write never waits, since it never holds more than
// the room the device reports.
//
// A device without a clock of its own (ALSA's null device takes every frame
// at once) is paced by the loop's clock, as a device of the same buffer would
// play: the road through ALSA stays the same, the timing becomes real.
#pragma once

#include <alsa/asoundlib.h>

#include <string>

#include "PlayDll/pcm_sink.h"

namespace playdll {

class AlsaSink final : public PcmSink {
 public:
  AlsaSink(EventLoop& loop, SinkRoad road, std::string device);
  ~AlsaSink() override;

  plx::Status Open(int rate, int channels) override;
  void Close() override;
  bool IsOpen() const override { return pcm_ != nullptr; }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  std::int64_t Writable() override;
  plx::Result<std::int64_t> Write(std::span<const std::int16_t> interleaved) override;
  std::int64_t Played() override;
  void Drop() override;
  std::int64_t PeriodFrames() const override { return period_; }
  std::string Name() const override { return "alsa:" + device_; }

  void AddPollFds(std::vector<pollfd>& fds) override;
  std::optional<Micros> NextWakeup() override;
  void Service(std::span<const pollfd> fds) override;

 private:
  plx::Status Configure(int rate, int channels);
  std::int64_t PacedPlayed();
  // Brings the device back from an underrun or a suspend; false when it
  // cannot be.
  bool Recover(int error);

  EventLoop& loop_;
  SinkRoad road_;
  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  int rate_ = 0;
  int channels_ = 1;
  std::int64_t period_ = 0;
  std::int64_t buffer_ = 0;
  std::int64_t written_ = 0;
  std::int64_t played_ = 0;
  bool paced_ = false;
  bool running_ = false;
  Micros anchor_us_ = 0;
  std::int64_t last_period_ = 0;
};

}  // namespace playdll
