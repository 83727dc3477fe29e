// Charts and SmartArt published and played in Ruffle as a page plays them:
// each slide's last frame is compared with the model's own picture of it.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/publish/tests/publish_world.h"
#include "engine/publish/tests/slide_similarity.h"
#include "platform/base/paths.h"
#include "platform/ppt/pptx/tests/frame_parts.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy::publish_tests {
namespace {

// The player's stage: a 720 x 540 point slide at 0.8 pixels per point.
constexpr int kWidth = 576, kHeight = 432;

class FramesInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why)) return;
    world = std::make_unique<PublishWorld>();
    const fs::path file = world->root.path() / "frames.pptx";
    ASSERT_TRUE(
        plx::WriteFileAtomic(file, pptx::testing::Zip(pptx::testing::ChartAndDiagramParts())));
    world->deck = world->app->PresentationsOpen(file);
    world->Set("PublishTitle", "Frames");
    world->Set("Silent duration", "1");  // each slide plays a second
    const ConversionOutcome& o = world->Publish();
    failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
    folder = world->root.path() / "out" / "Frames";
    for (int i = 1; i <= world->deck->Slides().Count(); ++i) {
      const fs::path png =
          fs::path(e2e::ScratchDir()) / ("frames-export" + std::to_string(i) + ".png");
      world->deck->Slides()(i)->Export(png, "PNG", kWidth, kHeight);
      exports.push_back(png);
    }
    e2e::Movie m;
    m.swfPath = (folder / "player" / "player.swf").string();
    m.siteRoot = folder.string();
    m.runSeconds = 40;
    m.finishOn = "tsyPresentationEnd";
    m.snapOn = "tsySlideFinished";
    m.flashVars =
        "tsyHold=30&tsyView=3";  // each finished slide stays two seconds for its snap, alone
    result = e2e::Run({m}).front();
  }
  static void TearDownTestSuite() { world.reset(); }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(result.loaded) << result.error;
  }

  // The published slide's last frame against the model's picture of it.
  static double SimilarityOf(int slide) {
    const auto snap = result.snaps.find(std::to_string(slide));
    if (snap == result.snaps.end()) return 0;
    const double s = Similarity(ReadPng(snap->second), ReadPng(exports[slide - 1].string()));
    std::printf("slide %d: similarity %.4f\n", slide, s);
    return s;
  }
  // How much of the snap shows a colour (within 24 in each channel).
  static double ShareOf(int slide, int r, int g, int b) {
    const auto snap = result.snaps.find(std::to_string(slide));
    if (snap == result.snaps.end()) return 0;
    const Pixels p = ReadPng(snap->second);
    long n = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
      n += std::abs(p.rgba[i] - r) <= 24 && std::abs(p.rgba[i + 1] - g) <= 24 &&
           std::abs(p.rgba[i + 2] - b) <= 24;
    return p.rgba.empty() ? 0 : static_cast<double>(n) / static_cast<double>(p.rgba.size() / 4);
  }

  static inline std::string why, failure;
  static inline std::unique_ptr<PublishWorld> world;
  static inline fs::path folder;
  static inline std::vector<fs::path> exports;
  static inline e2e::Result result;
};

TEST_F(FramesInRuffle, ThePublishedChartShowsWhatTheModelDraws) {
  // The bars in the theme's first two accents cover a good part of the slide.
  EXPECT_GT(ShareOf(1, 0x4F, 0x81, 0xBD), 0.05);
  EXPECT_GT(ShareOf(1, 0xC0, 0x50, 0x4D), 0.05);
  EXPECT_GE(SimilarityOf(1), 0.95);
  EXPECT_TRUE(e2e::Complaints(result).empty()) << ::testing::PrintToString(e2e::Complaints(result));
}

TEST_F(FramesInRuffle, ThePublishedSmartArtShowsWhatTheModelDraws) {
  EXPECT_GT(ShareOf(2, 255, 0, 0), 0.02);  // the drawing's red box, 100 points square
  EXPECT_GE(SimilarityOf(2), 0.95);
}

}  // namespace
}  // namespace tsy::publish_tests
