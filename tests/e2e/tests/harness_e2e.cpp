// The harness itself: one small hand-made movie that traces, calls fscommand
// and asks for a snap, and a path that does not exist.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as SWF stores its integers.
void U16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}

// Writes the long tag header whatever the body size: the low six bits are all ones and a 32-bit
// length follows. Code 12 gives 0x033F, stored as 3F 03.
void Tag(Bytes& out, unsigned code, const Bytes& body) {
  U16(out, code << 6 | 0x3F);
  const auto n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out.push_back((n >> (8 * i)) & 0xFF);
  out.insert(out.end(), body.begin(), body.end());
}

void Text(Bytes& b, const std::string& s) {
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
}

// trace("hello harness"); fscommand("ping", "a\tb"); stop(); fscommand("snap", "first");
Bytes Actions() {
  Bytes a;
  // The leading 0 is the push value type for a NUL-terminated string.
  Bytes push{0x00};
  Text(push, "hello harness");
  a.push_back(0x96);
  // Actions with codes from 0x80 up carry a 16-bit payload length; trace and stop lie below that
  // and are single bytes.
  U16(a, static_cast<unsigned>(push.size()));
  a.insert(a.end(), push.begin(), push.end());
  a.push_back(0x26);  // trace
  // fscommand has no action code of its own here: it is a GetURL whose address starts with
  // "FSCommand:" and whose target string carries the argument.
  auto geturl = [&a](const std::string& url, const std::string& target) {
    Bytes d;
    Text(d, url);
    Text(d, target);
    a.push_back(0x83);
    U16(a, static_cast<unsigned>(d.size()));
    a.insert(a.end(), d.begin(), d.end());
  };
  geturl("FSCommand:ping", "a\tb");
  a.push_back(0x07);  // stop
  geturl("FSCommand:snap", "first");
  // A zero byte ends the action list.
  a.push_back(0x00);
  return a;
}

// A 200 x 100 pixel movie of one frame holding the actions above.
std::string WriteMovie() {
  Bytes body;
  // RECT (0, 4000, 0, 2000) in 13-bit fields, frame rate 12, one frame.
  const Bytes rect{0x68, 0x00, 0x1F, 0x40, 0x00, 0x03, 0xE8, 0x00};
  // 5 + 4 * 13 = 57 bits, padded to 8 bytes, so the frame rate starts on a byte boundary.
  body.insert(body.end(), rect.begin(), rect.end());
  // The rate is 8.8 fixed point, so the whole frames sit in the high byte.
  U16(body, 12 << 8);
  U16(body, 1);
  Tag(body, 12, Actions());
  U16(body, 1 << 6);  // ShowFrame
  U16(body, 0);       // End
  Bytes file{'F', 'W', 'S', 5};
  // The stored length counts the whole file, including the 4 bytes of signature and version and
  // the 4 of the length itself.
  const auto len = static_cast<uint32_t>(body.size() + 8);
  for (int i = 0; i < 4; ++i) file.push_back((len >> (8 * i)) & 0xFF);
  file.insert(file.end(), body.begin(), body.end());
  const std::string path = e2e::ScratchDir() + "/harness.swf";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // its path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));
  return path;
}

// Both movies run once for the suite. SetUp decides by why_ alone, which the availability check
// fills with the reason to skip.
class Harness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    // The tests read results by position: 0 is the written movie, 1 the path that does not exist.
    results_ = e2e::Run({{WriteMovie(), 1.0, {0.3}, {}}, {"/nonexistent/movie.swf", 0.2, {}, {}}});
  }
  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << why_;
  }
  static inline std::string why_;
  static inline std::vector<e2e::Result> results_;
};

}  // namespace

TEST_F(Harness, TracesFsCommandsAndSnaps) {
  ASSERT_EQ(results_.size(), 2u);
  const auto& r = results_[0];
  ASSERT_TRUE(r.loaded) << r.error;
  // Compares the whole list, so a frame script that ran twice would fail here.
  EXPECT_EQ(r.traces, std::vector<std::string>{"hello harness"});
  ASSERT_EQ(r.fscommands.size(), 2u);
  EXPECT_EQ(r.fscommands[0], (std::pair<std::string, std::string>{"ping", "a\tb"}));
  EXPECT_EQ(r.fscommands[1].first, "snap");
  ASSERT_EQ(r.snaps.count("first"), 1u);
  EXPECT_TRUE(std::filesystem::exists(r.snaps.at("first")));
  EXPECT_TRUE(r.log.empty()) << r.log.front();
}

TEST_F(Harness, ScreenshotsAreStageSized) {
  const auto& r = results_[0];
  ASSERT_EQ(r.screenshots.size(), 1u);
  // The movie draws nothing and sets no background, so the last pixel of the 200 x 100 stage
  // should be plain white.
  const auto white = e2e::PixelAt(r.screenshots[0], 199, 99);
  EXPECT_TRUE(e2e::Near(white, {255, 255, 255, 255})) << int(white.r) << "," << int(white.g);
  EXPECT_EQ(e2e::PixelAt(r.screenshots[0], 200, 100).a, 0);  // outside the stage
}

TEST_F(Harness, MissingMovieIsAnError) {
  EXPECT_FALSE(results_[1].loaded);
  EXPECT_NE(results_[1].error.find("no such file"), std::string::npos) << results_[1].error;
}
