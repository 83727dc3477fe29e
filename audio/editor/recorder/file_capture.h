// The test source: a WAV file played in place of a microphone. Its sound is
// converted to the recording's format (channels mixed or doubled, depth
// changed as the store changes it, rate by linear interpolation; a file in
// the recording's own format comes out sample for sample) and handed out in
// periods of 20 ms, in real time as a device would, then silence after the
// file's end. Selected with TESSALY_RECORD_SOURCE=file:PATH.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "audio/editor/recorder/capture_source.h"
#include "platform/base/clock.h"

namespace recorder {

enum class Pacing {
  RealTime,  // one period per 20 ms of the clock's steady reading, as a device
  AsRead,    // a period at every Read, at once (tests of conversion)
};

class FileCapture final : public CaptureSource {
 public:
  // `clock` paces a RealTime source (a test's clock moves only when told).
  explicit FileCapture(std::filesystem::path file, Pacing pacing = Pacing::RealTime,
                       const plx::Clock& clock = plx::DefaultClock());

  std::string Name() const override { return "file:" + file_.string(); }
  DeviceStatus Open(const RecordFormat& format) override;
  std::optional<bool> TakesFormat(const RecordFormat& format) override;
  DeviceStatus Start() override;
  ReadResult Read(std::vector<std::int16_t>& out) override;
  void Interrupt() override;
  void Stop() override;
  void Close() override;
  std::int64_t PeriodFrames() const override { return period_; }

 private:
  // The output frame at position (interleaved samples appended to out).
  void AppendFrame(std::int64_t position, std::vector<std::int16_t>& out) const;
  // Sample of the file's frame i, channel c, at the recording's depth.
  std::int32_t SourceSample(std::int64_t frame, int channel) const;

  std::filesystem::path file_;
  Pacing pacing_;
  const plx::Clock* clock_;
  RecordFormat format_;
  bool open_ = false;
  bool started_ = false;
  // The file's samples, interleaved, at 16 bits (8-bit ones widened).
  std::vector<std::int16_t> samples_;
  std::int32_t fileChannels_ = 0;
  std::int32_t fileRate_ = 0;
  std::int64_t fileFrames_ = 0;
  std::int64_t period_ = 0;
  std::int64_t delivered_ = 0;
  std::chrono::steady_clock::time_point anchor_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool interrupted_ = false;
};

}  // namespace recorder
