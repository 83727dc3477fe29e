// The slide fixture decks (fixtures/slides: text layout and shrink, charts,
// objects and tables, pictures, freeforms and preset shapes with arrows and
// ribbons, more chart kinds with 3-D and a secondary axis) published and
// played in Ruffle, every slide's last frame compared with LibreOffice
// Impress's picture of the same slide (normalised RMSE over the stage).
// Every figure is printed with the count of slides within 0.10; a slide
// further from LibreOffice's picture than its ceiling fails. PLX_SLIDE_DECKS
// names a folder of other decks to measure the same way (figures only, no
// ceilings). Skips, saying why, where LibreOffice or pdftoppm is not
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/publish/tests/publish_world.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"
#include "tests/e2e/office/office_render.h"

namespace tsy::publish_tests {
namespace {

// The player's stage: a 720 x 540 point slide at 0.8 pixels per point.
constexpr int kWidth = 576, kHeight = 432;
constexpr double kClose = 0.10;

struct Fixture {
  std::string deck;  // a .pptx path
  // Per slide: the most the published slide may differ from LibreOffice's
  // (empty: figures only).
  std::vector<double> ceilings;
  // Every warning the publish gives, as "slide: object: text" (checked only
  // with ceilings).
  std::vector<std::string> warnings;
};

// Measured against LibreOffice 7.4 with the Liberation faces. Each ceiling is the figure the slide
// reaches plus about 0.01, below the figure it had while the matter it shows was laid out or drawn
// wrongly (in brackets): lines and paragraph spacing by the faces' metrics, text that asks to
// shrink shown at full size (text 0.204, 0.131, 0.250, 0.171); the percent axis to 120 %, 3-D bars
// drawn flat, long category names left out, grey chart text (charts slides 2, 3, 5, 6: 0.171,
// 0.200, 0.124, 0.163); an object whose preview is in the legacy drawing drawn empty, the table
// header's text black, recoloured pictures in their own colours, textures at the wrong scale
// (objects 0.253, 0.089, 0.213, 0.315); PDF and TIFF pictures left out (pictures 0.362), pictures
// in their own colours whatever their brightness, contrast or black-and-white threshold (pictures
// 4: 0.163); open and guide-formula freeforms drawn empty, arrows as boxes and a sun as a disc, an
// alternate-content picture drawn empty, pattern fills solid (shapes 0.230, 0.210, 0.257, 0.301),
// U-turn and curved arrows, straight and curved ribbons and arrow callouts as boxes (shapes 5:
// 0.241); pies not exploded and lines not smoothed, a radar's outer ring at its largest value and
// 3-D bars without walls, a chart style's shades as the accents (chartkinds slides 2, 3, 4: 0.163,
// 0.145, 0.180); a 3-D pie and a 3-D line drawn flat, a line on a secondary axis drawn on the
// primary (chartkinds 5: 0.196); pale gridlines whatever the chart says, no value axis line, a
// 14-point title where the chart gives none and the plot run to the frame's edge (charts 0.083,
// 0.121, 0.172, 0.126, 0.124, 0.150; chartkinds 0.133, 0.140, 0.142, 0.109, 0.148). The radar and the bubbles (charts slides 1 and 4) come no closer
// by this measure than the empty frame and the points they were (LO draws a small radar, and its
// bubbles and plot differ in size): their tests are the model's.
std::vector<Fixture> Fixtures() {
  const fs::path dir = fs::path(PLX_SOURCE_DIR) / "engine/publish/tests/fixtures/slides";
  std::vector<Fixture> list = {
      {(dir / "text.pptx").string(), {0.121, 0.107, 0.183, 0.112}, {}},
      {(dir / "charts.pptx").string(), {0.089, 0.112, 0.169, 0.136, 0.136, 0.143}, {}},
      {(dir / "objects.pptx").string(), {0.061, 0.085, 0.070, 0.106}, {}},
      {(dir / "shapes.pptx").string(), {0.065, 0.082, 0.109, 0.233, 0.095}, {}},
      {(dir / "chartkinds.pptx").string(), {0.118, 0.144, 0.152, 0.105, 0.159}, {}},
      {(dir / "pictures.pptx").string(),
       {0.079, 0.060, 0.046, 0.077},
       {"3: : transition \"vortex\" shown as the nearest the model has, \"Dissolve\"",
        "3: Linked picture 2: linked picture \"missing-photo.png\" drawn empty: the deck keeps "
        "only its name",
        "3: Empty picture 3: picture drawn empty: its part \"ppt/media/empty.png\" holds no data"}},
  };
  if (const char* more = std::getenv("PLX_SLIDE_DECKS")) {
    list.clear();
    std::vector<fs::path> decks;
    for (const auto& e : fs::directory_iterator(more))
      if (e.path().extension() == ".pptx") decks.push_back(e.path());
    std::sort(decks.begin(), decks.end());
    for (const auto& d : decks) list.push_back({d.string(), {}, {}});
  }
  return list;
}

struct Published {
  std::string name;
  int slides = 0;
  std::vector<fs::path> exports;  // Slide.Export of each slide at the stage size
  std::vector<PublishWarning> warnings;
  std::string failure;
};

class SlidesAgainstOffice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why) || !e2e::OfficeAvailable(&why)) return;
    fixtures = Fixtures();
    std::vector<std::string> decks;
    std::vector<e2e::Movie> movies;
    for (const Fixture& f : fixtures) {
      auto& w = *worlds.emplace_back(std::make_unique<PublishWorld>());
      Published p;
      p.name = fs::path(f.deck).stem().string();
      const fs::path deck = w.root.path() / fs::path(f.deck).filename();
      fs::copy_file(f.deck, deck);
      decks.push_back(deck.string());
      w.deck = w.app->PresentationsOpen(deck);
      w.Set("PublishTitle", p.name);
      // Each slide is pictured when it finishes: a second, not the default five.
      w.Set("Silent duration", "1");
      w.args.PublishTitle = p.name;
      p.slides = w.deck->Slides().Count();
      // Slide pictures first: the publish changes the deck's text as it goes.
      for (int i = 1; i <= p.slides; ++i) {
        const fs::path file =
            fs::path(e2e::ScratchDir()) / (p.name + "-model" + std::to_string(i) + ".png");
        w.deck->Slides()(i)->Export(file, "PNG", kWidth, kHeight);
        p.exports.push_back(file);
      }
      const ConversionOutcome& o = w.Publish();
      p.failure = o.completed ? "" : o.failure.empty() ? "not completed" : o.failure;
      p.warnings = o.warnings;
      const fs::path folder = w.root.path() / "out" / p.name;
      published.push_back(p);
      e2e::Movie m;
      m.swfPath = (folder / "player" / "player.swf").string();
      m.siteRoot = folder.string();
      m.runSeconds = 20 + 10 * p.slides;
      m.finishOn = "tsyPresentationEnd";
      m.snapOn = "tsySlideFinished";
      m.flashVars = "tsyHold=24&tsyView=3";  // each slide alone fills the stage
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
  static inline std::vector<Fixture> fixtures;
  static inline std::vector<std::unique_ptr<PublishWorld>> worlds;
  static inline std::vector<Published> published;
  static inline std::vector<e2e::Result> results;
  static inline e2e::OfficeRender office;
};

TEST_F(SlidesAgainstOffice, PublishedSlidesComeCloseToLibreOfficesPictures) {
  int slides = 0, close = 0;
  for (std::size_t d = 0; d < fixtures.size(); ++d) {
    const Fixture& f = fixtures[d];
    const Published& p = published[d];
    SCOPED_TRACE(p.name);
    ASSERT_TRUE(p.failure.empty()) << p.failure;
    ASSERT_TRUE(results[d].loaded) << results[d].error;
    EXPECT_TRUE(e2e::Complaints(results[d]).empty())
        << ::testing::PrintToString(e2e::Complaints(results[d]));
    ASSERT_EQ(office.slides[d].size(), static_cast<std::size_t>(p.slides)) << office.error;
    if (!f.ceilings.empty()) {
      ASSERT_EQ(f.ceilings.size(), static_cast<std::size_t>(p.slides));
    }
    std::vector<std::string> warnings;
    for (const PublishWarning& w : p.warnings) {
      std::printf("%s slide %ld: warning %s: %s\n", p.name.c_str(), w.slide, w.object.c_str(),
                  w.text.c_str());
      warnings.push_back(std::to_string(w.slide) + ": " + w.object + ": " + w.text);
    }
    if (!f.ceilings.empty()) {
      EXPECT_EQ(warnings, f.warnings);
    }
    for (int s = 0; s < p.slides; ++s) {
      const auto snap = results[d].snaps.find(std::to_string(s + 1));
      ASSERT_NE(snap, results[d].snaps.end())
          << "slide " << s + 1 << ::testing::PrintToString(results[d].traces)
          << ::testing::PrintToString(results[d].log);
      const double movie = e2e::NormalisedRmse(snap->second, office.slides[d][s]);
      const double model = e2e::NormalisedRmse(p.exports[s].string(), office.slides[d][s]);
      std::printf("%s slide %d: published against LibreOffice %.4f (model %.4f) %s %s\n",
                  p.name.c_str(), s + 1, movie, model, snap->second.c_str(),
                  office.slides[d][s].c_str());
      ++slides;
      close += movie >= 0 && movie <= kClose ? 1 : 0;
      EXPECT_GE(movie, 0) << snap->second;
      if (!f.ceilings.empty()) {
        EXPECT_LE(movie, f.ceilings[s]) << snap->second << " against " << office.slides[d][s];
      }
    }
  }
  std::printf("%d of %d slides within %.2f of LibreOffice's pictures\n", close, slides, kClose);
}

}  // namespace
}  // namespace tsy::publish_tests
