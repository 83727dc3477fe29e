// The stream engine's sound buffer: one looping buffer of 16-bit frames that
// plays round and round from a play cursor, with position notifications,
// over a sink. The engine writes halves of it; the buffer feeds the sink
// from the cursor on, a little ahead of what is heard, and reads the cursor
// back from what the sink has played.
//
// A notification is posted to the loop (it runs after the current handler)
// whenever the play cursor reaches its offset, and at Play when the cursor
// already stands on it. Stop keeps the cursor where the sound stopped: what
// was fed ahead is dropped and fed again from there at the next Play.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "PlayDll/loop.h"
#include "PlayDll/pcm_sink.h"
#include "platform/base/result.h"

namespace playdll {

class StreamBuffer {
 public:
  struct Notification {
    std::int64_t offsetBytes = 0;
    std::function<void()> handler;
  };

  StreamBuffer(EventLoop& loop, std::unique_ptr<PcmSink> sink);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // A silent buffer of `bytes` bytes of 16-bit frames at rate; the sink is
  // opened at that rate. Stopped, cursor at 0.
  plx::Status Create(int channels, int rate, std::int64_t bytes);
  void SetNotificationPositions(std::vector<Notification> notifications);
  // Copies samples into the buffer from startByte on (whole frames, inside
  // the buffer).
  void WriteBuffer(std::int64_t startByte, std::span<const std::int16_t> samples);
  // Moves the cursor while stopped.
  void SetCurrentPosition(std::int64_t byte);
  // The rate the buffer plays at (the sink is reopened at the next Play when
  // it changes).
  void SetFrequency(int hz) { frequency_ = hz; }
  int Frequency() const { return frequency_; }
  // Starts looping play from the cursor.
  plx::Status Play();
  void Stop();
  bool Playing() const { return playing_; }
  // The play cursor in bytes from the buffer's start, as last brought up to
  // date (the loop does so before every call of the client).
  std::int64_t GetCurrentPosition() const { return cursor_ * block_align_; }
  int BlockAlign() const { return block_align_; }
  PcmSink& Sink() { return *sink_; }

  // Reads the sink's position, posts the notifications passed, and feeds the
  // sink; run at every period the sink plays.
  void Pump();

 private:
  void PostNotification(std::size_t index);
  // The cursor from the sink's position, and the notifications it passed.
  void Observe();
  void Feed();

  EventLoop& loop_;
  std::unique_ptr<PcmSink> sink_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<std::int16_t> ring_;
  int channels_ = 1;
  int block_align_ = 2;
  std::int64_t frames_ = 0;  // frames in the buffer
  int frequency_ = 0;
  std::vector<Notification> notifications_;
  bool playing_ = false;
  // The run since the last Play: it started at cursor frame base_; fed_
  // frames went to the sink; the cursor was last seen at base_ + seen_.
  std::int64_t base_ = 0;
  std::int64_t fed_ = 0;
  std::int64_t seen_ = 0;
  std::int64_t cursor_ = 0;
  plx::Status failure_;
};

}  // namespace playdll
