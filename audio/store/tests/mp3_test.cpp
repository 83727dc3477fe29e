// MP3 files through the outside decoder and encoder (Debian's mpg123 and
// lame), run through the engine's cCaptureConsole when the process holds it.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_files.h"
#include "engine/support/classes/capture_console.h"
#include "platform/com/com.h"
#include "platform/process/fake_process.h"

namespace audio::testing {
namespace {

// The engine's class, counting the commands it runs.
class CountingConsole : public tsy::cCaptureConsole {
 public:
  using tsy::cCaptureConsole::ExecuteCommand;
  // Records the command and then really runs it, so the tests see both the arguments and the
  // program's true effect.
  std::string ExecuteCommand(const std::vector<std::string>& argv) override {
    commands.push_back(argv);
    return tsy::cCaptureConsole::ExecuteCommand(argv);
  }
  // Static because the code under test creates its console through the factory, and a test never
  // holds that object. The list outlives each test and has to be cleared in SetUp.
  static inline std::vector<std::vector<std::string>> commands;
};

// Runs the MP3 code with the recording console in place of the registered one, and supplies a
// document with a known tone.
class Mp3Test : public StoreTest {
 public:
  void SetUp() override {
    StoreTest::SetUp();
    CountingConsole::commands.clear();
  }

  // A second of a 440 Hz tone as a 16-bit mono WAV document.
  void Tone(FileMemoClass& doc) {
    std::vector<std::int16_t> tone(44100);
    for (std::size_t i = 0; i < tone.size(); ++i)
      tone[i] = static_cast<std::int16_t>(
          10000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / 44100));
    const fs::path wav = Write("tone.wav", Wave(1, 44100, 16, tone));
    OpenSaveClass files(store());
    // A failed ASSERT here only leaves this helper; the calling test goes on with the document as
    // it is.
    ASSERT_TRUE(files.FileLoadWave(doc, wav.string()));
  }

  // As a member, the override lasts exactly as long as one test's fixture.
  plx::ScopedClassOverride console_{tsy::ICaptureConsole::kProgId, "",
                                    [] { return std::make_shared<CountingConsole>(); }};
};

TEST_F(Mp3Test, AnMp3WrittenAndReadBackHoldsTheSound) {
  FileMemoClass doc(store());
  Tone(doc);
  Mp3Programs programs;
  // The settings are one string but reach the program as separate arguments; the check of
  // commands[0][1] below relies on that.
  programs.LameSettings = "--quiet -b 64";
  OpenSaveClass files(store(), programs);
  const fs::path mp3 = Path("track1.mp3");
  // Puts a file at the target first, so the write has to replace it.
  WriteAll(mp3, "the old track");
  ASSERT_TRUE(files.FileWriteMp3Part(doc, 1, 44100, 0, mp3.string()));
  const std::string bytes = ReadAll(mp3);
  ASSERT_GT(bytes.size(), 1000u);
  // An MP3 file starts either with an ID3 tag or directly with a frame, whose first sync byte is
  // 0xFF.
  EXPECT_TRUE(bytes.rfind("ID3", 0) == 0 || static_cast<unsigned char>(bytes[0]) == 0xFF);
  ASSERT_EQ(CountingConsole::commands.size(), 1u);
  EXPECT_EQ(fs::path(CountingConsole::commands[0][0]).filename(), "lame");
  EXPECT_EQ(CountingConsole::commands[0][1], "--quiet");

  FileMemoClass back(store());
  const plx::Status s = files.FileLoadMp3(back, mp3.string());
  ASSERT_TRUE(s) << s.Reason();
  EXPECT_EQ(back.WavFmtFreq(), 44100);
  // MP3 stores whole frames and its codecs add delay and padding, so the length comes back only
  // roughly.
  EXPECT_NEAR(back.WavWaveINos(), 44100, 3000);
  const std::vector<std::int16_t> heard = Samples(back, 1);
  double energy = 0;
  for (std::int16_t v : heard) energy += static_cast<double>(v) * v;
  // A sine with a peak of 10000 has a root mean square near 7071. A limit of 5000 leaves room for
  // coding loss and quiet padding but fails silence.
  EXPECT_GT(std::sqrt(energy / static_cast<double>(heard.size())), 5000);
  // The decoded file is the document's source in the work folder; the
  // intermediate WAV of the encode is gone.
  const std::string source = store().OrgFile(back.OrgRoFileInUse()).FileName;
  EXPECT_EQ(fs::path(source).parent_path(), work());
  EXPECT_EQ(fs::path(source).extension(), ".wav");
  std::size_t inWork = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(work())) ++inWork;
  // The first document reads tone.wav where it lies, outside the work folder, so only the decoded
  // file is counted.
  EXPECT_EQ(inWork, 1u);
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(Mp3Test, AnMp3TheDecoderRejectsChangesNothing) {
  FileMemoClass doc(store());
  Tone(doc);
  const std::int32_t length = doc.WavWaveINos();
  OpenSaveClass files(store());
  const fs::path junk = Write("junk.mp3", std::string(5000, 'q'));
  const plx::Status s = files.FileLoadMp3(doc, junk.string());
  ASSERT_FALSE(s);
  // The reason must name the file the user chose, not a temporary one.
  EXPECT_NE(s.Reason().find(junk.string()), std::string::npos) << s.Reason();
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(doc.WavWaveINos(), length);
  EXPECT_TRUE(fs::exists(junk));
  // Whatever the decoder had begun to write is removed after the failure.
  EXPECT_TRUE(fs::is_empty(work()));
  const plx::Status missing = files.FileLoadMp3(doc, Path("nowhere.mp3").string());
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.Reason().find("nowhere.mp3"), std::string::npos);
  EXPECT_EQ(doc.WavWaveINos(), length);
}

TEST_F(Mp3Test, ANameThatLooksLikeAnOptionIsStillAFile) {
  FileMemoClass doc(store());
  Tone(doc);
  const fs::path before = fs::current_path();
  // Only a bare relative name begins with a dash; a full path would begin with a slash and could
  // not be mistaken for an option.
  fs::current_path(dir_.path());
  OpenSaveClass files(store());
  // The results are kept and checked later: an ASSERT here could leave the test before the current
  // folder, which the whole process shares, is restored.
  const bool written = files.FileWriteMp3Part(doc, 1, 44100, 0, "-w.mp3");
  FileMemoClass back(store());
  const bool read = files.FileLoadMp3(back, "-w.mp3");
  fs::current_path(before);
  EXPECT_TRUE(written);
  EXPECT_TRUE(read);
  EXPECT_TRUE(fs::exists(dir_.path() / "-w.mp3"));
  EXPECT_NEAR(back.WavWaveINos(), 44100, 3000);
}

TEST_F(Mp3Test, AMissingProgramIsNamed) {
  FileMemoClass doc(store());
  Tone(doc);
  Mp3Programs programs;
  // Both paths lie in the test's own folder and are never created, so the outcome does not depend
  // on what is installed.
  programs.encoder = Path("no-lame").string();
  programs.decoder = Path("no-mpg123").string();
  OpenSaveClass files(store(), programs);
  const fs::path mp3 = Write("keep.mp3", "old");
  const plx::Status write = files.FileWriteMp3Part(doc, 1, 10, 0, mp3.string());
  EXPECT_EQ(write.Reason(),
            "cannot write " + mp3.string() + ": Mp3 encoder Exe file not found " + programs.encoder);
  const plx::Status load = files.FileLoadMp3(doc, mp3.string());
  EXPECT_EQ(load.Reason(),
            "cannot load " + mp3.string() + ": Mp3 encoder Exe file not found " + programs.decoder);
  EXPECT_EQ(Messages(), std::vector<std::string>{});
  EXPECT_EQ(ReadAll(mp3), "old");
  // A missing program is noticed before any command is run.
  EXPECT_TRUE(CountingConsole::commands.empty());
}

TEST_F(Mp3Test, AFailedEncodeKeepsTheOldTrack) {
  FileMemoClass doc(store());
  Tone(doc);
  Mp3Programs programs;
  programs.LameSettings = "--no-such-option";
  OpenSaveClass files(store(), programs);
  const fs::path mp3 = Write("keep.mp3", "old");
  // The encoder really starts and rejects the unknown option, so this covers a failure during the
  // run, unlike a missing program.
  EXPECT_FALSE(files.FileWriteMp3Part(doc, 1, 44100, 0, mp3.string()));
  EXPECT_EQ(ReadAll(mp3), "old");
  std::size_t files_left = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path())) ++files_left;
  EXPECT_EQ(files_left, 3u);  // the work folder, tone.wav, keep.mp3: no encoder leftovers
}

TEST_F(Mp3Test, WithoutTheEngineTheProgramIsStartedDirectly) {
  // No cCaptureConsole in the process: a factory that makes nothing.
  plx::ScopedClassOverride none{tsy::ICaptureConsole::kProgId, "", [] { return nullptr; }};
  // Stands in for real process creation: it answers with the queued exit code and records the
  // command line.
  plx::FakeProcessRunner runner;
  runner.QueueResult(plx::ExitedWith(0));
  Mp3Programs programs;
  programs.runner = &runner;
  OpenSaveClass files(store(), programs);
  // The argument with a space must arrive as one piece, which shows that the list is passed on
  // without being joined and split again.
  EXPECT_EQ(files.RunCommand({"/bin/true", "a b", "c"}), 0);
  EXPECT_EQ(runner.CommandLines(),
            (std::vector<std::vector<std::string>>{{"/bin/true", "a b", "c"}}));
  EXPECT_TRUE(CountingConsole::commands.empty());
}

}  // namespace
}  // namespace audio::testing
