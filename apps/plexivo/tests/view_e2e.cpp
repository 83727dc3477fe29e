// Published folders opened as a viewer opens them: the sample published with
// `plexivo publish`, served by `plexivo view` (or, from a CD, by its launcher
// script) and opened in headless Chromium, where each page plays with the
// Ruffle it carries. The slides must start and finish in order and be on
// screen when they finish.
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
    for (auto* f : {&cd, &lms}) {
      const plx::ProcessResult p = f->get();
      if (!p.Succeeded()) failure += p.err;
    }
    if (!failure.empty()) return;
    cdFolder = r / "site" / "Cd";
    lmsFolder = r / "lms" / "Lms";

    // The CD launcher finds the desktop's opener on PATH: this one prints the address.
    const fs::path bin = r / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\necho \"$1\"\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");

    // The launcher opens the LMS page (which frames the player page) in a
    // window of its own: there the whole sample plays, through all three
    // pages. The player page alone and the CD launcher are watched until the
    // first slide finished (each full play costs half a minute).
    std::vector<e2e::Movie> pages = {
        Served({PLEXIVO_BIN, "view", cdFolder.string(), "--no-open"}, "player.html"),
        Served({PLEXIVO_BIN, "view", (lmsFolder / "launcher.html").string(), "--no-open"},
               "launcher.html"),
        Served({(cdFolder / "tsyplexivo").string(), "OPEN", "player.html"}, "CD launcher"),
    };
    pages[2].serveEnv = {{"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")}};
    // The run ends at the first finished slide; the limit only bounds a
    // busy machine (the player reads its files before the slide starts).
    for (e2e::Movie* m : {&pages[0], &pages[2]}) {
      m->finishOn = "tsySlideFinished";
      m->runSeconds = 60;
    }
    results = e2e::Run(pages);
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
  static inline fs::path cdFolder, lmsFolder;
  static inline std::vector<e2e::Result> results;
};

TEST_F(ViewedInBrowser, PlayerPagePlays) { ExpectSlidesPlay(results[0], 1); }

TEST_F(ViewedInBrowser, LauncherOpensTheLmsPageWhosePlayerPlaysEverySlide) {
  ExpectSlidesPlay(results[1]);
  // Opened outside an LMS, the LMS page says so and plays on.
  EXPECT_THAT(results[1].traces, Contains("tsy-lms: no LMS API found"));
}

TEST_F(ViewedInBrowser, CdLauncherServesTheFolderAndPlays) { ExpectSlidesPlay(results[2], 1); }

TEST_F(ViewedInBrowser, PublishedFoldersCarryTheirOwnRuffle) {
  for (const fs::path& folder : {cdFolder, lmsFolder}) {
    EXPECT_TRUE(fs::is_regular_file(folder / "ruffle" / "ruffle.js")) << folder;
    bool wasm = false;
    for (const auto& e : fs::directory_iterator(folder / "ruffle"))
      wasm = wasm || e.path().extension() == ".wasm";
    EXPECT_TRUE(wasm) << folder;
  }
}

}  // namespace
