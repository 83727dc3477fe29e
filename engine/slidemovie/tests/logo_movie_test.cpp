// The logo movie: its numbers at 96 and 120 pixels per inch, the size tags,
// the stored copy for a missing logo, and failures.
#include "engine/slidemovie/logo_movie.h"

#include <gtest/gtest.h>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "engine/support/system_routines.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "platform/ppt/tags.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

// Fills all four RGBA bytes of each pixel with 200; the tests depend on the pixel size, not on the
// colour. The path ends up holding a real PNG that the logo code can measure.
void WritePicture(const fs::path& path, int width, int height) {
  ppt::Image image{width, height,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 200)};
  ASSERT_TRUE(plx::WriteFileAtomic(path, ppt::EncodePng(image)));
}

// The members are built in the order written: p needs world.app, and the two paths need world's
// folders, which LoopWorld's constructor sets up through BeginStaging. Moving world below them
// would read it before it exists.
class LogoMovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Use(p);
    WritePicture(logo, 100, 50);
  }
  // The pixels per inch outlive a test, so they go back to 96 here even when a test stops early at
  // a failed ASSERT; otherwise the next test would compute with 120.
  void TearDown() override { SetScreenPixelsPerInch(96, 96); }

  // The tests that compare logged calls need no real movie, so forward is off.
  // WrittenMovieAndABrokenLogo puts in a writer with forwarding on for the file it reads back.
  LoopWorld world{LoopWorld::Options{.forward = false}};
  ppt::PresentationPtr p = ppt::PresentationBuilder(*world.app).Slide().Build();
  fs::path logo = world.dir.path() / "logo.png";
  fs::path movie = world.state.stagingFolder / "player" / "logopanel.swf";
};

TEST_F(LogoMovieTest, NumbersAtTheScreensPixelsPerInch) {
  struct Case {
    double ppi;
    std::vector<std::string> calls;
    std::string width, height;
  };
  // The size handed in is in twips, 1440 to the inch, so pixels are twips * ppi / 1440: 1500 gives
  // 100 at 96 and 125 at 120. The height 750 gives 62.5 at 120; the tag keeps the fraction while
  // the graphic call gets 62, a half rounded to the even number. The movie height at 96 follows
  // the same rounding: 750 * 1.33 = 997.5 becomes 998.
  const Case cases[] = {
      {96,
       {"OpenSwf(logopanel.swf, 1995, 998, 30, 1)", "SetJpegQualityFactor(100)",
        "BeginSprite(BG, 0, 0, 1500, 750, 1, 0)",
        "AddGraphic(Thumbnail, logo.png, 0, 0, 1, 100, 50, 1)", "EndSprite()",
        "Animate(BG, 1, 0, 0, 0, 1, 1)", "CloseSwf()"},
       "100",
       "50"},
      {120,
       {"OpenSwf(logopanel.swf, 2494, 1247, 30, 1)", "SetJpegQualityFactor(100)",
        "BeginSprite(BG, 0, 0, 1500, 750, 1, 0)",
        "AddGraphic(Thumbnail, logo.png, 0, 0, 1, 125, 62, 1)", "EndSprite()",
        "Animate(BG, 1, 0, 0, 0, 1, 1)", "CloseSwf()"},
       "125",
       "62.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ppi);
    // The whole log is compared, so the calls of the case before must be gone.
    world.log->calls.clear();
    SetScreenPixelsPerInch(c.ppi, c.ppi);
    CreateLogoSWF(world.state, *p, logo, {1500, 750});
    EXPECT_EQ(world.log->calls, c.calls);
    EXPECT_EQ(ppt::GetTag(*p, "PlayerLogoWidth"), c.width);
    EXPECT_EQ(ppt::GetTag(*p, "PlayerLogoHeight"), c.height);
  }
  EXPECT_TRUE(world.state.failures.empty());
  // The minor bar and its caption must be back at their idle state once the logo is done.
  EXPECT_EQ(world.progress.Value("prgMinor"), 0);
  EXPECT_EQ(world.progress.Text("lblMinor"), "");
}

// The reverse of the pixel calculation: twips are pixels * 1440 / ppi, so 100 pixels are 1500
// twips at 96 and 1200 at 120. A file that is no picture, an empty one and a missing one all give
// no size instead of a zero size.
TEST_F(LogoMovieTest, SizeInTwipsFollowsTheScreen) {
  auto size = LogoSizeTwips(logo);
  ASSERT_TRUE(size);
  EXPECT_EQ(size->width, 1500);
  EXPECT_EQ(size->height, 750);
  SetScreenPixelsPerInch(120, 120);
  size = LogoSizeTwips(logo);
  EXPECT_EQ(size->width, 1200);
  ASSERT_TRUE(plx::WriteFileAtomic(logo, "not a picture"));
  EXPECT_FALSE(LogoSizeTwips(logo));
  ASSERT_TRUE(plx::WriteFileAtomic(logo, ""));
  EXPECT_FALSE(LogoSizeTwips(logo));
  EXPECT_FALSE(LogoSizeTwips(world.dir.path() / "missing.png"));
}

TEST_F(LogoMovieTest, WrittenMovieAndABrokenLogo) {
  ScopedRecordingWriter real(world.log, true);
  CreateLogoSWF(world.state, *p, logo, {1500, 750});
  ASSERT_TRUE(fs::is_regular_file(movie));
  // Kept from the good run, so the comparison below proves that the second run replaced the movie
  // and did not just leave the first one in place.
  const auto written = plx::ReadFileBytes(movie);

  // A logo that is no picture: the movie holds the empty panel, traced.
  ASSERT_TRUE(plx::WriteFileAtomic(logo, "not a picture"));
  CreateLogoSWF(world.state, *p, logo, {1500, 750});
  EXPECT_TRUE(fs::is_regular_file(movie));
  EXPECT_NE(plx::ReadFileBytes(movie), written);
  bool traced = false;
  for (const std::string& t : world.traces->lines())
    traced = traced || t.starts_with("CreateLogoSWF: the logo picture was left out - ");
  EXPECT_TRUE(traced);
  // A broken logo is traced but does not count as a failed movie, unlike a missing logo without a
  // stored copy.
  EXPECT_TRUE(world.state.failures.empty());
}

TEST_F(LogoMovieTest, MissingLogoTakesTheStoredMovie) {
  // LoopWorld::Use names the presentation deck.pptx in this folder, so the stored copy lies in the
  // folder "deck" beside it.
  const fs::path stored = world.dir.path() / "deck" / "objects" / "logos" / "logopanel.swf";
  fs::remove(logo);
  CreateLogoSWF(world.state, *p, logo, {1500, 750});
  EXPECT_FALSE(fs::exists(movie));
  ASSERT_EQ(world.state.failures.size(), 1u);
  EXPECT_EQ(world.state.failures[0].movie, "logopanel.swf");

  // The second run finds the stored movie and takes it byte for byte, without a single writer
  // call. The failure count stays at 1 because that entry is from the first run.
  fs::create_directories(stored.parent_path());
  ASSERT_TRUE(plx::WriteFileAtomic(stored, "FWS stored"));
  CreateLogoSWF(world.state, *p, logo, {1500, 750});
  EXPECT_EQ(plx::ReadFileBytes(movie), "FWS stored");
  EXPECT_TRUE(world.log->calls.empty());
  EXPECT_EQ(world.state.failures.size(), 1u);
}

TEST_F(LogoMovieTest, WriterThatCannotBeCreated) {
  // The last argument makes creating the writer fail. The user is told once, the movie is listed
  // as failed, and the size tags stay unset.
  ScopedRecordingWriter missing(world.log, false, true);
  CreateLogoSWF(world.state, *p, logo, {1500, 750});
  ASSERT_EQ(world.prompter.Questions().size(), 1u);
  EXPECT_EQ(
      world.prompter.Questions()[0].text,
      "Error: Unable to initialize Tessaly Publish Engine while publishing logo information.");
  std::vector<std::string> captions;
  // Other controls report to the same event list, so the captions are picked out before their
  // order is compared. The last one is blank: the label is cleared on the failure path too.
  for (const std::string& e : world.progress.Events())
    if (e.starts_with("lblMinor")) captions.push_back(e);
  const std::vector<std::string> expected = {"lblMinor: Processing logo...",
                                             "lblMinor: Processing logo complete.", "lblMinor: "};
  EXPECT_EQ(captions, expected);
  EXPECT_EQ(ppt::GetTag(*p, "PlayerLogoWidth"), "");
  EXPECT_EQ(world.state.failures.size(), 1u);
}

}  // namespace
}  // namespace tsy::testing
