// The publish's small movies in a real player: a master movie shows the
// master's solid or gradient background and its drawn shape, the logo and
// photo movies show their pictures, and the player reports no problem.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/slidemovie/logo_movie.h"
#include "engine/slidemovie/master_movie.h"
#include "engine/slidemovie/presenters.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/support/folders.h"
#include "platform/base/textfile.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "tests/e2e/harness.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

const std::int32_t kBlue = ppt::RGB(0, 0, 255), kRed = ppt::RGB(255, 0, 0);
const std::int32_t kGreen = ppt::RGB(0, 200, 0), kBlack = ppt::RGB(0, 0, 0);

void WritePicture(const fs::path& path, int width, int height, e2e::Rgba colour) {
  ppt::Image image{width, height, {}};
  for (int i = 0; i < width * height; ++i)
    image.rgba.insert(image.rgba.end(), {colour.r, colour.g, colour.b, 255});
  ASSERT_TRUE(plx::WriteFileAtomic(path, ppt::EncodePng(image)));
}

e2e::Rgba Colour(std::int32_t rgb) {
  return {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
          static_cast<uint8_t>((rgb >> 16) & 0xFF), 255};
}

class PublishMoviesPlayerTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    world_ = std::make_unique<LoopWorld>();
    LoopWorld& w = *world_;

    // One design: a blue slide master with a red rectangle, and a title
    // master whose background runs from green at the top to black.
    auto p = ppt::PresentationBuilder(*w.app).Slide().Build();
    w.Use(p);
    auto design = p->Designs(1);
    design->SlideMaster()->Background().ForeColor.RGB = kBlue;
    auto shape = design->SlideMaster()->Shapes().AddShape(ppt::msoShapeRectangle, 72, 72, 144, 72);
    shape->Fill().ForeColor.RGB = kRed;
    shape->Line().Visible = false;
    auto title = design->AddTitleMaster();
    title->Background().Type = ppt::msoFillGradient;
    title->Background().GradientStyle = ppt::msoGradientHorizontal;
    title->Background().ForeColor.RGB = kGreen;
    title->Background().BackColor.RGB = kBlack;
    CreateMasterSWF(w.state, *p, ImageQualitySettings{}, w.sprites);

    const fs::path logo = w.dir.path() / "logo.png";
    WritePicture(logo, 100, 50, {255, 128, 0, 255});
    CreateLogoSWF(w.state, *p, logo, {1500, 750});

    const fs::path card = w.dir.path() / "library" / "card";
    fs::create_directories(card);
    WritePicture(card / "photo.png", 200, 100, {0, 128, 128, 255});
    ASSERT_TRUE(plx::WriteTextFile(card / "PresenterInfo.xml",
                                   "<GUID>{G}</GUID>\r\n<Filename>photo.png</Filename>\r\n",
                                   plx::TextEncoding::Ansi));
    PresenterLibrary presenters(w.dir.path() / "deck");
    presenters.LoadPresenters(w.dir.path() / "library");
    presenters.PublishPresenterInfo(w.state, "{G}");
    ASSERT_TRUE(w.state.failures.empty()) << w.state.failures.front().movie;

    std::vector<e2e::Movie> movies;
    const fs::path swf = GetSWFPath();
    for (const fs::path& movie :
         {swf / "bgsm1.swf", swf / "bgtm1.swf", w.state.stagingFolder / "player" / "logopanel.swf",
          swf / "{G}.swf"}) {
      e2e::Movie m;
      m.swfPath = movie.string();
      m.runSeconds = 1.5;
      m.screenshotsAt = {1.0};
      movies.push_back(m);
    }
    results_ = e2e::Run(movies);
  }
  static void TearDownTestSuite() { world_.reset(); }

 protected:
  void SetUp() override {
    if (!why_.empty()) GTEST_SKIP() << why_;
  }
  static e2e::Rgba At(int movie, int x, int y) {
    const e2e::Result& r = results_.at(movie);
    EXPECT_TRUE(r.loaded) << r.error;
    // The movies are compressed version 5 movies, as the player shell
    // expects; Ruffle's note that compression came with version 6 is the one
    // remark allowed.
    for (const std::string& line : r.log)
      if (line.find("zlib compressed SWF is version 5") == std::string::npos) ADD_FAILURE() << line;
    if (r.screenshots.empty()) return {};
    return e2e::PixelAt(r.screenshots.front(), x, y);
  }

  static std::string why_;
  static std::unique_ptr<LoopWorld> world_;
  static std::vector<e2e::Result> results_;
};

std::string PublishMoviesPlayerTest::why_;
std::unique_ptr<LoopWorld> PublishMoviesPlayerTest::world_;
std::vector<e2e::Result> PublishMoviesPlayerTest::results_;

// Stage pixels are 0.8 of a point: the slide is 576 x 432 pixels.
TEST_F(PublishMoviesPlayerTest, SlideMasterMovieShowsItsBackgroundAndShape) {
  for (auto [x, y] : {std::pair{10, 10}, {500, 300}, {288, 400}})
    EXPECT_TRUE(e2e::Near(At(0, x, y), Colour(kBlue), 12)) << x << ", " << y;
  EXPECT_TRUE(e2e::Near(At(0, 115, 86), Colour(kRed), 12));  // the master's rectangle
}

TEST_F(PublishMoviesPlayerTest, TitleMasterMovieShowsItsGradient) {
  const e2e::Rgba top = At(1, 288, 3), middle = At(1, 288, 216), bottom = At(1, 288, 428);
  EXPECT_TRUE(e2e::Near(top, Colour(kGreen), 12)) << int(top.g);
  EXPECT_TRUE(e2e::Near(middle, {0, 100, 0, 255}, 12)) << int(middle.g);
  EXPECT_TRUE(e2e::Near(bottom, Colour(kBlack), 12)) << int(bottom.g);
  EXPECT_TRUE(e2e::Near(At(1, 115, 86), At(1, 400, 86), 8));  // no slide-master shape here
}

TEST_F(PublishMoviesPlayerTest, LogoMovieShowsTheLogo) {
  // 100 x 50 pixels on a stage of 99.75 x 49.9.
  for (auto [x, y] : {std::pair{2, 2}, {50, 25}, {97, 47}})
    EXPECT_TRUE(e2e::Near(At(2, x, y), {255, 128, 0, 255}, 8)) << x << ", " << y;
}

TEST_F(PublishMoviesPlayerTest, PhotoMovieShowsThePhoto) {
  // 72 x 36 pixels around the photo sprite at (21.95, 25.55).
  EXPECT_TRUE(e2e::Near(At(3, 22, 26), {0, 128, 128, 255}, 8));
  EXPECT_TRUE(e2e::Near(At(3, 22, 40), {0, 128, 128, 255}, 8));
  EXPECT_TRUE(e2e::Near(At(3, 22, 5), {255, 255, 255, 255}, 8));  // above it: the player's white
}

}  // namespace
}  // namespace tsy::testing
