// The playback server's speed: from starting the server to its first sample
// written, how far a reported position lies from the sink's clock, and the
// processor time a playing server takes. Real time, on the virtual sink
// following the monotonic clock and on ALSA's null device (paced the same).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "PlayDll/client/play_client.h"
#include "PlayDll/tests/tone_document.h"

namespace playdll::testing {
namespace {

using plx::S_OK;

double NowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Waiter final : PlayDllEvents {
  bool done = false;
  void MsgBoxOb(const std::string&, const std::string& Ttl) override {
    if (Ttl == "Play Done") done = true;
  }
};

const char* SinkOf(int which) { return which == 0 ? "virtual-realtime:" : "alsa:null"; }

std::unique_ptr<PlayDllClass> Start(int sink, const std::string& engines, const ToneDocument& doc,
                                    PlayDllEvents* events) {
  PlayClientOptions options;
  options.program = PLAYD_BIN;
  options.sink = SinkOf(sink);
  options.engines = engines;
  auto client = PlayDllClass::Create(options);
  if (!client) return nullptr;
  (*client)->Advise(events);
  bool accepted = false;
  (*client)->SetConfig(0, accepted);
  (*client)->AppTmpDir(doc.WorkFolder().string());
  (*client)->AllowTrackFolder(doc.TrackFolder().string());
  std::int32_t engine = 1;
  (*client)->DxObj(engine);
  (*client)->WriteWaveMemo(16, doc.Channels(), doc.Rate(), doc.Frames(), doc.ArrayL(),
                           doc.ArrayR());
  return std::move(*client);
}

const ToneDocument& Document() {
  static const ToneDocument doc({.toneSeconds = 3.0, .gapAt = 1.0, .gapSeconds = 0.5});
  return doc;
}

// Server start to the first sample written: PlayAgain returns once the
// first frames are in the sink.
void BM_StartToFirstSample(benchmark::State& state) {
  const ToneDocument& doc = Document();
  double worst = 0;
  for (auto _ : state) {
    const double t0 = NowMs();
    PlayClientOptions options;
    options.program = PLAYD_BIN;
    options.sink = SinkOf(static_cast<int>(state.range(0)));
    auto client = PlayDllClass::Create(options);
    if (!client) {
      state.SkipWithError(client.Reason().c_str());
      return;
    }
    bool accepted = false;
    (*client)->SetConfig(0, accepted);
    (*client)->AppTmpDir(doc.WorkFolder().string());
    (*client)->AllowTrackFolder(doc.TrackFolder().string());
    std::int32_t engine = 1;
    (*client)->DxObj(engine);
    (*client)->WriteWaveMemo(16, 2, doc.Rate(), doc.Frames(), doc.ArrayL(), doc.ArrayR());
    if ((*client)->PlayAgain() != S_OK || engine != 1) {
      state.SkipWithError("the server did not play");
      return;
    }
    const double ms = NowMs() - t0;
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
    state.PauseTiming();
    client->reset();
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
  state.SetLabel(SinkOf(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_StartToFirstSample)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// A position against the sink's clock: both sinks play by the monotonic
// clock from their first frame, written inside PlayAgain.
void BM_PositionAgainstTheSinksClock(benchmark::State& state) {
  const ToneDocument& doc = Document();
  const int sink = static_cast<int>(state.range(0));
  const std::string engines = state.range(1) == 0 ? "stream" : "waveout";
  double worst = 0, sum = 0, worstCall = 0, worstBeyondCalls = 0;
  int n = 0;
  for (auto _ : state) {
    Waiter waiter;
    auto client = Start(sink, engines, doc, &waiter);
    if (!client) {
      state.SkipWithError("no server");
      return;
    }
    const double before = NowMs();
    client->PlayAgain();
    const double after = NowMs();
    const double anchor = (before + after) / 2;
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(17));
      const double a = NowMs();
      std::int32_t pos = 0;
      client->PlayCurrentPosition(pos);
      const double b = NowMs();
      if (pos >= doc.Frames() - doc.Rate() / 10) break;
      const double clockMs = (a + b) / 2 - anchor;
      const double error = std::abs(pos * 1000.0 / doc.Rate() - clockMs);
      worst = std::max(worst, error);
      // What no timing of the calls explains: the position was read at some
      // moment of the call, and the first frame at some moment of PlayAgain.
      const double slack = (b - a) / 2 + (after - before) / 2;
      worstBeyondCalls = std::max(worstBeyondCalls, error - slack);
      worstCall = std::max(worstCall, b - a);
      sum += error;
      ++n;
    }
  }
  state.counters["worst_ms"] = worst;
  state.counters["mean_ms"] = n ? sum / n : 0;
  state.counters["worst_call_ms"] = worstCall;
  state.counters["worst_beyond_calls_ms"] = std::max(0.0, worstBeyondCalls);
  state.SetLabel(std::string(SinkOf(sink)) + " " + engines);
}
BENCHMARK(BM_PositionAgainstTheSinksClock)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Processor time of the server over a whole play of 3 s of stereo 44.1 kHz
// (start-up included), as a share of one core.
void BM_ServerCpuWhilePlaying(benchmark::State& state) {
  const ToneDocument& doc = Document();
  const int sink = static_cast<int>(state.range(0));
  const std::string engines = state.range(1) == 0 ? "stream" : "waveout";
  double percent = 0;
  for (auto _ : state) {
    Waiter waiter;
    const double t0 = NowMs();
    auto client = Start(sink, engines, doc, &waiter);
    if (!client) {
      state.SkipWithError("no server");
      return;
    }
    client->PlayAgain();
    while (!waiter.done)
      if (!client->WaitForEvent()) break;
    const std::optional<rusage> usage = client->Release();
    const double wall = NowMs() - t0;
    if (!usage) {
      state.SkipWithError("no resource use");
      return;
    }
    const double cpu = (usage->ru_utime.tv_sec + usage->ru_stime.tv_sec) * 1000.0 +
                       (usage->ru_utime.tv_usec + usage->ru_stime.tv_usec) / 1000.0;
    percent = 100.0 * cpu / wall;
  }
  state.counters["cpu_percent"] = percent;
  state.SetLabel(std::string(SinkOf(sink)) + " " + engines);
}
BENCHMARK(BM_ServerCpuWhilePlaying)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace playdll::testing
