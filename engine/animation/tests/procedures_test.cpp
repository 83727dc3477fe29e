// The effect procedures against the keyframes their rules give, written out
// by hand: a sprite "Box" at 1000, 2000 of 400 × 200 on a 720 × 540 point
// slide at 30 frames a second, unless a case says otherwise.
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "engine/animation/tests/effect_world.h"

namespace tsy::testing {
namespace {

using namespace fx;

// Gives each test a fresh world with one sprite and a log of the calls made to the writer. A
// logged line reads: sprite, property, from, to, first frame, frames, relative. Properties 1 and 2
// are X and Y, 3 is rotation, 4 and 5 horizontal and vertical scale, 6 opacity, 7 to 9 red, green
// and blue; 255 is full scale or opacity. A last argument of 1 adds to what the sprite has, 0 sets
// it. Positions count 16 units to a point, so the slide is 11520 × 8640.
class ProceduresTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Add("Box", 1000, 2000, 400, 200); }
  void Exited() { SetSpriteState(w.table, "Box", "0"); }
  EffectWorld w;
};

// ---- hide, appear, fade, fly, light speed, built-in paths ----

TEST_F(ProceduresTest, HideMovesOutOfViewWithTheWritersOwnTurn) {
  w.table[0].rotation = 30;  // begun with rotate 30: the writer turns it by -30
  // The hide is written one frame after the frame passed in, and the result is one later still: 7
  // gives keyframes at 8 and returns 9. The exits below end with the same three keyframes.
  EXPECT_EQ(FXHide(w.Fx(), "Box", 7), 9);
  EXPECT_EQ(w.Calls(), (Lines{"Animate(Box, 1, 50000, 50000, 8, 1, 0)",
                              "Animate(Box, 2, 50000, 50000, 8, 1, 0)",
                              "Animate(Box, 3, -30, -30, 8, 1, 0)"}));
}

// In state "1" the opacity keyframe is enough. In state "0" an exit has left the sprite at 50000,
// 50000, so X and Y come first, taken from currentX and currentY and not from the 1000, 2000 it
// was added with. Take empties the log in between.
TEST_F(ProceduresTest, AppearPutsAnExitedSpriteWhereItStands) {
  EXPECT_EQ(FXAppear(w.Fx(), "Box", 5), 6);
  EXPECT_EQ(w.Take(), (Lines{"Animate(Box, 6, 0, 255, 5, 1, 0)"}));
  Exited();
  w.table[0].currentX = 3000;
  w.table[0].currentY = 4000;
  FXAppear(w.Fx(), "Box", 5);
  EXPECT_EQ(w.Calls(),
            (Lines{"Animate(Box, 1, 3000, 3000, 5, 1, 0)", "Animate(Box, 2, 4000, 4000, 5, 1, 0)",
                   "Animate(Box, 6, 0, 255, 5, 1, 0)"}));
}

// An effect of F frames begun at S fades over F - 1 frames and returns S + F. Durations of 0 and
// below give the minimum of 3 frames, hence 13; half a second gives 15, hence 25; 60000 plays like
// one second, hence 40. The exit hides at 26 but still returns 25, so the hide does not delay what
// follows.
TEST_F(ProceduresTest, FadeFrameCounts) {
  struct Case {
    float duration;
    bool entrance;
    bool exited;
    int result;
    Lines calls;
  };
  const Case cases[] = {
      {0, true, false, 13, {"Animate(Box, 6, 0, 255, 10, 2, 0)"}},
      {-2, true, false, 13, {"Animate(Box, 6, 0, 255, 10, 2, 0)"}},
      {60000, true, false, 40, {"Animate(Box, 6, 0, 255, 10, 29, 0)"}},
      {1,
       true,
       true,
       40,
       {"Animate(Box, 1, 1000, 1000, 10, 1, 0)", "Animate(Box, 2, 2000, 2000, 10, 1, 0)",
        "Animate(Box, 6, 0, 255, 10, 29, 0)"}},
      {0.5,
       false,
       false,
       25,
       {"Animate(Box, 6, 255, 0, 10, 14, 0)", "Animate(Box, 1, 50000, 50000, 26, 1, 0)",
        "Animate(Box, 2, 50000, 50000, 26, 1, 0)", "Animate(Box, 3, 0, 0, 26, 1, 0)"}},
  };
  for (const Case& c : cases) {
    SetSpriteState(w.table, "Box", c.exited ? "0" : "1");
    EXPECT_EQ(FXFade(w.Fx(), "Box", c.duration, 10, c.entrance), c.result) << c.duration;
    EXPECT_EQ(w.Take(), c.calls) << c.duration;
  }
}

// Zero seconds gives the minimum of five frames: one holds the sprite at its start and four move
// it. From the left the start is minus its own width, -400. Y does not move but still gets a
// keyframe, which fixes it at 2000 wherever an earlier effect left it.
TEST_F(ProceduresTest, FlyFromTheLeftInFiveFrames) {
  EXPECT_EQ(FXFly(w.Fx(), "Box", 0, 100, true, 3, false), 105);
  EXPECT_EQ(
      w.Calls(),
      (Lines{"Animate(Box, 6, 255, 255, 100, 1, 0)", "Animate(Box, 1, -400, -400, 100, 1, 0)",
             "Animate(Box, 1, -400, 1000, 101, 4, 0)", "Animate(Box, 2, 2000, 2000, 100, 1, 0)"}));
}

// Direction 6 moves both axes, 1 comes from below. The far positions are the slide's size plus the
// sprite's: 720 × 16 + 400 = 11920 and 540 × 16 + 200 = 8840. One second is 30 frames, one held
// and 29 moving.
TEST_F(ProceduresTest, FlyDirectionsAndCredits) {
  // Bottom right: X from r(SW + w) = 11920, Y from r(SH + h) = 8840.
  FXFly(w.Fx(), "Box", 1, 10, true, 6, false);
  EXPECT_EQ(
      w.Take(),
      (Lines{"Animate(Box, 6, 255, 255, 10, 1, 0)", "Animate(Box, 1, 11920, 11920, 10, 1, 0)",
             "Animate(Box, 1, 11920, 1000, 11, 29, 0)", "Animate(Box, 2, 8840, 8840, 10, 1, 0)",
             "Animate(Box, 2, 8840, 2000, 11, 29, 0)"}));
  // Unknown directions: the entrance only shows, the exit only hides.
  FXFly(w.Fx(), "Box", 0, 10, true, 0, false);
  EXPECT_EQ(w.Take(), (Lines{"Animate(Box, 6, 255, 255, 10, 1, 0)"}));
  FXFly(w.Fx(), "Box", 0, 10, false, 9, false);
  EXPECT_EQ(w.Take(),
            (Lines{"Animate(Box, 1, 50000, 50000, 16, 1, 0)",
                   "Animate(Box, 2, 50000, 50000, 16, 1, 0)", "Animate(Box, 3, 0, 0, 16, 1, 0)"}));
  // Credits: in from below to above the slide; out from above to below, a frame late.
  FXFly(w.Fx(), "Box", 1, 10, true, 1, true);
  EXPECT_EQ(
      w.Take(),
      (Lines{"Animate(Box, 6, 255, 255, 10, 1, 0)", "Animate(Box, 2, 8840, 8840, 10, 1, 0)",
             "Animate(Box, 2, 8840, -200, 11, 29, 0)", "Animate(Box, 1, 1000, 1000, 10, 1, 0)"}));
  FXFly(w.Fx(), "Box", 1, 10, false, 1, true);
  EXPECT_EQ(
      w.Take(),
      (Lines{"Animate(Box, 2, -200, 8840, 11, 29, 0)", "Animate(Box, 1, 50000, 50000, 41, 1, 0)",
             "Animate(Box, 2, 50000, 50000, 41, 1, 0)", "Animate(Box, 3, 0, 0, 41, 1, 0)"}));
}

// The sprite runs in to 1500, which is 500 beyond its place, and the relative -500 at frame 104
// brings it back to 1000. The squeeze of its width from 255 to 150 and the release share that
// frame.
TEST_F(ProceduresTest, LightSpeedKeepsEveryKeyframeAtLeastOneFrame) {
  // F = 5: r(0.8F) = 4, r(0.2F) = 1, r(0.7F) = r(3.5) = 4, r(0.1F) = r(0.5) = 0, written as 1.
  EXPECT_EQ(FXLightSpeed(w.Fx(), "Box", 0, 100, true), 105);
  EXPECT_EQ(w.Calls(),
            (Lines{"Animate(Box, 6, 255, 255, 100, 1, 0)", "Animate(Box, 1, -400, -400, 100, 1, 0)",
                   "Animate(Box, 1, -400, 1500, 101, 4, 0)", "Animate(Box, 1, 0, -500, 104, 1, 1)",
                   "Animate(Box, 4, 255, 150, 104, 1, 0)", "Animate(Box, 4, 150, 255, 104, 1, 0)",
                   "Animate(Box, 2, 2000, 2000, 100, 1, 0)"}));
}

// Without the slide size no keyframe is written and 0 comes back instead of an end frame. The
// procedure shows one message itself, starting with E_FAIL in decimal and with an empty caption,
// unlike the errors that ApplySpriteAnimation reports further down.
TEST_F(ProceduresTest, LightSpeedReportsItsOwnFailure) {
  w.app->Faults().Fail("Presentation.PageSetup");
  EXPECT_EQ(FXLightSpeed(w.Fx(), "Box", 1, 100, false), 0);
  EXPECT_TRUE(w.Calls().empty());
  ASSERT_EQ(w.prompter.Questions().size(), 1u);
  EXPECT_TRUE(w.Messages()[0].starts_with("-2147467259")) << w.Messages()[0];
  EXPECT_EQ(w.prompter.Questions()[0].caption, "");
}

TEST_F(ProceduresTest, TheBounceEntrancePathIsTheFullText) {
  EXPECT_EQ(std::string(BuiltInPath("bounce in")).size(), 989u);
}

// A third of a second is 10 frames. The fractions 2.5 and 7.5 are ties and go to the even
// neighbour, so the sprite stays invisible from frame 10 and fades in from 12 over 8 frames. The
// start Y is 2000 + 0.33295 × 8640 = 4876.688, written as 4877.
TEST_F(ProceduresTest, ArcRoundsItsFractionsToEven) {
  // F = 10: r(0.25F) = 2, r(0.75F) = 8.
  EXPECT_EQ(FXArc(w.Fx(), "Box", plx::ToSingle(1 / 3.0), 10, true), 20);
  const Lines calls = w.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], "Animate(Box, 6, 0, 0, 10, 1, 0)");
  EXPECT_EQ(calls[1], "Animate(Box, 6, 0, 255, 12, 8, 0)");
  // The reversed path places the sprite at the arc's end: 0, 0.33295 of the slide.
  EXPECT_EQ(calls[2], "Animate(Box, 1, 1000, 1000, 10, 1, 0)");
  EXPECT_EQ(calls[3], "Animate(Box, 2, 4877, 4877, 10, 1, 0)");
  EXPECT_EQ(calls[calls.size() - 2], "Animate(Box, 4, 638, 255, 10, 10, 0)");
  EXPECT_EQ(calls.back(), "Animate(Box, 5, 638, 255, 10, 10, 0)");
}

TEST_F(ProceduresTest, CenterRevolveStartsBelowByTheArcOnTheSlidesOwnHeight) {
  FXCenterRevolve(w.Fx(), "Box", 1, 10, true);
  EXPECT_EQ(w.Calls()[0], "Animate(Box, 2, 4877, 4877, 10, 1, 0)");  // r(2000 + 2876.688)
  // A slide 600 points high moves the start to 2000 + 3196.32, which shows that the height is read
  // from the slide and not fixed at 540 points.
  EffectWorld wide(960, 600);
  wide.Add("Box", 1000, 2000, 400, 200);
  FXCenterRevolve(wide.Fx(), "Box", 1, 10, true);
  EXPECT_EQ(wide.Calls()[0], "Animate(Box, 2, 5196, 5196, 10, 1, 0)");  // 0.33295 × 9600
}

// The same path is run alone in a second world, from the same frame, to learn its end e without
// adding to the first log. The hide must stand at e + 2, that is, begun from e + 1, while the
// effect itself returns S + F = 40.
TEST_F(ProceduresTest, BounceExitHidesAfterItsPath) {
  const int end = FXBounce(w.Fx(), "Box", 1, 10, false);
  EXPECT_EQ(end, 40);
  EffectWorld alone;
  alone.Add("Box", 1000, 2000, 400, 200);
  const int e =
      FXCurveMotionPath(alone.Fx(), "Box", 10, 0.8f, BuiltInPath("bounce out"), false, false);
  const Lines calls = w.Calls();
  EXPECT_EQ(calls[0], "Animate(Box, 6, 255, 0, 10, 29, 0)");
  EXPECT_EQ(calls.back(), "Animate(Box, 3, 0, 0, " + std::to_string(e + 2) + ", 1, 0)");
}

// ---- colour ----

TEST(ColourTest, ChannelsAndConversions) {
  // Channels 1 to 3 are red, green and blue. The colour -1 passes through unchanged, as it stands
  // for the drawn colour and is no packed value.
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(GetColorChannel(16777215, k), 255);
  EXPECT_EQ(GetColorChannel(16777215, 4), 0);
  EXPECT_EQ(GetColorChannel(-1, 1), -1);
  float H, Sa, L;
  // Hue counts sixths of the colour circle, so red, green and blue stand at 0, 2 and 4. Saturation
  // and lightness run from 0 to 1.
  RGBToHSL(255, 0, 0, H, Sa, L);
  EXPECT_EQ(H, 0);
  EXPECT_EQ(Sa, 1);
  EXPECT_EQ(L, 0.5f);
  RGBToHSL(0, 255, 0, H, Sa, L);
  EXPECT_EQ(H, 2);
  RGBToHSL(0, 0, 255, H, Sa, L);
  EXPECT_EQ(H, 4);
  RGBToHSL(128, 128, 128, H, Sa, L);
  EXPECT_EQ(Sa, 0);
  EXPECT_EQ(H, 0);
  EXPECT_EQ(L, plx::ToSingle(128 / 255.0));
  // Going to HSL and back must return the exact bytes. 77, 77, 78 is the delicate one: its
  // channels are one step apart, so the saturation is tiny and a small rounding error could lose
  // it.
  for (auto [r, g, b] : {std::array{153, 102, 51}, std::array{12, 200, 99}, std::array{250, 3, 180},
                         std::array{77, 77, 78}}) {
    RGBToHSL(r, g, b, H, Sa, L);
    std::int32_t R, G, B;
    HSLToRGB(H, Sa, L, R, G, B);
    EXPECT_EQ((std::array{R, G, B}), (std::array{r, g, b}));
  }
}

// These cases go through Play, by effect name and parameter text, so they cover the parsing too.
// Colours carry red in the low byte: 255 is red, 65280 green, 16711680 blue. The sprite's name
// matters as well: the same 255,65280 writes two more keyframes for BoxParagraph2 than for Box,
// growing both scales by 128.
TEST(ColourTest, RulesGiveTheirChannels) {
  struct Case {
    const char* name;
    const char* sprite;
    const char* parameter;
    Lines calls;
  };
  // Lighten and Darken shift each channel by an amount that depends on the colour. Darken takes
  // red 255, 0, 0 to 119, 8, 8, a change of -136, +8, +8, but white to 183, 199, 199, a change of
  // -72, -56, -56, so a row cannot be derived from another one.
  const Case cases[] = {
      {"Dim",
       "Box",
       "255",
       {"Animate(Box, 7, 255, 255, 10, 1, 0)", "Animate(Box, 8, 0, 0, 10, 1, 0)",
        "Animate(Box, 9, 0, 0, 10, 1, 0)"}},
      {"Emphasis Brush On Color",
       "Box",
       "255,16711680",
       {"Animate(Box, 7, 255, 0, 10, 1, 0)", "Animate(Box, 8, 0, 0, 10, 1, 0)",
        "Animate(Box, 9, 0, 255, 10, 1, 0)"}},
      {"Emphasis Grow With Color",
       "Box",
       "255,65280",
       {"Animate(Box, 7, 255, 0, 10, 30, 0)", "Animate(Box, 8, 0, 255, 10, 30, 0)",
        "Animate(Box, 9, 0, 0, 10, 30, 0)"}},
      {"Emphasis Grow With Color",
       "BoxParagraph2",
       "255,65280",
       {"Animate(BoxParagraph2, 7, 255, 0, 10, 30, 0)",
        "Animate(BoxParagraph2, 8, 0, 255, 10, 30, 0)",
        "Animate(BoxParagraph2, 9, 0, 0, 10, 30, 0)",
        "Animate(BoxParagraph2, 4, 0, 128, 10, 24, 1)",
        "Animate(BoxParagraph2, 5, 0, 128, 10, 24, 1)"}},
      // Lighten red: 255 -> 263 clamped to 255.
      {"Emphasis Lighten",
       "Box",
       "255",
       {"Animate(Box, 7, 255, 255, 10, 30, 0)", "Animate(Box, 8, 0, 120, 10, 30, 0)",
        "Animate(Box, 9, 0, 120, 10, 30, 0)"}},
      {"Emphasis Darken",
       "Box",
       "255",
       {"Animate(Box, 7, 255, 119, 10, 30, 0)", "Animate(Box, 8, 0, 8, 10, 30, 0)",
        "Animate(Box, 9, 0, 8, 10, 30, 0)"}},
      {"Emphasis Darken",
       "Box",
       "16777215",
       {"Animate(Box, 7, 255, 183, 10, 30, 0)", "Animate(Box, 8, 255, 199, 10, 30, 0)",
        "Animate(Box, 9, 255, 199, 10, 30, 0)"}},
      // Black darkens to -56, -72, -72: clamped, as -1 would mean "as drawn".
      {"Emphasis Darken",
       "Box",
       "0",
       {"Animate(Box, 7, 0, 0, 10, 30, 0)", "Animate(Box, 8, 0, 0, 10, 30, 0)",
        "Animate(Box, 9, 0, 0, 10, 30, 0)"}},
      {"Emphasis Desaturate Darken",
       "Box",
       "8421504",
       {"Animate(Box, 7, 128, 38, 10, 30, 0)", "Animate(Box, 8, 128, 218, 10, 30, 0)",
        "Animate(Box, 9, 128, 218, 10, 30, 0)"}},
      // A paragraph takes the text's colour, part 1.
      {"Emphasis Lighten",
       "Boxparagraph1",
       "0,255",
       {"Animate(Boxparagraph1, 7, 255, 255, 10, 30, 0)",
        "Animate(Boxparagraph1, 8, 0, 120, 10, 30, 0)",
        "Animate(Boxparagraph1, 9, 0, 120, 10, 30, 0)"}},
  };
  for (const Case& c : cases) {
    EffectWorld w;
    w.Add(c.sprite, 1000, 2000, 400, 200);
    w.Play(c.name, c.sprite, 10, true, 1, c.parameter);
    EXPECT_EQ(w.Calls(), c.calls) << c.name << " " << c.parameter;
    EXPECT_TRUE(w.Messages().empty()) << c.name;
  }
}

// Each error must surface as one message with its number: 9 for a missing part, 6 for a value out
// of range, 13 for text that is not a number. 99999999999 does not fit 32 bits and 40000 does not
// fit 16. Boxparagraph1 needs part 1 of its list, so a single 255 is too short for it, though
// enough for Box at the end.
TEST(ColourTest, BadParametersEndTheEffectThroughTheReport) {
  struct Case {
    const char* name;
    const char* sprite;
    const char* parameter;
    const char* message;
    size_t keyframes;
  };
  const Case cases[] = {
      {"Emphasis Lighten", "Boxparagraph1", "255",
       "Error ApplySpriteAnimation# 9: Subscript out of range", 0},
      {"Emphasis Color Blend", "Box", "255",
       "Error ApplySpriteAnimation# 9: Subscript out of range", 0},
      {"Dim", "Box", "99999999999", "Error ApplySpriteAnimation# 6: Overflow", 0},
      {"Emphasis Spin", "Box", "40000", "Error ApplySpriteAnimation# 6: Overflow", 0},
      {"Emphasis Grow Or Shrink", "Box", "1.5,x", "Error ApplySpriteAnimation# 13: Type mismatch",
       0},
      {"Emphasis Teeter", "Box", "255", "Error ApplySpriteAnimation# 9: Subscript out of range", 0},
  };
  for (const Case& c : cases) {
    EffectWorld w;
    w.Add(c.sprite, 1000, 2000, 400, 200);
    SetSpriteState(w.table, c.sprite, "0");
    w.Play(c.name, c.sprite, 10, true, 1, c.parameter);
    EXPECT_EQ(w.Messages(), Lines{c.message}) << c.name;
    EXPECT_EQ(w.prompter.Questions()[0].caption, "Tessaly Plexivo");
    // Nothing may be half done: in 1.5,x the first part reads well and only the second fails, and
    // still no keyframe was written.
    EXPECT_EQ(w.Calls().size(), c.keyframes) << c.name;
    EXPECT_EQ(w.State(c.sprite), "0") << c.name;  // unchanged
  }
  // "Lighten" on a whole shape uses its one colour.
  EffectWorld w;
  w.Add("Box", 0, 0, 1, 1);
  w.Play("Emphasis Lighten", "Box", 10, true, 1, "255");
  EXPECT_TRUE(w.Messages().empty());
}

// ---- emphasis ----

TEST_F(ProceduresTest, EmphasisFrameCounts) {
  struct Case {
    const char* what;
    std::function<int(const Fx&)> run;
    int result;
    Lines calls;
  };
  // In wave and vertical grow the relative changes add up to nothing: 25, -50 and 25 degrees, and
  // 102 at frame 11 taken off again at 33. A transparency of -1 holds up to frame 100 without a
  // way back, while 0.05 seconds, 1.5 frames, becomes 2 and returns to 255 at frame 12. Blast's
  // 0.27 seconds are 8.1 frames, rounded to 8, hence 18.
  const Case cases[] = {
      {"wave F=6",
       [](const Fx& f) { return FXWave(f, "Box", 0.2f, 10); },
       16,
       {"Animate(Box, 3, 0, 25, 10, 2, 1)", "Animate(Box, 3, 25, -25, 12, 3, 1)",
        "Animate(Box, 3, -25, 0, 14, 2, 1)"}},
      {"transparency holding",
       [](const Fx& f) { return FXTransparency(f, "Box", -1, 10, 128); },
       100,
       {"Animate(Box, 6, 255, 128, 10, 89, 0)"}},
      {"transparency short",
       [](const Fx& f) { return FXTransparency(f, "Box", 0.05f, 10, 128); },
       12,
       {"Animate(Box, 6, 255, 128, 10, 1, 0)", "Animate(Box, 6, 255, 255, 12, 1, 0)"}},
      {"blink short",
       [](const Fx& f) { return FXBlink(f, "Box", 0, 10); },
       12,
       {"Animate(Box, 6, 0, 0, 11, 1, 0)", "Animate(Box, 6, 255, 255, 12, 1, 0)"}},
      {"grow 1 1",
       [](const Fx& f) { return FXGrowOrShrink(f, "Box", 1, 10, 1, 1); },
       40,
       {"Animate(Box, 4, 0, 0, 11, 29, 1)", "Animate(Box, 5, 0, 0, 11, 29, 1)"}},
      {"flash bulb D=5",
       [](const Fx& f) { return FXFlashBulb(f, "Box", 0.2f, 10); },
       16,
       {"Animate(Box, 4, 255, 275, 11, 2, 0)", "Animate(Box, 5, 255, 275, 11, 2, 0)",
        "Animate(Box, 6, 255, 80, 11, 2, 0)", "Animate(Box, 4, 275, 255, 13, 2, 0)",
        "Animate(Box, 5, 275, 255, 13, 2, 0)", "Animate(Box, 6, 80, 255, 13, 2, 0)"}},
      {"spin",
       [](const Fx& f) { return FXSpin(f, "Box", 0, 10, 360); },
       15,
       {"Animate(Box, 3, 0, 360, 10, 5, 1)"}},
      // D = 5: h = 2, q = 2; the drawn colours return the frame after the fade back.
      {"flicker",
       [](const Fx& f) { return FXFlicker(f, "Box", 0.2f, 10, 255); },
       16,
       {"Animate(Box, 7, 255, 255, 11, 2, 0)", "Animate(Box, 8, 0, 255, 11, 2, 0)",
        "Animate(Box, 9, 0, 255, 11, 2, 0)", "Animate(Box, 7, 255, 255, 13, 2, 0)",
        "Animate(Box, 8, 255, 0, 13, 2, 0)", "Animate(Box, 9, 255, 0, 13, 2, 0)",
        "Animate(Box, 7, -1, -1, 16, 1, 0)", "Animate(Box, 8, -1, -1, 16, 1, 0)",
        "Animate(Box, 9, -1, -1, 16, 1, 0)"}},
      {"vertical grow",
       [](const Fx& f) { return FXVerticalGrow(f, "Box", 1, 10, 65280); },
       40,
       {"Animate(Box, 4, 0, 0, 11, 6, 1)", "Animate(Box, 5, 0, 102, 11, 6, 1)",
        "Animate(Box, 4, 0, 0, 33, 6, 1)", "Animate(Box, 5, 0, -102, 33, 6, 1)",
        "Animate(Box, 7, 0, 0, 12, 1, 0)", "Animate(Box, 8, 255, 255, 12, 1, 0)",
        "Animate(Box, 9, 0, 0, 12, 1, 0)"}},
      {"blast F=8",
       [](const Fx& f) { return FXBlast(f, "Box", 0.27f, 10, 0, 255); },
       18,
       {"Animate(Box, 5, 255, 0, 10, 1, 0)", "Animate(Box, 5, 0, 370, 11, 1, 1)",
        "Animate(Box, 4, 0, 55, 11, 1, 1)", "Animate(Box, 7, 0, 255, 12, 6, 0)",
        "Animate(Box, 8, 0, 0, 12, 6, 0)", "Animate(Box, 9, 0, 0, 12, 6, 0)"}},
  };
  for (const Case& c : cases) {
    // The result is checked apart from the keyframes because it cannot be read off them: blink
    // returns the frame its last keyframe starts on, spin the frame after its last one has run.
    EXPECT_EQ(c.run(w.Fx()), c.result) << c.what;
    EXPECT_EQ(w.Take(), c.calls) << c.what;
  }
}

// ---- zoom, stretch, swivel, flip, spiral ----

TEST_F(ProceduresTest, ScaleEffects) {
  struct Case {
    const char* what;
    std::function<int(const Fx&)> run;
    Lines calls;
  };
  // Zero seconds means each effect's own minimum, 10 frames for the zooms and 5 for the swivel.
  // Zoom bottom ends at Y 9440: the slide's 8640 plus 800, half the height of 200 grown eightfold.
  // Stretch from the bottom starts at 2100, half a height below 2000, and rises by 100 as the
  // height grows, which keeps the lower edge still for a sprite placed by its middle. Direction 7
  // changes the opacity alone.
  const Case cases[] = {
      {"zoom centre in place",
       [](const Fx& f) { return FXZoom(f, "Box", 0, 10, true, 3); },
       {"Animate(Box, 4, 0, 255, 10, 10, 0)", "Animate(Box, 5, 0, 255, 10, 10, 0)",
        "Animate(Box, 6, 0, 255, 10, 1, 0)"}},
      {"zoom slightly out",
       [](const Fx& f) { return FXZoom(f, "Box", 0, 10, false, 2); },
       {"Animate(Box, 4, 255, 339, 10, 10, 0)", "Animate(Box, 5, 255, 339, 10, 10, 0)",
        "Animate(Box, 1, 50000, 50000, 21, 1, 0)", "Animate(Box, 2, 50000, 50000, 21, 1, 0)",
        "Animate(Box, 3, 0, 0, 21, 1, 0)"}},
      {"zoom bottom out",
       [](const Fx& f) { return FXZoom(f, "Box", 0, 10, false, 6); },
       {"Animate(Box, 2, 2000, 9440, 10, 8, 0)", "Animate(Box, 4, 255, 2040, 10, 8, 0)",
        "Animate(Box, 5, 255, 2040, 10, 8, 0)", "Animate(Box, 1, 50000, 50000, 21, 1, 0)",
        "Animate(Box, 2, 50000, 50000, 21, 1, 0)", "Animate(Box, 3, 0, 0, 21, 1, 0)"}},
      {"stretch direction 7 in",
       [](const Fx& f) { return FXStretch(f, "Box", 0, 10, true, true, 7); },
       {"Animate(Box, 6, 255, 255, 10, 1, 0)", "Animate(Box, 6, 0, 255, 10, 6, 0)"}},
      {"stretch direction 7 out",
       [](const Fx& f) { return FXStretch(f, "Box", 0, 10, false, true, 7); },
       {"Animate(Box, 6, 255, 0, 10, 6, 0)", "Animate(Box, 1, 50000, 50000, 20, 1, 0)",
        "Animate(Box, 2, 50000, 50000, 20, 1, 0)", "Animate(Box, 3, 0, 0, 20, 1, 0)"}},
      {"stretch from the bottom",
       [](const Fx& f) { return FXStretch(f, "Box", 0, 10, true, false, 1); },
       {"Animate(Box, 6, 255, 255, 10, 1, 0)", "Animate(Box, 1, 1000, 1000, 10, 1, 0)",
        "Animate(Box, 2, 2100, 2100, 10, 1, 0)", "Animate(Box, 2, 0, -100, 10, 9, 1)",
        "Animate(Box, 5, 0, 255, 10, 9, 0)"}},
      {"swivel F=5",
       [](const Fx& f) { return FXSwivel(f, "Box", 0, 10, true, false, true); },
       {"Animate(Box, 4, 0, 255, 10, 1, 0)", "Animate(Box, 4, 255, -255, 11, 2, 0)",
        "Animate(Box, 4, -255, 255, 13, 2, 0)", "Animate(Box, 6, 255, 255, 10, 1, 0)"}},
  };
  for (const Case& c : cases) {
    c.run(w.Fx());
    EXPECT_EQ(w.Take(), c.calls) << c.what;
  }
}

// Unlike light speed, zoom carries on without the slide's size. Its target becomes 0, 0 and the
// end frame is still 10 + 10 = 20.
TEST_F(ProceduresTest, ZoomGoesOnWhenTheSlideSizeCannotBeRead) {
  w.app->Faults().Fail("Presentation.PageSetup");
  EXPECT_EQ(FXZoom(w.Fx(), "Box", 0, 10, false, 3), 20);
  EXPECT_EQ(w.Calls(),
            (Lines{"Animate(Box, 1, 1000, 0, 10, 10, 0)", "Animate(Box, 2, 2000, 0, 10, 10, 0)",
                   "Animate(Box, 4, 255, 0, 10, 10, 0)", "Animate(Box, 5, 255, 0, 10, 10, 0)",
                   "Animate(Box, 1, 50000, 50000, 21, 1, 0)",
                   "Animate(Box, 2, 50000, 50000, 21, 1, 0)", "Animate(Box, 3, 0, 0, 21, 1, 0)"}));
  // A failing keyframe is skipped, the next one written.
  EffectWorld e;
  e.Add("Box", 1000, 2000, 400, 200);
  // With raise set, a call to Animate is logged and then fails. Three logged calls show that each
  // was tried after the one before had failed.
  e.log->raise.insert("Animate");
  EXPECT_EQ(FXZoom(e.Fx(), "Box", 0, 10, true, 1), 20);
  EXPECT_EQ(e.Calls().size(), 3u);
  EXPECT_TRUE(e.Messages().empty());
}

TEST_F(ProceduresTest, SpiralSteps) {
  struct Case {
    float duration;
    size_t steps;
  };
  // F = 30: k = 18, n = 30; F = 5: k = 108, n = 5; F >= 1080: k = 1, n = 540.
  for (const Case& c : {Case{1, 30}, Case{0, 5}, Case{36, 540}}) {
    // The result covers the whole duration even where the steps run out first: at 36 seconds, 1080
    // frames, the last step stands at frame 550 but 1090 is returned.
    EXPECT_EQ(FXSpiral(w.Fx(), "Box", c.duration, 10, true), 10 + w.Fx().Frames(c.duration, 5));
    const Lines calls = w.Take();
    ASSERT_EQ(calls.size(), 3 + 2 * c.steps) << c.duration;
    // Steps at S + 1 … S + n, one frame each.
    EXPECT_TRUE(calls[3].ends_with(", 11, 1, 1)")) << calls[3];
    EXPECT_TRUE(calls.back().ends_with(", " + std::to_string(10 + c.steps) + ", 1, 1)"))
        << calls.back();
  }
}

// ---- compound ----

TEST_F(ProceduresTest, CompoundEffects) {
  struct Case {
    const char* what;
    std::function<int(const Fx&)> run;
    int result;
    Lines calls;
  };
  // Overshoots must cancel out. Float first stops at 400, 2850, and the relative 600, -850 from
  // frame 23 lead to 1000, 2000; sink rises to 1700 and settles back to 2000. A duration of -2
  // leaves contract one frame. Its hide stands one frame after the result, 12 after 11, but
  // sling's two after, 17 after 15, so neither can be taken from the other.
  const Case cases[] = {
      {"spinner 0.2 s",
       [](const Fx& f) { return FXSpinner(f, "Box", 0.2f, 10, true); },
       21,
       {"Animate(Box, 6, 0, 255, 11, 10, 0)", "Animate(Box, 4, 0, 255, 11, 10, 0)",
        "Animate(Box, 5, 0, 255, 11, 10, 0)", "Animate(Box, 3, 360, 0, 11, 10, 1)"}},
      {"float short",
       [](const Fx& f) { return FXFloat(f, "Box", 0, 10, true); },
       25,
       {"Animate(Box, 1, 8000, 400, 10, 12, 0)", "Animate(Box, 2, -2000, 2850, 10, 12, 0)",
        "Animate(Box, 6, 0, 255, 10, 11, 0)", "Animate(Box, 3, -90, 0, 10, 13, 1)",
        "Animate(Box, 1, 0, 600, 23, 2, 1)", "Animate(Box, 2, 0, -850, 23, 2, 1)"}},
      {"sink F=10",
       [](const Fx& f) { return FXSink(f, "Box", 0, 10, true); },
       20,
       {"Animate(Box, 1, 1000, 1000, 10, 1, 0)", "Animate(Box, 2, 8840, 1700, 10, 8, 0)",
        "Animate(Box, 6, 0, 255, 10, 10, 0)", "Animate(Box, 2, 1700, 2000, 19, 2, 0)"}},
      {"sling out",
       [](const Fx& f) { return FXSling(f, "Box", 0, 10, false); },
       15,
       {"Animate(Box, 3, 0, 90, 10, 1, 1)", "Animate(Box, 1, 0, 10420, 10, 2, 1)",
        "Animate(Box, 1, 0, -10000, 12, 2, 1)", "Animate(Box, 6, 255, 0, 10, 2, 0)",
        "Animate(Box, 1, 50000, 50000, 17, 1, 0)", "Animate(Box, 2, 50000, 50000, 17, 1, 0)",
        "Animate(Box, 3, 0, 0, 17, 1, 0)"}},
      {"contract unset",
       [](const Fx& f) { return FXContract(f, "Box", -2, 10, false); },
       11,
       {"Animate(Box, 4, 0, -100, 10, 1, 1)", "Animate(Box, 6, 255, 0, 10, 1, 0)",
        "Animate(Box, 1, 50000, 50000, 12, 1, 0)", "Animate(Box, 2, 50000, 50000, 12, 1, 0)",
        "Animate(Box, 3, 0, 0, 12, 1, 0)"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(w.Fx()), c.result) << c.what;
    EXPECT_EQ(w.Take(), c.calls) << c.what;
  }
}

// Y needs no keyframe to undo the exit, because the rise sets it from 2750 in the same first
// frame. X has no other keyframe and would stay out of view.
TEST_F(ProceduresTest, AscendAfterAnExitPutsBackXOnly) {
  Exited();
  FXAscend(w.Fx(), "Box", 0, 10, true);
  EXPECT_EQ(w.Calls(),
            (Lines{"Animate(Box, 1, 1000, 1000, 10, 1, 0)", "Animate(Box, 6, 0, 255, 10, 3, 0)",
                   "Animate(Box, 2, 2750, 2000, 10, 3, 0)"}));
}

// An error result from the writer becomes a ComError that leaves the procedure, so the next
// keyframe is not tried and one call is logged. The raise switch in the zoom test makes the other
// kind of failure, which zoom skips.
TEST_F(ProceduresTest, AWriterErrorResultIsAFailure) {
  w.log->fail["Animate"] = plx::E_FAIL;
  EXPECT_THROW(FXPinwheel(w.Fx(), "Box", 1, 10, true), ppt::ComError);
  EXPECT_EQ(w.Calls().size(), 1u);
}

}  // namespace
}  // namespace tsy::testing
