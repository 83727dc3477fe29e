// Shape sprites in a real player: a slide's shapes built into a movie (each
// top-level sprite placed by a hold record, as the animation pass would) show
// where the presentation model's own picture of the slide, at the stage's
// pixel size, draws them; a reference with the shapes moved by 2 points does
// not pass. Clicking shapes calls the player shell's functions with their
// arguments; a click beside them calls nothing. The 97/2000 builder's movie
// looks the same. The same slide published by the slide movie loop, and the
// sample presentation, play inside host movies as the player loads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/sprites/tests/sprite_doubles.h"
#include "engine/sprites/text_bookkeeping.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using sprite_tests::World;

constexpr int kStageWidth = 576, kStageHeight = 432;  // 720 x 540 points at 16 units / 20

// The player shell's functions, as stubs that report their arguments.
constexpr const char* kShell =
    "function report(name, a) { fscommand(\"call\", name + \"(\" + a.join(\",\") + \")\"); }\n"
    "_root.pptHyperGotoNextSlide = function () { report(\"next\", arguments); };\n"
    "_root.pptHyperGotoSlide = function () { report(\"slide\", arguments); };\n"
    "_root.pptHyperUrl = function () { report(\"url\", arguments); };\n"
    "_root.pptHyperMediaObject = function () { report(\"media\", arguments); };\n";

// The slide: shapes of every kind the builders place differently, moved by
// d points right and down, on slide 1 of p; slide 2 (id 257) is the jump's
// target.
void FillSlide(ppt::Presentation& p, double d = 0) {
  if (p.Slides().Count() < 2) p.Slides().Add(2, ppt::ppLayoutBlank);
  ppt::Slide& slide = *p.Slides()(1);
  auto& shapes = slide.Shapes();

  auto box = shapes.AddShape(ppt::msoShapeRectangle, 60 + d, 60 + d, 160, 90);
  box->Fill().ForeColor.RGB = ppt::RGB(220, 30, 30);
  box->Line().ForeColor.RGB = ppt::RGB(20, 20, 160);
  box->Line().Weight = 4;
  box->Shadow().Visible = true;
  box->Shadow().OffsetX = 8;
  box->Shadow().OffsetY = 8;
  box->Shadow().ForeColor.RGB = ppt::RGB(90, 90, 90);
  box->ActionSettings(ppt::ppMouseClick).Action = ppt::ppActionNextSlide;

  auto triangle = shapes.AddShape(ppt::msoShapeRightTriangle, 300 + d, 70 + d, 140, 90);
  triangle->Fill().ForeColor.RGB = ppt::RGB(30, 170, 60);
  triangle->Line().Visible = false;
  triangle->SetRotation(30);
  triangle->Flip(0);
  ppt::ActionSetting jump;
  jump.Action = ppt::ppActionHyperlink;
  jump.Hyperlink.SubAddress = "257,9,Second";
  triangle->ActionSettings(ppt::ppMouseClick) = jump;

  auto a = shapes.AddShape(ppt::msoShapeRectangle, 500 + d, 60 + d, 80, 60);
  a->Fill().ForeColor.RGB = ppt::RGB(230, 200, 20);
  a->Line().Visible = false;
  auto t = shapes.AddTextbox(ppt::msoTextOrientationHorizontal, 590 + d, 60 + d, 80, 30);
  t->TextFrame()->TextRange().SetText("Group");
  t->Fill().Visible = true;
  t->Fill().ForeColor.RGB = ppt::RGB(200, 40, 200);
  auto group = ppt::ShapeRange({a, t}).Group();
  group->SetRotation(20);

  auto table = shapes.AddTable(2, 2, 60 + d, 260 + d, 220, 100);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c)
      table->Table().Cell(r, c)->Fill().ForeColor.RGB = ppt::RGB(40 + 80 * r, 60 * c, 200);

  auto link = shapes.AddShape(ppt::msoShapeOval, 360 + d, 260 + d, 160, 100);
  link->Fill().ForeColor.RGB = ppt::RGB(20, 180, 200);
  link->Line().Visible = false;
  ppt::ActionSetting url;
  url.Action = ppt::ppActionHyperlink;
  url.Hyperlink.Address = "http://x.test/a\"b";
  link->ActionSettings(ppt::ppMouseClick) = url;

  auto web = shapes.AddShape(ppt::msoShapeRectangle, 580 + d, 260 + d, 90, 90);
  web->Fill().ForeColor.RGB = ppt::RGB(120, 60, 20);
  web->Line().Visible = false;
  web->Tags().Add("WOURL", "http://x.test/w");

  ppt::Image picture{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 0)};
  for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
    picture.rgba[i] = 250;
    picture.rgba[i + 1] = 140;
    picture.rgba[i + 2] = 0;
    picture.rgba[i + 3] = 255;
  }
  shapes.AddPicture(picture, 80 + d, 400 + d, 200, 100);
}

// A publish through the slide movie loop with the sprite builders (the
// text's bookkeeping); answers the publish's swf folder.
fs::path PublishThroughLoop(const ppt::PresentationPtr& deck, testing::LoopWorld& w) {
  TextBookkeeping text;
  SpriteBuilders builders(text, w.core);
  w.Use(deck);
  w.progress.SetMax("prgOverAll", 2 * deck->Slides().Count() + 20);
  CreateSWF(w.state, {w.core, builders, w.text, w.effects, w.exporter}, {});
  for (const auto& failure : w.state.failures) ADD_FAILURE() << failure.movie << ": " << failure.reason;
  return w.state.SWFPath;
}

// A host movie that shows the slide movie's frame 1, asks for a snap, and
// says "done" well after it; the player shell's functions report their calls.
e2e::HostMovie HostOf(const std::string& slide) {
  e2e::HostMovie host;
  host.slideFile = slide;
  host.width = 11520;
  host.height = 8640;
  host.scripts = {{0, kShell},
                  {1, "if (slot.Tessaly_SlideVersion == \"4.1\") { gotoAndPlay(4); }"},
                  {2, "gotoAndPlay(2);"},
                  {3, "slot.gotoAndStop(2); fscommand(\"snap\", \"shapes\");"},
                  {90, "fscommand(\"done\", \"\");"}};
  return host;
}

fs::path SampleDeck() {
  const char* source = std::getenv("PLX_SOURCE_DIR");
  return fs::path(source && *source ? source : ".") / "samples" / "sample.pptx";
}

// The movie of slide 1: the shapes' sprites, each placed by a hold record.
std::string WriteMovie(const std::string& version, const std::string& name) {
  World w(version, true);
  FillSlide(*w.presentation);
  const std::string path = e2e::ScratchDir() + "/" + name + ".swf";
  w.writer->OpenSwf(path, 11520, 8640, 12, 0);
  w.writer->AddTimelineScript(0, kShell);
  w.BuildSlide();
  for (const SpriteRecord& r : w.state.SpriteTable) w.writer->Animate(r.name, 1, 0, 0, 0, 1, 1);
  // The snap in frame 1; "done" well after it, so that the snap is taken.
  w.writer->AddTimelineScript(1, "fscommand(\"snap\", \"shapes\");");
  w.writer->AddTimelineScript(12, "stop();\nfscommand(\"done\", \"\");");
  w.writer->CloseSwf();
  std::string error;
  w.writer->GetLastError(&error);
  EXPECT_EQ(error, "") << name;
  return path;
}

// The model's picture of slide 1 at the stage's size, shapes moved by d
// points right and down.
std::string Reference(double d, const std::string& name) {
  World w;
  FillSlide(*w.presentation, d);
  const std::string path = e2e::ScratchDir() + "/" + name + ".png";
  w.presentation->Slides()(1)->Export(path, "PNG", kStageWidth, kStageHeight);
  return path;
}

const std::uint8_t* Pixel(const ppt::Image& image, int x, int y) {
  static const std::uint8_t kOutside[4] = {0, 0, 0, 0};
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kOutside;
  return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

bool Painted(const std::uint8_t* p) { return p[0] < 200 || p[1] < 200 || p[2] < 200; }

bool Close(const std::uint8_t* p, const std::uint8_t* q, int tolerance) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(p[c] - q[c]) > tolerance) return false;
  return true;
}

// Where a picture paints within an area: the centre of its painted pixels
// and how many there are.
struct Region {
  double x = 0, y = 0;
  int count = 0;
};

struct Area {
  const char* what;
  int x0, y0, x1, y1;  // stage pixels
  int insideX, insideY;
};

Region PaintedRegion(const ppt::Image& image, const Area& a) {
  Region r;
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x)
      if (Painted(Pixel(image, x, y))) {
        r.x += x;
        r.y += y;
        ++r.count;
      }
  if (r.count) {
    r.x /= r.count;
    r.y /= r.count;
  }
  return r;
}

// How a movie's picture paints an area against a reference: the offset of
// the centre of its painted pixels (stage pixels) and the share by which the
// number of painted pixels differs.
struct Offset {
  double x = 0, y = 0, count = 0;
};
Offset Apart(const ppt::Image& movie, const ppt::Image& reference, const Area& area) {
  const Region m = PaintedRegion(movie, area), r = PaintedRegion(reference, area);
  return {m.x - r.x, m.y - r.y, std::abs(m.count - r.count) / std::max(1.0, 1.0 * r.count)};
}

// Each shape's neighbourhood (points × 0.8, with a margin).
const Area kAreas[] = {
    {"outline and shadow", 40, 40, 190, 135, 112, 84},
    {"turned, flipped triangle", 225, 30, 370, 160, 306, 112},
    {"group taken apart", 390, 20, 550, 130, 434, 60},
    {"table", 40, 200, 235, 295, 92, 228},
    {"oval", 280, 200, 425, 295, 352, 248},
    {"web object", 455, 200, 545, 290, 500, 244},
    {"picture", 55, 310, 235, 405, 144, 360},
};

class SpritesInPlayer : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    movie_ = WriteMovie("10.0", "later");
    legacy_ = WriteMovie("9.0", "legacy");
    reference_ = Reference(0, "reference");
    moved_ = Reference(-2, "moved");
    auto snap = [](const std::string& path) {
      e2e::Movie m;
      m.swfPath = path;
      m.runSeconds = 20;
      m.finishOn = "done";
      return m;
    };
    // The box, the triangle, the oval, the web object, then beside them.
    auto clicking = [](const std::string& path, double from) {
      e2e::Movie m;
      m.swfPath = path;
      m.runSeconds = from + 4;
      for (const auto& [x, y] : std::vector<std::pair<int, int>>{
               {112, 84}, {306, 112}, {352, 248}, {500, 244}, {20, 420}, {260, 180}})
        m.clicks.push_back({from + 0.4 * static_cast<double>(m.clicks.size()), x, y});
      return m;
    };
    std::vector<e2e::Movie> movies = {snap(movie_), snap(legacy_), clicking(movie_, 2.0)};
    testing::LoopWorld::Options keep;
    keep.keepStaging = true;  // the hosts play the movies afterwards

    // The same slide published by the loop, shown by a host movie.
    fs::path loopFolder;
    {
      testing::LoopWorld w(keep);
      auto deck = ppt::PresentationBuilder(*w.app).Slide().Build();
      FillSlide(*deck);
      loopFolder = PublishThroughLoop(deck, w);
    }
    std::string error;
    const fs::path host = loopFolder / "host1.swf";
    EXPECT_TRUE(e2e::WriteHostMovie(host.string(), HostOf("slide1.swf"), &error)) << error;
    movies.push_back(snap(host.string()));
    movies.push_back(clicking(host.string(), 3.0));

    // The sample presentation, every slide.
    {
      testing::LoopWorld w(keep);
      pptx::InstallFileHandler(*w.app);
      auto deck = w.app->PresentationsOpen(SampleDeck(), true);
      const fs::path folder = PublishThroughLoop(deck, w);
      for (int k = 1; k <= deck->Slides().Count(); ++k) {
        const fs::path sampleHost = folder / ("host" + std::to_string(k) + ".swf");
        EXPECT_TRUE(e2e::WriteHostMovie(sampleHost.string(),
                                        HostOf("slide" + std::to_string(k) + ".swf"), &error))
            << error;
        movies.push_back(snap(sampleHost.string()));
        ++sampleSlides_;
      }
    }
    results_ = e2e::Run(movies);
  }

 protected:
  static std::string why_, movie_, legacy_, reference_, moved_;
  static std::vector<e2e::Result> results_;
  static inline int sampleSlides_ = 0;
};

std::string SpritesInPlayer::why_, SpritesInPlayer::movie_, SpritesInPlayer::legacy_,
    SpritesInPlayer::reference_, SpritesInPlayer::moved_;
std::vector<e2e::Result> SpritesInPlayer::results_;

// What the measurements gave. The writer shows a picture pixel for pixel but
// rounds its size and place to whole pixels, so a shape's paint lies up to
// about a pixel from where the slide's picture draws it (a group taken apart
// and a picture most, left and up): the centre of its paint lies within these
// bounds of the reference's (stage pixels), and its painted pixels differ in
// number by at most kSameCount. The reference with the shapes 2 points (1.6
// pixels) further left and up lies outside them.
constexpr double kLeast = -1.2, kMost = 0.9;
constexpr double kSameCount = 0.06;

bool Within(const Offset& o) {
  return o.x >= kLeast && o.x <= kMost && o.y >= kLeast && o.y <= kMost;
}

TEST_F(SpritesInPlayer, ShapesShowWhereTheSlidePictureDrawsThem) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const auto reference = ppt::LoadImageFile(reference_);
  const auto moved = ppt::LoadImageFile(moved_);
  ASSERT_TRUE(reference && moved);
  const std::pair<int, const char*> movies[] = {{0, "2002"}, {1, "97/2000"}, {3, "loop"}};
  for (const auto& [k, builder] : movies) {
    const e2e::Result& r = results_.at(k);
    ASSERT_TRUE(r.loaded) << r.error;
    ASSERT_TRUE(r.snaps.count("shapes")) << builder;
    for (const auto& line : e2e::Complaints(r)) ADD_FAILURE() << builder << ": " << line;
    const auto shot = ppt::LoadImageFile(r.snaps.at("shapes"));
    ASSERT_TRUE(shot);
    for (const Area& a : kAreas) {
      const Offset same = Apart(*shot, *reference, a), away = Apart(*shot, *moved, a);
      std::printf("%s %s: offset %.2f, %.2f, count %.3f; moved: %.2f, %.2f\n", builder, a.what,
                  same.x, same.y, same.count, away.x, away.y);
      EXPECT_TRUE(Within(same)) << builder << ": " << a.what;
      EXPECT_LE(same.count, kSameCount) << builder << ": " << a.what;
      EXPECT_FALSE(Within(away)) << builder << ": " << a.what << " moved";
      // Inside the shape and outside it (the area's corners) the colours agree.
      EXPECT_TRUE(
          Close(Pixel(*shot, a.insideX, a.insideY), Pixel(*reference, a.insideX, a.insideY), 40))
          << builder << ": " << a.what << " inside";
      for (const auto& [x, y] : {std::pair{a.x0, a.y0}, std::pair{a.x1 - 1, a.y1 - 1}})
        EXPECT_TRUE(Close(Pixel(*shot, x, y), Pixel(*reference, x, y), 40))
            << builder << ": " << a.what << " outside";
    }
  }
}

TEST_F(SpritesInPlayer, ClicksCallTheShellWithTheirArguments) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  for (int k : {2, 4}) {
    const char* movie = k == 2 ? "movie" : "loop";
    const e2e::Result& r = results_.at(k);
    ASSERT_TRUE(r.loaded) << r.error;
    std::vector<std::string> calls;
    for (const auto& [command, args] : r.fscommands)
      if (command == "call") calls.push_back(args);
    ASSERT_EQ(calls.size(), 4u) << movie << ": nothing beside the shapes";
    EXPECT_EQ(calls[0], "next()") << movie;
    EXPECT_EQ(calls[1], "slide(2)") << movie;
    EXPECT_EQ(calls[2], "url(http://x.test/a\"b)") << movie;
    EXPECT_TRUE(calls[3].starts_with("media(http://x.test/w,width=")) << movie << ": " << calls[3];
    for (const auto& line : e2e::Complaints(r)) ADD_FAILURE() << movie << ": " << line;
  }
}

TEST_F(SpritesInPlayer, TheSamplePresentationPlays) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  ASSERT_GT(sampleSlides_, 0);
  for (int k = 0; k < sampleSlides_; ++k) {
    const e2e::Result& r = results_.at(5 + static_cast<std::size_t>(k));
    EXPECT_TRUE(r.loaded) << "slide " << k + 1 << ": " << r.error;
    EXPECT_TRUE(r.snaps.count("shapes")) << "slide " << k + 1;
    for (const auto& line : e2e::Complaints(r)) ADD_FAILURE() << "slide " << k + 1 << ": " << line;
  }
}

}  // namespace
}  // namespace tsy
