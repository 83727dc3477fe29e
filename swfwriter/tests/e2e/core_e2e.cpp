// Movies written by the core are played in Ruffle: nested sprites, rotation,
// colour transforms and animations render the expected pixels at chosen
// frames; the player functions exist and work from timeline scripts; a CWS and
// an FWS movie render the same; a sprite without records shows; a holder is
// stopped whatever its name; Ruffle reports nothing about any of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"

using namespace rendivex;

namespace {

constexpr int kTwips = 20;

// A solid rectangle of w x h pixels placed at (x, y) pixels in the open sprite.
void AddRect(ConversionModule& m, const std::string& name, SwfColor color, int w, int h, int x,
             int y, int depth) {
  ShapeWithStyle s;
  s.fillStyles.Add(SolidFillStyle(color));
  StyleChangeRecord start(0, 0);
  start.SetFillStyle1(1);
  s.shape.AddStyleChange(start);
  const auto W = static_cast<int16_t>(w * kTwips), H = static_cast<int16_t>(h * kTwips);
  s.shape.AddStraightEdge({W, 0});
  s.shape.AddStraightEdge({0, H});
  s.shape.AddStraightEdge({static_cast<int16_t>(-W), 0});
  s.shape.AddStraightEdge({0, static_cast<int16_t>(-H)});
  DefineShape tag(s);
  tag.Write(m.Builder().Body());
  m.Builder().PlaceInOpenSprite(name, tag.characterId, {x * kTwips, y * kTwips, depth, 0.0});
}

const SwfColor kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);
const e2e::Rgba kWhite{255, 255, 255, 255}, kRedPx{255, 0, 0, 255}, kGreenPx{0, 255, 0, 255},
    kBluePx{0, 0, 255, 255};

// Sprites of every kind, frozen at frame 10 by playerStop().
std::string WriteScene(const std::string& path, bool compress) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 400 * kTwips, 200 * kTwips, 24, compress), S_OK);
  // Box moves from x 0 to 200 px over frames 0 ... 20: 100 px at frame 10.
  m.BeginSprite("Box", 0, 20 * kTwips, 40 * kTwips, 40 * kTwips, 1, 0);
  AddRect(m, "BoxFill", kRed, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("Box", kPropX, 0, 200 * kTwips, 0, 20, 0);
  // Two levels of nesting: Outer at (200, 50), Inner at (20, 20) inside it.
  m.BeginSprite("Outer", 200 * kTwips, 50 * kTwips, 100 * kTwips, 100 * kTwips, 2, 0);
  m.BeginSprite("Inner", 20 * kTwips, 20 * kTwips, 0, 0, 1, 0);
  AddRect(m, "InnerFill", kGreen, 20, 20, 0, 0, 1);
  m.EndSprite();
  m.EndSprite();
  m.Animate("Outer", kPropX, 0, 0, 0, 1, 1);
  // A nested sprite turned by 90 degrees: the 40 x 10 bar stands upright above (300, 150).
  m.BeginSprite("Turned", 300 * kTwips, 150 * kTwips, 10 * kTwips, 40 * kTwips, 3, 0);
  m.BeginSprite("Bar", 0, 0, 0, 0, 1, 90);
  AddRect(m, "BarFill", kBlue, 40, 10, 0, 0, 1);
  m.EndSprite();
  m.EndSprite();
  m.Animate("Turned", kPropX, 0, 0, 0, 1, 1);
  // Colour transforms: red added to a blue square, a red square at half alpha.
  m.BeginSprite("Tint", 20 * kTwips, 120 * kTwips, 40 * kTwips, 40 * kTwips, 4, 0);
  AddRect(m, "TintFill", kBlue, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("Tint", kPropRed, 255, 255, 0, 1, 0);
  m.BeginSprite("Half", 100 * kTwips, 120 * kTwips, 40 * kTwips, 40 * kTwips, 5, 0);
  AddRect(m, "HalfFill", kRed, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("Half", kPropAlpha, 128, 128, 0, 1, 0);
  // Scale X from 100 % to 200 % over frames 0 ... 10.
  m.BeginSprite("Big", 200 * kTwips, 130 * kTwips, 10 * kTwips, 10 * kTwips, 6, 0);
  AddRect(m, "BigFill", kGreen, 10, 10, 0, 0, 1);
  m.EndSprite();
  m.Animate("Big", kPropScaleX, 255, 510, 0, 10, 0);
  m.AddTimelineScript(10,
                      "trace(typeof(spriteStop)); trace(typeof(playerStop)); "
                      "trace(typeof(playerSeek)); playerStop(); fscommand(\"snap\", \"f10\");");
  m.AddTimelineScript(11, "trace(\"after stop\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// An effect sprite sent by playerSeek(16, false) from frame 1: frame numbers of
// playerSeek count from 1, so the root lands on frame 15 (counted from 0).
std::string WriteSeek(const std::string& path) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 400 * kTwips, 200 * kTwips, 24, 1), S_OK);
  m.BeginSprite("Slider", 0, 40 * kTwips, 40 * kTwips, 40 * kTwips, 1, 0);
  AddRect(m, "SliderFill", kRed, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("Slider", kPropX, 0, 200 * kTwips, 0, 20, 0);
  m.AddEffect("Slider", 2, 0, 0, 20, 0, 0);  // shown through its holder
  m.AddTimelineScript(1, "playerSeek(16, false);");
  m.AddTimelineScript(15, "trace(\"at 15\"); fscommand(\"snap\", \"seek\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// An effect sprite whose name is no identifier, stopped by playerStop().
std::string WriteOddName(const std::string& path) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 400 * kTwips, 200 * kTwips, 24, 0), S_OK);
  m.BeginSprite("my box!", 0, 40 * kTwips, 40 * kTwips, 40 * kTwips, 1, 0);
  AddRect(m, "Fill", kRed, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("my box!", kPropX, 0, 200 * kTwips, 0, 20, 0);
  m.AddEffect("my box!", 2, 0, 0, 20, 0, 0);
  m.AddTimelineScript(5, "playerStop(); fscommand(\"snap\", \"odd\");");
  m.AddTimelineScript(8, "trace(\"odd still playing\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// A holder whose name starts like an escape ("\t"): stopped at frame 12, it
// must stand still while the root plays on. Its frame is traced at 14 and 20.
std::string WriteTwice(const std::string& path) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 400 * kTwips, 200 * kTwips, 24, 0), S_OK);
  m.BeginSprite("twice", 0, 40 * kTwips, 40 * kTwips, 40 * kTwips, 1, 0);
  AddRect(m, "Fill", kRed, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.Animate("twice", kPropX, 0, 200 * kTwips, 0, 10, 0);
  m.AddEffect("twice", 2, 0, 0, 10, 0, 0);
  m.AddTimelineScript(14, "trace(twice._currentframe);");
  m.AddTimelineScript(20, "trace(twice._currentframe); playerStop(); fscommand(\"snap\", \"twice\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// A sprite without records: placed once at frame 0, it shows from then on.
std::string WriteStill(const std::string& path) {
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 400 * kTwips, 200 * kTwips, 24, 0), S_OK);
  m.BeginSprite("Still", 100 * kTwips, 60 * kTwips, 40 * kTwips, 40 * kTwips, 1, 0);
  AddRect(m, "StillFill", kBlue, 40, 40, 0, 0, 1);
  m.EndSprite();
  m.AddTimelineScript(3, "playerStop(); fscommand(\"snap\", \"still\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

class CoreMovies : public ::testing::Test {
 protected:
  enum { kScene, kSceneCompressed, kSeek, kOdd, kTwice, kStill, kCount };

  static void SetUpTestSuite() {
    if (!e2e::Available(&skip_)) return;
    ByteStream probe;
    if (!CompileActionScript(5, "stop();", probe)) {
      skip_ = "the ActionScript compiler cannot compile \"stop();\" yet";
      return;
    }
    const std::string dir = e2e::ScratchDir();
    std::vector<e2e::Movie> movies(kCount);
    // Each movie ends its run with its snap; the seconds are only the limit.
    movies[kScene] = {WriteScene(dir + "/scene.swf", false), 10, {}, {}, "snap"};
    movies[kSceneCompressed] = {WriteScene(dir + "/scene-cws.swf", true), 10, {}, {}, "snap"};
    movies[kSeek] = {WriteSeek(dir + "/seek.swf"), 10, {}, {}, "snap"};
    movies[kOdd] = {WriteOddName(dir + "/odd.swf"), 3.2, {3.0}, {}, ""};
    movies[kTwice] = {WriteTwice(dir + "/twice.swf"), 10, {}, {}, "snap"};
    movies[kStill] = {WriteStill(dir + "/still.swf"), 10, {}, {}, "snap"};
    results_ = e2e::Run(movies);
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }
  static const std::string& Snap(int movie, const std::string& name) {
    static const std::string none;
    const auto& snaps = results_[movie].snaps;
    auto it = snaps.find(name);
    return it == snaps.end() ? none : it->second;
  }

  static inline std::string skip_;
  static inline std::vector<e2e::Result> results_;
};

::testing::AssertionResult PixelIs(const std::string& png, int x, int y, e2e::Rgba want,
                                   int tolerance = 12) {
  const e2e::Rgba got = e2e::PixelAt(png, x, y);
  if (e2e::Near(got, want, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g) << ","
         << int(got.b) << "," << int(got.a) << ", want " << int(want.r) << "," << int(want.g)
         << "," << int(want.b);
}

}  // namespace

// Movies are version 5 also when compressed, as the player shell expects (a
// later version would change how scripts treat names); Ruffle notes that
// compression came with version 6, which is the one remark allowed.
bool Expected(const std::string& line) {
  return line.find("zlib compressed SWF is version 5") != std::string::npos;
}

TEST_F(CoreMovies, EveryMovieLoadsWithoutComplaint) {
  ASSERT_EQ(results_.size(), static_cast<size_t>(kCount));
  for (const auto& r : results_) {
    EXPECT_TRUE(r.loaded) << r.error;
    for (const auto& line : r.log) {
      if (!Expected(line)) ADD_FAILURE() << "Ruffle: " << line;
    }
  }
}

TEST_F(CoreMovies, SceneRendersAtFrameTen) {
  const std::string& png = Snap(kScene, "f10");
  ASSERT_FALSE(png.empty()) << "no snap at frame 10";
  // Box at x 100 ... 140.
  EXPECT_TRUE(PixelIs(png, 120, 40, kRedPx));
  EXPECT_TRUE(PixelIs(png, 95, 40, kWhite));
  EXPECT_TRUE(PixelIs(png, 145, 40, kWhite));
  // Inner square at (220, 70) ... (240, 90).
  EXPECT_TRUE(PixelIs(png, 230, 80, kGreenPx));
  EXPECT_TRUE(PixelIs(png, 215, 80, kWhite));
  // The turned bar covers x 300 ... 310, y 110 ... 150.
  EXPECT_TRUE(PixelIs(png, 305, 130, kBluePx));
  EXPECT_TRUE(PixelIs(png, 305, 155, kWhite));
  EXPECT_TRUE(PixelIs(png, 320, 130, kWhite));
  // Red added to blue: magenta; red at half alpha over white: pink.
  EXPECT_TRUE(PixelIs(png, 40, 140, {255, 0, 255, 255}));
  EXPECT_TRUE(PixelIs(png, 120, 140, {255, 128, 128, 255}, 16));
  // Scaled to 200 %: x 200 ... 220.
  EXPECT_TRUE(PixelIs(png, 215, 135, kGreenPx));
  EXPECT_TRUE(PixelIs(png, 225, 135, kWhite));
}

TEST_F(CoreMovies, PlayerFunctionsExistAndStopTheMovie) {
  const auto& traces = results_[kScene].traces;
  EXPECT_EQ(traces, (std::vector<std::string>{"function", "function", "function"}));
}

TEST_F(CoreMovies, CompressedAndPlainMoviesRenderTheSame) {
  const std::string& plain = Snap(kScene, "f10");
  const std::string& packed = Snap(kSceneCompressed, "f10");
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(packed.empty());
  EXPECT_EQ(results_[kScene].traces, results_[kSceneCompressed].traces);
  for (int y = 5; y < 200; y += 10) {
    for (int x = 5; x < 400; x += 10) {
      const auto a = e2e::PixelAt(plain, x, y), b = e2e::PixelAt(packed, x, y);
      ASSERT_TRUE(e2e::Near(a, b, 2)) << "differs at " << x << "," << y;
    }
  }
}

TEST_F(CoreMovies, PlayerSeekSendsHoldersAndTheRoot) {
  const auto& r = results_[kSeek];
  EXPECT_EQ(r.traces, std::vector<std::string>{"at 15"});
  const std::string& png = Snap(kSeek, "seek");
  ASSERT_FALSE(png.empty()) << "frame 15 was not reached";
  // The holder stands at its 16th frame, which shows main-timeline frame 14: x 140 ... 180.
  EXPECT_TRUE(PixelIs(png, 160, 60, kRedPx));
  EXPECT_TRUE(PixelIs(png, 130, 60, kWhite));
  EXPECT_TRUE(PixelIs(png, 190, 60, kWhite));
}

TEST_F(CoreMovies, NameThatIsNoIdentifierStillStops) {
  const auto& r = results_[kOdd];
  EXPECT_TRUE(r.traces.empty()) << r.traces.front();
  const std::string& snap = Snap(kOdd, "odd");
  ASSERT_FALSE(snap.empty());
  ASSERT_EQ(r.screenshots.size(), 1u);
  bool seen = false;
  for (int x = 0; x < 400; x += 4) {
    const auto a = e2e::PixelAt(snap, x, 60);
    seen = seen || e2e::Near(a, kRedPx, 12);
    EXPECT_TRUE(e2e::Near(a, e2e::PixelAt(r.screenshots[0], x, 60), 2)) << "moved at x " << x;
  }
  EXPECT_TRUE(seen) << "the sprite is not on the stage";
}

TEST_F(CoreMovies, HolderNamedLikeAnEscapeStops) {
  const auto& r = results_[kTwice];
  ASSERT_EQ(r.traces.size(), 2u) << "the movie did not reach frame 20";
  EXPECT_EQ(r.traces[0], r.traces[1]) << "the holder played on after its stop";
  EXPECT_NE(r.traces[0], "undefined");
  // Stopped where X reached its end, 200 px.
  const std::string& png = Snap(kTwice, "twice");
  ASSERT_FALSE(png.empty());
  EXPECT_TRUE(PixelIs(png, 220, 60, kRedPx));
  EXPECT_TRUE(PixelIs(png, 20, 60, kWhite));
}

TEST_F(CoreMovies, SpriteWithoutRecordsShows) {
  const std::string& png = Snap(kStill, "still");
  ASSERT_FALSE(png.empty()) << "frame 3 was not reached";
  EXPECT_TRUE(PixelIs(png, 120, 80, kBluePx));
  EXPECT_TRUE(PixelIs(png, 95, 80, kWhite));
}
