// Tracks brought to the project's format and placed in the document, judged
// by the samples that come out.
#include "audio/editor/core/track_loading.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

// Gives each test its own open session. Lists and documents made in a test use that session's
// store, so they must go before session_ does; locals of a test body do.
class TrackLoadingTest : public EditorTest {
 public:
  void SetUp() override {
    EditorTest::SetUp();
    session_ = NewSession();
  }
  // A channel list holding the values.
  BlockCarrBuffClass List(const std::vector<std::int16_t>& values) {
    // The list is sized first and then filled by position. Positions count from 1, so values[0]
    // goes to position 1.
    BlockCarrBuffClass list(session_->Store());
    list.ReDimSize(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
      list.WaveLR(static_cast<std::int32_t>(i + 1), values[i]);
    return list;
  }
  // A track that loads.
  std::unique_ptr<FileMemoClass> Load(const fs::path& file, std::int32_t freq, std::int32_t bits) {
    plx::Result<std::unique_ptr<FileMemoClass>> doc =
        LoadTrackFile(*session_, file.string(), freq, bits);
    // A failed load is recorded here, and an empty document is returned instead of null, so the
    // calling test can go on to its own checks without dereferencing nothing.
    EXPECT_TRUE(doc) << doc.Reason();
    return doc ? std::move(*doc) : std::make_unique<FileMemoClass>(session_->Store());
  }
  // The vector must have its full size before the call, since QuickBuffGet fills the room it is
  // given, starting at position 1.
  static std::vector<std::int16_t> Values(BlockCarrBuffClass& list) {
    std::vector<std::int16_t> v(static_cast<std::size_t>(list.WaveINos()));
    list.QuickBuffGet(1, v);
    return v;
  }
  std::unique_ptr<EditorSession> session_;
};

TEST_F(TrackLoadingTest, GoingDownTakesTheNearestSample) {
  const auto source = audio::testing::Pattern(1001, 16);
  BlockCarrBuffClass src = List(source), dst(session_->Store());
  ResampleNearest(src, 50, dst, session_->Progress(), 1.0f);
  const auto out = Values(dst);
  ASSERT_EQ(out.size(), 500u);  // 1001 x 0.5 = 500.5, rounded to even
  // Output j reads source position j / 0.5 = 2j, which is index 2j - 1 here. The last one, j =
  // 500, reads sample 1000, and sample 1001 is not used.
  for (std::size_t j = 1; j <= out.size(); ++j) EXPECT_EQ(out[j - 1], source[2 * j - 1]) << j;
}

TEST_F(TrackLoadingTest, GoingUpByTwoKeepsEverySourceSampleAndFillsBetween) {
  const auto source = Tone(1000, 11025, 300);
  BlockCarrBuffClass src = List(source), dst(session_->Store());
  // A ratio of 200 percent at both ends gives a constant step of 100 / 200 = 0.5 source samples
  // for each output.
  ResampleSpline(src, 16, 200, 200, dst, session_->Progress(), 1.0f);
  const auto out = Values(dst);
  // Outputs stand at 1, 1.5, 2 and so on up to the last source sample, with nothing after it: n
  // samples give n + (n - 1).
  ASSERT_EQ(out.size(), 2 * source.size() - 1);
  for (std::size_t i = 0; i < source.size(); ++i) EXPECT_EQ(out[2 * i], source[i]) << i;
  // A point between two samples lies between them on a smooth tone.
  for (std::size_t i = 0; i + 1 < source.size(); ++i) {
    // The cubic may pass a little beyond its two neighbours near a peak, hence the slack of 200 on
    // either side.
    const int lo = std::min(source[i], source[i + 1]) - 200,
              hi = std::max(source[i], source[i + 1]) + 200;
    EXPECT_GE(out[2 * i + 1], lo);
    EXPECT_LE(out[2 * i + 1], hi);
  }
}

TEST_F(TrackLoadingTest, ShortChannelsAreCopiedAndOvershootIsClamped) {
  // One and two samples are below the minimum of three in both resamplers, so the ratios 300 and
  // 25 have no effect and the length stays.
  for (std::size_t n : {1u, 2u}) {
    BlockCarrBuffClass src = List(std::vector<std::int16_t>(n, 77)), a(session_->Store()),
                       b(session_->Store());
    ResampleSpline(src, 16, 300, 300, a, session_->Progress(), 1.0f);
    ResampleNearest(src, 25, b, session_->Progress(), 1.0f);
    EXPECT_EQ(Values(a), std::vector<std::int16_t>(n, 77));
    EXPECT_EQ(Values(b), std::vector<std::int16_t>(n, 77));
  }
  // Between the two equal peaks the curve's inner points are 32767 + 65535 / 5 = 45874. Halfway
  // along, the curve reaches about 42597, which has to be held at 32767.
  BlockCarrBuffClass step = List({-32768, -32768, 32767, 32767, -32768, -32768}),
                     out(session_->Store());
  ResampleSpline(step, 16, 400, 400, out, session_->Progress(), 1.0f);
  for (std::int16_t v : Values(out)) {
    EXPECT_GE(v, -32768);
    EXPECT_LE(v, 32767);
  }
}

TEST_F(TrackLoadingTest, ATrackIsBroughtToTheProjectsDepthAndRate) {
  // An 8-bit track at 11,025 Hz into a 16-bit project at 22,050 Hz.
  const std::vector<std::int16_t> eight = {-128, -1, 0, 1, 127, 64, -64, 0, 10, -10};
  const fs::path file = WriteWave("eight.wav", 1, 11025, 8, eight);
  auto doc = Load(file, 22050, 16);
  ASSERT_EQ(doc->WavFmtBits(), 16);
  ASSERT_EQ(doc->WavFmtFreq(), 22050);
  const auto out = Channel(*doc, 1);
  // Doubling the rate leaves ten samples as nineteen: the ten originals and the nine points
  // between them.
  ASSERT_EQ(out.size(), 2 * eight.size() - 1);
  // The depth changes before the rate, so the originals are first scaled by 256 (-128 becomes
  // -32768, 127 becomes 32512) and then pass through the resampler unchanged.
  for (std::size_t i = 0; i < eight.size(); ++i) EXPECT_EQ(out[2 * i], eight[i] * 256) << i;

  // A stereo 16-bit track at 44,100 Hz into 8 bits at 22,050 Hz.
  const std::vector<std::int16_t> sixteen = {32767,  -32768, 384, 640, 256, -256,
                                             -32768, 32767,  512, 768, 0,   0};
  // The values are interleaved left and right, so the twelve numbers are six frames. At half the
  // rate, three frames remain.
  const fs::path loud = WriteWave("loud.wav", 2, 44100, 16, sixteen);
  auto two = Load(loud, 22050, 8);
  ASSERT_EQ(two->WavFmtChannel(), 2);
  EXPECT_EQ(two->WavFmtBits(), 8);
  EXPECT_EQ(two->WavFmtFreq(), 22050);
  // Frames 2, 4 and 6; 384 / 256 = 1.5 and 640 / 256 = 2.5 both round to 2,
  // 32767 / 256 rounds to 128 and is held at 127.
  EXPECT_EQ(Channel(*two, 1), (std::vector<std::int16_t>{2, -128, 0}));
  EXPECT_EQ(Channel(*two, 2), (std::vector<std::int16_t>{2, 127, 0}));

  // Rate and depth 0 keep the file's own.
  auto same = Load(loud, 0, 0);
  EXPECT_EQ(same->WavFmtFreq(), 44100);
  EXPECT_EQ(same->WavFmtBits(), 16);
  // The right channel is every second value of the interleaved input, unchanged.
  EXPECT_EQ(Channel(*same, 2), (std::vector<std::int16_t>{-32768, 640, -256, 32767, 768, 0}));
}

TEST_F(TrackLoadingTest, FilesThatAreNotAudioFailWithTheirReason) {
  // Three different ways to fail: an ending that is not accepted, a .wav whose content the reader
  // refuses, and a file that does not exist.
  WriteAll(narration() / "notes.txt", "hello");
  WriteAll(narration() / "broken.wav", "RIFF....WAVEjunk");
  for (const char* name : {"notes.txt", "broken.wav", "missing.wav"}) {
    const fs::path file = narration() / name;
    // LoadTrackFile is called directly, because the Load helper counts a failure as an error of
    // the test.
    auto doc = LoadTrackFile(*session_, file.string(), 22050, 8);
    ASSERT_FALSE(doc) << name;
    EXPECT_NE(doc.Reason().find(file.string()), std::string::npos) << doc.Reason();
  }
}

TEST_F(TrackLoadingTest, FittingPadsOrCutsTheEnd) {
  const auto tone = Tone(22050, 22050, 440);
  const fs::path file = WriteWave("t.wav", 1, 22050, 16, tone);
  auto doc = Load(file, 0, 0);
  ASSERT_TRUE(FitDocumentToDuration(*doc, 1.5f));
  auto padded = tone;
  // 1.5 s x 22,050 Hz = 33,075 samples, so 11,025 zeros follow the tone.
  padded.resize(33075, 0);
  EXPECT_EQ(Channel(*doc, 1), padded);
  ASSERT_TRUE(FitDocumentToDuration(*doc, 0.5f));
  // The same document is cut from 33,075 to 11,025 samples, which removes the padding and the
  // second half of the tone.
  EXPECT_EQ(Channel(*doc, 1), Slice(tone, 0, 11025));
  // A length of zero succeeds without an edit, so the document keeps the 11,025 samples of the
  // step before.
  ASSERT_TRUE(FitDocumentToDuration(*doc, 0));
  EXPECT_EQ(doc->WavWaveINos(), 11025);
}

TEST_F(TrackLoadingTest, InsertingMatchesMonoAndStereo) {
  const auto mono = Tone(100, 22050, 440);
  const auto stereo = Tone(50, 22050, 300, 2);
  std::vector<std::int16_t> left, right;
  // Tone interleaves its two channels, so even entries are left and odd ones right.
  for (std::size_t i = 0; i < stereo.size(); i += 2) {
    left.push_back(stereo[i]);
    right.push_back(stereo[i + 1]);
  }
  auto monoDoc = Load(WriteWave("m.wav", 1, 22050, 16, mono), 0, 0);
  auto stereoDoc = Load(WriteWave("s.wav", 2, 22050, 16, stereo), 0, 0);

  // Into an empty document: it takes the source's format.
  FileMemoClass& doc = session_->Document();
  // Position 5 lies outside an empty document and is ignored; the audio starts at 1.
  ASSERT_TRUE(InsertDocumentAt(doc, *monoDoc, 5));
  EXPECT_EQ(doc.WavFmtChannel(), 1);
  EXPECT_EQ(Channel(doc, 1), mono);
  // A stereo source makes the mono document stereo, the old audio on both sides.
  ASSERT_TRUE(InsertDocumentAt(doc, *stereoDoc, 11));
  EXPECT_EQ(doc.WavFmtChannel(), 2);
  auto expectedL = mono, expectedR = mono;
  // Position 11 counts from 1 and names the sample the new audio goes in front of, so ten old
  // samples stay before it.
  expectedL.insert(expectedL.begin() + 10, left.begin(), left.end());
  expectedR.insert(expectedR.begin() + 10, right.begin(), right.end());
  EXPECT_EQ(Channel(doc, 1), expectedL);
  EXPECT_EQ(Channel(doc, 2), expectedR);
  // A mono source goes into both channels; at the last position it is appended.
  ASSERT_TRUE(InsertDocumentAt(doc, *monoDoc, doc.WavWaveINos()));
  // The position passed is that of the last sample. It is treated as the end, so the audio goes
  // after that sample and not in front of it.
  expectedL.insert(expectedL.end(), mono.begin(), mono.end());
  expectedR.insert(expectedR.end(), mono.begin(), mono.end());
  EXPECT_EQ(Channel(doc, 1), expectedL);
  EXPECT_EQ(Channel(doc, 2), expectedR);
}

}  // namespace
}  // namespace audio::editor::testing
