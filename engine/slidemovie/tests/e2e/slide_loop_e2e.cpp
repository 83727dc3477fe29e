// Slide movies written by the loop, played in Ruffle inside host movies that
// load them as the presentation player does: background and shapes in place,
// an entrance shape appears at its frame and an exit shape goes, the player
// events come when they should, a held movie stays in its first frame, a
// movie sent back to its start does not run its first-frame block again, and
// a narrated quiz slide's movie of its narration sends both events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/process/process.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

constexpr int kStageW = 11520, kStageH = 8640;  // 720 x 540 points: 576 x 432 pixels
const e2e::Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kBlue{0, 0, 200, 255},
    kGreen{0, 160, 0, 255}, kYellow{255, 220, 0, 255}, kGrey{200, 200, 200, 255};

// Shows frame `frame` of the slide once it is loaded, asks for a snap, and
// says "done" well after it (the slide stays where it was sent).
e2e::HostMovie Snapshot(const std::string& slide, int frame, const std::string& name) {
  e2e::HostMovie host;
  host.slideFile = slide;
  host.width = kStageW;
  host.height = kStageH;
  host.scripts = {{1, "if (slot.Tessaly_SlideVersion == \"4.1\") { gotoAndPlay(4); }"},
                  {2, "gotoAndPlay(2);"},
                  {3, "slot.gotoAndStop(" + std::to_string(frame + 1) +
                          "); fscommand(\"snap\", \"" + name + "\");"},
                  {20, "fscommand(\"done\", \"\");"}};
  return host;
}

// Plays the slide; half a second after its finish event (the slide has
// played to its end) asks the player to hold the slide and calls
// playerSeek(0, true), then playerSeek(1, true), which sends it to its first
// frame: the first-frame block must not run again, so the slide plays on.
e2e::HostMovie PlayAndSeek(const std::string& slide) {
  e2e::HostMovie host;
  host.slideFile = slide;
  host.width = kStageW;
  host.height = kStageH;
  host.onEvent = "if (name == \"finish\") { finishes++; }";
  host.scripts = {{0, "var finishes = 0; var after = 0;"},
                  {1,
                   "if (slot.Tessaly_SlideVersion != undefined && !shown) { shown = true; "
                   "trace(\"version \" + slot.Tessaly_SlideVersion + \" framerate \" + "
                   "slot.Tessaly_SlideFramerate); }\n"
                   "if (finishes == 1) { ++after; }\n"
                   "if (after == 15) { tsySlideStopBeforePlay = true; trace(\"seek 0 at \" + "
                   "(slot._currentframe - 1)); "
                   "slot.playerSeek(0, true); }\n"
                   "if (after == 20) { trace(\"seek 1 at \" + (slot._currentframe - 1)); "
                   "slot.playerSeek(1, true); }"},
                  {2, "if (finishes < 2) { gotoAndPlay(2); } else { fscommand(\"done\", \"\"); }"}};
  return host;
}

// Asks the player to hold the slide, and looks where it is after 1.5 seconds.
e2e::HostMovie Held(const std::string& slide) {
  e2e::HostMovie host;
  host.slideFile = slide;
  host.width = kStageW;
  host.height = kStageH;
  host.stopBeforePlay = true;
  host.scripts = {
      {45, "trace(\"held at \" + (slot._currentframe - 1)); fscommand(\"done\", \"\");"}};
  return host;
}

// Listens to the slide until its finish event.
e2e::HostMovie Listen(const std::string& slide) {
  e2e::HostMovie host;
  host.slideFile = slide;
  host.width = kStageW;
  host.height = kStageH;
  host.onEvent = "if (name == \"finish\") { fscommand(\"done\", \"\"); }";
  return host;
}

bool MakeTone(const fs::path& mp3) {
  const fs::path wav = mp3.parent_path() / "tone.wav";
  auto run = [](std::vector<std::string> argv) {
    plx::ProcessRequest r;
    r.argv = std::move(argv);
    return plx::LinuxProcessRunner().Run(r).Succeeded();
  };
  return run({"sox", "-n", "-r", "22050", "-c", "1", "-b", "16", wav.string(), "synth", "1.5",
              "sine", "440"}) &&
         run({"lame", "--quiet", "-b", "32", wav.string(), mp3.string()});
}

class SlideMoviesInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!e2e::Available(&why)) return;
    fs::path deckFolder, quizFolder;
    {
      testing::LoopWorld w;
      auto p = ppt::PresentationBuilder(*w.app)
                   .Slide()
                   .Rect(100, 100, 200, 100)
                   .Name("Red Box")
                   .Fill(ppt::RGB(255, 0, 0))
                   .NoLine()
                   .Slide()
                   .Oval(300, 100, 100, 100)
                   .Name("In")
                   .Fill(ppt::RGB(0, 160, 0))
                   .NoLine()
                   .Effect(ppt::msoAnimEffectFly)
                   .Rect(100, 300, 100, 100)
                   .Name("Out")
                   .Fill(ppt::RGB(255, 220, 0))
                   .NoLine()
                   .Effect(ppt::msoAnimEffectFly, ppt::msoAnimTriggerOnPageClick,
                           ppt::msoAnimDirectionNone, true)
                   .Slide()
                   .Rect(400, 300, 100, 100)
                   .Name("Late")
                   .Fill(ppt::RGB(255, 0, 0))
                   .NoLine()
                   .Build();
      p->SlideMaster()->Background().ForeColor.RGB = ppt::RGB(200, 200, 200);
      p->Slides()(1)->FollowMasterBackground = false;
      p->Slides()(1)->Background().ForeColor.RGB = ppt::RGB(0, 0, 200);
      p->Slides()(3)->DisplayMasterShapes = false;
      w.Use(p);
      w.core.timings[1] = {1.0f, "", ""};
      w.core.timings[2] = {3.0f, "1/2", "2/3"};
      w.core.timings[3] = {1.0f, "", ""};
      w.Publish();
      deckFolder = w.state.SWFPath;
      failures_ = w.state.failures.size();
    }
    {
      testing::LoopWorld w;
      auto p = ppt::PresentationBuilder(*w.app).Slide().Tag("OVERRIDE_EX", "YES").Build();
      w.Use(p);
      const fs::path narration = w.dir.path() / "deck" / "narration";
      fs::create_directories(narration);
      toneMade_ = MakeTone(narration / "track256.mp3");
      w.Publish();
      quizFolder = w.state.SWFPath;
    }
    const std::vector<std::pair<fs::path, e2e::HostMovie>> hosts = {
        {deckFolder / "snap1.swf", Snapshot("slide1.swf", 5, "s1")},
        {deckFolder / "snap2a.swf", Snapshot("slide2.swf", 10, "s2a")},
        {deckFolder / "snap2b.swf", Snapshot("slide2.swf", 40, "s2b")},
        {deckFolder / "snap2c.swf", Snapshot("slide2.swf", 70, "s2c")},
        {deckFolder / "snap3.swf", Snapshot("slide3.swf", 5, "s3")},
        {deckFolder / "events.swf", PlayAndSeek("slide1.swf")},
        {deckFolder / "held.swf", Held("slide1.swf")},
        {quizFolder / "quiz.swf", Listen("slide1.swf")},
    };
    std::vector<e2e::Movie> movies;
    for (const auto& [path, host] : hosts) {
      std::string error;
      EXPECT_TRUE(e2e::WriteHostMovie(path.string(), host, &error)) << error;
      e2e::Movie m;
      m.swfPath = path.string();
      m.runSeconds = 10;
      m.finishOn = "done";
      movies.push_back(m);
      names_.push_back(path.filename().string());
    }
    results_ = e2e::Run(movies);
  }

  void SetUp() override {
    std::string why;
    if (!e2e::Available(&why)) GTEST_SKIP() << why;
  }

  static const e2e::Result& Of(const std::string& host) {
    const auto it = std::find(names_.begin(), names_.end(), host);
    return results_.at(static_cast<size_t>(it - names_.begin()));
  }
  static std::string Snap(const std::string& host, const std::string& name) {
    const auto& r = Of(host);
    const auto it = r.snaps.find(name);
    return it == r.snaps.end() ? std::string() : it->second;
  }
  // The stage pixel at a point given in slide points.
  static e2e::Rgba At(const std::string& png, double x, double y) {
    return e2e::PixelAt(png, static_cast<int>(x * 0.8), static_cast<int>(y * 0.8));
  }

  static inline std::vector<e2e::Result> results_;
  static inline std::vector<std::string> names_;
  static inline size_t failures_ = 0;
  static inline bool toneMade_ = false;
};

TEST_F(SlideMoviesInRuffle, EveryMovieLoadsAndRuffleHasNothingToSay) {
  EXPECT_EQ(failures_, 0u);
  ASSERT_EQ(results_.size(), names_.size());
  for (size_t i = 0; i < results_.size(); ++i) {
    EXPECT_TRUE(results_[i].loaded) << names_[i] << ": " << results_[i].error;
    for (const auto& line : e2e::Complaints(results_[i]))
      ADD_FAILURE() << names_[i] << ": " << line;
    // Ruffle's remarks on what a movie does (a placement it refuses …) come as traces.
    if (names_[i].starts_with("snap")) {
      for (const auto& line : results_[i].traces) ADD_FAILURE() << names_[i] << ": " << line;
    }
  }
}

TEST_F(SlideMoviesInRuffle, BackgroundAndShapesInPlace) {
  const std::string one = Snap("snap1.swf", "s1");
  ASSERT_FALSE(one.empty());
  EXPECT_TRUE(e2e::Near(At(one, 20, 20), kBlue));   // the slide's own background
  EXPECT_TRUE(e2e::Near(At(one, 200, 150), kRed));  // Red Box, 100..300 x 100..200
  EXPECT_TRUE(e2e::Near(At(one, 320, 150), kBlue));
  const std::string three = Snap("snap3.swf", "s3");
  ASSERT_FALSE(three.empty());
  EXPECT_TRUE(e2e::Near(At(three, 20, 20), kGrey));  // the master's background, as a picture
  EXPECT_TRUE(e2e::Near(At(three, 450, 350), kRed));
}

TEST_F(SlideMoviesInRuffle, AnEntranceAppearsAtItsFrameAndAnExitGoes) {
  const std::string before = Snap("snap2a.swf", "s2a");
  const std::string between = Snap("snap2b.swf", "s2b");
  const std::string after = Snap("snap2c.swf", "s2c");
  ASSERT_FALSE(before.empty() || between.empty() || after.empty());
  // In enters at 1 s (frame 30); Out leaves at 2 s (frame 60).
  EXPECT_TRUE(e2e::Near(At(before, 350, 150), kWhite));
  EXPECT_TRUE(e2e::Near(At(before, 150, 350), kYellow));
  EXPECT_TRUE(e2e::Near(At(between, 350, 150), kGreen));
  EXPECT_TRUE(e2e::Near(At(between, 150, 350), kYellow));
  EXPECT_TRUE(e2e::Near(At(after, 350, 150), kGreen));
  EXPECT_TRUE(e2e::Near(At(after, 150, 350), kWhite));
}

TEST_F(SlideMoviesInRuffle, PlayerEventsAndSeekingBack) {
  const auto& r = Of("events.swf");
  ASSERT_TRUE(r.loaded) << r.error;
  const std::vector<std::string> expected = {
      "version 4.1 framerate 15",
      "tsySlideEvent start 1",
      "tsySlideEvent finish 30",
      // The slide stopped in its last frame. Ruffle takes no frame 0 in the
      // one-based gotoAndPlay behind playerSeek(0, true): the slide stays there.
      "seek 0 at 33",
      "seek 1 at 33",
      // Sent to its first frame while the host asks to hold it, the slide
      // plays on: its first-frame block does not run a second time.
      "tsySlideEvent start 1",
      "tsySlideEvent finish 30",
  };
  EXPECT_EQ(r.traces, expected);
}

TEST_F(SlideMoviesInRuffle, AHeldMovieStaysInItsFirstFrame) {
  const auto& r = Of("held.swf");
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_EQ(r.traces, std::vector<std::string>{"held at 0"});
}

TEST_F(SlideMoviesInRuffle, ANarratedQuizSlidesMovieSendsBothEvents) {
  if (!toneMade_) GTEST_SKIP() << "sox and lame are needed to make the narration";
  const auto& r = Of("quiz.swf");
  ASSERT_TRUE(r.loaded) << r.error;
  ASSERT_EQ(r.traces.size(), 2u) << (r.traces.empty() ? "" : r.traces.front());
  EXPECT_EQ(r.traces[0], "tsySlideEvent start 1");
  EXPECT_TRUE(r.traces[1].starts_with("tsySlideEvent finish 4")) << r.traces[1];
}

}  // namespace
}  // namespace tsy
