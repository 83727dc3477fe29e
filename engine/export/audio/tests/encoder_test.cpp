// The encoder routines on Debian's lame and sox, with WAVs made in the test,
// and on the fake runner for the failures a real program seldom shows.
#include "engine/export/audio/encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/process/fake_process.h"
#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

// Runs a real program and hands back its text. A failed run is recorded as a non-fatal failure, so
// the caller still gets whatever was printed and the test goes on. argv must not be empty, since
// the failure message reads its first element.
std::string RunTool(std::vector<std::string> argv, bool errorOutput = false) {
  plx::ProcessRequest request;
  request.argv = std::move(argv);
  request.timeLimit = std::chrono::seconds(60);
  // A real runner is made here whatever tools_.runner points to, so test files can be made and
  // probed even while a test has a fake in place.
  const plx::ProcessResult r = plx::LinuxProcessRunner().Run(request);
  EXPECT_TRUE(r.Succeeded()) << request.argv[0] << ": " << r.err << r.error;
  return errorOutput ? r.err : r.out;
}

// A sine WAV of that rate, length and volume, made by sox.
void MakeWav(const fs::path& file, int rate, double seconds, double volume = 0.5) {
  // With -n sox reads no input file and synth produces the sound. The volume is an amplitude
  // factor: 0.1 leaves peaks near a tenth of full scale, which the sound tool later measures as a
  // factor of about 10.
  RunTool({"sox", "-n", "-r", std::to_string(rate), "-c", "1", "-b", "16", file.string(), "synth",
           std::to_string(seconds), "sine", "440", "vol", std::to_string(volume)});
}

// What ffprobe reports about a file. A key it does not print leaves its field at the default, so a
// file without audio shows as an empty codec and a rate of 0 and fails the comparisons.
struct Probe {
  std::string codec;
  int rate = 0;
  double seconds = 0;
};

Probe ProbeAudio(const fs::path& file) {
  // With default=nw=1 ffprobe prints bare key=value lines without section wrappers, which the loop
  // below matches by prefix.
  const std::string out = RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0",
                                   "-show_entries", "stream=codec_name,sample_rate:format=duration",
                                   "-of", "default=nw=1", file.string()});
  Probe p;
  for (const std::string& line : plx::Split(out, "\n")) {
    // The number given to substr is the length of the prefix, so "codec_name=mp3" yields "mp3"
    // from position 11. A changed prefix needs a changed number.
    if (line.starts_with("codec_name=")) p.codec = line.substr(11);
    if (line.starts_with("sample_rate=")) p.rate = std::stoi(line.substr(12));
    if (line.starts_with("duration=")) p.seconds = std::stod(line.substr(9));
  }
  return p;
}

// GoogleTest builds a new fixture for each test, so a setting saved, a tool renamed or a runner
// swapped in one test does not reach the next. The runner stays the default one unless a test
// replaces it.
class EncoderTest : public ::testing::Test {
 protected:
  EncoderTest() {
    tools_.settings = &settings_;
    tools_.prompter = &prompter_;
    // A subfolder of its own lets tests count the narration files exactly and keep playlist tracks
    // outside it.
    tools_.narrationFolder = dir_.path() / "narration";
    fs::create_directories(tools_.narrationFolder);
  }
  // tools_ holds pointers to settings_ and prompter_, so it is declared after them: members are
  // destroyed in reverse order, and the pointers stay valid as long as tools_ lives.
  plx::TempDir dir_{"encoder"};
  plx::MemorySettingsStore settings_;
  plx::ScriptedPrompter prompter_;
  AudioTools tools_;
};

TEST(LameSettings, EveryRowOfTheTableAndNothingBeyond) {
  // The web and CD types ignore the second argument, so 7 here and -1 below still give their
  // single string. For the custom type it picks the row.
  EXPECT_EQ(GetLameSettings(0, 7), " --alt-preset cbr 24 -a --resample 22 --lowpass 7 ");
  EXPECT_EQ(GetLameSettings(0, 7), kWebEncoderArguments);
  EXPECT_EQ(GetLameSettings(1, -1), " --alt-preset cbr 128 ");
  const std::vector<std::string> custom = {" -b 16 -a --resample 11 --lowpass 5 --athtype 2 -X3 ",
                                           " --alt-preset cbr 24 -a --resample 22 --lowpass 7 -Z ",
                                           " --alt-preset cbr 32 -a --resample 22 --lowpass 7 -Z ",
                                           " --alt-preset cbr 40 -a --resample 22 ",
                                           " --alt-preset cbr 48 --resample 22 ",
                                           " --alt-preset cbr 56 -a ",
                                           " --alt-preset cbr 64 -a ",
                                           " --alt-preset cbr 80 -a ",
                                           " --alt-preset cbr 96 ",
                                           " --alt-preset cbr 112 ",
                                           " --alt-preset cbr 128 ",
                                           " --alt-preset cbr 160 ",
                                           " --alt-preset cbr 192 "};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(GetLameSettings(2, i), custom[i]) << i;
  // One step past either end of the custom rows, then a delivery type on either side of 0 to 2:
  // each gives an empty string.
  EXPECT_EQ(GetLameSettings(2, 13), "");
  EXPECT_EQ(GetLameSettings(2, -1), "");
  EXPECT_EQ(GetLameSettings(3, 0), "");
  EXPECT_EQ(GetLameSettings(-1, 0), "");
}

TEST(LameSettings, ARateASwfStreamCarriesIsAddedWhereTheStringNamesNone) {
  struct Case {
    std::string arguments;
    std::vector<std::string> expected;
  };
  // The rows sit on both sides of the 64 kbps limit: 56 gets 22.05 and 64 gets 44.1. A string with
  // its own rate keeps it word for word, so "22" is not rewritten to "22.05". The empty string
  // names no bit rate and gets 44.1.
  const Case cases[] = {
      {" --alt-preset cbr 128 ", {"--quiet", "--alt-preset", "cbr", "128", "--resample", "44.1"}},
      {" --alt-preset cbr 56 -a ",
       {"--quiet", "--alt-preset", "cbr", "56", "-a", "--resample", "22.05"}},
      {" --alt-preset cbr 64 -a ",
       {"--quiet", "--alt-preset", "cbr", "64", "-a", "--resample", "44.1"}},
      {" --alt-preset cbr 48 --resample 22 ",
       {"--quiet", "--alt-preset", "cbr", "48", "--resample", "22"}},
      {" -b 16 -a --resample 11 --lowpass 5 --athtype 2 -X3 ",
       {"--quiet", "-b", "16", "-a", "--resample", "11", "--lowpass", "5", "--athtype", "2",
        "-X3"}},
      {"", {"--quiet", "--resample", "44.1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(EncoderArguments(c.arguments), c.expected) << c.arguments;
}

TEST(LameSettings, TheTwinReplacesTheExtensionOnly) {
  EXPECT_EQ(Mp3Twin("/n/track12.wav"), fs::path("/n/track12.mp3"));
  EXPECT_EQ(Mp3Twin("/n/song.take1.wav"), fs::path("/n/song.take1.mp3"));
  // Cutting the name at its first dot would give both takes "song.mp3", and the second encode
  // would overwrite the first.
  EXPECT_NE(Mp3Twin("/n/song.take1.wav"), Mp3Twin("/n/song.take2.wav"));
  EXPECT_EQ(Mp3Twin("/n/LOUD.WAV"), fs::path("/n/LOUD.mp3"));
}

TEST(LameSettings, TheFactorIsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(VolumeFactor("2.345\n"), 2.345);
  EXPECT_DOUBLE_EQ(VolumeFactor(" \t\r\n1.5"), 1.5);
  // Digits after other text do not count, so the 3 on the second line is not taken. The result of
  // 0 is not above 1, which means no louder copy.
  EXPECT_DOUBLE_EQ(VolumeFactor("sox WARN: clipped\n3"), 0);
  EXPECT_DOUBLE_EQ(VolumeFactor(""), 0);
}

// Every preset, on input at 44.1 and 48 kHz, gives an MP3 at a rate a SWF
// stream carries, as long as the WAV.
TEST_F(EncoderTest, EveryPresetGivesAnMp3ASwfStreamCarries) {
  // With the volume step off the WAV stays the same through the whole inner loop, so the presets
  // are compared on identical input.
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "0");
  // The empty string joins the table's rows to cover an encode whose only rate comes from the
  // added --resample. That makes 16 presets, each run at both input rates.
  std::vector<std::string> presets = {GetLameSettings(0, 0), GetLameSettings(1, 0), ""};
  for (int i = 0; i <= 12; ++i) presets.push_back(GetLameSettings(2, i));
  for (int rate : {44100, 48000}) {
    const fs::path wav = tools_.narrationFolder / ("track" + std::to_string(rate) + ".wav");
    MakeWav(wav, rate, 1.5);
    for (const std::string& preset : presets) {
      const std::string mp3 = ProcessWAVToMP3(wav, preset, tools_);
      ASSERT_EQ(mp3, Mp3Twin(wav).string()) << preset;
      const Probe p = ProbeAudio(mp3);
      EXPECT_EQ(p.codec, "mp3") << preset;
      EXPECT_TRUE(p.rate == 11025 || p.rate == 22050 || p.rate == 44100)
          << preset << " at " << rate << ": " << p.rate;
      // Within the encoder's delay and padding: a few frames of 1,152 or 576 samples.
      EXPECT_NEAR(p.seconds, 1.5, 0.15) << preset;
      // The next preset writes to the same twin, so removing it ensures that the next probe reads
      // a newly made file.
      fs::remove(mp3);
    }
  }
}

TEST_F(EncoderTest, TheVolumeStepRaisesAQuietNarration) {
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "-1");
  const fs::path wav = tools_.narrationFolder / "track7.wav";
  MakeWav(wav, 22050, 1, 0.1);
  // sox prints its stat figures on the error output, hence the true. A tone at volume 0.1 should
  // measure near 10, and the check above 5 proves there is something to raise.
  const double before = VolumeFactor(RunTool({"sox", wav.string(), "-n", "stat", "-v"}, true));
  ASSERT_GT(before, 5);
  EXPECT_EQ(ProcessWAVToMP3(wav, GetLameSettings(0, 0), tools_), Mp3Twin(wav).string());
  const double after = VolumeFactor(RunTool({"sox", wav.string(), "-n", "stat", "-v"}, true));
  // A factor close to 1 means the peaks are now near full scale. The rate and length checks after
  // it show that the louder copy changed nothing but the volume.
  EXPECT_LT(after, 1.1);
  EXPECT_EQ(ProbeAudio(wav).rate, 22050);
  EXPECT_NEAR(ProbeAudio(wav).seconds, 1, 0.01);
  // Nothing of ours is left beside it.
  int files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(tools_.narrationFolder)) ++files;
  // The WAV and its MP3; a third file would be a leftover temporary.
  EXPECT_EQ(files, 2);
}

TEST_F(EncoderTest, PlaylistTracksOfOneStemKeepTheirOwnMp3) {
  const fs::path one = dir_.path() / "song.take1.wav";
  const fs::path two = dir_.path() / "song.take2.wav";
  // The two lengths differ by 0.5 s and the tolerance is 0.1 s, so each probe shows which WAV its
  // MP3 was made from.
  MakeWav(one, 44100, 0.5);
  MakeWav(two, 44100, 1.0);
  EXPECT_EQ(ProcessPlaylistWAVToMP3(one, GetLameSettings(1, 0), tools_), Mp3Twin(one).string());
  EXPECT_EQ(ProcessPlaylistWAVToMP3(two, GetLameSettings(1, 0), tools_), Mp3Twin(two).string());
  EXPECT_NEAR(ProbeAudio(Mp3Twin(one)).seconds, 0.5, 0.1);
  EXPECT_NEAR(ProbeAudio(Mp3Twin(two)).seconds, 1.0, 0.1);
  EXPECT_EQ(ProcessPlaylistWAVToMP3(dir_.path() / "none.wav", "", tools_), "");
}

TEST_F(EncoderTest, EncodeWithSetBitRatesNamesTheWavOfAnMp3) {
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "0");
  const fs::path wav = tools_.narrationFolder / "track9.wav";
  MakeWav(wav, 44100, 0.5);
  // The folder "/elsewhere" need not exist, as just the file name is used. Custom row 4 is the 48
  // kbps string with --resample 22, hence the 22050 Hz expected below.
  EXPECT_EQ(EncodeWithSetBitRates("/elsewhere/track9.mp3", 2, 4, tools_), Mp3Twin(wav).string());
  EXPECT_EQ(ProbeAudio(Mp3Twin(wav)).rate, 22050);
  EXPECT_EQ(EncodeWithSetBitRates("/elsewhere/track8.mp3", 2, 4, tools_), "");
}

// A failed run of either program leaves the old MP3 and the WAV as they were.
TEST_F(EncoderTest, AFailedRunLeavesOldFilesIntact) {
  // The volume step is on so that ProcessWAVToMP3 goes through the sound tool as well as the
  // encoder before it fails.
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "-1");
  const fs::path wav = tools_.narrationFolder / "track3.wav";
  MakeWav(wav, 22050, 0.3);
  const fs::path mp3 = Mp3Twin(wav);
  ASSERT_TRUE(plx::WriteFileAtomic(mp3, "old mp3"));
  const std::string wavBytes = *plx::ReadFileBytes(wav);

  struct Case {
    const char* name;
    plx::ProcessResult result;
  };
  plx::ProcessResult timedOut;
  timedOut.status = plx::ProcessStatus::TimedOut;
  const Case cases[] = {
      {"missing", plx::NotFoundResult("lame")},
      {"exit 1", plx::ExitedWith(1)},
      {"time-out", timedOut},
  };
  for (const Case& c : cases) {
    plx::FakeProcessRunner fake;
    // The sound tool measures a factor of 4 and its louder copy fails the
    // same way; then the encoder fails.
    fake.SetHandler([&](const plx::ProcessRequest& r) {
      // Tells the two sox calls apart: the measuring call has "-n" as its third argument, in place
      // of an output file. The factor goes in the error output, as sox does it.
      if (r.argv.size() > 2 && r.argv[2] == "-n") return plx::ExitedWith(0, "", "4.0\n");
      // The not-found result names lame, so it would be wrong for sox; the louder copy fails with
      // an exit code instead.
      if (r.argv[0] == "sox" && c.result.status == plx::ProcessStatus::NotFound)
        return plx::ExitedWith(2);
      return c.result;
    });
    // The fake lives for one pass of the loop, so the pointer has to be set again in each pass and
    // tools_ must not be run after the loop.
    tools_.runner = &fake;
    EXPECT_EQ(ProcessWAVToMP3(wav, GetLameSettings(0, 0), tools_), "") << c.name;
    EXPECT_EQ(ProcessPlaylistWAVToMP3(wav, GetLameSettings(0, 0), tools_), "") << c.name;
    EXPECT_EQ(*plx::ReadFileBytes(mp3), "old mp3") << c.name;
    EXPECT_EQ(*plx::ReadFileBytes(wav), wavBytes) << c.name;
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tools_.narrationFolder)) ++files;
    EXPECT_EQ(files, 2) << c.name;
    // The encoder ran with the arguments as a vector, the time limit set.
    const auto calls = fake.Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().request.argv.front(), "lame");
    // The input comes second to last, with the output file after it. The last call recorded is the
    // playlist encode, which has no volume step.
    EXPECT_EQ(calls.back().request.argv.at(calls.back().request.argv.size() - 2), wav.string());
    EXPECT_GT(calls.back().request.timeLimit.count(), 0);
  }
}

TEST_F(EncoderTest, AMissingSoundToolIsToldAndTheEncodeGoesOn) {
  settings_.SaveSetting("Tessaly Plexivo", "Options", "Audio Optimize", "-1");
  const fs::path wav = tools_.narrationFolder / "track4.wav";
  MakeWav(wav, 22050, 0.3, 0.1);
  tools_.soundTool = "tessaly-no-such-sound-tool";
  EXPECT_EQ(ProcessWAVToMP3(wav, GetLameSettings(0, 0), tools_), Mp3Twin(wav).string());
  // ASSERT stops the test here when nothing was asked, because the next lines read element 0.
  ASSERT_EQ(prompter_.Questions().size(), 1u);
  EXPECT_EQ(prompter_.Questions()[0].text,
            "Cannot locate SOX Encoder. Aborting audio optimization...");
  EXPECT_EQ(prompter_.Questions()[0].caption, "Tessaly Plexivo");
}

TEST_F(EncoderTest, AMissingEncoderGivesNothing) {
  const fs::path wav = tools_.narrationFolder / "track5.wav";
  MakeWav(wav, 22050, 0.3);
  tools_.encoder = "tessaly-no-such-encoder";
  EXPECT_EQ(ProcessWAVToMP3(wav, GetLameSettings(0, 0), tools_), "");
  EXPECT_FALSE(fs::exists(Mp3Twin(wav)));
  EXPECT_EQ(ProcessWAVToMP3(tools_.narrationFolder / "none.wav", "", tools_), "");
}

// The volume step is off unless the author turned it on: a quiet WAV is
// encoded as it is.
TEST_F(EncoderTest, TheVolumeStepIsOffByDefault) {
  const fs::path wav = tools_.narrationFolder / "track6.wav";
  MakeWav(wav, 22050, 0.5, 0.1);
  // Nothing was saved in settings_, so this covers the default. Equal bytes afterwards show that
  // the WAV was not rewritten at all.
  const std::string before = *plx::ReadFileBytes(wav);
  EXPECT_EQ(ProcessWAVToMP3(wav, GetLameSettings(0, 0), tools_), Mp3Twin(wav).string());
  EXPECT_EQ(*plx::ReadFileBytes(wav), before);
}

// An MP3 made by lame decodes to a WAV of its length; names beginning with
// "-" and holding quotes are passed as they are.
TEST_F(EncoderTest, DecodeMP3ToWAVWritesAReadableWav) {
  const fs::path wav = dir_.path() / "-a \"b\".wav";
  MakeWav(wav, 44100, 1.5);
  ASSERT_EQ(ProcessPlaylistWAVToMP3(wav, GetLameSettings(1, 0), tools_), Mp3Twin(wav).string());
  // With the original gone, the WAV probed below can only have come from the decoder.
  fs::remove(wav);
  const fs::path mp3 = Mp3Twin(wav);
  const plx::Status s = DecodeMP3ToWAV(mp3, wav, tools_);
  ASSERT_TRUE(s) << s.Reason();
  const Probe p = ProbeAudio(wav);
  EXPECT_EQ(p.codec, "pcm_s16le");
  EXPECT_NEAR(p.seconds, 1.5, 0.1);
}

// A failed decode names why and leaves the old WAV; nothing of ours is left.
TEST_F(EncoderTest, AFailedDecodeLeavesTheWavAsItWas) {
  struct Case {
    const char* what;
    bool make;  // false: no MP3 at all
    std::string mp3Bytes;
    std::string decoder;
    const char* reasonHas;
  };
  // In the two middle rows the decoder does run, and the failure comes from checking what it
  // wrote. In the last row the MP3's content does not matter, since the program never starts.
  const Case cases[] = {
      {"no MP3 file", false, "", "mpg123", "there is no MP3 file"},
      {"text named mp3", true, "not audio at all, only words", "mpg123", "holds no MP3 audio"},
      {"empty", true, "", "mpg123", "holds no MP3 audio"},
      {"decoder missing", true, "not audio", "tessaly-no-such-decoder", "was not found"},
  };
  for (const Case& c : cases) {
    // A new folder per case keeps the file count exact: the old WAV, plus the MP3 where one was
    // made.
    plx::TempDir dir("decode");
    const fs::path mp3 = dir.path() / "track1.mp3", wav = dir.path() / "track1.wav";
    if (c.make) {
      ASSERT_TRUE(plx::WriteFileAtomic(mp3, c.mp3Bytes));
    }
    ASSERT_TRUE(plx::WriteFileAtomic(wav, "old wav"));
    tools_.decoder = c.decoder;
    const plx::Status s = DecodeMP3ToWAV(mp3, wav, tools_);
    EXPECT_FALSE(s) << c.what;
    EXPECT_NE(s.Reason().find(c.reasonHas), std::string::npos) << c.what << ": " << s.Reason();
    EXPECT_EQ(*plx::ReadFileBytes(wav), "old wav") << c.what;
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, c.make ? 2 : 1) << c.what;
  }
}

// The decoder runs from an argument vector with absolute paths and a time limit.
TEST_F(EncoderTest, TheDecoderIsRunFromAnArgumentVector) {
  plx::FakeProcessRunner fake;
  // Ends with 0 but writes no file, so a decode that trusted the exit code alone would report
  // success here.
  fake.SetHandler([](const plx::ProcessRequest&) { return plx::ExitedWith(0); });
  tools_.runner = &fake;
  const fs::path mp3 = dir_.path() / "-x.mp3";
  ASSERT_TRUE(plx::WriteFileAtomic(mp3, "bytes"));
  EXPECT_FALSE(DecodeMP3ToWAV(mp3, dir_.path() / "-x.wav", tools_)) << "exit 0, nothing written";
  const auto calls = fake.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const auto& argv = calls[0].request.argv;
  ASSERT_EQ(argv.size(), 5u);
  EXPECT_EQ(argv[0], "mpg123");
  EXPECT_EQ(argv[1], "-q");
  EXPECT_EQ(argv[2], "-w");
  // The output is a temporary file whose name the decode chooses, so just its being absolute is
  // checked. For the input, the absolute form turns "-x.mp3" into a path starting with a slash,
  // which cannot be taken for an option.
  EXPECT_TRUE(fs::path(argv[3]).is_absolute());
  EXPECT_EQ(argv[4], fs::absolute(mp3).string());
  EXPECT_GT(calls[0].request.timeLimit.count(), 0);
}

}  // namespace
}  // namespace tsy
