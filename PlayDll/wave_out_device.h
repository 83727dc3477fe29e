// The wave-out engine's device: blocks of sound queued by reference and
// played one after the other without gaps, with the number of frames played
// since the device was opened or reset, over a sink. A queued block must stay
// unchanged until the device has played past it (the engine's refill order
// sees to it). Pausing keeps what was not yet heard: it is fed again when
// the device restarts.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>

#include "PlayDll/loop.h"
#include "PlayDll/pcm_sink.h"
#include "platform/base/result.h"

namespace playdll {

class WaveOutDevice {
 public:
  WaveOutDevice(EventLoop& loop, std::unique_ptr<PcmSink> sink);
  ~WaveOutDevice();
  WaveOutDevice(const WaveOutDevice&) = delete;
  WaveOutDevice& operator=(const WaveOutDevice&) = delete;

  plx::Status Open(int channels, int rate);
  bool IsOpen() const { return open_; }
  void Close();
  // Queues a block (whole frames). Fails when the device is not open, or
  // when it failed and cannot be opened again (yet): a failed block is not
  // queued. A device that fails while playing is opened again at the next
  // feed and goes on from the first frame it had not played.
  plx::Status Write(std::span<const std::int16_t> samples);
  // Frames played since the device was opened or reset (the queue fed first).
  std::int64_t GetPosition();
  void Pause();
  void Restart();
  // Ends every queued block; the position goes back to 0.
  void Reset();
  // Frames queued and not yet played.
  std::int64_t Queued();
  PcmSink& Sink() { return *sink_; }

  // Feeds the sink from the queue (the engine's poll runs it).
  void Pump();

 private:
  struct Block {
    std::span<const std::int16_t> samples;
    std::int64_t first = 0;  // frame of its first sample since the reset
    std::int64_t frames = 0;
  };
  std::int64_t Played();
  // Opens a device that failed again; false while it cannot be.
  bool Reopen();

  EventLoop& loop_;
  std::unique_ptr<PcmSink> sink_;
  bool open_ = false;
  bool broken_ = false;
  bool paused_ = false;
  int channels_ = 1;
  int rate_ = 0;
  std::deque<Block> queue_;
  std::int64_t end_ = 0;   // frames queued since the reset
  std::int64_t fed_ = 0;   // frames given to the sink since the reset
  std::int64_t base_ = 0;  // frames heard before the sink's last drop
};

}  // namespace playdll
