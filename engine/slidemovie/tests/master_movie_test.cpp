// The masters' background movies: names and order per design, the layout of a
// movie, the hold records, progress, and the author's presentation left as it
// was, also when steps fail.
#include "engine/slidemovie/master_movie.h"

#include <gtest/gtest.h>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

// The same three numbers fill both halves, so no test here can tell which half a value came from.
// The 125 comes back in the log as SetImageOversizePercent(125) and the 75 as
// SetJpegQualityFactor(75).
const ImageQualitySettings kWeb{125, 75, 1, 125, 75, 1};

// What a presentation looks like from outside: its slides (ids) and the
// number of shapes on each slide and master.
std::vector<std::int64_t> Outline(ppt::Presentation& p) {
  // One flat list that tests compare with ==. A slide left behind adds two entries, and a slide
  // deleted and made again shows up through its changed id even when the counts agree.
  std::vector<std::int64_t> out;
  for (const ppt::SlidePtr& s : p.Slides().list()) {
    out.push_back(s->SlideID());
    out.push_back(s->Shapes().Count());
  }
  for (int d = 1; d <= p.DesignCount(); ++d) {
    out.push_back(p.Designs(d)->SlideMaster()->Shapes().Count());
    if (p.Designs(d)->HasTitleMaster())
      out.push_back(p.Designs(d)->TitleMaster()->Shapes().Count());
  }
  return out;
}

std::vector<std::string> OpenedMovies(const CallLog& log) {
  std::vector<std::string> out;
  // "OpenSwf(" is 8 characters long. In "OpenSwf(bgsm1.swf, 11520, …" the comma is at 17, so 17 -
  // 8 = 9 characters are taken from position 8: "bgsm1.swf".
  for (const std::string& c : log.Starting("OpenSwf(")) out.push_back(c.substr(8, c.find(',') - 8));
  return out;
}

// TraceCapture keeps the tab after the last field, so it is added here and the tests can leave it
// out. Needs a world with captureTraces on, since traces is empty otherwise.
bool Traced(const LoopWorld& w, const std::string& line) { return w.traces->Has(line + "\t"); }

// Matches the scratch pictures SWFSM1.PNG and SWFTM1.PNG by their upper-case prefix. The folder
// must exist, or the iterator throws.
bool ScratchPicturesLeft() {
  for (const auto& entry : fs::directory_iterator(GetTempFolder()))
    if (entry.path().filename().string().starts_with("SWF")) return true;
  return false;
}

class MasterMovieTest : public ::testing::Test {
 protected:
  // With forward off the writer only logs and no movie file appears. Tests that need files, or the
  // real writer's errors, put a second recording writer in front, sharing this log.
  LoopWorld world{LoopWorld::Options{.forward = false}};

  // A presentation of `designs` designs (title masters where asked) with one
  // slide per design.
  ppt::PresentationPtr Deck(const std::string& version, const std::vector<bool>& titleMasters) {
    ppt::PresentationBuilder b(*world.app);
    b.Version(version);
    auto p = b.Slide().Build();
    for (std::size_t d = 0; d < titleMasters.size(); ++d) {
      // The built presentation already has its first design, so designs are added from the second
      // on, each with one blank slide appended for it.
      auto design = d == 0 ? p->Designs(1) : p->AddDesign("Design " + std::to_string(d + 1));
      if (titleMasters[d]) design->AddTitleMaster();
      if (d > 0)
        p->Slides().Add(p->Slides().Count() + 1, ppt::ppLayoutBlank)->SetDesign(design.get());
    }
    world.Use(p);
    return p;
  }

  // Calls the masters' step directly, without the slide loop around it.
  void Create(ppt::Presentation& p) { CreateMasterSWF(world.state, p, kWeb, world.sprites); }
};

TEST_F(MasterMovieTest, MoviesAndProgressPerDesignAndTitleMaster) {
  struct Case {
    std::string version;
    std::vector<bool> titleMasters;
    std::vector<std::string> movies;
    long long progressMax, progressEnd;
  };
  // From version 10 the maximum is four per design, and in these rows the bar ends at one per
  // design plus two per title master. Three designs with one title master give 12 and 3 + 2 = 5.
  const Case cases[] = {
      {"10.0", {false}, {"bgsm1.swf"}, 4, 1},
      {"10.0", {true}, {"bgtm1.swf", "bgsm1.swf"}, 4, 3},
      {"11.0", {false, true, false}, {"bgsm1.swf", "bgtm2.swf", "bgsm2.swf", "bgsm3.swf"}, 12, 5},
      {"10.0",
       {true, true, true},
       {"bgtm1.swf", "bgsm1.swf", "bgtm2.swf", "bgsm2.swf", "bgtm3.swf", "bgsm3.swf"},
       12,
       9},
      // Before version 10 only the presentation's masters count, and the bar is
      // stepped without being reset (100 by default).
      {"9.0", {false}, {"bgsm1.swf"}, 100, 1},
      {"8.0", {true}, {"bgtm1.swf", "bgsm1.swf"}, 100, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version + " with " + std::to_string(c.movies.size()) + " movies");
    // All rows share one world. Without this reset the log would still hold the movies of earlier
    // rows, and a maximum left over from one row would hide whether the next one sets its own.
    world.log->calls.clear();
    world.progress.SetMax("prgMinor", 100);
    world.progress.SetValue("prgMinor", 0);
    auto p = Deck(c.version, c.titleMasters);
    Create(*p);
    EXPECT_EQ(OpenedMovies(*world.log), c.movies);
    EXPECT_EQ(world.log->Starting("CloseSwf").size(), c.movies.size());
    EXPECT_EQ(world.progress.Max("prgMinor"), c.progressMax);
    EXPECT_EQ(world.progress.Value("prgMinor"), c.progressEnd);
    EXPECT_TRUE(world.state.failures.empty());
    // After a run no slide is current and no writer is left in the state.
    EXPECT_EQ(world.state.CurrentSlideIndex, -1);
    EXPECT_EQ(world.state.ActiveConversionModule, nullptr);
  }
  // Looks at the last row only. Its final movie is the slide master's, yet the label still shows
  // the title master's text.
  EXPECT_EQ(world.progress.Text("lblMinor"), "Publishing title master...");
}

TEST_F(MasterMovieTest, MovieLayoutFollowsTheSlideSize) {
  auto p = Deck("10.0", {false});
  p->Designs(1)
      ->SlideMaster()
      ->Shapes()
      .AddShape(ppt::msoShapeRectangle, 36, 36, 100, 50)
      ->SetName("Logo box");
  Create(*p);
  // Positions are points times 16: a 720 by 540 slide gives 11520 by 8640, and the box's centre
  // (36 + 50, 36 + 25) gives 1376, 976. Picture offsets are minus half the size in the same unit,
  // -100 * 8 = -800, and picture sizes are points times 0.8, so 100 becomes 80. The background
  // takes depth 1 and the shapes start at 2. The holds come after all sprites, the background's
  // last.
  const std::vector<std::string> expected = {
      "SetJpegQualityFactor(75)",
      "SetImageOversizePercent(125)",
      "OpenSwf(bgsm1.swf, 11520, 8640, 30, 1)",
      "BeginSprite(BGSMaster, 5760, 4320, 11520, 8640, 1, 0)",
      "AddGraphic(BGSMasterImg, SWFSM1.PNG, -5760, -4320, 1, 576, 432, 1)",
      "EndSprite()",
      "CreateGroupSprite(Slide Master)",
      "BeginSprite(Logo_box, 1376, 976, 100, 50, 2, 0)",
      "AddGraphic(Logo_boxImg, Logo_box.png, -800, -400, 1, 80, 40, 1)",
      "EndSprite()",
      "Animate(Logo_box, 1, 0, 0, 0, 1, 1)",
      "Animate(BGSMaster, 1, 0, 0, 0, 1, 1)",
      "CloseSwf()",
  };
  EXPECT_EQ(world.log->calls, expected);
  EXPECT_EQ(world.state.SWFPath, GetSWFPath());
  EXPECT_TRUE(Traced(world, "CreateMasterSWF: 75, 1, 75, 1"));
  EXPECT_TRUE(Traced(world, "Creating Slide Master SWF 4..."));
}

TEST_F(MasterMovieTest, HoldListStartsAfreshForEveryMaster) {
  auto p = Deck("10.0", {true});
  auto design = p->Designs(1);
  design->TitleMaster()->Shapes().AddShape(ppt::msoShapeOval, 0, 0, 72, 72)->SetName("A");
  design->SlideMaster()->Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 72, 72)->SetName("A");
  design->SlideMaster()->Shapes().AddShape(ppt::msoShapeRectangle, 100, 0, 72, 72)->SetName("B");
  Create(*p);
  const std::vector<std::string> holds = world.log->Starting("Animate(");
  // The first two holds belong to the title master's movie, the other three to the slide master's.
  // Both masters have a shape called "A", so a list carried over would hold "A" once more in the
  // second movie.
  const std::vector<std::string> expected = {
      "Animate(A, 1, 0, 0, 0, 1, 1)", "Animate(BGTMaster, 1, 0, 0, 0, 1, 1)",
      "Animate(A, 1, 0, 0, 0, 1, 1)", "Animate(B, 1, 0, 0, 0, 1, 1)",
      "Animate(BGSMaster, 1, 0, 0, 0, 1, 1)"};
  EXPECT_EQ(holds, expected);
  EXPECT_TRUE(world.log->Has("AddGraphic(BGTMasterImg, SWFTM1.PNG, -5760, -4320, 1, 576, 432, 1)"));
}

TEST_F(MasterMovieTest, PresentationAndTemporaryFolderAreLeftAsTheyWere) {
  auto p = Deck("10.0", {true, false});
  p->Slides()(1)->Shapes().AddShape(ppt::msoShapeRectangle, 0, 0, 10, 10);
  const auto before = Outline(*p);
  Create(*p);
  EXPECT_EQ(Outline(*p), before);
  EXPECT_FALSE(ScratchPicturesLeft());

  // Also when the scratch slides cannot be drawn or removed at the first try.
  world.app->Faults().Fail("Slide.Export", nullptr, 1);
  world.app->Faults().Fail("Shapes.Range", nullptr, 1);
  // Starts from what the first run left and is held to the same outline taken before both.
  Create(*p);
  EXPECT_EQ(Outline(*p), before);
  EXPECT_FALSE(ScratchPicturesLeft());
}

TEST_F(MasterMovieTest, MovieWithoutItsPictureStillHoldsTheMasterShapes) {
  ScopedRecordingWriter real(world.log, true);
  auto p = Deck("10.0", {false});
  p->Designs(1)->SlideMaster()->Shapes().AddShape(ppt::msoShapeRectangle, 36, 36, 100, 50);
  // Only the whole-slide picture fails. Shapes are drawn through Shape.Export, so the movie still
  // gets their sprites.
  world.app->Faults().Fail("Slide.Export");
  Create(*p);
  EXPECT_TRUE(world.log->Starting("BeginSprite(BGSMaster").empty());
  // The background's hold is written even though its sprite was never begun, and the missing
  // picture is not recorded as a failure.
  EXPECT_TRUE(world.log->Has("Animate(BGSMaster, 1, 0, 0, 0, 1, 1)"));
  EXPECT_TRUE(world.state.failures.empty());
  EXPECT_TRUE(fs::is_regular_file(GetSWFPath() / "bgsm1.swf"));
}

TEST_F(MasterMovieTest, TitleMasterThatCannotBeAskedForIsLeftOut) {
  auto p = Deck("9.0", {true});
  // The 9.0 deck is asked through the presentation, not through its designs. A failing question
  // counts as "no title master", and the slide master's movie is still made.
  world.app->Faults().Fail("Presentation.HasTitleMaster");
  Create(*p);
  EXPECT_EQ(OpenedMovies(*world.log), std::vector<std::string>{"bgsm1.swf"});
}

TEST_F(MasterMovieTest, MoviesNotWrittenAreRecorded) {
  auto p = Deck("10.0", {true});
  {
    // Where the movies should go there is a file.
    ScopedRecordingWriter real(world.log, true);
    // A plain file named "swf" takes the place of the output folder, so each open fails in the
    // real writer. The inner scope ends that writer, and the file is removed, before the second
    // half.
    const fs::path data = world.state.stagingFolder / "data";
    fs::create_directories(data);
    ASSERT_TRUE(plx::WriteFileAtomic(data / "swf", "not a folder"));
    Create(*p);
    fs::remove(data / "swf");
  }
  ASSERT_EQ(world.state.failures.size(), 2u);
  EXPECT_EQ(world.state.failures[0].movie, "bgtm1.swf");
  EXPECT_EQ(world.state.failures[1].movie, "bgsm1.swf");
  EXPECT_EQ(world.state.failures[1].reason, "Could not open output file");
  EXPECT_TRUE(Traced(world, "CreateMasterSWFs SWF Engine error: Could not open output file"));
  // A movie that cannot be opened is recorded and traced without asking the user. The second half
  // shows the other case, where the writer itself cannot be had.
  EXPECT_TRUE(world.prompter.Questions().empty());

  // Cleared so that the two failures expected below come from the second run alone.
  world.state.failures.clear();
  ScopedRecordingWriter missing(world.log, false, true);
  Create(*p);
  // One question for the whole run, although both movies are recorded as failed.
  ASSERT_EQ(world.prompter.Questions().size(), 1u);
  EXPECT_EQ(world.prompter.Questions()[0].text,
            "Error: Unable to initialize Tessaly Publish Engine while publishing master slides.");
  EXPECT_EQ(world.prompter.Questions()[0].caption, "Tessaly Plexivo");
  EXPECT_EQ(world.state.failures.size(), 2u);
  EXPECT_FALSE(ScratchPicturesLeft());
}

TEST_F(MasterMovieTest, ScratchPicturesShowTheMastersBackgroundsAlone) {
  auto p = Deck("10.0", {true});
  auto design = p->Designs(1);
  design->SlideMaster()->Background().ForeColor.RGB = ppt::RGB(0, 0, 255);
  // Red covers the whole slide, so a master shape drawn by mistake would turn the centre pixel red
  // instead of blue. The title master's green tells the two pictures apart.
  design->SlideMaster()
      ->Shapes()
      .AddShape(ppt::msoShapeRectangle, 0, 0, 720, 540)
      ->Fill()
      .ForeColor.RGB = ppt::RGB(255, 0, 0);
  design->TitleMaster()->Background().ForeColor.RGB = ppt::RGB(0, 255, 0);
  const plx::TempDir out("pictures");
  // Called directly because CreateMasterSWF removes its pictures before it returns.
  ExportMasterImages(*p, out.path());
  const auto slide = ppt::ReadPng(out.path() / "SWFSM1.PNG");
  const auto title = ppt::ReadPng(out.path() / "SWFTM1.PNG");
  ASSERT_TRUE(slide && title);
  // 720 by 540 points at 4/3 pixels per point give 960 by 720, so (480, 360) below is the centre.
  EXPECT_EQ(slide->width, 960);
  EXPECT_EQ(slide->height, 720);
  const auto at = [](const ppt::Image& img, int x, int y) {
    // Rows follow each other without padding, four bytes per pixel: the centre is at (360 * 960 +
    // 480) * 4 = 1384320. The fourth byte is ignored.
    const std::uint8_t* px = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
    return ppt::RGB(px[0], px[1], px[2]);
  };
  EXPECT_EQ(at(*slide, 480, 360), ppt::RGB(0, 0, 255));  // no master shape drawn
  EXPECT_EQ(at(*title, 480, 360), ppt::RGB(0, 255, 0));
}

}  // namespace
}  // namespace tsy::testing
