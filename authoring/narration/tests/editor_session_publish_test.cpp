// What the narration editor saved, taken back into the deck, is what a
// publish of the saved deck plays: the slides' times in presentation.xml,
// the narration in each slide movie, the Click markers where the slide's
// on-click steps start. The deck is the source tree's sample (its third
// slide animates: a step on click with one alongside, one after, and a
// second click), published by the plexivo program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "authoring/narration/editor_session.h"
#include "authoring/narration/tests/narration_world.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "tests/swf/swf_reader.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;
using ::testing::ElementsAre;

plx::ProcessResult Publish(const fs::path& root, const fs::path& deck) {
  fs::create_directories(root / "tmp");
  plx::ProcessRequest r;
  r.argv = {PLEXIVO_BIN, "publish", deck.string(), "--out", "site", "--title", "Deck"};
  r.workingDir = root;
  r.env = {{"XDG_CONFIG_HOME", (root / "config").string()},
           {"XDG_DATA_HOME", (root / "data").string()},
           {"XDG_STATE_HOME", (root / "state").string()},
           {"TMPDIR", (root / "tmp").string()},
           {"HOME", root.string()},
           {"PLX_DATA_DIR", ""}};
  r.timeLimit = std::chrono::minutes(5);
  return plx::LinuxProcessRunner().Run(r);
}

// The frames (0-based, counted by ShowFrame) at which the main timeline
// moves or changes something it placed earlier: where animation steps play.
std::vector<int> FramesWithChanges(const swftest::Movie& movie) {
  std::vector<int> frames;
  int frame = 0;
  for (const swftest::Tag& t : movie.tags) {
    if (t.code == swftest::kShowFrame) ++frame;
    if (t.code == swftest::kPlaceObject2 && swftest::ReadPlaceObject2(t).move &&
        (frames.empty() || frames.back() != frame))
      frames.push_back(frame);
  }
  return frames;
}

bool HasNarration(const swftest::Movie& movie) {
  return swftest::CountCode(movie.tags, swftest::kSoundStreamHead) +
             swftest::CountCode(movie.tags, swftest::kSoundStreamHead2) >
         0;
}

struct SampleDeck {
  plx::TempDir dir{"narration-publish"};
  plx::MemorySettingsStore settings;
  TestConversions conversions;
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr deck;
  fs::path file = dir.path() / "deck.pptx", narration;

  SampleDeck() {
    fs::copy_file(fs::path(PLX_SOURCE_DIR) / "samples" / "sample.pptx", file);
    pptx::InstallFileHandler(*app);
    deck = app->PresentationsOpen(file);
    narration = tsy::GetAudioPath(deck.get());
  }
  ppt::Slide& Slide(int i) { return *deck->Slides().Item(i); }
  fs::path Track(int i, const char* ext) {
    return narration / ("track" + std::to_string(Slide(i).SlideID()) + ext);
  }
};

TEST(EditorSessionPublish, ThePublishedPresentationFollowsWhatTheEditorSaved) {
  SampleDeck d;
  ASSERT_EQ(d.Slide(3).TimeLine().MainSequence.Count(), 4);
  // Before: slides 1 and 3 narrated, slide 2 timed at 7.5 s, slide 3's first
  // click recorded at 1 s.
  MakeWav(d.Track(1, ".wav"), 2.0, 440, 22050);
  MakeMp3(d.Track(1, ".mp3"), 2.0);
  MakeWav(d.Track(3, ".wav"), 3.0, 440, 22050);
  MakeMp3(d.Track(3, ".mp3"), 3.0);
  d.Slide(2).Tags().Add("ELAPSEDTIME", "7.5");
  d.Slide(3).Tags().Add("TIMELINE", "1");
  d.deck->Save();

  EditorSession session(*d.deck, {&d.settings, &d.conversions});
  const plx::Result<fs::path> project = session.Prepare();
  ASSERT_TRUE(project) << project.Reason();
  // The editor: slide 1 lengthened to 3.2 s, 4 s recorded onto slide 2,
  // slide 3 left silent at 6 s with its clicks at 2.5 s and 4.5 s; saved.
  MakeWav(d.Track(1, ".wav"), 3.2, 880, 22050);
  MakeWav(d.Track(2, ".wav"), 4.0, 660, 22050);
  fs::remove(d.Track(3, ".wav"));
  std::string text = plx::ReadFileBytes(fs::path(PLX_SOURCE_DIR) /
                                        "authoring/narration/tests/fixtures/edited_project.ini")
                         .value();
  text = plx::ReplaceAll(text, "@NARRATION@", d.narration.string());
  Write(*project, text);
  d.settings.SaveSetting(plx::names::kApp, "Dynamic", "TAEState", "1");
  const ReadBackResult back = session.ReadBack();
  ASSERT_TRUE(back.saved);
  ASSERT_TRUE(back.problems.empty()) << back.problems.front();
  d.deck->Save();

  const plx::ProcessResult published = Publish(d.dir.path(), d.file);
  ASSERT_TRUE(published.Succeeded()) << published.err << published.error;
  const fs::path data = d.dir.path() / "site" / "Deck" / "data";
  const std::optional<std::string> xml = plx::ReadTextFile(data / "presentation.xml");
  ASSERT_TRUE(xml);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml->c_str()));
  std::vector<std::string> times;
  int frameRate = 0;
  for (const auto& s : doc.select_nodes("/Presentation/Slides/Slide")) {
    times.push_back(s.node().child_value("SlideTime"));
    frameRate = std::atoi(s.node().child_value("framerate"));
  }
  // Whole seconds: 3.2 s of narration, 4 s of narration, 6 s without.
  EXPECT_THAT(times, ElementsAre("3", "4", "6"));
  ASSERT_GT(frameRate, 0);

  // The narration: slides 1 and 2 carry theirs, slide 3 none.
  EXPECT_TRUE(HasNarration(swftest::ParseFile(data / "swf" / "slide1.swf")));
  EXPECT_TRUE(HasNarration(swftest::ParseFile(data / "swf" / "slide2.swf")));
  const swftest::Movie three = swftest::ParseFile(data / "swf" / "slide3.swf");
  EXPECT_FALSE(HasNarration(three));
  // The steps play from the Click markers: the first click's step (and the
  // one alongside it) from 2.5 s, not from the 1 s recorded before (nor from
  // the 5 s of a click without a recorded time).
  const std::vector<int> changes = FramesWithChanges(three);
  const auto first = std::find_if(changes.begin(), changes.end(), [](int f) { return f > 1; });
  ASSERT_NE(first, changes.end());
  EXPECT_GE(*first, 2.5 * frameRate) << *first << " at " << frameRate << " frames a second";
  EXPECT_LE(*first, 2.5 * frameRate + 2) << *first << " at " << frameRate << " frames a second";
}

}  // namespace
}  // namespace authoring::narration
