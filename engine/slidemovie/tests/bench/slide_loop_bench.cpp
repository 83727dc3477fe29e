// CreateSWF over generated decks (20 shapes and 10 effects a slide) with
// light doubles (one line sprite per shape), and the same writer calls made
// directly on a ConversionModule: the loop's own cost per slide is the
// difference. Peak memory (resident set, sampled at every yield of the loop)
// is reported for each deck size: it must not grow with the number of slides.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/builder.h"
#include "swfwriter/conversion_module.h"

namespace {

using tsy::testing::LoopWorld;

constexpr int kShapes = 20, kEffects = 10;

ppt::PresentationPtr Deck(ppt::Application& app, int slides) {
  ppt::PresentationBuilder b(app);
  for (int s = 0; s < slides; ++s) {
    b.Slide();
    for (int k = 0; k < kShapes; ++k) {
      b.Rect(10 + 30 * k, 20 + 10 * k, 25, 25).Name("Shape " + std::to_string(k));
      if (k < kEffects) b.Effect(ppt::msoAnimEffectFly);
    }
  }
  return b.Build();
}

void Timings(LoopWorld& w, int slides) {
  std::string timeline, next;
  for (int k = 0; k < kEffects; ++k) {
    timeline += (k ? "/" : "") + std::to_string(k + 1);
    next += (k ? "/" : "") + std::to_string(k + 2);
  }
  for (long s = 1; s <= slides; ++s) w.core.timings[s] = {12.0f, timeline, next};
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

LoopWorld::Options Quiet(bool forward) {
  LoopWorld::Options o;
  o.forward = forward;
  o.captureTraces = false;
  return o;
}

void BM_CreateSWF(benchmark::State& st) {
  const int slides = static_cast<int>(st.range(0));
  long peak = 0;
  for (auto _ : st) {
    LoopWorld w(Quiet(true));
    w.log->keepCalls = false;
    w.sprites.light = true;
    w.Use(Deck(*w.app, slides));
    Timings(w, slides);
    w.progress.SetDoEventsHook([&peak] { peak = std::max(peak, ResidentKiB()); });
    const auto t0 = std::chrono::steady_clock::now();
    w.Publish();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
    st.SetIterationTime(spent.count());
    if (!w.state.failures.empty()) st.SkipWithError("a movie was not written");
  }
  st.counters["ms_per_slide"] = benchmark::Counter(
      static_cast<double>(slides) * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
  st.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

// The writer calls of the same run, recorded once and then made directly.
void BM_WriterAlone(benchmark::State& st) {
  const int slides = static_cast<int>(st.range(0));
  LoopWorld w(Quiet(false));
  w.log->keepCalls = false;
  w.log->keepReplay = true;
  w.sprites.light = true;
  w.Use(Deck(*w.app, slides));
  Timings(w, slides);
  w.Publish();
  for (auto _ : st) {
    rendivex::ConversionModule m;
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& call : w.log->replay) call(m);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - t0;
    st.SetIterationTime(spent.count());
  }
  st.counters["ms_per_slide"] = benchmark::Counter(
      static_cast<double>(slides) * 1e-3, benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
}

BENCHMARK(BM_CreateSWF)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriterAlone)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
