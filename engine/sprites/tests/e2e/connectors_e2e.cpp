// Slides of lines and connectors through the slide movie loop, played in
// Ruffle inside a host movie as the presentation player loads them: each
// shape's ink lies where the presentation model's own picture of the slide,
// at the stage's pixel size, draws it, and a reference with the shapes moved
// by 2 points does not match; the 97/2000 path looks the same. Ruffle reports
// nothing.
//
// The sprites are opened by a stand-in of the sprite builders that follows
// their rules for line shapes (the sprite at the centre of the shape's box, a
// square of its diagonal + 500 units turned by the shape's rotation, lines
// across the shape's own box, a curve connector's picture over the sprite's
// box); the lines and pictures are the connector and export routines' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/slidemovie/slide_loop.h"
#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/sprites/shape_routines.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

constexpr double kPixelsPerPoint = 0.8;  // 16 SWF units per point, 20 per pixel
constexpr int kStageW = 576, kStageH = 432;
// The share of pixels that a shape's ink in the player and in the model's
// picture have in common, of those inked in either, must reach this
// (measured: 0.84 to 1 in place, 0.28 to 0.62 with the shapes moved by 2
// points across or down).
constexpr double kSimilar = 0.8;

// Sprites for line shapes as the builders make them, with the routines.
class LineSprites final : public ShapeSprites {
 public:
  void TimelineSprites(PublishState& state, ppt::Shape& shape, ppt::Slide&, ppt::Presentation&,
                       const ImageQualitySettings&) override {
    Build(state, shape, plx::ReplaceAll(shape.Name(), " ", "_"));
  }
  void CreateSprites(PublishState& state, ppt::Shape& shape, ppt::Slide&,
                     ppt::Presentation&) override {
    Build(state, shape, "Shape" + std::to_string(Depth(state, shape)));
  }
  bool FixOrientation(ppt::Shape& shape) override { return tsy::FixOrientation(shape); }

 private:
  static int Depth(const PublishState& state, ppt::Shape& shape) {
    return shape.ZOrderPosition() + 10 + static_cast<int>(state.SpriteDepthOffset);
  }
  static void Build(PublishState& state, ppt::Shape& shape, const std::string& name) {
    rendivex::IConversionModule& m = *state.ActiveConversionModule;
    const float w = plx::ToSingle(shape.Width() * 16), h = plx::ToSingle(shape.Height() * 16);
    const float x = plx::ToSingle(shape.Left() * 16) + w / 2,
                y = plx::ToSingle(shape.Top() * 16) + h / 2;
    const float box = std::sqrt(w * w + h * h) + 500;
    const float rotation = -plx::ToSingle(shape.Rotation());
    SpriteRecord row;
    row.name = name;
    row.x = x;
    row.y = y;
    row.width = row.height = box;
    row.rotation = rotation;
    state.SpriteTable.push_back(row);
    m.BeginSprite(name, plx::CLng(x), plx::CLng(y), plx::CLng(box), plx::CLng(box),
                  Depth(state, shape), plx::CLng(rotation));
    const bool connector = IsConnector(shape);
    if (connector && shape.ConnectorFormat().Type == ppt::msoConnectorCurve) {
      const fs::path file = NewShapePictureFile(app_version_9(shape) ? ".emf" : ".png");
      if (ConvertCurveConnector(shape, file, box, box)) {
        state.TempFileList.push_back(file);
        m.AddGraphic("image0", file.string(), plx::CLng(-box / 2), plx::CLng(-box / 2), 0,
                     plx::CLng(box / 20), plx::CLng(box / 20), state.CurrentCType);
      }
    } else if (connector && shape.ConnectorFormat().Type == ppt::msoConnectorElbow) {
      DrawElbowConnector(m, shape, w, h, 0);
    } else {
      DrawStraightConnector(m, shape, w, h, 0);
    }
    m.EndSprite();
  }
  static bool app_version_9(ppt::Shape& shape) { return shape.ctx().app->MajorVersion() <= 9; }
};

struct Region {
  int left, top, right, bottom;  // stage pixels
};

struct Case {
  std::string name;
  Region region;
};

using Ink = std::vector<std::pair<int, int>>;

// Ink: a pixel clearly darker than the white stage (in the model's picture,
// drawn at all: where the slide has no fill it is left transparent).
Ink InkOf(const std::string& png, const Region& r) {
  Ink ink;
  const auto image = ppt::ReadPng(png);
  if (!image) return ink;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, image->height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, image->width); ++x) {
      const std::uint8_t* p = &image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4];
      if (p[3] > 128 && std::min({p[0], p[1], p[2]}) < 170) ink.emplace_back(x, y);
    }
  return ink;
}

// The share of a's ink that has ink of b within one pixel.
double Covered(const Ink& a, Ink b) {
  if (a.empty()) return 0;
  std::sort(b.begin(), b.end());
  int hits = 0;
  for (auto [x, y] : a) {
    bool hit = false;
    for (int dx = -1; dx <= 1 && !hit; ++dx)
      for (int dy = -1; dy <= 1 && !hit; ++dy)
        hit = std::binary_search(b.begin(), b.end(), std::make_pair(x + dx, y + dy));
    hits += hit;
  }
  return static_cast<double>(hits) / a.size();
}

// Pixels inked in both over pixels inked in either.
double Overlap(const std::string& reference, const std::string& player, const Region& r) {
  Ink a = InkOf(reference, r), b = InkOf(player, r);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  Ink both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  const double either = static_cast<double>(a.size() + b.size() - both.size());
  return either == 0 ? 0 : both.size() / either;
}

constexpr const char* kDashed = "dashed with heads";

// The slide: three columns of shapes in four rows, each alone in its region.
ppt::PresentationPtr BuildDeck(ppt::Application& app) {
  ppt::PresentationBuilder b(app);
  b.Slide()
      .Line(40, 40, 200, 110)
      .Name("plain")
      .Line(250, 110, 410, 40)
      .Name("flipped vertically")
      .Line(640, 110, 480, 40)
      .Name("flipped both ways")
      .Line(40, 170, 200, 240)
      .Name(kDashed)
      .Connector(ppt::msoConnectorElbow, 250, 170, 410, 240)
      .Name("elbow 0")
      .Connector(ppt::msoConnectorElbow, 640, 170, 480, 240)
      .Name("elbow 1 flipped")
      .Connector(ppt::msoConnectorElbow, 40, 300, 200, 370)
      .Name("elbow 2")
      .Connector(ppt::msoConnectorElbow, 250, 370, 410, 300)
      .Name("elbow 3 flipped up")
      .Connector(ppt::msoConnectorElbow, 500, 310, 620, 360)
      .Name("elbow turned")
      .Rotation(30)
      .Connector(ppt::msoConnectorCurve, 40, 430, 200, 510)
      .Name("curve")
      .Line(250, 430, 400, 500)
      .Name("with shadow")
      .Shadow(6, 6, ppt::RGB(90, 90, 90))
      .Connector(ppt::msoConnectorStraight, 640, 510, 480, 430)
      .Name("straight connector");
  auto& slide = b.slide();
  for (const auto& s : slide.Shapes().list()) {
    s->Line().ForeColor.RGB = ppt::RGB(0, 0, 160);
    s->Line().Weight = 3;
  }
  auto& shapes = slide.Shapes();
  auto& dashed = shapes.Item(kDashed)->Line();
  dashed.DashStyle = ppt::msoLineDash;
  dashed.BeginArrowheadStyle = ppt::msoArrowheadTriangle;
  dashed.EndArrowheadStyle = ppt::msoArrowheadOval;
  auto& heads = shapes.Item("straight connector")->Line();
  heads.BeginArrowheadStyle = ppt::msoArrowheadStealth;
  heads.EndArrowheadStyle = ppt::msoArrowheadDiamond;
  shapes.Item("elbow 0")->Adjustments().values().clear();
  shapes.Item("elbow 1 flipped")->Adjustments().values() = {0.3};
  shapes.Item("elbow 2")->Adjustments().values() = {0.25, 0.7};
  shapes.Item("elbow 3 flipped up")->Adjustments().values() = {0.2, 0.4, 0.8};
  return b.Build();
}

class ConnectorsInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    const std::string dir = e2e::ScratchDir();
    std::vector<e2e::Movie> movies;
    for (const char* version : {"10.0", "9.0"}) {
      testing::LoopWorld w;
      w.app->SetVersion(version);
      auto p = BuildDeck(*w.app);
      auto& slide = *p->Slides()(1);
      if (cases_.empty()) {
        References(slide, dir);
        for (const auto& s : slide.Shapes().list()) {
          const ppt::Extent e = ppt::ShapeExtent(*s);
          cases_.push_back({s->Name(),
                            {static_cast<int>(e.left * kPixelsPerPoint) - 6,
                             static_cast<int>(e.top * kPixelsPerPoint) - 6,
                             static_cast<int>(e.right * kPixelsPerPoint) + 7,
                             static_cast<int>(e.bottom * kPixelsPerPoint) + 7}});
        }
      }
      w.Use(p);
      w.core.timings[1] = {1.0f, "", ""};
      LineSprites sprites;
      CreateSWF(w.state, {w.core, sprites, w.text, w.effects, w.exporter}, {});
      failures_ += w.state.failures.size();
      // The host and the slide movie side by side, outside the world's folder.
      const std::string stem = std::string("v") + version[0];
      fs::copy_file(w.state.SWFPath / "slide1.swf", dir + "/" + stem + "-slide1.swf",
                    fs::copy_options::overwrite_existing);
      e2e::HostMovie host;
      host.slideFile = stem + "-slide1.swf";
      host.width = kStageW * 20;
      host.height = kStageH * 20;
      host.scripts = {{1, "if (slot.Tessaly_SlideVersion == \"4.1\") { gotoAndPlay(4); }"},
                      {2, "gotoAndPlay(2);"},
                      {3, "slot.gotoAndStop(6); fscommand(\"snap\", \"slide\");"},
                      {20, "fscommand(\"done\", \"\");"}};
      std::string error;
      const std::string hostPath = dir + "/" + stem + "-host.swf";
      EXPECT_TRUE(e2e::WriteHostMovie(hostPath, host, &error)) << error;
      e2e::Movie movie;
      movie.swfPath = hostPath;
      movie.runSeconds = 10;
      movie.finishOn = "done";
      movies.push_back(movie);
    }
    results_ = e2e::Run(movies);
  }

  // The model's own pictures of the slide: in place, moved 2 points across and
  // down, and with the dashed line drawn solid.
  static void References(ppt::Slide& slide, const std::string& dir) {
    reference_ = dir + "/connectors-reference.png";
    slide.Export(reference_, "PNG", kStageW, kStageH);
    for (auto [dx, dy] : {std::pair{2.0, 0.0}, {0.0, 2.0}}) {
      moved_.push_back(dir + "/connectors-moved-" + std::to_string(moved_.size()) + ".png");
      for (const auto& s : slide.Shapes().list()) s->MoveBy(dx, dy);
      slide.Export(moved_.back(), "PNG", kStageW, kStageH);
      for (const auto& s : slide.Shapes().list()) s->MoveBy(-dx, -dy);
    }
    solid_ = dir + "/connectors-solid.png";
    auto& dashed = slide.Shapes().Item(kDashed)->Line();
    dashed.DashStyle = ppt::msoLineSolid;
    slide.Export(solid_, "PNG", kStageW, kStageH);
    dashed.DashStyle = ppt::msoLineDash;
  }

  void SetUp() override {
    if (results_.empty()) GTEST_SKIP() << why_;
  }
  static std::string Snap(std::size_t movie) {
    const e2e::Result& r = results_.at(movie);
    EXPECT_TRUE(r.loaded) << r.error;
    const auto it = r.snaps.find("slide");
    return it == r.snaps.end() ? std::string() : it->second;
  }

  static inline std::string why_, reference_, solid_;
  static inline std::vector<std::string> moved_;
  static inline std::vector<Case> cases_;
  static inline std::vector<e2e::Result> results_;
  static inline std::size_t failures_ = 0;
};

TEST_F(ConnectorsInRuffle, EachShapeLiesWhereTheSlidePictureDrawsIt) {
  EXPECT_EQ(failures_, 0u);
  for (std::size_t movie : {0u, 1u}) {
    SCOPED_TRACE(movie == 0 ? "2002 and later" : "97 and 2000");
    const std::string snap = Snap(movie);
    ASSERT_FALSE(snap.empty());
    for (const Case& c : cases_) {
      if (c.name == kDashed) continue;  // its dashes fall elsewhere: below
      EXPECT_GE(Overlap(reference_, snap, c.region), kSimilar) << c.name;
      for (const auto& moved : moved_)
        EXPECT_LT(Overlap(moved, snap, c.region), kSimilar)
            << c.name << ": a reference moved by 2 points matches too";
    }
    // Points away from every shape stay white.
    for (auto [x, y] : {std::pair{180, 10}, {300, 220}, {570, 420}})
      EXPECT_TRUE(e2e::Near(e2e::PixelAt(snap, x, y), {255, 255, 255, 255})) << x << "," << y;
  }
}

TEST_F(ConnectorsInRuffle, DashesLieOnTheLineWithGaps) {
  const auto dashed =
      std::find_if(cases_.begin(), cases_.end(), [](const Case& c) { return c.name == kDashed; });
  ASSERT_NE(dashed, cases_.end());
  const Ink solid = InkOf(solid_, dashed->region);
  for (std::size_t movie : {0u, 1u}) {
    const Ink player = InkOf(Snap(movie), dashed->region);
    EXPECT_GE(Covered(player, solid), 0.95) << "the dashes and heads lie on the line";
    EXPECT_LT(player.size(), solid.size() * 0.85) << "with gaps between the dashes";
    EXPECT_GT(player.size(), solid.size() * 0.4);
  }
}

TEST_F(ConnectorsInRuffle, RuffleReportsNothing) {
  for (const auto& result : results_)
    for (const auto& line : e2e::Complaints(result)) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace tsy
