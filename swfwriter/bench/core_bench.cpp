// The writer's own work on a large slide movie against what zlib needs to
// compress the same movie body: 200 top-level sprites, 600 animate records over
// 300 frames and 50 timeline scripts, closed as a plain movie.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/base/paths.h"
#include "swfwriter/conversion_module.h"
#include "tests/swf/swf_reader.h"

using namespace rendivex;

namespace {

// On a memory file system where there is one: the disk is not the writer's work.
struct Scratch {
  std::filesystem::path dir;
  Scratch() {
    // The error_code overload reports a failed lookup as false instead of throwing.
    std::error_code ec;
    const bool shm = std::filesystem::is_directory("/dev/shm", ec);
    dir = plx::MakeTempDir("core-bench", shm ? "/dev/shm" : "");
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

const std::string& OutputPath() {
  // Initialised before path, which reads its dir. Being static, the folder lasts until the process
  // exits, and the benchmarks all overwrite the same file in it.
  static const Scratch scratch;
  static const std::string path = (scratch.dir / "movie.swf").string();
  return path;
}

// Needs an open sprite, since the shape is placed there by its characterId after its definition
// has been written to the body.
void AddSquare(ConversionModule& m, const std::string& name, int k) {
  ShapeWithStyle s;
  // The factors spread the colours while the remainder keeps each channel in 0 to 255: k = 199
  // gives 199, 113, 27.
  s.fillStyles.Add(SolidFillStyle(SwfColor(k % 256, (k * 7) % 256, (k * 13) % 256, 255)));
  StyleChangeRecord start(0, 0);
  // Fill style indices start at 1 in SWF; 0 would mean no fill.
  start.SetFillStyle1(1);
  s.shape.AddStyleChange(start);
  s.shape.AddStraightEdge({400, 0});
  s.shape.AddStraightEdge({0, 400});
  s.shape.AddStraightEdge({-400, 0});
  // Edges are relative moves, and this one brings their sum back to zero, closing the outline.
  s.shape.AddStraightEdge({0, -400});
  DefineShape tag(s);
  tag.Write(m.Builder().Body());
  m.Builder().PlaceInOpenSprite(name, tag.characterId, {0, 0, 1, 0.0});
}

// Builds and closes the movie; returns false when a call failed.
bool WriteMovie(const std::string& path, bool compress) {
  ConversionModule m;
  if (m.OpenSwf(path, 14400, 10800, 30, compress) != S_OK) return false;
  for (int k = 0; k < 200; ++k) {
    const std::string name = "Shape" + std::to_string(k);
    // A grid of 20 columns and 10 rows: k = 199 lands at 13300, 9000, so its 400-unit square still
    // fits the 14400 by 10800 stage. Depths run from 10 to 209 without repeats.
    m.BeginSprite(name, (k % 20) * 700, (k / 20) * 1000, 400, 400, k + 10, 0);
    AddSquare(m, name + "Fill", k);
    m.EndSprite();
  }
  for (int r = 0; r < 600; ++r) {
    const int k = r % 200;
    // Starts stay within 0 to 269 and lengths within 10 to 29, so no animation passes frame 298.
    // Each shape gets three records, from r, r + 200 and r + 400.
    const int start = (r * 37) % 270;
    const int property = 1 + r % 9;
    // Properties 6 to 9 run from 0 to 255, and 1 to 5 from 100 to 2000; r = 5 gives property 6.
    const int from = property >= 6 ? 0 : 100, to = property >= 6 ? 255 : 2000;
    m.Animate("Shape" + std::to_string(k), property, from, to, start, 10 + r % 20, r % 4 == 0);
  }
  for (int s = 0; s < 50; ++s) {
    m.AddTimelineScript(s * 6, "counter = " + std::to_string(s) +
                                   "; if (counter > 10) { trace(\"frame \" + counter); }");
  }
  return m.CloseSwf() == S_OK;
}

void BM_WriterOwnWork(benchmark::State& state) {
  for (auto _ : state) {
    if (!WriteMovie(OutputPath(), false)) state.SkipWithError("the movie could not be written");
  }
  // Read after the loop, so the size lookup is not timed.
  state.counters["file bytes"] = static_cast<double>(std::filesystem::file_size(OutputPath()));
}
BENCHMARK(BM_WriterOwnWork)->Unit(benchmark::kMillisecond);

void BM_ZlibOnTheSameBody(benchmark::State& state) {
  // Written once outside the timed loop, and uncompressed so that zlib gets the raw body.
  if (!WriteMovie(OutputPath(), false)) {
    state.SkipWithError("the movie could not be written");
    return;
  }
  const swftest::Bytes file = swftest::ReadFile(OutputPath());
  // The first 8 bytes of a SWF file (signature, version, length) stay uncompressed even in a
  // compressed movie, so they are left out.
  const ByteStream body(file.begin() + 8, file.end());
  for (auto _ : state) {
    auto packed = CompressBuffer(body.data(), body.size());
    benchmark::DoNotOptimize(packed);
  }
  state.counters["body bytes"] = static_cast<double>(body.size());
}
BENCHMARK(BM_ZlibOnTheSameBody)->Unit(benchmark::kMillisecond);

// Times building and compression together, to be read against the two separate figures above.
void BM_WholeCompressedMovie(benchmark::State& state) {
  for (auto _ : state) {
    if (!WriteMovie(OutputPath(), true)) state.SkipWithError("the movie could not be written");
  }
}
BENCHMARK(BM_WholeCompressedMovie)->Unit(benchmark::kMillisecond);

}  // namespace
