// Stand-in movies as written: version 8, the file attributes first, labels and
// scripts where the frames put them, and the refusals. That they play and
// answer their callbacks is shown by the Flash view's test, in a player.
#include "swfwriter/standin/standin_movie.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/swf/swf_reader.h"

namespace {

namespace fs = std::filesystem;

class StandInMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("standin-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(StandInMovieTest, WritesVersion8WithLabelsAndScripts) {
  rendivex::StandInMovie movie{.width = 365, .height = 121, .frameRate = 12};
  movie.frames = {{"", rendivex::StandInCallbacksScript()}, {"Ready", "stop();"}, {"", ""}};
  const fs::path file = dir_ / "m.swf";
  ASSERT_TRUE(rendivex::WriteStandInMovie(file, movie));

  const swftest::Movie m = swftest::ParseFile(file);
  EXPECT_EQ(m.signature, "FWS");
  EXPECT_EQ(m.version, 8);
  // The movie takes its stage in pixels, while an SWF rectangle counts twips, 20 to the pixel: 365
  // pixels become 7300 and 121 become 2420.
  EXPECT_EQ(m.xmax, 365 * 20);
  EXPECT_EQ(m.ymax, 121 * 20);
  EXPECT_EQ(m.frameCount, 3);
  ASSERT_FALSE(m.tags.empty());
  EXPECT_EQ(m.tags[0].code, 69) << "the file attributes come first in a version 8 movie";
  EXPECT_EQ(swftest::U32(m.tags[0].body, 0), 0u) << "no network access";

  // Frame by frame: what stands before each ShowFrame.
  std::vector<std::string> frames(1);
  for (const swftest::Tag& t : m.tags) {
    // ShowFrame closes the current entry and opens the next one, so three frames leave four
    // entries; the last holds what follows the third ShowFrame. A label's body ends in a zero
    // byte, which is cut off before comparing.
    if (t.code == swftest::kShowFrame)
      frames.emplace_back();
    else if (t.code == 43)
      frames.back() += "label:" + std::string(t.body.begin(), t.body.end() - 1) + " ";
    else if (t.code == swftest::kDoAction)
      frames.back() += "actions ";
  }
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[0], "actions ");
  EXPECT_EQ(frames[1], "label:Ready actions ");
  EXPECT_EQ(frames[2], "");
  EXPECT_EQ(m.tags.back().code, swftest::kEnd);
}

TEST_F(StandInMovieTest, CallbackNamesAreInTheMovieAsUtf8) {
  rendivex::StandInMovie movie{.width = 10, .height = 10};
  movie.frames = {{"Grüße", rendivex::StandInCallbacksScript()}};
  const fs::path file = dir_ / "m.swf";
  ASSERT_TRUE(rendivex::WriteStandInMovie(file, movie));
  const swftest::Bytes bytes = swftest::ReadFile(file);
  const std::string text(bytes.begin(), bytes.end());
  // Searching the raw bytes works because the movie is written uncompressed; in a compressed one
  // these names could not be found.
  for (const char* name : {"plxSetVariable", "plxGetVariable", "plxCallLabel", "Grüße"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(StandInMovieTest, RefusesWhatCannotBeAMovie) {
  const fs::path file = dir_ / "bad.swf";
  struct Case {
    const char* what;
    rendivex::StandInMovie movie;
  };
  const Case cases[] = {
      {"no frame", {.width = 10, .height = 10}},
      {"no stage", {.width = 0, .height = 10, .frames = {{"", ""}}}},
      {"stage too large", {.width = 9000, .height = 10, .frames = {{"", ""}}}},
      {"frame rate", {.width = 10, .height = 10, .frameRate = 0, .frames = {{"", ""}}}},
      {"script", {.width = 10, .height = 10, .frames = {{"", "if ("}}}},
  };
  // The cases share one path, so a file left behind by a refused movie would fail this case and
  // those after it.
  for (const Case& c : cases) {
    const plx::Status s = rendivex::WriteStandInMovie(file, c.movie);
    EXPECT_FALSE(s) << c.what;
    EXPECT_FALSE(s.Reason().empty()) << c.what;
    EXPECT_FALSE(fs::exists(file)) << c.what;
  }
  // This movie is fine in itself; the write fails because its folder was never made.
  rendivex::StandInMovie unwritable{.width = 10, .height = 10, .frames = {{"", ""}}};
  EXPECT_FALSE(rendivex::WriteStandInMovie(dir_ / "missing" / "m.swf", unwritable));
}

}  // namespace
