// Record-to-view latency: from the moment a period of sound comes from the
// device (the test source, 20 ms periods in real time) to the moment the
// model has the level and length the view reads. Once with a thread that
// waits for the capture thread's call and runs Tick, once through the real
// dialog and Qt's event loop (offscreen), as the editor runs it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include <QApplication>

#include "audio/editor/recorder/file_capture.h"
#include "audio/editor/recorder/qt/record_dialog.h"
#include "audio/editor/recorder/recorder_model.h"
#include "audio/store/wav_format.h"
#include "platform/base/paths.h"
#include "platform/ui/scripted_prompter.h"

namespace recorder {
namespace {

std::filesystem::path ToneFile(const std::filesystem::path& dir, RecordFormat f, double seconds) {
  const std::int64_t frames = static_cast<std::int64_t>(seconds * f.rate);
  std::string data;
  for (std::int64_t i = 0; i < frames * f.channels; ++i) {
    const auto v = static_cast<std::int16_t>(
        std::lround(16000 * std::sin(2 * M_PI * 440.0 * (i / f.channels) / f.rate)));
    data.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xFF));
    data.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
  }
  const auto header =
      audio::PcmWaveHeader(f.channels, f.rate, 16, static_cast<std::uint32_t>(data.size()));
  const auto file = dir / "tone.wav";
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.data()),
            static_cast<std::streamsize>(header.size()));
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return file;
}

// A recording of 30 s of tone from the test source into a folder of its own.
class BenchRecording {
 public:
  RecorderSetup Setup() {
    const RecordFormat f{2, 44100, 16};
    RecorderSetup setup;
    setup.format = f;
    setup.source = std::make_unique<FileCapture>(ToneFile(dir_.path(), f, 30.0));
    setup.prompter = &prompter_;
    setup.newRecordFileName = [this] {
      return (dir_.path() / ("tm" + std::to_string(++names_) + ".wav")).string();
    };
    return setup;
  }

  // Runs the benchmark's iterations: each waits for the next period to reach
  // the model (waitForTick) and counts the latency the model measured.
  void Measure(benchmark::State& state, RecorderModel& model,
               const std::function<void()>& waitForTick) {
    if (!model.FormInitilize()) {
      state.SkipWithError("the test source did not open");
      return;
    }
    model.StartClick();
    double worst = 0, sum = 0;
    std::int64_t count = 0;
    for (auto _ : state) {
      waitForTick();
      benchmark::DoNotOptimize(model.View().DurationLine);
      const double ms = std::chrono::duration<double, std::milli>(model.LastViewLatency()).count();
      state.SetIterationTime(ms / 1000.0);
      worst = std::max(worst, ms);
      sum += ms;
      ++count;
    }
    model.StartClick();
    model.CancelClick();
    state.counters["mean_ms"] = count ? sum / count : 0;
    state.counters["worst_ms"] = worst;
  }

 private:
  plx::TempDir dir_{"recorder-bench"};
  plx::ScriptedPrompter prompter_;
  int names_ = 0;
};

void BM_RecordToViewLatency(benchmark::State& state) {
  BenchRecording recording;
  RecorderModel model(recording.Setup());
  std::mutex mutex;
  std::condition_variable ready;
  bool pending = false;
  model.OnDataReady([&] {
    {
      std::lock_guard lock(mutex);
      pending = true;
    }
    ready.notify_one();
  });
  recording.Measure(state, model, [&] {
    {
      std::unique_lock lock(mutex);
      ready.wait(lock, [&] { return pending; });
      pending = false;
    }
    model.Tick();
  });
}
// A period every 20 ms: 100 periods are 2 s of recording.
BENCHMARK(BM_RecordToViewLatency)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

void BM_RecordToViewLatencyThroughTheDialog(benchmark::State& state) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "audio_recorder_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  BenchRecording recording;
  RecordDialog dialog(recording.Setup());
  dialog.show();
  RecorderModel& model = dialog.Model();
  recording.Measure(state, model, [&] {
    // The dialog's thread runs its event loop; the capture thread's posted
    // call makes it Tick.
    const std::int64_t before = model.FramesRecorded();
    while (model.FramesRecorded() == before)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  });
}
BENCHMARK(BM_RecordToViewLatencyThroughTheDialog)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace recorder
