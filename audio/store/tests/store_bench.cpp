// A 60-minute stereo 44.1 kHz narration (635 MB of samples): loading it from
// WAV, cutting, pasting and undoing its middle ten minutes, and saving it back,
// under the memory budget of this machine. The WAV is made in the benchmark's
// own temporary folder and removed at the end.
//
// Counters: MB/s of the file work beside a plain sequential read and write of
// the same size on the same disk; resident memory (peak and now, in MB) above
// what the process held before the document was made; the budget in MB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/store/file_utils.h"
#include "audio/store/wav_format.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kRate = 44100;
constexpr std::int64_t kFrames = 60LL * 60 * kRate;  // one hour
constexpr std::int32_t kMiddleStart = 25 * 60 * kRate + 1;
constexpr std::int32_t kTenMinutes = 10 * 60 * kRate;
constexpr double kMB = 1024.0 * 1024.0;

long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
  return 0;
}

// Resets the peak so that each benchmark sees its own.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

// The hour of narration, made once for every benchmark of the run.
struct Hour {
  Hour() : root("audio-bench") {
    source = root.path() / "narration.wav";
    const std::uint64_t dataSize = static_cast<std::uint64_t>(kFrames) * 4;
    const int fd = ::open(source.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto header = audio::PcmWaveHeader(2, kRate, 16, static_cast<std::uint32_t>(dataSize));
    bool ok = ::write(fd, header.data(), header.size()) == 44;
    std::vector<std::int16_t> piece(2 * 1 << 20);
    std::uint32_t x = 12345;
    for (std::int64_t f = 0; f < kFrames && ok; f += 1 << 20) {
      const std::int64_t n = std::min<std::int64_t>(1 << 20, kFrames - f);
      for (std::int64_t i = 0; i < 2 * n; ++i) {
        x = x * 1664525u + 1013904223u;
        piece[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(x >> 16);
      }
      ok = ::write(fd, piece.data(), static_cast<std::size_t>(n * 4)) == n * 4;
    }
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", source.c_str());
    bytes = 44 + dataSize;
    figures = audio::InitMemoryFigures();
  }

  plx::TempDir root;
  fs::path source;
  std::uint64_t bytes = 0;
  audio::MemoryFigures figures;
};

Hour& TheHour() {
  static Hour hour;
  return hour;
}

// A store and a document holding the hour.
struct Session {
  Session() {
    Hour& hour = TheHour();
    work = std::move(*audio::WorkFolder::Make(hour.root.path()));
    audio::StoreOptions options;
    options.workFolder = work.Path();
    options.memorySizeToUse = hour.figures.memorySizeToUse;
    store = std::make_unique<audio::BlockStore>(options);
    doc = std::make_unique<audio::FileMemoClass>(*store, &editor);
    audio::OpenSaveClass files(*store);
    if (!files.FileLoadWave(*doc, hour.source.string())) std::fprintf(stderr, "load failed\n");
  }
  ~Session() {
    doc.reset();
    store.reset();
  }
  audio::WorkFolder work;
  audio::EditorState editor;
  std::unique_ptr<audio::BlockStore> store;
  std::unique_ptr<audio::FileMemoClass> doc;
};

// Resident memory since startKb: the peak, and now.
void Counters(benchmark::State& state, long startKb) {
  state.counters["peak_MB_above_start"] = (StatusKb("VmHWM:") - startKb) / 1024.0;
  state.counters["rss_MB_above_start"] = (StatusKb("VmRSS:") - startKb) / 1024.0;
  state.counters["peak_MB"] = StatusKb("VmHWM:") / 1024.0;
  state.counters["budget_MB"] = static_cast<double>(TheHour().figures.memorySizeToUse) / kMB;
}

long StartMeasuring() {
  TheHour();
  ResetPeak();
  return StatusKb("VmRSS:");
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Plain sequential reading of the file, for comparison.
void BM_DiskReadReference(benchmark::State& state) {
  const Hour& hour = TheHour();
  std::vector<char> buffer(8 << 20);
  for (auto _ : state) {
    const int fd = ::open(hour.source.c_str(), O_RDONLY | O_CLOEXEC);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(hour.bytes) * state.iterations());
}

// Plain sequential writing of the same size, synced, for comparison.
void BM_DiskWriteReference(benchmark::State& state) {
  const Hour& hour = TheHour();
  std::vector<char> buffer(8 << 20, 'x');
  const fs::path out = hour.root.path() / "reference.bin";
  for (auto _ : state) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::uint64_t done = 0; done < hour.bytes; done += buffer.size())
      if (::write(fd, buffer.data(), std::min<std::uint64_t>(buffer.size(), hour.bytes - done)) < 0)
        break;
    ::fsync(fd);
    ::close(fd);
  }
  fs::remove(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(hour.bytes) * state.iterations());
}

void BM_LoadWave(benchmark::State& state) {
  const long start = StartMeasuring();
  for (auto _ : state) {
    Session session;
    benchmark::DoNotOptimize(session.doc->WavWaveINos());
    state.PauseTiming();
    Counters(state, start);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(TheHour().bytes) * state.iterations());
}

// Cut, paste and undo of the middle ten minutes, timed one by one.
void BM_EditMiddleTenMinutes(benchmark::State& state) {
  const long start = StartMeasuring();
  Session session;
  audio::FileMemoClass& doc = *session.doc;
  double cut = 0, undoCut = 0, copy = 0, paste = 0, undoPaste = 0, worst = 0;
  for (auto _ : state) {
    double times[5];
    auto t = std::chrono::steady_clock::now();
    if (!doc.WaveDataDelete(kMiddleStart, 0, kTenMinutes, "Cut", true)) {
      state.SkipWithError("the edit failed");
      return;
    }
    times[0] = Seconds(t);
    t = std::chrono::steady_clock::now();
    if (!doc.Undo()) state.SkipWithError("undo failed");
    times[1] = Seconds(t);
    audio::BlockCarrBuffClass l(*session.store), r(*session.store);
    t = std::chrono::steady_clock::now();
    doc.WaveCollectData(kMiddleStart, kMiddleStart + kTenMinutes - 1, 0, l, r);
    times[2] = Seconds(t);
    t = std::chrono::steady_clock::now();
    if (!doc.WaveDataInsert(kMiddleStart + kTenMinutes, 0, l, r, "Paste", true)) {
      state.SkipWithError("the edit failed");
      return;
    }
    times[3] = Seconds(t);
    t = std::chrono::steady_clock::now();
    if (!doc.Undo()) state.SkipWithError("undo failed");
    times[4] = Seconds(t);
    cut += times[0];
    undoCut += times[1];
    copy += times[2];
    paste += times[3];
    undoPaste += times[4];
    worst = std::max({worst, times[0], times[1], times[3], times[4]});
    state.SetIterationTime(times[0] + times[1] + times[3] + times[4]);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cut_ms"] = 1000 * cut / n;
  state.counters["undo_cut_ms"] = 1000 * undoCut / n;
  state.counters["copy_ms"] = 1000 * copy / n;
  state.counters["paste_ms"] = 1000 * paste / n;
  state.counters["undo_paste_ms"] = 1000 * undoPaste / n;
  state.counters["slowest_edit_ms"] = 1000 * worst;
  state.counters["blocks_per_channel"] = static_cast<double>(doc.LeftBlocks().size());
  Counters(state, start);
}

void BM_SaveWave(benchmark::State& state) {
  const long start = StartMeasuring();
  Session session;
  // Saved as edited: the middle ten minutes cut and pasted at the end.
  audio::FileMemoClass& doc = *session.doc;
  {
    audio::BlockCarrBuffClass l(*session.store), r(*session.store);
    doc.WaveCollectData(kMiddleStart, kMiddleStart + kTenMinutes - 1, 0, l, r);
    if (!doc.WaveDataDelete(kMiddleStart, 0, kTenMinutes, "Cut", true)) {
      state.SkipWithError("the edit failed");
      return;
    }
    if (!doc.WaveDataInsert(doc.WavWaveINos() + 1, 0, l, r, "Paste", true)) {
      state.SkipWithError("the edit failed");
      return;
    }
  }
  const fs::path out = TheHour().root.path() / "saved.wav";
  audio::OpenSaveClass files(*session.store);
  for (auto _ : state) {
    if (!files.FileWriteWave(doc, out.string())) state.SkipWithError("save failed");
  }
  fs::remove(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(TheHour().bytes) * state.iterations());
  Counters(state, start);
}

// Every sample read for a change (as a volume effect reads them): blocks are
// loaded and the budget spills the least recently used to block files.
void BM_LoadEverySample(benchmark::State& state) {
  const long start = StartMeasuring();
  for (auto _ : state) {
    Session session;
    std::vector<std::int16_t> l, r;
    const std::int32_t n = session.doc->WavWaveINos();
    for (std::int32_t at = 1; at <= n; at += 10 * kRate)
      if (!session.doc->WaveCollectBuff(at, std::min(n, at + 10 * kRate - 1), 0, l, r))
        state.SkipWithError("read failed");
    state.counters["memory_copies_MB"] = static_cast<double>(session.store->MemoryBytes()) / kMB;
    Counters(state, start);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(TheHour().bytes) * state.iterations());
}

// A 256 MB file of zeros behind a RIFF header that gives no size (a sparse
// file: nothing is written to the disk): every 8 bytes read as an empty
// chunk, and the reader refuses the file.
void BM_RefuseAFileOfEmptyChunks(benchmark::State& state) {
  plx::TempDir root("audio-chunks-bench");
  const fs::path file = root.path() / "zeros.wav";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const char head[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  const bool made = ::write(fd, head, sizeof head) == 12 && ::ftruncate(fd, 256LL << 20) == 0;
  ::close(fd);
  const plx::Result<audio::WorkFolder> work = audio::WorkFolder::Make(root.path());
  if (!made || !work) {
    state.SkipWithError("cannot make the file or the work folder");
    return;
  }
  audio::StoreOptions options;
  options.workFolder = work->Path();
  audio::BlockStore store(options);
  audio::FileMemoClass doc(store);
  audio::OpenSaveClass files(store);
  for (auto _ : state)
    if (files.FileLoadWave(doc, file.string())) state.SkipWithError("the file was taken");
}

BENCHMARK(BM_RefuseAFileOfEmptyChunks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DiskWriteReference)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DiskReadReference)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadWave)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EditMiddleTenMinutes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);
BENCHMARK(BM_SaveWave)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LoadEverySample)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
