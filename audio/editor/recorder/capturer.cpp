/*
 * Moves sound from a capture source into a ring on one thread and hands it to the owner in
 * timeline order on another. Run reads a period and Push stores what fits, noting the rest as a
 * gap; Take later weaves the stored frames and the gaps back together. One mutex guards the ring,
 * the gaps and the counters, and under it timeline_ equals takenTimeline_ plus the held frames
 * plus the frames of all waiting gaps. After a device failure the thread has ended but still has
 * to be joined by Stop before Start can begin a new run.
 */
#include "audio/editor/recorder/capturer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/trace.h"

namespace recorder {

// 5 seconds at 48000 Hz give 240,000 frames. At least one frame is kept because positions are
// taken modulo the capacity.
Capturer::Capturer(CaptureSource& source, RecordFormat format, double ringSeconds)
    : source_(source),
      format_(format),
      capacity_(std::max<std::int64_t>(1, std::llround(ringSeconds * format.rate))) {
  ring_.resize(static_cast<std::size_t>(capacity_ * format_.channels));
}

Capturer::~Capturer() { Stop(); }

DeviceStatus Capturer::Start() {
  if (thread_.joinable()) return {};
  {
    std::lock_guard lock(mutex_);
    // No capture thread exists yet, but Take and the waiting methods may look at these from
    // elsewhere, hence the lock.
    head_ = held_ = timeline_ = takenTimeline_ = 0;
    gaps_.clear();
    failure_ = {};
    ended_ = false;
  }
  DeviceStatus started = source_.Start();
  if (!started.Ok()) {
    std::lock_guard lock(mutex_);
    // No thread will run, so WaitUntilCaptured must not wait for one.
    ended_ = true;
    return started;
  }
  thread_ = std::thread([this] { Run(); });
  return {};
}

void Capturer::Stop() {
  if (!thread_.joinable()) return;
  // The order matters: the interrupt frees a waiting Read so that join can return, and the source
  // is stopped only when nobody reads it any more.
  source_.Interrupt();
  thread_.join();
  source_.Stop();
}

void Capturer::Run() {
  std::vector<std::int16_t> period;
  for (;;) {
    ReadResult r = source_.Read(period);
    if (!r.status.Ok()) {
      plx::Trace("recording stopped by the device", r.status.detail);
      std::lock_guard lock(mutex_);
      failure_ = r.status;
      break;
    }
    if (r.frames == 0) break;  // interrupted: the owner stops us
    Push(period, r.frames, r.lostBefore);
    if (hook_) hook_();
  }
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
  // Called once more after the end, so the owner gets a chance to Take the failure even though no
  // further period comes.
  if (hook_) hook_();
}

void Capturer::LoseLocked(std::int64_t frames) {
  if (frames <= 0) return;
  // A loss that directly follows the last gap extends it: a gap at 1000 of 200 frames reaches
  // 1200, so 50 more lost at 1200 make it 250 long.
  if (!gaps_.empty() && gaps_.back().at + gaps_.back().frames == timeline_)
    gaps_.back().frames += frames;
  else
    gaps_.push_back(Gap{timeline_, frames});
  timeline_ += frames;
}

void Capturer::Push(const std::vector<std::int16_t>& samples, std::int64_t frames,
                    std::int64_t lostBefore) {
  {
    std::lock_guard lock(mutex_);
    // Frames lost before this period must enter the timeline ahead of it. Those that do not fit
    // come after the kept ones: with room for 500, a period of 960 keeps its first 500 and records
    // a gap of 460.
    LoseLocked(lostBefore);
    const std::int64_t kept = std::min(frames, capacity_ - held_);
    CopyIntoRing((head_ + held_) % capacity_, samples.data(), kept);
    held_ += kept;
    timeline_ += kept;
    LoseLocked(frames - kept);
    newest_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

void Capturer::CopyIntoRing(std::int64_t at, const std::int16_t* from, std::int64_t frames) {
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  // At most two runs: to the ring's end, then from its start.
  const std::int64_t first = std::min(frames, capacity_ - at);
  std::copy_n(from, static_cast<std::size_t>(first) * ch,
              ring_.data() + static_cast<std::size_t>(at) * ch);
  std::copy_n(from + static_cast<std::size_t>(first) * ch,
              static_cast<std::size_t>(frames - first) * ch, ring_.data());
}

void Capturer::CopyOutOfRing(std::int64_t at, std::int16_t* to, std::int64_t frames) const {
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  const std::int64_t first = std::min(frames, capacity_ - at);
  std::copy_n(ring_.data() + static_cast<std::size_t>(at) * ch,
              static_cast<std::size_t>(first) * ch, to);
  std::copy_n(ring_.data(), static_cast<std::size_t>(frames - first) * ch,
              to + static_cast<std::size_t>(first) * ch);
}

Taken Capturer::Take() {
  Taken taken;
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  std::lock_guard lock(mutex_);
  // Takes n frames from the ring's oldest end and moves head_, held_ and takenTimeline_ together;
  // a count of zero adds no piece.
  auto takeFrames = [&](std::int64_t n) {
    if (n <= 0) return;
    CapturePiece piece;
    piece.samples.resize(static_cast<std::size_t>(n) * ch);
    CopyOutOfRing(head_, piece.samples.data(), n);
    head_ = (head_ + n) % capacity_;
    held_ -= n;
    takenTimeline_ += n;
    taken.pieces.push_back(std::move(piece));
  };
  while (!gaps_.empty()) {
    const Gap gap = gaps_.front();
    gaps_.pop_front();
    // The sound before a gap is what lies between the last position taken and the gap's start.
    // With 1500 frames held and a gap of 200 at 1000, the pieces are 1000 frames, 200 of silence,
    // then the last 500.
    takeFrames(gap.at - takenTimeline_);
    CapturePiece silence;
    silence.silence = gap.frames;
    taken.pieces.push_back(std::move(silence));
    takenTimeline_ += gap.frames;
  }
  takeFrames(held_);
  taken.newestCapturedAt = newest_;
  // Copied, not cleared: each Take reports the failure until the next Start.
  taken.failure = failure_;
  return taken;
}

std::int64_t Capturer::CapturedFrames() const {
  std::lock_guard lock(mutex_);
  return timeline_;
}

bool Capturer::WaitUntilCaptured(std::int64_t frames, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  // ended_ is also true before the first Start, so a wait without a running thread returns at
  // once.
  changed_.wait_for(lock, limit, [&] { return timeline_ >= frames || ended_; });
  return timeline_ >= frames;
}

}  // namespace recorder
