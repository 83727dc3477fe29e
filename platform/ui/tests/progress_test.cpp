/*
 * Exercises the progress classes without a window: bar values and their limits, label texts,
 * cancelling from the event pump, and what the headless variant prints. RecordingProgress logs
 * changes as strings, which lets the tests check their order as well as the final state.
 */
#include "platform/ui/progress.h"

#include <gtest/gtest.h>

namespace plx {
namespace {

TEST(BasicProgress, BarsStartAtZeroOfHundredAndStayInRange) {
  RecordingProgress p;
  EXPECT_EQ(p.Max("prgOverAll"), 100);
  EXPECT_EQ(p.Value("prgOverAll"), 0);
  // The maximum becomes 26, which the clamped value and the events below rely on.
  p.SetMax("prgOverAll", 2 * 3 + 20);
  p.Step("prgOverAll");
  p.Step("prgOverAll", 4);
  EXPECT_EQ(p.Value("prgOverAll"), 5);
  p.SetValue("prgOverAll", 1000);  // past the maximum: held at it
  EXPECT_EQ(p.Value("prgOverAll"), 26);
  p.SetValue("prgOverAll", -3);
  EXPECT_EQ(p.Value("prgOverAll"), 0);
  p.SetValue("prgMinor", 80);
  p.SetMax("prgMinor", 10);  // lowering the maximum lowers the value
  EXPECT_EQ(p.Value("prgMinor"), 10);
  // One entry for each of the seven changing calls, as name=value/maximum after clamping; reads
  // leave none. prgMinor shows 80/100 because it still had the starting maximum.
  EXPECT_EQ(p.Events(), (std::vector<std::string>{"prgOverAll=0/26", "prgOverAll=1/26", "prgOverAll=5/26",
                                                  "prgOverAll=26/26", "prgOverAll=0/26", "prgMinor=80/100",
                                                  "prgMinor=10/10"}));
}

TEST(BasicProgress, LabelsKeepTheirText) {
  RecordingProgress p;
  EXPECT_EQ(p.Text("lblOverall"), "");
  p.SetText("lblOverall", "Creating slide 1 of 3");
  p.SetText("lblMinor", "Encoding narration");
  EXPECT_EQ(p.Text("lblOverall"), "Creating slide 1 of 3");
  EXPECT_EQ(p.Events().back(), "lblMinor: Encoding narration");
}

TEST(BasicProgress, DoEventsRunsTheHookAndCancelIsSeen) {
  RecordingProgress p;
  int pumped = 0;
  p.SetDoEventsHook([&] { ++pumped; });
  p.CancelAtDoEvents(3);
  int steps = 0;
  // The third DoEvents sets the cancel, so the loop ends after three steps; the bound of ten keeps
  // the test finite if it is never seen.
  while (!p.Cancelled() && steps < 10) {
    ++steps;
    p.DoEvents();
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(pumped, 3);
  EXPECT_EQ(p.DoEventsCalls(), 3);
  p.ResetCancel();
  EXPECT_FALSE(p.Cancelled());
}

TEST(HeadlessProgress, PrintsLabelChanges) {
  HeadlessProgress p;
  testing::internal::CaptureStderr();
  p.SetText("lblOverall", "Publishing");
  p.SetValue("prgOverAll", 5);
  p.DoEvents();  // no hook: nothing happens
  // Only the label line is expected: the bar's new value prints nothing.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[progress] lblOverall: Publishing\n");
}

}  // namespace
}  // namespace plx
