#include "audio/editor/recorder/capturer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/trace.h"

namespace recorder {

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
    head_ = held_ = timeline_ = takenTimeline_ = 0;
    gaps_.clear();
    failure_ = {};
    ended_ = false;
  }
  DeviceStatus started = source_.Start();
  if (!started.Ok()) {
    std::lock_guard lock(mutex_);
    ended_ = true;
    return started;
  }
  thread_ = std::thread([this] { Run(); });
  return {};
}

void Capturer::Stop() {
  if (!thread_.joinable()) return;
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
  if (hook_) hook_();
}

void Capturer::LoseLocked(std::int64_t frames) {
  if (frames <= 0) return;
  if (!gaps_.empty() && gaps_.back().at + gaps_.back().frames == timeline_)
    gaps_.back().frames += frames;
  else
    gaps_.push_back(Gap{timeline_, frames});
  timeline_ += frames;
}

void Capturer::Push(const std::vector<std::int16_t>& samples, std::int64_t frames,
                    std::int64_t lostBefore) {
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  {
    std::lock_guard lock(mutex_);
    LoseLocked(lostBefore);
    const std::int64_t kept = std::min(frames, capacity_ - held_);
    for (std::int64_t i = 0; i < kept; ++i) {
      const std::size_t to = static_cast<std::size_t>((head_ + held_ + i) % capacity_) * ch;
      std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * ch),
                  ch, ring_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    held_ += kept;
    timeline_ += kept;
    LoseLocked(frames - kept);
    newest_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

Taken Capturer::Take() {
  Taken taken;
  const std::size_t ch = static_cast<std::size_t>(format_.channels);
  std::lock_guard lock(mutex_);
  auto takeFrames = [&](std::int64_t n) {
    if (n <= 0) return;
    CapturePiece piece;
    piece.samples.resize(static_cast<std::size_t>(n) * ch);
    for (std::int64_t i = 0; i < n; ++i) {
      const std::size_t from = static_cast<std::size_t>((head_ + i) % capacity_) * ch;
      std::copy_n(
          ring_.begin() + static_cast<std::ptrdiff_t>(from), ch,
          piece.samples.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * ch));
    }
    head_ = (head_ + n) % capacity_;
    held_ -= n;
    takenTimeline_ += n;
    taken.pieces.push_back(std::move(piece));
  };
  while (!gaps_.empty()) {
    const Gap gap = gaps_.front();
    gaps_.pop_front();
    takeFrames(gap.at - takenTimeline_);
    CapturePiece silence;
    silence.silence = gap.frames;
    taken.pieces.push_back(std::move(silence));
    takenTimeline_ += gap.frames;
  }
  takeFrames(held_);
  taken.newestCapturedAt = newest_;
  taken.failure = failure_;
  return taken;
}

std::int64_t Capturer::CapturedFrames() const {
  std::lock_guard lock(mutex_);
  return timeline_;
}

bool Capturer::WaitUntilCaptured(std::int64_t frames, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, limit, [&] { return timeline_ >= frames || ended_; });
  return timeline_ >= frames;
}

}  // namespace recorder
