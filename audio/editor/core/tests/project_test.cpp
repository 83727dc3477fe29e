// The narration project: what loading builds from the tracks, durations and
// marker times, and what saving writes back (tracks judged by their samples,
// ProjectIni by its text).
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale>

#include "audio/editor/core/marks.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/tests/editor_fixture.h"
#include "platform/process/fake_process.h"

namespace audio::editor::testing {
namespace {

class ProjectTest : public EditorTest {};

TEST(ProjectNumbers, AreReadFromTheStartWithAPointWhateverTheLocale) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5}, {" 1 . 5 ", 1.5}, {"3,7", 3}, {"abc", 0},    {"", 0},     {"-2", -2},
      {"1e1", 10},  {".25s", 0.25},   {"+4.", 4}, {"1.5E", 1.5}, {"&H10", 0}, {"7,5", 7},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadProjectNumber(c.text), c.value) << c.text;
}

TEST(ProjectNumbers, TimesAreWrittenWithAPointAndOneToThreeDecimals) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {{2, "2.0"}, {2.5, "2.5"},  {1.23456, "1.235"}, {1.0004, "1.0"},  {2.25, "2.25"},
               {0, "0.0"}, {-0.0, "0.0"}, {123.4, "123.4"},   {0.0449, "0.045"}};
  for (const Case& c : cases) EXPECT_EQ(FormatProjectTime(c.value), c.text) << c.value;
}

TEST(ProjectNumbers, TimesKeepThePointUnderACommaLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.utf8")) GTEST_SKIP() << "no German locale here";
  std::locale previous = std::locale::global(std::locale("de_DE.utf8"));
  const std::string written = FormatProjectTime(1.5);
  const double read = ReadProjectNumber("1.5");
  std::locale::global(previous);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(written, "1.5");
  EXPECT_DOUBLE_EQ(read, 1.5);
}

TEST_F(ProjectTest, SlidesFollowOneAnotherWithTheirTracksDurationsAndMarkers) {
  const auto one = Tone(22050, 22050, 440);  // 1 s
  const auto two = Tone(44100, 22050, 660);  // 2 s
  WriteWave("s1.wav", 1, 22050, 16, one);
  WriteWave("s2.wav", 1, 22050, 16, two);
  WriteProject({Slide("s1.wav", "3", "1.5,,2", ""), Slide("s2.wav", "1", "*", "0.5"),
                Slide("missing.wav", "0.5", "0.25,9")});
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, "\"" + project().string() + "\""));
  FileMemoClass& doc = s->Document();
  const EditorState& st = s->State();
  ASSERT_EQ(SlideEntryCount(st), 4);
  EXPECT_EQ(st.SlideTable[0].StartPos, 1);
  EXPECT_EQ(st.SlideTable[1].StartPos, 1 + 3 * 22050);          // padded to its duration
  EXPECT_EQ(st.SlideTable[2].StartPos, 1 + 5 * 22050);          // a track longer than its duration
  EXPECT_EQ(st.SlideTable[3].StartPos, 1 + 5 * 22050 + 11025);  // silence of its duration
  EXPECT_EQ(doc.WavWaveINos(), 5 * 22050 + 11025);
  EXPECT_EQ(st.SlideTable[2].Title, "Title3");
  const auto samples = Channel(doc, 1);
  EXPECT_EQ(Slice(samples, 0, 22050), one);
  EXPECT_EQ(Slice(samples, 22050, 22050), std::vector<std::int16_t>(22050, 0));
  EXPECT_EQ(Slice(samples, 3 * 22050, 44100), two);

  std::vector<std::pair<std::int32_t, std::int32_t>> markers;
  for (const MarkerRec& m : st.MarkerTable) markers.emplace_back(m.Kind, m.Position);
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 1},
                                                                       {1, 1 + 33075},
                                                                       {1, 1 + 44100},
                                                                       {2, 1 + 3 * 22050 + 11025},
                                                                       {1, 1 + 5 * 22050 + 5513}};
  EXPECT_EQ(markers, expected);
  // The marker at 9 s lies outside its slide: told and left out.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("Marker type: Click, Posiion: 9"), std::string::npos);
  EXPECT_FALSE(s->WaveChanged());
  EXPECT_EQ(st.CurFmtFreq, 22050);
  EXPECT_EQ(s->Document().UndoCount(), 0);
}

TEST_F(ProjectTest, SavingWritesTracksAndTimesAndThenSetsTheFlag) {
  const auto one = Tone(22050, 22050, 440);
  WriteWave("s1.wav", 1, 22050, 16, one);
  WriteWave("s2.WAV", 1, 22050, 16, Tone(22050, 22050, 550));
  WriteProject({Slide("s1.wav", "2", "0.5,1.0004", "1.25"), Slide("s2.WAV", "", "")});
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  // Slide 2's narration is deleted: its track file must go.
  EditorState& st = s->State();
  const std::int32_t start2 = st.SlideTable[1].StartPos;
  ASSERT_TRUE(s->Document().WaveDataDelete(start2, 1, 22050, "Delete", true));
  ASSERT_TRUE(s->WaveChanged());
  EXPECT_EQ(shared_.GetSetting(plx::names::kApp, "Dynamic", "TAEState", "unset"), "unset");

  ASSERT_TRUE(SaveProject(*s));
  EXPECT_EQ(ProjectValue("1", "SlideTrack"), "s1.wav");
  EXPECT_EQ(ProjectValue("1", "Duration"), "2.0");
  EXPECT_EQ(ProjectValue("1", "ClickMarkerTimes"), "0.5,1.0");
  EXPECT_EQ(ProjectValue("1", "AutoMarkerTimes"), "1.25");
  EXPECT_EQ(ProjectValue("2", "SlideTrack"), "s2.WAV");
  EXPECT_EQ(ProjectValue("2", "Duration"), "0.0");
  EXPECT_EQ(ProjectValue("2", "ClickMarkerTimes"), "");
  EXPECT_EQ(ProjectValue("Project", "PresentationName"), "Deck");
  const WaveFile written = ReadWave(narration() / "s1.wav");
  EXPECT_EQ(written.rate, 22050);
  EXPECT_EQ(written.channels, 1);
  std::vector<std::int16_t> expected = one;
  expected.resize(44100, 0);
  EXPECT_EQ(written.samples, expected);
  EXPECT_FALSE(fs::exists(narration() / "s2.WAV"));
  EXPECT_EQ(shared_.GetSetting(plx::names::kApp, "Dynamic", "TAEState", "unset"), "1");
  EXPECT_FALSE(s->WaveChanged());

  // Saving again writes the same text.
  const std::string first = ReadAll(project());
  ASSERT_TRUE(SaveProject(*s));
  EXPECT_EQ(ReadAll(project()), first);
}

TEST_F(ProjectTest, AFailedSaveKeepsTheWorkFolderWithTheUnsavedNarrationAndSetsNoFlag) {
  const auto one = Tone(22050, 22050, 440);
  WriteWave("s1.wav", 1, 22050, 16, one);
  WriteProject({Slide("s1.wav"), Slide("s2.wav", "1")});
  // Slide 2's track cannot be written: a folder stands in its place.
  fs::create_directories(narration() / "s2.wav");
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  const auto recorded = Tone(22050, 22050, 880);
  const fs::path takeFile = dir_.path() / "take.wav";
  WriteAll(takeFile, Wave(1, 22050, 16, recorded));
  // Put the take onto slide 2 through the document.
  {
    BlockCarrBuffClass l(s->Store()), r(s->Store());
    FileMemoClass take(s->Store());
    take.IsTempObject(true);
    ASSERT_TRUE(s->Files().FileLoadWave(take, takeFile.string()));
    take.WaveCollectData(1, take.WavWaveINos(), 1, l, r);
    ASSERT_TRUE(
        s->Document().WaveDataReplace(s->State().SlideTable[1].StartPos, 1, l, r, "Replace", true));
  }
  prompter_.Queue(plx::PromptAnswer::Default());
  const plx::Status saved = SaveProject(*s);
  ASSERT_FALSE(saved);
  EXPECT_EQ(shared_.GetSetting(plx::names::kApp, "Dynamic", "TAEState", "unset"), "unset");
  EXPECT_TRUE(s->WaveChanged());
  const fs::path work = s->EditorWorkFolder();
  ASSERT_EQ(s->UnsavedAudioFolder(), work);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back().rfind("Error Saving\r\n", 0), 0u) << Messages().back();
  EXPECT_NE(Messages().back().find(work.string()), std::string::npos) << Messages().back();
  // Slide 1 was saved and its keys written; slide 2's keys stay as they were.
  EXPECT_EQ(ProjectValue("1", "Duration"), "1.0");
  EXPECT_EQ(ProjectValue("2", "Duration"), "1");

  s->Close();
  ASSERT_TRUE(fs::is_directory(work));
  const WaveFile kept = ReadWave(work / "unsaved-slide-2.wav");
  EXPECT_EQ(kept.samples, recorded);
}

// The tracks the editor cannot read: one road each. Every project has slide 1
// readable and slide 2 on the road's file; the author edits slide 1 and
// saves. The unread file must come through byte for byte, told once at the
// start with its name and reason.
TEST_F(ProjectTest, ATrackTheEditorCannotReadIsToldOnceAndNeverWritten) {
  std::string floatThree = [] {
    std::string data;
    for (int i = 0; i < 3 * 400; ++i) {
      const float v = 0.1f;
      std::uint32_t u;
      std::memcpy(&u, &v, 4);
      audio::testing::PutLe(data, u, 4);
    }
    return audio::testing::Riff(
        audio::testing::Chunk("fmt ", audio::testing::FmtData(3, 3, 8000, 32)) +
        audio::testing::Chunk("data", data));
  }();
  struct Road {
    const char* what;
    const char* name;
    std::string bytes;
    const char* reason;  // a piece of the reason the author reads
  };
  const Road roads[] = {
      {"a text file named .wav", "t2.wav",
       "These are my notes for slide two: say hello, then show the chart.\n",
       "\"RIFF\" chunk is not found"},
      {"a format the editor does not hold", "t2.wav", floatThree, "it has 3 channels"},
      {"a decoder that fails", "t2.mp3", std::string("\xFF\xFB\x90\x00", 4) + std::string(900, 'x'),
       "t2.mp3"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    fs::remove_all(narration());
    fs::create_directories(narration());
    const auto one = Tone(22050, 22050, 440);
    WriteWave("t1.wav", 1, 22050, 16, one);
    const fs::path unread = narration() / road.name;
    WriteAll(unread, road.bytes);
    WriteProject({Slide("t1.wav"), Slide(road.name, "1.5", "0.5")});
    plx::FakeProcessRunner decoder;  // the MP3 decoder ends with 1 and writes nothing
    decoder.SetHandler([](const plx::ProcessRequest&) { return plx::ExitedWith(1); });
    SessionOptions options = Options();
    options.runner = &decoder;
    auto started = EditorSession::Start(options);
    ASSERT_TRUE(started);
    EditorSession& s = **started;
    const std::size_t before = Messages().size();
    ASSERT_TRUE(OpenProject(s, project().string()));
    // Told once, with the file's name and the reason.
    ASSERT_EQ(Messages().size(), before + 1) << Messages().back();
    const std::string told = Messages().back();
    EXPECT_NE(told.find("Slide 2: " + unread.string()), std::string::npos) << told;
    EXPECT_NE(told.find(road.reason), std::string::npos) << told;
    ASSERT_NE(s.Project().Unread(2), nullptr);
    // Slide 2 holds its duration as silence, its marker where it was.
    EXPECT_EQ(SlideEndPos(s.State(), s.Document(), 2) - SlideStartPos(s.State(), 2), 33075);

    // Slide 1 edited and saved: slide 2's file and keys stay as they were.
    ASSERT_TRUE(s.Document().WaveDataDelete(1, 1, 11025, "Delete", true));
    ASSERT_TRUE(SaveProject(s));
    EXPECT_EQ(ReadAll(unread), road.bytes) << "the unread track is never written";
    EXPECT_EQ(ReadWave(narration() / "t1.wav").samples, Slice(one, 11025, 11025));
    EXPECT_EQ(ProjectValue("2", "SlideTrack"), road.name);
    EXPECT_EQ(ProjectValue("2", "Duration"), "1.5");
    EXPECT_EQ(ProjectValue("2", "ClickMarkerTimes"), "0.5");
    EXPECT_EQ(Messages().size(), before + 1) << "the save says nothing more";

    // Narration put on slide 2 cannot be saved there: the save says so and
    // keeps it in the work folder; the file still stays as it was.
    const std::int32_t start2 = SlideStartPos(s.State(), 2);
    BlockCarrBuffClass l(s.Store()), r(s.Store());
    const std::vector<std::int16_t> take = Tone(2205, 22050, 880);
    l.ReDimSize(2205);
    for (std::size_t i = 0; i < take.size(); ++i)
      l.WaveLR(static_cast<std::int32_t>(i + 1), take[i]);
    ASSERT_TRUE(s.Document().WaveDataReplace(start2, 1, l, r, "Replace", true));
    EXPECT_FALSE(SaveProject(s));
    EXPECT_NE(Messages().back().find("Slide 2 was not saved"), std::string::npos)
        << Messages().back();
    EXPECT_TRUE(s.WaveChanged());
    EXPECT_EQ(ReadAll(unread), road.bytes);
    const fs::path work = s.EditorWorkFolder();
    s.Close();
    EXPECT_EQ(ReadWave(work / "unsaved-slide-2.wav").samples.size(), 33075u);
    fs::remove_all(work);
  }
}

// A floating-point track is read at its level: edited on another slide and
// saved, its slide's track holds the tone, not silence (it was deleted or
// written as near silence).
TEST_F(ProjectTest, AFloatingPointTrackKeepsItsToneThroughASave) {
  WriteWave("t1.wav", 1, 22050, 16, Tone(22050, 22050, 440));
  std::string data;
  std::vector<std::int16_t> expected;
  for (int i = 0; i < 22050; ++i) {
    const float v = 0.25f * static_cast<float>(std::sin(2 * M_PI * 880 * i / 22050.0));
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    audio::testing::PutLe(data, u, 4);
    expected.push_back(static_cast<std::int16_t>(std::lrint(v * 32768.0)));
  }
  WriteAll(
      narration() / "t2.wav",
      audio::testing::Riff(audio::testing::Chunk("fmt ", audio::testing::FmtData(3, 1, 22050, 32)) +
                           audio::testing::Chunk("data", data)));
  WriteProject({Slide("t1.wav"), Slide("t2.wav")});
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  EXPECT_TRUE(Messages().empty()) << Messages().front();
  ASSERT_TRUE(s->Document().WaveDataDelete(1, 1, 100, "Delete", true));
  ASSERT_TRUE(SaveProject(*s));
  const WaveFile saved = ReadWave(narration() / "t2.wav");
  EXPECT_EQ(saved.bits, 16);
  ASSERT_EQ(saved.samples.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); i += 50)
    EXPECT_NEAR(saved.samples[i], expected[i], 1) << i;
}

// A slide whose audio cannot be read any more (its track file went away
// while the editor held it) fails the save with one message that gives the
// writer's reason, not one more from the writer itself nor one for the copy
// into the work folder that cannot read it either.
TEST_F(ProjectTest, AFailedSaveShowsItsReasonOnceInItsSummary) {
  WriteWave("s1.wav", 1, 22050, 16, Tone(22050, 22050, 440));
  WriteWave("s2.wav", 1, 22050, 16, Tone(22050, 22050, 660));
  WriteProject({Slide("s1.wav"), Slide("s2.wav")});
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  fs::remove(narration() / "s1.wav");
  const plx::Status saved = SaveProject(*s);
  ASSERT_FALSE(saved);
  std::vector<std::string> captions;
  for (const auto& q : prompter_.Questions()) captions.push_back(q.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Timeline Audio Editor"}));
  EXPECT_EQ(Messages().back().rfind("Error Saving\r\n", 0), 0u) << Messages().back();
  EXPECT_NE(Messages().back().find("s1.wav"), std::string::npos) << Messages().back();
  EXPECT_NE(Messages().back().find("could not all be copied"), std::string::npos)
      << Messages().back();
}

TEST_F(ProjectTest, ClosingAsksToSaveChangesOnly) {
  WriteWave("s1.wav", 1, 22050, 16, Tone(2205, 22050, 440));
  WriteProject({Slide("s1.wav", "1")});
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  EXPECT_TRUE(QueryClose(*s));
  EXPECT_TRUE(Messages().empty());
  ASSERT_TRUE(s->Document().WaveDataDelete(1, 1, 100, "Delete", true));
  prompter_.Queue(plx::PromptAnswer::Button(plx::MessageResult::Cancel));
  EXPECT_FALSE(QueryClose(*s));
  EXPECT_EQ(Messages().back(), "The current waveform has changed.\r\nDo you wish to to save it?");
  EXPECT_EQ(ProjectValue("1", "Duration"), "1");
  prompter_.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  EXPECT_TRUE(QueryClose(*s));
  EXPECT_EQ(ProjectValue("1", "Duration"), "1");
  prompter_.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  EXPECT_TRUE(QueryClose(*s));
  EXPECT_EQ(ProjectValue("1", "Duration"), "0.995");
}

TEST_F(ProjectTest, AClosedEditorRemovesItsWorkFolder) {
  WriteWave("s1.wav", 1, 22050, 16, Tone(2205, 22050, 440));
  WriteProject({Slide("s1.wav")});
  auto s = NewSession();
  const fs::path work = s->EditorWorkFolder();
  EXPECT_EQ(work.parent_path(), root());
  ASSERT_TRUE(OpenProject(*s, project().string()));
  s->Close();
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(narration() / "s1.wav"));
}

// Track names that leave the narration folder: nothing is read, written or
// deleted through them.
TEST_F(ProjectTest, TracksOutsideTheNarrationFolderAreRefused) {
  const fs::path outside = dir_.path() / "outside.wav";
  const std::string victim = Wave(1, 22050, 16, Tone(2205, 22050, 300));
  WriteAll(outside, victim);
  fs::create_directories(narration() / "inner");
  fs::create_directory_symlink(dir_.path(), narration() / "link");
  struct Case {
    std::string track;
  } cases[] = {{"../outside.wav"},
               {outside.string()},
               {"inner/../../outside.wav"},
               {"..\\outside.wav"},
               {"link/outside.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.track);
    WriteProject({Slide(c.track, "1"), Slide("", "1")});
    auto s = NewSession();
    ASSERT_TRUE(OpenProject(*s, project().string()));
    // Nothing was read from it: the slide is silence.
    EXPECT_EQ(Channel(s->Document(), 1), std::vector<std::int16_t>(44100, 0));
    EXPECT_FALSE(TrackPath(narration(), c.track));
    // A silent slide deletes nothing outside.
    ASSERT_TRUE(SaveProject(*s));
    EXPECT_EQ(ReadAll(outside), victim);
    // A slide with narration is not written outside: the save fails.
    {
      BlockCarrBuffClass l(s->Store()), r(s->Store());
      l.ReDimSize(100);
      l.WaveLR(1, 1000);
      ASSERT_TRUE(s->Document().WaveDataReplace(1, 1, l, r, "Replace", true));
    }
    EXPECT_FALSE(SaveProject(*s));
    EXPECT_EQ(ReadAll(outside), victim);
    s->Close();
  }
}

TEST_F(ProjectTest, WithoutABaseRateTheFirstTrackGivesTheFormat) {
  const auto first = Tone(11025, 11025, 200);  // 1 s at 11,025 Hz
  WriteWave("s2.wav", 1, 11025, 16, first);
  WriteWave("s3.wav", 1, 22050, 16, Tone(22050, 22050, 200));  // 1 s at 22,050 Hz
  for (const std::string& base : {std::string(""), std::string("0")}) {
    SCOPED_TRACE("BaseFrequency \"" + base + "\"");
    WriteProject({Slide("", "2"),  // no track before the first one that loads
                  Slide("s2.wav"), Slide("s3.wav"), Slide("")},
                 base, "");
    auto s = NewSession();
    ASSERT_TRUE(OpenProject(*s, project().string()));
    const EditorState& st = s->State();
    EXPECT_EQ(s->Document().WavFmtFreq(), 11025);
    EXPECT_EQ(s->Project().WorkFrequency, 11025);
    EXPECT_EQ(st.SlideTable[1].StartPos, 1 + 2 * 11025);
    EXPECT_EQ(st.SlideTable[2].StartPos, 1 + 3 * 11025);
    // The 22,050 Hz track was brought down to the document's rate.
    EXPECT_EQ(st.SlideTable[3].StartPos, 1 + 4 * 11025);
    EXPECT_EQ(s->Document().WavWaveINos(), 4 * 11025);
    EXPECT_EQ(Slice(Channel(s->Document(), 1), 2 * 11025, 11025), first);
  }
}

TEST_F(ProjectTest, AProjectWithoutAnyTrackOrRateStillOpens) {
  WriteProject({Slide("", "1.5"), Slide("gone.wav", "0")}, "", "");
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  EXPECT_EQ(s->Document().WavFmtFreq(), 22050);
  EXPECT_EQ(s->Document().WavWaveINos(), 33075);
  EXPECT_EQ(s->State().SlideTable[2].StartPos, 33076);
}

TEST_F(ProjectTest, OpeningFailsWithTheMessageThatSaysWhy) {
  WriteAll(project(), "[Project]\r\nTargetFolder=" + (dir_.path() / "nowhere").string() + "\r\n");
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {{"", "This program can not run independently"},
               {(dir_.path() / "none.ini").string(), "File not found"},
               {project().string(), "Target folder is not found"}};
  for (const Case& c : cases) {
    auto s = NewSession();
    EXPECT_FALSE(OpenProject(*s, c.file));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.message);
    // Nothing open: nothing is saved, and the flag stays unset.
    EXPECT_FALSE(SaveProject(*s));
    EXPECT_EQ(shared_.GetSetting(plx::names::kApp, "Dynamic", "TAEState", "unset"), "unset");
  }
}

TEST_F(ProjectTest, AProjectWrittenWithUtf8NamesReadsAndWritesBackAsUtf8) {
  const fs::path folder = dir_.path() / "Erzählung";
  fs::create_directories(folder);
  WriteAll(folder / "s1.wav", Wave(1, 22050, 16, Tone(22050, 22050, 440)));
  WriteAll(project(), "[Project]\r\nTargetFolder=" + folder.string() +
                          "\r\nSlideCount=1\r\nBaseFrequency=22050\r\nBaseBits=16\r\n[1]\r\n"
                          "SlideTitle=Größe\r\nSlideTrack=s1.wav\r\n");
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  EXPECT_EQ(s->State().SlideTable[0].Title, "Größe");
  ASSERT_TRUE(SaveProject(*s));
  EXPECT_NE(ReadAll(project()).find("SlideTitle=Größe"), std::string::npos);
  EXPECT_NE(ReadAll(project()).find(folder.string()), std::string::npos);
}

}  // namespace
}  // namespace audio::editor::testing
