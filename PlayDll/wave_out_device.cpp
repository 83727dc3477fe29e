/*
 * Keeps queued blocks of sound flowing into a sink and turns the sink's own count into one running
 * frame position. Write appends a block and pumps; the sink's period callback, GetPosition and
 * Restart pump too. end_, fed_ and base_ count frames from the last reset, and base_ is where the
 * sink's present count begins. Pause and a failed sink write both set fed_ back to the frame last
 * heard, so feeding resumes there.
 */
#include "PlayDll/wave_out_device.h"

#include <algorithm>

#include "platform/base/trace.h"

namespace playdll {

WaveOutDevice::WaveOutDevice(EventLoop& loop, std::unique_ptr<PcmSink> sink)
    : loop_(loop), sink_(std::move(sink)) {
  sink_->OnPeriod([this] { Pump(); });
}

WaveOutDevice::~WaveOutDevice() { Close(); }

plx::Status WaveOutDevice::Open(int channels, int rate) {
  Close();
  channels_ = channels;
  rate_ = rate;
  if (plx::Status s = sink_->Open(rate, channels); !s) return s;
  open_ = true;
  broken_ = false;
  Reset();
  return {};
}

void WaveOutDevice::Close() {
  if (!open_) return;
  Reset();
  loop_.RemoveSource(sink_.get());
  sink_->Close();
  open_ = false;
}

bool WaveOutDevice::Reopen() {
  if (!broken_) return true;
  if (plx::Status s = sink_->Open(rate_, channels_); !s) return false;
  broken_ = false;
  return true;
}

plx::Status WaveOutDevice::Write(std::span<const std::int16_t> samples) {
  if (!open_) return plx::Failure{"the sound device is not open"};
  if (!Reopen()) return plx::Failure{"the sound device is gone"};
  const std::int64_t frames = static_cast<std::int64_t>(samples.size()) / channels_;
  queue_.push_back(Block{samples, end_, frames});
  end_ += frames;
  Pump();
  return {};
}

std::int64_t WaveOutDevice::Played() {
  // The sink's count is capped at what it was given since base_, so the position cannot pass fed_.
  // While broken_ is set the sink is not asked and base_ stands alone.
  return base_ + (broken_ ? 0 : std::min(sink_->Played(), fed_ - base_));
}

std::int64_t WaveOutDevice::GetPosition() {
  Pump();
  return Played();
}

std::int64_t WaveOutDevice::Queued() { return end_ - Played(); }

void WaveOutDevice::Pump() {
  if (!open_) return;
  // A device that failed is opened again; what it had not played when it
  // failed is fed again from there.
  if (!Reopen()) return;
  // Taken before any feeding, because a failed write below rewinds to it. Only blocks heard to
  // their end are removed, so the next unheard frame is still queued.
  const std::int64_t heard = Played();
  while (!queue_.empty() && queue_.front().first + queue_.front().frames <= heard)
    queue_.pop_front();
  if (paused_) return;
  for (const Block& b : queue_) {
    if (b.first + b.frames <= fed_) continue;
    while (fed_ < b.first + b.frames) {
      const std::int64_t room = sink_->Writable();
      if (room <= 0) return;
      // A block may be partly fed: with first 200 and fed_ 250, from is 50, and in stereo the span
      // starts at sample 100.
      const std::int64_t from = fed_ - b.first;
      const std::int64_t n = std::min(room, b.frames - from);
      const plx::Result<std::int64_t> taken = sink_->Write(b.samples.subspan(
          static_cast<std::size_t>(from * channels_), static_cast<std::size_t>(n * channels_)));
      if (!taken) {
        // The device's own count went with it: what was heard is what the
        // count said at the start of this feed.
        plx::Trace(taken.Reason());
        base_ = fed_ = heard;
        broken_ = true;
        sink_->Close();
        return;
      }
      if (*taken <= 0) return;
      fed_ += *taken;
    }
  }
}

void WaveOutDevice::Pause() {
  if (!open_ || paused_) return;
  // Must be read before Drop, which discards what the sink holds. With 1000 frames fed and 400
  // heard, both counts become 400 and Restart feeds from there.
  const std::int64_t heard = Played();
  sink_->Drop();
  base_ = fed_ = heard;
  paused_ = true;
}

void WaveOutDevice::Restart() {
  if (!paused_) return;
  paused_ = false;
  Pump();
}

void WaveOutDevice::Reset() {
  if (open_ && !broken_) sink_->Drop();
  queue_.clear();
  end_ = fed_ = base_ = 0;
  paused_ = false;
}

}  // namespace playdll
