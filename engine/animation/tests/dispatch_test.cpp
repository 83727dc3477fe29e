// The dispatch: start frames, default durations, variant arguments, the
// recorded state, the error report and the whole vocabulary.
#include "engine/animation/dispatch.h"

#include <gtest/gtest.h>

#include "engine/animation/tests/effect_world.h"
#include "engine/animation/tests/effect_parameters.h"

namespace tsy::testing {
namespace {

// Gives each test a fresh world with one sprite, Box, centred at 1000, 2000 and 400 by 200 in
// size; the expected positions below follow from these numbers.
class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { w.Add("Box", 1000, 2000, 400, 200); }
  EffectWorld w;
};

// Compares the whole list of writer calls, so a missing, extra or reordered keyframe fails.
// Animate lines read sprite, property, from, to, start, frames, relative; AddEffect lines carry
// the start and the frame count as their fourth and fifth values, and a negative effect number on
// exits.
TEST_F(DispatchTest, RowsWithTheirDefaultsAndArguments) {
  struct Case {
    const char* name;
    bool entrance;
    // Seconds, with two special values: -2 leaves the duration to the effect's own default, -1
    // stands for an effect without end.
    float speed;
    // Start frame as handed to the dispatch, before it is raised to 1 or shifted by an effect's
    // own delay.
    int S;
    int frameRate;
    Lines calls;
  };
  const Case cases[] = {
      // Start frames below 1 count as 1; unknown names fade with the speed as received.
      {"fade", true, -2, 0, 30, {"Animate(Box, 6, 0, 255, 1, 2, 0)"}},
      {"", true, 1, -5, 30, {"Animate(Box, 6, 0, 255, 1, 29, 0)"}},
      {"Cover Left", true, -2, 10, 30, {"Animate(Box, 6, 0, 255, 10, 2, 0)"}},
      {"Not Supported", true, 1, 10, 30, {"Animate(Box, 6, 0, 255, 10, 29, 0)"}},
      // "Fade" has 0.66 s: F = 19.
      {"Fade", true, -2, 10, 30, {"Animate(Box, 6, 0, 255, 10, 18, 0)"}},
      {"Appear", true, 1, 1, 30, {"Animate(Box, 6, 0, 255, 0, 1, 0)"}},
      {"Appear",
       false,
       1,
       10,
       30,
       {"Animate(Box, 1, 50000, 50000, 41, 1, 0)", "Animate(Box, 2, 50000, 50000, 41, 1, 0)",
        "Animate(Box, 3, 0, 0, 41, 1, 0)"}},
      {"Flash Once Fast",
       false,
       -2,
       10,
       30,
       {"Animate(Box, 1, 50000, 50000, 11, 1, 0)", "Animate(Box, 2, 50000, 50000, 11, 1, 0)",
        "Animate(Box, 3, 0, 0, 11, 1, 0)", "Animate(Box, 6, 0, 255, 20, 1, 0)",
        "Animate(Box, 1, 50000, 50000, 31, 1, 0)", "Animate(Box, 2, 50000, 50000, 31, 1, 0)",
        "Animate(Box, 3, 0, 0, 31, 1, 0)"}},
      {"Box Out", true, -2, 10, 30, {"AddEffect(Box, 3, 1, 10, 50, 1000, 2000)"}},
      {"Box In", true, -2, 10, 30, {"AddEffect(Box, 3, 0, 10, 20, 1000, 2000)"}},
      // Circle and plus without a duration take the box's.
      {"Circle Out", false, -2, 10, 30, {"AddEffect(Box, -3, 5, 10, 50, 1000, 2000)"}},
      {"Plus In", true, -2, 10, 30, {"AddEffect(Box, 3, 4, 10, 20, 1000, 2000)"}},
      // An effect without end (-1) still lasts a frame.
      {"Wipe Left", true, -1, 10, 30, {"AddEffect(Box, 1, 3, 10, 1, 1000, 2000)"}},
      {"Strips Up Right", false, 1, 10, 30, {"AddEffect(Box, -4, 4, 10, 30, 1000, 2000)"}},
      {"Peek From Left",
       true,
       -2,
       10,
       30,
       {"AddEffect(Box, 6, 3, 10, 40, 1000, 2000)", "Animate(Box, 1, 600, 1000, 10, 40, 0)"}},
      {"Peek From Down",
       false,
       1,
       10,
       30,
       {"AddEffect(Box, -6, 1, 10, 30, 1000, 2000)", "Animate(Box, 2, 0, 200, 10, 30, 1)"}},
      // Glide at 15 frames a second: FXStretch gets 0.5 s from 3 + r(7.5) = 11.
      {"Glide",
       true,
       1,
       3,
       15,
       {"Animate(Box, 6, 255, 255, 11, 1, 0)", "Animate(Box, 1, 800, 800, 11, 1, 0)",
        "Animate(Box, 2, 2000, 2000, 11, 1, 0)", "Animate(Box, 1, 0, 200, 11, 9, 1)",
        "Animate(Box, 4, 0, 255, 11, 9, 0)", "Animate(Box, 6, 0, 255, 11, 6, 0)"}},
      {"Glide",
       false,
       1,
       3,
       15,
       {"Animate(Box, 1, 0, -200, 3, 9, 1)", "Animate(Box, 4, 255, 0, 3, 9, 0)",
        "Animate(Box, 6, 255, 0, 3, 6, 0)", "Animate(Box, 1, 50000, 50000, 13, 1, 0)",
        "Animate(Box, 2, 50000, 50000, 13, 1, 0)", "Animate(Box, 3, 0, 0, 13, 1, 0)"}},
      // Credits at 2 s: FXFly gets 1.9 s, F = Fix(30 × 1.9f) = 56.
      {"Credits",
       false,
       2,
       10,
       30,
       {"Animate(Box, 2, -200, 8840, 11, 55, 0)", "Animate(Box, 1, 50000, 50000, 67, 1, 0)",
        "Animate(Box, 2, 50000, 50000, 67, 1, 0)", "Animate(Box, 3, 0, 0, 67, 1, 0)"}},
      {"Emphasis Spin", true, 1, 10, 30, {"Animate(Box, 3, 0, 90, 10, 30, 1)"}},
      {"Emphasis Transparency",
       true,
       1,
       10,
       30,
       {"Animate(Box, 6, 255, 128, 10, 28, 0)", "Animate(Box, 6, 255, 255, 39, 1, 0)"}},
  };
  for (const Case& c : cases) {
    // A world of its own for each row, because an exit changes the recorded state and would add
    // keyframes to the next entrance.
    EffectWorld one;
    one.Add("Box", 1000, 2000, 400, 200);
    one.frameRate = c.frameRate;
    // Only these two rows need a parameter: "90" becomes the relative turn from 0 to 90, and "0.5"
    // the alpha 128, half of 255 rounded.
    const std::string parameter = std::string(c.name) == "Emphasis Spin"           ? "90"
                                  : std::string(c.name) == "Emphasis Transparency" ? "0.5"
                                                                                   : "";
    one.Play(c.name, "Box", c.S, c.entrance, c.speed, parameter);
    EXPECT_EQ(one.Calls(), c.calls) << c.name << (c.entrance ? " in" : " out");
    EXPECT_TRUE(one.Messages().empty()) << c.name;
  }
}

// Plays several effects on one sprite, so each step starts from the state the one before it left.
TEST_F(DispatchTest, StateAfterEachEffect) {
  w.Play("Fly From Left", "Box", 10, false, 1);
  EXPECT_EQ(w.State("Box"), "0");
  w.Play("Fly From Left", "Box", 50, true, 1);
  EXPECT_EQ(w.State("Box"), "1");
  // "Hide" comes as an entrance, yet the sprite is gone: a later entrance puts it back.
  w.Play("Hide", "Box", 90, true, 1);
  EXPECT_EQ(w.State("Box"), "0");
  // Drops the earlier calls so that the comparison sees the Fade alone.
  w.log->calls.clear();
  w.Play("Fade", "Box", 100, true, 1);
  // The two position keyframes come first because the state was "0"; a Fade on a sprite still on
  // stage writes the alpha line only.
  EXPECT_EQ(w.Calls(), (Lines{"Animate(Box, 1, 1000, 1000, 100, 1, 0)",
                              "Animate(Box, 2, 2000, 2000, 100, 1, 0)",
                              "Animate(Box, 6, 0, 255, 100, 29, 0)"}));
  EXPECT_EQ(w.State("Box"), "1");
}

TEST_F(DispatchTest, ATurnedShapeThatExitsComesBackWithItsOwnTurn) {
  w.table[0].rotation = 45;
  w.Play("Fade", "Box", 10, false, 1);
  // An exit from frame 10 with 30 frames hides at 10 + 30 + 1 = 41. The hiding keyframe carries
  // the shape's turn with its sign reversed, so 45 is written as -45 and not as 0.
  EXPECT_TRUE(w.log->Has("Animate(Box, 3, -45, -45, 41, 1, 0)"));
}

// Makes one thing fail per row and checks that the failure ends in a single message to the user
// instead of an exception, with the state untouched.
TEST_F(DispatchTest, FailuresAreReportedAndLeaveTheState) {
  struct Case {
    const char* what;
    // Runs after Box is added and before the effect is played, so the fault hits the effect and
    // not the setup.
    std::function<void(EffectWorld&)> arrange;
    const char* effect;
    const char* parameter;
    // Only the beginning of the expected text, since the slide size row leaves the description
    // after the number open.
    std::string message;
  };
  const Case cases[] = {
      {"writer error", [](EffectWorld& e) { e.log->fail["Animate"] = plx::E_FAIL; }, "Fade", "",
       "Error ApplySpriteAnimation# -2147467259: Method 'Animate' of object 'IConversionModule' "
       "failed"},
      {"mask error", [](EffectWorld& e) { e.log->fail["AddEffect"] = plx::E_OUTOFMEMORY; },
       "Box In", "",
       "Error ApplySpriteAnimation# -2147024882: Method 'AddEffect' of object "
       "'IConversionModule' failed"},
      {"slide size", [](EffectWorld& e) { e.app->Faults().Fail("Presentation.PageSetup"); },
       "Fly From Left", "", "Error ApplySpriteAnimation# -2147467259: "},
      {"no segment", [](EffectWorld&) {}, "Motion", "0 0~0~1",
       "Error ApplySpriteAnimation# 11: Division by zero"},
  };
  for (const Case& c : cases) {
    EffectWorld e;
    e.Add("Box", 1000, 2000, 400, 200);
    c.arrange(e);
    e.Play(c.effect, "Box", 10, false, 1, c.parameter);
    // Stops the test here on a wrong count, because the next lines index the first message.
    ASSERT_EQ(e.Messages().size(), 1u) << c.what;
    EXPECT_TRUE(e.Messages()[0].starts_with(c.message)) << e.Messages()[0];
    EXPECT_EQ(e.prompter.Questions()[0].message.icon, plx::MessageIcon::Exclamation);
    // Each row plays an exit, which would leave "0" on success; "1" shows that the state changes
    // only once the effect has gone through.
    EXPECT_EQ(e.State("Box"), "1") << c.what;
  }
}

// Plays each name in both directions at four speeds, each time in a new world: 123 names give 984
// runs. It checks what must hold for them all, not the exact keyframes.
TEST(VocabularyTest, EveryNameReachesItsHandlerAndLeavesTheRightState) {
  const std::vector<std::string_view> names = EffectNames();
  // Pins the size of the vocabulary, so a name added or lost has to be acknowledged here.
  EXPECT_EQ(names.size(), 123u);
  for (std::string_view name : names) {
    for (bool entrance : {true, false}) {
      for (float speed : {-2.0f, 0.0f, 1.0f, -1.0f}) {
        EffectWorld w;
        w.Add("Box", 1000, 2000, 400, 200);
        w.Play(std::string(name), "Box", 10, entrance, speed, ParameterFor(name));
        const std::string what =
            std::string(name) + (entrance ? " in " : " out ") + plx::SingleToText(speed);
        // The first message is read only when the check fails, which is when there is one; the
        // streamed part is not evaluated otherwise.
        EXPECT_TRUE(w.Messages().empty()) << what << ": " << w.Messages()[0];
        EXPECT_FALSE(w.Calls().empty()) << what;
        for (const std::string& call : w.Calls()) {
          // Every duration at least one frame.
          const size_t last = call.rfind(", ");
          const size_t before = call.rfind(", ", last - 1);
          const std::string durationText =
              call.starts_with("Animate") ? call.substr(before + 2, last - before - 2) : "";
          if (!durationText.empty()) {
            EXPECT_GE(std::stoi(durationText), 1) << what << " " << call;
          }
        }
        // "Hide" removes the sprite even when it is played as an entrance, so it is the one name
        // whose entrance must leave "0".
        const bool onStage = entrance && name != "Hide";
        EXPECT_EQ(w.State("Box"), onStage ? "1" : "0") << what;
      }
    }
  }
}

}  // namespace
}  // namespace tsy::testing
