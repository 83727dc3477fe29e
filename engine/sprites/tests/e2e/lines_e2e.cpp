// Lines and connectors drawn by the connector routines into sprites placed as
// the sprite builders place them, played in Ruffle: each shape's ink lies
// where the presentation model's own picture of the slide, at the stage's
// pixel size, draws it; a reference with the shapes moved by 2 points does not
// match. Ruffle reports nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "engine/sprites/shape_routines.h"
#include "platform/base/numbers.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"

namespace tsy {
namespace {

constexpr double kPixelsPerPoint = 0.8;  // 16 SWF units per point, 20 per pixel
constexpr int kStageW = 576, kStageH = 432;
// The share of pixels that a shape's ink in the player and in the model's
// picture have in common, of those inked in either, must reach this
// (measured: 0.84 to 0.99 in place, 0.28 to 0.62 with the shapes moved by 2
// points across or down).
constexpr double kSimilar = 0.8;

struct Region {
  int left, top, right, bottom;  // stage pixels
};

// The shapes of the slide, each in its region of the stage.
struct Case {
  std::string name;
  Region region;
};

// Ink: a pixel clearly darker than the white stage (or, in the model's
// picture, drawn at all: its background is left transparent where the slide
// has no fill).
bool Ink(const std::uint8_t* p) { return p[3] > 128 && std::min({p[0], p[1], p[2]}) < 170; }

std::vector<std::pair<int, int>> InkOf(const std::string& png, const Region& r) {
  std::vector<std::pair<int, int>> ink;
  const auto image = ppt::ReadPng(png);
  if (!image) return ink;
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, image->height); ++y)
    for (int x = std::max(r.left, 0); x < std::min(r.right, image->width); ++x)
      if (Ink(&image->rgba[(static_cast<std::size_t>(y) * image->width + x) * 4]))
        ink.emplace_back(x, y);
  return ink;
}

// The share of a's ink that has ink of b within one pixel.
double Covered(const std::vector<std::pair<int, int>>& a,
               const std::vector<std::pair<int, int>>& b) {
  if (a.empty()) return 0;
  std::vector<std::pair<int, int>> sorted = b;
  std::sort(sorted.begin(), sorted.end());
  int hits = 0;
  for (auto [x, y] : a) {
    bool hit = false;
    for (int dx = -1; dx <= 1 && !hit; ++dx)
      for (int dy = -1; dy <= 1 && !hit; ++dy)
        hit = std::binary_search(sorted.begin(), sorted.end(), std::make_pair(x + dx, y + dy));
    hits += hit;
  }
  return static_cast<double>(hits) / a.size();
}

// Pixels inked in both over pixels inked in either.
double Overlap(const std::string& reference, const std::string& player, const Region& r) {
  auto a = InkOf(reference, r), b = InkOf(player, r);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<std::pair<int, int>> both;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
  const double either = static_cast<double>(a.size() + b.size() - both.size());
  return either == 0 ? 0 : both.size() / either;
}

// Builds the slide, its movie and both references.
class LinesInRuffle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    auto app = ppt::Application::Create();
    ppt::PresentationBuilder b(*app);
    const std::int32_t blue = ppt::RGB(0, 0, 160);
    b.Slide()
        .Line(40, 40, 200, 110)
        .Name("plain")
        .Line(240, 110, 400, 40)
        .Name("flipped vertically")
        .Line(600, 110, 440, 40)
        .Name("flipped both ways")
        .Line(40, 170, 220, 250)
        .Name("dashed with heads")
        .Connector(ppt::msoConnectorElbow, 260, 160, 420, 260)
        .Name("elbow")
        .Connector(ppt::msoConnectorElbow, 640, 160, 470, 260)
        .Name("elbow flipped")
        .Connector(ppt::msoConnectorElbow, 60, 420, 220, 320)
        .Name("elbow flipped up")
        .Connector(ppt::msoConnectorElbow, 300, 320, 460, 400)
        .Name("elbow turned")
        .Rotation(90)
        .Line(520, 320, 660, 420)
        .Name("with shadow")
        .Shadow(6, 6, ppt::RGB(90, 90, 90));
    auto& slide = b.slide();
    for (const auto& s : slide.Shapes().list()) {
      s->Line().ForeColor.RGB = blue;
      s->Line().Weight = 3;
    }
    auto& dashed = *slide.Shapes().Item("dashed with heads");
    dashed.Line().DashStyle = ppt::msoLineDash;
    dashed.Line().BeginArrowheadStyle = ppt::msoArrowheadTriangle;
    dashed.Line().EndArrowheadStyle = ppt::msoArrowheadOval;
    slide.Shapes().Item("elbow flipped")->Adjustments().values() = {0.3};

    const std::string dir = e2e::ScratchDir();
    reference_ = dir + "/lines-reference.png";
    slide.Export(reference_, "PNG", kStageW, kStageH);
    for (auto [dx, dy] : {std::pair{2.0, 0.0}, {0.0, 2.0}}) {
      moved_.push_back(dir + "/lines-moved-" + std::to_string(moved_.size()) + ".png");
      for (const auto& s : slide.Shapes().list()) s->MoveBy(dx, dy);
      slide.Export(moved_.back(), "PNG", kStageW, kStageH);
      for (const auto& s : slide.Shapes().list()) s->MoveBy(-dx, -dy);
    }
    // The dashed line drawn solid: the player's dashes lie on it, with gaps.
    solid_ = dir + "/lines-solid.png";
    dashed.Line().DashStyle = ppt::msoLineSolid;
    slide.Export(solid_, "PNG", kStageW, kStageH);
    dashed.Line().DashStyle = ppt::msoLineDash;

    const std::string movie = dir + "/lines.swf";
    rendivex::ConversionModule m;
    m.OpenSwf(movie, kStageW * 20, kStageH * 20, 12, 0);
    int depth = 10;
    for (const auto& s : slide.Shapes().list()) {
      const ppt::Extent e = ppt::ShapeExtent(*s);
      cases_.push_back({s->Name(),
                        {static_cast<int>(e.left * kPixelsPerPoint) - 6,
                         static_cast<int>(e.top * kPixelsPerPoint) - 6,
                         static_cast<int>(e.right * kPixelsPerPoint) + 7,
                         static_cast<int>(e.bottom * kPixelsPerPoint) + 7}});
      // The sprite as the builders open it: at the box's centre, turned by the
      // shape's rotation, the lines across Width x Height around its origin.
      const float w = static_cast<float>(s->Width() * 16), h = static_cast<float>(s->Height() * 16);
      const int x = plx::CLng((s->Left() + s->Width() / 2) * 16),
                y = plx::CLng((s->Top() + s->Height() / 2) * 16);
      m.BeginSprite(s->Name(), x, y, plx::CLng(w), plx::CLng(h), depth++,
                    plx::CLng(-s->Rotation()));
      if (IsConnector(*s))
        DrawElbowConnector(m, *s, w, h, 1);
      else
        DrawStraightConnector(m, *s, w, h, 1);
      m.EndSprite();
      m.Animate(s->Name(), rendivex::kPropX, 0, 0, 0, 1, 1);
    }
    m.AddTimelineScript(2, "stop(); fscommand(\"snap\", \"lines\");");
    EXPECT_EQ(m.CloseSwf(), rendivex::S_OK);
    e2e::Movie run{movie, 4.0, {3.5}, {}};
    run.finishOn = "snap";
    result_ = new e2e::Result(e2e::Run({run}).at(0));
  }
  static void TearDownTestSuite() {
    delete result_;
    result_ = nullptr;
  }
  void SetUp() override {
    if (!result_) GTEST_SKIP() << why_;
    ASSERT_TRUE(result_->loaded) << result_->error;
  }
  static std::string Snap() {
    if (auto it = result_->snaps.find("lines"); it != result_->snaps.end()) return it->second;
    return result_->screenshots.empty() ? "" : result_->screenshots.back();
  }

  static inline std::string why_, reference_, solid_;
  static inline std::vector<std::string> moved_;
  static inline std::vector<Case> cases_;
  static inline e2e::Result* result_ = nullptr;
};

TEST_F(LinesInRuffle, EachLineLiesWhereTheSlidePictureDrawsIt) {
  const std::string snap = Snap();
  ASSERT_FALSE(snap.empty());
  for (const Case& c : cases_) {
    if (c.name == "dashed with heads") continue;  // its dashes fall elsewhere: below
    const double inPlace = Overlap(reference_, snap, c.region);
    EXPECT_GE(inPlace, kSimilar) << c.name;
    for (const auto& moved : moved_)
      EXPECT_LT(Overlap(moved, snap, c.region), kSimilar)
          << c.name << ": a reference moved by 2 points matches too";
  }
  // A point far from every line stays white.
  EXPECT_TRUE(e2e::Near(e2e::PixelAt(snap, 300, 10), {255, 255, 255, 255}));
}

TEST_F(LinesInRuffle, DashesLieOnTheLineWithGaps) {
  const std::string snap = Snap();
  const auto dashed = std::find_if(cases_.begin(), cases_.end(),
                                   [](const Case& c) { return c.name == "dashed with heads"; });
  ASSERT_NE(dashed, cases_.end());
  const auto player = InkOf(snap, dashed->region), solid = InkOf(solid_, dashed->region);
  EXPECT_GE(Covered(player, solid), 0.95) << "the dashes and heads lie on the line";
  EXPECT_LT(player.size(), solid.size() * 0.85) << "with gaps between the dashes";
  EXPECT_GT(player.size(), solid.size() * 0.4);
}

TEST_F(LinesInRuffle, RuffleReportsNothing) {
  for (const auto& line : result_->log) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace tsy
