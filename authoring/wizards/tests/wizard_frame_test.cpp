// The wizards' frame: pages, Back and Next, header texts and the header's set-up.
#include "authoring/wizards/wizard_frame.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace authoring::wizards {
namespace {

namespace fs = std::filesystem;

// Builds a flow with pages 0 to 4. The last page is not set here, so the tests rely on the flow's
// default of 4. The header depends on the page alone: page 0 reads "START", page 2 "2 of 3" and
// page 4 "FINISH".
WizardFlow FivePages() {
  WizardFlow flow;
  flow.header = [](int page) {
    HeaderTexts t{.title = "Test Wizard", .instructions = "page " + std::to_string(page)};
    t.steps = page == 0 ? "START" : page == 4 ? "FINISH" : StepText(page, 3);
    return t;
  };
  return flow;
}

TEST(WizardFrame, OpensOnTheWelcomePageWithBackDisabled) {
  WizardFrame f(FivePages());
  int changes = 0;
  // Registered before Open, so that the single notice Open sends is counted.
  f.OnChange([&] { ++changes; });
  f.Open(0);
  EXPECT_EQ(f.CurrentPage(), 0);
  EXPECT_FALSE(f.BackEnabled());
  EXPECT_EQ(f.NextCaption(), "Next >");
  EXPECT_EQ(f.Header().steps, "START");
  EXPECT_EQ(changes, 1);
  f.Advance();  // page 1, the first step page: Back stays disabled
  EXPECT_EQ(f.CurrentPage(), 1);
  EXPECT_FALSE(f.BackEnabled());
  EXPECT_EQ(f.Header().steps, "1 of 3");
  f.Back();  // disabled: nothing
  EXPECT_EQ(f.CurrentPage(), 1);
}

// Page 1 is both the opening page and the first step page. Back is tied to the first step page, so
// returning there disables it again.
TEST(WizardFrame, EditModeOnPageOneEnablesBackOnlyAfterIt) {
  WizardFrame f(FivePages());
  f.Open(1);
  EXPECT_FALSE(f.BackEnabled());
  f.Advance();
  EXPECT_EQ(f.CurrentPage(), 2);
  EXPECT_TRUE(f.BackEnabled());
  EXPECT_EQ(f.Header().instructions, "page 2");
  f.Back();
  EXPECT_EQ(f.CurrentPage(), 1);
  EXPECT_FALSE(f.BackEnabled());
  EXPECT_EQ(f.Header().instructions, "page 1");
}

TEST(WizardFrame, LastPageCaptionsFinishAndBackCaptionsNextAgain) {
  WizardFrame f(FivePages());
  f.Open(1);
  // GoTo jumps over pages 2 and 3, yet Back later goes to 3: without a rule of its own the flow
  // steps back by one page and does not follow the pages visited.
  f.GoTo(4);
  EXPECT_TRUE(f.OnLastPage());
  EXPECT_EQ(f.NextCaption(), "Finish");
  EXPECT_EQ(f.Header().steps, "FINISH");
  f.Advance();  // Finish belongs to the wizard: the frame stays
  EXPECT_EQ(f.CurrentPage(), 4);
  f.Back();
  EXPECT_EQ(f.CurrentPage(), 3);
  EXPECT_EQ(f.NextCaption(), "Next >");
  EXPECT_TRUE(f.BackEnabled());
}

TEST(WizardFrame, OwnCaptionsSkippedPagesAndFirstStepPageByMode) {
  WizardFlow flow = FivePages();
  // Moving the last page to 5 also moves the Finish caption, so page 4 is now an ordinary page.
  flow.lastPage = 5;
  flow.nextCaption = "&Next >";
  // This rule decides where Back leads: from 4 to 2, and from other pages one back.
  flow.previousPage = [](int page) { return page == 4 ? 2 : page - 1; };
  WizardFrame f(flow);
  // Makes page 2 the first step page, so Back is disabled there although page 1 comes before it.
  f.SetFirstStepPage(2);
  f.Open(1);
  EXPECT_EQ(f.NextCaption(), "&Next >");
  f.GoTo(2);
  EXPECT_FALSE(f.BackEnabled());
  f.GoTo(4);
  EXPECT_TRUE(f.BackEnabled());
  f.Back();  // page 3 is skipped
  EXPECT_EQ(f.CurrentPage(), 2);
  EXPECT_FALSE(f.BackEnabled());
  f.GoTo(5);
  EXPECT_EQ(f.NextCaption(), "Finish");
  // A page beyond the last is ignored and the frame stays on 5.
  f.GoTo(9);  // no such page
  EXPECT_EQ(f.CurrentPage(), 5);
}

// ReturnTo serves a wizard that finds a fault on an earlier page: it restores that page's header
// and the Next caption and sets Back to match the page.
TEST(WizardFrame, ReturnToAPageDisablesBackOnlyOnTheFirstStepPage) {
  WizardFrame f(FivePages());
  f.Open(1);
  f.GoTo(4);
  ASSERT_TRUE(f.BackEnabled());
  f.ReturnTo(2);  // a check on page 2 failed
  EXPECT_EQ(f.CurrentPage(), 2);
  EXPECT_TRUE(f.BackEnabled());
  EXPECT_EQ(f.NextCaption(), "Next >");
  EXPECT_EQ(f.Header().instructions, "page 2");
  f.GoTo(4);
  f.ReturnTo(1);  // unlike GoTo, the first step page disables Back
  EXPECT_EQ(f.CurrentPage(), 1);
  EXPECT_FALSE(f.BackEnabled());
  EXPECT_EQ(f.Header().steps, "1 of 3");
  f.ReturnTo(7);  // no such page
  EXPECT_EQ(f.CurrentPage(), 1);
}

TEST(WizardFrame, HeaderVariablesOfStepAndSinglePages) {
  using V = std::vector<std::pair<std::string, std::string>>;
  // The keys are compared exactly, in order and in letter case, including "vSTEPs". A single page
  // has no step text and sends "hideSteps" in its place.
  EXPECT_EQ(HeaderVariables({.title = "T", .instructions = "I", .steps = "2 of 4"}),
            (V{{"vTitle", "T"}, {"vInstructions", "I"}, {"vSTEPs", "2 of 4"}}));
  EXPECT_EQ(HeaderVariables(SinglePageHeader("Quiz", "Choose")),
            (V{{"vTitle", "Quiz"}, {"vInstructions", "Choose"}, {"hideSteps", "1"}}));
}

TEST(HeaderSetup, ScaleModeByResolutionAndEmptyHeaderForNoRegularFile) {
  const fs::path dir = fs::path(::testing::TempDir()) / "wizard_header";
  // Clears what an interrupted run may have left; mkfifo fails if the path already exists.
  fs::remove_all(dir);
  fs::create_directories(dir / "folder.swf");
  std::ofstream(dir / "small.swf") << "FWS";
  // Opening a pipe for reading waits until someone writes to it, so the set-up has to look at the
  // file type instead of trying to open the movie.
  ASSERT_EQ(::mkfifo((dir / "fifo.swf").c_str(), 0600), 0);
  struct Case {
    fs::path movie;
    double dpi;
    bool mustExist;
    bool load;
    std::string scale;
  };
  // Only exactly 96 dpi gives NoScale; 96.5 already gives ExactFit, so the value is not rounded
  // first. A folder or a pipe named like a movie counts as missing. With mustExist off the file is
  // not looked for, and the scale still follows the resolution.
  const Case cases[] = {
      {dir / "small.swf", 96, true, true, "NoScale"},
      {dir / "small.swf", 120, true, true, "ExactFit"},
      {dir / "small.swf", 96.5, true, true, "ExactFit"},
      {dir / "missing.swf", 96, true, false, ""},
      {dir / "folder.swf", 96, true, false, ""},
      {dir / "fifo.swf", 96, true, false, ""},
      {"", 96, true, false, ""},
      {dir / "missing.swf", 144, false, true, "ExactFit"},  // the narration import loads it anyway
  };
  for (const Case& c : cases) {
    const HeaderSetup s =
        SetUpHeader({.movie = c.movie, .screenDpi = c.dpi, .mustExist = c.mustExist});
    EXPECT_EQ(s.load, c.load) << c.movie;
    EXPECT_EQ(s.scaleMode, c.scale) << c.movie;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace authoring::wizards
