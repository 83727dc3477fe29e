/*
 * Plays a ring of 16-bit samples through a PcmSink and signals notifications as the play position
 * passes their offsets. Play notes the starting frame in base_; from there fed_ counts the frames
 * given to the sink and seen_ those already found played. The sink's period callback runs Pump,
 * which first looks at what was played and then feeds more. Handlers are posted to the loop, not
 * called on the spot.
 */
#include "PlayDll/stream_buffer.h"

#include <algorithm>

#include "platform/base/trace.h"

namespace playdll {

StreamBuffer::StreamBuffer(EventLoop& loop, std::unique_ptr<PcmSink> sink)
    : loop_(loop), sink_(std::move(sink)) {
  sink_->OnPeriod([this] { Pump(); });
}

StreamBuffer::~StreamBuffer() {
  // The loop holds a bare pointer to the sink, so it has to let go before the sink is destroyed.
  loop_.RemoveSource(sink_.get());
  sink_->Close();
}

plx::Status StreamBuffer::Create(int channels, int rate, std::int64_t bytes) {
  Stop();
  channels_ = channels;
  block_align_ = 2 * channels;
  // Whole frames only: 1002 bytes of stereo, at 4 bytes a frame, make 250 frames. channels must be
  // at least 1, or this divides by zero.
  frames_ = bytes / block_align_;
  if (frames_ < 1) return plx::Failure{"a sound buffer without frames"};
  ring_.assign(static_cast<std::size_t>(frames_ * channels_), 0);
  frequency_ = rate;
  cursor_ = base_ = fed_ = seen_ = 0;
  notifications_.clear();
  return sink_->Open(rate, channels);
}

void StreamBuffer::SetNotificationPositions(std::vector<Notification> notifications) {
  notifications_ = std::move(notifications);
}

void StreamBuffer::WriteBuffer(std::int64_t startByte, std::span<const std::int16_t> samples) {
  // From bytes to an index into the interleaved samples. Data beyond the end of the ring is cut
  // off, not wrapped to its start.
  const std::int64_t first = startByte / 2;
  const std::int64_t room = static_cast<std::int64_t>(ring_.size()) - first;
  if (first < 0 || room <= 0) return;
  const std::int64_t n = std::min<std::int64_t>(room, static_cast<std::int64_t>(samples.size()));
  std::copy_n(samples.begin(), n, ring_.begin() + first);
}

void StreamBuffer::SetCurrentPosition(std::int64_t byte) {
  if (playing_ || frames_ < 1) return;
  // The second modulo brings negative positions into range: with 100 frames of 4 bytes, byte -40
  // is frame -10 and becomes 90.
  cursor_ = ((byte / block_align_) % frames_ + frames_) % frames_;
}

void StreamBuffer::PostNotification(std::size_t index) {
  std::weak_ptr<int> alive = alive_;
  // Posting lets a handler stop or refill the buffer without disturbing the Observe or Play that
  // found it due. By the time it runs the buffer may be gone, so alive is tested before any member
  // is touched, and the list may have become shorter.
  loop_.Post([this, alive, index] {
    if (alive.expired() || index >= notifications_.size()) return;
    if (notifications_[index].handler) notifications_[index].handler();
  });
}

plx::Status StreamBuffer::Play() {
  if (playing_) return {};
  if (frames_ < 1) return plx::Failure{"no sound buffer"};
  if (!sink_->IsOpen() || sink_->Rate() != frequency_) {
    if (plx::Status s = sink_->Open(frequency_, channels_); !s) return s;
  }
  base_ = cursor_;
  fed_ = seen_ = 0;
  playing_ = true;
  loop_.AddSource(sink_.get());
  // The notification the cursor stands on is signalled as play starts.
  for (std::size_t i = 0; i < notifications_.size(); ++i)
    if (notifications_[i].offsetBytes / block_align_ == cursor_) PostNotification(i);
  Pump();
  return {};
}

void StreamBuffer::Stop() {
  if (!playing_) return;
  // Signals what was reached before the counters are cleared. Frames fed but not yet played are
  // dropped with the sink; the next Play starts at cursor_ and feeds them again.
  Observe();
  const std::int64_t played = std::min(sink_->Played(), fed_);
  cursor_ = (base_ + played) % frames_;
  sink_->Drop();
  loop_.RemoveSource(sink_.get());
  playing_ = false;
  base_ = cursor_;
  fed_ = seen_ = 0;
}

void StreamBuffer::Pump() {
  if (!playing_) return;
  Observe();
  Feed();
}

void StreamBuffer::Observe() {
  // Held to fed_, so the position never runs past the data handed over.
  const std::int64_t played = std::min(sink_->Played(), fed_);
  if (played > seen_) {
    // Every offset the cursor reached in (base_ + seen_, base_ + played].
    const std::int64_t from = base_ + seen_, to = base_ + played;
    struct Hit {
      std::int64_t at;
      std::size_t index;
    };
    std::vector<Hit> hits;
    // Positions here run on without wrapping, so an offset can be hit several times in one look.
    // With 100 frames, from 30 and to 160, offset 50 gives hits at 50 and 150. An offset equal to
    // from is left out, as it was signalled before.
    for (std::size_t i = 0; i < notifications_.size(); ++i) {
      const std::int64_t o = notifications_[i].offsetBytes / block_align_;
      // The first o + k * frames_ above from.
      std::int64_t at = o + ((from - o) / frames_) * frames_;
      while (at <= from) at += frames_;
      for (; at <= to; at += frames_) hits.push_back({at, i});
    }
    // Hits were gathered per notification; sorting puts them in the order they were played, with
    // list order for those on the same frame.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
      return a.at != b.at ? a.at < b.at : a.index < b.index;
    });
    for (const Hit& h : hits) PostNotification(h.index);
    seen_ = played;
  }
  cursor_ = (base_ + seen_) % frames_;
}

void StreamBuffer::Feed() {
  // Feed the sink from where the last feed ended, round the buffer.
  for (int guard = 0; guard < 64; ++guard) {
    const std::int64_t room = sink_->Writable();
    if (room <= 0) break;
    // One write cannot cross the end of the ring. With 100 frames, at 80 and room for 50, this
    // pass offers 20 frames and the next 30 from the start.
    const std::int64_t at = (base_ + fed_) % frames_;
    const std::int64_t n = std::min(room, frames_ - at);
    const plx::Result<std::int64_t> taken = sink_->Write(std::span<const std::int16_t>(
        ring_.data() + at * channels_, static_cast<std::size_t>(n * channels_)));
    if (!taken) {
      // A lost device: the buffer stays where it is; position reads hold.
      if (failure_.Ok()) plx::Trace(taken.Reason());
      failure_ = plx::Failure{taken.Reason()};
      break;
    }
    // A sink that takes nothing ends the feed; the next Pump tries again.
    if (*taken <= 0) break;
    fed_ += *taken;
  }
}

}  // namespace playdll
