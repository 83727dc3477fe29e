// The narration project written for a deck (judged by the file's text) and
// taken back from the file as the narration editor leaves it (judged by the
// deck saved to .pptx and read again, and by the track files); audio by sox
// and lame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>

#include "authoring/narration/editor_session.h"
#include "authoring/narration/project_ini.h"
#include "authoring/narration/tests/narration_world.h"
#include "authoring/narration/tracks.h"
#include "engine/slidemovie/total_timing.h"
#include "engine/support/publish_state.h"
#include "engine/support/slide_timing.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace authoring::narration {
namespace {

using namespace authoring::narration::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string Crlf(std::string_view lines) {
  return plx::ReplaceAll(std::string(lines), "\n", "\r\n");
}

std::string Lame() {
  const auto lame = plx::FindProgramOnPath("lame");
  return lame ? lame->string() : "";
}

std::string Tag(ppt::Slide& slide, std::string_view name, bool* found = nullptr) {
  return ppt::GetTag(slide, name, found);
}

bool HasTag(ppt::Slide& slide, std::string_view name) {
  bool found = false;
  Tag(slide, name, &found);
  return found;
}

struct SessionWorld : World {
  explicit SessionWorld(int slides) : World(slides) {}
  EditorSession Session() { return EditorSession(*deck, {&settings, &conversions}); }
  std::string State() {
    return settings.GetSetting(plx::names::kApp, "Dynamic", "TAEState", "(none)");
  }
  // The project as the editor leaves it after a save: the fixture over the
  // written file.
  void EditorSaved(const fs::path& project, const std::string& fixture = "edited_project.ini") {
    std::string text = plx::ReadFileBytes(fs::path(PLX_SOURCE_DIR) /
                                          "authoring/narration/tests/fixtures" / fixture)
                           .value();
    text = plx::ReplaceAll(text, "@NARRATION@", narration.string());
    text = plx::ReplaceAll(text, "@LAME@", Lame());
    Write(project, text);
  }
};

TEST(ProjectIni, TimesHaveAPointAndOneToThreeDecimals) {
  const std::pair<double, const char*> cases[] = {{2, "2.0"},      {2.5, "2.5"}, {1.23456, "1.235"},
                                                  {1.0004, "1.0"}, {0, "0.0"},   {59.9996, "60.0"},
                                                  {2.25, "2.25"},  {-1, "0.0"},  {0.0005, "0.001"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(ProjectTimeText(seconds), text) << seconds;
  // A locale with a decimal comma changes nothing.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    EXPECT_EQ(ProjectTimeText(2.5), "2.5");
    std::setlocale(LC_ALL, "C");
  }
}

TEST(ProjectIni, TheEditorsListsAreReadAsItReadsThem) {
  const std::string text = Crlf(
      "[1]\nSlideTrack= track256.wav \nDuration=4.25\nClickMarkerTimes=1.5,,3\n"
      "AutoMarkerTimes=*\n"
      "[2]\nDuration=abc\nClickMarkerTimes=\nAutoMarkerTimes=0.5,x,-2\n");
  const std::vector<SlideResult> read = ReadProjectSlides(text, 3);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].track, "track256.wav");
  EXPECT_EQ(read[0].duration, 4.25);
  EXPECT_THAT(read[0].clickTimes, ElementsAre(1.5, 0.0, 3.0));  // an empty part is the start
  EXPECT_THAT(read[0].autoTimes, IsEmpty());
  EXPECT_THAT(read[0].unreadable, IsEmpty());
  EXPECT_EQ(read[1].duration, std::nullopt);
  EXPECT_THAT(read[1].clickTimes, IsEmpty());
  EXPECT_THAT(read[1].autoTimes, ElementsAre(0.5));
  EXPECT_THAT(read[1].unreadable,
              ElementsAre("Duration \"abc\"", "AutoMarkerTimes \"x\"", "AutoMarkerTimes \"-2\""));
  EXPECT_EQ(read[2].duration, std::nullopt);  // no section at all
  EXPECT_THAT(read[2].unreadable, ElementsAre("Duration (missing)"));
}

// Slide 1 narrated (a WAV, its timeline recorded), slide 2 silent with its
// time and edited clicks, slide 3 silent with nothing: the file as written.
TEST(EditorSession, WritesTheProjectOfTheOpenDeck) {
  SessionWorld w(3);
  w.settings.SaveSetting(plx::names::kApp, "Options", "Silent duration", "4");
  MakeWav(w.Track(1, ".wav"), 2.5, 440, 22050);
  w.Slide(1).Tags().Add("TESSALY_TITLE_TAG", "Welcome");
  w.Slide(1).Tags().Add("TIMELINE", "0.5/1.25");
  w.Slide(2).Tags().Add("TESSALY_TITLE_TAG", "Two\r\nlines");
  w.Slide(2).Tags().Add("ELAPSEDTIME", "7.5");
  w.Slide(2).Tags().Add("TIMELINEEDIT", "1.5/x/6");
  w.Slide(2).Tags().Add("TIMELINE", "9");
  w.Slide(2).Tags().Add("TIMELINEAUTO", "0.25");
  EditorSession session = w.Session();
  const plx::Result<fs::path> project = session.Prepare();
  ASSERT_TRUE(project) << project.Reason();
  EXPECT_EQ(*project, w.dir.path() / "deck" / "narration.ini");
  EXPECT_EQ(plx::ReadFileBytes(*project),
            Crlf("[Project]\n"
                 "LamePath=" +
                 Lame() +
                 "\n"
                 "LameSettings=--alt-preset cbr 24 -a --resample 22 --lowpass 7\n"
                 "PresentationName=deck.pptx\n"
                 "TargetFolder=" +
                 w.narration.string() +
                 "/\n"
                 "SlideCount=3\n"
                 "BaseFrequency=22050\n"
                 "BaseBits=16\n"
                 "[1]\n"
                 "SlideTitle=Welcome\n"
                 "SlideTrack=track256.wav\n"
                 "Duration=2.5\n"
                 "ClickMarkerTimes=0.5,1.25\n"
                 "AutoMarkerTimes=\n"
                 "[2]\n"
                 "SlideTitle=Two  lines\n"
                 "SlideTrack=track257.wav\n"
                 "Duration=7.5\n"
                 "ClickMarkerTimes=1.5,6.0\n"
                 "AutoMarkerTimes=0.25\n"
                 "[3]\n"
                 "SlideTitle=Slide 3\n"
                 "SlideTrack=track258.wav\n"
                 "Duration=4.0\n"
                 "ClickMarkerTimes=\n"
                 "AutoMarkerTimes=\n"));
  EXPECT_EQ(w.State(), "0");
}

TEST(EditorSession, ASlideWithOnlyAnMp3NamesItAndANewDeckHasABaseFormat) {
  SessionWorld w(2);
  MakeMp3(w.Track(2, ".mp3"), 1.0);
  EditorSession session = w.Session();
  ASSERT_TRUE(session.Prepare());
  const NarrationProject& p = session.Project();
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[0].track, "track256.wav");
  EXPECT_EQ(p.slides[0].duration, 5.0);  // "Silent duration" by default
  EXPECT_EQ(p.slides[1].track, "track257.mp3");
  EXPECT_NEAR(p.slides[1].duration, 1.0, 0.1);
  EXPECT_EQ(p.baseFrequency, 22050);
  EXPECT_EQ(p.baseBits, 16);
}

// Tracks stored in another letter case are named as stored; a copied slide
// (AUDIO_ID naming the slide it was copied from) gets its tracks under its
// own id first, so the editor edits the copy's narration, not the original's.
TEST(EditorSession, TracksAreNamedAsStoredAndACopiedSlideGetsItsOwn) {
  SessionWorld w(2);
  MakeWav(w.narration / "Track256.WAV", 1.5, 440, 22050);
  w.Slide(2).Tags().Add("AUDIO_ID", "256");
  EditorSession session = w.Session();
  ASSERT_TRUE(session.Prepare());
  const NarrationProject& p = session.Project();
  ASSERT_EQ(p.slides.size(), 2u);
  EXPECT_EQ(p.slides[0].track, "Track256.WAV");
  EXPECT_EQ(p.slides[1].track, "track257.wav");
  EXPECT_TRUE(fs::exists(w.narration / "track257.wav"));
  EXPECT_EQ(p.slides[1].duration, 1.5);
  EXPECT_EQ(Tag(w.Slide(2), "AUDIO_ID"), "257");
  EXPECT_TRUE(fs::exists(w.narration / "Track256.WAV"));  // the original's stays
}

TEST(EditorSession, ADeckNeverSavedHasNoProjectFolder) {
  plx::MemorySettingsStore settings;
  auto app = ppt::Application::Create();
  ppt::PresentationBuilder b(*app);
  b.Slide();
  auto deck = b.Build();
  EditorSession session(*deck, {&settings, nullptr});
  const plx::Result<fs::path> project = session.Prepare();
  ASSERT_FALSE(project);
  EXPECT_THAT(project.Reason(), HasSubstr("Save the presentation first"));
}

// The deck before the editor: slide 1 narrated (imported earlier), slide 2
// timed without narration, slide 3 narrated.
void NarratedDeck(SessionWorld& w) {
  MakeWav(w.Track(1, ".wav"), 2.0, 440, 22050);
  MakeMp3(w.Track(1, ".mp3"), 2.0);
  MakeWav(w.Track(3, ".wav"), 3.0, 440, 22050);
  MakeMp3(w.Track(3, ".mp3"), 3.0);
  w.Slide(1).Tags().Add("TESSALY_TITLE_TAG", "Welcome");
  w.Slide(1).Tags().Add("AUDIO_IMPORT", "/old/intro.mp3");
  w.Slide(1).Tags().Add("AUDIO_ID", "256");
  w.Slide(1).Tags().Add("TIMELINE", "0.5/1.25");
  w.Slide(2).Tags().Add("ELAPSEDTIME", "7.5");
  w.Slide(2).Tags().Add("TIMELINEEDIT", "1.5");
  w.Slide(2).Tags().Add("TIMELINE", "2");
  w.Slide(3).Tags().Add("TIMELINE", "1");
  w.Slide(3).Tags().Add("AUDIO_IMPORT", "/old/three.wav");
  w.deck->Save();
}

// What the editor did, as its files show it: slide 1's boundary moved (its
// track now 3.2 s, another tone), 4 s recorded onto slide 2, slide 3 left
// silent (its track deleted); the project file as the fixture.
void EditorRun(SessionWorld& w, const fs::path& project) {
  MakeWav(w.Track(1, ".wav"), 3.2, 880, 22050);
  MakeWav(w.Track(2, ".wav"), 4.0, 660, 22050);
  fs::remove(w.Track(3, ".wav"));
  w.EditorSaved(project);
  w.settings.SaveSetting(plx::names::kApp, "Dynamic", "TAEState", "1");
}

TEST(EditorSession, TakesBackTracksDurationsAndMarkersIntoTheDeck) {
  SessionWorld w(3);
  NarratedDeck(w);
  EditorSession session = w.Session();
  const plx::Result<fs::path> project = session.Prepare();
  ASSERT_TRUE(project) << project.Reason();
  EditorRun(w, *project);

  const ReadBackResult r = session.ReadBack();
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.slidesTaken, 3);
  EXPECT_EQ(r.tracksEncoded, 2);
  EXPECT_THAT(r.problems, IsEmpty());
  EXPECT_FALSE(w.deck->Saved());  // the author is asked to save
  EXPECT_THAT(w.conversions.calls,
              ElementsAre("encode track256.wav 0/1", "encode track257.wav 0/1"));

  // The deck as stored.
  ppt::PresentationPtr saved = w.Reloaded();
  ppt::Slide& one = *saved->Slides().Item(1);
  ppt::Slide& two = *saved->Slides().Item(2);
  ppt::Slide& three = *saved->Slides().Item(3);
  EXPECT_EQ(Tag(one, "ELAPSEDTIME"), "3.2");
  EXPECT_EQ(Tag(one, "TIMELINEEDIT"), "0.5/2.75");
  EXPECT_EQ(Tag(one, "TIMELINEAUTO"), "1");
  EXPECT_EQ(Tag(one, "AUDIO_ID"), "256");
  EXPECT_EQ(Tag(one, "AUDIO_IMPORT"), "");  // no longer the imported file
  EXPECT_EQ(Tag(two, "ELAPSEDTIME"), "4");
  EXPECT_FALSE(HasTag(two, "TIMELINEEDIT"));  // every click marker removed
  EXPECT_FALSE(HasTag(two, "TIMELINE"));
  EXPECT_FALSE(HasTag(two, "TIMELINEAUTO"));
  EXPECT_EQ(Tag(two, "AUDIO_ID"), "257");
  EXPECT_EQ(Tag(three, "ELAPSEDTIME"), "6");
  EXPECT_EQ(Tag(three, "TIMELINEEDIT"), "2.5/4.5");
  EXPECT_EQ(Tag(three, "AUDIO_IMPORT"), "");

  // The published forms follow: new MP3s of the edited WAVs, none for the silent slide.
  EXPECT_NEAR(tsy::AudioLengthMs(w.Track(1, ".mp3")).value_or(0), 3200, 100);
  EXPECT_NEAR(tsy::AudioLengthMs(w.Track(2, ".mp3")).value_or(0), 4000, 100);
  EXPECT_FALSE(fs::exists(w.Track(3, ".wav")));
  EXPECT_FALSE(fs::exists(w.Track(3, ".mp3")));

  // The engine's slide timing reads the stored deck as the editor left it.
  tsy::PublishState state;
  state.settings = &w.settings;
  EXPECT_NEAR(tsy::GetTotalTiming(state, one).Duration, 3.2, 0.1);
  EXPECT_NEAR(tsy::GetTotalTiming(state, two).Duration, 4.0, 0.1);
  EXPECT_FLOAT_EQ(tsy::GetTotalTiming(state, three).Duration, 6.0f);
}

TEST(EditorSession, AnEditorThatDidNotSaveChangesNothing) {
  SessionWorld w(3);
  NarratedDeck(w);
  EditorSession session = w.Session();
  ASSERT_TRUE(session.Prepare());
  const auto mp3 = plx::ReadFileBytes(w.Track(1, ".mp3"));
  const ReadBackResult r = session.ReadBack();
  EXPECT_FALSE(r.saved);
  EXPECT_TRUE(w.deck->Saved());
  EXPECT_THAT(w.conversions.calls, IsEmpty());
  EXPECT_EQ(plx::ReadFileBytes(w.Track(1, ".mp3")), mp3);
  EXPECT_EQ(Tag(w.Slide(1), "AUDIO_IMPORT"), "/old/intro.mp3");
}

TEST(EditorSession, ASaveThatChangedNothingStillMarksTheDeck) {
  SessionWorld w(3);
  NarratedDeck(w);
  EditorSession session = w.Session();
  ASSERT_TRUE(session.Prepare());
  w.settings.SaveSetting(plx::names::kApp, "Dynamic", "TAEState", "1");
  const ReadBackResult r = session.ReadBack();
  EXPECT_TRUE(r.saved);
  EXPECT_EQ(r.slidesTaken, 3);
  EXPECT_EQ(r.tracksEncoded, 0);  // the same tracks: nothing encoded again
  EXPECT_FALSE(w.deck->Saved());
  EXPECT_EQ(Tag(w.Slide(1), "AUDIO_IMPORT"), "/old/intro.mp3");
  EXPECT_EQ(Tag(w.Slide(1), "TIMELINEEDIT"), "0.5/1.25");
}

// A SlideTrack that leaves the narration folder (or names another file) is
// not followed: the slide's tracks and tags stay as they were.
TEST(EditorSession, ARenamedTrackIsNotFollowed) {
  for (const char* track : {"../../deck.pptx", "/etc/passwd", "track999.wav", ""}) {
    SessionWorld w(3);
    NarratedDeck(w);
    EditorSession session = w.Session();
    const plx::Result<fs::path> project = session.Prepare();
    ASSERT_TRUE(project);
    const auto mp3 = plx::ReadFileBytes(w.Track(1, ".mp3"));
    MakeWav(w.Track(1, ".wav"), 3.2, 880, 22050);
    w.EditorSaved(*project);
    std::string text = plx::ReadFileBytes(*project).value();
    text = plx::ReplaceAll(text, "SlideTrack=track256.wav", "SlideTrack=" + std::string(track));
    Write(*project, text);
    const ReadBackResult r = session.ReadBack();
    EXPECT_EQ(r.slidesTaken, 2) << track;
    ASSERT_EQ(r.problems.size(), 1u) << track;
    EXPECT_THAT(r.problems[0], HasSubstr("Slide 1: the narration editor named the track \"" +
                                         std::string(track) + "\""));
    EXPECT_EQ(plx::ReadFileBytes(w.Track(1, ".mp3")), mp3) << track;
    EXPECT_EQ(Tag(w.Slide(1), "ELAPSEDTIME"), "") << track;
    EXPECT_EQ(Tag(w.Slide(1), "TIMELINEEDIT"), "") << track;
    EXPECT_EQ(Tag(w.Slide(1), "AUDIO_IMPORT"), "/old/intro.mp3") << track;
    EXPECT_TRUE(fs::exists(w.dir.path() / "deck.pptx"));
    EXPECT_EQ(Tag(w.Slide(2), "ELAPSEDTIME"), "4") << track;  // the others are taken
  }
}

TEST(EditorSession, ATrackThatCannotBeEncodedLeavesNoStaleMp3) {
  SessionWorld w(3);
  NarratedDeck(w);
  EditorSession session = w.Session();
  const plx::Result<fs::path> project = session.Prepare();
  ASSERT_TRUE(project);
  EditorRun(w, *project);
  w.conversions.failEncode = true;
  const ReadBackResult r = session.ReadBack();
  EXPECT_EQ(r.tracksEncoded, 0);
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_THAT(r.problems[0], HasSubstr("Slide 1: the narration could not be encoded to MP3 "
                                       "(the encoder lame was not found)"));
  // The old slide-1 MP3 would be published in place of the edited WAV.
  EXPECT_FALSE(fs::exists(w.Track(1, ".mp3")));
  EXPECT_TRUE(fs::exists(w.Track(1, ".wav")));
  EXPECT_EQ(Tag(w.Slide(1), "ELAPSEDTIME"), "3.2");
}

}  // namespace
}  // namespace authoring::narration
