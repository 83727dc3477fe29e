// Text movies: 100 movies of 40 text runs in two faces, written one after
// another in one process as a publish writes its slides.
//
// Counters:
//   ms_per_movie       wall time per movie (AddText calls, CloseSwf, the file)
//   outline_share      part of that time spent reading glyph outlines
//   first_outline_ms   outline work of the first movie (fonts opened, every glyph read)
//   later_outline_ms   mean outline work of each later movie (glyphs answered from memory)
//   outline_gain       first_outline_ms / later_outline_ms
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/glyphs.h"

namespace {

using rendivex::ConversionModule;

const char* const kLines[] = {
    "Quarterly results at a glance",   "Revenue grew 12% over last year",
    "Operating costs held steady",     "New markets: Brazil, Japan, Kenya",
    "Customer satisfaction: 4.6 of 5", "Next steps for the product team",
    "Questions? Ask us anytime!",      "Roadmap (draft) - subject to change",
};

std::filesystem::path ScratchParent() {
  // A memory-backed folder keeps the disk out of the figures where there is one.
  const std::filesystem::path shm = "/dev/shm";
  return std::filesystem::is_directory(shm) ? shm : std::filesystem::path();
}

void WriteMovie(const std::filesystem::path& path, int slide) {
  ConversionModule m;
  m.OpenSwf(path.string(), 14400, 10800, 30, 1);
  m.BeginSprite("Slide", 0, 0, 14400, 10800, 1, 0);
  for (int run = 0; run < 40; ++run) {
    const std::string face = run % 2 ? "Times New Roman" : "Arial";
    const std::string text = kLines[(run + slide) % 8];
    m.AddText("t" + std::to_string(run), text, face, 400, 300 + 250 * run, run + 1, 10, 20, 30,
              255, 12 + run % 3 * 4, run % 5 == 0, run % 7 == 0, run % 9 == 0);
  }
  m.EndSprite();
  m.CloseSwf();
}

void BM_HundredTextMovies(benchmark::State& state) {
  plx::TempDir dir("textbench", ScratchParent());
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    rendivex::ResetGlyphWorkStats();
    double total = 0, firstOutline = 0, laterOutline = 0;
    for (int movie = 0; movie < 100; ++movie) {
      const uint64_t before = rendivex::GetGlyphWorkStats().nanoseconds;
      const auto began = Clock::now();
      WriteMovie(dir.path() / ("slide" + std::to_string(movie) + ".swf"), movie);
      total += std::chrono::duration<double>(Clock::now() - began).count();
      const double outline = (rendivex::GetGlyphWorkStats().nanoseconds - before) * 1e-9;
      (movie == 0 ? firstOutline : laterOutline) += outline;
    }
    laterOutline /= 99;
    const double outlineTotal = rendivex::GetGlyphWorkStats().nanoseconds * 1e-9;
    state.counters["ms_per_movie"] = total / 100 * 1e3;
    state.counters["outline_share"] = outlineTotal / total;
    state.counters["first_outline_ms"] = firstOutline * 1e3;
    state.counters["later_outline_ms"] = laterOutline * 1e3;
    state.counters["outline_gain"] = laterOutline > 0 ? firstOutline / laterOutline : 0;
    state.counters["outlines_read"] =
        static_cast<double>(rendivex::GetGlyphWorkStats().outlinesRead);
  }
}
// One pass: the first movie of the process is the only cold one.
BENCHMARK(BM_HundredTextMovies)->Iterations(1)->Unit(benchmark::kMillisecond);

// Steady state: a movie whose glyphs are all known from earlier movies.
void BM_WarmTextMovie(benchmark::State& state) {
  plx::TempDir dir("textbench", ScratchParent());
  int slide = 0;
  WriteMovie(dir.path() / "warmup.swf", slide);
  for (auto _ : state) WriteMovie(dir.path() / "slide.swf", ++slide);
}
BENCHMARK(BM_WarmTextMovie)->Unit(benchmark::kMillisecond);

}  // namespace
