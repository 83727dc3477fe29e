// How soon a viewer sees the first slide: the sample (3 slides) and a
// 100-slide deck (the sample's slides over and over), published with
// `plexivo publish`, served by a quiet loopback server and opened in headless
// Chromium as it comes (a stock profile, a fresh one per run). The time is
// the page's own clock from the start of its navigation to the player's
// "tsyFirstSlide" (the first slide's movie playing), manual time per run, on
// the first visit. Each run then visits the page a second time, as a viewer
// who comes back later: the browser closed and started again on its profile,
// with what it cached (counter second_visit).
//
// Two servers: `plexivo view` (the folder's compressed twins sent when the
// browser takes them) and the folder's launcher where Tessaly Plexivo is not
// installed (its own Python server, the same rules).
//
// Counters (milliseconds of the page's clock unless said otherwise), the
// moment each part the first slide waits for had arrived on the first visit:
//   page          player.html
//   ruffle_js     ruffle.js and Ruffle's core script
//   wasm          Ruffle's WebAssembly (then it compiles and starts)
//   player_swf    the player movie (Ruffle is running)
//   documents     data/playerproperties.xml and data/presentation.xml
//   slide1        data/swf/slide1.swf
//   first_slide   the first slide playing
//   second_visit  the first slide playing on the second visit
//   wasm_sent_mb  the WebAssembly's bytes on the wire (first visit);
//                 second_sent_mb all bytes over the network on the second visit
//                 (headers too; none for what the browser cached);
//                 folder_mb the published folder on disk
// PLX_BENCH_DECK_DIR names a folder the published decks are also kept in;
// PLX_BENCH_PLEXIVO another plexivo program to publish and serve with (an
// earlier build, to compare with).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/process.h"
#include "tests/e2e/harness.h"

namespace {

namespace fs = std::filesystem;

std::string Plexivo() {
  const char* other = std::getenv("PLX_BENCH_PLEXIVO");
  return other && *other ? other : PLEXIVO_BIN;
}

double FolderBytes(const fs::path& folder) {
  double bytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) bytes += static_cast<double>(it->file_size(ec));
  return bytes;
}

// A deck of `slides` slides published once for every run: its folder, or
// why there is none. The sample's own slides, repeated past its count.
struct Published {
  plx::TempDir root{"first-slide-bench"};
  fs::path folder;
  std::string failure;

  explicit Published(int slides) {
    auto app = ppt::Application::Create();
    pptx::InstallFileHandler(*app);
    auto p = app->PresentationsOpen(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx");
    const int sample = static_cast<int>(p->Slides().Count());
    for (int i = sample; i < slides; ++i)
      p->Slides()(i % sample + 1)->Duplicate()->MoveTo(p->Slides().Count());
    const std::string title = "Deck" + std::to_string(slides);
    const fs::path deck = root.path() / (title + ".pptx");
    p->SaveAs(deck);
    plx::ProcessRequest r;
    r.argv = {Plexivo(), "publish", deck.string(), "--out", (root.path() / "out").string(),
              "--title", title};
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
    folder = root.path() / "out" / title;
    if (const char* keep = std::getenv("PLX_BENCH_DECK_DIR")) {
      std::error_code ec;
      fs::copy(folder, fs::path(keep) / title,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
  }
};

Published& Deck(int slides) {
  static std::map<int, std::unique_ptr<Published>> decks;
  auto& deck = decks[slides];
  if (!deck) deck = std::make_unique<Published>(slides);
  return *deck;
}

// When the last fetch of the first visit whose address ends with one of
// `ends` had arrived; -1 none.
double Arrived(const e2e::Result& r, std::initializer_list<const char*> ends) {
  double at = -1;
  for (const e2e::Fetch& f : r.fetches)
    for (const char* end : ends)
      if (f.visit == 1 && f.address.ends_with(end)) at = std::max(at, f.end);
  return at;
}

enum class Server { kPlexivoView, kLauncher };

void FirstSlide(benchmark::State& st, int slides, Server server) {
  std::string why;
  if (!e2e::Available(&why)) {
    st.SkipWithError(why.c_str());
    return;
  }
  Published& deck = Deck(slides);
  if (!deck.failure.empty()) {
    st.SkipWithError(deck.failure.c_str());
    return;
  }
  e2e::Movie page;
  page.swfPath = "player.html";
  if (server == Server::kLauncher) {
    // The launcher prints the address; the desktop's opener stand-in prints
    // it too, for a launcher of an earlier build that printed none.
    const fs::path bin = deck.root.path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    page.serveCommand = {(deck.folder / "tsyplexivo").string(), "OPEN", "player.html"};
    page.serveEnv = {{"PATH", bin.string() + ":/usr/bin:/bin"}};
  } else {
    page.serveCommand = {Plexivo(), "view", deck.folder.string(), "--no-open"};
  }
  // Each visit lasts until the first slide finished (the browser keeps the
  // compiled WebAssembly of a module that ran a while).
  page.finishOn = "tsySlideFinished";
  page.runSeconds = 60;
  page.visits = 2;
  for (auto _ : st) {
    const e2e::Result r = e2e::Run({page}, {.stockProfile = true, .cache = true}).front();
    std::vector<double> firsts;
    for (size_t i = 0; i < r.fscommands.size(); ++i)
      if (r.fscommands[i].first == "tsyFirstSlide" && i < r.fscommandAt.size())
        firsts.push_back(r.fscommandAt[i]);
    if (firsts.size() < 2) {
      st.SkipWithError(
          ("the first slide did not play on both visits: " + r.error + r.waited).c_str());
      return;
    }
    st.SetIterationTime(firsts[0] / 1000.0);
    st.counters["page"] = Arrived(r, {"/player.html"});
    st.counters["ruffle_js"] = Arrived(r, {"/ruffle.js", ".js"});
    st.counters["wasm"] = Arrived(r, {".wasm"});
    st.counters["player_swf"] = Arrived(r, {"/player.swf"});
    st.counters["documents"] = Arrived(r, {"/playerproperties.xml", "/presentation.xml"});
    st.counters["slide1"] = Arrived(r, {"/slide1.swf"});
    st.counters["first_slide"] = firsts[0];
    st.counters["second_visit"] = firsts[1];
    double wasmSent = 0, secondSent = 0;
    for (const e2e::Fetch& f : r.fetches) {
      if (f.visit == 1 && f.address.ends_with(".wasm")) wasmSent = std::max(wasmSent, f.sentBytes);
      if (f.visit == 2) secondSent += f.wireBytes;
    }
    st.counters["wasm_sent_mb"] = wasmSent / 1e6;
    st.counters["second_sent_mb"] = secondSent / 1e6;
  }
  st.counters["folder_mb"] = FolderBytes(deck.folder) / 1e6;
}

void BM_FirstSlide_Sample_PlexivoView(benchmark::State& st) {
  FirstSlide(st, 3, Server::kPlexivoView);
}
void BM_FirstSlide_Sample_Launcher(benchmark::State& st) { FirstSlide(st, 3, Server::kLauncher); }
void BM_FirstSlideOf100_PlexivoView(benchmark::State& st) {
  FirstSlide(st, 100, Server::kPlexivoView);
}
void BM_FirstSlideOf100_Launcher(benchmark::State& st) { FirstSlide(st, 100, Server::kLauncher); }

BENCHMARK(BM_FirstSlide_Sample_PlexivoView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FirstSlide_Sample_Launcher)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FirstSlideOf100_PlexivoView)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_FirstSlideOf100_Launcher)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
