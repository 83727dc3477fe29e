// Texts in Ruffle: runs in several faces, sizes, colours and styles must look
// like the installed font's own rendering of the same strings, at the place
// the writer put them. A broken outline or a wrong advance drops the
// similarity far below the threshold.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "swfwriter/conversion_module.h"
#include "swfwriter/tests/e2e/text_compare.h"
#include "tests/e2e/harness.h"

namespace rendivex::testing {
namespace {

constexpr int kStageWidth = 16000, kStageHeight = 9000;  // 800 x 450 pixels
// Measured: 0.75 (thin monospace) to 0.94; pen steps 5% off give 0.24 to 0.46.
constexpr double kMinSimilarity = 0.65;

// The first movie: every style; the second, written after it in the same
// process, reuses glyphs the first one read.
const std::vector<ExpectedRun> kFirstRuns = {
    {.text = "Hamburgefonstiv 123",
     .face = "Arial",
     .x = 400,
     .y = 1400,
     .fontSize = 40,
     .r = 0,
     .g = 0,
     .b = 0},
    {.text = "The quick brown fox",
     .face = "Times New Roman",
     .x = 400,
     .y = 2600,
     .fontSize = 32,
     .r = 160,
     .g = 0,
     .b = 0,
     .bold = 1,
     .italic = 0,
     .underline = 0},
    {.text = "Jumps over 42 lazy dogs",
     .face = "Arial",
     .x = 400,
     .y = 3700,
     .fontSize = 28,
     .r = 0,
     .g = 0,
     .b = 200,
     .bold = 0,
     .italic = 1,
     .underline = 0},
    {.text = "Underlined text",
     .face = "Courier New",
     .x = 400,
     .y = 5000,
     .fontSize = 36,
     .r = 0,
     .g = 120,
     .b = 0,
     .bold = 0,
     .italic = 0,
     .underline = 1},
    {.text = "Small print at sixteen",
     .face = "Arial",
     .x = 400,
     .y = 5800,
     .fontSize = 16,
     .r = 0,
     .g = 0,
     .b = 0},
    {.text = "Substitute face",
     .face = "Tahoma",
     .x = 400,
     .y = 6900,
     .fontSize = 24,
     .r = 120,
     .g = 0,
     .b = 120,
     .bold = 1,
     .italic = 1,
     .underline = 0},
    {.text = "Synthetic bold",
     .face = "DejaVu Math TeX Gyre",
     .x = 400,
     .y = 8200,
     .fontSize = 30,
     .r = 0,
     .g = 0,
     .b = 0,
     .bold = 1,
     .italic = 0,
     .underline = 0},
};
const std::vector<ExpectedRun> kSecondRuns = {
    {.text = "brown fox quick",
     .face = "Times New Roman",
     .x = 400,
     .y = 1600,
     .fontSize = 32,
     .r = 160,
     .g = 0,
     .b = 0,
     .bold = 1,
     .italic = 0,
     .underline = 0},
    {.text = "Hamburg 321",
     .face = "Arial",
     .x = 400,
     .y = 3200,
     .fontSize = 40,
     .r = 0,
     .g = 0,
     .b = 0},
};

std::string WriteMovie(const std::filesystem::path& path, const std::vector<ExpectedRun>& runs) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path.string(), kStageWidth, kStageHeight, 12, 1), S_OK);
  EXPECT_EQ(m.BeginSprite("Slide", 0, 0, kStageWidth, kStageHeight, 1, 0), S_OK);
  int depth = 1;
  for (const ExpectedRun& r : runs) {
    EXPECT_EQ(m.AddText("text" + std::to_string(depth), r.text, r.face, r.x, r.y, depth, r.r, r.g,
                        r.b, 255, r.fontSize, r.bold, r.italic, r.underline),
              S_OK);
    ++depth;
  }
  EXPECT_EQ(m.EndSprite(), S_OK);
  // A record puts the slide on the timeline from frame 0.
  EXPECT_EQ(m.Animate("Slide", kPropX, 0, 0, 0, 1, 0), S_OK);
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path.string();
}

class TextInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!e2e::Available(&why)) {
      skip_ = why.empty() ? "browser harness not available" : why;
      return;
    }
    const std::filesystem::path dir = e2e::ScratchDir();
    const std::vector<e2e::Movie> movies = {
        {WriteMovie(dir / "text-first.swf", kFirstRuns), 1.0, {0.6}, {}},
        {WriteMovie(dir / "text-second.swf", kSecondRuns), 1.0, {0.6}, {}},
    };
    results_ = e2e::Run(movies);
    for (const e2e::Result& r : results_) {
      std::optional<RgbaImage> shot;
      if (!r.screenshots.empty()) {
        if (auto picture = LoadPicture(r.screenshots.front())) shot = *std::move(picture);
      }
      shots_.push_back(std::move(shot));
    }
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  // The screenshot of movie i, after checking that the movie played.
  static const RgbaImage* Shot(size_t i) {
    if (i >= results_.size()) return nullptr;
    EXPECT_TRUE(results_[i].loaded) << results_[i].error;
    return shots_[i] ? &*shots_[i] : nullptr;
  }

  static void ExpectLegible(const RgbaImage& shot, const ExpectedRun& run) {
    const RunMatch m = CompareRun(shot, run);
    EXPECT_GE(m.similarity, kMinSimilarity) << run.text;
    EXPECT_LE(std::abs(m.dx), 2) << run.text;
    EXPECT_LE(std::abs(m.dy), 2) << run.text;
  }

  static inline std::string skip_;
  static inline std::vector<e2e::Result> results_;
  static inline std::vector<std::optional<RgbaImage>> shots_;
};

TEST_F(TextInRuffle, EveryStyleLooksLikeTheFont) {
  const RgbaImage* shot = Shot(0);
  ASSERT_NE(shot, nullptr);
  for (const ExpectedRun& run : kFirstRuns) ExpectLegible(*shot, run);
}

TEST_F(TextInRuffle, WrongAdvancesWouldNotPass) {
  // The comparison itself must tell: a reference whose pen steps are 5% off
  // falls far below the threshold.
  const RgbaImage* shot = Shot(0);
  ASSERT_NE(shot, nullptr);
  for (const ExpectedRun& run : {kFirstRuns[0], kFirstRuns[2]}) {
    EXPECT_LT(CompareRun(*shot, run, 1.05).similarity, kMinSimilarity / 2) << run.text;
  }
}

TEST_F(TextInRuffle, RunsKeepTheirColours) {
  const RgbaImage* shot = Shot(0);
  ASSERT_NE(shot, nullptr);
  for (const ExpectedRun& run : kFirstRuns) {
    // The pixel with the most ink inside the run's first glyph cell.
    int bestInk = -1;
    const uint8_t* best = nullptr;
    const int x0 = run.x / 20, y1 = run.y / 20;
    for (int y = y1 - run.fontSize; y < y1; ++y) {
      for (int x = x0; x < x0 + run.fontSize; ++x) {
        const uint8_t* p = &shot->rgba[(static_cast<size_t>(y) * shot->width + x) * 4];
        const int ink = 765 - p[0] - p[1] - p[2];
        if (ink > bestInk) bestInk = ink, best = p;
      }
    }
    ASSERT_NE(best, nullptr);
    EXPECT_NEAR(best[0], run.r, 40) << run.text;
    EXPECT_NEAR(best[1], run.g, 40) << run.text;
    EXPECT_NEAR(best[2], run.b, 40) << run.text;
  }
}

TEST_F(TextInRuffle, UnderlineRunsUnderTheWholeText) {
  const RgbaImage* shot = Shot(0);
  ASSERT_NE(shot, nullptr);
  const BarInk bar = UnderlineInk(*shot, kFirstRuns[3]);
  EXPECT_GE(bar.along, 0.95);
  EXPECT_LE(bar.past, 0.05);
  // A run without underline has no bar.
  EXPECT_LE(UnderlineInk(*shot, kFirstRuns[0]).along, 0.3);
}

TEST_F(TextInRuffle, SecondMovieOfTheProcessDrawsFromTheSharedCache) {
  const RgbaImage* shot = Shot(1);
  ASSERT_NE(shot, nullptr);
  for (const ExpectedRun& run : kSecondRuns) ExpectLegible(*shot, run);
}

}  // namespace
}  // namespace rendivex::testing
