// A 28-slide, 30-minute stereo 44.1 kHz narration project: opened (every
// track read, the slide and marker tables built) and closed with its work
// folder removed; and long Copy, Cut and Paste (below). The tracks are made
// once in the benchmark's own temporary folder and removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/editor/core/clipboard.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/session.h"
#include "audio/store/wav_format.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSlides = 28;
constexpr std::int32_t kRate = 44100;
constexpr std::int64_t kFrames = 30LL * 60 * kRate;  // thirty minutes in all

// A stereo 44.1 kHz WAV of frames of noise; x is the noise's state.
void WriteNoiseWave(const fs::path& file, std::int64_t frames, std::uint32_t& x) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const auto header = audio::PcmWaveHeader(2, kRate, 16, static_cast<std::uint32_t>(frames * 4));
  bool ok = ::write(fd, header.data(), header.size()) == 44;
  std::vector<std::int16_t> piece(2 * (1 << 18));
  for (std::int64_t f = 0; f < frames && ok; f += 1 << 18) {
    const std::int64_t n = std::min<std::int64_t>(1 << 18, frames - f);
    for (std::int64_t k = 0; k < 2 * n; ++k) {
      x = x * 1664525u + 1013904223u;
      piece[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(x >> 16);
    }
    ok = ::write(fd, piece.data(), static_cast<std::size_t>(n * 4)) == n * 4;
  }
  ::close(fd);
  if (!ok) std::fprintf(stderr, "cannot write %s\n", file.c_str());
}

// The project, made once for every benchmark of the run.
struct Project {
  Project() : root("audio-editor-bench") {
    const fs::path narration = root.path() / "narration";
    fs::create_directories(narration);
    fs::create_directories(root.path() / "work");
    std::string ini = "[Project]\r\nPresentationName=Bench\r\nTargetFolder=" + narration.string() +
                      "\r\nSlideCount=" + std::to_string(kSlides) +
                      "\r\nBaseFrequency=44100\r\nBaseBits=16\r\n";
    std::uint32_t x = 12345;
    for (int i = 1; i <= kSlides; ++i) {
      const std::int64_t frames = kFrames / kSlides + (i <= kFrames % kSlides ? 1 : 0);
      const std::string name = "slide" + std::to_string(i) + ".wav";
      WriteNoiseWave(narration / name, frames, x);
      ini += "[" + std::to_string(i) + "]\r\nSlideTitle=Slide " + std::to_string(i) +
             "\r\nSlideTrack=" + name + "\r\nDuration=" + std::to_string(frames / kRate) +
             "\r\nClickMarkerTimes=1.5,10.25,30\r\nAutoMarkerTimes=5.0\r\n";
    }
    file = root.path() / "project.ini";
    if (!plx::WriteFileAtomic(file, ini)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    settings.SaveSetting(audio::editor::kEditorSettingsApp, "General", "TmpDir0",
                         (root.path() / "work").string());
  }

  plx::TempDir root;
  fs::path file;
  plx::MemorySettingsStore settings;
  plx::MemorySettingsStore shared;
  plx::HeadlessPrompter prompter{std::string{}};  // answers by its policy, prints each question
};

Project& TheProject() {
  static Project project;
  return project;
}

void BM_OpenAndCloseProject(benchmark::State& state) {
  Project& p = TheProject();
  audio::editor::SessionOptions options;
  options.editorSettings = &p.settings;
  options.sharedSettings = &p.shared;
  options.prompter = &p.prompter;
  options.clipFolder = p.root.path() / "clip";
  std::int64_t samples = 0;
  for (auto _ : state) {
    auto session = audio::editor::EditorSession::Start(options);
    if (!session || !audio::editor::OpenProject(**session, p.file.string())) {
      state.SkipWithError("the project did not open");
      break;
    }
    samples = (*session)->Document().WavWaveINos();
    const fs::path work = (*session)->EditorWorkFolder();
    (*session)->Close();
    session->reset();
    if (fs::exists(work)) {
      state.SkipWithError("the work folder stayed");
      break;
    }
  }
  state.counters["minutes"] = static_cast<double>(samples) / kRate / 60;
  state.counters["slides"] = kSlides;
}
BENCHMARK(BM_OpenAndCloseProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A 60-minute stereo 44.1 kHz document (six slides of the same 10-minute
// track, opened as spans of it): Copy, Cut and Paste of 10 minutes that
// cross a slide boundary, the clip files included. The track is made once in
// the benchmark's own folder; Cut and Paste are undone between iterations,
// outside the time.
struct LongDocument {
  static constexpr std::int64_t kTrackFrames = 10LL * 60 * kRate;
  LongDocument() : root("audio-clip-bench") {
    const fs::path narration = root.path() / "narration";
    fs::create_directories(narration);
    fs::create_directories(root.path() / "work");
    std::uint32_t x = 777;
    WriteNoiseWave(narration / "ten.wav", kTrackFrames, x);
    std::string ini = "[Project]\r\nPresentationName=Bench\r\nTargetFolder=" + narration.string() +
                      "\r\nSlideCount=6\r\nBaseFrequency=44100\r\nBaseBits=16\r\n";
    for (int i = 1; i <= 6; ++i) ini += "[" + std::to_string(i) + "]\r\nSlideTrack=ten.wav\r\n";
    file = root.path() / "project.ini";
    if (!plx::WriteFileAtomic(file, ini)) std::fprintf(stderr, "cannot write %s\n", file.c_str());
    settings.SaveSetting(audio::editor::kEditorSettingsApp, "General", "TmpDir0",
                         (root.path() / "work").string());
  }

  // An open session on the document.
  std::unique_ptr<audio::editor::EditorSession> Open() {
    audio::editor::SessionOptions options;
    options.editorSettings = &settings;
    options.sharedSettings = &shared;
    options.prompter = &prompter;
    options.clipboard = &clipboard;
    options.clipFolder = root.path() / "clip";
    auto session = audio::editor::EditorSession::Start(options);
    if (!session || !audio::editor::OpenProject(**session, file.string())) return nullptr;
    return std::move(*session);
  }

  plx::TempDir root;
  fs::path file;
  plx::MemorySettingsStore settings;
  plx::MemorySettingsStore shared;
  plx::HeadlessPrompter prompter{std::string{}};
  audio::editor::MemoryClipboard clipboard;
};

LongDocument& TheLongDocument() {
  static LongDocument document;
  return document;
}

// Ten minutes from minute 25 (across the boundary of slides 3 and 4).
void SelectTenMinutes(audio::editor::EditorSession& s) {
  s.State().SelStartPos = static_cast<std::int32_t>(25LL * 60 * kRate);
  s.State().SelEndPos = static_cast<std::int32_t>(35LL * 60 * kRate - 1);
}

void BM_CopyTenMinutes(benchmark::State& state) {
  auto s = TheLongDocument().Open();
  if (!s) {
    state.SkipWithError("the document did not open");
    return;
  }
  SelectTenMinutes(*s);
  for (auto _ : state)
    if (!audio::editor::Copy(*s)) state.SkipWithError("not copied");
  state.counters["document_minutes"] = s->Document().WavWaveINos() / 60.0 / kRate;
}
BENCHMARK(BM_CopyTenMinutes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CutTenMinutes(benchmark::State& state) {
  auto s = TheLongDocument().Open();
  if (!s) {
    state.SkipWithError("the document did not open");
    return;
  }
  for (auto _ : state) {
    SelectTenMinutes(*s);
    if (!audio::editor::Cut(*s)) state.SkipWithError("not cut");
    state.PauseTiming();
    audio::editor::Undo(*s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CutTenMinutes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PasteTenMinutes(benchmark::State& state) {
  auto s = TheLongDocument().Open();
  if (!s) {
    state.SkipWithError("the document did not open");
    return;
  }
  SelectTenMinutes(*s);
  if (!audio::editor::Copy(*s)) state.SkipWithError("not copied");
  const std::int32_t length = s->Document().WavWaveINos();
  for (auto _ : state) {
    s->State().SelStartPos = s->State().SelEndPos = static_cast<std::int32_t>(50LL * 60 * kRate);
    if (!audio::editor::Paste(*s) || s->Document().WavWaveINos() != length + 10 * 60 * kRate)
      state.SkipWithError("not pasted");
    state.PauseTiming();
    audio::editor::Undo(*s);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteTenMinutes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The paste of another editor: the clip files are read and the files they
// name linked into that editor's own work folder. The clip it took is
// forgotten between iterations, outside the time, so each paste reads them.
void BM_PasteTenMinutesInAnotherEditor(benchmark::State& state) {
  auto from = TheLongDocument().Open();
  auto to = TheLongDocument().Open();
  if (!from || !to) {
    state.SkipWithError("the document did not open");
    return;
  }
  SelectTenMinutes(*from);
  if (!audio::editor::Copy(*from)) state.SkipWithError("not copied");
  const std::int32_t length = to->Document().WavWaveINos();
  for (auto _ : state) {
    to->State().SelStartPos = to->State().SelEndPos = static_cast<std::int32_t>(50LL * 60 * kRate);
    if (!audio::editor::Paste(*to) || to->Document().WavWaveINos() != length + 10 * 60 * kRate)
      state.SkipWithError("not pasted");
    state.PauseTiming();
    audio::editor::Undo(*to);
    to->Clip() = {};
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PasteTenMinutesInAnotherEditor)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
