#include "audio/store/compressed.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_files.h"

namespace audio::testing {
namespace {

class CompressedTest : public StoreTest {
 public:
  // A 440 Hz tone (and 660 Hz on the right) written by libsndfile in format.
  fs::path Tone(const std::string& name, int format, int channels, int rate, int frames) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | format;
    const fs::path path = Path(name);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f) return path;
    std::vector<short> data(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        data[static_cast<std::size_t>(i * channels + c)] =
            static_cast<short>(12000 * std::sin(2 * M_PI * (c ? 660 : 440) * i / rate));
    sf_writef_short(f, data.data(), frames);
    sf_close(f);
    return path;
  }

  // Correlation of a channel with the tone it should hold.
  static double Likeness(const std::vector<std::int16_t>& got, int hz, int rate) {
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const double want = std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
      dot += got[i] * want;
      a += static_cast<double>(got[i]) * got[i];
      b += want * want;
    }
    return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0;
  }
};

TEST_F(CompressedTest, CompressedFormatsAreDecodedAndHeardAsTheyWereMade) {
  struct Case {
    const char* what;
    int format, channels, rate;
    double likeness;
  };
  const Case cases[] = {
      {"mu-law", SF_FORMAT_ULAW, 2, 8000, 0.999},
      {"A-law", SF_FORMAT_ALAW, 1, 8000, 0.999},
      {"IMA ADPCM", SF_FORMAT_IMA_ADPCM, 2, 22050, 0.99},
      {"MS ADPCM", SF_FORMAT_MS_ADPCM, 1, 11025, 0.99},
      {"GSM 6.10", SF_FORMAT_GSM610, 1, 8000, 0.9},
      {"float", SF_FORMAT_FLOAT, 1, 44100, 0.9999},
  };
  const int frames = 8000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = Tone("c.wav", c.format, c.channels, c.rate, frames);
    FileMemoClass doc(store());
    OpenSaveClass files(store());
    plx::Status s = files.FileLoadWave(doc, file.string());
    ASSERT_TRUE(s) << s.Reason();
    EXPECT_EQ(doc.WavFmtBits(), 16);
    EXPECT_EQ(doc.WavFmtChannel(), c.channels);
    EXPECT_EQ(doc.WavFmtFreq(), c.rate);
    EXPECT_GE(doc.WavWaveINos(), frames);
    EXPECT_LE(doc.WavWaveINos(), frames + 2048);  // codecs fill their last block
    std::vector<std::int16_t> left = Samples(doc, 1);
    left.resize(frames);
    EXPECT_GT(Likeness(left, 440, c.rate), c.likeness);
    if (c.channels == 2) {
      std::vector<std::int16_t> right = Samples(doc, 2);
      right.resize(frames);
      EXPECT_GT(Likeness(right, 660, c.rate), c.likeness);
    }
    // The decoded file is the document's source, in the work folder while
    // the document uses it, and gone when it no longer does.
    const std::string source = store().OrgFile(doc.OrgRoFileInUse()).FileName;
    EXPECT_EQ(fs::path(source).parent_path(), work());
    EXPECT_TRUE(fs::exists(file));
    doc.StorageReset();
    EXPECT_FALSE(fs::exists(source));
  }
  EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(CompressedTest, AFormatNoDecoderReadsNamesItsTagAndChangesNothing) {
  const fs::path good = Write("good.wav", Wave(1, 8000, 16, {1, 2, 3}));
  const std::string bytes =
      Riff(Chunk("fmt ", FmtData(0x22, 1, 8000, 16)) + Chunk("data", std::string(400, '\x5a')));
  const fs::path bad = Write("speech.wav", bytes);
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  ASSERT_TRUE(files.FileLoadWave(doc, good.string()));
  const plx::Status s = files.FileLoadWave(doc, bad.string());
  ASSERT_FALSE(s);
  EXPECT_NE(s.Reason().find(bad.string()), std::string::npos) << s.Reason();
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(),
            "Failed to decode the compressed wave file.\n"
            "You need to install the codec needed to open this file.\n"
            "Contact us if you need help and write us the format tag number.\n\n"
            "Format Tag No = 34\nFormat Tag Hex No = 0022\n"
            "Format Name = WAVE_FORMAT_DSPGROUP_TRUESPEECH\n"
            "Format's Company Name = DSP Group, Inc.\nCodec Description = Not specified");
  EXPECT_EQ(Samples(doc, 1), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(ReadAll(bad), bytes);
  EXPECT_TRUE(fs::is_empty(work())) << "no decoded file is left behind";
}

TEST(CodecCatalogue, NamesTheTagsItKnows) {
  const CodecInfo mp3 = GetCodedInfo(85);
  EXPECT_EQ(mp3.hex, "0055");
  EXPECT_EQ(mp3.name, "WAVE_FORMAT_MPEGLAYER3");
  EXPECT_EQ(mp3.company, "Not specified.");
  EXPECT_EQ(mp3.description, "ISO/MPEG Layer 3 format tag");
  const CodecInfo extensible = GetCodedInfo(-2);
  EXPECT_EQ(extensible.hex, "????");
  EXPECT_EQ(extensible.name, "Unknown");
  EXPECT_EQ(extensible.company, "Unknown");
  EXPECT_EQ(extensible.description, "Unknown");
  EXPECT_EQ(GetCodedInfo(-20480).name, "WAVE_FORMAT_WMSP2");
  EXPECT_EQ(GetCodedInfo(-20480).hex, "B000");
  EXPECT_EQ(GetCodedInfo(1).description, "PCM audio in integer format");
}

}  // namespace
}  // namespace audio::testing
