// The virtual-clock sink: a sound device without sound. It plays what it is
// given at its rate by the loop's clock (stepped by a test, or the monotonic
// clock in real-time mode) and appends every frame it plays to a file, as a
// listener would hear it: interleaved 16-bit little-endian samples, silence
// where the device ran dry while playing. Positions follow the same clock, so
// a test knows what was heard at every moment.
#pragma once

#include <deque>
#include <filesystem>

#include "PlayDll/pcm_sink.h"
#include "platform/base/openfile.h"

namespace playdll {

class VirtualSink final : public PcmSink {
 public:
  // file: appended to (created when missing); empty: the frames go nowhere.
  VirtualSink(EventLoop& loop, SinkRoad road, std::filesystem::path file);
  ~VirtualSink() override;

  plx::Status Open(int rate, int channels) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  std::int64_t Writable() override;
  plx::Result<std::int64_t> Write(std::span<const std::int16_t> interleaved) override;
  std::int64_t Played() override;
  void Drop() override;
  std::int64_t PeriodFrames() const override { return period_; }
  std::string Name() const override { return "virtual"; }

  void AddPollFds(std::vector<pollfd>&) override {}
  std::optional<Micros> NextWakeup() override;
  void Service(std::span<const pollfd> fds) override;

  // Frames the device holds now (written, not yet played).
  std::int64_t Buffered() const { return static_cast<std::int64_t>(held_.size()) / channels_; }

 private:
  // Plays everything due by the clock's present.
  void CatchUp();
  void Emit(const std::int16_t* samples, std::size_t count);

  EventLoop& loop_;
  SinkRoad road_;
  plx::UniqueFd file_;
  bool open_ = false;
  int rate_ = 0;
  int channels_ = 1;
  std::int64_t period_ = 0;
  std::int64_t capacity_ = 0;
  std::deque<std::int16_t> held_;
  std::int64_t played_ = 0;
  bool running_ = false;
  Micros anchor_us_ = 0;           // when the device started running
  std::int64_t clock_frames_ = 0;  // frames of time played since then, silence included
  std::int64_t last_period_ = 0;
};

}  // namespace playdll
