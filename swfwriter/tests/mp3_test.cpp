// MP3 frame reading, splitting over movie frames and the sound tags.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/base/paths.h"
#include "swfwriter/media/mp3.h"
#include "swfwriter/tests/media_fixtures.h"
#include "tests/swf/swf_reader.h"

namespace rendivex {
namespace {

namespace fs = std::filesystem;

// Frame headers (Layer III, no CRC) for the rates of the examples.
struct HeaderCase {
  uint8_t b[4];
  // nominal is the size of an unpadded frame in bytes, rounded down: 1152 / 8 * 128000 / 44100
  // gives 417, and 576 / 8 * 32000 / 22050 gives 104.
  int sampleRate, bitrate, versionShift, nominal, samplesPerFrame;
  bool stereo;
};
constexpr HeaderCase kHeaders[] = {
    {{0xFF, 0xFB, 0x90, 0x44}, 44100, 128000, 0, 417, 1152, true},   // MPEG-1 128k
    {{0xFF, 0xF3, 0x40, 0xC4}, 22050, 32000, 1, 104, 576, false},    // MPEG-2 32k mono
    {{0xFF, 0xE3, 0x40, 0x44}, 11025, 32000, 2, 208, 576, true},     // MPEG-2.5 32k
    {{0xFF, 0xFB, 0x94, 0x44}, 48000, 128000, 0, 384, 1152, true},   // MPEG-1 48 kHz
    {{0xFF, 0xFB, 0x98, 0x44}, 32000, 128000, 0, 576, 1152, true},   // MPEG-1 32 kHz
};

// Builds count identical frames that hold a real header and filler. The parsed header is
// dereferenced unchecked, so pass only headers the parser accepts. The filler 0x11 can't be
// mistaken for a sync byte.
std::string Frames(const uint8_t* header, int count, bool padded = false) {
  const Mp3FrameHeader h = *ParseMp3FrameHeader(header);
  std::string frame(size_t(h.NominalSize() + (padded ? 1 : 0)), '\x11');
  std::copy(header, header + 4, frame.begin());
  // The padding bit must go with the extra byte added above, or the parser would look for the next
  // frame one byte too early.
  if (padded) frame[2] = char(header[2] | 2);
  std::string s;
  for (int i = 0; i < count; ++i) s += frame;
  return s;
}

TEST(Mp3Header, AcceptedHeadersGiveRateSizeAndSamples) {
  for (const HeaderCase& c : kHeaders) {
    SCOPED_TRACE(c.sampleRate);
    auto h = ParseMp3FrameHeader(c.b);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sampleRate, c.sampleRate);
    EXPECT_EQ(h->bitrate, c.bitrate);
    EXPECT_EQ(h->versionShift, c.versionShift);
    EXPECT_EQ(h->NominalSize(), c.nominal);
    EXPECT_EQ(h->SamplesPerFrame(), c.samplesPerFrame);
    EXPECT_EQ(h->stereo, c.stereo);
  }
}

TEST(Mp3Header, OtherLayersReservedValuesAndFreeFormatAreRejected) {
  // Each row changes one byte of the accepted header FF FB 90 44, so a row can fail only for the
  // reason beside it.
  const uint8_t rejected[][4] = {
      {0xFF, 0xFD, 0x90, 0x44},  // Layer II
      {0xFF, 0xEB, 0x90, 0x44},  // version bits 1 (reserved)
      {0xFF, 0xFB, 0x9C, 0x44},  // sample rate index 3
      {0xFF, 0xFB, 0x00, 0x44},  // free format
      {0xFF, 0xFB, 0xF0, 0x44},  // bitrate index 15
      {0xFE, 0xFB, 0x90, 0x44},  // no sync
  };
  for (const auto& b : rejected) EXPECT_FALSE(ParseMp3FrameHeader(b));
}

TEST(Mp3Track, PaddedFramesJunkAndCutLastFrame) {
  const std::string frames = Frames(kHeaders[0].b, 2) + Frames(kHeaders[0].b, 1, true);
  const std::string id3 = "ID3\x03" + std::string(40, '\0');
  // A header that has the sync bits but names another layer must neither count as a frame nor hide
  // the frames behind it.
  const std::string layer2 = "\xFF\xFD\x90\x44" + std::string(20, '\0');
  // Only 200 of the 417 bytes its header promises are there, so this frame must not be counted.
  const std::string cut = Frames(kHeaders[0].b, 1).substr(0, 200);
  const Mp3Track t = Mp3Track::Parse(id3 + layer2 + frames + cut, 12);
  ASSERT_EQ(t.FrameCount(), 3u);
  EXPECT_EQ(t.FrameSize(0), 417);
  EXPECT_EQ(t.FrameSize(2), 418);
  EXPECT_EQ(t.SampleRate(), 44100);
  EXPECT_EQ(t.SamplesPerFrame(), 1152);
}

// The blocks of a streamed track: frames per block and SeekSamples.
struct Block {
  int sampleCount, seekSamples;
  size_t dataBytes;
};

// Writes the stream head, then up to count blocks, and decodes them. It advances the track, so
// what a caller sees in t afterwards is the state after the last block written.
std::vector<Block> Blocks(Mp3Track& t, int count, uint16_t* samplesPerMovieFrame = nullptr) {
  ByteStream head;
  t.WriteSoundStreamHead(head);
  EXPECT_EQ(head.size(), 6u);
  // A short tag header: the code sits above the low six bits, which hold the body length. Four
  // bytes of body and two of header make the six checked above.
  EXPECT_EQ(head[0] | head[1] << 8, 45 << 6 | 4);
  if (samplesPerMovieFrame) *samplesPerMovieFrame = uint16_t(head[4] | head[5] << 8);
  std::vector<Block> blocks;
  // The count also bounds the loop should a track never report that it is finished.
  for (int i = 0; i < count && !t.Finished(); ++i) {
    ByteStream out;
    t.WriteSoundStreamBlock(out);
    const auto tags = swftest::SplitTags(out);
    EXPECT_EQ(tags.size(), 1u);
    const swftest::Tag& block = tags.at(0);
    EXPECT_EQ(block.code, swftest::kSoundStreamBlock);
    // The body opens with two 16-bit fields, the second read as signed, and the rest is frame
    // data, hence the 4 taken off.
    blocks.push_back({swftest::U16(block.body, 0), int16_t(swftest::U16(block.body, 2)),
                      block.body.size() - 4});
  }
  return blocks;
}

TEST(Mp3Track, SplittingFollowsTheTimeline) {
  struct Case {
    int header, fps;
    uint16_t head;
    std::vector<int> frames, seek;
  };
  // At 44100 Hz and 12 fps a movie frame lasts 3675 samples. Four MP3 frames (4608) cover the
  // first one and leave 933 as the next seek; three more reach 8064, past 7350, and leave 714. The
  // seeks are compared exactly, and some are one below the plain difference, such as 416 for 1152
  // - 735.
  const Case cases[] = {
      {0, 12, 3675, {4, 3, 3, 3, 3, 4, 3, 3}, {0, 933, 714, 495, 275, 57, 990, 771}},
      {1, 30, 735, {2, 1, 1, 2, 1, 1, 1, 2}, {0, 416, 257, 99, 515, 356, 198, 38}},
      {3, 25, 1920, {2, 2, 2, 1}, {0, 384, 768, 1152}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const HeaderCase& h = kHeaders[c.header];
    Mp3Track t = Mp3Track::Parse(Frames(h.b, 100), c.fps);
    uint16_t head = 0;
    const auto blocks = Blocks(t, int(c.frames.size()), &head);
    EXPECT_EQ(head, c.head);
    ASSERT_EQ(blocks.size(), c.frames.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].sampleCount, c.frames[i] * h.samplesPerFrame) << i;
      EXPECT_EQ(blocks[i].seekSamples, c.seek[i]) << i;
      EXPECT_EQ(blocks[i].dataBytes, size_t(c.frames[i] * h.nominal)) << i;
    }
  }
}

TEST(Mp3Track, LowRateBlocksMayCarryNoFrame) {
  // A movie frame lasts 367.5 samples here, and the head carries 367. Two MP3 frames give 1152
  // samples by the second block, which already covers the third movie frame up to 1102.5, so that
  // block has only a seek.
  Mp3Track t = Mp3Track::Parse(Frames(kHeaders[2].b, 50), 30);
  uint16_t head = 0;
  const auto blocks = Blocks(t, 3, &head);
  EXPECT_EQ(head, 367);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2].sampleCount, 0);
  EXPECT_EQ(blocks[2].seekSamples, 416);
}

TEST(Mp3Track, StreamEndsWithTheLastFrameAndNeverEmptyAfter) {
  Mp3Track t = Mp3Track::Parse(Frames(kHeaders[0].b, 5), 12);
  // The limit of 100 is far above what five frames need, so it is Finished that ends the loop.
  const auto blocks = Blocks(t, 100);
  ASSERT_EQ(blocks.size(), 2u);  // 4 frames, then the last one
  EXPECT_EQ(blocks[1].sampleCount, 1152);
  EXPECT_TRUE(t.Finished());
  ByteStream out;
  t.WriteSoundStreamBlock(out);
  EXPECT_TRUE(out.empty());
}

TEST(Mp3Track, TrackWithoutFramesEndsAfterOneEmptyBlock) {
  Mp3Track t = Mp3Track::Parse("no audio here", 12);
  // The track must not report itself finished before its first block, or the loop would write
  // none.
  const auto blocks = Blocks(t, 10);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].sampleCount, 0);
  EXPECT_TRUE(t.Finished());
}

TEST(Mp3Track, EventSoundTags) {
  // The id comes from state outside the track, so it is set before the tag is written.
  SetNextCharacterIdForTesting(77);
  Mp3Track t = Mp3Track::Parse(Frames(kHeaders[1].b, 3), 12);
  ByteStream out;
  EXPECT_EQ(t.WriteEventSound(out), 77);
  EXPECT_TRUE(t.Finished());
  ASSERT_EQ(out.size(), 6u + 9 + 3 * 104);
  // The body of 9 + 312 bytes doesn't fit in the six length bits, so they hold 63 and a 32-bit
  // length follows, which makes the header six bytes.
  EXPECT_EQ(out[0] | out[1] << 8, 14 << 6 | 63);
  // id, flags (MP3, 22 kHz, 16-bit, mono), 3 x 576 samples, SeekSamples 0.
  EXPECT_EQ(ByteStream(out.begin() + 6, out.begin() + 15),
            (ByteStream{77, 0, 0x2A, 0xC0, 0x06, 0, 0, 0, 0}));
  ByteStream start;
  StartSound(77).Write(start);
  EXPECT_EQ(start, (ByteStream{0xC3, 0x03, 77, 0, 0}));
}

TEST(Mp3Track, SoundInfoWritesEachFieldItsFlagAnnounces) {
  SoundInfo info;
  info.inPoint = 1;
  info.loopCount = 2;
  info.envelope = {{3, 4, 5}};
  ByteStream out;
  info.Write(out);
  // 0x0D is 1 + 4 + 8, for in point, loops and envelope; bit 2, the out point, stays clear and its
  // field is left out. The envelope is a count byte, then a 32-bit position and two 16-bit levels
  // per point.
  EXPECT_EQ(out, (ByteStream{0x0D, 1, 0, 0, 0, 2, 0, 1, 3, 0, 0, 0, 4, 0, 5, 0}));
}

class Mp3Files : public ::testing::Test {
 protected:
  plx::TempDir tmp_{"swfmedia"};
  // Initialised from tmp_, so it must stay declared after it.
  fs::path dir_ = tmp_.path();
};

TEST_F(Mp3Files, LameToneLoads) {
  if (!media_fixtures::MakeToneMp3(dir_ / "tone.mp3", 44100, 1.0, 128)) GTEST_SKIP() << "no lame";
  Mp3Track t = Mp3Track::Load(dir_ / "tone.mp3", 12);
  EXPECT_EQ(t.SampleRate(), 44100);
  // 44100 / 1152 is 38.3, so 38 whole frames is the least that holds a second.
  EXPECT_GE(t.FrameCount(), 38u);  // one second of 1152-sample frames
  const auto blocks = Blocks(t, 1000);
  EXPECT_TRUE(t.Finished());
  EXPECT_GE(blocks.size(), 12u);
}

TEST_F(Mp3Files, UnusableTracksAreRefusedWithAText) {
  media_fixtures::WriteBytes(dir_ / "text.mp3", "plain text, no frames");
  // Parse takes this rate, as the splitting test shows; it is Load that refuses it.
  media_fixtures::WriteBytes(dir_ / "48k.mp3", Frames(kHeaders[3].b, 4));
  media_fixtures::WriteBytes(dir_ / "ok.mp3", Frames(kHeaders[0].b, 4));
  struct Case {
    const char* file;
    double fps;
    const char* text;
  };
  for (const Case& c : {Case{"missing.mp3", 12, "Could not open audio file"},
                        Case{"text.mp3", 12, "No MPEG Layer III audio frames"},
                        Case{"48k.mp3", 12, "Audio sample rate 48000 Hz cannot be carried"},
                        Case{"ok.mp3", 0.5, "frame rate is below 1"}}) {
    SCOPED_TRACE(c.file);
    try {
      Mp3Track::Load(dir_ / c.file, c.fps);
      // Records a failure without throwing, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const ConversionException& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

// The highest resident size of the process since the last reset, in KiB (the
// kernel's VmHWM), and its reset.
long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  // The number is followed by its unit, where stol stops. Without the line, or without /proc, the
  // result is -1.
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}
bool ResetPeakResident() {
  return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

// A long track (here 64 MiB of silence in the file ahead of its frames) is
// measured and loaded a piece at a time: the process never holds the file,
// and frames that cross the pieces' borders are read whole.
TEST_F(Mp3Files, ALongTrackIsReadAPieceAtATime) {
  const fs::path file = dir_ / "long.mp3";
  // The odd 333 bytes keep the frames from starting on a round offset.
  const std::uintmax_t lead = (std::uintmax_t{64} << 20) + 333;
  const std::string frames = Frames(kHeaders[0].b, 3000);
  {
    std::ofstream out(file, std::ios::binary);
    // Seeking past the end leaves a gap that reads as zeros, so the lead needs no 64 MiB buffer
    // that would raise the peak.
    out.seekp(static_cast<std::streamoff>(lead));
    out << frames;
  }
  ASSERT_EQ(fs::file_size(file), lead + frames.size());
  // The reset comes after the fixture is built, so its memory is part of the starting level and
  // not of the growth.
  if (!ResetPeakResident()) GTEST_SKIP() << "the peak resident size cannot be reset here";
  const long before = PeakResidentKiB();
  const std::optional<double> seconds = Mp3DurationSeconds(file);
  const Mp3Track t = Mp3Track::Load(file, 12);
  // Read before the in-memory parse below, whose buffers must not count.
  const long grew = PeakResidentKiB() - before;
  ASSERT_TRUE(seconds.has_value());
  EXPECT_DOUBLE_EQ(*seconds, 3000.0 * 1152 / 44100);
  EXPECT_EQ(t.FrameCount(), 3000u);
  // 24 MiB is well under the 64 MiB lead, so holding the whole file would fail here.
  EXPECT_LT(grew, 24 * 1024) << "KiB more at the peak than before";
  // The same frames as a walk of the bytes in memory.
  const Mp3Track inMemory = Mp3Track::Parse(std::string(1000, '\0') + frames, 12);
  ASSERT_EQ(inMemory.FrameCount(), t.FrameCount());
  for (size_t i = 0; i < t.FrameCount(); ++i) ASSERT_EQ(t.FrameSize(i), inMemory.FrameSize(i));
}

// A streamed track that plays longer than its movie can carry is refused once
// that much has been read, not after the whole file.
TEST_F(Mp3Files, ATrackLongerThanTheMovieIsRefusedThere) {
  media_fixtures::WriteBytes(dir_ / "long.mp3", Frames(kHeaders[0].b, 400));  // 10.4 s
  // 400 * 1152 / 44100 is 10.45 seconds, so a limit of 11 lets the track through and the limit of
  // 10 below does not.
  EXPECT_EQ(Mp3Track::Load(dir_ / "long.mp3", 12, 11).FrameCount(), 400u);
  try {
    Mp3Track::Load(dir_ / "long.mp3", 12, 10);
    ADD_FAILURE() << "accepted";
  } catch (const ConversionException& e) {
    EXPECT_NE(std::string(e.what()).find("plays longer than a movie can carry it (10 seconds"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace rendivex
