// A narration project with MP3 tracks: decoded on loading and encoded on
// saving by the system's MP3 programs (run from argument vectors).
#include <cmath>

#include "audio/editor/core/project.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

class Mp3ProjectTest : public EditorTest {};

// Sign changes per second of a run of samples: twice the tone's frequency.
double Frequency(const std::vector<std::int16_t>& v, std::size_t from, std::size_t count,
                 int rate) {
  int changes = 0;
  for (std::size_t i = from + 1; i < from + count; ++i)
    if ((v[i - 1] < 0) != (v[i] < 0)) ++changes;
  return changes / 2.0 / (static_cast<double>(count) / rate);
}

TEST_F(Mp3ProjectTest, Mp3TracksAreReadAndWrittenBackAsMp3) {
  // Make the MP3 track from a WAV of a 440 Hz tone, through the editor's own writer.
  const fs::path wav = WriteWave("tone.wav", 1, 22050, 16, Tone(22050, 22050, 440, 1, 10000));
  {
    auto maker = NewSession();
    FileMemoClass doc(maker->Store());
    ASSERT_TRUE(maker->Files().FileLoadWave(doc, wav.string()));
    ASSERT_TRUE(maker->Files().FileWriteMp3(doc, (narration() / "s1.mp3").string()));
  }
  fs::remove(wav);
  WriteProject({Slide("s1.mp3", "2", "0.5")}, "22050", "16",
               "LameSettings=--quiet -b 64\r\nLamePath=/nowhere/evil-program\r\n");
  auto s = NewSession();
  ASSERT_TRUE(OpenProject(*s, project().string()));
  FileMemoClass& doc = s->Document();
  EXPECT_EQ(doc.WavFmtFreq(), 22050);
  EXPECT_EQ(doc.WavWaveINos(), 44100);  // padded to its duration
  const auto samples = Channel(doc, 1);
  EXPECT_NEAR(Frequency(samples, 4000, 11025, 22050), 440, 10);
  EXPECT_EQ(s->State().MarkerTable.size(), 1u);

  // Its first half second cut, saved back as MP3: half a second of tone,
  // then a second of silence.
  ASSERT_TRUE(doc.WaveDataDelete(1, 1, 11025, "Cut", true));
  ASSERT_TRUE(SaveProject(*s));
  const std::string bytes = ReadAll(narration() / "s1.mp3");
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_TRUE(bytes.rfind("ID3", 0) == 0 || static_cast<unsigned char>(bytes[0]) == 0xFF);
  EXPECT_EQ(ProjectValue("1", "Duration"), "1.5");
  s->Close();

  // It opens again with the same tone.
  auto again = NewSession();
  ASSERT_TRUE(OpenProject(*again, project().string()));
  ASSERT_GE(again->Document().WavWaveINos(), 33075);
  const auto back = Channel(again->Document(), 1);
  EXPECT_NEAR(Frequency(back, 2000, 8000, 22050), 440, 10);
  for (std::size_t i = 22050; i < 33075; ++i) ASSERT_LT(std::abs(back[i]), 300) << i;
}

}  // namespace
}  // namespace audio::editor::testing
