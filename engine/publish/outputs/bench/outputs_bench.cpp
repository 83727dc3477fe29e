// The publishing outputs' costs:
// - a 100-slide storyboard, per slide, split into the slide pictures the
//   presentation model draws (Slide.Export at the storyboard's sizes) and
//   the rest (tags, timing, the document model, the package and its file);
// - an e-mail draft with a 100 MB attachment: time and the extra peak
//   memory (the resident high-water mark, reset before the draft).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/publish/outputs/storyboard.h"
#include "engine/support/placeholders.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/mail/draft.h"
#include "platform/ppt/builder.h"
#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/word/document.h"

namespace {

namespace fs = std::filesystem;

// Sets both the deck's size and the divisor in PerSlideMs, so the per-slide figures stay
// comparable when it changes.
constexpr int kSlides = 100;

// The members are built in order: app must exist before the constructor body hands it to the
// builder, and dir gives the benchmarks a folder that lives as long as the deck.
struct Deck {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr presentation;
  plx::TempDir dir{"outputs-bench"};

  Deck() {
    ppt::PresentationBuilder b(*app);
    for (int i = 1; i <= kSlides; ++i) {
      b.Slide(ppt::ppLayoutText).Tag("ELAPSEDTIME", "12");
      b.slide().Shapes().Title()->TextFrame()->TextRange().SetText("Slide title " +
                                                                   std::to_string(i));
      b.Rect(60, 150, 250, 120).Fill(ppt::RGB(200, 80, 40)).Text("A box with some text");
      b.Oval(350, 160, 200, 150).Fill(ppt::RGB(40, 120, 200)).Outline(0, 2);
      b.Line(60, 400, 600, 420).Outline(ppt::RGB(0, 0, 0), 3);
      // Slides 10, 20 and so on up to 100 carry an extra tagged box, ten in the whole deck, so the
      // tag handling has a little work without dominating the run.
      if (i % 10 == 0)
        b.Rect(500, 20, 100, 60).Tag("OVERRIDE_WO", "YES").Tag("WOURL", "http://example.org/");
      // The carriage return splits the notes into two paragraphs, so a slide's notes are more than
      // a single line.
      tsy::GetNotesPlaceholder(b.slide(), ppt::ppPlaceholderBody)
          ->TextFrame()
          ->TextRange()
          .SetText("Speaker notes for this slide.\rA second paragraph with more words in it.");
    }
    presentation = b.Build();
  }
};

// Averages wall time over iterations times slides: 5 iterations over 100 slides taking 10 seconds
// give 10000 / 500 = 20 ms. Call it after the loop, when the iteration count is complete.
double PerSlideMs(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(state.iterations() * kSlides);
}

// The pictures alone: each slide at the table's size, the first once more
// for the title page, as the storyboard exports them.
void BM_StoryboardSlideExport(benchmark::State& state) {
  Deck deck;
  word::PageSetup page;
  page.landscape = true;
  page.top = page.bottom = page.left = page.right = 54;
  word::Table table;
  table.columns = 3;
  // A quarter of the text height left after 20 points. With a text height of 500 points a row is
  // 120 points high.
  const double row = (page.TextHeight() - 20) / 4;
  // The tightest of three limits gives the width in points: 60 percent of 720, the cell's text
  // width, or the 4:3 width that fits the row less 6 points. A 120-point row allows 114 * 4 / 3 =
  // 152.
  const double shown = std::min({720 * 0.6, word::CellTextWidth(page, table), (row - 6) * 4 / 3});
  // Points become pixels at 150 per inch, rounded up so the picture is not short of a pixel: 152
  // points give 316.7, so 317 wide and 238 high. The 60 percent limit caps this at 900 by 675.
  const int w = static_cast<int>(std::ceil(shown / 72 * 150)),
            h = static_cast<int>(std::ceil(w * 0.75));
  const double title_height = (page.TextHeight() - 20) * 0.55;
  // The title picture follows the same scheme with a full 720-point cap, so it is at most 1500 by
  // 1125 pixels.
  const double title_shown =
      std::min({720.0, page.TextWidth() - 2 * word::kCellPadding, title_height * 4 / 3});
  const int tw = static_cast<int>(std::ceil(title_shown / 72 * 150)),
            th = static_cast<int>(std::ceil(tw * 0.75));
  const fs::path png = deck.dir.path() / "slide.png";
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int i = 1; i <= kSlides; ++i) {
      deck.presentation->Slides()(i)->Export(png, "PNG", w, h, ppt::PngCompression::kFast);
      // Reading the file back belongs to the measured cost; DoNotOptimize keeps the unused bytes
      // from being optimised away.
      benchmark::DoNotOptimize(plx::ReadFileBytes(png));
      // Removed so that the next export creates its file anew instead of overwriting one.
      fs::remove(png);
    }
    // This extra export is counted in the time but not in the divisor, so its cost is spread over
    // the 100 slides.
    deck.presentation->Slides()(1)->Export(png, "PNG", tw, th, ppt::PngCompression::kFast);
    benchmark::DoNotOptimize(plx::ReadFileBytes(png));
    fs::remove(png);
  }
  state.counters["ms_per_slide"] = PerSlideMs(start, state);
}
BENCHMARK(BM_StoryboardSlideExport)->Unit(benchmark::kMillisecond)->Iterations(5);

// The whole storyboard, saved and "opened" (the opener is a double); with
// argument 1 every Slide.Export fails at once, which leaves the rest (the
// pictures' bytes are then not packed either).
void BM_Storyboard(benchmark::State& state) {
  Deck deck;
  // The fault is set before the clock starts and stays for the whole run. The difference between
  // the two arguments is thus roughly what the pictures cost.
  if (state.range(0) == 1) deck.app->Faults().Fail("Slide.Export");
  plx::MemorySettingsStore settings;
  // DeliverDocument looks for its output folder in this setting; pointing it at the deck's own
  // folder keeps the documents in temporary space.
  settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                       plx::names::key::kLastPublishedFolder, deck.dir.path().string());
  plx::ScriptedPrompter prompter;
  plx::FakeProcessRunner runner;
  plx::BasicProgress progress;
  const tsy::OutputServices services{
      .settings = &settings, .prompter = &prompter, .runner = &runner};
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!tsy::CreateStoryboard(*deck.presentation, {}, progress, services))
      state.SkipWithError("not delivered");
  }
  state.counters["ms_per_slide"] = PerSlideMs(start, state);
}
BENCHMARK(BM_Storyboard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

// Returns the number after a field at the start of a line, or -1 when no line has it. The name
// must include its colon; stol then skips the blanks and stops at the unit, so "VmRSS:   5120 kB"
// gives 5120.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

void BM_DraftWith100MBAttachment(benchmark::State& state) {
  plx::TempDir dir("draft-bench");
  const fs::path file = dir.path() / "package.zip";
  {
    // The inner scope closes the stream, so all 100 blocks of 1 MiB (104857600 bytes) are flushed
    // before the draft reads the file.
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    std::uint32_t seed = 7;
    for (int mb = 0; mb < 100; ++mb) {
      // The top byte of a 32-bit state that wraps on overflow. The fixed seed makes the same file
      // in every run; its first byte is 1025555898 >> 24 = 61.
      for (char& c : block) c = static_cast<char>((seed = seed * 1664525 + 1013904223) >> 24);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  double extra_mib = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration starts without earlier drafts, and the clean-up stays out of the timing.
    fs::remove_all(dir.path() / "drafts");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
    // Read after the reset, so that the later peak is compared with the memory in use just before
    // the draft.
    const long before = StatusKiB("VmRSS:");
    state.ResumeTiming();
    const plx::Result<fs::path> eml = plx::mail::WriteDraft({.subject = "Package",
                                                             .body = "Attached.",
                                                             .attachment = file,
                                                             .attachment_type = "application/zip"},
                                                            dir.path() / "drafts");
    if (!eml) state.SkipWithError(eml.Reason().c_str());
    state.PauseTiming();
    // KiB become MiB, and the largest iteration is kept: a peak of 153600 over a start of 51200
    // reports 100.
    extra_mib = std::max(extra_mib, (StatusKiB("VmHWM:") - before) / 1024.0);
    state.ResumeTiming();
  }
  state.counters["extra_peak_MiB"] = extra_mib;
}
BENCHMARK(BM_DraftWith100MBAttachment)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
