// The builders as the slide movie loop's shape neighbour: every shape of a
// deck becomes its sprites in the slide's movie, the animation steps play on
// the sprites the builders named, and the presentation and the temporary
// folder are left as they were.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/slide_timing_core.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/sprites/tests/sprite_doubles.h"
#include "engine/sprites/text_bookkeeping.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::Not;

// The slide movie core's timing and animation lists, with the doubles'
// master items and presenters.
class CoreTimings final : public SlideTimingCore {
 public:
  CoreTimings(PresentationExport& exporter, SlideTimingAndMasters& doubles)
      : SlideTimingCore(exporter), doubles_(doubles) {}
  MasterItems CopyMasterHeadersFooters(ppt::Presentation& p, ppt::Slide& slide) override {
    return doubles_.CopyMasterHeadersFooters(p, slide);
  }
  std::optional<PresenterRecord> FindPresenter(std::string_view guid) override {
    return doubles_.FindPresenter(guid);
  }
  void PublishPresenterInfo(PublishState& state, std::string_view guid) override {
    doubles_.PublishPresenterInfo(state, guid);
  }
  void CreateSlideBGJPEG(ppt::Slide& slide, const fs::path& file) override {
    doubles_.CreateSlideBGJPEG(slide, file);
  }

 private:
  SlideTimingAndMasters& doubles_;
};

// A publish through the loop with the sprite builders (the text's
// bookkeeping) and the slide movie core's own timing.
struct Publish {
  explicit Publish(const std::string& version) { w.app->SetVersion(version); }
  void Run() {
    const std::set<fs::path> before = TempFiles();
    snapshot = testing::ModelSnapshot(*w.presentation);
    CreateSWF(w.state, {core, builders, w.text, w.effects, w.exporter}, {});
    for (const fs::path& f : TempFiles())
      if (!before.count(f)) stray.push_back(f);
  }
  // The files in the run's temporary folder (the publish's staging folder
  // lies there too).
  static std::set<fs::path> TempFiles() {
    std::set<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(plx::RunTempDir(), ec))
      if (e.is_regular_file(ec)) out.insert(e.path());
    return out;
  }
  std::vector<std::string> Calls(const std::string& prefix, long slide) const {
    std::vector<std::string> out;
    for (const auto& c : w.MovieCalls(slide))
      if (c.starts_with(prefix)) out.push_back(c);
    return out;
  }

  testing::LoopWorld w;
  TextBookkeeping text;
  CoreTimings core{w.exporter, w.core};
  SpriteBuilders builders{text, core};
  std::string snapshot;
  std::vector<fs::path> stray;
};

TEST(SpriteBuildersInTheLoop, TwoShapesOfOneNameAnimateTheirOwnSprites) {
  Publish p("11.0");
  auto deck = ppt::PresentationBuilder(*p.w.app)
                  .Slide()
                  .Rect(100, 100, 100, 50)
                  .Name("Box")
                  .Rect(300, 100, 100, 50)
                  .Name("Box")
                  .Effect(ppt::msoAnimEffectAppear)
                  .Slide()
                  .Rect(0, 0, 50, 50)
                  .TextBox(60, 0, 80, 30, "In a group")
                  .Group(2)
                  .Rotation(15)
                  .Table(2, 3, 100, 200, 300, 100)
                  .Line(10, 400, 200, 450)
                  .Build();
  p.w.Use(deck);
  p.Run();
  ASSERT_TRUE(p.w.state.failures.empty()) << p.w.state.failures.front().reason;
  const auto begins = p.Calls("BeginSprite(", 1);
  EXPECT_THAT(begins, Contains(::testing::StartsWith("BeginSprite(Box, ")));
  EXPECT_THAT(begins, Contains(::testing::StartsWith("BeginSprite(Box_2, ")));
  // The second shape's entrance plays on its own sprite.
  EXPECT_THAT(p.w.log->calls, Contains(::testing::HasSubstr("ApplySpriteAnimation(Appear, Box_2,")));
  EXPECT_THAT(p.w.log->calls, Not(Contains(::testing::HasSubstr("ApplySpriteAnimation(Appear, Box,"))));
  // The group's and the table's pieces nest in their sprites on slide 2.
  EXPECT_EQ(p.Calls("BeginSprite(Item", 2).size(), 2u + 6u);
  EXPECT_EQ(p.Calls("BeginSprite(", 2).size(), p.Calls("EndSprite(", 2).size());
  EXPECT_EQ(testing::ModelSnapshot(*p.w.presentation), p.snapshot);
  EXPECT_TRUE(p.stray.empty()) << p.stray.front() << " of " << p.stray.size();
  EXPECT_TRUE(fs::exists(p.w.Movie(1)));
  EXPECT_TRUE(fs::exists(p.w.Movie(2)));
}

TEST(SpriteBuildersInTheLoop, AMergedTableBlockIsOnePiece) {
  Publish p("11.0");
  auto deck = ppt::PresentationBuilder(*p.w.app).Slide().Table(2, 3, 100, 200, 300, 100).Build();
  auto& table = deck->Slides()(1)->Shapes()(1)->Table();
  table.Merge(1, 1, 2, 2);  // four cells in one block
  table.Cell(1, 1)->TextFrame()->TextRange().SetText("Block");
  p.w.Use(deck);
  p.Run();
  ASSERT_TRUE(p.w.state.failures.empty()) << p.w.state.failures.front().reason;
  EXPECT_EQ(p.Calls("BeginSprite(Item", 1).size(), 3u);  // the block and the two cells beside it
}

TEST(SpriteBuildersInTheLoop, LegacyStepsNameTheSpritesTheyAnimate) {
  Publish p("9.0");
  auto deck = ppt::PresentationBuilder(*p.w.app)
                  .Slide()
                  .Rect(100, 100, 100, 50)
                  .Name("First")
                  .Rect(300, 100, 200, 100)
                  .Name("Second")
                  .Text("One\rTwo")
                  .Build();
  ppt::Slide& slide = *deck->Slides()(1);
  for (int k = 1; k <= 2; ++k) {
    ppt::AnimationSettings& a = slide.Shapes()(k)->AnimationSettings();
    a.Animate = true;
    a.AnimationOrder = k;
    a.EntryEffect = ppt::ppEffectAppear;
    a.TextLevelEffect = ppt::ppAnimateByFirstLevel;
  }
  // A shape without text builds when its background does.
  slide.Shapes()(1)->AnimationSettings().AnimateBackground = true;
  p.w.Use(deck);
  p.Run();
  ASSERT_TRUE(p.w.state.failures.empty()) << p.w.state.failures.front().reason;
  // First: its sprite Shape11. Second: its sprite Shape12 holds the picture,
  // its text sprite Shape13 the first paragraph, Shape14 the second.
  std::vector<std::string> played;
  for (const auto& c : p.w.log->calls)
    if (c.starts_with("ApplySpriteAnimation(")) played.push_back(c.substr(0, c.find(',', c.find(',') + 1)));
  EXPECT_EQ(played, (std::vector<std::string>{"ApplySpriteAnimation(Appear, Shape11",
                                               "ApplySpriteAnimation(Appear, Shape13",
                                               "ApplySpriteAnimation(Appear, Shape14"}));
  const auto begins = p.Calls("BeginSprite(", 1);
  for (const char* name : {"Shape11", "Shape12", "Shape13", "Shape14"})
    EXPECT_THAT(begins, Contains(::testing::StartsWith(std::string("BeginSprite(") + name + ",")));
  EXPECT_EQ(testing::ModelSnapshot(*p.w.presentation), p.snapshot);
  EXPECT_TRUE(p.stray.empty()) << p.stray.front() << " of " << p.stray.size();
}

}  // namespace
}  // namespace tsy
