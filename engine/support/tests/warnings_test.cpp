/*
 * Checks that WarnModelLosses turns the losses recorded on slides and shapes into warnings in a
 * fixed order, and gives none for a deck without losses. Each test builds a small deck in memory
 * and runs the walk on a fresh PublishState.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/support/publish_state.h"
#include "platform/ppt/builder.h"

namespace tsy {
namespace {

// Flattens each warning to "slide|object|text", so one vector comparison checks content and order
// together. A loss of the slide itself has an empty middle field.
std::vector<std::string> Lines(const PublishState& state) {
  std::vector<std::string> lines;
  for (const PublishWarning& w : state.warnings)
    lines.push_back(std::to_string(w.slide) + "|" + w.object + "|" + w.text);
  return lines;
}

TEST(WarnModelLosses, ListsEachSlidesOwnLossesThenItsShapesAndGroupMembers) {
  auto app = ppt::Application::Create();
  auto p = ppt::PresentationBuilder(*app)
               .Slide().Rect(0, 0, 10, 10).Name("Plain")
               .Slide().Rect(0, 0, 10, 10).Name("Inner").Rect(20, 0, 10, 10).Name("Other").Group(2)
               .Name("Outer")
               .Build();
  p->Slides().Item(2)->AddLoss("transition drawn as a fade");
  // Recorded on the member before the group, yet expected after it: the walk sets the order, not
  // the recording.
  p->Slides().Item(2)->Shapes().Item(1)->GroupItems().Item("Inner")->AddLoss("chart not drawn");
  p->Slides().Item(2)->Shapes().Item(1)->AddLoss("group shadow left out");

  PublishState state;
  WarnModelLosses(state, *p);

  EXPECT_EQ(Lines(state), (std::vector<std::string>{"2||transition drawn as a fade",
                                                     "2|Outer|group shadow left out",
                                                     "2|Inner|chart not drawn"}));
}

TEST(WarnModelLosses, AFaithfulDeckGivesNoWarnings) {
  auto app = ppt::Application::Create();
  auto p = ppt::PresentationBuilder(*app).Slide().Rect(0, 0, 10, 10).Build();
  PublishState state;
  WarnModelLosses(state, *p);
  EXPECT_TRUE(state.warnings.empty());
}

}  // namespace
}  // namespace tsy
