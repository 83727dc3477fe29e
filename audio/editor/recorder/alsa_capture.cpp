/*
 * Captures interleaved PCM from an ALSA device and hands it out as centred 16-bit samples, one
 * read at a time. Open negotiates the format and the period, Start fixes the clock's zero point,
 * and Read then loops over waiting, reading and recovering until it has frames, an interrupt or a
 * failure. Two counters run from that zero point: read_ sets the deadlines of a device without its
 * own clock, while accounted_ also includes lost frames, so an overrun can be measured against
 * elapsed time. The event descriptor belongs to the object and not to the open device, so it
 * outlasts Close.
 */
#include "audio/editor/recorder/alsa_capture.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/base/trace.h"

namespace recorder {

namespace {

constexpr unsigned kPeriodUs = 20'000;
// 25 periods of 20,000 us ask for 500,000 us, so the reading thread may be held up for about half
// a second before the device overruns.
constexpr unsigned kBufferUs = 25 * kPeriodUs;

// ALSA returns negated errno values, hence the switch on -err. The same errno can mean another
// fault here than in FaultOfRun: EINVAL while opening is a refused format, while running it is a
// refused request.
DeviceFault FaultOfOpen(int err) {
  switch (-err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return DeviceFault::NoDevice;
    case EBUSY:
    case EAGAIN:
      return DeviceFault::Busy;
    case ENOMEM:
      return DeviceFault::NoMemory;
    case EINVAL:
      return DeviceFault::BadFormat;
    default:
      return DeviceFault::Other;
  }
}

DeviceFault FaultOfRun(int err) {
  switch (-err) {
    case ENODEV:
    case EBADFD:
      return DeviceFault::BadHandle;
    case ENOMEM:
      return DeviceFault::NoMemory;
    case EBUSY:
      return DeviceFault::Busy;
    case EINVAL:
      return DeviceFault::InvalidParameter;
    default:
      return DeviceFault::Other;
  }
}

std::string AlsaText(const std::string& what, int err) { return what + ": " + snd_strerror(err); }

}  // namespace

AlsaCapture::AlsaCapture(std::string device, const plx::Clock& clock)
    : device_(std::move(device)), clock_(&clock) {
  // Non-blocking, so that TakeInterrupt can clear the counter without waiting when nobody has
  // interrupted. A failure is kept as a negative descriptor and reported by Open, since a
  // constructor has no status to return.
  eventFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

AlsaCapture::~AlsaCapture() {
  Close();
  if (eventFd_ >= 0) ::close(eventFd_);
}

DeviceStatus AlsaCapture::Open(const RecordFormat& format) {
  // Opening again replaces the device already held; without this its handle would leak.
  Close();
  if (!format.Usable())
    return DeviceStatus::Fail(DeviceFault::BadFormat,
                              "a recording has 1 or 2 channels of 8 or 16 bits");
  if (eventFd_ < 0)
    return DeviceStatus::Fail(DeviceFault::NoMemory, "no event descriptor for the capture thread");
  // In non-blocking mode a device in use fails at once instead of holding up the caller, and
  // snd_pcm_readi later returns -EAGAIN when no frames are there.
  if (int err = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
      err < 0) {
    // The other methods take a non-null pcm_ to mean an open device.
    pcm_ = nullptr;
    return DeviceStatus::Fail(FaultOfOpen(err),
                              AlsaText("cannot open the sound input " + device_, err));
  }
  if (DeviceStatus s = Configure(format); !s.Ok()) {
    Close();
    return s;
  }
  format_ = format;
  // The null device delivers frames without waiting, so Read has to hold them back by the clock.
  paced_ = snd_pcm_type(pcm_) == SND_PCM_TYPE_NULL;
  read_ = 0;
  return {};
}

// Sets the hardware parameters first, then the wake-up rules, which need the period size the
// device granted. On failure pcm_ stays open and Open closes it.
DeviceStatus AlsaCapture::Configure(const RecordFormat& format) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_hw_params_any(pcm_, hw);
  // Each step runs only if the one before succeeded, so err keeps the first refusal. Access,
  // sample format, channels and rate must be met exactly; the times further down only as nearly as
  // the device can.
  int err = snd_pcm_hw_params_set_rate_resample(pcm_, hw, 1);
  if (err >= 0) err = snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (err >= 0)
    err = snd_pcm_hw_params_set_format(
        pcm_, hw, format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE);
  if (err >= 0)
    err = snd_pcm_hw_params_set_channels(pcm_, hw, static_cast<unsigned>(format.channels));
  if (err >= 0) err = snd_pcm_hw_params_set_rate(pcm_, hw, static_cast<unsigned>(format.rate), 0);
  if (err < 0)
    return DeviceStatus::Fail(DeviceFault::BadFormat,
                              AlsaText("the sound input refused the format", err));
  unsigned bufferUs = kBufferUs, periodUs = kPeriodUs;
  snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodUs, nullptr);
  snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &bufferUs, nullptr);
  if ((err = snd_pcm_hw_params(pcm_, hw)) < 0)
    return DeviceStatus::Fail(FaultOfOpen(err),
                              AlsaText("the sound input refused its buffer", err));
  snd_pcm_uframes_t period = 0;
  snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
  // The device may grant another period than the one asked for, so its real size is read back. At
  // least 1 keeps Read's buffer non-empty and its deadlines moving forward.
  period_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(period));

  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  snd_pcm_sw_params_current(pcm_, sw);
  // Woken when a whole period is there; started by Start only.
  snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
  // Half of the largest frame count is more than any read asks for, so snd_pcm_readi does not
  // start the device by itself. Start and Recover therefore have to call snd_pcm_start.
  snd_pcm_sw_params_set_start_threshold(pcm_, sw, static_cast<snd_pcm_uframes_t>(-1) / 2);
  if ((err = snd_pcm_sw_params(pcm_, sw)) < 0)
    return DeviceStatus::Fail(DeviceFault::Other,
                              AlsaText("the sound input refused its wake-ups", err));
  return {};
}

std::optional<bool> AlsaCapture::TakesFormat(const RecordFormat& format) {
  if (!pcm_) return std::nullopt;
  // The device's own formats: without the plugins' rate conversion.
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm_, hw) < 0) return std::nullopt;
  // With resampling off, the rate test below answers for the device's own rates; Configure turns
  // it on so that other rates open too. The tests work on a local parameter set and leave the
  // running configuration alone.
  if (snd_pcm_hw_params_set_rate_resample(pcm_, hw, 0) < 0) return std::nullopt;
  return snd_pcm_hw_params_test_format(
             pcm_, hw, format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE) == 0 &&
         snd_pcm_hw_params_test_channels(pcm_, hw, static_cast<unsigned>(format.channels)) == 0 &&
         snd_pcm_hw_params_test_rate(pcm_, hw, static_cast<unsigned>(format.rate), 0) == 0;
}

DeviceStatus AlsaCapture::Start() {
  if (!pcm_) return DeviceStatus::Fail(DeviceFault::BadHandle, "the sound input is not open");
  // An interrupt left over from an earlier run would otherwise end the first Read at once.
  TakeInterrupt();
  int err = snd_pcm_prepare(pcm_);
  if (err >= 0) err = snd_pcm_start(pcm_);
  if (err < 0)
    return DeviceStatus::Fail(FaultOfRun(err), AlsaText("the sound input did not start", err));
  read_ = accounted_ = lostPending_ = 0;
  // Taken after the device has started, with the counters at zero: deadlines and overrun losses
  // are both computed from this moment.
  anchor_ = clock_->Steady();
  return {};
}

// One read returns the whole count and resets it to zero, so several Interrupt calls before it end
// only one Read. On a zero count the read fails and the result is false.
bool AlsaCapture::TakeInterrupt() {
  std::uint64_t count = 0;
  return ::read(eventFd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

bool AlsaCapture::Recover(int error) {
  int err = error;
  if (error == -ESTRPIPE) {
    // A resumed device goes on in its former state; where resuming is not possible, the device is
    // prepared afresh and started below.
    err = snd_pcm_resume(pcm_);
    if (err == -EAGAIN) return true;  // not yet: the next wait tries again
    if (err < 0) err = snd_pcm_prepare(pcm_);
  } else if (error == -EPIPE) {
    plx::Trace("sound input overrun", device_);
    err = snd_pcm_prepare(pcm_);
  }
  // Preparing leaves the device stopped, and with the start threshold set in Configure no read
  // would start it. An error of any other kind arrives here still negative and is reported as
  // final.
  if (err >= 0 && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED) err = snd_pcm_start(pcm_);
  if (err < 0) {
    plx::Trace("sound input lost", snd_strerror(err));
    return false;
  }
  return true;
}

bool AlsaCapture::Wait() {
  std::vector<pollfd> fds(1);
  // The event descriptor stays at index 0 and the device's own follow from index 1, so the
  // interrupt test below needs no search.
  fds[0] = pollfd{eventFd_, POLLIN, 0};
  int timeoutMs = -1;
  if (paced_) {
    const auto due =
        anchor_ + std::chrono::microseconds((read_ + period_) * 1'000'000 / format_.rate);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - clock_->Steady());
    // The cast cuts off part milliseconds, so one is added: 19.6 ms left become 19 and then 20,
    // and poll does not wake just short of the deadline. A deadline already past gives 0 or 1.
    timeoutMs = static_cast<int>(std::max<std::int64_t>(0, left.count() + 1));
  } else {
    const int n = snd_pcm_poll_descriptors_count(pcm_);
    fds.resize(1 + static_cast<std::size_t>(std::max(n, 0)));
    const int got =
        n > 0 ? snd_pcm_poll_descriptors(pcm_, fds.data() + 1, static_cast<unsigned>(n)) : 0;
    fds.resize(1 + static_cast<std::size_t>(std::max(got, 0)));
    // A device that never wakes us is looked at again every second.
    timeoutMs = 1000;
  }
  const int r = ::poll(fds.data(), fds.size(), timeoutMs);
  // The interrupt wins even when the device has frames ready. Any other outcome, a timeout or a
  // failed poll included, returns true and lets Read find out what is there.
  if (r > 0 && (fds[0].revents & POLLIN)) {
    TakeInterrupt();
    return false;
  }
  return true;
}

ReadResult AlsaCapture::Read(std::vector<std::int16_t>& out) {
  out.clear();
  if (!pcm_)
    return ReadResult::Failed(
        DeviceStatus::Fail(DeviceFault::BadHandle, "the sound input is not open"));
  const std::size_t bytesPerFrame = static_cast<std::size_t>(format_.BlockAlign());
  // Holds one full period, the most a single snd_pcm_readi below may write.
  raw_.resize(static_cast<std::size_t>(period_) * bytesPerFrame);
  for (;;) {
    if (!Wait()) return {};
    if (paced_) {
      // Deadlines count from the anchor, so delays do not add up: with 960-frame periods at 48000
      // Hz the first is due at 20 ms and the second at 40 ms. The check is repeated here because
      // poll can return early.
      const auto due =
          anchor_ + std::chrono::microseconds((read_ + period_) * 1'000'000 / format_.rate);
      if (clock_->Steady() < due) continue;
    }
    snd_pcm_sframes_t n = snd_pcm_readi(pcm_, raw_.data(), static_cast<snd_pcm_uframes_t>(period_));
    if (n == -EAGAIN) continue;
    if (n < 0) {
      if (!Recover(static_cast<int>(n)))
        return ReadResult::Failed(
            DeviceStatus::Fail(FaultOfRun(static_cast<int>(n)),
                               AlsaText("the sound input failed", static_cast<int>(n))));
      if (n == -EPIPE) {
        // What the device captured while nobody read it is gone: the clock
        // says how much.
        const auto elapsed = clock_->Steady() - anchor_;
        // At 48000 Hz, 2 s after the anchor 96,000 frames are due; if 60,000 are accounted for,
        // 36,000 were lost. accounted_ then moves up to 96,000, so a second overrun does not count
        // them again.
        const std::int64_t due =
            std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * format_.rate /
            1'000'000;
        lostPending_ += std::max<std::int64_t>(0, due - accounted_);
        accounted_ = std::max(accounted_, due);
      }
      continue;
    }
    if (n == 0) continue;
    read_ += n;
    // A read may return less than a period, so the output is sized by n.
    const std::size_t samples =
        static_cast<std::size_t>(n) * static_cast<std::size_t>(format_.channels);
    out.resize(samples);
    if (format_.bits == 8) {
      // Unsigned bytes have their middle at 128: 0 becomes -128, 128 becomes 0 and 255 becomes
      // 127.
      for (std::size_t i = 0; i < samples; ++i) out[i] = static_cast<std::int16_t>(raw_[i] - 128);
    } else {
      // The low byte comes first: 0x34, 0x12 give 0x1234, and 0xFF, 0xFF give -1.
      for (std::size_t i = 0; i < samples; ++i)
        out[i] = static_cast<std::int16_t>(raw_[2 * i] | (raw_[2 * i + 1] << 8));
    }
    accounted_ += n;
    // The loss is handed over once, with the first frames read after it, and then cleared.
    return ReadResult::Got(static_cast<std::int64_t>(n), std::exchange(lostPending_, 0));
  }
}

void AlsaCapture::Interrupt() {
  if (eventFd_ < 0) return;
  const std::uint64_t one = 1;
  // A full counter still wakes the reader: nothing to do when it fails.
  [[maybe_unused]] const ssize_t written = ::write(eventFd_, &one, sizeof one);
}

void AlsaCapture::Stop() {
  if (pcm_) snd_pcm_drop(pcm_);
  // The reader has ended by now, so an interrupt it did not consume is dropped here.
  TakeInterrupt();
}

void AlsaCapture::Close() {
  if (!pcm_) return;
  snd_pcm_drop(pcm_);
  snd_pcm_close(pcm_);
  pcm_ = nullptr;
}

}  // namespace recorder
