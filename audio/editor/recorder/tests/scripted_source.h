// A device for the tests of what the recorder does when the device refuses
// or fails: its faults are scripted, and while it runs it hands out periods
// of a known ramp at the pace of a device (20 ms of the clock each).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "audio/editor/recorder/capture_source.h"

namespace recorder::testing {

class ScriptedSource final : public CaptureSource {
 public:
  DeviceStatus openFault;
  std::optional<bool> takes = true;
  DeviceStatus startFault;
  // After this many periods every read fails with readFault.
  std::int64_t failAfterPeriods = -1;
  DeviceStatus readFault =
      DeviceStatus::Fail(DeviceFault::BadHandle, "the microphone was unplugged");
  // Before this period (0-based) the device reports dropFrames as dropped.
  std::int64_t dropAtPeriod = -1;
  std::int64_t dropFrames = 0;
  int opened = 0, closed = 0;

  std::string Name() const override { return "scripted"; }
  DeviceStatus Open(const RecordFormat& format) override {
    ++opened;
    format_ = format;
    return openFault;
  }
  std::optional<bool> TakesFormat(const RecordFormat&) override { return takes; }
  DeviceStatus Start() override {
    periods_ = 0;
    anchor_ = std::chrono::steady_clock::now();
    return startFault;
  }
  ReadResult Read(std::vector<std::int16_t>& out) override {
    out.clear();
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, anchor_ + std::chrono::milliseconds(20 * (periods_ + 1)),
                     [this] { return interrupted_; });
    if (interrupted_) {
      interrupted_ = false;
      return {};
    }
    if (failAfterPeriods >= 0 && periods_ >= failAfterPeriods) return ReadResult::Failed(readFault);
    const std::int64_t n = PeriodFrames();
    for (std::int64_t i = 0; i < n * format_.channels; ++i)
      out.push_back(static_cast<std::int16_t>((periods_ * n * format_.channels + i) % 100));
    ++periods_;
    return ReadResult::Got(n, periods_ - 1 == dropAtPeriod ? dropFrames : 0);
  }
  void Interrupt() override {
    {
      std::lock_guard lock(mutex_);
      interrupted_ = true;
    }
    wake_.notify_all();
  }
  void Stop() override {}
  void Close() override { ++closed; }
  std::int64_t PeriodFrames() const override { return format_.rate / 50; }

 private:
  RecordFormat format_;
  std::int64_t periods_ = 0;
  std::chrono::steady_clock::time_point anchor_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

}  // namespace recorder::testing
