// CreateSWF over generated decks (20 shapes and 10 effects a slide) with
// light doubles (one line sprite per shape), and the same writer calls made
// directly on a ConversionModule: the loop's own cost per slide is the
// difference. Times are the thread's CPU time, in user code and in the kernel
// (the files written; their syncs wait without working). Memory is sampled at
// every yield of the loop: the heap in use above what it was when the run
// began, less the lines of presentation.xml (kept to the end by design), must
// not grow with the number of slides; the resident set is shown as well.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/builder.h"
#include "platform/ui/progress.h"
#include "swfwriter/conversion_module.h"

namespace {

using tsy::testing::LoopWorld;

constexpr int kShapes = 20, kEffects = 10;

ppt::PresentationPtr Deck(ppt::Application& app, int slides) {
  ppt::PresentationBuilder b(app);
  for (int s = 0; s < slides; ++s) {
    b.Slide();
    b.slide().NotesPage();  // every slide has its notes page, as a saved deck does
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

// The thread's CPU time so far, in user code and in the kernel (file
// creation, syncs), in seconds.
struct CpuTime {
  double user = 0, system = 0;
  static CpuTime Now() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    auto seconds = [](const timeval& t) {
      return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
    };
    return {seconds(u.ru_utime), seconds(u.ru_stime)};
  }
  CpuTime operator-(const CpuTime& o) const { return {user - o.user, system - o.system}; }
};

// Per-slide counters in milliseconds from the summed CPU times of all iterations.
void PerSlide(benchmark::State& st, int slides, const CpuTime& total) {
  const double n = static_cast<double>(slides) * static_cast<double>(st.iterations());
  st.counters["user_ms_per_slide"] = total.user * 1e3 / n;
  st.counters["sys_ms_per_slide"] = total.system * 1e3 / n;
}

long long HeapBytes() { return static_cast<long long>(mallinfo2().uordblks); }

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

// One publish of a generated deck; with measure, the heap and resident set
// sampled at every yield (which costs time: timed runs go without).
struct Run {
  CpuTime spent;
  bool written = true;
  long long heapGrowth = 0;  // peak heap in use above the start
  size_t documentBytes = 0;  // the lines of presentation.xml, kept to the end
  long peakRss = 0;
};

Run Publish(int slides, bool measure) {
  LoopWorld w(Quiet(true));
  w.log->keepCalls = false;
  w.sprites.light = true;
  w.Use(Deck(*w.app, slides));
  Timings(w, slides);
  // The publish form's bars and labels, without a record of every change.
  plx::BasicProgress progress;
  w.state.progress = &progress;
  Run run;
  const long long heapAtStart = HeapBytes();
  if (measure) {
    progress.SetDoEventsHook([&] {
      run.peakRss = std::max(run.peakRss, ResidentKiB());
      run.heapGrowth = std::max(run.heapGrowth, HeapBytes() - heapAtStart);
    });
  }
  const CpuTime t0 = CpuTime::Now();
  w.Publish();
  run.spent = CpuTime::Now() - t0;
  run.written = w.state.failures.empty();
  // The lines' vector and the text of every line too long for the string
  // itself, as the allocator's chunks (a 16-byte granule and 8 bytes of size).
  auto chunk = [](size_t n) { return std::max<size_t>(32, (n + 8 + 15) & ~size_t{15}); };
  run.documentBytes = chunk(w.exporter.written.capacity() * sizeof(std::string));
  for (const auto& line : w.exporter.written) {
    if (line.capacity() > std::string().capacity()) run.documentBytes += chunk(line.capacity() + 1);
  }
  return run;
}

void BM_CreateSWF(benchmark::State& st) {
  const int slides = static_cast<int>(st.range(0));
  CpuTime total;
  for (auto _ : st) {
    const Run run = Publish(slides, false);
    st.SetIterationTime(run.spent.user + run.spent.system);
    total = {total.user + run.spent.user, total.system + run.spent.system};
    if (!run.written) st.SkipWithError("a movie was not written");
  }
  PerSlide(st, slides, total);
  const Run measured = Publish(slides, true);
  st.counters["document_lines_KiB"] = static_cast<double>(measured.documentBytes) / 1024.0;
  // What the loop holds at its peak besides the document, which grows by design.
  st.counters["peak_heap_besides_lines_KiB"] =
      static_cast<double>(measured.heapGrowth - static_cast<long long>(measured.documentBytes)) /
      1024.0;
  st.counters["peak_rss_MiB"] = static_cast<double>(measured.peakRss) / 1024.0;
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
  CpuTime total;
  for (auto _ : st) {
    rendivex::ConversionModule m;
    const CpuTime t0 = CpuTime::Now();
    for (const auto& call : w.log->replay) call(m);
    const CpuTime spent = CpuTime::Now() - t0;
    st.SetIterationTime(spent.user + spent.system);
    total = {total.user + spent.user, total.system + spent.system};
  }
  PerSlide(st, slides, total);
}

BENCHMARK(BM_CreateSWF)
    ->Arg(20)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_WriterAlone)
    ->Arg(20)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
