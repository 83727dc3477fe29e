/*
 * Tests how long audio files are measured to last, and how slide times and the narration total
 * follow from those lengths, using real files made by sox and lame. The fixture puts a three-slide
 * deck into the global engine state, and tests drop tracks named after slide IDs into its
 * narration folder before asking for a time. A slide's time comes from a measurable track, then
 * from its ELAPSEDTIME tag, then from the "Silent duration" setting, then from a default of 5.
 * Trace messages are captured in memory, so tests can also see which path was taken.
 */
#include "engine/support/slide_timing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "engine/support/folders.h"
#include "engine/support/publish_state.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/process/process.h"
#include "swfwriter/media/mp3.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Runs one of the audio tools; the test stops when it fails.
void Tool(const std::vector<std::string>& argv) {
  plx::LinuxProcessRunner runner;
  plx::ProcessRequest request;
  request.argv = argv;
  request.timeLimit = std::chrono::seconds(60);
  const plx::ProcessResult result = runner.Run(request);
  ASSERT_TRUE(result.Succeeded()) << argv[0] << ": " << result.err << result.error;
}

// A sine tone of the given length, made by sox.
void MakeWav(const fs::path& file, const std::string& seconds, int rate = 8000, int channels = 1,
             int bits = 16) {
  // With -n sox reads no input file and the synth effect makes the sound; the rate, channel and
  // bit options stand before the output name, so they shape the written file.
  Tool({"sox", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b",
        std::to_string(bits), file.string(), "synth", seconds, "sine", "440"});
}

// A tone encoded by lame at 22050 Hz, 32 kbit/s.
void MakeMp3(const fs::path& file, const std::string& seconds) {
  // The intermediate WAV gets a longer name beside the target, such as a.mp3.source.wav, and is
  // removed afterwards, so a test that wants only an MP3 track leaves no WAV in the narration
  // folder.
  const fs::path wav = file.string() + ".source.wav";
  MakeWav(wav, seconds, 22050);
  Tool({"lame", "--quiet", "-b", "32", wav.string(), file.string()});
  fs::remove(wav);
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // caller measures the file. An existing file is replaced.
  std::ofstream(file, std::ios::binary) << bytes;
}

// A WAV file whose header announces no sound at all.
void MakeEmptyWav(const fs::path& file) {
  std::string h = "RIFF";
  auto u32 = [&](std::uint32_t v) {
    // RIFF numbers are stored low byte first, so 36 becomes the bytes 24 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> (8 * i));
  };
  auto u16 = [&](std::uint16_t v) { h += static_cast<char>(v), h += static_cast<char>(v >> 8); };
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk with its header,
  // 8 of the data chunk's header and no samples, 36 in all.
  u32(36);
  h += "WAVEfmt ";
  // A 16-byte PCM format, mono at 8000 Hz with 16 bits: 16000 bytes a second and 2 bytes a frame.
  // The format is valid, so only the zero data size makes the file soundless.
  u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
  h += "data";
  u32(0);
  WriteBytes(file, h);
}

const std::string kCorrupt = std::string(4000, 'x');  // no RIFF header, no MPEG frame sync

// Each test starts from a fresh engine state, a saved deck and an empty trace list. Because the
// engine state and the trace tap are global, both are put back after the test.
class SlideTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the application must be in the engine state and the deck must have its
    // full name before GetAudioPath is asked, since the folder is derived from the deck, here
    // Talk.pptx giving Talk/narration.
    Engine() = EngineState{};
    Engine().application = app_;
    deck_ = ppt::PresentationBuilder(*app_).Slide().Slide().Slide().Build();
    deck_->SetFullName(dir_.path() / "Talk.pptx");
    narration_ = GetAudioPath();
    ASSERT_EQ(narration_, dir_.path() / "Talk" / "narration");
    // The tap gets views, so the fields are copied into strings that outlive the call.
    plx::SetTraceTap(
        [this](std::string_view, std::string_view fields) { traces_.emplace_back(fields); });
  }
  void TearDown() override {
    // The tap holds this fixture's address and must go before the fixture is destroyed, or a later
    // trace would write into a dead object.
    plx::SetTraceTap({});
    Engine() = EngineState{};
  }
  // Slides count from 1, so the deck has slide(1) to slide(3).
  ppt::Slide& slide(int i) { return *deck_->Slides()(i); }
  // The name uses the slide's ID, not its position. Reading the ID goes through the slide, so this
  // can't be called while a fault is set on SlideID.
  fs::path Track(int i, const std::string& ext) {
    return narration_ / ("track" + std::to_string(slide(i).SlideID()) + ext);
  }
  // Matches are kept in the order they were traced, so back() is the latest one.
  std::vector<std::string> TracesWith(std::string_view text) const {
    std::vector<std::string> out;
    for (const auto& t : traces_)
      if (t.find(text) != std::string::npos) out.push_back(t);
    return out;
  }

  plx::TempDir dir_{"timing"};
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationPtr deck_;
  fs::path narration_;
  plx::MemorySettingsStore settings_;
  std::vector<std::string> traces_;
};

TEST_F(SlideTimingTest, MeasuresWavAndMp3) {
  MakeWav(dir_.path() / "ten.wav", "10");
  MakeWav(dir_.path() / "odd.wav", "12.345");
  MakeMp3(dir_.path() / "ten.mp3", "10");
  // 12.345 s at 8000 Hz is exactly 98760 frames, so the length in milliseconds can be compared
  // without a tolerance.
  EXPECT_EQ(AudioLengthMs(dir_.path() / "odd.wav"), 12345);

  // GetWAVLengthInSecs can change the string it is given, so each call needs a named string, and
  // the test checks that a successful measurement leaves it alone.
  std::string path = (dir_.path() / "ten.wav").string();
  EXPECT_EQ(GetWAVLengthInSecs(path), 10.0f);
  EXPECT_EQ(path, (dir_.path() / "ten.wav").string());

  path = (dir_.path() / "ten.mp3").string();
  const float mp3 = GetWAVLengthInSecs(path);
  // At 22050 Hz an MP3 frame holds 576 samples, about 26 ms, so the tolerance allows for between
  // five and six extra frames.
  EXPECT_NEAR(mp3, 10.0, 0.15) << "the encoder's delay and padding frames count";
  const auto stream = rendivex::Mp3DurationSeconds(dir_.path() / "ten.mp3");
  ASSERT_TRUE(stream.has_value());
  // The expected value is rounded to whole milliseconds before it becomes a float, as in 10.0571
  // to 10.057; without that step the exact comparison could fail in the last digits.
  EXPECT_EQ(mp3, static_cast<float>(std::llround(*stream * 1000) / 1000.0))
      << "as long as the movie's stream of the file";

  fs::copy_file(dir_.path() / "ten.mp3", dir_.path() / "LOUD.MP3");
  path = (dir_.path() / "LOUD.MP3").string();
  EXPECT_EQ(GetWAVLengthInSecs(path), mp3) << "the extension in any letter case";
}

TEST_F(SlideTimingTest, UnmeasurableFilesMeasureZero) {
  // A missing file and an unreadable one both measure 0, but only the missing one empties the
  // path; the loop below checks that the path of an existing file is kept.
  std::string path = (dir_.path() / "missing.wav").string();
  EXPECT_EQ(GetWAVLengthInSecs(path), 0.0f);
  EXPECT_EQ(path, "") << "the caller's path is emptied";

  for (const char* name : {"bad.wav", "bad.mp3"}) {
    WriteBytes(dir_.path() / name, kCorrupt);
    path = (dir_.path() / name).string();
    EXPECT_EQ(GetWAVLengthInSecs(path), 0.0f) << name;
    EXPECT_EQ(path, (dir_.path() / name).string());
  }
  MakeMp3(dir_.path() / "sound.mp3", "1");
  fs::copy_file(dir_.path() / "sound.mp3", dir_.path() / "mp3inside.wav");
  path = (dir_.path() / "mp3inside.wav").string();
  EXPECT_EQ(GetWAVLengthInSecs(path), 0.0f) << "a .wav name is read as WAV only";
  fs::create_directory(dir_.path() / "folder.mp3");
  // AudioLengthMs tells "not measurable" apart by returning no value, where the float functions
  // return 0.
  EXPECT_EQ(AudioLengthMs(dir_.path() / "folder.mp3"), std::nullopt);
}

TEST_F(SlideTimingTest, WavInfoAnswersAsTheAudioDeviceDoes) {
  MakeWav(dir_.path() / "mono.wav", "12.345");
  MakeWav(dir_.path() / "stereo.wav", "0.5", 44100, 2, 24);
  MakeWav(dir_.path() / "bytes.wav", "1", 11025, 1, 8);
  MakeMp3(dir_.path() / "sound.mp3", "1");
  WriteBytes(dir_.path() / "bad.wav", kCorrupt);
  // Answers are text, with the length in milliseconds. An unknown or empty kind, a file that is no
  // WAV and a missing file give the empty string, not "0".
  const struct {
    const char* file;
    const char* kind;
    const char* answer;
  } cases[] = {
      {"mono.wav", "length", "12345"},
      {"mono.wav", "bitspersample", "16"},
      {"mono.wav", "samplespersec", "8000"},
      {"mono.wav", "channels", "1"},
      {"mono.wav", "format", ""},
      {"mono.wav", "", ""},
      {"stereo.wav", "length", "500"},
      {"stereo.wav", "bitspersample", "24"},
      {"stereo.wav", "samplespersec", "44100"},
      {"stereo.wav", "channels", "2"},
      {"bytes.wav", "bitspersample", "8"},
      {"bytes.wav", "samplespersec", "11025"},
      {"bad.wav", "length", ""},
      {"bad.wav", "channels", ""},
      {"sound.mp3", "length", ""},
      {"missing.wav", "length", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetWAVInfo(dir_.path() / c.file, c.kind), c.answer) << c.file << " " << c.kind;
}

TEST_F(SlideTimingTest, NarratedSlideLastsAsLongAsItsMp3) {
  MakeMp3(Track(1, ".mp3"), "12.345");
  bool narrated = false;
  const std::string time = GetSlideTime(slide(1), narrated, settings_);
  EXPECT_TRUE(narrated);
  EXPECT_NEAR(plx::Val(time), 12.345, 0.15);
  std::string path = Track(1, ".mp3").string();
  // The time is the text of the measured length itself, so the slide and the file can't differ by
  // a rounding step.
  EXPECT_EQ(time, plx::SingleToText(GetWAVLengthInSecs(path)));
  // The trace shows "Track" with a capital and no extension, although the file on disk is named
  // "track" with ".mp3".
  const std::string base = (narration_ / ("Track" + std::to_string(slide(1).SlideID()))).string();
  EXPECT_EQ(TracesWith("GetSlideTime:"),
            std::vector<std::string>{"GetSlideTime:" + base + " " + time + "\t"});
}

TEST_F(SlideTimingTest, WavTrackIsTracedTwice) {
  MakeWav(Track(2, ".wav"), "2.5");
  bool narrated = false;
  EXPECT_EQ(GetSlideTime(slide(2), narrated, settings_), "2.5");
  EXPECT_TRUE(narrated);
  EXPECT_EQ(TracesWith("GetSlideTime:").size(), 2u);
  // The second trace of a WAV track carries the time alone, without the track's path.
  EXPECT_EQ(TracesWith("GetSlideTime:").back(), "GetSlideTime:2.5\t");
}

TEST_F(SlideTimingTest, TheMp3WinsForTheSlideTheWavForTheTotal) {
  MakeMp3(Track(1, ".mp3"), "3");
  MakeWav(Track(1, ".wav"), "5");
  bool narrated = false;
  EXPECT_NEAR(plx::Val(GetSlideTime(slide(1), narrated, settings_)), 3, 0.15);
  // The total takes one file for each slide: 5 is the WAV alone, where counting both tracks would
  // give 8.
  EXPECT_EQ(GetAudioDuration(), "00:00:05");
}

TEST_F(SlideTimingTest, TrackNamesMatchInAnyLetterCase) {
  MakeWav(narration_ / ("TRACK" + std::to_string(slide(1).SlideID()) + ".WAV"), "1.5");
  bool narrated = false;
  EXPECT_EQ(GetSlideTime(slide(1), narrated, settings_), "1.5");
  // The slide keeps its 1.5 s, but the total is rounded to whole seconds, which gives 2; cutting
  // off the fraction would give 1.
  EXPECT_EQ(GetAudioDuration(deck_.get()), "00:00:02");
}

TEST_F(SlideTimingTest, SlidesWithoutNarration) {
  // The tag goes before the setting, and 5 applies when neither exists. Text is read for its
  // leading number: "2 s" gives 2, and "abc" gives 0 rather than the default.
  const struct {
    const char* tag;      // ELAPSEDTIME, "" for none
    const char* setting;  // "Silent duration", nullptr for none
    bool narrated;        // the flag before the call
    const char* time;
  } cases[] = {
      {"7.5", nullptr, false, "7.5"}, {"7.5", nullptr, true, "7.5"}, {"", nullptr, false, "5"},
      {"", "8", false, "8"},          {"", "abc", false, "0"},       {"2 s", "8", false, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " / " + (c.setting ? c.setting : "(none)"));
    plx::MemorySettingsStore settings;
    if (c.setting) settings.SaveSetting("Tessaly Plexivo", "Options", "Silent duration", c.setting);
    // The slide is shared by all cases, so the tag of the case before must be removed first; the
    // settings store is new each time.
    slide(3).Tags().Delete("ELAPSEDTIME");
    if (*c.tag) slide(3).Tags().Add("ELAPSEDTIME", c.tag);
    bool narrated = c.narrated;
    EXPECT_EQ(GetSlideTime(slide(3), narrated, settings), c.time);
    // A slide without narration doesn't clear the flag, so callers must set it to false themselves
    // before the call.
    EXPECT_EQ(narrated, c.narrated) << "the flag is left as it was";
  }
}

// An unreadable track used to time its slide at 0 seconds.
TEST_F(SlideTimingTest, ATrackWithoutMeasurableSoundCountsAsNoNarration) {
  // 7.5 differs from the default of 5, so the result shows that the time fell back to the tag.
  slide(1).Tags().Add("ELAPSEDTIME", "7.5");
  const struct {
    const char* name;
    std::function<void(const fs::path& mp3, const fs::path& wav)> make;
    const char* time;
    bool narrated;
  } cases[] = {
      {"corrupt mp3", [](auto& mp3, auto&) { WriteBytes(mp3, kCorrupt); }, "7.5", false},
      {"empty mp3", [](auto& mp3, auto&) { WriteBytes(mp3, ""); }, "7.5", false},
      {"corrupt wav", [](auto&, auto& wav) { WriteBytes(wav, kCorrupt); }, "7.5", false},
      {"wav without sound", [](auto&, auto& wav) { MakeEmptyWav(wav); }, "7.5", false},
      {"corrupt mp3, good wav",
       [](auto& mp3, auto& wav) { WriteBytes(mp3, kCorrupt), MakeWav(wav, "2"); }, "2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing a file that isn't there is no error, so this also works in the first case. Traces
    // are cleared too, so the message found below belongs to this case.
    fs::remove(Track(1, ".mp3"));
    fs::remove(Track(1, ".wav"));
    c.make(Track(1, ".mp3"), Track(1, ".wav"));
    traces_.clear();
    bool narrated = false;
    EXPECT_EQ(GetSlideTime(slide(1), narrated, settings_), c.time);
    EXPECT_EQ(narrated, c.narrated);
    EXPECT_FALSE(TracesWith("without measurable sound, not counted").empty());
  }
}

TEST_F(SlideTimingTest, TotalNarrationTime) {
  MakeWav(Track(1, ".wav"), "59.6");
  MakeWav(Track(2, ".wav"), "0.5");
  // 59.6 and 0.5 add up to 60.1 s, shown as one minute; cutting each track to whole seconds first
  // would give 59.
  EXPECT_EQ(GetAudioDuration(), "00:01:00");
  WriteBytes(Track(3, ".wav"), kCorrupt);
  MakeMp3(Track(3, ".mp3"), "1");
  EXPECT_EQ(GetAudioDuration(), "00:01:01") << "an unreadable WAV gives way to the MP3";
}

TEST_F(SlideTimingTest, SlidesThatCannotBeReadAreTimedWithoutNarration) {
  MakeWav(Track(1, ".wav"), "2");
  slide(1).Tags().Add("ELAPSEDTIME", "7.5");
  // Without its ID the slide's track can't be found, so the good 2 s WAV counts neither for the
  // slide nor for the total, and no error reaches the caller.
  app_->Faults().Fail("Slide.SlideID", &slide(1));
  bool narrated = false;
  EXPECT_EQ(GetSlideTime(slide(1), narrated, settings_), "7.5");
  EXPECT_FALSE(narrated);
  EXPECT_EQ(GetAudioDuration(), "00:00:00");
  // The fault must be cleared before Track is called below, since Track reads the slide's ID.
  app_->Faults().Clear();

  fs::remove(Track(1, ".wav"));
  // With the track gone and the tags failing, the stored tag of 7.5 is out of reach and the
  // setting decides.
  app_->Faults().Fail("Slide.Tags", &slide(1));
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Silent duration", "4");
  EXPECT_EQ(GetSlideTime(slide(1), narrated, settings_), "4");

  Engine().application.reset();
  EXPECT_EQ(GetAudioDuration(), "00:00:00") << "no presentation";
}

// Uses no fixture, since measuring a file needs neither a deck nor the engine state.
TEST(GetAudioFileLength, AnUnmeasurableFileIsZero) {
  plx::TempDir dir;
  std::ofstream(dir.path() / "junk.MP3") << "not an mp3 at all";
  EXPECT_EQ(GetAudioFileLength(dir.path() / "junk.MP3"), 0.0F);
  EXPECT_EQ(GetAudioFileLength(dir.path() / "missing.wav"), 0.0F);
}

}  // namespace
}  // namespace tsy
