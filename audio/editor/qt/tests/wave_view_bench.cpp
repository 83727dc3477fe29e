// The wave view's full redraw of a 30-minute stereo 44.1 kHz narration (a
// track file of 317 MB, loaded as spans, made in the benchmark's own
// temporary folder and removed at the end): both channels' clean images of
// 1200 x 240 pixels, drawn from the per-block summaries. The goal is under
// 16 ms. The counter first_ms is the first redraw, which makes every block's
// summary (reading the whole file once); the iterations are the redraws
// after it, as zoom, scroll and edits do them. A zoomed redraw (a tenth of
// the document) is measured too.
#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/editor/core/session.h"
#include "audio/editor/qt/editor_window.h"
#include "audio/editor/qt/view_model.h"
#include "audio/editor/qt/wave_summary.h"
#include "audio/store/wave_files.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace {

namespace fs = std::filesystem;
using audio::editor::EditorSession;

constexpr std::int32_t kRate = 44100;
constexpr std::int64_t kFrames = 30LL * 60 * kRate;

void PutLe(std::ofstream& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A stereo 16-bit WAV of speech-like bursts: a tone whose level follows a
// slow envelope, written in pieces.
void WriteLongWave(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  const std::uint32_t data = static_cast<std::uint32_t>(kFrames * 4);
  out << "RIFF";
  PutLe(out, 36 + data, 4);
  out << "WAVEfmt ";
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, 2, 2);
  PutLe(out, kRate, 4);
  PutLe(out, kRate * 4, 4);
  PutLe(out, 4, 2);
  PutLe(out, 16, 2);
  out << "data";
  PutLe(out, data, 4);
  std::vector<std::int16_t> piece(2 * 65536);
  for (std::int64_t f = 0; f < kFrames;) {
    const std::int64_t n = std::min<std::int64_t>(65536, kFrames - f);
    for (std::int64_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(f + i) / kRate;
      const double level = 12000 * (0.5 + 0.5 * std::sin(2 * std::numbers::pi * 0.3 * t));
      const auto v = static_cast<std::int16_t>(level * std::sin(2 * std::numbers::pi * 220 * t));
      piece[static_cast<std::size_t>(2 * i)] = v;
      piece[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::int16_t>(-v / 2);
    }
    out.write(reinterpret_cast<const char*>(piece.data()), static_cast<std::streamsize>(n * 4));
    f += n;
  }
}

struct Long {
  plx::TempDir root{"waveviewbench"};
  plx::MemorySettingsStore editorSettings, sharedSettings;
  plx::HeadlessPrompter prompter{""};
  std::unique_ptr<EditorSession> session;
  Long() {
    const fs::path track = root.path() / "long.wav";
    WriteLongWave(track);
    editorSettings.SaveSetting("TessalyAudio", "General", "TmpDir0", root.path().string());
    audio::editor::SessionOptions o;
    o.editorSettings = &editorSettings;
    o.sharedSettings = &sharedSettings;
    o.prompter = &prompter;
    session = std::move(*EditorSession::Start(std::move(o)));
    if (!session->Files().FileLoadWave(session->Document(), track.string())) std::abort();
  }
};

void Redraw(audio::editor::WaveViewModel& view, audio::editor::WaveSummary& summary) {
  const QSize size(1200, 240);
  view.Normalise(size.width(), size.height());
  QImage left = audio::editor::RenderWaveImage(view, summary, 1, size);
  QImage right = audio::editor::RenderWaveImage(view, summary, 2, size);
  benchmark::DoNotOptimize(left.constBits());
  benchmark::DoNotOptimize(right.constBits());
}

void BM_FullRedrawThirtyMinutesStereo(benchmark::State& state) {
  Long doc;
  audio::editor::WaveViewModel view(*doc.session);
  audio::editor::WaveSummary summary;
  const auto first = std::chrono::steady_clock::now();
  Redraw(view, summary);
  state.counters["first_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
  for (auto _ : state) Redraw(view, summary);
  state.counters["blocks"] = static_cast<double>(doc.session->Document().LeftBlocks().size());
}
BENCHMARK(BM_FullRedrawThirtyMinutesStereo)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_ZoomedRedrawThirtyMinutesStereo(benchmark::State& state) {
  Long doc;
  audio::editor::WaveViewModel view(*doc.session);
  audio::editor::WaveSummary summary;
  Redraw(view, summary);
  view.ViewWholeWave = false;
  doc.session->State().ViewStartPos = static_cast<std::int32_t>(kFrames / 3);
  doc.session->State().ViewLength = static_cast<std::int32_t>(kFrames / 10);
  for (auto _ : state) Redraw(view, summary);
}
BENCHMARK(BM_ZoomedRedrawThirtyMinutesStereo)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
