// The capture thread and the ring it fills: the device is read on a thread
// of its own, so the sound never waits for the dialog. The ring holds several
// seconds (5 by default), which absorbs a stalled user-interface thread; when
// the dialog has not taken the frames before the ring is full, the frames
// that do not fit are lost and the ring remembers where and how many, so the
// taker puts silence of that length in their place and the recording keeps
// its timeline.
//
// Threads: Start and Stop from the owner's thread; the capture thread pushes;
// Take from the owner's thread (the dialog's timer). The ring's lock is held
// only to copy frames in or out, never while the device is waited for or a
// file is written.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/editor/recorder/capture_source.h"

namespace recorder {

// What the taker gets, in the order of the recording.
struct CapturePiece {
  // Interleaved frames; empty for a piece of silence.
  std::vector<std::int16_t> samples;
  // Frames of silence in place of lost ones (0 for a piece of sound).
  std::int64_t silence = 0;
};

struct Taken {
  std::vector<CapturePiece> pieces;
  // When the newest frame taken came from the device (the epoch when none).
  std::chrono::steady_clock::time_point newestCapturedAt;
  // Set when the device failed; the thread has ended.
  DeviceStatus failure;
};

class Capturer {
 public:
  static constexpr double kDefaultRingSeconds = 5.0;

  Capturer(CaptureSource& source, RecordFormat format, double ringSeconds = kDefaultRingSeconds);
  ~Capturer();
  Capturer(const Capturer&) = delete;
  Capturer& operator=(const Capturer&) = delete;

  // Starts the device and the thread; the thread runs only when the device
  // started.
  DeviceStatus Start();
  // Ends the thread and stops the device (what it still holds is dropped).
  // What the ring holds stays for Take.
  void Stop();

  // Everything the ring holds, with the silence of what was lost.
  Taken Take();

  // Called on the capture thread after each period is in the ring (without
  // the ring's lock): the dialog schedules its handling here. Set before Start.
  void OnCaptured(std::function<void()> hook) { hook_ = std::move(hook); }

  // Frames of the recording's timeline so far (kept and lost). Any thread.
  std::int64_t CapturedFrames() const;
  // Waits until the timeline reaches frames, the thread ends or the limit
  // passes; true when it reached them.
  bool WaitUntilCaptured(std::int64_t frames, std::chrono::milliseconds limit) const;
  std::int64_t RingFrames() const { return capacity_; }

 private:
  void Run();
  // Frames into and out of the ring from the frame slot at (under the lock).
  void CopyIntoRing(std::int64_t at, const std::int16_t* from, std::int64_t frames);
  void CopyOutOfRing(std::int64_t at, std::int16_t* to, std::int64_t frames) const;
  // Records lost frames at the end of the timeline (under the lock).
  void LoseLocked(std::int64_t frames);
  void Push(const std::vector<std::int16_t>& samples, std::int64_t frames, std::int64_t lostBefore);

  struct Gap {
    std::int64_t at = 0;  // timeline position of the first lost frame
    std::int64_t frames = 0;
  };

  CaptureSource& source_;
  RecordFormat format_;
  std::int64_t capacity_;  // frames
  std::function<void()> hook_;
  std::thread thread_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::int16_t> ring_;
  std::int64_t head_ = 0;  // frame index of the oldest frame held
  std::int64_t held_ = 0;  // frames held
  std::deque<Gap> gaps_;
  std::int64_t timeline_ = 0;  // frames pushed and lost
  std::int64_t takenTimeline_ = 0;
  std::chrono::steady_clock::time_point newest_;
  DeviceStatus failure_;
  bool ended_ = true;
};

}  // namespace recorder
