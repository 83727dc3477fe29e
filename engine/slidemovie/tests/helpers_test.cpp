// The loop's small routines, by tables of their edge cases: the player
// scripts byte for byte, frames from times, the tag-driven entry lines, the
// master and background-movie lookups, the error report.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/slidemovie/animation_list.h"
#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/master_lookup.h"
#include "engine/slidemovie/slide_entry.h"
#include "engine/slidemovie/slide_scripts.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/ppt/builder.h"
#include "platform/settings/settings.h"

namespace tsy {
namespace {

using testing::TraceCapture;

// Each routine is called directly and its result compared with a literal, mostly from a table
// whose message names the failing row. The script, frame and tag tests need no presentation; the
// master lookups build small ones on an Application of their own and make chosen reads fail
// through Faults(). The last test checks the wrappers that turn an exception into a trace line and
// a fallback value.
TEST(SlideScripts, TextsAreTheContractByteForByte) {
  EXPECT_EQ(SlideVersionScript(), "var Tessaly_SlideVersion = \"4.1\";");
  EXPECT_EQ(SlideFramerateScript("24"), "var Tessaly_SlideFramerate = 24;");
  // The block guards itself: Tessaly_SlideIsLoaded is not yet true on the first pass, so it is set
  // and the parent's hold request is looked at once. A return to the first frame skips the body.
  EXPECT_EQ(FirstFrameBlock(),
            "if (Tessaly_SlideIsLoaded != true) \r\n"
            "{ \r\n"
            "   var Tessaly_SlideIsLoaded = true;\r\n"
            "   if (_parent.tsySlideStopBeforePlay == true) \r\n"
            "   {\r\n"
            "     playerStop();\r\n"
            "   };\r\n"
            "}\r\n");
  EXPECT_EQ(SlideEventScript("start"), "_parent.tsySlideEvent(\"start\");");
  EXPECT_EQ(SlideEventScript("finish"), "_parent.tsySlideEvent(\"finish\");");
}

// An accepted value is copied into the script as it stands ("12.5" stays "12.5"), so the check is
// on the whole text. A leading space or an exponent is refused here, although SingleOf takes both.
TEST(SlideScripts, FrameRateSettingGoesIntoTheScriptOnlyAsANumber) {
  struct Case {
    std::optional<std::string> stored;
    std::string written;
  };
  const Case cases[] = {
      {std::nullopt, "15"},
      {"24", "24"},
      {"12.5", "12.5"},
      {"-3", "-3"},
      {"", "15"},
      {" 24", "15"},
      {"24fps", "15"},
      {"1e3", "15"},
      {"15; getURL(\"javascript:x\")", "15"},
      {"1\r\nplayerStop()", "15"},
  };
  for (const Case& c : cases) {
    // A new store for each row keeps the missing setting really missing, apart from the row that
    // stores an empty text.
    plx::MemorySettingsStore store;
    if (c.stored) store.SaveSetting("Tessaly Plexivo", "Options", "FrameRate", *c.stored);
    EXPECT_EQ(FrameRateSettingText(store), c.written) << (c.stored ? *c.stored : "(missing)");
  }
}

TEST(SlideScripts, FramesFromTimes) {
  // The worked example at 30 frames a second, in single precision.
  EXPECT_EQ(FloorFrame(2.4f * 30.0f), 72);
  // 7.13 x 30 is 213.9: the fraction is dropped, where rounding would give 214.
  EXPECT_EQ(FloorFrame(7.13f * 30.0f), 213);
  EXPECT_EQ(FinishFrame(9.5f, 30), 285);
  // Halves go to the even frame; a duration of 0 finishes in frame 0.
  EXPECT_EQ(FinishFrame(2.5f, 1), 2);
  EXPECT_EQ(FinishFrame(3.5f, 1), 4);
  EXPECT_EQ(FinishFrame(0, 30), 0);
  // Nothing before the first frame, nothing past the largest frame number.
  EXPECT_EQ(FinishFrame(-2, 30), 0);
  // Plain floor would give -1 here. The upper limit below matters because converting a double
  // beyond int's range is undefined in C++.
  EXPECT_EQ(FloorFrame(-0.5), 0);
  EXPECT_EQ(FloorFrame(1e300), INT_MAX);
}

// With an event time of 0 the quiz comes at frame 7; otherwise it comes half a second before the
// end, so 10 s at 15 frames gives 9.5 x 15 = 142.5, cut to 142. A slide time that is unreadable or
// not above 0.5 also gives 7, even at 30 frames a second, while 0.51 leaves 0.01 x 30 = 0.3, frame
// 0.
TEST(SlideScripts, PopQuizFrame) {
  struct Case {
    std::string eventTime, slideTime;
    int frameRate, frame;
  };
  const Case cases[] = {
      {"0", "10", 15, 7},    // at once
      {"", "10", 15, 142},   // half a second before the end
      {"1", "10", 30, 285},  // at the movie's own frame rate
      {"", "0.5", 30, 7},   {"", "0.51", 30, 0}, {"", "", 30, 7},
      {"", "abc", 30, 7},   {"", "-4", 30, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PopQuizFrame(c.eventTime, c.slideTime, c.frameRate), c.frame)
        << c.eventTime << " / " << c.slideTime << " @ " << c.frameRate;
  }
}

// The expected values carry the f suffix because 7.13 as a double differs from the nearest single.
// The whole text must be a number apart from outer spaces: "5s" is not read as 5, and a blank
// gives no value rather than 0.
TEST(SlideScripts, TimesReadAsSingle) {
  EXPECT_EQ(SingleOf("7.13"), 7.13f);
  EXPECT_EQ(SingleOf(" 5 "), 5.0f);
  EXPECT_EQ(SingleOf("-1.5"), -1.5f);
  EXPECT_EQ(SingleOf("1e2"), 100.0f);
  EXPECT_EQ(SingleOf(".5"), 0.5f);
  for (const char* bad : {"", " ", "abc", "5s", "1/2", "--1"})
    EXPECT_EQ(SingleOf(bad), std::nullopt) << bad;
}

TEST(SlideEntry, TagLines) {
  EXPECT_EQ(WaitForUserLine("1"), "<waitforuser>true</waitforuser>");
  EXPECT_EQ(WaitForUserLine(""), "<waitforuser>false</waitforuser>");
  // The flag is compared exactly, without trimming, unlike the display mode and level below.
  EXPECT_EQ(WaitForUserLine(" 1"), "<waitforuser>false</waitforuser>");
  EXPECT_EQ(HiddenLine("1"), "<Hidden>true</Hidden>");
  EXPECT_EQ(HiddenLine("yes"), "<Hidden>false</Hidden>");
  struct Case {
    std::string tag, line;
  };
  // The mode written is the tag plus one, for 0 to 2 only; anything else leaves the element empty.
  const Case modes[] = {
      {"0", "<DisplayMode>1</DisplayMode>"}, {" 1 ", "<DisplayMode>2</DisplayMode>"},
      {"2", "<DisplayMode>3</DisplayMode>"}, {"3", "<DisplayMode></DisplayMode>"},
      {"", "<DisplayMode></DisplayMode>"},   {"x", "<DisplayMode></DisplayMode>"}};
  for (const Case& c : modes) EXPECT_EQ(DisplayModeLine(c.tag), c.line) << c.tag;
  // The level written is the tag less one. A blank tag counts as 1 and gives 0, but "abc" counts
  // as 0 and gives -1.
  const Case levels[] = {{"", "<level>0</level>"},     {"  ", "<level>0</level>"},
                         {"1", "<level>0</level>"},    {"3", "<level>2</level>"},
                         {" 2 ", "<level>1</level>"},  {"abc", "<level>-1</level>"},
                         {"2.5", "<level>1.5</level>"}};
  for (const Case& c : levels) EXPECT_EQ(LevelLine(c.tag), c.line) << c.tag;
  // Only a blank tag becomes -1; other text keeps its spaces and has its markup characters
  // escaped.
  const Case playlists[] = {{"", "<PlayListId>-1</PlayListId>"},
                            {"   ", "<PlayListId>-1</PlayListId>"},
                            {"7", "<PlayListId>7</PlayListId>"},
                            {" 7", "<PlayListId> 7</PlayListId>"},
                            {"a<b>&c", "<PlayListId>a&lt;b&gt;&amp;c</PlayListId>"}};
  for (const Case& c : playlists) EXPECT_EQ(PlayListLine(c.tag), c.line) << c.tag;
}

class MasterLookup : public ::testing::Test {
 protected:
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
};

// The file name joins tm or sm with the number of the slide's design. The title master is taken
// only when the slide has the title layout and its design has such a master.
TEST_F(MasterLookup, DesignsFromVersion10) {
  auto p = ppt::PresentationBuilder(*app_)
               .Slide(ppt::ppLayoutTitle)
               .Slide(ppt::ppLayoutText)
               .Slide(ppt::ppLayoutTitle)
               .Slide(ppt::ppLayoutTitle)
               .Build();
  auto second = p->AddDesign("Second");
  auto third = p->AddDesign("Third");
  second->AddTitleMaster();
  p->Slides()(3)->SetDesign(second.get());
  p->Slides()(4)->SetDesign(third.get());
  p->Designs(1)->AddTitleMaster();
  struct Case {
    int slide;
    std::string movie;
    ppt::Master* master;
  };
  const Case cases[] = {
      {1, "bgtm1.swf", p->Designs(1)->TitleMaster().get()},
      {2, "bgsm1.swf", p->Designs(1)->SlideMaster().get()},
      {3, "bgtm2.swf", second->TitleMaster().get()},
      // A title slide whose design has no title master: that design's slide master.
      {4, "bgsm3.swf", third->SlideMaster().get()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetBackgroundSWFName(*p->Slides()(c.slide)), c.movie) << c.slide;
    // Pointers are compared, so a like master of another design would not pass.
    EXPECT_EQ(GetMasterObject(*p->Slides()(c.slide)).get(), c.master) << c.slide;
  }
}

TEST_F(MasterLookup, OnePresentationMasterBeforeVersion10) {
  auto p = ppt::PresentationBuilder(*app_).Version("8.0").Slide(ppt::ppLayoutTitle).Slide().Build();
  auto design = p->AddDesign("Ignored");
  design->AddTitleMaster();
  // The slide's own design has a title master, yet it must not count: the movie stays number 1 and
  // follows the presentation's masters.
  p->Slides()(1)->SetDesign(design.get());
  // No title master in the presentation: both slides use the slide master.
  EXPECT_EQ(GetBackgroundSWFName(*p->Slides()(1)), "bgsm1.swf");
  EXPECT_EQ(GetMasterObject(*p->Slides()(1)), p->SlideMaster());
  p->Designs(1)->AddTitleMaster();
  EXPECT_EQ(GetBackgroundSWFName(*p->Slides()(1)), "bgtm1.swf");
  EXPECT_EQ(GetMasterObject(*p->Slides()(1)), p->TitleMaster());
  EXPECT_EQ(GetBackgroundSWFName(*p->Slides()(2)), "bgsm1.swf");
}

TEST_F(MasterLookup, ALayoutThatCannotBeReadIsNoTitleLayout) {
  auto p = ppt::PresentationBuilder(*app_).TitleMaster().Slide(ppt::ppLayoutTitle).Build();
  app_->Faults().Fail("Slide.Layout");
  EXPECT_EQ(GetMasterObject(*p->Slides()(1)), p->SlideMaster());
  // The two lookups part here: GetMasterObject falls back to the slide master, while
  // GetBackgroundSWFName lets the error through, so its caller has to catch it.
  EXPECT_THROW(GetBackgroundSWFName(*p->Slides()(1)), ppt::ComError);
  app_->Faults().Clear();
  app_->Faults().Fail("Presentation.Designs");
  // Unreadable designs give a null master, not an exception, so callers must test the result.
  EXPECT_EQ(GetMasterObject(*p->Slides()(1)), nullptr);
}

// Three of the four wrapped calls throw. Guarded and Met then return false and ReadOr its first
// argument, and the test runs on. The count of 3 shows that ReadOr's failure is traced too and
// that the successful call adds no line.
TEST(ErrorReport, OneTraceLinePerFailureAndTheStepIsSkipped) {
  TraceCapture traces;
  int after = 0;
  EXPECT_FALSE(Guarded([] { ppt::Raise(ppt::kErrNotFound, "no such shape"); }));
  EXPECT_TRUE(Guarded([&] { ++after; }));
  EXPECT_FALSE(Met([]() -> bool { throw std::runtime_error("unreadable"); }));
  EXPECT_EQ(ReadOr(7, []() -> int { throw std::runtime_error("gone"); }), 7);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(traces.Has("Create Error# -2147188158 Description:no such shape\tFalse\t"));
  EXPECT_TRUE(traces.Has("Create Error# -2147467259 Description:unreadable\tFalse\t"));
  EXPECT_EQ(traces.Count("Create Error# "), 3u);
}

}  // namespace
}  // namespace tsy
