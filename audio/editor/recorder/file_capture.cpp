/*
 * Plays a PCM WAV file as if it were a sound input, converting channels, rate and depth to the
 * recording's format. Open decodes the whole file into 16-bit samples and closes it, Start sets
 * the clock's zero point, and each Read produces one period computed from the count of frames
 * delivered so far. Past the file's end the samples are zero, so reading goes on until it is
 * interrupted. Only the interrupt flag is shared between threads and guarded by the mutex; the
 * rest relies on the callers taking turns.
 */
#include "audio/editor/recorder/file_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "audio/store/samples.h"
#include "audio/store/wav_format.h"
#include "platform/base/scope.h"

namespace recorder {

namespace {

constexpr std::int64_t kPeriodMs = 20;
// The test source holds its file in memory: a few minutes of sound at most.
constexpr std::uint64_t kMaxFileBytes = 256ull << 20;

}  // namespace

FileCapture::FileCapture(std::filesystem::path file, Pacing pacing, const plx::Clock& clock)
    : file_(std::move(file)), pacing_(pacing), clock_(&clock) {}

DeviceStatus FileCapture::Open(const RecordFormat& format) {
  // Drops the former file and any pending interrupt first, so a failed Open leaves the source
  // closed.
  Close();
  if (!format.Usable())
    return DeviceStatus::Fail(DeviceFault::BadFormat,
                              "the test source records 1 or 2 channels of 8 or 16 bits");
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; this way the open returns
  // and the file type check below refuses it.
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return DeviceStatus::Fail(DeviceFault::OutOfRange,
                              "cannot open the test source's file " + file_.string());
  // Closes the descriptor on every way out, success included, since Read works from memory alone.
  auto closeFd = plx::ScopeExit([fd] { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    return DeviceStatus::Fail(DeviceFault::OutOfRange, "the test source's file " + file_.string() +
                                                           " is not a regular file");
  const audio::FileSource source(fd, static_cast<std::uint64_t>(st.st_size));
  const audio::WaveCheck check = audio::CheckWave(source);
  if (!check.ok || check.compressed)
    return DeviceStatus::Fail(DeviceFault::Other,
                              "the test source's file " + file_.string() + " is no PCM WAV file" +
                                  (check.error.empty() ? "" : ": " + check.error));
  const audio::WaveLayout& w = check.layout;
  const std::uint64_t bytes =
      static_cast<std::uint64_t>(w.frames) * static_cast<std::uint64_t>(w.blockAlign);
  // Checked before the buffer is allocated, so an overlong file ends in a status and not in a huge
  // allocation.
  if (bytes > kMaxFileBytes)
    return DeviceStatus::Fail(DeviceFault::NoMemory,
                              "the test source's file " + file_.string() + " is too long");
  std::vector<std::uint8_t> data(bytes);
  if (bytes > 0 && !source.Read(w.dataOffset, data.data(), data.size()))
    return DeviceStatus::Fail(DeviceFault::Other,
                              "cannot read the test source's file " + file_.string());
  samples_.clear();
  samples_.reserve(static_cast<std::size_t>(w.frames) * static_cast<std::size_t>(w.channels));
  // Both depths end up as 16-bit samples, so the mixing and interpolation below need only one
  // form. Bytes are centred first: 128 becomes 0.
  if (w.bits == 8) {
    for (std::uint8_t b : data)
      samples_.push_back(audio::Widen8To16(static_cast<std::int16_t>(static_cast<int>(b) - 128)));
  } else {
    for (std::size_t i = 0; i + 1 < data.size(); i += 2)
      samples_.push_back(static_cast<std::int16_t>(data[i] | (data[i + 1] << 8)));
  }
  fileChannels_ = w.channels;
  fileRate_ = w.rate;
  fileFrames_ = w.frames;
  format_ = format;
  // Counted in frames of the recording's rate, not the file's.
  period_ = format.FramesIn(kPeriodMs);
  delivered_ = 0;
  started_ = false;
  open_ = true;
  return {};
}

std::optional<bool> FileCapture::TakesFormat(const RecordFormat& format) {
  if (!open_) return std::nullopt;
  // A file converts to any usable format.
  return format.Usable();
}

DeviceStatus FileCapture::Start() {
  if (!open_) return DeviceStatus::Fail(DeviceFault::BadHandle, "the test source is not open");
  started_ = true;
  // Starting again plays the file from its beginning.
  delivered_ = 0;
  anchor_ = clock_->Steady();
  return {};
}

// One sample of the file in the recording's channel layout. Frames outside the file give 0, which
// makes the silence after the end and also serves the interpolation, which asks for one frame
// beyond its position.
std::int32_t FileCapture::SourceSample(std::int64_t frame, int channel) const {
  if (frame < 0 || frame >= fileFrames_) return 0;
  const std::size_t at = static_cast<std::size_t>(frame) * static_cast<std::size_t>(fileChannels_);
  // The sum is formed in 32 bits, since two 16-bit samples can exceed 16: 30000 and 20000 add up
  // to 50000 and give 25000. A mono file gives its one sample to every channel asked for.
  if (format_.channels == 1 && fileChannels_ == 2)
    return (static_cast<std::int32_t>(samples_[at]) + samples_[at + 1]) / 2;
  return samples_[at + (fileChannels_ == 2 ? static_cast<std::size_t>(channel) : 0)];
}

void FileCapture::AppendFrame(std::int64_t position, std::vector<std::int16_t>& out) const {
  for (int c = 0; c < format_.channels; ++c) {
    std::int32_t v = 0;
    if (fileRate_ == format_.rate) {
      v = SourceSample(position, c);
    } else {
      // Linear interpolation between the file's frames around the position.
      const std::int64_t num = position * fileRate_;
      const std::int64_t i = num / format_.rate;
      const double frac = static_cast<double>(num % format_.rate) / format_.rate;
      const double a = SourceSample(i, c), b = SourceSample(i + 1, c);
      v = static_cast<std::int32_t>(std::lround(a + (b - a) * frac));
    }
    const auto s16 = static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
    // Conversion runs in 16 bits up to here; an 8-bit recording is narrowed last.
    out.push_back(format_.bits == 8 ? audio::Narrow16To8(s16) : s16);
  }
}

ReadResult FileCapture::Read(std::vector<std::int16_t>& out) {
  out.clear();
  if (!started_)
    return ReadResult::Failed(
        DeviceStatus::Fail(DeviceFault::BadHandle, "the test source is not started"));
  {
    std::unique_lock lock(mutex_);
    if (pacing_ == Pacing::RealTime) {
      // The period is there when the clock has passed its end, as a device
      // hands over a period it has filled.
      const auto due =
          anchor_ + std::chrono::microseconds((delivered_ + period_) * 1'000'000 / format_.rate);
      // The time left is asked of clock_ again after each wait, because wait_for measures by the
      // system's clock and clock_ may be another one.
      for (auto left = due - clock_->Steady(); left > left.zero() && !interrupted_;
           left = due - clock_->Steady())
        wake_.wait_for(lock, left, [this] { return interrupted_; });
    }
    // Tested with either pacing, and cleared so that one interrupt ends one Read.
    if (interrupted_) {
      interrupted_ = false;
      return {};
    }
  }
  out.reserve(static_cast<std::size_t>(period_ * format_.channels));
  for (std::int64_t i = 0; i < period_; ++i) AppendFrame(delivered_ + i, out);
  delivered_ += period_;
  return ReadResult::Got(period_);
}

void FileCapture::Interrupt() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so it cannot slip in between Read's test of the flag and its wait,
    // where the wake-up would be missed.
    interrupted_ = true;
  }
  wake_.notify_all();
}

void FileCapture::Stop() {
  started_ = false;
  std::lock_guard lock(mutex_);
  // An interrupt that no Read consumed would otherwise end the first Read of the next run.
  interrupted_ = false;
}

void FileCapture::Close() {
  Stop();
  open_ = false;
  samples_.clear();
  // clear alone keeps the capacity, and the decoded file can be large.
  samples_.shrink_to_fit();
}

}  // namespace recorder
