// Media movies played in Ruffle: pictures of every format show their pixels
// where they were placed, lines of every dash style and head kind draw where
// expected, a button's script runs when it is clicked, every mask effect
// reveals and hides at its frames, an MP3 track is accepted, and a movie
// written without a track it could not use plays; Ruffle reports nothing about
// any of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/emf/emf.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/tests/media_fixtures.h"
#include "tests/e2e/harness.h"
#include "tests/swf/swf_reader.h"

using namespace rendivex;
namespace fx = media_fixtures;
namespace fs = std::filesystem;

namespace {

constexpr int kTwips = 20;
const e2e::Rgba kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255},
    kBlue{0, 0, 255, 255};

std::string Scratch(const std::string& name) { return e2e::ScratchDir() + "/" + name; }

void Snap(ConversionModule& m, int frame, const std::string& name) {
  m.AddTimelineScript(frame, "playerStop(); fscommand(\"snap\", \"" + name + "\");");
}

// ---- pictures ------------------------------------------------------------------------

struct PictureCase {
  const char* name;
  int x, y;       // stage pixels of the picture's corner
  int alpha;      // of the coloured quadrants
  int tolerance;  // JPEG loses some colour
};
const PictureCase kPictures[] = {
    {"png-alpha", 20, 20, 128, 8}, {"jpeg", 120, 20, 255, 28},      {"gif", 220, 20, 255, 8},
    {"bmp", 320, 20, 255, 8},      {"png-as-jpeg3", 20, 120, 128, 28}, {"png-x2", 120, 120, 255, 8},
    {"emf", 220, 120, 255, 8},     {"jpeg-kept", 320, 120, 255, 28},   {"jpeg-stretched", 420, 20, 255, 28},
};

// Where the framed picture stands, and its size (stage pixels).
constexpr struct {
  int x, y, w, h;
} kFramed{420, 120, 80, 60};

std::string WritePictures() {
  const fx::Pixels opaque = fx::Quadrants(80, 60), half = fx::Quadrants(80, 60, 128);
  fx::WritePng(Scratch("half.png"), half);
  fx::WritePng(Scratch("opaque.png"), opaque);
  fx::WriteJpeg(Scratch("q.jpg"), opaque, 95);
  fx::WriteJpeg(Scratch("q40.jpg"), fx::Quadrants(40, 30), 95);
  fx::WriteBytes(Scratch("q.gif"), fx::Gif(opaque));
  fx::WriteBytes(Scratch("q.bmp"), fx::Bmp(opaque, 32));
  EXPECT_TRUE(plx::emf::WriteEmf(Scratch("q.emf"), opaque.width, opaque.height, opaque.rgba));
  const std::string path = Scratch("pictures.swf");
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 520 * kTwips, 200 * kTwips, 24, 0), S_OK);
  m.BeginSprite("Pictures", 0, 0, 520 * kTwips, 200 * kTwips, 1, 0);
  // The last two keep their JPEG files as stored: as it is, and stretched
  // from 40 x 30 pixels over the 80 x 60 of its raster.
  const struct {
    const char* file;
    int type, percent;
    bool keep = false;
  } calls[] = {{"half.png", 0, 100},   {"q.jpg", 1, 100},      {"q.gif", 0, 100},
               {"q.bmp", 0, 100},      {"half.png", 1, 100},   {"opaque.png", 0, 200},
               {"q.emf", 0, 100},      {"q.jpg", 1, 100, true}, {"q40.jpg", 0, 100, true}};
  static_assert(std::size(calls) == std::size(kPictures));
  for (size_t i = 0; i < std::size(calls); ++i) {
    WriteOptions options;
    options.keepJpeg = calls[i].keep;
    m.SetWriteOptions(options);
    m.SetImageOversizePercent(calls[i].percent);
    EXPECT_EQ(m.AddGraphic(kPictures[i].name, Scratch(calls[i].file), kPictures[i].x * kTwips,
                           kPictures[i].y * kTwips, int(i) + 1, 80, 60, calls[i].type),
              S_OK);
  }
  // A white picture in a one-pixel black frame: each edge row and column shows.
  fx::Pixels framed = fx::Solid(kFramed.w, kFramed.h, 255, 255, 255);
  for (int x = 0; x < framed.width; ++x) {
    std::fill_n(framed.at(x, 0), 3, 0);
    std::fill_n(framed.at(x, framed.height - 1), 3, 0);
  }
  for (int y = 0; y < framed.height; ++y) {
    std::fill_n(framed.at(0, y), 3, 0);
    std::fill_n(framed.at(framed.width - 1, y), 3, 0);
  }
  fx::WritePng(Scratch("framed.png"), framed);
  m.SetWriteOptions(WriteOptions{});
  m.SetImageOversizePercent(100);
  EXPECT_EQ(m.AddGraphic("framed", Scratch("framed.png"), kFramed.x * kTwips, kFramed.y * kTwips,
                         int(std::size(calls)) + 1, kFramed.w, kFramed.h, 0),
            S_OK);
  m.EndSprite();
  m.Animate("Pictures", kPropX, 0, 0, 0, 1, 1);
  Snap(m, 2, "pictures");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  EXPECT_EQ(swftest::CountCode(swftest::ParseFile(path).tags, 21), 2);  // the kept JPEGs
  return path;
}

// ---- lines ---------------------------------------------------------------------------

struct DashCase {
  int style;
  double inDash, inGap;  // pixels from the line's start; gap < 0: none
};
// Width 5 px: short dash 16.7, long dash 35.8, gap 17.5, dot 5; caps are round.
const DashCase kDashes[] = {{0, 100, -1},     {0x8, 8, 25},     {0x10, 18, 44.5},
                            {0x20, 2, 10},    {0x40, 15, 7.5},  {0x80, 8, 25},
                            {0x100, 18, 44.5}, {0x200, 18, 44.5}};
constexpr int kLineX0 = 40, kLineX1 = 200;
int DashY(size_t i) { return 20 + int(i) * 20; }
int HeadY(int kind) { return 190 + kind * 25; }

std::string WriteLines() {
  const std::string path = Scratch("lines.swf");
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 320 * kTwips, 320 * kTwips, 24, 0), S_OK);
  m.BeginSprite("Lines", 0, 0, 320 * kTwips, 320 * kTwips, 1, 0);
  const int blue = 0xFF0000;  // 0x00BBGGRR
  int depth = 1;
  for (size_t i = 0; i < std::size(kDashes); ++i) {
    EXPECT_EQ(m.AddLine("dash" + std::to_string(i), kLineX0 * kTwips, DashY(i) * kTwips,
                        kLineX1 * kTwips, DashY(i) * kTwips, depth++, blue, 100, kDashes[i].style,
                        0, -1, -1),
              S_OK);
  }
  for (int kind = 0; kind <= 4; ++kind) {
    EXPECT_EQ(m.AddLine("head" + std::to_string(kind), kLineX0 * kTwips, HeadY(kind) * kTwips,
                        kLineX1 * kTwips, HeadY(kind) * kTwips, depth++, blue, 100, 0, 200, -1, kind),
              S_OK);
  }
  m.EndSprite();
  m.Animate("Lines", kPropX, 0, 0, 0, 1, 1);
  Snap(m, 2, "lines");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// ---- button --------------------------------------------------------------------------

std::string WriteButton() {
  const std::string path = Scratch("button.swf");
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 300 * kTwips, 200 * kTwips, 24, 0), S_OK);
  m.BeginSprite("Buttons", 0, 0, 300 * kTwips, 200 * kTwips, 1, 0);
  EXPECT_EQ(m.AddButton("go", 100 * kTwips, 100 * kTwips, 1, 80 * kTwips, 40 * kTwips,
                        "fscommand(\"clicked\", \"go\");"),
            S_OK);
  EXPECT_EQ(m.AddButton("other", 10 * kTwips, 10 * kTwips, 2, 40 * kTwips, 40 * kTwips,
                        "fscommand(\"clicked\", \"other\");"),
            S_OK);
  m.EndSprite();
  m.Animate("Buttons", kPropX, 0, 0, 0, 1, 1);
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// ---- mask effects ----------------------------------------------------------------------

// Sprites of 100 x 60 pixels filled red; entrances in the top row, exits below.
// A sprite with an effect is shown through its holder sprite, whose timeline
// runs one frame behind the main timeline, and two behind once Wipe, Strips or
// Split have added the frame of their first placement. The start frames below
// put every effect halfway at the snap frame 10; RevealOut is then in its last
// frame.
constexpr int kBoxW = 100, kBoxH = 60;
struct EffectSprite {
  const char* name;
  int id, param, start, duration;
  int x, y;  // stage pixels of the box
};
const EffectSprite kEffects[] = {
    {"Wipe", 1, 1, 6, 6, 20, 20},       {"Strips", 4, 1, 3, 6, 140, 20},
    {"Split", 5, 1, 5, 6, 260, 20},     {"Reveal", 3, 1, 7, 6, 380, 20},
    {"Peek", 6, 0, 5, 8, 500, 20},      {"WipeOut", -1, 1, 6, 6, 20, 110},
    {"RevealOut", -3, 1, 4, 6, 140, 110},
};

std::string WriteEffects(int snapFrame, const std::string& snapName) {
  fx::WritePng(Scratch("red.png"), fx::Solid(kBoxW, kBoxH, 255, 0, 0));
  const std::string path = Scratch("effects-" + snapName + ".swf");
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 620 * kTwips, 200 * kTwips, 24, 0), S_OK);
  int depth = 1;
  for (const EffectSprite& e : kEffects) {
    m.BeginSprite(e.name, e.x * kTwips, e.y * kTwips, kBoxW * kTwips, kBoxH * kTwips, depth++, 0);
    EXPECT_EQ(m.AddGraphic(std::string(e.name) + "Pic", Scratch("red.png"), -kTwips, -kTwips, 1,
                           kBoxW + 2, kBoxH + 2, 0),
              S_OK);
    m.EndSprite();
    m.AddEffect(e.name, e.id, e.param, e.start, e.duration, (e.x + kBoxW / 2) * kTwips,
                (e.y + kBoxH / 2) * kTwips);
  }
  Snap(m, snapFrame, snapName);
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// ---- audio ---------------------------------------------------------------------------

// A streamed track (loop 0) or an event sound (loop 1).
std::string WriteAudio(int loop) {
  const std::string path = Scratch("audio" + std::to_string(loop) + ".swf");
  if (!fs::exists(Scratch("tone.mp3")) && !fx::MakeToneMp3(Scratch("tone.mp3"), 44100, 0.5, 128))
    return "";
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 200 * kTwips, 100 * kTwips, 12, 0), S_OK);
  m.SetTimelineAudio(1, Scratch("tone.mp3"), loop);
  m.AddTimelineScript(0, "trace(\"audio movie\");");
  EXPECT_EQ(m.CloseSwf(), S_OK);
  return path;
}

// A track that cannot be used is left out; the movie is written and plays.
std::string WriteUnusableAudio() {
  const std::string path = Scratch("no-audio.swf");
  ConversionModule m;
  EXPECT_EQ(m.OpenSwf(path, 200 * kTwips, 100 * kTwips, 12, 0), S_OK);
  m.SetTimelineAudio(1, Scratch("missing.mp3"), 0);
  m.AddTimelineScript(0, "trace(\"audio movie\");");
  EXPECT_EQ(m.CloseSwf(), S_FALSE);
  std::string error;
  m.GetLastError(&error);
  EXPECT_NE(error.find(Scratch("missing.mp3")), std::string::npos) << error;
  return path;
}

// ---- the run -------------------------------------------------------------------------

// Ruffle says nothing about the movie. Headless Chromium has no audio output,
// so the browser's remarks on its closed audio context are not the movie's.
void ExpectQuietLog(const e2e::Result& r) {
  for (const auto& line : r.log) {
    if (line.find("context is closed") != std::string::npos ||
        line.find("context has been closed") != std::string::npos)
      continue;
    ADD_FAILURE() << "Ruffle: " << line;
  }
}

enum MovieIndex {
  kPicturesMovie,
  kLinesMovie,
  kButtonMovie,
  kMidMovie,
  kAfterMovie,
  kNoAudioMovie,
  kAudioMovie,
  kEventAudioMovie,
};

class MediaE2e : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    std::vector<e2e::Movie> movies(8);
    movies[kPicturesMovie] = {WritePictures(), 2.0, {1.8}, {}};
    movies[kLinesMovie] = {WriteLines(), 2.0, {1.8}, {}};
    movies[kButtonMovie] = {WriteButton(), 1.2, {}, {{0.6, 140, 120}}};
    movies[kMidMovie] = {WriteEffects(10, "mid"), 2.0, {1.8}, {}};
    movies[kAfterMovie] = {WriteEffects(16, "after"), 2.5, {2.3}, {}};
    movies[kNoAudioMovie] = {WriteUnusableAudio(), 1.0, {}, {}};
    movies[kAudioMovie] = {WriteAudio(0), 1.0, {}, {}};
    movies[kEventAudioMovie] = {WriteAudio(1), 1.0, {}, {}};
    if (movies[kAudioMovie].swfPath.empty()) movies.resize(kAudioMovie);
    results_ = new std::vector<e2e::Result>(e2e::Run(movies));
  }
  static void TearDownTestSuite() {
    delete results_;
    results_ = nullptr;
  }
  void SetUp() override {
    if (!results_) GTEST_SKIP() << why_;
  }
  static const e2e::Result& Get(MovieIndex i) { return results_->at(i); }
  // The picture of the frame in which the movie stopped itself and asked for
  // the snap: the frame-exact snap, or else the screenshot taken near the end,
  // when the movie had long stopped (the browser may hold back the animation
  // frames the snap waits for).
  static std::string SnapOf(MovieIndex i, const std::string& name) {
    const e2e::Result& r = Get(i);
    EXPECT_TRUE(r.loaded) << r.error;
    ExpectQuietLog(r);
    if (auto it = r.snaps.find(name); it != r.snaps.end()) return it->second;
    const bool asked = std::find(r.fscommands.begin(), r.fscommands.end(),
                                 std::pair<std::string, std::string>{"snap", name}) !=
                       r.fscommands.end();
    if (asked && !r.screenshots.empty()) return r.screenshots.back();
    ADD_FAILURE() << "the movie did not reach its snap " << name << " " << r.error;
    return "";
  }

  static inline std::string why_;
  static inline std::vector<e2e::Result>* results_ = nullptr;
};

#define EXPECT_PIXEL(png, x, y, want, tolerance)                                      \
  do {                                                                                \
    const e2e::Rgba got = e2e::PixelAt(png, x, y);                                    \
    EXPECT_TRUE(e2e::Near(got, want, tolerance))                                      \
        << "(" << (x) << "," << (y) << ") is " << int(got.r) << "," << int(got.g) << "," \
        << int(got.b) << " not " << int(want.r) << "," << int(want.g) << "," << int(want.b); \
  } while (0)

e2e::Rgba OverWhite(e2e::Rgba c, int alpha) {
  const auto mix = [&](int v) { return uint8_t((v * alpha + 255 * (255 - alpha)) / 255); };
  return {mix(c.r), mix(c.g), mix(c.b), 255};
}

TEST_F(MediaE2e, PicturesShowTheirQuadrantsWherePlaced) {
  const std::string png = SnapOf(kPicturesMovie, "pictures");
  ASSERT_FALSE(png.empty());
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    EXPECT_PIXEL(png, c.x + 20, c.y + 15, OverWhite(kRed, c.alpha), c.tolerance);
    EXPECT_PIXEL(png, c.x + 60, c.y + 15, OverWhite(kGreen, c.alpha), c.tolerance);
    EXPECT_PIXEL(png, c.x + 20, c.y + 45, OverWhite(kBlue, c.alpha), c.tolerance);
    EXPECT_PIXEL(png, c.x + 60, c.y + 45, kWhite, c.tolerance);
    EXPECT_PIXEL(png, c.x + 90, c.y + 30, kWhite, 8);  // nothing right of the picture
  }
}

TEST_F(MediaE2e, PicturesShowEveryRowAndColumnOfTheirOwnAndNoMore) {
  const std::string png = SnapOf(kPicturesMovie, "pictures");
  ASSERT_FALSE(png.empty());
  const e2e::Rgba kBlack{0, 0, 0, 255};
  const int x = kFramed.x, y = kFramed.y, w = kFramed.w, h = kFramed.h;
  EXPECT_PIXEL(png, x, y + h / 2, kBlack, 60);          // the first column
  EXPECT_PIXEL(png, x + w / 2, y, kBlack, 60);          // the first row
  EXPECT_PIXEL(png, x + w - 1, y + h / 2, kBlack, 60);  // the last column
  EXPECT_PIXEL(png, x + w / 2, y + h - 1, kBlack, 60);  // the last row
  EXPECT_PIXEL(png, x + 2, y + h / 2, kWhite, 60);      // inside
  EXPECT_PIXEL(png, x + w + 1, y + h / 2, kWhite, 8);   // beyond the last column
  EXPECT_PIXEL(png, x + w / 2, y + h + 1, kWhite, 8);   // beyond the last row
}

TEST_F(MediaE2e, LinesOfEveryDashStyle) {
  const std::string png = SnapOf(kLinesMovie, "lines");
  ASSERT_FALSE(png.empty());
  for (size_t i = 0; i < std::size(kDashes); ++i) {
    SCOPED_TRACE(kDashes[i].style);
    const int y = DashY(i);
    EXPECT_PIXEL(png, int(kLineX0 + kDashes[i].inDash), y, kBlue, 40);
    if (kDashes[i].inGap > 0) EXPECT_PIXEL(png, int(kLineX0 + kDashes[i].inGap), y, kWhite, 40);
    EXPECT_PIXEL(png, kLineX0 + 50, y + 8, kWhite, 8);  // the stroke is 5 px wide
  }
}

TEST_F(MediaE2e, ArrowheadsOfEveryKind) {
  const std::string png = SnapOf(kLinesMovie, "lines");
  ASSERT_FALSE(png.empty());
  const int tip = kLineX1;
  struct Probe {
    int kind, dx, dy;
  };
  // Points inside each head, off the 5 px line itself.
  for (const Probe& p : {Probe{0, 5, 2}, {0, -3, 4}, {1, -10, 3}, {2, -15, 4}, {3, -10, 5}, {4, 3, 1}}) {
    SCOPED_TRACE(p.kind);
    EXPECT_PIXEL(png, tip + p.dx, HeadY(p.kind) + p.dy, kBlue, 60);
  }
  // Pointed heads end at the tip; the diamond and the oval reach beyond it.
  for (int kind : {1, 2, 3}) EXPECT_PIXEL(png, tip + 6, HeadY(kind), kWhite, 8);
}

TEST_F(MediaE2e, ButtonScriptRunsWhenClicked) {
  const e2e::Result& r = Get(kButtonMovie);
  ASSERT_TRUE(r.loaded) << r.error;
  ExpectQuietLog(r);
  ASSERT_EQ(r.fscommands.size(), 1u);
  EXPECT_EQ(r.fscommands[0].first, "clicked");
  EXPECT_EQ(r.fscommands[0].second, "go");
}

// Halfway through the entrances, and in an exit's last frame.
TEST_F(MediaE2e, MasksHalfwayThroughTheirEffects) {
  const std::string png = SnapOf(kMidMovie, "mid");
  ASSERT_FALSE(png.empty());
  const auto at = [&](const char* name, double px, double py) {
    for (const EffectSprite& e : kEffects)
      if (std::string(e.name) == name) return e2e::PixelAt(png, e.x + int(px * kBoxW), e.y + int(py * kBoxH));
    return e2e::Rgba{};
  };
  const auto is = [](e2e::Rgba got, e2e::Rgba want) { return e2e::Near(got, want, 40); };
  // Wipe from below: the lower part shows, the upper part not yet.
  EXPECT_TRUE(is(at("Wipe", 0.5, 0.85), kRed));
  EXPECT_TRUE(is(at("Wipe", 0.5, 0.15), kWhite));
  // Strips from the right: the right edge shows, the left part not yet.
  EXPECT_TRUE(is(at("Strips", 0.97, 0.9), kRed));
  EXPECT_TRUE(is(at("Strips", 0.1, 0.9), kWhite));
  // Split: a band around the horizontal centre line.
  EXPECT_TRUE(is(at("Split", 0.5, 0.5), kRed));
  EXPECT_TRUE(is(at("Split", 0.5, 0.05), kWhite));
  // Box out: a growing box around the centre.
  EXPECT_TRUE(is(at("Reveal", 0.5, 0.5), kRed));
  EXPECT_TRUE(is(at("Reveal", 0.05, 0.05), kWhite));
  // Peek: the whole box within its margin.
  EXPECT_TRUE(is(at("Peek", 0.5, 0.5), kRed));
  EXPECT_TRUE(is(at("Peek", 0.05, 0.95), kRed));
  // The exit wipe leaves downwards: the lower part still shows.
  EXPECT_TRUE(is(at("WipeOut", 0.5, 0.85), kRed));
  EXPECT_TRUE(is(at("WipeOut", 0.5, 0.15), kWhite));
  // The box-out exit in its last frame: its mask has shrunk to nothing; the
  // sprite must not flash back whole.
  EXPECT_TRUE(is(at("RevealOut", 0.7, 0.5), kWhite));
  EXPECT_TRUE(is(at("RevealOut", 0.05, 0.05), kWhite));
}

TEST_F(MediaE2e, MasksAfterTheirEffects) {
  const std::string png = SnapOf(kAfterMovie, "after");
  ASSERT_FALSE(png.empty());
  for (const EffectSprite& e : kEffects) {
    SCOPED_TRACE(e.name);
    const e2e::Rgba want = e.id > 0 ? kRed : kWhite;  // entrances revealed, exits gone
    for (auto [px, py] : {std::pair{0.5, 0.5}, {0.05, 0.05}, {0.95, 0.95}})
      EXPECT_PIXEL(png, e.x + int(px * kBoxW), e.y + int(py * kBoxH), want, 40);
  }
}

TEST_F(MediaE2e, MovieWithoutItsUnusableTrackPlays) {
  const e2e::Result& r = Get(kNoAudioMovie);
  ASSERT_TRUE(r.loaded) << r.error;
  ExpectQuietLog(r);
  EXPECT_EQ(r.traces, std::vector<std::string>{"audio movie"});
}

TEST_F(MediaE2e, Mp3TracksAreAccepted) {
  if (results_->size() <= kAudioMovie) GTEST_SKIP() << "no lame";
  for (MovieIndex i : {kAudioMovie, kEventAudioMovie}) {
    const e2e::Result& r = Get(i);
    ASSERT_TRUE(r.loaded) << r.error;
    ExpectQuietLog(r);
    EXPECT_EQ(r.traces, std::vector<std::string>{"audio movie"});
  }
}

}  // namespace
