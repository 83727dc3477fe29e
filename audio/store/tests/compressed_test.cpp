/*
 * Checks how wave files that need decoding are loaded, and how format tags are described when
 * decoding fails. The tests write real files with libsndfile or build the chunks by hand, load
 * them through OpenSaveClass into a document, and compare the samples with the tone that went in.
 * A decoded file lives in the store's work folder as long as the document uses it, so the tests
 * also look at that folder after a reset or a failure. Failed loads must return their reason, post
 * no message and leave the source file as it was.
 */
#include "audio/store/compressed.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "audio/store/tests/store_fixture.h"
#include "audio/store/wave_files.h"

namespace audio::testing {
namespace {

// Adds a tone writer and a similarity measure to the store fixture. Lossy codecs do not give back
// exact samples, so decoded sound is judged by its shape against the same sine formula that Tone
// uses.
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
    // ASSERT macros need a function that returns void, so a failed open is recorded by the EXPECT
    // above and the function leaves by hand before the null handle is used.
    if (!f) return path;
    // Floating-point files hold 1.0 at full scale, as programs write them.
    sf_command(f, SFC_SET_SCALE_INT_FLOAT_WRITE, nullptr, SF_TRUE);
    // Samples are interleaved by frame: with two channels, frame i has its left sample at 2 * i
    // and its right one at 2 * i + 1.
    std::vector<short> data(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
      for (int c = 0; c < channels; ++c)
        data[static_cast<std::size_t>(i * channels + c)] =
            static_cast<short>(12000 * std::sin(2 * M_PI * (c ? 660 : 440) * i / rate));
    // The count is in frames, not in single samples, so it is not multiplied by the channels.
    sf_writef_short(f, data.data(), frames);
    sf_close(f);
    return path;
  }

  // Correlation of a channel with the tone it should hold.
  static double Likeness(const std::vector<std::int16_t>& got, int hz, int rate) {
    // Divides the dot product by the lengths of both signals, so loudness drops out: the same wave
    // at half the level still gives 1. Phase does count, so a decoder that shifts the sound in
    // time lowers the result.
    double dot = 0, a = 0, b = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
      const double want = std::sin(2 * M_PI * hz * static_cast<double>(i) / rate);
      dot += got[i] * want;
      a += static_cast<double>(got[i]) * got[i];
      b += want * want;
    }
    // An empty or all-zero channel gives 0 rather than a division by zero, and so fails each
    // threshold.
    return a > 0 && b > 0 ? dot / std::sqrt(a * b) : 0;
  }
};

TEST_F(CompressedTest, CompressedFormatsAreDecodedAndHeardAsTheyWereMade) {
  struct Case {
    const char* what;
    int format, channels, rate;
    // The lowest correlation accepted; the lossier the codec, the lower it is set.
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
    // Drops the padding of the codec's last block, so that only the frames that were written are
    // compared.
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
    // Releasing the document's storage ends the last use of the decoded file, and that deletes it.
    // The file the user opened was checked just before and is not the one removed.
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
  // A document that already holds sound is needed to show that the failed load below does not
  // replace or clear it.
  ASSERT_TRUE(files.FileLoadWave(doc, good.string()));
  const plx::Status s = files.FileLoadWave(doc, bad.string());
  ASSERT_FALSE(s);
  EXPECT_EQ(Messages(), std::vector<std::string>{}) << "a failure travels one way: returned";
  // The tag 0x22 appears in the reason both as decimal 34 and as four hex digits, followed by its
  // catalogue entry.
  EXPECT_EQ(s.Reason(),
            "cannot load " + bad.string() +
            ": Failed to decode the compressed wave file.\n"
            "You need to install the codec needed to open this file.\n"
            "Contact us if you need help and write us the format tag number.\n\n"
            "Format Tag No = 34\nFormat Tag Hex No = 0022\n"
            "Format Name = WAVE_FORMAT_DSPGROUP_TRUESPEECH\n"
            "Format's Company Name = DSP Group, Inc.\nCodec Description = Not specified");
  EXPECT_EQ(Samples(doc, 1), (std::vector<std::int16_t>{1, 2, 3}));
  EXPECT_EQ(ReadAll(bad), bytes);
  EXPECT_TRUE(fs::is_empty(work())) << "no decoded file is left behind";
}

// Floating-point files hold their samples at their level (1.0 is full
// scale): a tone at a quarter of full scale stays a quarter, whatever its
// peak, and a file with a PEAK chunk is not stretched to it.
TEST_F(CompressedTest, FloatingPointFilesAreReadAtTheirLevel) {
  struct Case {
    const char* what;
    int format, channels;
    double amplitude;
  };
  const Case cases[] = {
      {"32-bit float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 0.25},
      {"64-bit float", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 0.5},
      {"extensible float", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 2, 0.1},
      {"over full scale is clipped", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1.5},
  };
  // 2205 frames at 22050 Hz last a tenth of a second, which is 88 whole cycles of the 880 Hz tone.
  constexpr int kRate = 22050, kFrames = 2205;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = c.channels;
    info.format = c.format;
    const fs::path file = Path("float.wav");
    SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // The last row needs values up to 1.5 in the file itself, so that the limiting checked below
    // is done by the load.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    std::vector<double> tone(static_cast<std::size_t>(kFrames * c.channels));
    for (int i = 0; i < kFrames; ++i)
      for (int ch = 0; ch < c.channels; ++ch)
        tone[static_cast<std::size_t>(i * c.channels + ch)] =
            c.amplitude * std::sin(2 * M_PI * 880 * i / kRate);
    sf_writef_double(f, tone.data(), kFrames);
    sf_close(f);
    FileMemoClass doc(store());
    OpenSaveClass files(store());
    plx::Status s = files.FileLoadWave(doc, file.string());
    ASSERT_TRUE(s) << s.Reason();
    for (int ch = 1; ch <= c.channels; ++ch) {
      const std::vector<std::int16_t> got = Samples(doc, ch);
      // The length must match exactly: floating-point samples are not packed in codec blocks, so
      // there is no padding to allow for.
      ASSERT_EQ(got.size(), static_cast<std::size_t>(kFrames));
      // A cycle is about 25 samples long, so steps of 97 land on different points of the wave
      // while checking only 23 samples per channel.
      for (std::size_t i = 0; i < got.size(); i += 97) {
        // Full scale maps to 32768: an amplitude of 0.25 peaks near 8192, while 1.5 would reach
        // 49152 and is held at 32767. Both channels carry the same tone, so the first sample of
        // the frame serves for either.
        const double want = std::clamp(tone[i * c.channels] * 32768.0, -32768.0, 32767.0);
        EXPECT_NEAR(got[i], want, 1.0) << "sample " << i;
      }
    }
  }
}

// A file a decoder reads but the editor does not hold is refused for what
// it is, not for a codec the author would look for in vain.
TEST_F(CompressedTest, AFileTheDecoderReadsIsRefusedForItsOwnReason) {
  SF_INFO info{};
  info.samplerate = 8000;
  info.channels = 3;
  info.format = SF_FORMAT_WAVEX | SF_FORMAT_FLOAT;
  const fs::path file = Path("three.wav");
  SNDFILE* f = sf_open(file.c_str(), SFM_WRITE, &info);
  ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
  // 800 frames of three interleaved samples each.
  std::vector<float> silence(3 * 800, 0.1f);
  sf_writef_float(f, silence.data(), 800);
  sf_close(f);
  const std::string bytes = ReadAll(file);
  FileMemoClass doc(store());
  OpenSaveClass files(store());
  const plx::Status s = files.FileLoadWave(doc, file.string());
  ASSERT_FALSE(s);
  // The channel count is given as the reason, without the codec advice that an undecodable format
  // gets.
  EXPECT_EQ(s.Reason(), "cannot load " + file.string() +
                            ": the compressed wave file can not be opened: it has 3 channels (1 "
                            "or 2 can be opened)");
  EXPECT_EQ(Messages(), std::vector<std::string>{}) << "a failure travels one way: returned";
  EXPECT_EQ(ReadAll(file), bytes);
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
  EXPECT_EQ(GetCodedInfo(3).description, "PCM audio in IEEE floating-point format");
  EXPECT_EQ(GetCodedInfo(7).name, "WAVE_FORMAT_MULAW");
  // Every registered tag, and only those.
  int known = 0;
  // Goes through all 65536 tags; the casts wrap the upper half to negative values as a caller
  // would pass them. Adding or removing a catalogue entry changes the count expected below.
  for (int tag = 0; tag <= 0xFFFF; ++tag)
    if (GetCodedInfo(static_cast<std::int16_t>(static_cast<std::uint16_t>(tag))).hex != "????")
      ++known;
  EXPECT_EQ(known, 202);
  struct Row {
    std::uint16_t tag;
    const char* hex;
    const char* name;
  };
  const Row rows[] = {{0x000A, "000A", "WAVE_FORMAT_WMSP1"},
                      {0x0308, "0308", "WAVE_FORMAT_RESERVED_0308"},
                      {0x2500, "2500", "WAVE_FORMAT_MSCE"},
                      {0x7A22, "7A22", "WAVE_FORMAT_NTT_DOCOMO_AMR_WITH_SID"},
                      {0xA107, "A107", "WAVE_FORMAT_ESLG726"}};
  for (const Row& r : rows) {
    const CodecInfo info = GetCodedInfo(static_cast<std::int16_t>(r.tag));
    EXPECT_EQ(info.hex, r.hex);
    EXPECT_EQ(info.name, r.name);
    EXPECT_NE(info.company, "Unknown") << r.hex;
  }
  // The direct neighbour of the last row is unknown, so tags are matched one by one and not by
  // range.
  EXPECT_EQ(GetCodedInfo(static_cast<std::int16_t>(0xA108)).hex, "????");
}

}  // namespace
}  // namespace audio::testing
