// Motion paths: the worked example, the slide's own size, closing and
// ending letters, the recorded position, reversal, and garbage texts.
#include <gtest/gtest.h>

#include "engine/animation/tests/effect_world.h"

namespace tsy::testing {
namespace {

using namespace fx;

// Plays path texts on a sprite at (1000, 2000) and checks the logged Animate calls, the returned
// frame or the position recorded in the sprite table. Path coordinates are fractions of the slide
// at 16 units a point: 0.25 of the 720-point width is 2880 units, 0.25 of the 540-point height is
// 2160. Calls come in pairs, property 1 for x and 2 for y. A play moves the recorded position and
// adds to the log, so tests that need a clean start or another slide size build their own
// EffectWorld.
class MotionPathTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Add("Box", 1000, 2000, 400, 200); }
  std::pair<int, int> Current() const {
    return {GetSpriteCurrentX(w.table, "Box"), GetSpriteCurrentY(w.table, "Box")};
  }
  EffectWorld w;
};

// Frame 10 places the sprite with absolute values; the move then starts at frame 11 and lasts 31
// frames, given as offsets from 0 with the last argument set to 1. The result, 43, is the frame
// where the way back starts in the auto-reverse test.
TEST_F(MotionPathTest, AStraightPathStepByStep) {
  EXPECT_EQ(w.Play("Motion", "Box", 10, true, 1, "0 0 L 0.25 0~0~1"), 43);
  EXPECT_EQ(w.Calls(),
            (Lines{"Animate(Box, 1, 1000, 1000, 10, 1, 0)", "Animate(Box, 2, 2000, 2000, 10, 1, 0)",
                   "Animate(Box, 1, 0, 2880, 11, 31, 1)", "Animate(Box, 2, 0, 0, 11, 31, 1)"}));
  EXPECT_EQ(Current(), std::make_pair(3880, 2000));
  // The sprite now stands at x 3880, yet the result is 43 again: it depends on the start frame and
  // speed, not on the position.
  EXPECT_EQ(FXMotionPath(w.Fx(), "Box", "0 0 L 0.25 0", 10, 1, false, false), 43);
}

TEST_F(MotionPathTest, PathsUseTheSlidesOwnSize) {
  EffectWorld wide(960, 540);
  wide.Add("Box", 1000, 2000, 400, 200);
  wide.Play("Motion", "Box", 10, true, 1, "0 0 L 0.25 0.5~0~1");
  // The width is 960 * 16 = 15360 units, a quarter of which is 3840. Indexes 2 and 3 skip the
  // placement pair.
  EXPECT_EQ(wide.Calls()[2], "Animate(Box, 1, 0, 3840, 11, 31, 1)");
  EXPECT_EQ(wide.Calls()[3], "Animate(Box, 2, 0, 4320, 11, 31, 1)");
}

TEST_F(MotionPathTest, AutoReverseLeavesTheSpriteAtItsStart) {
  w.Play("Motion", "Box", 10, true, 1, "0 0 L 0.25 0~-1~1");
  // Placement, way out and way back, two calls each.
  EXPECT_EQ(w.Calls().size(), 6u);
  EXPECT_EQ(w.Calls()[4], "Animate(Box, 1, 0, -2880, 43, 31, 1)");
  EXPECT_EQ(Current(), std::make_pair(1000, 2000));
  // A negative direction field plays it backwards: placed at the end first.
  EffectWorld back;
  back.Add("Box", 1000, 2000, 400, 200);
  back.Play("Motion", "Box", 10, true, 1, "0 0 L 0.25 0~0~-0.5");
  // 3880 is 1000 + 2880, the path's far end; the move then leads back to 1000.
  EXPECT_EQ(back.Calls()[0], "Animate(Box, 1, 3880, 3880, 10, 1, 0)");
  EXPECT_EQ(GetSpriteCurrentX(back.table, "Box"), 1000);
}

TEST_F(MotionPathTest, ZClosesEveryKindAndEOnlyEnds) {
  struct Case {
    const char* effect;
    const char* path;
    std::pair<int, int> end;
  };
  // An open path ends at 1000 + 0.25 * 11520 = 3880 and 2000 + 0.25 * 8640 = 4160; a closed one
  // returns to its start.
  const Case cases[] = {
      {"Motion", "0 0 L 0.25 0 L 0.25 0.25 Z~0~1", {1000, 2000}},
      {"Motion", "0 0 L 0.25 0 L 0.25 0.25 E~0~1", {3880, 4160}},
      {"Curve Motion", "0 0 C 0.1 0 0.2 0 0.25 0.25 Z~0~1", {1000, 2000}},
      {"Curve Motion", "0 0 C 0.1 0 0.2 0 0.25 0.25 E~0~1", {3880, 4160}},
      {"Mixed Motion", "0 0 L 0.25 0 C 0.3 0.1 0.3 0.2 0.25 0.25 Z~0~1", {1000, 2000}},
      {"Mixed Motion", "0 0 L 0.25 0 C 0.3 0.1 0.3 0.2 0.25 0.25 E~0~1", {3880, 4160}},
      // Relative offsets: the end is their sum.
      {"Mixed Motion", "0 0 l 0.25 0 c 0.05 0.1 0.05 0.2 0 0.25 E~0~1", {3880, 4160}},
  };
  for (const Case& c : cases) {
    EffectWorld e;
    e.Add("Box", 1000, 2000, 400, 200);
    e.Play(c.effect, "Box", 10, true, 1, c.path);
    EXPECT_TRUE(e.Messages().empty()) << c.path;
    EXPECT_EQ(std::make_pair(GetSpriteCurrentX(e.table, "Box"), GetSpriteCurrentY(e.table, "Box")),
              c.end)
        << c.effect << " " << c.path;
  }
}

TEST_F(MotionPathTest, SpacingAndReversal) {
  EXPECT_EQ(NormalizePathSpacing("0 0 L 0.25 0.25 E"), "0 0  L 0.25 0.25  E");
  // Walking the points from the end swaps the curve's two control points, and each letter stays
  // with its own stretch: the curve now leads to 0.25 0 and the line to 0 0.
  EXPECT_EQ(ReverseMotionPath("0 0  L 0.25 0  C 0.3 0.1  0.3 0.2  0.25 0.25"),
            "0.25 0.25  C 0.3 0.2  0.3 0.1  0.25 0  L 0 0");
  // The ending letter stays last instead of moving with the points.
  EXPECT_EQ(ReverseMotionPath("0 0  L 0.25 0  E"), "0.25 0  L 0 0  E");
  // Offsets are made absolute before they are reversed.
  EXPECT_EQ(ReverseMotionPath("0 0  l 0.25 0  l 0 0.25"), "0.25 0.25  L 0.25 0  L 0 0");
}

TEST_F(MotionPathTest, CurveSamplesOncePerFrameAndRunsOnAcrossJoints) {
  // Two segments at 1 s: F = 15 per segment, h = 1/15; 16 samples of the first
  // (t = 0 … 1), 15 of the second and its end point.
  FXCurveMotionPath(w.Fx(), "Box", 10, 1, "0 0  C 0.1 0  0.2 0  0.25 0  C 0.3 0  0.4 0  0.5 0",
                    false, false);
  const Lines calls = w.Calls();
  // 16 + 15 + 1 = 32 positions with an x and a y call each; the joint is sampled once.
  EXPECT_EQ(calls.size(), 2u * 32);
  EXPECT_EQ(calls.front(), "Animate(Box, 1, 1000, 1000, 10, 1, 0)");
  EXPECT_EQ(GetSpriteCurrentX(w.table, "Box"), 1000 + 5760);
}

TEST_F(MotionPathTest, ANegativeCurveSpeedGivesOneSamplePerSegment) {
  const int end = FXCurveMotionPath(
      w.Fx(), "Box", 10, -1, "0 0  C 0.1 0  0.2 0  0.25 0  C 0.3 0  0.4 0  0.5 0", false, false);
  // Samples: start of each segment and the end point; placement and two steps.
  EXPECT_EQ(w.Calls().size(), 6u);
  EXPECT_EQ(end, 14);
}

TEST_F(MotionPathTest, GarbageGivesAReportOrASaneResult) {
  const std::string texts[] = {"",
                               "L",
                               "~~~",
                               "C C C",
                               "Z",
                               "x y L q",
                               "0 0 L",
                               "0 0 C 1",
                               "1e400 0 L 1 1",
                               "0 0 L 1e-7 nan",
                               "~",
                               "0 0 L 0.1 0.1~~~~",
                               "0 0 L 1 1~-1~-1"};
  for (const std::string& text : texts) {
    // With 13 texts and two speeds this makes 104 runs, each in its own world. Only upper bounds
    // are checked, so a text may either be reported or played.
    for (const char* effect : {"Motion", "Curve Motion", "Mixed Motion", "Emphasis Wave"}) {
      for (float speed : {-2.0f, 1.0f}) {
        EffectWorld e;
        e.Add("Box", 1000, 2000, 400, 200);
        e.Play(effect, "Box", 10, true, speed, text);
        EXPECT_LE(e.Messages().size(), 1u) << effect << " " << text;
        EXPECT_LE(e.Calls().size(), 2u * 65540) << effect << " " << text;
      }
    }
  }
}

TEST_F(MotionPathTest, AnEffectWithoutEndSamplesABoundedCurve) {
  // t steps by 1/(3e11): sampling stops at the writer's limit instead of never.
  w.Play("Curve Motion", "Box", 10, true, 1e10f, "0 0 C 0.1 0 0.2 0 0.25 0~0~1");
  EXPECT_TRUE(w.Messages().empty());
  EXPECT_LE(w.Calls().size(), 2u * 65540);
}

TEST_F(MotionPathTest, AHugePathStopsAtTheWritersLastFrame) {
  std::string many = "0 0";
  // Even at one frame a segment, 100000 segments would run past frame 65535.
  for (int i = 0; i < 100000; ++i) many += " L 0.0001 0.0001";
  for (const char* effect : {"Motion", "Mixed Motion"}) {
    EffectWorld e;
    e.Add("Box", 1000, 2000, 400, 200);
    e.Play(effect, "Box", 10, true, -2, many + "~0~1");
    EXPECT_TRUE(e.Messages().empty()) << effect;
    EXPECT_LE(e.Calls().size(), 2u * 65536) << effect;
    int last = 0;
    for (const std::string& c : e.Calls()) {
      // Steps back over three separators to the start frame, third from the end: in "Animate(Box,
      // 1, 0, 2880, 11, 31, 1)" it reads 11. The - 1 keeps each search from finding the same
      // separator again.
      const size_t p = c.rfind(", ", c.rfind(", ", c.rfind(", ") - 1) - 1);
      last = std::max(last, std::stoi(c.substr(p + 2)));
    }
    EXPECT_LE(last, 65535) << effect;
    // The lower bound shows that the path played up to the limit and was not dropped early.
    EXPECT_GE(last, 65000) << effect;
  }
}

}  // namespace
}  // namespace tsy::testing
