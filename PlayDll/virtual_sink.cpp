/*
 * Plays sound without hardware by turning the event loop's time into frames. Written samples wait
 * in a queue; each query first catches up with the clock, moving the frames now due out of the
 * queue and into an optional recording file. The first write after opening or dropping starts that
 * clock. On the event road the sink also asks to be woken at each period and reports it.
 */
#include "PlayDll/virtual_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace playdll {

VirtualSink::VirtualSink(EventLoop& loop, SinkRoad road, std::filesystem::path file)
    : loop_(loop), road_(road) {
  if (!file.empty())
    file_.reset(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

// The loop must outlive the sink, and must not call it once it is gone.
VirtualSink::~VirtualSink() { loop_.RemoveSource(this); }

plx::Status VirtualSink::Open(int rate, int channels) {
  if (rate < 1 || (channels != 1 && channels != 2))
    return plx::Failure{"the virtual sink plays 1 or 2 channels at a positive rate"};
  // What is still due has to be played at the old rate, before the new one is set.
  Close();
  rate_ = rate;
  channels_ = channels;
  // A period of 20 ms; the device holds 8 periods on the event road, and 300
  // ms when an engine's 40 ms poll feeds it.
  period_ = std::max<std::int64_t>(1, rate / 50);
  // At 44,100 Hz a period is 882 frames, giving 7,056 on the event road and 13,230 otherwise.
  capacity_ = road_ == SinkRoad::Events ? 8 * period_ : std::max<std::int64_t>(1, rate * 3 / 10);
  open_ = true;
  return {};
}

void VirtualSink::Close() {
  if (!open_) return;
  CatchUp();
  open_ = false;
  held_.clear();
  played_ = 0;
  running_ = false;
}

void VirtualSink::Emit(const std::int16_t* samples, std::size_t count) {
  if (!file_ || count == 0) return;
  // Little-endian on every machine this runs on; written as it lies.
  const char* p = reinterpret_cast<const char*>(samples);
  std::size_t left = count * sizeof(std::int16_t);
  while (left > 0) {
    const ssize_t n = ::write(file_.get(), p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      // A failed write ends the recording, but playing goes on.
      file_.reset();
      return;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void VirtualSink::CatchUp() {
  if (!open_ || !running_) return;
  const Micros elapsed = loop_.Now() - anchor_us_;
  // Counting from the start keeps rounding from adding up: ten steps of 1 ms at 44,100 Hz give 441
  // frames, not 440.
  const std::int64_t due = elapsed * rate_ / 1'000'000 - clock_frames_;
  if (due <= 0) return;
  const std::int64_t real = std::min<std::int64_t>(due, Buffered());
  std::vector<std::int16_t> out(static_cast<std::size_t>(due * channels_), 0);
  std::copy_n(held_.begin(), real * channels_, out.begin());
  held_.erase(held_.begin(), held_.begin() + real * channels_);
  // What a running device plays when it has nothing: silence, heard as such.
  Emit(out.data(), out.size());
  // With 882 due and 500 held, the position moves by 500 and the clock by 882.
  played_ += real;
  clock_frames_ += due;
}

std::int64_t VirtualSink::Writable() {
  if (!open_) return 0;
  CatchUp();
  return capacity_ - Buffered();
}

plx::Result<std::int64_t> VirtualSink::Write(std::span<const std::int16_t> interleaved) {
  if (!open_) return plx::Failure{"the virtual sink is not open"};
  const std::int64_t room = Writable();
  const std::int64_t frames =
      std::min<std::int64_t>(room, static_cast<std::int64_t>(interleaved.size()) / channels_);
  if (frames <= 0) return std::int64_t{0};
  held_.insert(held_.end(), interleaved.begin(), interleaved.begin() + frames * channels_);
  if (!running_) {
    running_ = true;
    anchor_us_ = loop_.Now();
    clock_frames_ = 0;
    last_period_ = 0;
  }
  return frames;
}

std::int64_t VirtualSink::Played() {
  CatchUp();
  return played_;
}

void VirtualSink::Drop() {
  CatchUp();
  held_.clear();
  played_ = 0;
  running_ = false;
}

std::optional<Micros> VirtualSink::NextWakeup() {
  if (road_ != SinkRoad::Events || !open_ || !running_) return std::nullopt;
  // The moment the next period boundary is played, rounded up to a microsecond.
  const std::int64_t next = (clock_frames_ / period_ + 1) * period_;
  // Waking a microsecond early would find the period one frame short.
  return anchor_us_ + (next * 1'000'000 + rate_ - 1) / rate_;
}

void VirtualSink::Service(std::span<const pollfd>) {
  CatchUp();
  const std::int64_t periods = running_ ? clock_frames_ / period_ : 0;
  if (periods != last_period_ || !running_) {
    last_period_ = periods;
    PeriodElapsed();
  }
}

}  // namespace playdll
