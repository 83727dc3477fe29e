/*
 * Plays a wave by filling the two halves of PlayBuffer in turn and queuing each on the device. A
 * start method resets the counters and the device, queues the first segment through RefillWaveOut
 * and arms the poll timer. Poll then follows the device's position and asks for the next segment
 * when the device has moved into the newest one. Once EndOfData is set and the device has played
 * out, a refill arms the end timer instead, and EndTick either starts the wave again or stops.
 * EndOfData, stopping_ and next_header_ steer all of this.
 */
#include "PlayDll/wave_out_engine.h"

#include <algorithm>
#include <climits>
#include <exception>

#include "PlayDll/fill.h"
#include "platform/base/trace.h"

namespace playdll {

namespace {
constexpr std::int64_t kPollMs = 40;
}

// The argument has been moved from after the first initializer, so the others read host_, which
// must stay declared ahead of them.
WaveOutEngine::WaveOutEngine(EngineHost host)
    : host_(std::move(host)),
      s_(host_.state),
      device_(std::make_unique<WaveOutDevice>(host_.loop, host_.sinks.Make(SinkRoad::Polled))),
      poll_timer_(host_.loop.NewTimer([this] { Poll(); })),
      end_timer_(host_.loop.NewTimer([this] { EndTick(); })) {}

WaveOutEngine::~WaveOutEngine() {
  s_.EndOfData = true;
  CloseWaveOut();
}

void WaveOutEngine::OpenWaveOut() {
  if (device_open_) device_->Close();
  const plx::Status st = device_->Open(s_.WaveChannels, s_.WaveRate);
  if (!st) plx::Trace("wave-out", st.Reason());
  device_open_ = st.Ok();
  // A failed open does not throw: the reason is kept here until the next open, and
  // CreateSoundBuffer returns false.
  device_trouble_ = st ? std::string() : st.Reason();
}

void WaveOutEngine::CloseWaveOut() {
  if (!device_open_) return;
  poll_timer_->Disable();
  // With both flags set, a refill can neither fill a segment nor arm the end timer.
  s_.EndOfData = true;
  stopping_ = true;
  device_->Reset();
  device_->Close();
  device_open_ = false;
}

bool WaveOutEngine::CreateSoundBuffer() {
  if (s_.PlayState != kStopped) StopPlay();
  SetGeometry(s_);
  CloseWaveOut();
  OpenWaveOut();
  s_.PlayState = kStopped;
  return device_open_;
}

void WaveOutEngine::RefillWaveOut() {
  if (busy_) return;
  busy_ = true;
  const int n = next_header_;
  // Cleared on entry so that the start methods can tell from it whether their first segment was
  // really queued.
  write_ok_ = false;
  try {
    if (!s_.EndOfData) {
      const std::int32_t startPos = s_.StartPos;
      if (n != 1 && n != 2) throw std::logic_error("no header to fill");
      if (!FillPlaySegment(s_, n)) {
        next_header_ = 0;
        s_.EndOfData = true;
        busy_ = false;
        return;
      }
      if (next_header_ != n) {
        s_.EndOfData = true;
        next_header_ = 0;
        busy_ = false;
        return;
      }
      // Header 2 uses the second half of PlayBuffer. With SegmentSamples 8000 and ValidBytes 6000,
      // it queues 3000 samples from index 8000.
      const std::span<const std::int16_t> segment(
          s_.PlayBuffer.data() + (n == 1 ? 0 : s_.SegmentSamples),
          static_cast<std::size_t>(s_.ValidBytes / 2));
      if (device_->Write(segment)) {
        write_ok_ = true;
        // This becomes the first frame of the segment just queued; Poll waits for the position to
        // pass it before the other half is overwritten.
        prev_written_frames_ = written_frames_;
        written_frames_ += s_.FilledFrames;
        // A short segment is the last one: 2500 frames in segments of 1000 give 1000, 1000 and
        // 500, and the third ends the data.
        if (s_.FilledFrames < s_.SegmentFrames) s_.EndOfData = true;
        next_header_ = n == 1 ? 2 : 1;
      } else {
        // The segment was not queued: the fill is taken back, so the next
        // try queues this same sound (nothing is skipped). A device that
        // has nothing left to play and still refuses ends the play as at
        // the end of the data.
        s_.StartPos = startPos;
        if (device_->Queued() <= 0) {
          s_.EndOfData = true;
          next_header_ = 0;
        }
      }
      busy_ = false;
      return;
    }
    // The countdown starts once: the polls that see the data exhausted again
    // must not keep putting the end off.
    if (!stopping_ && !end_timer_->Enabled()) end_timer_->Arm(kPollMs);
  } catch (const std::exception& e) {
    plx::Trace("wave-out refill", e.what());
    s_.EndOfData = true;
    next_header_ = 0;
  }
  busy_ = false;
}

void WaveOutEngine::ComputePosition() {
  const std::int64_t at = s_.StartOffset + device_position_;
  // Backward play mirrors the position: in a wave of 1000 frames, at 100 gives 100 forward and 901
  // backward.
  s_.Position = static_cast<std::int32_t>(s_.Direction == -1 ? s_.WaveFrames - at + 1 : at);
}

void WaveOutEngine::Poll() {
  device_position_ = device_->GetPosition();
  ComputePosition();
  // With segments of 1000 frames, the second is queued once the position passes 0 and the third
  // once it passes 1000, when the first half is free again.
  if (device_position_ > prev_written_frames_ && !s_.EndOfData) RefillWaveOut();
  // Two polls in a row must find everything queued played out before this refill, which at the end
  // of the data starts the end countdown.
  if (stalled_ && device_position_ == written_frames_) RefillWaveOut();
  stalled_ = device_position_ == written_frames_;
}

void WaveOutEngine::EndTick() {
  end_timer_->Disable();
  if (s_.LoopPlayON) {
    // PlayMe sets loop_count_ to 0, so the count is carried across the restart by hand.
    const std::int32_t remembered = loop_count_;
    StopWaveOut();
    PlayMe();
    loop_count_ = remembered + 1;
    host_.Status("Playing Loop" + std::to_string(loop_count_));
  } else {
    loop_count_ = 0;
    StopWaveOut();
    host_.Status("Play Done");
  }
}

void WaveOutEngine::StopWaveOut() {
  stopping_ = true;
  poll_timer_->Disable();
  end_timer_->Disable();
  device_->Reset();
  s_.PlayState = kStopped;
}

bool WaveOutEngine::StopPlay() {
  StopWaveOut();
  host_.Status("Stopped");
  return true;
}

bool WaveOutEngine::PlayMe() {
  try {
    if (s_.PlayState != kStopped) StopWaveOut();
    s_.StartPos = 1;
    s_.StartOffset = 0;
    s_.EndOfData = false;
    loop_count_ = 0;
    stopping_ = false;
    next_header_ = 1;
    written_frames_ = 0;
    prev_written_frames_ = 0;
    device_->Reset();
    RefillWaveOut();
    if (write_ok_) {
      poll_timer_->Arm(kPollMs);
      if (s_.LoopPlayON) {
        s_.PlayState = kPlayingLoop;
        host_.Status("Playing Loop");
      } else {
        s_.PlayState = kPlaying;
        host_.Status("Playing");
      }
      return true;
    }
  } catch (const std::exception& e) {
    plx::Trace("wave-out PlayMe", e.what());
  }
  poll_timer_->Disable();
  host_.Status("Play Failed");
  return false;
}

bool WaveOutEngine::StartAtClampedPosition(const char* failure) {
  try {
    // The upper limit comes first, so an empty wave still ends up with StartPos 1 and StartOffset
    // 0.
    if (s_.StartPos > s_.WaveFrames) s_.StartPos = s_.WaveFrames;
    if (s_.StartPos < 1) s_.StartPos = 1;
    s_.StartOffset = s_.StartPos - 1;
    s_.EndOfData = false;
    stopping_ = false;
    next_header_ = 1;
    written_frames_ = 0;
    prev_written_frames_ = 0;
    device_->Reset();
    RefillWaveOut();
    if (write_ok_) {
      poll_timer_->Arm(kPollMs);
      if (s_.LoopPlayON) {
        s_.PlayState = kPlayingLoop;
        host_.Status("Playing Loop" + std::to_string(loop_count_));
      } else {
        s_.PlayState = kPlaying;
        host_.Status("Playing");
      }
      return true;
    }
  } catch (const std::exception& e) {
    plx::Trace("wave-out start", e.what());
  }
  poll_timer_->Disable();
  host_.Status(failure);
  return false;
}

bool WaveOutEngine::PlayAtCurrentPosition() {
  if (s_.PlayState != kStopped) StopWaveOut();
  // StartPos counts in playing order, so backward play mirrors Position: 901 of 1000 frames
  // becomes 100. The sum is done in 64 bits and clamped before it is narrowed.
  const std::int64_t start =
      s_.Direction == -1 ? static_cast<std::int64_t>(s_.WaveFrames) - s_.Position + 1 : s_.Position;
  s_.StartPos = static_cast<std::int32_t>(std::clamp<std::int64_t>(start, INT32_MIN, INT32_MAX));
  return StartAtClampedPosition("Play at.. failed");
}

bool WaveOutEngine::UTurn() {
  // Position must be brought up to date before StopWaveOut, whose device reset puts the device's
  // count back to 0.
  UpdatePlayPosition();
  if (s_.PlayState != kStopped) StopWaveOut();
  if (s_.Direction == -1) {
    s_.Direction = 1;
    s_.StartPos = s_.Position;
  } else {
    s_.Direction = -1;
    // The same frame seen from the other end: turning at 100 of 1000 frames starts the backward
    // play at 901.
    s_.StartPos = s_.WaveFrames - s_.Position + 1;
  }
  return StartAtClampedPosition("UTurn failed");
}

void WaveOutEngine::UpdatePlayPosition() {
  device_position_ = device_->GetPosition();
  ComputePosition();
}

void WaveOutEngine::PlayPause() {
  // No segment is filled while paused; the device keeps the unheard blocks, which still point into
  // PlayBuffer.
  poll_timer_->Disable();
  device_->Pause();
  s_.PlayState = kPaused;
}

void WaveOutEngine::PlayContinue() {
  device_->Restart();
  poll_timer_->Arm(kPollMs);
  s_.PlayState = s_.LoopPlayON ? kPlayingLoop : kPlaying;
}

}  // namespace playdll
