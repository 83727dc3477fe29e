/*
 * Tests reading the header of SWF movies: the stage rectangle, frame rate and frame count, for
 * plain, zlib and LZMA movies. Movies are described as structs, turned into plain bytes and then
 * compressed where needed, so the values read back can be compared with the struct. The tests
 * cover parsing bytes in memory, loading files into a header object that keeps its old values on
 * failure, and a stricter check that explains why a file is refused. Paths that could block or
 * never end are run under a time limit.
 */
#include "engine/support/classes/swf_header.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "engine/support/tests/movie_bytes.h"
#include "engine/support/tests/zws_bytes.h"
#include "platform/base/paths.h"
#include "platform/base/tests/finishes_within.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::Movie;

// The compressed form is made from the same plain bytes, so both forms of a movie must yield the
// same header.
std::string MovieBytes(const Movie& m) {
  return m.compressed ? testing::CwsFromFws(testing::FwsBytes(m)) : testing::FwsBytes(m);
}

class SwfHeaderTest : public ::testing::Test {
 protected:
  // The file is closed before its path is returned. Calls with the same name overwrite each other,
  // so a test that needs two movies at once must name them.
  std::string Write(const std::string& bytes, const std::string& name = "movie.swf") {
    fs::path p = dir_.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  plx::TempDir dir_{"swfheader"};
};

TEST_F(SwfHeaderTest, NewObjectReportsZero) {
  cSWFHeader h;
  EXPECT_EQ(h.FrameLeft(), 0);
  EXPECT_EQ(h.FrameRight(), 0);
  EXPECT_EQ(h.FrameTop(), 0);
  EXPECT_EQ(h.FrameBottom(), 0);
  EXPECT_EQ(h.FrameRate(), 0);
  EXPECT_EQ(h.TotalFrames(), 0);
}

TEST_F(SwfHeaderTest, ReadsPlainAndCompressedHeaders) {
  // Rectangles are in twips, 20 to the pixel, so 11000 x 8000 is 550 x 400. The rate is 8.8 fixed
  // point rounded to a whole number: 29 + 249/256 gives 30, and 12.5 goes to the even 12. The
  // widest value, 0x3FFFFFFF, needs 30 bits and a sign bit, and 31 is the most that the 5-bit
  // width field of a RECT can state.
  struct Case {
    const char* name;
    Movie movie;
    std::int32_t rate;
  };
  const std::vector<Case> cases = {
      {"550x400 plain", {5, 0, 11000, 0, 8000, 12 << 8, 1, false}, 12},
      {"550x400 zlib", {5, 0, 11000, 0, 8000, 12 << 8, 1, true}, 12},
      {"negative origin", {6, -200, 6400, -40, 4800, 30 << 8, 300, true}, 30},
      {"empty rect", {5, 0, 0, 0, 0, 25 << 8, 0, false}, 25},
      {"fractional rate", {8, 0, 800, 0, 600, (29 << 8) | 0xF9, 65535, true}, 30},
      {"half rate rounds to even", {8, 0, 800, 0, 600, (12 << 8) | 0x80, 2, false}, 12},
      {"wide rect", {9, 0, 0x3FFFFFFF, 0, 20, 1 << 8, 7, true}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cSWFHeader h;
    ASSERT_TRUE(h.LoadSWFEx(Write(MovieBytes(c.movie))));
    EXPECT_EQ(h.FrameLeft(), c.movie.xmin);
    EXPECT_EQ(h.FrameRight(), c.movie.xmax);
    EXPECT_EQ(h.FrameTop(), c.movie.ymin);
    EXPECT_EQ(h.FrameBottom(), c.movie.ymax);
    EXPECT_EQ(h.FrameRate(), c.rate);
    EXPECT_EQ(h.TotalFrames(), c.movie.frames);
  }
}

// "ZWS" movies (LZMA after the twelfth byte) are read as the others are; one
// cut off in its LZMA data, or whose LZMA data is not LZMA, is no movie
// header but still a movie's signature.
TEST_F(SwfHeaderTest, ReadsLzmaCompressedHeaders) {
  // Both movies leave the compressed flag off, because the LZMA form is built from plain bytes.
  const std::vector<Movie> movies = {{13, 0, 11000, 0, 8000, 24 << 8, 120, false},
                                     {17, -200, 6400, -40, 4800, (29 << 8) | 0xF9, 1, false}};
  for (const Movie& movie : movies) {
    const std::string zws = testing::ZwsFromFws(MovieBytes(movie));
    ASSERT_EQ(zws.substr(0, 3), "ZWS");
    cSWFHeader h;
    ASSERT_TRUE(h.LoadSWFEx(Write(zws, "lzma.swf")));
    EXPECT_EQ(h.FrameLeft(), movie.xmin);
    EXPECT_EQ(h.FrameRight(), movie.xmax);
    EXPECT_EQ(h.FrameTop(), movie.ymin);
    EXPECT_EQ(h.FrameBottom(), movie.ymax);
    EXPECT_EQ(h.TotalFrames(), movie.frames);
    EXPECT_TRUE(HasSwfSignatureFile(Write(zws, "lzma.swf")));
  }
  const std::string zws = testing::ZwsFromFws(MovieBytes(movies[0]));
  // The LZMA data follows 12 bytes of header and 5 of properties, so 18 bytes leave a single byte
  // of it, too little to decode the rectangle.
  EXPECT_FALSE(ParseSwfHeader(std::string_view(zws).substr(0, 18)));
  std::string scrambled = zws;
  // Starting at 17 keeps the signature, the lengths and the LZMA properties, and spoils only the
  // compressed data.
  for (std::size_t i = 17; i < scrambled.size(); ++i) scrambled[i] = '\xFF';
  EXPECT_FALSE(ParseSwfHeader(scrambled));
  EXPECT_TRUE(HasSwfSignature(scrambled));
  EXPECT_FALSE(HasSwfSignature("GIF89a"));
  EXPECT_FALSE(HasSwfSignatureFile((dir_.path() / "missing.swf").string()));
}

TEST_F(SwfHeaderTest, LoadSwfLeavesTheFrameCount) {
  cSWFHeader h;
  // LoadSWFEx sets the frame count as well. The LoadSWF that follows replaces the rectangle and
  // the rate but not the count, so 42 stays although the second movie has 7 frames.
  ASSERT_TRUE(h.LoadSWFEx(Write(MovieBytes({5, 0, 100, 0, 100, 12 << 8, 42, false}), "a.swf")));
  ASSERT_TRUE(h.LoadSWF(Write(MovieBytes({5, 0, 11000, 0, 8000, 24 << 8, 7, true}), "b.swf")));
  EXPECT_EQ(h.FrameRight() / 20, 550);
  EXPECT_EQ(h.FrameBottom() / 20, 400);
  EXPECT_EQ(h.FrameRate(), 24);
  EXPECT_EQ(h.TotalFrames(), 42);
}

TEST_F(SwfHeaderTest, UnreadableFilesKeepEveryField) {
  cSWFHeader h;
  // The six values all differ, so a field that was changed or swapped by a failed load shows up.
  ASSERT_TRUE(h.LoadSWFEx(Write(MovieBytes({5, 20, 11000, 40, 8000, 12 << 8, 9, true}), "good.swf")));
  // Run after each failed load on the same object; a load must therefore decode the whole header
  // before it stores any field.
  auto unchanged = [&] {
    EXPECT_EQ(h.FrameLeft(), 20);
    EXPECT_EQ(h.FrameRight(), 11000);
    EXPECT_EQ(h.FrameTop(), 40);
    EXPECT_EQ(h.FrameBottom(), 8000);
    EXPECT_EQ(h.FrameRate(), 12);
    EXPECT_EQ(h.TotalFrames(), 9);
  };
  EXPECT_FALSE(h.LoadSWFEx((dir_.path() / "missing.swf").string()));
  unchanged();
  EXPECT_FALSE(h.LoadSWFEx(dir_.path().string()));
  unchanged();
  EXPECT_FALSE(h.LoadSWFEx(Write("GIF89a not a movie at all", "x.swf")));
  unchanged();
  EXPECT_FALSE(h.LoadSWFEx(Write("CWS\x05\x20\x00\x00\x00garbage-not-zlib", "bad.swf")));
  unchanged();
  EXPECT_FALSE(h.LoadSWFEx(Write("ZWS\x0D\x20\x00\x00\x00", "lzma.swf")));
  unchanged();
}

TEST_F(SwfHeaderTest, FifoAndDeviceAreRefusedAtOnce) {
  // A FIFO without a writer blocks a plain open for good.
  const fs::path fifo = dir_.path() / "pipe.swf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero opens at once but never reaches an end, so reading it whole would not finish.
  for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
    auto loaded = plx::testutil::FinishesWithin(5s, [path] { return cSWFHeader().LoadSWFEx(path); });
    // An empty result means that the time ran out; the value inside is what LoadSWFEx returned,
    // and it must be false.
    ASSERT_TRUE(loaded) << path << " hangs";
    EXPECT_FALSE(*loaded) << path;
  }
}

TEST_F(SwfHeaderTest, CutOffHeadersAreRefused) {
  // RECT of 9 bits per field: 5 + 36 bits = 6 bytes, then rate and count.
  std::string whole = MovieBytes({5, 20, 200, 40, 200, 12 << 8, 9, false});
  // The loop tries 0 to 17 bytes. The header is complete at 18: 8 fixed bytes, 6 of rectangle and
  // 4 of rate and count, so parsing needs nothing of the tags that follow.
  for (std::size_t len = 0; len < 8 + 6 + 4; ++len) {
    SCOPED_TRACE(len);
    EXPECT_FALSE(ParseSwfHeader(std::string_view(whole).substr(0, len)));
  }
  EXPECT_TRUE(ParseSwfHeader(std::string_view(whole).substr(0, 8 + 6 + 4)));
  std::string packed = MovieBytes({5, 20, 200, 40, 200, 12 << 8, 9, true});
  // Ten bytes hold the 8 fixed ones and zlib's own 2-byte header, so no compressed data is left to
  // decode.
  EXPECT_FALSE(ParseSwfHeader(std::string_view(packed).substr(0, 10)));
  EXPECT_TRUE(ParseSwfHeader(packed));
}

// The one check of a movie the author names (a logo in the Options dialog
// and on the publish, a quiz's movie): read as a movie, without blocking.
// A signature alone is no movie: what does not decode, is cut short or has a
// stage no player shows is refused with its reason.
TEST_F(SwfHeaderTest, AMovieIsWhatDecodesAsOne) {
  const fs::path fifo = dir_.path() / "pipe.swf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string plain = MovieBytes({});
  const std::string packed = MovieBytes({.compressed = true});
  const std::string zws = testing::ZwsFromFws(plain);
  std::string lying = plain;  // a plain movie whose header states 100 more bytes
  // Byte 4 is the lowest byte of the stated file length. Nothing is carried into the next byte, so
  // this adds 100 only while that byte is at most 155.
  lying[4] = static_cast<char>(lying[4] + 100);
  // A movie whose compressed body breaks off into other bytes halfway: its
  // header still decodes.
  std::string long_plain = plain.substr(0, plain.size() - 2);
  // The filler varies, so it stays long enough when compressed for a break halfway to fall well
  // behind the header.
  for (int i = 0; i < 4000; ++i) long_plain += static_cast<char>((i * 7919) >> 3);
  long_plain += std::string("\0\0", 2);
  const std::uint32_t length = static_cast<std::uint32_t>(long_plain.size());
  // The movie grew by 4000 bytes, so the stated length is written anew, low byte first; otherwise
  // it would no longer match the content.
  for (int i = 0; i < 4; ++i) long_plain[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  std::string broken = testing::CwsFromFws(long_plain);
  for (std::size_t i = broken.size() / 2; i < broken.size(); ++i) broken[i] = '\x55';
  // An empty why means that the movie is accepted; otherwise it is the start of the expected
  // reason. The stage limit is inclusive, so 8191 pixels wide and 20 twips, one pixel, high
  // passes. 0x3FFFFFFF twips divided by 20 gives the 53687091 pixels of the message. Cutting 6
  // bytes off the zlib movie takes its 4-byte checksum and the end of its data, while its header
  // still decodes.
  struct Case {
    std::string path, why;
  } cases[] = {
      {Write(plain, "plain.swf"), ""},
      {Write(packed, "packed.swf"), ""},
      {Write(zws, "lzma.swf"), ""},
      {Write(MovieBytes({.xmax = 8191 * 20, .ymax = 20}), "widest.swf"), ""},
      {Write("<html>a page</html>", "page.swf"), "it is not a Flash movie"},
      {Write("FW", "short.swf"), "it is not a Flash movie"},
      {Write("", "empty.swf"), "it is not a Flash movie"},
      {Write(std::string("FWS\x05\x06\x00", 6), "six.swf"),
       "it is not a Flash movie: its header does not decode"},
      {Write("CWS\x08\x40\x00\x00\x00garbage after the signature", "garbage.swf"),
       "it is not a Flash movie: its header does not decode"},
      {Write("ZWS\x0d", "lzma-short.swf"), "it is not a Flash movie: its header does not decode"},
      {Write(MovieBytes({.xmax = 0x3FFFFFFF, .compressed = true}), "miles.swf"),
       "its stage of 53687091 x 400 pixels is not 1 to 8191 pixels a side"},
      {Write(MovieBytes({.xmax = 0, .ymax = 0}), "point.swf"), "its stage of 0 x 0 pixels"},
      {Write(lying, "lying.swf"), "it is not a Flash movie: it is cut short"},
      {Write(packed.substr(0, packed.size() - 6), "cut.swf"),
       "it is not a Flash movie: its compressed body is cut short"},
      {Write(testing::CwsFromFws(long_plain), "long.swf"), ""},
      {Write(broken, "bad-body.swf"), "it is not a Flash movie: its compressed body"},
      {(dir_.path() / "missing.swf").string(), "it is not a file"},
      {dir_.path().string(), "it is not a file"},
      {fifo.string(), "it is not a file"},
  };
  for (const Case& c : cases) {
    auto why = plx::testutil::FinishesWithin(5s, [&c] { return FlashMovieRefusal(c.path); });
    ASSERT_TRUE(why) << c.path << " hangs";
    EXPECT_EQ(why->substr(0, c.why.size()), c.why) << c.path << ": " << *why;
    // The prefix comparison holds for any reason when why is empty, so this line is what proves
    // that a good movie got no reason at all.
    EXPECT_EQ(why->empty(), c.why.empty()) << c.path << ": " << *why;
  }
  // The signature alone still tells a movie file from other files.
  EXPECT_TRUE(HasSwfSignatureFile(Write("ZWS\x0d", "lzma-short.swf")));
  // This call has no time limit around it, so a signature check that waited on the FIFO would hang
  // the test.
  EXPECT_FALSE(HasSwfSignatureFile(fifo.string()));
}

}  // namespace
}  // namespace tsy
