// cRoutines: created by name, the screen size, the hand-over of the
// Application, and members that forward to the engine's routines unchanged.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/slidemovie/classes/routines.h"
#include "engine/support/folders.h"
#include "engine/support/publish_state.h"
#include "engine/support/slide_helpers.h"
#include "engine/support/system_routines.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/tags.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// Creates the object under test by name, as an outside caller would, and gives each test its own
// application. The engine's application, the remembered publish folder and the screen values
// outlive a test.
class RoutinesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Engine().application.reset();
    Engine().rememberedPublishFolder.clear();
    // Puts back 96 pixels per inch and 1024 x 768, which the screen test expects at its start.
    // Without these resets the results would depend on the order of the tests.
    SetScreenPixelsPerInch(96, 96);
    SetScreenSize(1024, 768);
  }
  std::shared_ptr<cRoutines> r_ = plx::CreateObject<cRoutines>("TsyPPTConvXP.cRoutines");
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
};

TEST_F(RoutinesTest, CreatedByProgIdAndClassId) {
  EXPECT_TRUE(r_);
  EXPECT_TRUE(plx::CreateObject<cRoutines>("{BF544F4F-7ABD-4810-B0A7-8E22B2642A3B}"));
  EXPECT_EQ(plx::ClassRegistry::Instance().ClassIdOf("TsyPPTConvXP.cRoutines"),
            "{BF544F4F-7ABD-4810-B0A7-8E22B2642A3B}");
}

TEST_F(RoutinesTest, ScreenSizeInPixels) {
  // The headless screen: 1024 x 768 at 15 twips per pixel.
  EXPECT_EQ(r_->GetScreenWidth(), 1024);
  EXPECT_EQ(r_->GetScreenHeight(), 768);
  SetScreenSize(1920, 1200);
  // An inch has 1440 twips, so 96 pixels per inch give 15 twips per pixel and 120 give 12. The
  // width is then 1920 * 12 = 23040 twips, while the size in pixels must stay the same.
  SetScreenPixelsPerInch(120, 120);  // 12 twips per pixel
  EXPECT_EQ(r_->GetScreenWidth(), 1920);
  EXPECT_EQ(r_->GetScreenHeight(), 1200);
  EXPECT_FLOAT_EQ(GetScreenTwips().width, 1920 * 12.0f);
}

TEST_F(RoutinesTest, HandOverOfTheApplication) {
  // Set to a value other than Low, so that a change made by SP_Init would be seen. SP_Init only
  // hands the application over; SetPPTInstance also lowers the macro security.
  app_->AutomationSecurity = ppt::msoAutomationSecurityByUI;
  r_->SP_Init(app_);
  EXPECT_EQ(Engine().application, app_);
  EXPECT_EQ(app_->AutomationSecurity, ppt::msoAutomationSecurityByUI);
  auto other = ppt::Application::Create();
  r_->SetPPTInstance(other);
  EXPECT_EQ(Engine().application, other);
  EXPECT_EQ(other->AutomationSecurity, ppt::msoAutomationSecurityLow);
  // The reference outlives the object that set it.
  r_.reset();
  EXPECT_EQ(Engine().application, other);
}

TEST_F(RoutinesTest, MembersForwardToTheEngineRoutines) {
  plx::MemorySettingsStore settings;
  // Members without a settings argument read the default store, which is replaced until the end of
  // the test. The store is declared first so that it outlives the replacement.
  plx::ScopedDefaultSettings scoped(settings);
  plx::TempDir dir("routines");
  auto p = ppt::PresentationBuilder(*app_)
               .Slide(ppt::ppLayoutTitle)
               .Tag("ELAPSEDTIME", "7")
               .Slide()
               .Tag("TESSALY_TITLE_TAG", "Own title")
               .TextBox(10, 10, 100, 40, "One\rTwo")
               .Build();
  // The project folder is the presentation's path without its extension, so talk.pptx gives the
  // folder "talk" expected below.
  p->SetFullName(dir.path() / "talk.pptx");
  // The spaces around the title are there to be trimmed. The second slide shows the other source,
  // a title given by its tag.
  p->Slides()(1)->Shapes().Title()->TextFrame()->TextRange().SetText("  Opening  ");
  r_->SetPPTInstance(app_);
  ppt::Slide& first = *p->Slides()(1);
  ppt::Slide& second = *p->Slides()(2);
  EXPECT_EQ(r_->SP_GetTessalySlideTitle(first), "Opening");
  EXPECT_EQ(r_->SP_GetTessalySlideTitle(second), "Own title");
  EXPECT_EQ(r_->SP_GetSlideTime(first), "7");
  {
    // Two clicks on the second slide, the first recorded: the timeline, and
    // the duration from the slide time or the last step plus the click delay.
    ppt::Slide& animated = *p->Slides()(2);
    auto box = animated.Shapes()(1);
    animated.TimeLine().MainSequence.AddEffect(box, ppt::msoAnimEffectFade);
    animated.TimeLine().MainSequence.AddEffect(box, ppt::msoAnimEffectFade);
    // The first click is recorded at 2 seconds. The second has no record and follows 5 seconds
    // later, at 7, which gives "2/7". Another 5 seconds after the last step make the total of 12.
    animated.Tags().Add("TIMELINE", "2");
    float total = -1;
    // Starts with old text and a total of -1, so the test also shows that both outputs are
    // overwritten.
    std::string timeline = "old";
    EXPECT_EQ(r_->SP_GetTotalTiming(animated, total, timeline), "");
    EXPECT_EQ(timeline, "2/7");
    EXPECT_EQ(total, 12);
    // An elapsed time on the slide takes the place of the computed end: 20 and not 12.
    animated.Tags().Add("ELAPSEDTIME", "20");
    EXPECT_EQ(r_->SP_GetTotalTiming(animated, total, timeline), "");
    EXPECT_EQ(total, 20);
  }
  EXPECT_EQ(r_->SP_AllSlideText(second), AllSlideText(second));
  EXPECT_EQ(r_->SP_TextBuildList(*second.Shapes()(1)), TextBuildList(*second.Shapes()(1)));
  EXPECT_EQ(r_->SP_GetBasePath(), GetBasePath().string());
  EXPECT_EQ(r_->SP_GetBasePath(p.get()), (dir.path() / "talk").string());
  EXPECT_EQ(r_->SP_GetAudioPath(), (dir.path() / "talk" / "narration").string());
  PublishState staging;
  // Staging has to begin before the path members are compared, as the folders expected below are
  // those of GetXML(true).
  BeginStaging(staging);
  EXPECT_EQ(r_->SP_GetXMLPath(), GetXML(true).string());
  EXPECT_EQ(fs::path(r_->SP_GetSWFPath()), GetXML(true) / "swf");
  EXPECT_EQ(fs::path(r_->SP_GetJPEGPath()), GetXML(true) / "slides");
  EXPECT_EQ(r_->SP_GetAudioDuration(), "00:00:00");
  // Neither "a" nor "b" exists yet, so the parent has to be created as well.
  std::string folder = (dir.path() / "a" / "b").string();
  r_->SP_ForceMKDir(folder);
  EXPECT_TRUE(fs::is_directory(folder));
  // A path to nothing comes back empty, with no length.
  std::string missing = (dir.path() / "none.wav").string();
  EXPECT_EQ(r_->SP_GetWAVLengthInSecs(missing), 0.0f);
  EXPECT_EQ(missing, "");
  std::string kind = "length";
  std::string notWav = (dir.path() / "talk.pptx").string();
  EXPECT_EQ(r_->SP_GetWAVInfo(notWav, kind), "");
}

// The encoder members run the encoder on the narration folder's WAV and on a
// playlist track in its own folder.
TEST_F(RoutinesTest, EncoderMembersForwardToTheEncoding) {
  plx::MemorySettingsStore settings;
  plx::ScopedDefaultSettings scoped(settings);
  settings.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "0");
  plx::FakeProcessRunner fake;
  // The fake runner records the command lines, and lame is neither started nor needed. The input
  // files therefore hold just a few bytes.
  plx::ScopedDefaultProcessRunner runner(fake);
  plx::TempDir dir("routines");
  auto p = ppt::PresentationBuilder(*app_).Slide().Build();
  p->SetFullName(dir.path() / "talk.pptx");
  r_->SetPPTInstance(app_);
  const fs::path narration = GetAudioPath();
  ASSERT_TRUE(plx::WriteFileAtomic(narration / "track256.wav", "RIFF"));
  // The second dot in the name checks that a playlist track's path is passed on whole.
  ASSERT_TRUE(plx::WriteFileAtomic(dir.path() / "song.take2.wav", "RIFF"));

  std::int16_t custom = 2, rate = 4;
  EXPECT_EQ(r_->SP_GetLameSettings(custom, rate), " --alt-preset cbr 48 --resample 22 ");
  // Only the file name counts here: the folder does not match, and the encoder still gets
  // track256.wav from the narration folder.
  std::string mp3 = "/elsewhere/track256.mp3";
  r_->SP_EncodeWithSetBitRates(mp3, custom, rate);
  std::string track = (dir.path() / "song.take2.wav").string();
  std::string arguments = " --alt-preset cbr 128 ";
  r_->SP_ProcessPlaylistWAVToMP3(track, arguments);

  const auto calls = fake.CommandLines();
  ASSERT_EQ(calls.size(), 2u);
  // The settings text must reach the encoder as separate arguments, with its outer spaces gone.
  // The input file follows at position 7.
  EXPECT_EQ(std::vector<std::string>(calls[0].begin(), calls[0].begin() + 7),
            (std::vector<std::string>{"lame", "--quiet", "--alt-preset", "cbr", "48", "--resample",
                                      "22"}));
  EXPECT_EQ(calls[0].at(7), (narration / "track256.wav").string());
  // The last two arguments are the input and the output, and the output stays in the track's own
  // folder, not the narration folder.
  EXPECT_EQ(calls[1].at(calls[1].size() - 2), track);
  EXPECT_EQ(fs::path(calls[1].back()).parent_path(), dir.path());
}

}  // namespace
}  // namespace tsy
