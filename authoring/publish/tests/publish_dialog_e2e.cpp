// A deck with a quiz slide published from the Publish dialog as SCORM 2004
// with quiz tracking, the LMS dialog's course data set on the way: the
// package's manifest carries that data, presentation.xml the LMS protocol,
// and the package runs in a SCORM run-time in the browser, its movie in Ruffle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "authoring/publish/tests/dialog_world.h"
#include "platform/base/textfile.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"

namespace authoring::publish::testing {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

std::string SmallMovie(const fs::path& file) {
  rendivex::ConversionModule module;
  module.OpenSwf(file.string(), 2000, 2000, 12, 0);
  module.AddTimelineScript(0, "stop();");
  module.CloseSwf();
  return plx::ReadFileBytes(file).value_or("");
}

std::string Find(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().filename() == name) return e.path().string();
  return {};
}

TEST(PublishDialogEndToEnd, Scorm2004WithQuizTrackingPlaysInTheRuntime) {
  std::string why;
  if (!e2e::Available(&why)) GTEST_SKIP() << why;
  DialogWorld w;
  const fs::path q = w.root.path() / "quiz";
  fs::create_directories(q);
  WriteFile(q / "safety.exz",
            pptx::testing::Zip(
                {{"assessment.swf", SmallMovie(q / "assessment.swf")},
                 {"qti/a.xml", "<a/>"},
                 {"examora.xml",
                  "<assessment title=\"Safety Check\" ident=\"A1001\"><passing_percentage>75"
                  "</passing_percentage></assessment>"}}));
  ppt::PresentationBuilder b(*w.app);
  b.Slide().Rect(100, 100, 300, 200).Fill(0x2060C0);
  b.Slide().Tag("OVERRIDE_EX", "YES").Tag("EXZ_URL", (q / "safety.exz").string());
  w.Use(b.Build());
  SetTag(*w.deck->Slides()(2), "INTERACTION_ID", std::to_string(w.deck->Slides()(2)->SlideID()));

  PublishServices s = w.Services();
  s.engine = nullptr;  // the registered engine
  PublishDialogModel m(s);
  m.Restore();
  m.SelectPublishType(kLms);
  m.SelectProperty(kLmsRow, 1);  // SCORM 2004
  m.SetZip(false);
  m.SetTitle("Fire Safety");
  m.SetOutputFolder(w.Out().string());
  w.satellites.lmsOk = true;
  w.satellites.lmsAct = [](LmsDialogModel& lms) {
    lms.SelectTracked(0);
    lms.SetId("fire safety course");
    lms.SetSubject("fire, exits");
  };
  m.Publish();  // asks for the LMS data, opens the LMS dialog
  ASSERT_EQ(w.satellites.lmsOpened, 1);
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_METHOD"), "QUIZ");
  EXPECT_EQ(w.GetDeckTag("LMS_COMPLETION_THRESHOLD"), "75");
  m.Publish();
  ASSERT_TRUE(m.lastOutcome.has_value());
  ASSERT_TRUE(m.lastOutcome->completed) << m.lastOutcome->failure;

  const fs::path out = w.Out() / "Fire Safety";
  const std::string xml = plx::ReadTextFile(out / "data" / "presentation.xml").value_or("");
  EXPECT_THAT(xml, HasSubstr("<method>SCORM</method>"));
  EXPECT_THAT(xml, HasSubstr("<version>2004</version>"));
  const std::string manifest = plx::ReadTextFile(Find(out, "imsmanifest.xml")).value_or("");
  EXPECT_THAT(manifest, HasSubstr("fire_safety_course"));
  EXPECT_THAT(manifest, HasSubstr("Safety Check"));
  // Quiz tracking: the quiz's passing score is the objective's measure.
  EXPECT_THAT(manifest, HasSubstr("<imsss:minNormalizedMeasure>0.75</imsss:minNormalizedMeasure>"));

  e2e::Movie page;
  page.swfPath = Find(out, "index_lms.html");
  page.siteRoot = fs::path(page.swfPath).parent_path().string();
  page.runSeconds = 12;
  ASSERT_FALSE(page.swfPath.empty());
  // The publication's player with its first slide, in Ruffle.
  e2e::Movie player;
  player.swfPath = Find(out, "player.swf");
  player.siteRoot = fs::path(player.swfPath).parent_path().parent_path().string();
  player.runSeconds = 30;
  player.finishOn = "tsySlideFinished";
  // The LMS page played this presentation in the same browser just before:
  // the player offers to resume it, and Escape declines.
  player.clicks = {{3, 5, 5, "#Escape"}, {6, 5, 5, "#Escape"}, {9, 5, 5, "#Escape"}};
  const std::vector<e2e::Result> results = e2e::Run({page, player});
  ASSERT_EQ(results.size(), 2u);
  const e2e::Result& r = results[0];
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_THAT(r.traces, Contains("lms: 2004 Initialize")) << ::testing::PrintToString(r.traces);
  EXPECT_THAT(r.traces, Contains("lms: 2004 Terminate"));
  ASSERT_TRUE(results[1].loaded) << results[1].error;
  EXPECT_THAT(results[1].traces, Contains("player: start 1"))
      << ::testing::PrintToString(results[1].traces);
  EXPECT_THAT(results[1].traces, Contains("player: finish 1"));
}

}  // namespace
}  // namespace authoring::publish::testing
