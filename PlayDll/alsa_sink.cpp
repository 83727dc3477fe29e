/*
 * Plays interleaved 16-bit frames through an ALSA handle and keeps two frame counts, written and
 * played, that start again at zero on Open, Close and Drop. The owner opens the device, writes
 * what Writable allows and reads the progress from Played. On the event road the wake-ups come
 * from the device's descriptors or, for ALSA's null device, from the time NextWakeup gives;
 * Service then ends in PeriodElapsed. Writable, Write and Service hand device errors to Recover,
 * which counts everything written as played once the device is back.
 */
#include "PlayDll/alsa_sink.h"

#include <algorithm>

#include "platform/base/trace.h"

namespace playdll {

namespace {

constexpr unsigned kPeriodUs = 20'000;
// Eight periods make 160 ms. At 44100 Hz that asks for 7056 frames in periods of 882.
constexpr unsigned kEventBufferUs = 8 * kPeriodUs;
constexpr unsigned kPolledLatencyUs = 300'000;

std::string AlsaError(const char* what, int err) {
  return std::string(what) + ": " + snd_strerror(err);
}

}  // namespace

AlsaSink::AlsaSink(EventLoop& loop, SinkRoad road, std::string device)
    : loop_(loop), road_(road), device_(std::move(device)) {}

AlsaSink::~AlsaSink() {
  // Close returns early when no device is open, so the registration with the loop is taken back
  // here as well.
  loop_.RemoveSource(this);
  Close();
}

plx::Status AlsaSink::Open(int rate, int channels) {
  if (rate < 1 || (channels != 1 && channels != 2))
    return plx::Failure{"a sound device plays 1 or 2 channels at a positive rate"};
  Close();
  const int mode = road_ == SinkRoad::Events ? SND_PCM_NONBLOCK : 0;
  if (int err = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, mode); err < 0) {
    // A null pcm_ is the mark of a closed sink, which IsOpen and the other methods test.
    pcm_ = nullptr;
    return plx::Failure{AlsaError(("cannot open the sound device " + device_).c_str(), err)};
  }
  if (plx::Status s = Configure(rate, channels); !s) {
    Close();
    return s;
  }
  rate_ = rate;
  channels_ = channels;
  paced_ = snd_pcm_type(pcm_) == SND_PCM_TYPE_NULL;
  written_ = played_ = 0;
  running_ = false;
  return {};
}

plx::Status AlsaSink::Configure(int rate, int channels) {
  if (road_ == SinkRoad::Polled) {
    const int err = snd_pcm_set_params(pcm_, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                       static_cast<unsigned>(channels), static_cast<unsigned>(rate),
                                       1, kPolledLatencyUs);
    if (err < 0) return plx::Failure{AlsaError("the sound device refused the format", err)};
    snd_pcm_uframes_t buffer = 0, period = 0;
    snd_pcm_get_params(pcm_, &buffer, &period);
    buffer_ = static_cast<std::int64_t>(buffer);
    period_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(period));
    return {};
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_hw_params_any(pcm_, hw);
  int err = snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
  if (err >= 0) err = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (err >= 0) err = snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16_LE);
  if (err >= 0) err = snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(channels));
  if (err >= 0) err = snd_pcm_hw_params_set_rate(pcm_, hw, static_cast<unsigned>(rate), 0);
  if (err < 0) return plx::Failure{AlsaError("the sound device refused the format", err)};
  unsigned bufferUs = kEventBufferUs, periodUs = kPeriodUs;
  // Both times are wishes: ALSA picks the nearest it can do, so the real sizes are read back once
  // the parameters are installed.
  snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferUs, nullptr);
  snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodUs, nullptr);
  if ((err = snd_pcm_hw_params(pcm_, hw)) < 0)
    return plx::Failure{AlsaError("the sound device refused its buffer", err)};
  snd_pcm_uframes_t buffer = 0, period = 0;
  snd_pcm_hw_params_get_buffer_size(hw, &buffer);
  snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  buffer_ = static_cast<std::int64_t>(buffer);
  // Service divides by the period when the device is paced, so a reported zero is raised to 1.
  period_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(period));

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(pcm_, sw);
  // Woken at every period played; playing from the first frame written.
  snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
  snd_pcm_sw_params_set_start_threshold(pcm_, sw, 1);
  if ((err = snd_pcm_sw_params(pcm_, sw)) < 0)
    return plx::Failure{AlsaError("the sound device refused its wake-ups", err)};
  return {};
}

void AlsaSink::Close() {
  if (!pcm_) return;
  // Taken off the loop before the handle goes, since the descriptors handed out by AddPollFds
  // belong to it.
  loop_.RemoveSource(this);
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
  written_ = played_ = 0;
  running_ = false;
}

bool AlsaSink::Recover(int error) {
  if (!pcm_) return false;
  int err = error;
  if (error == -ESTRPIPE) {
    // Suspended with the machine: resumed when the device allows it (never
    // waited for: the loop's thread is the server's only one), else prepared.
    err = snd_pcm_resume(pcm_);
    // The device is still suspended; the caller gives up for now, and a later call may try again.
    if (err == -EAGAIN) return false;
    if (err < 0) err = snd_pcm_prepare(pcm_);
  } else if (error == -EPIPE) {
    // An underrun: the device played everything; prepared again, the next
    // write starts it.
    err = snd_pcm_prepare(pcm_);
  }
  if (err < 0) {
    plx::Trace("sound device lost", snd_strerror(err));
    return false;
  }
  // With 5000 frames written and 4200 played, both counts stand at 5000 afterwards: the played
  // count moves forward, not back.
  played_ = written_;
  return true;
}

std::int64_t AlsaSink::PacedPlayed() {
  if (!running_) return played_;
  // Frames due by the loop's clock since the first write: 100 ms at 44100 Hz gives 4410. The
  // result is held to what was written, so with only 3000 frames written it is 3000, and it does
  // not fall below an earlier answer.
  const std::int64_t due = (loop_.Now() - anchor_us_) * rate_ / 1'000'000;
  played_ = std::max(played_, std::min(due, written_));
  return played_;
}

std::int64_t AlsaSink::Writable() {
  if (!pcm_) return 0;
  // The room is the buffer less what is still queued: with a buffer of 7056, 10000 written and
  // 4410 played, 5590 are queued and 1466 fit.
  if (paced_) return std::max<std::int64_t>(0, buffer_ - (written_ - PacedPlayed()));
  snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
  if (avail < 0) {
    if (!Recover(static_cast<int>(avail))) return 0;
    avail = snd_pcm_avail_update(pcm_);
    if (avail < 0) return 0;
  }
  return std::min<std::int64_t>(avail, buffer_);
}

plx::Result<std::int64_t> AlsaSink::Write(std::span<const std::int16_t> interleaved) {
  if (!pcm_) return plx::Failure{"the sound device is not open"};
  // Only whole frames that fit are taken: 4411 stereo samples hold 2205 frames and the odd sample
  // is left. The caller must offer again whatever the returned count does not cover.
  const std::int64_t frames =
      std::min<std::int64_t>(Writable(), static_cast<std::int64_t>(interleaved.size()) / channels_);
  if (frames <= 0) return std::int64_t{0};
  snd_pcm_sframes_t n =
      snd_pcm_writei(pcm_, interleaved.data(), static_cast<snd_pcm_uframes_t>(frames));
  if (n == -EAGAIN) return std::int64_t{0};
  if (n < 0) {
    // A suspend that cannot be ended now counts as zero frames written, so the caller can try
    // later; other errors that Recover cannot mend become a failure.
    if (n == -ESTRPIPE && !Recover(-ESTRPIPE)) return std::int64_t{0};
    if (n != -ESTRPIPE && !Recover(static_cast<int>(n)))
      return plx::Failure{AlsaError("the sound device failed", static_cast<int>(n))};
    n = snd_pcm_writei(pcm_, interleaved.data(), static_cast<snd_pcm_uframes_t>(frames));
    if (n == -EAGAIN) return std::int64_t{0};
    if (n < 0) return plx::Failure{AlsaError("the sound device failed", static_cast<int>(n))};
  }
  // The first frames accepted after Open or Drop set the zero point from which PacedPlayed and
  // NextWakeup measure.
  if (!running_) {
    running_ = true;
    anchor_us_ = loop_.Now();
    last_period_ = 0;
  }
  written_ += n;
  return static_cast<std::int64_t>(n);
}

std::int64_t AlsaSink::Played() {
  if (!pcm_) return played_;
  if (paced_) return PacedPlayed();
  snd_pcm_sframes_t delay = 0;
  const snd_pcm_state_t state = snd_pcm_state(pcm_);
  if (state == SND_PCM_STATE_RUNNING || state == SND_PCM_STATE_DRAINING) {
    if (snd_pcm_delay(pcm_, &delay) < 0) delay = 0;
    // The delay is what the device has yet to play: 10000 written with a delay of 1200 means 8800
    // played. The clamp keeps the result between zero and written_, and the maximum below keeps a
    // jittering delay from moving it back.
    delay = std::clamp<snd_pcm_sframes_t>(delay, 0, written_);
    played_ = std::max(played_, written_ - static_cast<std::int64_t>(delay));
  } else if (state == SND_PCM_STATE_XRUN) {
    played_ = written_;
  }
  return played_;
}

void AlsaSink::Drop() {
  if (!pcm_) return;
  snd_pcm_drop(pcm_);
  // A dropped device is stopped and must be prepared before it accepts another write.
  snd_pcm_prepare(pcm_);
  written_ = played_ = 0;
  running_ = false;
}

void AlsaSink::AddPollFds(std::vector<pollfd>& fds) {
  if (!pcm_ || paced_ || road_ != SinkRoad::Events) return;
  const int n = snd_pcm_poll_descriptors_count(pcm_);
  if (n <= 0) return;
  // The vector may already hold other descriptors, so ours are appended and then cut to the number
  // ALSA filled in; an error leaves none.
  const std::size_t at = fds.size();
  fds.resize(at + static_cast<std::size_t>(n));
  const int got = snd_pcm_poll_descriptors(pcm_, fds.data() + at, static_cast<unsigned>(n));
  fds.resize(at + static_cast<std::size_t>(std::max(got, 0)));
}

std::optional<Micros> AlsaSink::NextWakeup() {
  if (!pcm_ || !paced_ || road_ != SinkRoad::Events || !running_) return std::nullopt;
  // The end of the period after the one last served.
  const std::int64_t next = (last_period_ + 1) * period_;
  // Rounded up, so that the period is really over at the wake-up. With 1024 frames at 44100 Hz the
  // end falls at 23220 us; at 23219 us Service would count 1023 frames and still see period 0.
  return anchor_us_ + (next * 1'000'000 + rate_ - 1) / rate_;
}

void AlsaSink::Service(std::span<const pollfd> fds) {
  if (!pcm_) return;
  if (!fds.empty() && !paced_) {
    unsigned short revents = 0;
    snd_pcm_poll_descriptors_revents(pcm_, const_cast<pollfd*>(fds.data()),
                                     static_cast<unsigned>(fds.size()), &revents);
    if (revents & POLLERR) {
      const snd_pcm_state_t state = snd_pcm_state(pcm_);
      // The device is prepared again here, before the owner is told, so that it can be fed from
      // PeriodElapsed.
      if (state == SND_PCM_STATE_XRUN) Recover(-EPIPE);
      if (state == SND_PCM_STATE_SUSPENDED) Recover(-ESTRPIPE);
    }
  }
  // Taken from the clock and not counted up by one, so a late wake-up skips the periods it missed:
  // 65 ms after the start, with 20 ms periods, this gives 3 and the next wake-up is at 80 ms.
  if (paced_ && running_) last_period_ = (loop_.Now() - anchor_us_) * rate_ / 1'000'000 / period_;
  PeriodElapsed();
}

}  // namespace playdll
