// The animation pass on its own: a state with a SpriteTable, the slide's
// step list and click times, a recording writer and the show/hide effects.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/slidemovie/animation_list.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

using testing::CallLog;
using testing::RecordingWriter;
using testing::ShowHideEffects;
using testing::TraceCapture;
using testing::UnusedNeighbours;

// Hands the pass a fixed 2002+ list.
class PresetList final : public SlideTimingAndMasters {
 public:
  // Filled by the test before Run; left empty, the slide has no animation steps.
  std::vector<AnimationStep> steps;
  SlideTiming GetTotalTiming(PublishState&, ppt::Slide&) override { return {}; }
  MasterItems CopyMasterHeadersFooters(ppt::Presentation&, ppt::Slide&) override { return {}; }
  std::optional<PresenterRecord> FindPresenter(std::string_view) override { return {}; }
  void PublishPresenterInfo(PublishState&, std::string_view) override {}
  void CreateSlideBGJPEG(ppt::Slide&, const std::filesystem::path&) override {}
  void CreateTimeLineAnimationList(PublishState& state, ppt::Slide&) override {
    // Copied rather than moved, so a test that runs the pass twice starts from the same steps both
    // times.
    state.AnimationList = steps;
  }
  void AddSpriteToAnimList(PublishState&, ppt::Shape&, bool) override {}
};

// Fails for one sprite, plays the others.
class FailingFor final : public AnimationEffects {
 public:
  FailingFor(AnimationEffects& inner, std::string sprite)
      : inner_(inner), sprite_(std::move(sprite)) {}
  int ApplySpriteAnimation(const EffectContext& m, const SpriteAnimation& a) override {
    // Thrown before the inner call, so the failed effect leaves no line in the call log.
    if (a.sprite == sprite_) throw std::runtime_error("effect failed");
    return inner_.ApplySpriteAnimation(m, a);
  }

 private:
  AnimationEffects& inner_;
  std::string sprite_;
};

// A step as the pass reads it: the time is text in seconds, the speed is the effect's length in
// seconds. In these tests afterEffect 1 dims at the next click, 2 hides where the effect ends, 3
// hides on the next click and 0 does nothing. The parameter "p" shows up as the last argument in
// the log, which tells a call that carries the step's parameter from one that does not.
AnimationStep Step(std::string sprite, std::string effect, std::string time, float speed = 0.5f,
                   int afterEffect = 0, int paragraphs = 0) {
  AnimationStep s;
  s.sprite = std::move(sprite);
  s.effect = std::move(effect);
  s.time = std::move(time);
  s.speed = speed;
  s.afterEffect = afterEffect;
  s.paragraphCount = paragraphs;
  s.parameter = "p";
  return s;
}

// Runs ApplyAnimationList on a one-slide deck at 30 frames per second, so an expected frame is the
// time in seconds × 30. Writer and effects record into the same log, which therefore shows their
// calls in one common order.
class AnimationPassTest : public ::testing::Test {
 protected:
  AnimationPassTest() {
    state_.MovieFrameRate = 30;
    // Scripts go into a movie only at this value; the step script test depends on it.
    state_.SwfCompression = 1;
    state_.ActiveConversionModule = std::make_shared<RecordingWriter>(log_, false);
  }
  void Sprites(std::initializer_list<const char*> names) {
    for (const char* n : names) state_.SpriteTable.push_back({n, 100, 200});
  }
  void Run(bool xp = true, float duration = 9.5f) { Run(effects_, xp, duration); }
  // With xp true the steps come from core_; with false the pass works on what state_.AnimationList
  // already holds.
  void Run(AnimationEffects& effects, bool xp, float duration) {
    SlideLoopNeighbours n{core_, unused_, unused_, effects, unused_};
    ApplyAnimationList(state_, *slide_, n, xp, duration);
  }
  std::vector<std::string> Calls(std::string_view prefix) const { return log_->Starting(prefix); }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationPtr deck_ = ppt::PresentationBuilder(*app_).Slide().Build();
  ppt::SlidePtr slide_ = deck_->Slides()(1);
  // Has to be declared before effects_, which takes it in its initializer; members are initialized
  // in order of declaration.
  std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
  PresetList core_;
  UnusedNeighbours unused_;
  // The 30 must match the MovieFrameRate set in the constructor, or the recorded frames would not
  // fit the expected ones.
  ShowHideEffects effects_{log_, 30};
  PublishState state_;
};

TEST_F(AnimationPassTest, WithoutStepsEverySpriteShowsFromTheFirstFrameAndDummyLastsTheSlide) {
  Sprites({"BGSlide", "Box"});
  Run(true, 9.5f);
  // Compares the whole log, so the order of the calls and the absence of others are tested too.
  // Dummy is placed at 9.5 × 30 = 285, the slide's last frame.
  EXPECT_EQ(log_->calls, (std::vector<std::string>{
                             "Animate(BGSlide, 1, 0, 0, 0, 1, 1)",
                             "Animate(Box, 1, 0, 0, 0, 1, 1)",
                             "BeginSprite(Dummy, 0, 0, 100, 100, 1000, 0)",
                             "EndSprite()",
                             "Animate(Dummy, 1, 0, 0, 285, 1, 1)",
                         }));
  for (const auto& row : state_.SpriteTable) {
    EXPECT_EQ(row.currentX, row.x);
    EXPECT_EQ(row.currentY, row.y);
    EXPECT_EQ(row.state, 1);
  }
}

// The after effect of a step reads the following entry of NextClickList: step 0 uses entry 1,
// "7.13". Its frame is cut, not rounded: 7.13 × 30 = 213.9 gives 213. The steps themselves start
// at 2.4 × 30 = 72 and 9 × 30 = 270.
TEST_F(AnimationPassTest, WorkedExample) {
  // A step at 2.4 s that hides on the next click, at 7.13 s.
  Sprites({"Box", "Other"});
  core_.steps = {Step("Box", "Fly From Bottom", "2.4", 0.5f, 3),
                 Step("Other", "Appear", "9", 1.0f)};
  state_.NextClickList = {"2.4", "7.13"};
  Run();
  EXPECT_EQ(Calls("ApplySpriteAnimation"),
            (std::vector<std::string>{
                "ApplySpriteAnimation(Fly From Bottom, Box, 72, True, 0.5, False, p)",
                "ApplySpriteAnimation(Hide, Box, 213, True, 0.5, False, p)",
                "ApplySpriteAnimation(Appear, Other, 270, True, 1, False, p)",
            }));
  // Both start hidden: no empty move at frame 0, no Dummy.
  EXPECT_FALSE(log_->Has("Animate(Box, 1, 0, 0, 0, 1, 1)"));
  EXPECT_FALSE(log_->Has("BeginSprite(Dummy, 0, 0, 100, 100, 1000, 0)"));
}

TEST_F(AnimationPassTest, ANextClickThatCannotBeReadSkipsTheAfterEffectOnly) {
  Sprites({"Box", "Other"});
  core_.steps = {Step("Box", "Appear", "1", 0.5f, 3), Step("Other", "Appear", "2")};
  // The hide of step 0 looks at entry 1, and "soon" cannot be converted to a time. Other must
  // still play at 2 × 30 = 60.
  state_.NextClickList = {"", "soon"};
  TraceCapture traces;
  Run();
  EXPECT_EQ(traces.Count("Create Error# 13 Description:Type mismatch"), 2u);
  EXPECT_EQ(Calls("ApplySpriteAnimation(Hide").size(), 0u);
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Appear, Other, 60, True, 0.5, False, p)"));
}

// Only a sprite whose first step is an entrance is held back at frame 0. An exit (marked by a
// trailing "~"), an emphasis, a motion path, an unsupported effect or a hide needs the sprite in
// view beforehand.
TEST_F(AnimationPassTest, FirstStepDecidesWhetherASpriteStartsVisible) {
  Sprites({"In", "Out", "Spin", "Path", "Odd", "Late"});
  // Out and In each have two steps in opposite order: the later entrance of Out must not hide it
  // at the start, and the later exit of In must not show it.
  core_.steps = {Step("In", "Fly From Bottom", "1"), Step("Out", "Fly From Bottom~", "1"),
                 Step("Spin", "Emphasis Spin", "2"), Step("Path", "Motion Circle", "2"),
                 Step("Odd", "Not Supported", "3"),  Step("Late", "Hide", "3"),
                 Step("Out", "Appear", "4"),         Step("In", "Fly From Bottom~", "5")};
  // One entry for each of the eight steps, in the order of the list.
  state_.NextClickList = {"1", "2", "2", "3", "3", "4", "5", "6"};
  Run();
  const auto shown = Calls("Animate(");
  for (const char* name : {"Out", "Spin", "Path", "Odd", "Late"}) {
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "Animate(" + std::string(name) + ", 1, 0, 0, 0, 1, 1)"),
              shown.end())
        << name;
  }
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Animate(In, 1, 0, 0, 0, 1, 1)"), shown.end());
  // An exit plays without its "~", as no entrance.
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Fly From Bottom, Out, 30, False, 0.5, False, p)"));
}

TEST_F(AnimationPassTest, ParagraphStepsAnimateTheParagraphSpritesInTheTable) {
  Sprites({"Text", "Textparagraph1", "Textparagraph2"});
  // The "~" on both sides of the name marks a step that works on the shape's paragraphs. The count
  // is 3, but the table has no Textparagraph3, and the expected calls contain none for it.
  core_.steps = {Step("~Text~", "Appear", "1", 0.5f, 0, 3)};
  state_.NextClickList = {""};
  Run();
  EXPECT_EQ(Calls("ApplySpriteAnimation"),
            (std::vector<std::string>{
                "ApplySpriteAnimation(Appear, Textparagraph1, 30, True, 0.5, False, p)",
                "ApplySpriteAnimation(Appear, Textparagraph2, 30, True, 0.5, False, p)",
            }));
  // The shape's own sprite stays in view; its paragraphs wait for the step.
  EXPECT_TRUE(log_->Has("Animate(Text, 1, 0, 0, 0, 1, 1)"));
  EXPECT_FALSE(log_->Has("Animate(Textparagraph1, 1, 0, 0, 0, 1, 1)"));
}

// The last step has no following entry in NextClickList, so its hide is timed from ClickTimeList.
// With no click recorded after the step it comes at 2 + 5 = 7 s, frame 210. This hide is logged
// with speed 1 and an empty parameter, not with the step's own values.
TEST_F(AnimationPassTest, HideOnNextClickOfTheLastStepComesFiveSecondsLaterWithoutAClick) {
  Sprites({"Box"});
  core_.steps = {Step("Box", "Appear", "2", 0.5f, 3)};
  state_.ClickTimeList = {"2"};
  state_.NextClickList = {""};
  Run();
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Hide, Box, 210, True, 1, False, )"));
  // With a recorded click after the step, at that click.
  log_->calls.clear();
  // The click at 2 s is the step's own time and does not count as later; the one at 4 s does,
  // giving 4 × 30 = 120.
  state_.ClickTimeList = {"2", "4"};
  Run();
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Hide, Box, 120, True, 1, False, )"));
}

TEST_F(AnimationPassTest, HideAfterTheStepHidesWhereItsEffectEnds) {
  Sprites({"Box", "Forever"});
  // Box starts at frame 30 and lasts 0.5 s, or 15 frames, so its hide falls on frame 45. The
  // negative speed of Forever stands for an effect without end.
  core_.steps = {Step("Box", "Appear", "1", 0.5f, 2), Step("Forever", "Appear", "1", -1.0f, 2)};
  state_.NextClickList = {"1", "1"};
  Run();
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Appear, Box, 30, True, 0.5, True, p)"));
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Hide, Box, 45, True, 1, False, )"));
  EXPECT_TRUE(log_->Has("Animate(Box, 6, 0, 0, 45, 1, 0)"));
  // An effect without end never ends, so nothing hides it.
  EXPECT_EQ(log_->Starting("ApplySpriteAnimation(Hide, Forever").size(), 0u);
}

TEST_F(AnimationPassTest, DimAfterTheStepAtTheNextClickWithItsColour) {
  Sprites({"A", "B"});
  auto a = Step("A", "Appear", "1", 0.5f, 1);
  // The colour reaches the effect as decimal text: 0x00FF00 becomes 65280.
  a.dimColor = 0x00FF00;
  auto b = Step("B", "Appear", "3", 0.5f, 1);
  b.dimColor = 255;
  core_.steps = {a, b};
  state_.NextClickList = {"2", "3"};
  // A is not the last step and dims at entry 1 of NextClickList, 3 × 30 = 90. B is the last one
  // and takes the first click after its own 3 s, which is 8 s, frame 240.
  state_.ClickTimeList = {"1", "3", "8"};
  Run();
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Dim, A, 90, True, 1, False, 65280)"));
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Dim, B, 240, True, 1, False, 255)"));
}

TEST_F(AnimationPassTest, AStepScriptRunsAtItsFrameEvenWithoutItsSprite) {
  Sprites({"Box"});
  // No row of the SpriteTable is named Gone, so there is nothing to animate, yet the script is
  // still due at 2 × 30 = 60.
  auto s = Step("Gone", "Appear", "2");
  s.script = "_root.pptHyperMediaObject(\"a\", \"b\", \"0\");";
  core_.steps = {s};
  state_.NextClickList = {""};
  Run();
  EXPECT_TRUE(log_->Has("AddTimelineScript(60, _root.pptHyperMediaObject(\"a\", \"b\", \"0\");)"));
  EXPECT_EQ(Calls("ApplySpriteAnimation").size(), 0u);
}

TEST_F(AnimationPassTest, AFailingEffectCostsThatCallOnly) {
  Sprites({"A", "B"});
  core_.steps = {Step("A", "Appear", "1"), Step("B", "Appear", "2")};
  state_.NextClickList = {"2", ""};
  // Wraps the recording effects, so B's call is still logged while A's throws.
  FailingFor failing(effects_, "A");
  TraceCapture traces;
  Run(failing, true, 5);
  EXPECT_TRUE(traces.Has("Create Error# -2147467259 Description:effect failed\tFalse\t"));
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Appear, B, 60, True, 0.5, False, p)"));
}

TEST_F(AnimationPassTest, LegacyStepsWithoutASpriteAreDroppedWithTheirOwnAfterEffects) {
  // Each build step carries its own dim colour, so the colours in the final calls show which step
  // an after effect came from.
  PrepareLegacyAnimationList(
      state_, std::vector<BuildStep>{{"S1", 1, 111}, {"S2", 1, 222}, {"S3", 1, 333}});
  ASSERT_EQ(state_.AnimationList.size(), 3u);
  EXPECT_EQ(state_.BuildOrderList, (std::vector<std::string>{"S1", "S2", "S3"}));
  // The speed a prepared step has before anything fills it in; the second step keeps it because
  // its shape gets no sprite.
  EXPECT_EQ(state_.AnimationList[1].speed, -2.0f);
  // The builder filled the first and third steps; the second shape made no sprite.
  state_.AnimationList[0].sprite = "Shape11";
  state_.AnimationList[0].effect = "Fly From Bottom";
  state_.AnimationList[0].time = "0";
  state_.AnimationList[2].sprite = "Shape13";
  state_.AnimationList[2].effect = "Fly From Bottom";
  state_.AnimationList[2].time = "2";
  state_.NextClickList = {"1", "2", "3"};
  Sprites({"Shape11", "Shape13"});
  // With xp false core_ must not be asked for steps: its empty list would replace the three
  // prepared above.
  Run(false, 5);
  // The step of S2 is gone, and its colour 222 must not move to a neighbour.
  EXPECT_EQ(state_.AnimationList.size(), 2u);
  // Both legacy steps are entrances: neither sprite shows before its step.
  EXPECT_EQ(Calls("Animate(Shape1").size(), 2u);  // one each, from the effects
  // Shape11 dims at entry 1 of NextClickList, 2 × 30 = 60.
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Dim, Shape11, 60, True, 1, False, 111)"));
  // After the drop Shape13 is the last step, and no clicks are recorded, so it dims at 2 + 5 = 7
  // s, frame 210. That lies past the slide's 5 s and is not cut back to them.
  EXPECT_TRUE(log_->Has("ApplySpriteAnimation(Dim, Shape13, 210, True, 1, False, 333)"));
}

}  // namespace
}  // namespace tsy
