// The media methods of ConversionModule in whole movies: AddGraphic, AddLine,
// AddButton, the timeline audio track and the mask effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

#include "platform/base/paths.h"
#include "platform/emf/emf.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/effects/masks.h"
#include "swfwriter/tests/media_fixtures.h"
#include "swfwriter/workers.h"
#include "tests/swf/swf_reader.h"

using namespace rendivex;
namespace fx = media_fixtures;
namespace fs = std::filesystem;

namespace {

using swftest::Find;
using swftest::Place;
using swftest::ReadPlaceObject2;

class MediaTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return (dir_.path() / name).string(); }
  std::string LastError() {
    std::string e;
    m_.GetLastError(&e);
    return e;
  }
  void Open(double fps = 12) { ASSERT_EQ(m_.OpenSwf(Path("m.swf"), 11520, 8640, fps, 0), S_OK); }
  swftest::Movie Close() {
    EXPECT_EQ(m_.CloseSwf(), S_OK) << LastError();
    return swftest::ParseFile(Path("m.swf"));
  }
  // The placements of the sprite that holds the named object.
  static Place PlacementOf(const swftest::Movie& movie, const std::string& name) {
    for (const auto& t : movie.tags) {
      if (t.code != 39) continue;
      for (const auto& c : swftest::SpriteChildren(t))
        if (c.code == 26 && ReadPlaceObject2(c).name == name) return ReadPlaceObject2(c);
    }
    ADD_FAILURE() << "no placement of " << name;
    return {};
  }
  plx::TempDir dir_{"swfmedia"};
  ConversionModule m_;
};

// ---- pictures -------------------------------------------------------------------------

TEST_F(MediaTest, LosslessPictureAtItsOwnSize) {
  ASSERT_TRUE(fx::WritePng(Path("p.png"), fx::Quadrants(100, 50, 200)));
  Open();
  m_.BeginSprite("S", 0, 0, 2000, 1000, 1, 0);
  ASSERT_EQ(m_.AddGraphic("pic", Path("p.png"), 300, 400, 2, 100, 50, 0), S_OK) << LastError();
  m_.EndSprite();
  const auto movie = Close();
  const auto* bitmap = Find(movie.tags, 36);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->body[2], 5);
  EXPECT_EQ(swftest::U16(bitmap->body, 3), 100);
  EXPECT_EQ(swftest::U16(bitmap->body, 5), 50);
  const auto* shape = Find(movie.tags, 32);
  ASSERT_TRUE(shape);
  EXPECT_EQ(swftest::U16(shape->body, 0), swftest::U16(bitmap->body, 0) + 1);
  const Place p = PlacementOf(movie, "pic");
  EXPECT_EQ(p.id, swftest::U16(shape->body, 0));
  EXPECT_EQ(p.depth, 2);
  EXPECT_FALSE(p.hasScale);
  EXPECT_EQ(p.tx, 300);
  EXPECT_EQ(p.ty, 400);
}

TEST_F(MediaTest, RasterSizeFollowsTheOversizePercentAndStaysWithinLimits) {
  ASSERT_TRUE(fx::WritePng(Path("p.png"), fx::Quadrants(40, 20)));
  struct Case {
    int percent, width, height, rasterW, rasterH;
    double scale;
  };
  for (const Case& c : {Case{200, 100, 50, 200, 100, 0.5}, Case{50, 1, 1, 1, 1, 2.0},
                        Case{100, 3276, 100, 1638, 50, 2.0}}) {
    SCOPED_TRACE(c.percent);
    m_.SetImageOversizePercent(c.percent);
    Open();
    m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
    ASSERT_EQ(m_.AddGraphic("pic", Path("p.png"), 0, 0, 2, c.width, c.height, 1), S_OK);
    m_.EndSprite();
    const auto movie = Close();
    const RasterPlan plan = PlanRaster(c.width, c.height, c.percent);
    EXPECT_EQ(plan.width, c.rasterW);
    EXPECT_EQ(plan.height, c.rasterH);
    EXPECT_NEAR(PlacementOf(movie, "pic").sx, c.scale, 1e-4);
    ASSERT_TRUE(Find(movie.tags, 35));  // DefineBitsJPEG3
  }
}

TEST_F(MediaTest, PictureFailuresAreReportedAndWriteNothing) {
  ASSERT_TRUE(fx::WritePng(Path("p.png"), fx::Quadrants(4, 4)));
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  EXPECT_EQ(m_.AddGraphic("a", Path("missing.png"), 0, 0, 2, 10, 10, 0), S_FALSE);
  EXPECT_NE(LastError().find("missing.png"), std::string::npos) << LastError();
  EXPECT_EQ(m_.AddGraphic("b", Path("p.png"), 0, 0, 2, 10, 10, 2), S_FALSE);
  EXPECT_NE(LastError().find("compression type 2"), std::string::npos);
  m_.SetImageOversizePercent(0);
  EXPECT_EQ(m_.AddGraphic("c", Path("p.png"), 0, 0, 2, 10, 10, 0), S_FALSE);
  EXPECT_NE(LastError().find("oversize percent"), std::string::npos);
  EXPECT_EQ(m_.AddGraphic("d", Path("p.png"), 0, 0, 2, 0, 10, 0), S_OK);  // nothing to draw
  m_.EndSprite();
  const auto movie = Close();
  EXPECT_EQ(swftest::CountCode(movie.tags, 36), 0);
  EXPECT_EQ(swftest::CountCode(movie.tags, 32), 0);
}

// A JPEG no larger than its raster goes into the movie as it is, stretched
// over the raster's rectangle by the fill; a larger one, or any with keeping
// switched off, is decoded and encoded as every other picture.
TEST_F(MediaTest, JpegNoLargerThanItsRasterIsStoredAsItIs) {
  ASSERT_TRUE(fx::WriteJpeg(Path("small.jpg"), fx::Quadrants(80, 40)));
  ASSERT_TRUE(fx::WriteJpeg(Path("large.jpg"), fx::Quadrants(200, 100)));
  const std::string small = plx::ReadFileBytes(Path("small.jpg")).value();
  struct Case {
    const char* file;
    bool keep;
    int code;  // the bitmap tag: 21 DefineBitsJPEG2, 35 DefineBitsJPEG3
  };
  for (const Case& c : {Case{"small.jpg", true, 21}, Case{"large.jpg", true, 35},
                        Case{"small.jpg", false, 35}}) {
    SCOPED_TRACE(std::string(c.file) + (c.keep ? " kept" : " encoded"));
    WriteOptions options;
    options.keepJpeg = c.keep;
    m_.SetWriteOptions(options);
    Open();
    m_.BeginSprite("S", 0, 0, 2000, 1000, 1, 0);
    ASSERT_EQ(m_.AddGraphic("pic", Path(c.file), 300, 400, 2, 100, 50, 1), S_OK) << LastError();
    m_.EndSprite();
    const auto movie = Close();
    EXPECT_EQ(swftest::CountCode(movie.tags, 21) + swftest::CountCode(movie.tags, 35), 1);
    const auto* bitmap = Find(movie.tags, c.code);
    ASSERT_TRUE(bitmap);
    const auto* shape = Find(movie.tags, 32);
    ASSERT_TRUE(shape);
    EXPECT_EQ(swftest::U16(shape->body, 0), swftest::U16(bitmap->body, 0) + 1);
    EXPECT_EQ(PlacementOf(movie, "pic").id, swftest::U16(shape->body, 0));
    // The rectangle is the raster's (100 x 50 pixels) whatever the bitmap's size.
    const auto bounds = swftest::ShapeBounds(*shape);
    EXPECT_NEAR(bounds.xmax - bounds.xmin, 2000, 1);
    EXPECT_NEAR(bounds.ymax - bounds.ymin, 1000, 1);
    if (c.code == 21) {
      const std::string stored(bitmap->body.begin() + 6, bitmap->body.end() - 2);
      EXPECT_EQ(stored, small);  // the file's own bytes, between the tag's markers
      const auto fill = swftest::FirstBitmapFill(*shape);
      ASSERT_TRUE(fill);
      EXPECT_EQ(fill->bitmap, swftest::U16(bitmap->body, 0));
      EXPECT_NEAR(fill->sx, 20.0 * 100 / 80, 1e-3);
      EXPECT_NEAR(fill->sy, 20.0 * 50 / 40, 1e-3);
    }
  }
}

// With background work the pictures are encoded and the file written by the
// writer's workers: the movie is the same, byte for byte, plain or compressed,
// for every kind of picture (a metafile stays on the building thread) between
// text, lines and effects that take character ids of their own.
TEST_F(MediaTest, BackgroundWorkWritesTheSameMovie) {
  const fx::Pixels q = fx::Quadrants(120, 80, 200);
  ASSERT_TRUE(fx::WritePng(Path("a.png"), q));
  ASSERT_TRUE(fx::WriteJpeg(Path("small.jpg"), fx::Quadrants(60, 40)));
  ASSERT_TRUE(fx::WriteJpeg(Path("large.jpg"), fx::Quadrants(400, 300)));
  fx::WriteBytes(Path("a.gif"), fx::Gif(q));
  ASSERT_TRUE(plx::emf::WriteEmf(Path("a.emf"), q.width, q.height, q.rgba));
  const auto build = [&](const std::string& file, bool background, int compress) {
    SetNextCharacterIdForTesting(100);
    ConversionModule m;
    WriteOptions options;
    options.background = background;
    options.keepJpeg = true;
    m.SetWriteOptions(options);
    EXPECT_EQ(m.OpenSwf(Path(file), 11520, 8640, 12, compress), S_OK);
    m.BeginSprite("S", 0, 0, 4000, 3000, 1, 0);
    int depth = 2;
    for (const char* picture : {"a.png", "small.jpg", "a.gif", "large.jpg", "a.emf", "a.png"}) {
      for (int type : {0, 1}) {
        const int d = depth++;
        EXPECT_EQ(m.AddGraphic("p" + std::to_string(d), Path(picture), 0, 0, d, 100, 70, type),
                  S_OK)
            << picture;
      }
      const int d = depth++;
      EXPECT_EQ(m.AddLine("l" + std::to_string(d), 0, 0, 900, 300, d, 0xFF, 20, 0, 0, -1, -1),
                S_OK);
    }
    EXPECT_EQ(m.AddText("t", "Background", "Arial", 0, 0, depth++, 0, 0, 0, 255, 12, 0, 0, 0), S_OK);
    m.EndSprite();
    EXPECT_EQ(m.AddEffect("S", 1, 2, 0, 10, 300, 200), S_OK);
    EXPECT_EQ(m.CloseSwf(), S_OK);
    EXPECT_EQ(m.WaitForMovie(), S_OK);
    return plx::ReadFileBytes(Path(file)).value_or("");
  };
  for (int compress : {0, 1}) {
    SCOPED_TRACE(compress);
    const std::string here = build("here.swf", false, compress);
    const std::string there = build("there.swf", true, compress);
    ASSERT_FALSE(here.empty());
    EXPECT_TRUE(here == there);
    // Every picture made its bitmap: one JPEG kept twice, the others encoded.
    const auto movie = swftest::ParseFile(Path("there.swf"));
    EXPECT_EQ(swftest::CountCode(movie.tags, 21), 2);
    EXPECT_EQ(swftest::CountCode(movie.tags, 35) + swftest::CountCode(movie.tags, 36), 10);
  }
}

// A picture handed over in memory makes the movie its PNG file makes, byte
// for byte: translucent pixels, drawn at their own size and scaled, lossless
// and JPEG, on the building thread and by the workers. Pixels that do not
// fill their size are refused, naming the picture.
TEST_F(MediaTest, PixelsInMemoryWriteTheMovieTheirFileWrites) {
  fx::Pixels q = fx::Quadrants(90, 60, 200);
  *q.at(0, 0) = 0, q.at(0, 0)[3] = 0;  // one transparent pixel
  ASSERT_TRUE(fx::WritePng(Path("q.png"), q));
  const auto build = [&](const std::string& file, bool pixels, bool background) {
    SetNextCharacterIdForTesting(100);
    ConversionModule m;
    WriteOptions options;
    options.background = background;
    m.SetWriteOptions(options);
    EXPECT_EQ(m.OpenSwf(Path(file), 11520, 8640, 12, 0), S_OK);
    m.BeginSprite("S", 0, 0, 4000, 3000, 1, 0);
    int depth = 2;
    for (const auto& [width, height] : {std::pair{90, 60}, std::pair{45, 30}, std::pair{200, 150}}) {
      for (int type : {0, 1}) {
        const std::string name = "p" + std::to_string(depth);
        const HRESULT hr =
            pixels ? m.AddGraphicPixels(name, {q.width, q.height, q.rgba}, "q.png", 0, 0, depth,
                                        width, height, type)
                   : m.AddGraphic(name, Path("q.png"), 0, 0, depth, width, height, type);
        EXPECT_EQ(hr, S_OK) << width << " " << type;
        ++depth;
      }
    }
    m.EndSprite();
    EXPECT_EQ(m.CloseSwf(), S_OK);
    EXPECT_EQ(m.WaitForMovie(), S_OK);
    return plx::ReadFileBytes(Path(file)).value_or("");
  };
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    const std::string fromFile = build("file.swf", false, background);
    ASSERT_FALSE(fromFile.empty());
    EXPECT_TRUE(fromFile == build("pixels.swf", true, background));
  }

  struct Bad {
    const char* what;
    RgbaImage pixels;
  };
  const Bad bad[] = {
      {.what = "no pixels", .pixels = {}},
      {.what = "too few for the size", .pixels = {4, 4, std::vector<uint8_t>(4 * 4 * 4 - 1)}},
      {.what = "too many for the size", .pixels = {2, 2, std::vector<uint8_t>(4 * 4 * 4)}},
  };
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  for (const Bad& b : bad) {
    EXPECT_EQ(m_.AddGraphicPixels("b", b.pixels, "shape picture", 0, 0, 2, 10, 10, 0), S_FALSE)
        << b.what;
    EXPECT_NE(LastError().find("shape picture"), std::string::npos) << b.what << ": " << LastError();
  }
  m_.EndSprite();
  EXPECT_EQ(swftest::CountCode(Close().tags, 36), 0);
}

// The writer's workers are started as the work needs them: jobs handed over
// one after another, each awaited, keep one thread busy, not one a processor
// (a 3-slide deck starts what its movies use). A job's exception comes back
// through its future.
TEST(Workers, JobsAwaitedOneByOneStartOneThread) {
  const auto threads = [] {
    return std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator());
  };
  const auto before = threads();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(InBackground([i] { return i * 2; }).get(), i * 2);
  std::future<void> failing = InBackground([] { throw std::runtime_error("not written"); });
  EXPECT_THROW(failing.get(), std::runtime_error);
  EXPECT_LE(threads() - before, 1);
}

// With background work, what fails on a worker is told by WaitForMovie: a
// picture that cannot be decoded after all (a PNG cut after its header) is
// drawn clear and its text is the last error, the movie is written; a file
// that cannot be written is S_FALSE with the writer's reason, as CloseSwf
// says without background work.
TEST_F(MediaTest, BackgroundFailuresAreToldByTheWait) {
  ASSERT_TRUE(fx::WritePng(Path("a.png"), fx::Quadrants(40, 30)));
  const std::string png = plx::ReadFileBytes(Path("a.png")).value();
  fx::WriteBytes(Path("cut.png"), png.substr(0, 40));
  WriteOptions options;
  options.background = true;
  m_.SetWriteOptions(options);
  Open();
  m_.BeginSprite("S", 0, 0, 2000, 1000, 1, 0);
  ASSERT_EQ(m_.AddGraphic("cut", Path("cut.png"), 0, 0, 2, 40, 30, 0), S_OK);
  ASSERT_EQ(m_.AddGraphic("whole", Path("a.png"), 0, 0, 3, 40, 30, 0), S_OK);
  m_.EndSprite();
  EXPECT_EQ(m_.CloseSwf(), S_OK);
  EXPECT_EQ(m_.WaitForMovie(), S_OK);
  EXPECT_NE(LastError().find("cut.png"), std::string::npos) << LastError();
  const auto movie = swftest::ParseFile(Path("m.swf"));
  ASSERT_EQ(swftest::CountCode(movie.tags, 36), 2);
  const auto clear = swftest::Inflate(Find(movie.tags, 36)->body, 7);
  EXPECT_TRUE(std::all_of(clear.begin(), clear.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(m_.WaitForMovie(), S_OK);  // nothing waits any more

  const fs::path folder = dir_.path() / "gone";
  fs::create_directory(folder);
  ASSERT_EQ(m_.OpenSwf((folder / "m.swf").string(), 100, 100, 12, 1), S_OK);
  fs::remove(folder);
  EXPECT_EQ(m_.CloseSwf(), S_OK);
  EXPECT_EQ(m_.WaitForMovie(), S_FALSE);
  EXPECT_EQ(LastError(), "Could not write output file: cannot make a temporary file beside " +
                             (folder / "m.swf").string() + ": No such file or directory");
}

TEST_F(MediaTest, ChangedRegionsOfTwoPicturesArePlacedAsOneSprite) {
  fx::Pixels before = fx::Solid(60, 40, 0, 0, 255);
  fx::Pixels after = before;
  after.at(5, 5)[0] = 255;
  after.at(50, 35)[1] = 255;
  ASSERT_TRUE(fx::WritePng(Path("a.png"), before));
  ASSERT_TRUE(fx::WritePng(Path("b.png"), after));
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  for (int type : {0, 1})
    ASSERT_EQ(m_.AddGraphicDiff("d" + std::to_string(type), Path("a.png"), Path("b.png"), 100, 200,
                                2 + type, 60, 40, type), S_OK) << LastError();
  EXPECT_EQ(m_.AddGraphicDiff("x", Path("a.png"), Path("gone.png"), 0, 0, 9, 60, 40, 0), S_FALSE);
  EXPECT_NE(LastError().find("gone.png"), std::string::npos);
  m_.EndSprite();
  const auto movie = Close();
  EXPECT_EQ(swftest::CountCode(movie.tags, 20), 2);  // lossless patches
  EXPECT_EQ(swftest::CountCode(movie.tags, 21), 1);  // one JPEG patch spans both
  const Place p = PlacementOf(movie, "d1");
  EXPECT_EQ(p.depth, 3);
  EXPECT_EQ(p.tx, 100);
}

// ---- lines ----------------------------------------------------------------------------

TEST_F(MediaTest, LineWithHeadsIsOneShapeAtItsDepth) {
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  ASSERT_EQ(m_.AddLine("ln", 0, 0, 1000, 0, 5, 0xFF, 20, 0x8, 100, 2, 0), S_OK);
  m_.EndSprite();
  const auto movie = Close();
  EXPECT_EQ(swftest::CountCode(movie.tags, 32), 1);
  const Place p = PlacementOf(movie, "ln");
  EXPECT_EQ(p.depth, 5);
  EXPECT_EQ(p.id, swftest::U16(Find(movie.tags, 32)->body, 0));
}

// ---- buttons --------------------------------------------------------------------------

TEST_F(MediaTest, ButtonWithAScriptThatDoesNotCompile) {
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  SetNextCharacterIdForTesting(6);
  ASSERT_EQ(m_.AddButton("btn", 40, 60, 3, 2000, 1000, "this is ( not a script"), S_OK);
  m_.EndSprite();
  const auto movie = Close();
  const auto* button = Find(movie.tags, 7);
  ASSERT_TRUE(button);
  EXPECT_EQ(button->body, (swftest::Bytes{7, 0, 8, 6, 0, 3, 0, 2, 0, 0, 0}));
  const auto* shape = Find(movie.tags, 32);
  ASSERT_TRUE(shape);
  EXPECT_EQ(swftest::U16(shape->body, 0), 6);
  const Place p = PlacementOf(movie, "btn");
  EXPECT_EQ(p.id, 7);
  EXPECT_EQ(p.depth, 3);
  EXPECT_EQ(p.tx, 40);
  EXPECT_EQ(p.ty, 60);
}

TEST_F(MediaTest, ButtonActionsAreCompiledBetweenTheEndFlags) {
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  ASSERT_EQ(m_.AddButton("btn", 0, 0, 1, 100, 100, "fscommand(\"clicked\", \"yes\");"), S_OK);
  m_.EndSprite();
  const auto movie = Close();
  const auto* button = Find(movie.tags, 7);
  ASSERT_TRUE(button);
  const auto& b = button->body;
  EXPECT_EQ(b[9], 0);  // CharacterEndFlag after the 7-byte record
  EXPECT_GT(b.size(), 11u);
  EXPECT_EQ(b.back(), 0);
  const std::string actions(b.begin() + 10, b.end());
  EXPECT_NE(actions.find("FSCommand:clicked"), std::string::npos);
}

TEST_F(MediaTest, ButtonScriptTextReachesTheCompilerAsItIs) {
  // "Ã©" must arrive in the movie as its two code-page bytes; converting the
  // text before compiling would turn it into a single "é".
  Open();
  m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
  ASSERT_EQ(m_.AddButton("btn", 0, 0, 1, 100, 100, "fscommand(\"\u00c3\u00a9\");"), S_OK);
  ASSERT_EQ(m_.AddButton("btn2", 0, 0, 2, 100, 100, "fscommand(\"Ã©\");"), S_OK);
  m_.EndSprite();
  const auto movie = Close();
  int seen = 0;
  for (const auto& t : movie.tags) {
    if (t.code != 7) continue;
    const std::string body(t.body.begin(), t.body.end());
    EXPECT_NE(body.find("FSCommand:\xC3\xA9"), std::string::npos);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

// ---- timeline audio -------------------------------------------------------------------

TEST_F(MediaTest, StreamedTrackLengthensTheMovie) {
  if (!fx::MakeToneMp3(Path("t.mp3"), 44100, 1.0, 128)) GTEST_SKIP() << "no lame";
  Open(12);
  m_.SetTimelineAudio(1, Path("t.mp3"), 0);
  const auto movie = Close();
  EXPECT_EQ(swftest::CountCode(movie.tags, 45), 1);
  const int blocks = swftest::CountCode(movie.tags, 19);
  EXPECT_GE(blocks, 12);
  // The head comes in frame 1, before that frame's ShowFrame.
  size_t frame = 0;
  for (const auto& t : movie.tags) {
    if (t.code == 1) ++frame;
    if (t.code == 45) {
      EXPECT_EQ(frame, 1u);
    }
  }
  EXPECT_GE(movie.frameCount, blocks + 1);
}

TEST_F(MediaTest, EventTrackIsOneDefineSoundAndStartSound) {
  if (!fx::MakeToneMp3(Path("t.mp3"), 22050, 0.5, 32)) GTEST_SKIP() << "no lame";
  Open(12);
  m_.SetTimelineAudio(0, Path("t.mp3"), 3);
  const auto movie = Close();
  const auto* sound = Find(movie.tags, 14);
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->body[2] >> 4, 2);  // MP3
  const auto* start = Find(movie.tags, 15);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->body, (swftest::Bytes{sound->body[0], sound->body[1], 0}));
}

// A track that cannot be used costs the movie its sound, not the movie: it is
// written as it would be without audio, and the close says why.
TEST_F(MediaTest, UnusableTrackIsLeftOutAndReported) {
  fx::WriteBytes(Path("text.mp3"), "no frames");
  // Four MPEG-1 Layer III frames at 48 kHz, a rate no sound header carries.
  std::string frames48k;
  for (int i = 0; i < 4; ++i) frames48k += std::string("\xFF\xFB\x94\x44") + std::string(380, '\0');
  fx::WriteBytes(Path("48k.mp3"), frames48k);
  auto build = [&](const std::string* audio, bool loop) {
    SetNextCharacterIdForTesting(30);
    Open();
    m_.BeginSprite("S", 0, 0, 100, 100, 1, 0);
    m_.EndSprite();
    m_.Animate("S", kPropX, 0, 100, 0, 4, 0);
    if (audio) m_.SetTimelineAudio(1, Path(*audio), loop);
    return m_.CloseSwf();
  };
  ASSERT_EQ(build(nullptr, false), S_OK);
  const swftest::Bytes silent = swftest::ReadFile(Path("m.swf"));
  std::vector<std::string> traced;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) { traced.emplace_back(fields); });
  struct Case {
    std::string file;
    bool loop;
    const char* why;
  };
  for (const Case& c : {Case{"missing.mp3", false, "Could not open audio file"},
                        Case{"text.mp3", false, "No MPEG Layer III audio frames"},
                        Case{"48k.mp3", true, "Audio sample rate 48000 Hz"}}) {
    SCOPED_TRACE(c.file);
    fs::remove(Path("m.swf"));
    traced.clear();
    EXPECT_EQ(build(&c.file, c.loop), S_FALSE);
    const std::string error = LastError();
    EXPECT_EQ(error.rfind("CloseSwf: the movie is written without its timeline audio " +
                              Path(c.file),
                          0),
              0u)
        << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [&](const std::string& line) {
      return line.find(Path(c.file)) != std::string::npos;
    }));
    ASSERT_TRUE(fs::exists(Path("m.swf")));
    const swftest::Bytes written = swftest::ReadFile(Path("m.swf"));
    EXPECT_EQ(written, silent);
    const auto movie = swftest::Parse(written);
    for (uint16_t code : {swftest::kDefineSound, swftest::kStartSound, swftest::kSoundStreamHead,
                          swftest::kSoundStreamHead2, swftest::kSoundStreamBlock})
      EXPECT_EQ(swftest::CountCode(movie.tags, code), 0) << code;
  }
  plx::SetTraceTap(nullptr);
}

// ---- mask effects ---------------------------------------------------------------------

class EffectTest : public MediaTest {
 protected:
  // A 200 x 100 sprite named Box; the effect's frames from the holder sprite.
  struct Frames {
    std::vector<std::vector<Place>> masks;  // per holder frame, the depth-0 placements
    std::vector<int> removals;              // holder frames with a RemoveObject2 at depth 0
    int maskShapes = 0, morphShapes = 0;
  };
  Frames Run(const std::vector<std::array<int, 5>>& effects) {  // id, param, start, duration, -
    Open();
    m_.BeginSprite("Box", 300, 200, 200, 100, 1, 0);
    m_.AddLine("l", 0, 0, 100, 0, 1, 0, 20, 0, 0, -1, -1);
    m_.EndSprite();
    for (const auto& e : effects) m_.AddEffect("Box", e[0], e[1], e[2], e[3], 300, 200);
    m_.Animate("Box", 1, 300, 300, 0, 40, 0);
    const auto movie = Close();
    Frames f;
    const swftest::Tag* holder = nullptr;
    for (const auto& t : movie.tags) {
      if (t.code == 32) ++f.maskShapes;
      if (t.code == 46) ++f.morphShapes;
      if (t.code == 39) holder = &t;  // holders come after the sprites they show
    }
    f.maskShapes -= 1;  // the line
    int frame = 0;
    f.masks.emplace_back();
    for (const auto& c : swftest::SpriteChildren(*holder)) {
      if (c.code == 1) ++frame, f.masks.emplace_back();
      if (c.code == 26 && ReadPlaceObject2(c).depth == 0) f.masks[frame].push_back(ReadPlaceObject2(c));
      if (c.code == 28 && swftest::U16(c.body, 0) == 0) f.removals.push_back(frame);
    }
    return f;
  }
  // The first mask placement in each holder frame that has one.
  static std::vector<Place> Sequence(const Frames& f) {
    std::vector<Place> out;
    for (const auto& frame : f.masks)
      if (!frame.empty()) out.push_back(frame[0]);
    return out;
  }
};

TEST_F(EffectTest, WipeMovesTheMaskOntoTheSpriteAndRemovesIt) {
  const Frames f = Run({{1, 1, 10, 4, 0}});
  const auto seq = Sequence(f);
  ASSERT_EQ(seq.size(), 4u);
  const int ys[] = {250, 200, 175, 150};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(seq[k].tx, 200);
    EXPECT_EQ(seq[k].ty, ys[k]);
    EXPECT_EQ(seq[k].clip, 10000);
    EXPECT_EQ(seq[k].move, k > 0);
  }
  EXPECT_EQ(f.maskShapes, 1);
  ASSERT_EQ(f.removals.size(), 1u);
}

TEST_F(EffectTest, ExitWipeLeavesTowardsItsSide) {
  const auto seq = Sequence(Run({{-1, 1, 10, 4, 0}}));
  ASSERT_EQ(seq.size(), 4u);
  const int ys[] = {150, 200, 225, 250};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(seq[k].ty, ys[k]);
}

TEST_F(EffectTest, StripsComeFromTheRightInSteps) {
  const auto seq = Sequence(Run({{4, 1, 10, 4, 0}}));
  ASSERT_EQ(seq.size(), 4u);
  const int xs[] = {800, 650, 500, 350};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(seq[k].tx, xs[k]);
}

TEST_F(EffectTest, PeekClipsToTheBoxPlusAMargin) {
  const Frames f = Run({{6, 0, 10, 14, 0}});
  const auto seq = Sequence(f);
  ASSERT_EQ(seq.size(), 1u);
  EXPECT_EQ(seq[0].tx, 300);
  EXPECT_EQ(seq[0].ty, 200);
  EXPECT_EQ(f.removals.size(), 1u);
}

TEST_F(EffectTest, SplitScalesAndMorphs) {
  const auto rect = Sequence(Run({{5, 1, 10, 4, 0}}));
  ASSERT_EQ(rect.size(), 4u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(rect[k].hasScale);
    EXPECT_DOUBLE_EQ(rect[k].sx, 1);
    EXPECT_NEAR(rect[k].sy, k * 0.25, 1e-4);
  }
  const Frames morph = Run({{-5, 2, 10, 4, 0}});
  const auto seq = Sequence(morph);
  ASSERT_EQ(seq.size(), 4u);
  const int ratios[] = {65535, 49152, 32768, 16384};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(seq[k].ratio, ratios[k]);
  EXPECT_EQ(morph.morphShapes, 1);
}

// The mask stays on through the effect's last frame and goes one frame later.
TEST_F(EffectTest, ShapeRevealIsNotRemovedAFrameEarly) {
  const Frames f = Run({{3, 1, 10, 4, 0}});
  const auto seq = Sequence(f);
  ASSERT_EQ(seq.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(seq[k].sx, (k + 1) * 0.25, 1e-4);
  ASSERT_EQ(f.removals.size(), 1u);
  EXPECT_GT(f.removals[0], 0);
  // The exit ends with an empty mask, never showing the whole sprite again.
  const auto exit = Sequence(Run({{-3, 1, 10, 4, 0}}));
  ASSERT_EQ(exit.size(), 4u);
  EXPECT_NEAR(exit.back().sx, 0, 1e-4);
}

TEST_F(EffectTest, CircleInOnASmallSpriteStillHasAnArea) {
  const auto seq = Sequence(Run({{3, 5, 10, 4, 0}}));  // 200 x 100 sprite
  ASSERT_FALSE(seq.empty());
  EXPECT_NEAR(seq[0].sx, 200 / 790.0, 1e-4);
  EXPECT_EQ(RevealScale(5, 10, 10, 4, 1600, false), 2);
}

// A mask is reused only where it has the same outline.
TEST_F(EffectTest, MaskCacheKeysIncludeTheVariant) {
  const Frames f = Run({{3, 1, 2, 4, 0}, {3, 2, 10, 4, 0}, {3, 1, 20, 4, 0}});
  EXPECT_EQ(f.maskShapes, 2);  // box out and plus out; the second box out reuses
  const Frames wipes = Run({{1, 1, 2, 4, 0}, {1, 3, 10, 4, 0}});
  EXPECT_EQ(wipes.maskShapes, 1);  // a Wipe's outline is the sprite's box whatever its side
  // The reused mask is placed at the start of the second effect too.
  const auto seq = Sequence(wipes);
  ASSERT_EQ(seq.size(), 8u);
  EXPECT_FALSE(seq[4].move);
  EXPECT_EQ(seq[4].tx, 400);  // from the right: A + W
}

}  // namespace
