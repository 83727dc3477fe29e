/*
 * Checks the times that GetTotalTiming works out for a slide: when each effect starts, the
 * next-click list and how long the slide lasts. A test builds a deck in memory, adds effects and
 * tags that hold recorded times, then compares the whole SlideTiming. Versions 8.0 and 9.0 go
 * through the legacy model built on AnimationSettings, the fixture's default 11.0 through the
 * effects of the main sequence. Further tests feed in unusable tags, make object model members
 * fail, open presentations from disk and check the number parsing beneath it all.
 */
#include "engine/slidemovie/total_timing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "engine/slidemovie/tests/timing_fixture.h"
#include "platform/ppt/pptx/pptx.h"

namespace tsy {
namespace {

using ppt::msoAnimTriggerAfterPrevious;
using ppt::msoAnimTriggerOnPageClick;
using ppt::msoAnimTriggerWithPrevious;
using testing::TimingTest;

constexpr int kFade = ppt::msoAnimEffectFade;

}  // namespace

// Google Test finds this printer by argument-dependent lookup, which does not look into an unnamed
// namespace. That is why the unnamed namespace is closed before it and reopened after; inside it,
// a failed comparison would no longer print the three fields.
void PrintTo(const SlideTiming& t, std::ostream* os) {
  *os << "{" << t.Duration << ", \"" << t.Timeline << "\", \"" << t.NextClick << "\"}";
}

namespace {

// Takes the texts first and the duration last, while SlideTiming itself starts with the duration.
SlideTiming Timing(const std::string& timeline, const std::string& next, float duration) {
  return SlideTiming{duration, timeline, next};
}

class SlideTimingTest : public TimingTest {
 protected:
  // A slide of n boxes, each with one effect of that trigger, 1 s long.
  ppt::PresentationBuilder ClickSlide(int n, int trigger = msoAnimTriggerOnPageClick) {
    auto b = Deck();
    b.Slide();
    for (int i = 0; i < n; ++i) {
      // AddEffect works on the builder's last shape, so the box has to be added before its effect.
      b.Rect(10.0 * i, 10, 5, 5);
      AddEffect(b, kFade, trigger, 1);
    }
    return b;
  }
  // state_ lives for the whole test, so a setting or flag changed between two runs still holds in
  // the second.
  SlideTiming Run(ppt::PresentationBuilder& b) { return GetTotalTiming(state_, b.slide()); }
};

// ---- 2002 and later -----------------------------------------------------------------

TEST_F(SlideTimingTest, ClicksWithoutRecordedTimesTakeTheClickDelayAfterTheStep) {
  // With nothing recorded, a click comes after the step before has played: 0 + 5 = 5, 5 + 1 + 5 =
  // 11, 11 + 1 + 5 = 17. The slide ends one click delay after the last step, at 22.
  auto b = ClickSlide(3);
  EXPECT_EQ(Run(b), Timing("5/11/17", "0/11/17", 22));
}

TEST_F(SlideTimingTest, RecordedClicksThenTheClickDelay) {
  auto b = ClickSlide(3);
  b.slide().Tags().Add("TIMELINE", "3/8");
  // Once a TIMELINE exists, the 1 s length of the step is not added to a missing click: 8 + 5 =
  // 13, not 14.
  EXPECT_EQ(Run(b), Timing("3/8/13", "0/8/13", 18)) << "the third click lies beyond the record";

  b.slide().Tags().Add("TIMELINEEDIT", "4/6/7.25");
  EXPECT_EQ(Run(b), Timing("4/6/7.25", "0/6/7.25", 12.25f)) << "the edited record wins";
}

TEST_F(SlideTimingTest, RecordedClickBeforeTheCurrentTimeComesOneSecondLater) {
  auto b = ClickSlide(2);
  b.slide().Tags().Add("TIMELINE", "10/4");
  // 4 lies before the first click at 10, so the second click becomes 10 + 1 = 11.
  EXPECT_EQ(Run(b).Timeline, "10/11");
}

TEST_F(SlideTimingTest, RecordedClickAddsTheEffectsDelay) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerOnPageClick, 1, 0.25);
  b.slide().Tags().Add("TIMELINE", "3");
  EXPECT_EQ(Run(b).Timeline, "3.25");
}

TEST_F(SlideTimingTest, EndlessEffectCountsTwoSeconds) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerOnPageClick, 999999);
  b.Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerOnPageClick, 1);
  // The 999999 s effect is taken as 2 s long, so the second click falls at 5 + 2 + 5 = 12.
  EXPECT_EQ(Run(b).Timeline, "5/12");
}

TEST_F(SlideTimingTest, WithAndAfterPrevious) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerOnPageClick, 1);
  b.Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerWithPrevious, 3, 0.5);  // longest of the click: d = 3.5
  b.Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerAfterPrevious, 1, 1);
  // The after-previous step: 1 + 5 + 3.5; t moves on by the previous effect's
  // delay and length (5 + 0.5 + 3 = 8.5); then a closing click 9.5 + 5.
  EXPECT_EQ(Run(b), Timing("5/5.5/9.5/14.5", "0/9.5/9.5/14.5", 19.5f));
}

TEST_F(SlideTimingTest, FirstEffectAfterPreviousStartsAtItsDelay) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerAfterPrevious, 1, 2);
  // A last effect that starts without a click is followed by a closing click: 2 + 5 = 7, and the
  // slide ends at 7 + 5 = 12.
  EXPECT_EQ(Run(b), Timing("2/7", "0/7", 12));
}

TEST_F(SlideTimingTest, LastStepHiddenOnTheNextClickNeedsOneMoreClick) {
  auto b = ClickSlide(2);
  auto& last = *b.slide().TimeLine().MainSequence.list().back();
  last.EffectInformation().AfterEffect = ppt::msoAnimAfterEffectHideOnNextClick;
  // The closing click comes 5 s after the start of the last step, 11 + 5 = 16; the step's own
  // length is not added.
  EXPECT_EQ(Run(b), Timing("5/11/16", "0/11/16", 21));

  last.EffectInformation().AfterEffect = ppt::msoAnimAfterEffectDim;
  b.slide().Tags().Add("TIMELINE", "2/4/9");
  EXPECT_EQ(Run(b), Timing("2/4/9", "0/4/9", 14)) << "the recorded last click dims";

  last.EffectInformation().AfterEffect = ppt::msoAnimAfterEffectHide;
  // The last step at 4 lies within the slide time of 5, so the duration stays 5 and no click delay
  // is added.
  EXPECT_EQ(Run(b), Timing("2/4", "0/4", 5)) << "hide after the step: no click";
}

TEST_F(SlideTimingTest, TimingTagStandsInForMissingClicks) {
  auto b = ClickSlide(2);
  b.slide().Tags().Add("TIMING", "9|2|3");
  // TIMING holds intervals rather than times. After the leading 9 is dropped, the running sums are
  // 2 and 2 + 3 = 5.
  EXPECT_EQ(Run(b).Timeline, "2/5") << "the first piece never counts";

  // With the slide's own narration exported the sums follow the record.
  b.slide().Tags().Add("TIMELINE", "1");
  // A TIMELINE outranks TIMING, so the second click is unrecorded and takes 1 + 5 = 6.
  EXPECT_EQ(Run(b).Timeline, "1/6");
  state_.EmbeddedNarrationExported = true;
  // The sums 2 and 5 are now appended to the recorded 1, and the second click takes the 2.
  EXPECT_EQ(Run(b).Timeline, "1/2");
}

TEST_F(SlideTimingTest, SlideWithoutAnimation) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  EXPECT_EQ(Run(b), Timing("", "0/", 5));
  b.slide().Tags().Add("ELAPSEDTIME", "-3");
  EXPECT_EQ(Run(b).Duration, 5) << "a negative slide time gives the click delay";
}

TEST_F(SlideTimingTest, DurationIsTheSlideTimeUnlessTheStepsLastLonger) {
  auto b = ClickSlide(1);
  b.slide().Tags().Add("TIMELINE", "12");
  EXPECT_EQ(Run(b).Duration, 17) << "slide time 5, last step 12, click delay 5";
  b.slide().Tags().Add("ELAPSEDTIME", "30");
  // The last step at 12 fits into 30 s, so the slide time stands as it is.
  EXPECT_EQ(Run(b).Duration, 30);
}

TEST_F(SlideTimingTest, NarratedSlideLastsAsLongAsItsNarration) {
  auto b = ClickSlide(1);
  b.slide().Tags().Add("TIMELINE", "12");
  Narrate(b.slide(), 3);
  // The narration decides even though the recorded click at 12 lies far beyond its 3 s.
  EXPECT_EQ(Run(b).Duration, 3);
}

TEST_F(SlideTimingTest, ClickDelaySetting) {
  auto b = ClickSlide(2);
  SetClickDelay("2");
  // The delay counts before each click: 0 + 2 = 2, then 2 + 1 + 2 = 5.
  EXPECT_EQ(Run(b).Timeline, "2/5");
  for (const char* unusable : {"abc", "", "-1"}) {
    SetClickDelay(unusable);
    EXPECT_EQ(Run(b).Timeline, "5/11") << "\"" << unusable << "\" gives the default";
  }
}

// ---- bad input ---------------------------------------------------------------------------

TEST_F(SlideTimingTest, UnusableRecordedClicksAreUnrecordedClicks) {
  struct Case {
    const char* timeline;
    const char* expected;
  } cases[] = {
      {"abc/8/9", "5/8/9"},                   // not a number: t + click delay
      {"3//9", "3/8/9"},                      // an empty piece
      {"3/-2/9", "3/4/9"},                    // before the current time: t + 1
      {"3/ 4.5 s/9", "3/4.5/9"},              // a leading number with blanks and a unit
      {"1e30/2", "1000000/1000000/1000000"},  // the longest time
      {"1e400/2", "5/6/11"},                  // beyond any number
      {"/", "5/10/15"},                       // two empty pieces, then none
  };
  auto b = ClickSlide(3);
  for (const Case& c : cases) {
    // Adding a tag under the same name replaces its value, so one slide serves all the cases.
    b.slide().Tags().Add("TIMELINE", c.timeline);
    EXPECT_EQ(Run(b).Timeline, c.expected) << c.timeline;
  }
}

TEST_F(SlideTimingTest, UnusableTimingPiecesCountAsNothing) {
  auto b = ClickSlide(3);
  b.slide().Tags().Add("TIMING", "x|abc|2|-1");
  // The sums are 0, 0 + 2 = 2 and 2 - 1 = 1. The last lies before the current time 2 and becomes 2
  // + 1 = 3.
  EXPECT_EQ(Run(b).Timeline, "0/2/3") << "recorded 0/2/1";
  b.slide().Tags().Add("TIMING", "|1e38|1e38");
  EXPECT_EQ(Run(b).Timeline, "1000000/1000000/1000000") << "sums stop at the longest time";
  b.slide().Tags().Add("TIMING", "   ");
  EXPECT_EQ(Run(b).Timeline, "5/11/17") << "blank: no timing";
}

TEST_F(SlideTimingTest, EveryEffectKeepsItsEntryWhenItsTimingCannotBeRead) {
  auto b = ClickSlide(3);
  const auto& effects = b.slide().TimeLine().MainSequence.list();
  app_->Faults().Fail("Effect.Timing", effects[1].get());
  // The list keeps three entries despite the failure. CreateTimeLineAnimationList looks up click
  // times by effect index, so a missing entry would shift the times of the effects after it.
  EXPECT_EQ(Run(b), Timing("5/5/11", "0/11/11", 16))
      << "the unreadable effect starts with the step before; the next keeps its own click";

  // Faults stay in force until cleared; without this the next expectation would see both failures
  // at once.
  app_->Faults().Clear();
  app_->Faults().Fail("Sequence.Item", nullptr, -1, 2);
  EXPECT_EQ(Run(b).Timeline, "5/11/11") << "an effect that cannot be reached";

  app_->Faults().Clear();
  app_->Faults().Fail("Effect.EffectInformation");
  EXPECT_EQ(Run(b).Timeline, "5/11/17") << "the after-effect cannot be read: no closing click";

  app_->Faults().Clear();
  app_->Faults().Fail("Slide.TimeLine");
  EXPECT_EQ(Run(b), Timing("", "0/", 5));
}

TEST_F(SlideTimingTest, HugeAndNegativeEffectTimes) {
  auto b = Deck();
  b.Slide().Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerOnPageClick, 1, 1e30);
  b.Rect(0, 0, 5, 5);
  AddEffect(b, kFade, msoAnimTriggerWithPrevious, 1, -3);
  b.slide().Tags().Add("TIMELINE", "0");
  const SlideTiming t = Run(b);
  // The first start, 0 + 1e30, is cut to 1000000, the second is 1000000 - 3, and the closing click
  // is cut to the same limit.
  EXPECT_EQ(t.Timeline, "1000000/999997/1000000");
  EXPECT_EQ(t.Duration, 1000000);
}

TEST_F(SlideTimingTest, UnreadableVersionTakesTheLegacyModel) {
  auto b = ClickSlide(2);
  app_->Faults().Fail("Application.Version");
  // ClickSlide sets up main sequence effects but no AnimationSettings, so the legacy model finds
  // no steps. Its empty next-click list is "", not the "0/" of the newer model.
  EXPECT_EQ(Run(b), Timing("", "", 5)) << "the boxes have no legacy animation";
}

// ---- 97 and 2000 ---------------------------------------------------------------------------

class LegacyTimingTest : public SlideTimingTest {
 protected:
  // A shape that builds once, in that place of the animation order.
  void Build(ppt::PresentationBuilder& b, int order, bool onClick, double delay = 0) {
    b.Rect(10.0 * order, 0, 5, 5);
    auto& a = b.shape().AnimationSettings();
    a.Animate = true;
    a.AnimationOrder = order;
    a.AdvanceMode = onClick ? ppt::ppAdvanceOnClick : ppt::ppAdvanceOnTime;
    a.AdvanceTime = delay;
    a.AnimateBackground = true;  // the box itself builds
  }
};

TEST_F(LegacyTimingTest, StepTimesInAnimationOrder) {
  auto b = Deck("9.0");
  b.Slide();
  Build(b, 2, false, 2);
  Build(b, 1, true);
  b.Rect(0, 0, 5, 5).Text("a\rb");
  auto& a = b.shape().AnimationSettings();
  a.Animate = true, a.AnimationOrder = 3, a.TextLevelEffect = ppt::ppAnimateByFirstLevel;
  // Order 1 comes first although it was added second. A step on click gives 1000, the automatic
  // step with a delay of 2 gives -3, and the two paragraphs give one click step apiece.
  EXPECT_EQ(GetLegacyStepTimes(b.slide()),
            (std::vector<std::string>{"1000", "-3", "1000", "1000"}));
}

TEST_F(LegacyTimingTest, RecordedClicksThenTheClickDelay) {
  auto b = Deck("9.0");
  b.Slide();
  for (int i = 1; i <= 3; ++i) Build(b, i, true);
  b.slide().Tags().Add("TIMELINE", "4/9");
  // The legacy next-click list equals the timeline, without a leading 0. The third click is 9 + 5
  // = 14.
  EXPECT_EQ(Run(b), Timing("4/9/14", "4/9/14", 19));
}

TEST_F(LegacyTimingTest, AutomaticStepsComeTheirDelayAndHalfASecondAfterTheStepBefore) {
  auto b = Deck("8.0");
  b.Slide();
  Build(b, 1, false, 2);
  Build(b, 2, false, 1.5);  // a fractional delay counts like any other
  Build(b, 3, true);
  Build(b, 4, false, 0);
  // Traced: 0 + 2 + 0.5 = 2.5, then 2.5 + 1.5 + 0.5 = 4.5, a click at 4.5 + 5 = 9.5, and 9.5 + 0 +
  // 0.5 = 10.
  EXPECT_EQ(Run(b), Timing("2.5/4.5/9.5/10", "2.5/4.5/9.5/10", 15));
}

TEST_F(LegacyTimingTest, UnusableRecordedClicksAndDelays) {
  auto b = Deck("9.0");
  b.Slide();
  Build(b, 1, true);
  Build(b, 2, true);
  Build(b, 3, false, -7);  // a negative delay counts as none
  b.slide().Tags().Add("TIMELINE", "x/-4");
  // Here -4 counts as unrecorded and gives 5 + 5 = 10, where the newer model would give one second
  // after the current time. The automatic step follows at 10 + 0 + 0.5.
  EXPECT_EQ(Run(b).Timeline, "5/10/10.5");
}

TEST_F(LegacyTimingTest, MemberFailuresGiveNoSteps) {
  auto b = Deck("9.0");
  b.Slide();
  Build(b, 1, true);
  app_->Faults().Fail("Shape.AnimationSettings");
  EXPECT_EQ(Run(b), Timing("", "", 5));
}

// ---- Presentations from files ----------------------------------------------------------------

TEST_F(SlideTimingTest, TimelinesOfTheSampleAndFixturePresentations) {
  const char* source = std::getenv("PLX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::filesystem::path root = source;
  // Has to run before PresentationsOpen, since the fixture creates a fresh application for each
  // test.
  pptx::InstallFileHandler(*app_);
  // The slide of animations: a fly-in on click (0.5 s) with a 2 s spin, a
  // disappearance 0.5 s after them and a motion path on the next click.
  const SlideTiming animated = Timing("5/5/7.5/12.501", "0/7.5/7.5/12.501", 17.501f);
  const SlideTiming still = Timing("", "0/", 5);
  struct File {
    const char* path;
    std::vector<SlideTiming> slides;
  } files[] = {
      {"samples/sample.pptx", {still, still, animated}},
      {"platform/ppt/pptx/tests/fixtures/deck.pptx", {still, still, still, still, animated}},
      {"platform/ppt/pptx/tests/fixtures/layouts.pptx", {still, still}},
  };
  for (const File& f : files) {
    // A copy, so that the project folder the slide time looks in is ours.
    const std::filesystem::path copy = dir_.path() / std::filesystem::path(f.path).filename();
    std::filesystem::copy_file(root / f.path, copy);
    const ppt::PresentationPtr p = app_->PresentationsOpen(copy.string());
    // An ASSERT, because a slide more than expected would index past the end of f.slides below.
    ASSERT_EQ(p->Slides().Count(), static_cast<int>(f.slides.size())) << f.path;
    for (int i = 1; i <= p->Slides().Count(); ++i)
      EXPECT_EQ(GetTotalTiming(state_, *p->Slides()(i)), f.slides[i - 1])
          << f.path << " slide " << i;
  }
}

// ---- Time texts --------------------------------------------------------------------------------

TEST(TimeTextTest, NumbersReadAndWritten) {
  EXPECT_EQ(LeadingNumber(" 12.5s"), 12.5);
  EXPECT_EQ(LeadingNumber("-.5"), -0.5);
  EXPECT_EQ(LeadingNumber("2e1x"), 20);
  // An "e" without digits after it is no exponent, so the number ends before it.
  EXPECT_EQ(LeadingNumber("3e"), 3);
  EXPECT_EQ(LeadingNumber("abc"), std::nullopt);
  EXPECT_EQ(LeadingNumber("."), std::nullopt);
  EXPECT_EQ(LeadingNumber("1e999"), std::nullopt);
  EXPECT_TRUE(IsTimeText(" 7.5 "));
  // LeadingNumber accepts a trailing unit, IsTimeText does not. CreateTimeLineAnimationList relies
  // on the difference: it keeps a clean time text unchanged and rewrites the others through
  // TimeText.
  EXPECT_FALSE(IsTimeText("7.5s"));
  EXPECT_EQ(TimeText(12.501), "12.501");
  EXPECT_EQ(TimeText(1e30), "1000000");
  // The sum in float is not exactly 0.3; the text must not show the stray digits.
  EXPECT_EQ(TimeText(0.1f + 0.2f), "0.3");
}

}  // namespace
}  // namespace tsy
