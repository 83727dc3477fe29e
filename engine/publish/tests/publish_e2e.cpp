// Published folders played in Ruffle as a page plays them: the player movie
// reads data/presentation.xml and plays every slide in order. Each slide's
// last frame is compared with what the model's Slide.Export draws.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/publish/tests/publish_world.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy::publish_tests {
namespace {

using ::testing::Contains;
using ::testing::ElementsAreArray;

// The player's stage: a 720 x 540 point slide at 0.8 pixels per point.
constexpr int kWidth = 576, kHeight = 432;

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

Pixels ReadPng(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels p;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// How much of what the model draws the movie shows: among the pixels that
// are not the page's white in either picture, the share whose colour agrees
// within 48 in every channel with the model's pixel there or one pixel
// beside it (the player and the model's drawing may round an edge to
// neighbouring pixels; a shape missing or misplaced counts against it by its
// whole area, and the blank page does not dilute it).
double Similarity(const Pixels& movie, const Pixels& model) {
  const int w = std::min(movie.width, model.width), h = std::min(movie.height, model.height);
  if (w == 0 || h == 0) return 0;
  auto at = [](const Pixels& p, int x, int y, int c) { return p.rgba[(y * p.width + x) * 4 + c]; };
  auto white = [&](const Pixels& p, int x, int y) {
    return at(p, x, y, 0) > 240 && at(p, x, y, 1) > 240 && at(p, x, y, 2) > 240;
  };
  long ink = 0, agree = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (white(movie, x, y) && white(model, x, y)) continue;
      ++ink;
      bool same = false;
      for (int dy = -1; dy <= 1 && !same; ++dy)
        for (int dx = -1; dx <= 1 && !same; ++dx) {
          const int mx = std::clamp(x + dx, 0, w - 1), my = std::clamp(y + dy, 0, h - 1);
          same = true;
          for (int c = 0; c < 3; ++c)
            same = same && std::abs(at(movie, x, y, c) - at(model, mx, my, c)) <= 48;
        }
      agree += same;
    }
  return ink == 0 ? 1.0 : static_cast<double>(agree) / static_cast<double>(ink);
}

struct Published {
  fs::path folder;
  std::vector<fs::path> exports;  // Slide.Export of each slide at the stage size
  std::string failure;
};

// Publishes the world's deck and draws each slide with the model.
Published Publish(PublishWorld& w, const std::string& name) {
  Published p;
  w.Set("PublishTitle", name);
  const ConversionOutcome& o = w.Publish();
  p.failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
  p.folder = w.root.path() / "out" / name;
  for (int i = 1; i <= w.deck->Slides().Count(); ++i) {
    const fs::path file = fs::path(e2e::ScratchDir()) / (name + "-export" + std::to_string(i) + ".png");
    w.deck->Slides()(i)->Export(file, "PNG", kWidth, kHeight);
    p.exports.push_back(file);
  }
  return p;
}

e2e::Movie PlayerOf(const Published& p, double seconds) {
  e2e::Movie m;
  m.swfPath = (p.folder / "player" / "player.swf").string();
  m.siteRoot = p.folder.string();
  m.runSeconds = seconds;
  m.finishOn = "tsyPresentationEnd";
  m.snapOn = "tsySlideFinished";
  // Each finished slide stays four seconds, so its snap is of it on a busy machine too.
  m.flashVars = "tsyHold=60";
  return m;
}

std::vector<std::string> PlayerTraces(const e2e::Result& r) {
  std::vector<std::string> out;
  for (const auto& t : r.traces)
    if (t.starts_with("player: start") || t.starts_with("player: finish")) out.push_back(t);
  return out;
}

class PublishedInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    worlds.clear();
    // Three slides of coloured shapes; the first has a button to the next slide.
    auto& built = worlds.emplace_back(std::make_unique<PublishWorld>());
    built->Deck(3);
    {
      auto& button = worlds.emplace_back(std::make_unique<PublishWorld>());
      ppt::PresentationBuilder b(*button->app);
      b.Slide().Rect(200, 200, 200, 100).Fill(0x00C000).Name("Next");
      b.Slide().Oval(100, 100, 300, 200).Fill(0xC00000);
      button->deck = b.Build();
      button->deck->Slides()(1)->Shapes()(1)->ActionSettings(ppt::ppMouseClick).Action =
          ppt::ppActionNextSlide;
      button->deck->SaveAs(button->root.path() / "deck.pptx");
    }
    auto& sample = worlds.emplace_back(std::make_unique<PublishWorld>());
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx",
                  sample->root.path() / "sample.pptx");
    sample->deck = sample->app->PresentationsOpen(sample->root.path() / "sample.pptx");

    for (auto standard : {pxLMSPublishSCORM, pxLMSPublishSCORM2004}) {
      auto& lms = worlds.emplace_back(std::make_unique<PublishWorld>());
      lms->Deck(1);
      lms->args.PublishType = pxPublishLMS;
      lms->args.LMS = standard;
    }
    // Layouts with art of their own, slide-number and date fields.
    auto& art = worlds.emplace_back(std::make_unique<PublishWorld>());
    std::ofstream(art->root.path() / "art.pptx", std::ios::binary)
        << pptx::testing::Zip(pptx::testing::LayoutArtParts());
    art->deck = art->app->PresentationsOpen(art->root.path() / "art.pptx");

    published = {Publish(*worlds[0], "Built"),     Publish(*worlds[1], "Button"),
                 Publish(*worlds[2], "Sample"),    Publish(*worlds[3], "Scorm12"),
                 Publish(*worlds[4], "Scorm2004"), Publish(*worlds[5], "LayoutArt")};
    std::vector<e2e::Movie> movies = {PlayerOf(published[0], 90), PlayerOf(published[1], 20),
                                      PlayerOf(published[2], 120)};
    // The button's slide: a click on it while the slide plays.
    movies[1].clicks = {{2.0, static_cast<int>(300 * 0.8), static_cast<int>(250 * 0.8)}};
    movies[1].finishOn = "";
    movies[1].snapOn = "";
    movies[1].runSeconds = 5;
    // The LMS packages in a real SCORM run-time (scorm-again) in the browser.
    for (int k = 3; k <= 4; ++k) {
      e2e::Movie page;
      page.swfPath = (published[k].folder / "index_lms.html").string();
      page.siteRoot = published[k].folder.string();
      page.runSeconds = 6;
      movies.push_back(page);
    }
    movies.push_back(PlayerOf(published[5], 90));
    results = e2e::Run(movies);
  }
  static void TearDownTestSuite() { worlds.clear(); }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
  }

  static inline std::string why;
  static inline std::vector<std::unique_ptr<PublishWorld>> worlds;
  static inline std::vector<Published> published;
  static inline std::vector<e2e::Result> results;
};

// threshold: the least similarity of each slide's last frame to the model's
// drawing; slides not listed in compared are left out of that check.
void ExpectPlaysInOrder(const Published& p, const e2e::Result& r, int slides, double threshold,
                        std::vector<int> compared) {
  ASSERT_TRUE(p.failure.empty()) << p.failure;
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_FALSE(r.traces.empty()) << ::testing::PrintToString(r.log);
  std::vector<std::string> expected;
  for (int i = 1; i <= slides; ++i) {
    expected.push_back("player: start " + std::to_string(i));
    expected.push_back("player: finish " + std::to_string(i));
  }
  EXPECT_THAT(PlayerTraces(r), ElementsAreArray(expected)) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("player: end"));
  EXPECT_TRUE(e2e::Complaints(r).empty()) << ::testing::PrintToString(e2e::Complaints(r));
  for (int i : compared) {
    const auto snap = r.snaps.find(std::to_string(i));
    ASSERT_NE(snap, r.snaps.end()) << "slide " << i;
    const double s = Similarity(ReadPng(snap->second), ReadPng(p.exports[i - 1].string()));
    std::printf("slide %d: similarity %.4f\n", i, s);
    EXPECT_GE(s, threshold) << "slide " << i << ": " << snap->second << " against "
                            << p.exports[i - 1];
  }
}

TEST_F(PublishedInRuffle, BuiltDeckPlaysEverySlideInOrder) {
  ExpectPlaysInOrder(published[0], results[0], 3, 0.95, {1, 2, 3});
}

TEST_F(PublishedInRuffle, SamplePlaysEverySlideInOrder) {
  // Slide 3 ends after its exit effect and motion path: its last frame is not
  // the still picture the model draws, so it is not compared.
  ExpectPlaysInOrder(published[2], results[2], 3, 0.9, {1, 2});
}

// The part of a picture inside a box given in points of the slide, at the
// stage's scale.
Pixels Crop(const Pixels& p, double left, double top, double width, double height) {
  Pixels out;
  const double k = static_cast<double>(kWidth) / 720;
  const int x0 = static_cast<int>(left * k), y0 = static_cast<int>(top * k);
  out.width = std::min(static_cast<int>(width * k), p.width - x0);
  out.height = std::min(static_cast<int>(height * k), p.height - y0);
  if (out.width <= 0 || out.height <= 0) return {};
  for (int y = 0; y < out.height; ++y)
    out.rgba.insert(out.rgba.end(), p.rgba.begin() + ((y0 + y) * p.width + x0) * 4,
                    p.rgba.begin() + ((y0 + y) * p.width + x0 + out.width) * 4);
  return out;
}

TEST_F(PublishedInRuffle, LayoutArtAndFieldsShowAsTheModelDrawsThem) {
  // Slide 1: the master's logo, the layout's band and square, the slide's box
  // and number; slide 2: a layout hiding the master's shapes, with the
  // slide's number and date; slide 3: a slide hiding both.
  ExpectPlaysInOrder(published[5], results[5], 3, 0.9, {1, 2, 3});
  struct Sample {
    int slide;
    double x, y;  // points
    std::array<int, 3> rgb;
  };
  const Sample samples[] = {{1, 10, 110, {255, 0, 0}},   {1, 350, 110, {0, 0, 0}},
                            {1, 30, 30, {0, 0, 255}},    {1, 70, 70, {0, 255, 0}},
                            {2, 10, 460, {255, 128, 0}}, {3, 320, 320, {0, 0, 0}}};
  for (const Sample& s : samples) {
    const auto snap = results[5].snaps.find(std::to_string(s.slide));
    ASSERT_NE(snap, results[5].snaps.end()) << "slide " << s.slide;
    const Pixels movie = ReadPng(snap->second);
    const int x = static_cast<int>(s.x * kWidth / 720), y = static_cast<int>(s.y * kWidth / 720);
    ASSERT_LT(x, movie.width);
    ASSERT_LT(y, movie.height);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(movie.rgba[(y * movie.width + x) * 4 + c], s.rgb[c], 24)
          << "slide " << s.slide << " at " << s.x << ", " << s.y;
  }
  // The slide number (and slide 2's date) as the model draws them: the
  // slide's number once, not the field's "‹#›", not a second copy.
  for (int slide : {1, 2}) {
    const auto snap = results[5].snaps.find(std::to_string(slide));
    ASSERT_NE(snap, results[5].snaps.end());
    const Pixels movie = ReadPng(snap->second),
                 model = ReadPng(published[5].exports[slide - 1].string());
    const double number =
        Similarity(Crop(movie, 600, 490, 100, 40), Crop(model, 600, 490, 100, 40));
    const double date = Similarity(Crop(movie, 20, 490, 200, 40), Crop(model, 20, 490, 200, 40));
    std::printf("slide %d: number %.4f, date %.4f\n", slide, number, date);
    EXPECT_GE(number, 0.9) << "slide " << slide;
    EXPECT_GE(date, 0.9) << "slide " << slide;
  }
}

TEST_F(PublishedInRuffle, NextSlideButtonJumps) {
  ASSERT_TRUE(published[1].failure.empty()) << published[1].failure;
  const auto& t = results[1].traces;
  const auto next = std::find(t.begin(), t.end(), "player: next");
  ASSERT_NE(next, t.end()) << ::testing::PrintToString(t);
  // Slide 2 starts after the click, before slide 1 finished on its own.
  EXPECT_NE(std::find(next, t.end(), "player: start 2"), t.end());
  EXPECT_EQ(std::find(t.begin(), next, "player: finish 1"), next);
  EXPECT_TRUE(e2e::Complaints(results[1]).empty());
}

TEST_F(PublishedInRuffle, ScormPackagesFindTheApiInitializeAndTerminate) {
  for (int k : {3, 4}) {
    ASSERT_TRUE(published[k].failure.empty()) << published[k].failure;
    ASSERT_TRUE(results[k].loaded) << results[k].error;
  }
  const auto& t12 = results[3].traces;
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSInitialize")) << ::testing::PrintToString(t12);
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSSetValue cmi.core.lesson_status incomplete"));
  EXPECT_THAT(t12, Contains("lms: 1.2 LMSFinish"));
  const auto& t04 = results[4].traces;
  EXPECT_THAT(t04, Contains("lms: 2004 Initialize")) << ::testing::PrintToString(t04);
  EXPECT_THAT(t04, Contains("lms: 2004 SetValue cmi.completion_status incomplete"));
  EXPECT_THAT(t04, Contains("lms: 2004 Terminate"));
}

}  // namespace
}  // namespace tsy::publish_tests
