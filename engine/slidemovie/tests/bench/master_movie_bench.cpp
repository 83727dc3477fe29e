// The masters' background movies of three designs with title masters, 720 x
// 540 points, web quality: the scratch pictures (scratch slide, drawing, PNG
// file), the writer's calls for the six movies, and the whole routine.
#include <benchmark/benchmark.h>

#include "engine/slidemovie/master_movie.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/base/numbers.h"
#include "platform/ppt/builder.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kDesigns = 3;
const ImageQualitySettings kWeb{125, 75, 1, 125, 75, 1};

ppt::PresentationPtr ThreeDesigns(LoopWorld& world) {
  auto p = ppt::PresentationBuilder(*world.app).Size(720, 540).Slide().Build();
  world.Use(p);
  const std::int32_t colours[] = {ppt::RGB(0, 0, 160), ppt::RGB(160, 0, 0), ppt::RGB(0, 120, 0)};
  for (int d = 1; d <= kDesigns; ++d) {
    auto design = d == 1 ? p->Designs(1) : p->AddDesign("Design " + std::to_string(d));
    design->SlideMaster()->Background().ForeColor.RGB = colours[d - 1];
    auto& title = design->AddTitleMaster()->Background();
    title.Type = ppt::msoFillGradient;
    title.ForeColor.RGB = colours[d - 1];
    title.BackColor.RGB = ppt::RGB(255, 255, 255);
  }
  return p;
}

void PerPicture(benchmark::State& state, int pictures) {
  state.counters["per_picture"] = benchmark::Counter(
      pictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Scratch slide, drawing and PNG file of the six background pictures.
void BM_MasterScratchPictures(benchmark::State& state) {
  LoopWorld world{LoopWorld::Options{.captureTraces = false}};
  auto p = ThreeDesigns(world);
  for (auto _ : state) ExportMasterImages(*p, world.dir.path());
  PerPicture(state, 2 * kDesigns);
}
BENCHMARK(BM_MasterScratchPictures)->Unit(benchmark::kMillisecond);

// The writer's calls for the six movies, from pictures made beforehand.
void BM_MasterMovieWriterCalls(benchmark::State& state) {
  LoopWorld world{LoopWorld::Options{.captureTraces = false}};
  auto p = ThreeDesigns(world);
  ExportMasterImages(*p, world.dir.path());
  rendivex::ConversionModule module;
  module.SetJpegQualityFactor(kWeb.JPEGQuality);
  module.SetImageOversizePercent(kWeb.ScaleFactor);
  const fs::path swf = world.dir.path() / "swf";
  fs::create_directories(swf);
  for (auto _ : state) {
    for (int d = 1; d <= kDesigns; ++d) {
      for (const char* kind : {"TM", "SM"}) {
        const std::string sprite = std::string("BG") + kind[0] + "Master";
        module.OpenSwf((swf / ("bg" + std::string(kind) + std::to_string(d) + ".swf")).string(),
                       11520, 8640, 30, 1);
        module.BeginSprite(sprite, 5760, 4320, 11520, 8640, 1, 0);
        module.AddGraphic(
            sprite + "Img",
            (world.dir.path() / ("SWF" + std::string(kind) + std::to_string(d) + ".PNG")).string(),
            -5760, -4320, 1, 576, 432, kWeb.CType);
        module.EndSprite();
        module.Animate(sprite, 1, 0, 0, 0, 1, 1);
        module.CloseSwf();
      }
    }
  }
  PerPicture(state, 2 * kDesigns);
}
BENCHMARK(BM_MasterMovieWriterCalls)->Unit(benchmark::kMillisecond);

// The whole routine with the real writer (the masters have no drawn shapes).
void BM_CreateMasterSWF(benchmark::State& state) {
  LoopWorld world{LoopWorld::Options{.captureTraces = false}};
  world.log->keepCalls = false;
  auto p = ThreeDesigns(world);
  for (auto _ : state) CreateMasterSWF(world.state, *p, kWeb, world.sprites);
  if (!world.state.failures.empty()) state.SkipWithError("a movie was not written");
  PerPicture(state, 2 * kDesigns);
}
BENCHMARK(BM_CreateMasterSWF)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tsy::testing
