// How soon a viewer sees the first slide of a 100-slide deck: the sample's
// three slides over and over, published with `plexivo publish`, served by a
// quiet loopback server and opened in headless Chromium as it comes (a stock
// profile, a fresh one per run, so nothing is cached). The time is the page's
// own clock from the start of its navigation to the player's "tsyFirstSlide"
// (the first slide's movie playing), manual time per run.
//
// Two servers: `plexivo view` (the folder's compressed twins sent when the
// browser takes them) and the folder's launcher where Tessaly Plexivo is not
// installed (Python's web server, every file as it is).
//
// Counters (milliseconds of the page's clock unless said otherwise), the
// moment each part the first slide waits for had arrived:
//   page          player.html
//   ruffle_js     ruffle.js and Ruffle's core script
//   wasm          Ruffle's WebAssembly (then it compiles and starts)
//   player_swf    the player movie (Ruffle is running)
//   documents     data/playerproperties.xml and data/presentation.xml
//   slide1        data/swf/slide1.swf
//   first_slide   the first slide playing
//   wasm_sent_mb  the WebAssembly's bytes on the wire; folder_mb the published
//                 folder on disk; ruffle_mb its Ruffle
// PLX_BENCH_DECK_DIR names a folder the published deck is also kept in.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSlides = 100;

double FolderBytes(const fs::path& folder) {
  double bytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) bytes += static_cast<double>(it->file_size(ec));
  return bytes;
}

// The deck published once for every run: its folder, or why there is none.
struct Published {
  plx::TempDir root{"first-slide-bench"};
  fs::path folder;
  std::string failure;

  Published() {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    auto p = app->PresentationsOpen(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx");
    const int sample = static_cast<int>(p->Slides().Count());
    for (int i = sample; i < kSlides; ++i)
      p->Slides()(i % sample + 1)->Duplicate()->MoveTo(p->Slides().Count());
    const fs::path deck = root.path() / "hundred.pptx";
    p->SaveAs(deck);
    plx::ProcessRequest r;
    r.argv = {PLEXIVO_BIN, "publish", deck.string(), "--out", (root.path() / "out").string(),
              "--title",   "Hundred"};
    r.workingDir = root.path();
    r.env = {{"XDG_CONFIG_HOME", (root.path() / "config").string()},
             {"XDG_DATA_HOME", (root.path() / "share").string()},
             {"HOME", root.path().string()}};
    r.timeLimit = std::chrono::minutes(10);
    const plx::ProcessResult ran = plx::LinuxProcessRunner().Run(r);
    if (!ran.Succeeded()) {
      failure = "the publish failed: " + ran.err;
      return;
    }
    folder = root.path() / "out" / "Hundred";
    if (const char* keep = std::getenv("PLX_BENCH_DECK_DIR")) {
      std::error_code ec;
      fs::copy(folder, fs::path(keep) / "Hundred",
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
  }
};

Published& Deck() {
  static Published published;
  return published;
}

// When the last fetch whose address ends with one of `ends` had arrived; -1 none.
double Arrived(const e2e::Result& r, std::initializer_list<const char*> ends) {
  double at = -1;
  for (const e2e::Fetch& f : r.fetches)
    for (const char* end : ends)
      if (f.address.ends_with(end)) at = std::max(at, f.end);
  return at;
}

void FirstSlide(benchmark::State& st, bool launcher) {
  std::string why;
  if (!e2e::Available(&why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  Published& deck = Deck();
  if (!deck.failure.empty()) {
    st.SkipWithError(deck.failure.c_str());
    return;
  }
  e2e::Movie page;
  page.swfPath = "player.html";
  if (launcher) {
    // The launcher opens the page with the desktop's opener: this one prints it.
    const fs::path bin = deck.root.path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    page.serveCommand = {(deck.folder / "tsyplexivo").string(), "OPEN", "player.html"};
    page.serveEnv = {{"PATH", bin.string() + ":/usr/bin:/bin"}};
  } else {
    page.serveCommand = {PLEXIVO_BIN, "view", deck.folder.string(), "--no-open"};
  }
  page.finishOn = "tsyFirstSlide";
  page.runSeconds = 60;
  for (auto _ : st) {
    const e2e::Result r = e2e::Run({page}, {.stockProfile = true}).front();
    double first = -1;
    for (size_t i = 0; i < r.fscommands.size(); ++i)
      if (r.fscommands[i].first == "tsyFirstSlide" && i < r.fscommandAt.size())
        first = r.fscommandAt[i];
    if (first < 0) {
      st.SkipWithError(("the first slide did not play: " + r.error).c_str());
      return;
    }
    st.SetIterationTime(first / 1000.0);
    st.counters["page"] = Arrived(r, {"/player.html"});
    st.counters["ruffle_js"] = Arrived(r, {"/ruffle.js", ".js"});
    st.counters["wasm"] = Arrived(r, {".wasm"});
    st.counters["player_swf"] = Arrived(r, {"/player.swf"});
    st.counters["documents"] = Arrived(r, {"/playerproperties.xml", "/presentation.xml"});
    st.counters["slide1"] = Arrived(r, {"/slide1.swf"});
    st.counters["first_slide"] = first;
    for (const e2e::Fetch& f : r.fetches)
      if (f.address.ends_with(".wasm")) st.counters["wasm_sent_mb"] = f.sentBytes / 1e6;
  }
  st.counters["folder_mb"] = FolderBytes(deck.folder) / 1e6;
  st.counters["ruffle_mb"] = FolderBytes(deck.folder / "ruffle") / 1e6;
}

void BM_FirstSlideOf100_PlexivoView(benchmark::State& st) { FirstSlide(st, false); }
void BM_FirstSlideOf100_Launcher(benchmark::State& st) { FirstSlide(st, true); }

BENCHMARK(BM_FirstSlideOf100_PlexivoView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FirstSlideOf100_Launcher)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
