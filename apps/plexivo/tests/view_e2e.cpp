// Published folders opened as a viewer opens them: the sample published with
// `plexivo publish`, served by `plexivo view` (or, from a CD, by its launcher
// script) and opened in headless Chromium as it comes (no flag lets pages
// start sound before a click), where each page plays with the Ruffle it
// carries. The presentation starts by itself with its sound off until the
// viewer's first click or key, which also acts on the presentation; the
// slides must start and finish in order and be on screen when they finish;
// the arrow keys work before any click; the player fills the window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/process/process.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;
using ::testing::Pair;

constexpr int kSlides = 3;  // samples/sample.pptx

// The data folder with one more player template, "NewWindow", which launches
// the presentation in a window of its own (so the publish writes launcher.html):
// every entry of the build's data folder linked, the templates copied.
fs::path DataWithNewWindowTemplate(const fs::path& root) {
  // The program finds its data folder beside it, as installed.
  const fs::path data =
      fs::path(PLEXIVO_BIN).parent_path().parent_path() / "share" / "tessaly-plexivo";
  const fs::path copy = root / "data";
  fs::create_directories(copy / "templates");
  for (const auto& e : fs::directory_iterator(data))
    if (e.path().filename() != "templates")
      fs::create_symlink(e.path(), copy / e.path().filename());
  fs::copy(data / "templates", copy / "templates", fs::copy_options::recursive);
  const std::string text = plx::ReadTextFile(copy / "templates" / "Default.xml").value_or("");
  const std::string changed = plx::ReplaceAll(text, "<LaunchNewWindow>false</LaunchNewWindow>",
                                              "<LaunchNewWindow>true</LaunchNewWindow>");
  EXPECT_NE(changed, text);
  plx::WriteTextFile(copy / "templates" / "NewWindow.xml", changed, plx::TextEncoding::Utf16LE);
  return copy;
}

plx::ProcessResult Plexivo(const fs::path& root, std::vector<std::string> args,
                           const fs::path& data = {}) {
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN};
  r.argv.insert(r.argv.end(), args.begin(), args.end());
  r.workingDir = root;
  // Each publish has settings of its own: they run side by side.
  r.env = {{"XDG_CONFIG_HOME", (root / ("config-" + args[1])).string()}, {"HOME", root.string()}};
  if (!data.empty()) r.env.emplace_back("PLX_DATA_DIR", data.string());
  r.timeLimit = std::chrono::minutes(3);
  return plx::LinuxProcessRunner().Run(r);
}

e2e::Movie Served(std::vector<std::string> command, const std::string& page) {
  e2e::Movie m;
  m.swfPath = page;
  m.serveCommand = std::move(command);
  m.runSeconds = 90;
  m.finishOn = "tsyPresentationEnd";
  m.snapOn = "tsySlideFinished";
  return m;
}

// How many of a window's pixels are slide content: neither white, nor the
// player page's grey, nor black (a white stage has none).
size_t ContentPixels(const std::string& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, png.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0;
  auto near = [](const uint8_t* p, int r, int g, int b) {
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  };
  size_t content = 0;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const uint8_t* p = &rgb[i];
    if (!near(p, 255, 255, 255) && !near(p, 0x6c, 0x6c, 0x6c) && !near(p, 0, 0, 0)) ++content;
  }
  return content;
}

class ViewedInBrowser : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    root = std::make_unique<plx::TempDir>("view-e2e");
    const fs::path r = root->path();
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", r / "sample.pptx");
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", r / "course.pptx");
    const fs::path data = DataWithNewWindowTemplate(r);
    // A CD with its launcher, and an LMS package whose template opens a window.
    auto cd = std::async(std::launch::async, [&] {
      return Plexivo(r, {"publish", "sample.pptx", "--out", "site", "--title", "Cd", "--type", "cd",
                         "--autorun"});
    });
    auto lms = std::async(std::launch::async, [&] {
      return Plexivo(r,
                     {"publish", "course.pptx", "--out", "lms", "--title", "Lms", "--type", "lms",
                      "--template", "NewWindow"},
                     data);
    });
    // A standard template that locks the presentation at its optimal size.
    fs::copy_file(r / "sample.pptx", r / "corporate.pptx");
    auto corporate = std::async(std::launch::async, [&] {
      return Plexivo(r, {"publish", "corporate.pptx", "--out", "corp", "--title", "Corporate",
                         "--template", "Corporate Communications"});
    });
    for (auto* f : {&cd, &lms, &corporate}) {
      const plx::ProcessResult p = f->get();
      // Published (5: with notes, as the LMS package without LMS settings has).
      const bool published = p.status == plx::ProcessStatus::Exited &&
                             (p.exitCode == 0 || p.exitCode == 5);
      if (!published) failure += p.err;
    }
    if (!failure.empty()) return;
    cdFolder = r / "site" / "Cd";
    lmsFolder = r / "lms" / "Lms";
    corporateFolder = r / "corp" / "Corporate";

    // The CD launcher finds the desktop's opener on PATH: this one opens no
    // browser, so the viewer goes by the address the launcher prints.
    const fs::path bin = r / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 1\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");

    // The launcher opens the LMS page (which frames the player page) in a
    // window of its own: there the whole sample plays, through all three
    // pages. The player page alone and the CD launcher are watched until the
    // first slide finished (each full play costs half a minute).
    const std::vector<std::string> view = {PLEXIVO_BIN, "view", cdFolder.string(), "--no-open"};
    std::vector<e2e::Movie> pages = {
        Served(view, "player.html"),
        Served({PLEXIVO_BIN, "view", (lmsFolder / "launcher.html").string(), "--no-open"},
               "launcher.html"),
        Served({(cdFolder / "tsyplexivo").string(), "OPEN", "player.html"}, "CD launcher"),
        Served({(cdFolder / "tsyplexivo").string(), "OPEN", "player.html"},
               "CD launcher with plexivo installed"),
        Served(view, "keys before any click"),
        Served(view, "a click first"),
        Served({PLEXIVO_BIN, "view", corporateFolder.string(), "--no-open"}, "window"),
    };
    const std::string systemPath = path ? path : "/usr/bin:/bin";
    pages[2].serveEnv = {{"PATH", bin.string() + ":" + systemPath}};
    pages[3].serveEnv = {
        {"PATH", bin.string() + ":" + fs::path(PLEXIVO_BIN).parent_path().string() + ":" +
                     systemPath}};
    // The run ends at the first finished slide; the limit only bounds a
    // busy machine (the player reads its files before the slide starts).
    for (e2e::Movie* m : {&pages[0], &pages[2], &pages[3], &pages[5], &pages[6]}) {
      m->finishOn = "tsySlideFinished";
      m->runSeconds = 60;
    }
    // Keys only, once the first slide plays: on to slide 2 (the key turns
    // the sound on), then slide 3.
    pages[4].clicks = {{0.5, 0, 0, "#ArrowRight", "tsyFirstSlide", false},
                       {1.0, 0, 0, "#ArrowRight", "", false}};
    pages[4].finishOn = "tsySlide 3";
    pages[4].runSeconds = 60;
    // The first click, on the toolbar's next button (at the window's foot):
    // it turns the sound on and goes on to slide 2.
    pages[5].clicks = {{0.5, 77, 1008, "", "tsyFirstSlide"}};
    // A window of 1000 x 700, then 1280 x 900.
    pages[6].windowWidth = 1000;
    pages[6].windowHeight = 700;
    pages[6].clicks = {{0.3, 0, 0, "", "tsySlide 1", false, 1280, 900}};
    results = e2e::Run(pages, {.stockProfile = true});
  }
  static void TearDownTestSuite() { root.reset(); }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(failure.empty()) << failure;
  }

  // The first `slides` slides started and finished in order, and each was on
  // screen when it finished.
  static void ExpectSlidesPlay(const e2e::Result& r, int slides = kSlides) {
    ASSERT_TRUE(r.loaded) << r.error;
    std::vector<std::string> expected, seen;
    for (int i = 1; i <= slides; ++i) {
      expected.push_back("player: start " + std::to_string(i));
      expected.push_back("player: finish " + std::to_string(i));
    }
    for (const auto& t : r.traces)
      if ((t.starts_with("player: start") || t.starts_with("player: finish")) &&
          seen.size() < expected.size())
        seen.push_back(t);
    EXPECT_THAT(seen, ElementsAreArray(expected))
        << ::testing::PrintToString(r.traces) << ::testing::PrintToString(r.log) << r.error;
    if (slides == kSlides) {
      EXPECT_THAT(r.fscommands, Contains(Pair("tsyPresentationEnd", std::to_string(kSlides))));
    }
    for (int i = 1; i <= slides; ++i) {
      const auto snap = r.snaps.find(std::to_string(i));
      ASSERT_NE(snap, r.snaps.end()) << "slide " << i;
      // The smallest shape of the sample's slides covers about 1,500 pixels.
      const size_t content = ContentPixels(snap->second);
      std::printf("slide %d: %zu pixels of slide content (%s)\n", i, content, snap->second.c_str());
      EXPECT_GT(content, 1000u) << "slide " << i << " looks blank: " << snap->second;
    }
    EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
  }

  static inline std::string why, failure;
  static inline std::unique_ptr<plx::TempDir> root;
  static inline fs::path cdFolder, lmsFolder, corporateFolder;
  static inline std::vector<e2e::Result> results;
};

TEST_F(ViewedInBrowser, PlayerPagePlays) { ExpectSlidesPlay(results[0], 1); }

TEST_F(ViewedInBrowser, LauncherOpensTheLmsPageWhosePlayerPlaysEverySlide) {
  ExpectSlidesPlay(results[1]);
  // Opened outside an LMS, the LMS page says so and plays on.
  EXPECT_THAT(results[1].traces, Contains("tsy-lms: no LMS API found"));
}

// Where no browser opens, the launcher's address is the viewer's way in.
TEST_F(ViewedInBrowser, CdLauncherPrintsItsAddressServesTheFolderAndPlays) {
  ExpectSlidesPlay(results[2], 1);
  // Where Tessaly Plexivo is installed, the launcher serves with `plexivo view`.
  ExpectSlidesPlay(results[3], 1);
}

// The position of the first trace equal to line, from `from` (size() when none).
size_t At(const e2e::Result& r, const std::string& line, size_t from = 0) {
  for (size_t i = from; i < r.traces.size(); ++i)
    if (r.traces[i] == line) return i;
  return r.traces.size();
}

// Started by itself in a stock browser: sound off, no play button to press
// first, and no overlay of Ruffle's over the player to take the first click.
void ExpectStartedMuted(const e2e::Result& r) {
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t started = At(r, "player: start 1");
  ASSERT_LT(started, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "page: sound suspended"), started) << ::testing::PrintToString(r.traces);
  EXPECT_EQ(At(r, "page: unmute overlay shown"), r.traces.size())
      << ::testing::PrintToString(r.traces);
}

TEST_F(ViewedInBrowser, ThePresentationStartsByItselfWithItsSoundOffUntilAGesture) {
  ExpectStartedMuted(results[0]);
  // The harness's browser draws WebGL in software: Ruffle draws on a canvas.
  EXPECT_THAT(results[0].traces, Contains("page: renderer canvas"));
  ExpectStartedMuted(results[5]);
}

// The viewer's first click acts: on the next button it goes on to slide 2
// at once (before slide 1 ends) and turns the sound on.
TEST_F(ViewedInBrowser, TheFirstClickActsAndTurnsTheSoundOn) {
  const e2e::Result& r = results[5];
  ASSERT_TRUE(r.loaded) << r.error;
  const size_t next = At(r, "player: next");
  ASSERT_LT(next, r.traces.size()) << ::testing::PrintToString(r.traces);
  const size_t second = At(r, "player: slide 2 slide2.swf", next);
  EXPECT_LT(second, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(second, At(r, "player: finish 1")) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "page: sound running", At(r, "player: start 1")), r.traces.size())
      << ::testing::PrintToString(r.traces);
}

TEST_F(ViewedInBrowser, TheArrowKeysWorkBeforeAnyClickAndTurnTheSoundOn) {
  const e2e::Result& r = results[4];
  ExpectStartedMuted(r);
  const size_t key = At(r, "player: key next");
  ASSERT_LT(key, r.traces.size()) << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: slide 2 slide2.swf", key), r.traces.size());
  EXPECT_LT(At(r, "page: sound running", key), r.traces.size())
      << ::testing::PrintToString(r.traces);
  EXPECT_LT(At(r, "player: slide 3 slide3.swf", key), r.traces.size())
      << ::testing::PrintToString(r.traces);
}

// The stage the player traces when it lays itself out: the window, and the
// slide's size in it.
struct Stage {
  int width = 0, height = 0, slideWidth = 0, slideHeight = 0;
};
std::vector<Stage> Stages(const e2e::Result& r) {
  std::vector<Stage> out;
  for (const std::string& t : r.traces) {
    Stage s;
    int view = 0;
    if (std::sscanf(t.c_str(), "player: stage %dx%d view %d slide %dx%d", &s.width, &s.height,
                    &view, &s.slideWidth, &s.slideHeight) == 5)
      out.push_back(s);
  }
  return out;
}

// A standard template locks the presentation at its optimal size; in a
// browser window it fills the window and follows its size, the slide keeping
// its 4:3 shape.
TEST_F(ViewedInBrowser, ThePlayerFillsTheWindowAndFollowsItsSize) {
  const e2e::Result& r = results[6];
  ExpectSlidesPlay(r, 1);
  const std::vector<Stage> stages = Stages(r);
  ASSERT_FALSE(stages.empty()) << ::testing::PrintToString(r.traces);
  bool small = false, large = false;
  for (const Stage& s : stages) {
    if (s.width == 1000 && s.height == 700) small = true;
    if (s.width == 1280 && s.height == 900) {
      large = true;
      EXPECT_GT(s.slideWidth, 576 * 3 / 2) << "the slide grows with the window";
    }
    if (s.slideHeight > 0) {
      EXPECT_NEAR(s.slideWidth * 3.0 / s.slideHeight, 4.0, 0.05);
    }
  }
  EXPECT_TRUE(small) << ::testing::PrintToString(r.traces);
  EXPECT_TRUE(large) << ::testing::PrintToString(r.traces);
  // The page's own grey shows nowhere at the window's far corner.
  const auto snap = r.snaps.find("1");
  ASSERT_NE(snap, r.snaps.end());
  const e2e::Rgba corner = e2e::PixelAt(snap->second, 1270, 890);
  EXPECT_FALSE(e2e::Near(corner, {0x6c, 0x6c, 0x6c, 255}, 4)) << snap->second;
}

// What the page loads before its first slide: one WebAssembly build of
// Ruffle, sent compressed by `plexivo view`, and, while it comes, the player
// movie and the two documents it reads first, each fetched once (what the
// page asks for early is what Ruffle uses); no request fails (the icon too).
TEST_F(ViewedInBrowser, ThePageFetchesOneCompressedRuffleAndNothingFails) {
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  int wasm = 0;
  double wasmArrived = 0;
  for (const e2e::Fetch& f : r.fetches) {
    if (!f.address.ends_with(".wasm")) continue;
    ++wasm;
    wasmArrived = f.end;
    EXPECT_LT(f.sentBytes * 2, f.decodedBytes) << f.address << " sent compressed";
  }
  EXPECT_EQ(wasm, 1);
  for (const char* file :
       {"/player/player.swf", "/data/playerproperties.xml", "/data/presentation.xml"}) {
    std::vector<double> starts;
    for (const e2e::Fetch& f : r.fetches)
      if (f.address.ends_with(file)) starts.push_back(f.start);
    ASSERT_EQ(starts.size(), 1u) << file << " " << ::testing::PrintToString(starts);
    EXPECT_LT(starts[0], wasmArrived) << file << " asked for while Ruffle's WebAssembly comes";
  }
  for (const std::string& line : r.log) EXPECT_THAT(line, Not(::testing::HasSubstr("404"))) << line;
}

TEST_F(ViewedInBrowser, PublishedFoldersCarryTheirOwnRuffleAndLauncher) {
  for (const fs::path& folder : {cdFolder, lmsFolder, corporateFolder}) {
    EXPECT_TRUE(fs::is_regular_file(folder / "ruffle" / "ruffle.js")) << folder;
    int wasm = 0;
    for (const auto& e : fs::directory_iterator(folder / "ruffle")) {
      if (e.path().extension() != ".wasm") continue;
      ++wasm;
      // The gzip twin our loopback servers send; an LMS serves its package itself.
      EXPECT_EQ(fs::is_regular_file(e.path().string() + ".gz"), folder != lmsFolder) << e.path();
    }
    EXPECT_EQ(wasm, 1) << folder << ": only the build browsers load";
    // A folder a viewer opens has its launcher and icon; an LMS starts its package.
    if (folder == lmsFolder) {
      EXPECT_FALSE(fs::exists(folder / "tsyplexivo")) << folder;
      continue;
    }
    const fs::perms mode = fs::status(folder / "tsyplexivo").permissions();
    EXPECT_EQ(mode & fs::perms::all, fs::perms(0755)) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder / "favicon.ico")) << folder;
  }
}

}  // namespace
