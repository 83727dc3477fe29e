// The text-layout fixture decks (fixtures/text: autofit, letter spacing and
// wrap, bullet levels, bold and italic numbered items, capitals, CJK text,
// turned text, line pitch, mixed sizes and spacing, line breaks, the Calibri
// and Cambria faces, table rows, style colours on a dark master, symbol
// bullets with numbering, outlined and gradient letters) published and played
// in Ruffle, each slide's last frame compared with LibreOffice Impress's
// picture of the same slide (normalised RMSE over the stage). Every figure is
// printed; a slide further from LibreOffice's picture than its ceiling fails.
// Skips, saying why, where LibreOffice or pdftoppm is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "engine/publish/tests/publish_world.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"
#include "tests/e2e/office/office_render.h"

namespace tsy::publish_tests {
namespace {

// The player's stage: a 720 x 540 point slide at 0.8 pixels per point.
constexpr int kWidth = 576, kHeight = 432;

struct Fixture {
  const char* deck;
  // Per slide: the most the published slide may differ from LibreOffice's.
  std::vector<double> ceilings;
};

// Measured against LibreOffice 7.4 with the Liberation and WenQuanYi faces
// (a dense slide of text differs by 0.1 or more for a pixel's shift of its
// lines alone). Each ceiling is the figure the slide reaches plus 0.01, below
// the figure it had while the matter it shows was read or drawn wrongly
// (shrink ignored 0.280, letter spacing 0.171, bullet levels 0.148, numbered
// items' margins 0.149, capitals 0.233, CJK boxes 0.148, turned text 0.136);
// the spacing, bullets and numbered decks also below the figures they had
// while lines were spaced by the faces' metrics (0.14, 0.133, 0.117). The
// decks in Calibri and Cambria are measured with Carlito and Caladea
// installed; their ceilings lie below the figures they had without those
// faces and while a line was as tall as its paragraph's end mark (runs
// under a larger list style 0.246, mixed sizes 0.119, Calibri and Cambria
// 0.173, table rows 0.162), lines broke only at blanks (0.205; LibreOffice
// fits the shrunk box its own way), lt1 went through the colour map (0.301)
// and Wingdings bullets showed letters (0.107).
const std::vector<Fixture> kFixtures = {
    {"autofit", {0.227}}, {"spacing", {0.097}}, {"bullets", {0.087}},  {"numbered", {0.080}},
    {"caps", {0.184}},    {"cjk", {0.120}},     {"rotation", {0.124}}, {"pitch", {0.111}},
    {"mixed", {0.109}},   {"breaks", {0.204}},  {"fonts", {0.172}},    {"tables", {0.149}},
    {"colours", {0.111}}, {"symbols", {0.100}},
};

struct Published {
  fs::path folder;
  std::vector<fs::path> exports;  // Slide.Export of each slide at the stage size
  std::string failure;
};

class TextAgainstOffice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why) || !e2e::OfficeAvailable(&why)) return;
    const fs::path source = fs::path(PLX_SOURCE_DIR) / "engine/publish/tests/fixtures/text";
    std::vector<std::string> decks;
    std::vector<e2e::Movie> movies;
    for (const Fixture& f : kFixtures) {
      auto& w = *worlds.emplace_back(std::make_unique<PublishWorld>());
      const fs::path deck = w.root.path() / (std::string(f.deck) + ".pptx");
      fs::copy_file(source / (std::string(f.deck) + ".pptx"), deck);
      decks.push_back(deck.string());
      w.deck = w.app->PresentationsOpen(deck);
      w.Set("PublishTitle", f.deck);
      // Each slide is pictured when it finishes: a second, not the default five.
      w.Set("Silent duration", "1");
      Published p;
      const ConversionOutcome& o = w.Publish();
      p.failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
      p.folder = w.root.path() / "out" / f.deck;
      for (int i = 1; i <= w.deck->Slides().Count(); ++i) {
        const fs::path file = fs::path(e2e::ScratchDir()) /
                              (std::string(f.deck) + "-model" + std::to_string(i) + ".png");
        w.deck->Slides()(i)->Export(file, "PNG", kWidth, kHeight);
        p.exports.push_back(file);
      }
      published.push_back(p);
      e2e::Movie m;
      m.swfPath = (p.folder / "player" / "player.swf").string();
      m.siteRoot = p.folder.string();
      m.runSeconds = 30;
      // One slide a deck: the run ends once that slide's picture is taken.
      m.finishOn = "snap";
      m.snapOn = "tsySlideFinished";
      m.flashVars = "tsyHold=60&tsyView=3";  // the slide alone fills the stage
      movies.push_back(m);
    }
    // LibreOffice draws the decks while Ruffle plays them.
    std::thread draw(
        [&] { office = e2e::RenderSlides(decks, e2e::ScratchDir() + "/office", kWidth, kHeight); });
    results = e2e::Run(movies);
    draw.join();
  }
  static void TearDownTestSuite() { worlds.clear(); }
  void SetUp() override {
    if (!why.empty()) GTEST_SKIP() << why;
  }

  static inline std::string why;
  static inline std::vector<std::unique_ptr<PublishWorld>> worlds;
  static inline std::vector<Published> published;
  static inline std::vector<e2e::Result> results;
  static inline e2e::OfficeRender office;
};

TEST_F(TextAgainstOffice, PublishedSlidesComeCloseToLibreOfficesPictures) {
  for (std::size_t d = 0; d < kFixtures.size(); ++d) {
    const Fixture& f = kFixtures[d];
    SCOPED_TRACE(f.deck);
    ASSERT_TRUE(published[d].failure.empty()) << published[d].failure;
    ASSERT_TRUE(results[d].loaded) << results[d].error;
    EXPECT_TRUE(e2e::Complaints(results[d]).empty())
        << ::testing::PrintToString(e2e::Complaints(results[d]));
    ASSERT_EQ(office.slides[d].size(), f.ceilings.size()) << office.error;
    for (std::size_t s = 0; s < f.ceilings.size(); ++s) {
      const auto snap = results[d].snaps.find(std::to_string(s + 1));
      ASSERT_NE(snap, results[d].snaps.end())
          << "slide " << s + 1 << ::testing::PrintToString(results[d].traces)
          << ::testing::PrintToString(results[d].log);
      const double movie = e2e::NormalisedRmse(snap->second, office.slides[d][s]);
      const double model =
          e2e::NormalisedRmse(published[d].exports[s].string(), office.slides[d][s]);
      std::printf("%s slide %zu: published against LibreOffice %.4f (model %.4f)\n", f.deck, s + 1,
                  movie, model);
      EXPECT_GE(movie, 0) << snap->second;
      EXPECT_LE(movie, f.ceilings[s]) << snap->second << " against " << office.slides[d][s];
    }
  }
}

}  // namespace
}  // namespace tsy::publish_tests
