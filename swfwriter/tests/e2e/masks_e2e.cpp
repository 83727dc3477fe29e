// Every mask effect played in Ruffle: Wipe, ShapeReveal, Strips, Split and
// Peek, each side, form and variant, as an entrance and as an exit. Every
// sprite is a red box of 100 x 60 pixels; one movie per effect stops itself
// partway through all of its effects and takes a frame-exact snap, in which a
// 5 x 5 grid of points on each box must show the sprite where the effect has
// revealed it and the white stage where its mask still hides it. Ruffle
// reports nothing about any of the movies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "swfwriter/conversion_module.h"
#include "swfwriter/tests/media_fixtures.h"
#include "tests/e2e/harness.h"

using namespace rendivex;
namespace fx = media_fixtures;

namespace {

constexpr int kTwips = 20;
constexpr int kBoxW = 100, kBoxH = 60;            // pixels
constexpr int kPitchX = 120, kPitchY = 80, kMargin = 20;
constexpr int kDuration = 20;                     // frames of every effect
constexpr int kSnapFrame = 22;                    // the main-timeline frame of the snap
constexpr int kProbeX[5] = {10, 30, 50, 70, 90};  // the grid, in pixels of the box
constexpr int kProbeY[5] = {6, 18, 30, 42, 54};

// One effect on one sprite and what the snap shows of it.
struct MaskCase {
  int param;
  bool exit;
  int into;  // frames of the effect behind it in the frame the snap shows (w - startFrame)
  // The grid, rows top to bottom with '/' between them: '#' the sprite shows,
  // '.' the mask hides it, '?' either (an outline passes close by).
  const char* picture;
};

struct EffectMovie {
  const char* name;
  int effectId;
  // The frames the sprite's holder runs behind the main timeline: one, and
  // two with the extra frame Wipe, Strips and Split give it on their first
  // placement of a new mask.
  int lag;
  std::vector<MaskCase> cases;
};

// The pictures follow from each effect's geometry at the step the snap shows.
const std::vector<EffectMovie>& Movies() {
  static const std::vector<EffectMovie> movies = {
      // The box-sized mask moves in from a side or corner; at step 8 of 20 the
      // entrance covers the 40 % of the box next to that side, the exit the 60 %.
      {"wipe", 1, 2, {
          {1, false, 7, "...../...../...../#####/#####"},  // from below
          {1, true, 7, "...../...../#####/#####/#####"},
          {2, false, 7, "#####/#####/...../...../....."},  // from above
          {2, true, 7, "#####/#####/#####/...../....."},
          {3, false, 7, "...##/...##/...##/...##/...##"},  // from the right
          {3, true, 7, "..###/..###/..###/..###/..###"},
          {4, false, 7, "##.../##.../##.../##.../##..."},  // from the left
          {4, true, 7, "###../###../###../###../###.."},
          {5, false, 7, "...../...../...../...##/...##"},  // from the lower right
          {5, true, 7, "...../...../..###/..###/..###"},
          {6, false, 7, "...../...../...../##.../##..."},  // from the lower left
          {6, true, 7, "...../...../###../###../###.."},
          {7, false, 7, "...##/...##/...../...../....."},  // from the upper right
          {7, true, 7, "..###/..###/..###/...../....."},
          {8, false, 7, "##.../##.../...../...../....."},  // from the upper left
          {8, true, 7, "###../###../###../...../....."},
      }},
      {"reveal", 3, 1, {
          // Box in: a border grows inward, ratio 0.4; the exit at 0.8.
          {0, false, 8, "#####/#...#/#...#/#...#/#####"},
          {0, true, 4, "#####/#####/##.##/#####/#####"},
          // Box out: a centred box of 0.25 of the sprite; the exit at 0.55.
          {1, false, 4, "...../...../..#../...../....."},
          {1, true, 8, "...../.###./.###./.###./....."},
          // Plus out: a plus sign 1.17 times the box; the exit the same size.
          {2, false, 6, ".###./#####/#####/#####/.###."},
          {2, true, 12, ".###./#####/#####/#####/.###."},
          // Circle out: a circle of radius 25 pixels, also in the exit.
          {3, false, 1, "..?../.?#?./.###./.?#?./..?.."},
          {3, true, 17, "..?../.?#?./.###./.?#?./..?.."},
          // Plus in: the corners around a shrinking plus, ratio 0.4; the exit at 0.9.
          {4, false, 8, "#...#/...../...../...../#...#"},
          {4, true, 2, "#####/#####/##.##/#####/#####"},
          // Circle in: the box around a shrinking circle, ratio 0.55; the exit at 0.85.
          {5, false, 11, "#?.?#/#...#/#...#/#...#/#?.?#"},
          {5, true, 3, "#####/##?##/##.##/##?##/#####"},
      }},
      // A mask with a slanted side slides along the box, 310 pixels from the
      // right or 210 from the left.
      {"strips", 4, 2, {
          {1, false, 15, ".?###/.?###/..?##/...##/...?#"},  // from the right, top corner ahead
          {1, true, 4, "?####/.####/.?###/..?##/..?##"},
          {2, false, 15, "...?#/...##/..?##/.?###/.?###"},  // from the right, bottom corner ahead
          {2, true, 4, "..?##/..?##/.?###/.####/?####"},
          {3, false, 11, "###../##?../#?.../#?.../?...."},  // from the left, top corner ahead
          {3, true, 5, "#####/####?/###?./###?./##?.."},
          {4, false, 11, "?..../#?.../#?.../##?../###.."},  // from the left, bottom corner ahead
          {4, true, 5, "##?../###?./###?./####?/#####"},
      }},
      {"split", 5, 2, {
          // A band opening from the horizontal centre line: 0.2 of the box; the exit 0.6.
          {1, false, 4, "...../...../#####/...../....."},
          {1, true, 8, "...../#####/#####/#####/....."},
          // Strips growing from the top and the bottom edge to meet: ratio 0.4; the exit 0.8.
          {2, false, 8, "#####/...../...../...../#####"},
          {2, true, 4, "#####/#####/...../#####/#####"},
          // A band opening from the vertical centre line: 0.2; the exit 0.6.
          {3, false, 4, "..#../..#../..#../..#../..#.."},
          {3, true, 8, ".###./.###./.###./.###./.###."},
          // Strips growing from the left and the right edge: ratio 0.4; the exit 0.8.
          {4, false, 8, "#...#/#...#/#...#/#...#/#...#"},
          {4, true, 4, "##.##/##.##/##.##/##.##/##.##"},
      }},
  };
  return movies;
}

std::string Scratch(const std::string& name) { return e2e::ScratchDir() + "/" + name; }

// Stage pixels of the top-left corner of box i: entrances and exits alternate
// down two rows.
int BoxX(size_t i) { return kMargin + static_cast<int>(i / 2) * kPitchX; }
int BoxY(size_t i) { return kMargin + static_cast<int>(i % 2) * kPitchY; }

void OpenStage(ConversionModule& m, const std::string& path, size_t boxes) {
  const int columns = static_cast<int>(boxes + 1) / 2;
  EXPECT_EQ(m.OpenSwf(path, (2 * kMargin + columns * kPitchX) * kTwips,
                      (2 * kMargin + 2 * kPitchY) * kTwips, 24, 0),
            S_OK);
}

// A red box sprite at (x, y) pixels; the picture overlaps the box by a pixel
// so that its smoothed border stays outside.
void AddBox(ConversionModule& m, const std::string& name, int x, int y, int depth) {
  m.BeginSprite(name, x * kTwips, y * kTwips, kBoxW * kTwips, kBoxH * kTwips, depth, 0);
  EXPECT_EQ(m.AddGraphic(name + "Pic", Scratch("red.png"), -kTwips, -kTwips, 1, kBoxW + 2,
                         kBoxH + 2, 0),
            S_OK);
  m.EndSprite();
}

void AddEffect(ConversionModule& m, const std::string& name, int id, int param, int start,
               int x, int y) {
  EXPECT_EQ(m.AddEffect(name, id, param, start, kDuration, (x + kBoxW / 2) * kTwips,
                        (y + kBoxH / 2) * kTwips),
            S_OK);
}

void AddSnap(ConversionModule& m) {
  m.AddTimelineScript(kSnapFrame, "playerStop(); fscommand(\"snap\", \"mid\");");
}

std::string WriteMovie(const EffectMovie& movie) {
  const std::string path = Scratch(std::string(movie.name) + ".swf");
  ConversionModule m;
  OpenStage(m, path, movie.cases.size());
  for (size_t i = 0; i < movie.cases.size(); ++i) {
    const MaskCase& c = movie.cases[i];
    const std::string name = "Box" + std::to_string(i);
    AddBox(m, name, BoxX(i), BoxY(i), static_cast<int>(i) + 1);
    const int start = kSnapFrame - movie.lag - c.into;
    AddEffect(m, name, c.exit ? -movie.effectId : movie.effectId, c.param, start, BoxX(i),
              BoxY(i));
  }
  AddSnap(m);
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// Peek clips the sprite to its box and a 250-twip margin while the sprite
// slides 60 pixels, into the box (entrance) or out of it (exit); a third
// sprite slides the same way through its holder without a mask. At the snap
// each has slid about halfway. The boxes stand in every other column, clear of
// each other's slide.
constexpr int kSlide = 60;
enum { kPeekIn, kPeekOut, kUnmasked, kPeekBoxes };
size_t PeekBox(int i) { return 4 * static_cast<size_t>(i); }

std::string WritePeek() {
  const std::string path = Scratch("peek.swf");
  ConversionModule m;
  OpenStage(m, path, PeekBox(kPeekBoxes - 1) + 1);
  const int into = 10, start = kSnapFrame - 1 - into;
  for (int i = 0; i < kPeekBoxes; ++i) {
    const std::string name = "Peek" + std::to_string(i);
    const int x = BoxX(PeekBox(i)), y = BoxY(PeekBox(i));
    AddBox(m, name, x, y, i + 1);
    AddEffect(m, name, i == kUnmasked ? 2 : i == kPeekOut ? -6 : 6, 1, start, x, y);
    const int from = i == kPeekOut ? x : x + kSlide, to = i == kPeekOut ? x + kSlide : x;
    EXPECT_EQ(m.Animate(name, kPropX, from * kTwips, to * kTwips, start, kDuration, 0), S_OK);
  }
  AddSnap(m);
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// Movies are version 5 also when compressed; Ruffle's note on that is the one
// remark allowed.
bool Expected(const std::string& line) {
  return line.find("zlib compressed SWF is version 5") != std::string::npos;
}

class MaskEffects : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&skip_)) return;
    fx::WritePng(Scratch("red.png"), fx::Solid(kBoxW, kBoxH, 255, 0, 0));
    // Each movie plays its full run, so that a snap still under way when the
    // movie asks to stop is collected; a screenshot near the end stands in
    // for a snap the browser did not deliver (the movie has long stopped).
    std::vector<e2e::Movie> movies;
    for (const EffectMovie& movie : Movies()) movies.push_back({WriteMovie(movie), 2.5, {2.3}, {}});
    movies.push_back({WritePeek(), 2.5, {2.3}, {}});
    results_ = e2e::Run(movies);
  }
  void SetUp() override {
    if (!skip_.empty()) GTEST_SKIP() << skip_;
  }

  // The picture of the movie's stopped frame.
  static std::string SnapOf(size_t movie) {
    const e2e::Result& r = results_.at(movie);
    if (auto it = r.snaps.find("mid"); it != r.snaps.end()) return it->second;
    const bool asked = std::find(r.fscommands.begin(), r.fscommands.end(),
                                 std::pair<std::string, std::string>{"snap", "mid"}) !=
                       r.fscommands.end();
    if (asked && !r.screenshots.empty()) return r.screenshots.back();
    ADD_FAILURE() << "the movie did not reach its snap " << r.error;
    return "";
  }

  static inline std::string skip_;
  static inline std::vector<e2e::Result> results_;
};

// '#' red, '.' white, 'x' anything else.
char Classify(e2e::Rgba p) {
  if (e2e::Near(p, {255, 0, 0, 255}, 40)) return '#';
  if (e2e::Near(p, {255, 255, 255, 255}, 40)) return '.';
  return 'x';
}

// The grid of box i in the picture, in the form of MaskCase::picture.
std::string Grid(const std::string& png, size_t i) {
  std::string out;
  for (int y : kProbeY) {
    if (!out.empty()) out += '/';
    for (int x : kProbeX) out += Classify(e2e::PixelAt(png, BoxX(i) + x, BoxY(i) + y));
  }
  return out;
}

bool Matches(const std::string& got, const std::string& want) {
  if (got.size() != want.size()) return false;
  for (size_t k = 0; k < got.size(); ++k) {
    if (want[k] != '?' && want[k] != got[k]) return false;
  }
  return true;
}

TEST_F(MaskEffects, RuffleReportsNothing) {
  ASSERT_EQ(results_.size(), Movies().size() + 1);
  for (const e2e::Result& r : results_) {
    EXPECT_TRUE(r.loaded) << r.error;
    EXPECT_TRUE(r.error.empty()) << r.error;
    for (const auto& line : r.log) {
      if (!Expected(line)) ADD_FAILURE() << "Ruffle: " << line;
    }
  }
}

TEST_F(MaskEffects, EachMaskRevealsItsPartOfTheSprite) {
  for (size_t k = 0; k < Movies().size(); ++k) {
    const EffectMovie& movie = Movies()[k];
    const std::string png = SnapOf(k);
    ASSERT_FALSE(png.empty()) << movie.name;
    for (size_t i = 0; i < movie.cases.size(); ++i) {
      const MaskCase& c = movie.cases[i];
      const std::string got = Grid(png, i);
      EXPECT_TRUE(Matches(got, c.picture))
          << movie.name << " " << c.param << (c.exit ? " exit" : " entrance") << ": shows "
          << got << ", want " << c.picture;
    }
  }
}

TEST_F(MaskEffects, PeekClipsTheSlidingSpriteToItsBox) {
  const std::string png = SnapOf(Movies().size());
  ASSERT_FALSE(png.empty());
  const auto at = [&](int box, int dx) {
    return Classify(e2e::PixelAt(png, BoxX(PeekBox(box)) + dx, BoxY(PeekBox(box)) + kBoxH / 2));
  };
  // About 30 pixels to the right: the sprite covers 30 ... 130 of its box.
  for (int box : {kPeekIn, kPeekOut, kUnmasked}) {
    SCOPED_TRACE(box);
    EXPECT_EQ(at(box, 15), '.');  // not there yet
    EXPECT_EQ(at(box, 50), '#');
    EXPECT_EQ(at(box, 104), '#');  // inside the margin
  }
  // Beyond the margin the masked sprites are cut off, the unmasked one shows.
  EXPECT_EQ(at(kPeekIn, 122), '.');
  EXPECT_EQ(at(kPeekOut, 122), '.');
  EXPECT_EQ(at(kUnmasked, 122), '#');
}

}  // namespace
