#include "FlvReader/flv_reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/tests/finishes_within.h"

namespace vidsift {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Bytes = std::string;

// ---- Building FLV files byte by byte -----------------------------------------

void PutBE(Bytes& out, std::uint32_t value, int count) {
  for (int i = count - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

Bytes Header(std::uint32_t data_offset = 9) {
  Bytes out = "FLV";
  out += '\x01';
  out += '\x05';
  PutBE(out, data_offset, 4);
  return out;
}

// PreviousTagSize, then one tag.
Bytes Tag(std::uint8_t type, std::uint32_t timestamp, const Bytes& body,
          std::uint8_t timestamp_extended = 0) {
  Bytes out;
  PutBE(out, 0, 4);
  out += static_cast<char>(type);
  PutBE(out, static_cast<std::uint32_t>(body.size()), 3);
  PutBE(out, timestamp & 0xFFFFFF, 3);
  out += static_cast<char>(timestamp_extended);
  PutBE(out, 0, 3);
  out += body;
  return out;
}

// A Sorenson H.263 body: codec byte, then the picture header's bits.
Bytes H263Body(int picture_size, int width = 0, int height = 0, std::uint8_t frame_type = 2) {
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  };
  put(1, 17);  // picture start code
  put(0, 5);   // version
  put(0, 8);   // temporal reference
  put(static_cast<std::uint32_t>(picture_size), 3);
  if (picture_size == 0) {
    put(static_cast<std::uint32_t>(width), 8);
    put(static_cast<std::uint32_t>(height), 8);
  } else if (picture_size == 1) {
    put(static_cast<std::uint32_t>(width), 16);
    put(static_cast<std::uint32_t>(height), 16);
  }
  put(0, 16);  // picture type and the rest: padding
  Bytes out(1, static_cast<char>((frame_type << 4) | 2));
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t j = 0; j < 8; ++j)
      byte = static_cast<std::uint8_t>((byte << 1) | (i + j < bits.size() && bits[i + j]));
    out += static_cast<char>(byte);
  }
  return out;
}

Bytes CodecBody(std::uint8_t codec, std::size_t extra = 8) {
  return Bytes(1, static_cast<char>(0x10 | codec)) + Bytes(extra, '\x55');
}

// A VP6 body (codec 4, or 5 with alpha): the adjustment byte, the alpha
// offset, then a frame header: key frame flag, quantiser and the
// separated-coefficients bit; the version byte with its filter bits; the
// 16-bit offset where the frame carries one; stored and shown macroblock
// rows and columns.
Bytes Vp6Body(bool alpha, std::uint8_t adjust, int rows, int columns, bool key = true,
              bool separated = false, std::uint8_t filterBits = 0x06) {
  Bytes out(1, static_cast<char>(0x10 | (alpha ? 5 : 4)));
  out += static_cast<char>(adjust);
  if (alpha) out += Bytes("\x00\x00\x20", 3);
  out += static_cast<char>((key ? 0 : 0x80) | (20 << 1) | (separated ? 1 : 0));
  out += static_cast<char>((6 << 3) | filterBits);
  if (separated || filterBits == 0) out += Bytes("\x01\x00", 2);
  for (int i = 0; i < 2; ++i) {
    out += static_cast<char>(rows);
    out += static_cast<char>(columns);
  }
  return out + Bytes(6, '\x33');
}

// An H.264 sequence parameter set (NAL unit 0x67) of a baseline or high
// profile picture of widthMbs x heightMbs macroblocks, its frame cropped by
// the offsets given (in crop units); with emulation prevention.
Bytes SpsNal(int profile, int widthMbs, int heightMbs, int cropRight = 0, int cropBottom = 0) {
  std::vector<bool> bits;
  auto put = [&](std::uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bits.push_back((v >> i) & 1);
  };
  auto ue = [&](std::uint32_t v) {
    const std::uint32_t x = v + 1;
    int n = 0;
    while ((x >> n) > 1) ++n;
    put(0, n);
    put(x, n + 1);
  };
  put(static_cast<std::uint32_t>(profile), 8);
  put(0, 8);   // constraint flags
  put(30, 8);  // level
  ue(0);       // seq_parameter_set_id
  if (profile == 100) {
    ue(1);  // chroma 4:2:0
    ue(0);  // bit depths
    ue(0);
    put(0, 1);  // transform bypass
    put(1, 1);  // scaling matrices present
    for (int i = 0; i < 8; ++i) {
      put(i == 0 ? 1 : 0, 1);
      if (i == 0)
        for (int j = 0; j < 16; ++j) ue(j == 0 ? 8 : 0);  // delta 4 (se), then flat
    }
  }
  ue(0);  // log2_max_frame_num_minus4
  ue(2);  // pic_order_cnt_type
  ue(1);  // max_num_ref_frames
  put(0, 1);
  ue(static_cast<std::uint32_t>(widthMbs - 1));
  ue(static_cast<std::uint32_t>(heightMbs - 1));
  put(1, 1);  // frame_mbs_only_flag
  put(1, 1);  // direct_8x8_inference_flag
  const bool crop = cropRight || cropBottom;
  put(crop ? 1 : 0, 1);
  if (crop) {
    ue(0);
    ue(static_cast<std::uint32_t>(cropRight));
    ue(0);
    ue(static_cast<std::uint32_t>(cropBottom));
  }
  put(0, 1);  // vui
  put(1, 1);  // stop bit
  Bytes rbsp;
  for (std::size_t i = 0; i < bits.size(); i += 8) {
    std::uint8_t byte = 0;
    for (std::size_t j = 0; j < 8; ++j)
      byte = static_cast<std::uint8_t>((byte << 1) | (i + j < bits.size() && bits[i + j]));
    rbsp += static_cast<char>(byte);
  }
  Bytes nal(1, '\x67');
  int zeros = 0;
  for (char c : rbsp) {
    if (zeros >= 2 && static_cast<std::uint8_t>(c) <= 3) {
      nal += '\x03';
      zeros = 0;
    }
    zeros = c == 0 ? zeros + 1 : 0;
    nal += c;
  }
  return nal;
}

// An AVC body: codec 7, the packet type (0 a sequence header, 1 pictures),
// the composition time, then for a sequence header the decoder
// configuration record with one SPS.
Bytes AvcBody(int packetType, const Bytes& sps = {}) {
  Bytes out("\x17", 1);
  out += static_cast<char>(packetType);
  out += Bytes(3, '\0');
  if (packetType != 0) return out + Bytes(12, '\x41');
  out += Bytes("\x01\x42\xC0\x1E\xFF\xE1", 6);
  PutBE(out, static_cast<std::uint32_t>(sps.size()), 2);
  return out + sps + Bytes("\x01\x00\x04\x68\xCE\x3C\x80", 7);
}

class FlvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "flvtest-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const Bytes& bytes, const std::string& name = "movie.flv") {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }

  fs::path dir_;
  Vidsift reader_;
};

// ---- Missing and unreadable files ----------------------------------------------

TEST_F(FlvTest, MissingFileKeepsCallerValues) {
  std::int32_t w = 11, h = 22, ms = 33;
  std::string path = (dir_ / "absent.flv").string();
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_FALSE);
  EXPECT_EQ(reader_.GetDuration(path, ms), S_FALSE);
  EXPECT_EQ(w, 11);
  EXPECT_EQ(h, 22);
  EXPECT_EQ(ms, 33);
  EXPECT_EQ(reader_.GetDuration(dir_.string(), ms), S_FALSE) << "a folder is not a file";
}

TEST_F(FlvTest, FifoAndDeviceAreRefusedAtOnce) {
  // A FIFO without a writer blocks a plain open for good; /dev/zero never ends.
  const fs::path fifo = dir_ / "pipe.flv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
    struct Outcome {
      HRESULT size, duration;
      std::int32_t w, h, ms;
    };
    auto outcome = plx::testutil::FinishesWithin(5s, [path] {
      Vidsift reader;
      Outcome o{S_OK, S_OK, 11, 22, 33};
      o.size = reader.GetDimensions(path, o.w, o.h);
      o.duration = reader.GetDuration(path, o.ms);
      return o;
    });
    ASSERT_TRUE(outcome) << path << " hangs";
    EXPECT_EQ(outcome->size, S_FALSE) << path;
    EXPECT_EQ(outcome->duration, S_FALSE) << path;
    EXPECT_EQ(outcome->w, 11);
    EXPECT_EQ(outcome->h, 22);
    EXPECT_EQ(outcome->ms, 33);
  }
}

// ---- Picture sizes ----------------------------------------------------------------

struct SizeCase {
  const char* name;
  Bytes body;
  std::int32_t width = -1, height = -1;  // -1: no size found
};

TEST_F(FlvTest, PictureSizeTable) {
  const std::vector<SizeCase> cases = {
      {.name = "custom 8-bit", .body = H263Body(0, 161, 120), .width = 161, .height = 120},
      {.name = "custom 8-bit max", .body = H263Body(0, 255, 255), .width = 255, .height = 255},
      {.name = "custom 16-bit", .body = H263Body(1, 640, 480), .width = 640, .height = 480},
      {.name = "CIF", .body = H263Body(2), .width = 352, .height = 288},
      {.name = "QCIF", .body = H263Body(3), .width = 176, .height = 144},
      {.name = "SQCIF", .body = H263Body(4), .width = 128, .height = 96},
      {.name = "QVGA", .body = H263Body(5), .width = 320, .height = 240},
      {.name = "QQVGA", .body = H263Body(6), .width = 160, .height = 120},
      {.name = "keyframe decides too",
       .body = H263Body(5, 0, 0, /*frame_type=*/1),
       .width = 320,
       .height = 240},
      {.name = "reserved size", .body = H263Body(7)},
      {.name = "VP6 key frame", .body = Vp6Body(false, 0x00, 15, 20), .width = 320, .height = 240},
      {.name = "VP6 adjusted", .body = Vp6Body(false, 0x41, 15, 20), .width = 316, .height = 239},
      {.name = "VP6 simple profile",
       .body = Vp6Body(false, 0x00, 9, 11, true, false, 0x00),
       .width = 176,
       .height = 144},
      {.name = "VP6 alpha, separated",
       .body = Vp6Body(true, 0x00, 8, 10, true, true),
       .width = 160,
       .height = 128},
      {.name = "VP6 inter frame", .body = Vp6Body(false, 0x00, 15, 20, false)},
      {.name = "VP6 cut short", .body = Vp6Body(false, 0x00, 15, 20).substr(0, 4)},
      {.name = "VP6 no macroblocks", .body = Vp6Body(false, 0x00, 0, 20)},
      {.name = "AVC baseline", .body = AvcBody(0, SpsNal(66, 20, 15)), .width = 320, .height = 240},
      {.name = "AVC cropped",
       .body = AvcBody(0, SpsNal(66, 21, 16, 7, 4)),
       .width = 322,
       .height = 248},
      {.name = "AVC high, scaling lists",
       .body = AvcBody(0, SpsNal(100, 80, 45, 0, 4)),
       .width = 1280,
       .height = 712},
      {.name = "AVC pictures before the header", .body = AvcBody(1)},
      {.name = "AVC header cut in its SPS", .body = AvcBody(0, SpsNal(66, 20, 15)).substr(0, 16)},
      {.name = "AVC header without SPS", .body = AvcBody(0, Bytes("\x68\x00", 2))},
      {.name = "screen video 2", .body = CodecBody(6)},
      // Screen video: block width 4 bits, width 12 bits, block height 4 bits, height 12 bits.
      {.name = "screen video",
       .body = Bytes("\x13\x30\xA0\x30\x60", 5),
       .width = 160,
       .height = 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Write(Header() + Tag(9, 0, c.body));
    std::int32_t w = -1, h = -1;
    EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, c.height);
  }
}

TEST_F(FlvTest, FirstDecidingTagWins) {
  // Size 7 ends the walk: the later QVGA tag is not consulted.
  std::int32_t w = -1, h = -1;
  std::string path = Write(Header() + Tag(9, 0, H263Body(7)) + Tag(9, 40, H263Body(5)));
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
  EXPECT_EQ(w, -1);

  // Audio, script data, VP6 inter frames and AVC pictures are passed; the
  // H.263 tag behind them decides.
  path = Write(Header() + Tag(18, 0, "meta") + Tag(8, 0, Bytes("\x22\x00\x00", 3)) +
               Tag(9, 0, Vp6Body(false, 0, 15, 20, false)) + Tag(9, 0, AvcBody(1)) +
               Tag(9, 40, H263Body(2)) + Tag(9, 80, H263Body(5)));
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 288);
  // AVC: the sequence header after the first pictures decides.
  path = Write(Header() + Tag(9, 0, AvcBody(1)) + Tag(9, 0, AvcBody(0, SpsNal(66, 40, 30))) +
               Tag(9, 40, H263Body(5)));
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// Only a file that begins with "FLV" is a Flash video.
TEST_F(FlvTest, TheSignatureTellsAFlashVideo) {
  EXPECT_TRUE(IsFlvFile(Write(Header())));
  EXPECT_TRUE(IsFlvFile(Write("FLV")));
  EXPECT_FALSE(IsFlvFile(Write("FL")));
  EXPECT_FALSE(IsFlvFile(Write("not a video")));
  EXPECT_FALSE(IsFlvFile((dir_ / "missing.flv").string()));
  EXPECT_FALSE(IsFlvFile("/dev/zero"));
}

TEST_F(FlvTest, OnlyTheFirstHundredTagsAreSearched) {
  Bytes audio;
  for (int i = 0; i < 100; ++i) audio += Tag(8, static_cast<std::uint32_t>(i), "x");
  std::int32_t w = -1, h = -1;
  EXPECT_EQ(reader_.GetDimensions(Write(Header() + audio + Tag(9, 100, H263Body(5))), w, h), S_OK);
  EXPECT_EQ(w, -1);
  // 99 tags before it: the hundredth tag still decides.
  audio.clear();
  for (int i = 0; i < 99; ++i) audio += Tag(8, static_cast<std::uint32_t>(i), "x");
  EXPECT_EQ(reader_.GetDimensions(Write(Header() + audio + Tag(9, 100, H263Body(5))), w, h), S_OK);
  EXPECT_EQ(w, 320);
}

TEST_F(FlvTest, DataOffset) {
  struct Case {
    std::uint32_t offset;
    Bytes gap;
  };
  for (const Case& c : {Case{9, ""}, Case{20, Bytes(11, '\xFF')}, Case{3, ""}, Case{0, ""}}) {
    SCOPED_TRACE(c.offset);
    std::int32_t w = -1, h = -1, ms = -1;
    std::string path = Write(Header(c.offset) + c.gap + Tag(9, 250, H263Body(3)));
    EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(reader_.GetDuration(path, ms), S_OK);
    EXPECT_EQ(ms, 250);
  }
}

// ---- Durations --------------------------------------------------------------------

TEST_F(FlvTest, DurationIsTheLastAudioOrVideoTimestamp) {
  struct Case {
    const char* name;
    Bytes tags;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {"script data after", Tag(9, 0, H263Body(5)) + Tag(8, 12000, "a") + Tag(9, 12345, H263Body(5)) +
                                Tag(18, 20000, "meta"), 12345},
      {"no audio or video", Tag(18, 500, "meta") + Tag(77, 900, "?"), 0},
      {"last wins, not the largest", Tag(8, 5000, "a") + Tag(8, 4000, "a"), 4000},
      {"extended timestamp ignored", Tag(9, 0x123456, H263Body(5), 0x7F), 0x123456},
      {"empty bodies", Tag(8, 10, "") + Tag(9, 20, ""), 20},
      {"no tags", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t ms = -1;
    EXPECT_EQ(reader_.GetDuration(Write(Header() + c.tags), ms), S_OK);
    EXPECT_EQ(ms, c.expected);
  }
}

// ---- Cut-off and crafted files -------------------------------------------------------

TEST_F(FlvTest, CutOffFilesYieldOnlyCompleteTags) {
  const Bytes whole = Header() + Tag(8, 100, "abc") + Tag(9, 200, H263Body(1, 640, 480));
  const std::size_t second_tag = Header().size() + Tag(8, 100, "abc").size();
  // Every prefix of the file: no crash, and a tag counts only when complete.
  for (std::size_t len = 0; len <= whole.size(); ++len) {
    SCOPED_TRACE(len);
    std::string path = Write(whole.substr(0, len));
    std::int32_t w = -1, h = -1, ms = -1;
    EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
    EXPECT_EQ(reader_.GetDuration(path, ms), S_OK);
    bool first_complete = len >= second_tag;
    bool second_complete = len == whole.size();
    EXPECT_EQ(ms, second_complete ? 200 : first_complete ? 100 : 0);
    EXPECT_EQ(w, second_complete ? 640 : -1);
  }
}

TEST_F(FlvTest, ShortVideoBodiesAreNotReadPastTheirEnd) {
  // A body too short for its size fields is passed; the next video tag decides.
  Bytes full = H263Body(1, 640, 480);
  for (std::size_t len : {1u, 5u, 9u}) {
    SCOPED_TRACE(len);
    std::int32_t w = -1, h = -1;
    std::string path = Write(Header() + Tag(9, 0, full.substr(0, len)) + Tag(9, 40, H263Body(6)));
    EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 120);
  }
  EXPECT_FALSE(VideoBodySize(Bytes("\x13\x30\xA0\x30", 4)));
  EXPECT_FALSE(VideoBodySize(H263Body(0, 100, 100).substr(0, 7)));
  EXPECT_TRUE(VideoBodySize(H263Body(0, 100, 100).substr(0, 8)));
}

TEST_F(FlvTest, HugeLengthsEndTheWalkAtTheEndOfTheFile) {
  // DataSize of 16 MB and DataOffset of 4 GB on a file of a few bytes.
  Bytes lying_tag;
  PutBE(lying_tag, 0, 4);
  lying_tag += '\x09';
  PutBE(lying_tag, 0xFFFFFF, 3);
  PutBE(lying_tag, 777, 3);
  lying_tag += Bytes(4, '\0') + H263Body(5);
  std::int32_t w = -1, h = -1, ms = -1;
  std::string path = Write(Header() + Tag(8, 50, "a") + lying_tag);
  EXPECT_EQ(reader_.GetDuration(path, ms), S_OK);
  EXPECT_EQ(ms, 50);
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
  EXPECT_EQ(w, -1);
  path = Write(Header(0xFFFFFFFF) + Tag(9, 10, H263Body(5)));
  EXPECT_EQ(reader_.GetDimensions(path, w, h), S_OK);
  EXPECT_EQ(reader_.GetDuration(path, ms), S_OK);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(ms, 0);
}

TEST(VidsiftClassTest, CreatedByNameAndClassId) {
  for (const char* name : {"Vidsift.Vidsift", "vidsift.vidsift.1", "{e16e71e3-8217-4739-8ad7-2689581a75f1}"}) {
    SCOPED_TRACE(name);
    std::shared_ptr<IFlvReader> reader;
    ASSERT_EQ(plx::CreateObject(name, reader), S_OK);
    std::int32_t ms = 5;
    EXPECT_EQ(reader->GetDuration("/nonexistent/x.flv", ms), S_FALSE);
    EXPECT_EQ(ms, 5);
  }
}

// ---- Real files made by ffmpeg, checked against ffprobe ----------------------------

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    if (pclose(pipe) != 0) out.clear();
  }
  return out;
}

struct RealCase {
  const char* name;
  const char* size;
  const char* video_args;
  bool audio;
  bool has_size;  // whether the codec carries a size the reader reads
  // AVC streams end with an end-of-sequence video tag that ffprobe does not
  // list as a packet; it carries the last video timestamp.
  bool sequence_end = false;
};

TEST_F(FlvTest, RealFilesAgreeWithFfprobe) {
  if (Capture("command -v ffmpeg ffprobe").empty()) GTEST_SKIP() << "ffmpeg not installed";
  const std::vector<RealCase> cases = {
      {"h263_qvga_audio", "320x240", "-c:v flv", true, true},
      {"h263_cif", "352x288", "-c:v flv", false, true},
      {"h263_custom8", "161x120", "-c:v flv", true, true},
      {"h263_custom16", "640x480", "-c:v flv", false, true},
      {"screen_video", "160x96", "-c:v flashsv", false, true},
      {"screen_video_audio", "200x104", "-c:v flashsv", true, true},
      {"h264_audio", "320x240", "-c:v libx264 -preset ultrafast", true, true, true},
      {"h264_cropped", "322x242", "-c:v libx264 -preset ultrafast", false, true, true},
      {"h264_high444", "176x144", "-c:v libx264 -preset ultrafast -pix_fmt yuv444p", false, true,
       true},
      {"h264_interlaced", "320x240", "-c:v libx264 -preset ultrafast -flags +ildct+ilme", false,
       true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = dir_ / (std::string(c.name) + ".flv");
    std::ostringstream cmd;
    cmd << "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=" << c.size
        << ":rate=10 ";
    if (c.audio) cmd << "-f lavfi -i sine=frequency=440:sample_rate=22050 -c:a adpcm_swf ";
    cmd << "-t 2.3 " << c.video_args << " '" << file.string() << "' && echo ok";
    if (Capture(cmd.str()).empty()) {
      // The AVC encoder is an optional part of ffmpeg; the Flash codecs are built in.
      if (!c.sequence_end) ADD_FAILURE() << "ffmpeg could not make " << c.name;
      continue;
    }
    int pw = 0, ph = 0;
    std::istringstream(Capture("ffprobe -v error -select_streams v -show_entries stream=width,height "
                               "-of default=nw=1:nk=1 '" + file.string() + "'")) >> pw >> ph;
    // The last packet in file order, as the reader walks the tags.
    std::string dts = Capture(std::string("ffprobe -v error ") +
                              (c.sequence_end ? "-select_streams v " : "") +
                              "-show_entries packet=dts_time -of csv=p=0 '" + file.string() +
                              "' | tail -n 1");
    ASSERT_FALSE(dts.empty());
    std::int32_t expected_ms = static_cast<std::int32_t>(std::stod(dts) * 1000 + 0.5);

    std::int32_t w = -1, h = -1, ms = -1;
    EXPECT_EQ(reader_.GetDimensions(file.string(), w, h), S_OK);
    EXPECT_EQ(reader_.GetDuration(file.string(), ms), S_OK);
    EXPECT_EQ(ms, expected_ms);
    EXPECT_GT(ms, 2000);
    if (c.has_size) {
      EXPECT_EQ(w, pw);
      EXPECT_EQ(h, ph);
    } else {
      EXPECT_EQ(w, -1);
      EXPECT_EQ(h, -1);
    }
  }
}

}  // namespace
}  // namespace vidsift
