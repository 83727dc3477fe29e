// The slide loop's animation pass with the real effects: the loop hands
// every step to the dispatch with the slide's effect context.
#include <gtest/gtest.h>

#include "engine/animation/dispatch.h"
#include "engine/slidemovie/animation_list.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/testing/recording_writer.h"
#include "platform/ppt/builder.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy::testing {
namespace {

AnimationStep Step(std::string effect, std::string time) {
  AnimationStep s;
  s.sprite = "Box";
  s.effect = std::move(effect);
  s.time = std::move(time);
  s.speed = 1;
  return s;
}

TEST(LoopTest, TheLoopPlaysItsStepsThroughTheDispatch) {
  auto app = ppt::Application::Create();
  auto deck = ppt::PresentationBuilder(*app).Size(960, 540).Slide().Build();
  auto log = std::make_shared<CallLog>();
  plx::ScriptedPrompter prompter;
  PublishState state;
  state.MovieFrameRate = 30;
  state.prompter = &prompter;
  state.ActiveConversionModule = std::make_shared<RecordingWriter>(log, false);
  SpriteRecord box;
  box.name = "Box";
  box.x = 1000;
  box.y = 2000;
  box.width = 400;
  box.height = 200;
  state.SpriteTable.push_back(box);
  state.AnimationList = {Step("Fly From Right", "1"), Step("Fade~", "3")};
  state.NextClickList = {"1", "3"};
  state.ClickTimeList = {"1", "3", "4"};
  UnusedNeighbours unused;
  EffectDispatch effects;
  SlideLoopNeighbours n{unused, unused, unused, effects, unused};
  ApplyAnimationList(state, *deck->Slides()(1), n, false, 5);
  // Off the right edge of the 960-point slide: r(15360 + 400).
  EXPECT_TRUE(log->Has("Animate(Box, 1, 15760, 15760, 30, 1, 0)"));
  EXPECT_TRUE(log->Has("Animate(Box, 6, 255, 0, 90, 29, 0)"));
  EXPECT_EQ(state.SpriteTable[0].state, 0);
  EXPECT_TRUE(prompter.Questions().empty());
}

}  // namespace
}  // namespace tsy::testing
