// Shape sprites in a real player: a slide's shapes built into a movie (each
// top-level sprite placed by a hold record, as the animation pass would) show
// where the presentation model's own picture of the slide, at the stage's
// pixel size, draws them; a reference with the shapes moved by 2 points does
// not pass. Clicking shapes calls the player shell's functions with their
// arguments; a click beside them calls nothing. The 97/2000 builder's movie
// looks the same.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sprites/tests/sprite_doubles.h"
#include "platform/ppt/render.h"
#include "tests/e2e/harness.h"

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
// d points right and down.
void FillSlide(World& w, double d = 0) {
  w.deck().Slide();  // slide id 257, second
  ppt::Slide& slide = *w.presentation->Slides()(1);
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

// The movie of slide 1: the shapes' sprites, each placed by a hold record.
std::string WriteMovie(const std::string& version, const std::string& name) {
  World w(version, true);
  FillSlide(w);
  const std::string path = e2e::ScratchDir() + "/" + name + ".swf";
  w.writer->OpenSwf(path, 11520, 8640, 12, 0);
  w.writer->AddTimelineScript(0, kShell);
  w.BuildSlide();
  for (const SpriteRecord& r : w.state.SpriteTable) w.writer->Animate(r.name, 1, 0, 0, 0, 1, 1);
  w.writer->AddTimelineScript(1, "stop();\nfscommand(\"snap\", \"shapes\");");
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
  FillSlide(w, d);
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
      m.finishOn = "snap";
      return m;
    };
    e2e::Movie clicks;
    clicks.swfPath = movie_;
    clicks.runSeconds = 6;
    // The box, the triangle, the oval, the web object, then beside them.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {112, 84}, {306, 112}, {352, 248}, {500, 244}, {20, 420}, {260, 180}}) {
      clicks.clicks.push_back({2.0 + 0.4 * static_cast<double>(clicks.clicks.size()), x, y});
    }
    results_ = e2e::Run({snap(movie_), snap(legacy_), clicks});
  }

 protected:
  static std::string why_, movie_, legacy_, reference_, moved_;
  static std::vector<e2e::Result> results_;
};

std::string SpritesInPlayer::why_, SpritesInPlayer::movie_, SpritesInPlayer::legacy_,
    SpritesInPlayer::reference_, SpritesInPlayer::moved_;
std::vector<e2e::Result> SpritesInPlayer::results_;

// What the measurements gave. The writer shows a picture from its second
// pixel column and row on, with one more column and row at its right and
// bottom edges, and rounds its size to whole pixels, so a shape's paint lies
// up to a pixel and a half from where the slide's picture draws it (most
// often right and down, outlines and shadows most): the centre of its paint
// lies within these bounds of the reference's (stage pixels), and its
// painted pixels differ in number by at most kSameCount. The reference with
// the shapes 2 points (1.6 pixels) further left and up lies outside them.
constexpr double kLeast = -1.0, kMost = 1.6;
constexpr double kSameCount = 0.06;

bool Within(const Offset& o) {
  return o.x >= kLeast && o.x <= kMost && o.y >= kLeast && o.y <= kMost;
}

TEST_F(SpritesInPlayer, ShapesShowWhereTheSlidePictureDrawsThem) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const auto reference = ppt::LoadImageFile(reference_);
  const auto moved = ppt::LoadImageFile(moved_);
  ASSERT_TRUE(reference && moved);
  for (int k = 0; k < 2; ++k) {
    const char* builder = k ? "97/2000" : "2002";
    const e2e::Result& r = results_.at(k);
    ASSERT_TRUE(r.loaded) << r.error;
    ASSERT_TRUE(r.snaps.count("shapes")) << builder;
    EXPECT_TRUE(r.log.empty()) << r.log.front();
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
  const e2e::Result& r = results_.at(2);
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::string> calls;
  for (const auto& [command, args] : r.fscommands)
    if (command == "call") calls.push_back(args);
  ASSERT_EQ(calls.size(), 4u) << "nothing beside the shapes";
  EXPECT_EQ(calls[0], "next()");
  EXPECT_EQ(calls[1], "slide(2)");
  EXPECT_EQ(calls[2], "url(http://x.test/a\"b)");
  EXPECT_TRUE(calls[3].starts_with("media(http://x.test/w,width=")) << calls[3];
  EXPECT_TRUE(r.log.empty()) << r.log.front();
}

}  // namespace
}  // namespace tsy
