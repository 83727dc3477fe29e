// The grid over a 500-slide deck: opening (every row read from its tags) and
// one regroup (a command in a grouped view: the plain view and the grouping
// again). Goals: 1 s and 100 ms. And the presenter cards of a library of
// 2000 (goal: 1 s).
#include <benchmark/benchmark.h>

#include <string>

#include "authoring/core/presenter_cards.h"
#include "authoring/slidegrid/tests/grid_world.h"
#include "platform/base/paths.h"

namespace {

using slidegrid::testing::GridWorld;

void Fill(GridWorld& w) {
  std::vector<slidegrid::testing::SlideSpec> slides(500);
  for (std::size_t i = 0; i < slides.size(); ++i) {
    slides[i].title = "Slide title " + std::to_string(i);
    slides[i].tags = {{"TESSALY_NAV_LEVEL", std::to_string(1 + i % 3)},
                      {"TESSALY_PLAYLIST", i % 2 ? "Music" : "Talk"},
                      {"TESSALY_SLIDE_PAUSE", i % 5 ? "0" : "1"}};
  }
  w.Deck(slides);
}

void BM_Open500(benchmark::State& state) {
  GridWorld w;
  Fill(w);
  for (auto _ : state) {
    auto g = w.Grid();
    benchmark::DoNotOptimize(g->RowCount());
  }
}
BENCHMARK(BM_Open500)->Unit(benchmark::kMillisecond);

// Grouped by playlist, a slide's playlist cleared: the plain view and the grouping again.
void BM_Regroup500(benchmark::State& state) {
  GridWorld w;
  Fill(w);
  auto g = w.Grid();
  g->SelectView(slidegrid::kByPlaylist);
  int k = 0;
  for (auto _ : state) {
    const int row = g->RowOfSlide(k++ % 500);
    g->RunCommand(slidegrid::Command::kPlaylist, 0, row, row);
  }
}
BENCHMARK(BM_Regroup500)->Unit(benchmark::kMillisecond);

void BM_RegroupByAdvance500(benchmark::State& state) {
  GridWorld w;
  Fill(w);
  auto g = w.Grid();
  g->SelectView(slidegrid::kByAdvance);
  int k = 0;
  for (auto _ : state) {
    const int row = g->RowOfSlide(k++ % 500);
    g->RunCommand(slidegrid::Command::kAdvance, k % 2, row, row);
  }
}
BENCHMARK(BM_RegroupByAdvance500)->Unit(benchmark::kMillisecond);

void BM_ReadPresenterCards2000(benchmark::State& state) {
  plx::TempDir dir("cards-bench");
  for (int i = 0; i < 2000; ++i)
    slidegrid::testing::WriteCard(dir.path(), "card" + std::to_string(i), "P" + std::to_string(i),
                                  "G" + std::to_string(i));
  for (auto _ : state) benchmark::DoNotOptimize(authoring::ReadPresenterCards(dir.path()).size());
}
BENCHMARK(BM_ReadPresenterCards2000)->Unit(benchmark::kMillisecond);

}  // namespace
