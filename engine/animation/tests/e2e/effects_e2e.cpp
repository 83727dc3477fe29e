// Effect families played in Ruffle. Each scene (one family) is written once
// per checked frame, stopped there with a snap. From each snap the test
// measures every sprite (solid colour on white): box centre, box size and
// colour, and compares them with what the recorded keyframes give at that
// frame, worked out below by the writer's rule: per frame the first keyframe
// in call order that covers it, its value truncated, relative ones added to
// the value held, the last frame of a range holding its value.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "engine/animation/dispatch.h"
#include "engine/animation/sprite_table.h"
#include "engine/animation/tests/effect_parameters.h"
#include "engine/testing/recording_writer.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/render.h"
#include "platform/ui/scripted_prompter.h"
#include "swfwriter/conversion_module.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy::testing {
namespace {

namespace fs = std::filesystem;

// A 40 pixel sprite is therefore 800 writer units wide. Keyframes and table rows are in units, the
// measured pictures in pixels.
constexpr int kTwips = 20;            // writer units per pixel
constexpr int kSide = 40;             // sprite size in pixels (a bar: 60 × 20)

struct Colour {
  std::uint8_t r, g, b;
};
constexpr Colour kRed{255, 0, 0}, kGreen{0, 160, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0};

// A sprite as drawn before any effect. The turn is in degrees and counter-clockwise on screen for
// positive values, since the keyframes carry it with the opposite sign.
struct SpriteLook {
  std::string name;
  int px, py;  // centre, pixels
  Colour colour;
  int w = kSide, h = kSide;
  int rotate = 0;
};

// One call of the dispatch. The plays of a scene run in the order listed, and a later one sees the
// state that an earlier one left in the table.
struct Play {
  std::string effect, sprite;
  int start;
  bool entrance;
  float speed;
  std::string parameter;
};

// Box compares place, size and opacity; Colour reads only the pixel at the sprite's centre; Mask
// compares the visible area of masked sprites and treats the others as Box does.
enum class Check { Box, Colour, Mask };

struct Scene {
  std::string name;
  std::vector<SpriteLook> sprites;
  std::vector<Play> plays;
  // Each frame costs a movie of its own, because the playback stops at the snap.
  std::vector<int> frames;  // the checked frames
  Check check = Check::Box;
  // Slide size in points. Sixteen writer units per point make 720 points 11520 units, which is 576
  // pixels on the stage.
  double slideWidth = 720, slideHeight = 540;
};

// The order of scenes and frames is also the order of the written movies and their results, which
// are matched by position. Scenes measured by box or mask must give each sprite a different
// colour, because the colour is all that tells sprites apart in a snap; the colour scene may
// repeat red, as it reads single pixels.
const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"appear",
       {{"A", 100, 100, kRed}, {"B", 250, 100, kGreen}, {"C", 400, 100, kBlue}},
       {{"Appear", "A", 10, true, 1, ""},
        {"Flash Once Fast", "B", 10, true, -2, ""},
        {"Emphasis Blink", "C", 10, true, 1, ""},
        {"Appear", "A", 40, false, 0.5f, ""}},
       {5, 20, 35, 60}},
      {"fly",
       {{"A", 100, 100, kRed},
        {"B", 250, 200, kGreen},
        {"C", 400, 300, kBlue},
        {"D", 300, 380, kBlack}},
       {{"Fade", "A", 10, true, 1, ""},
        {"Fly From Left", "B", 10, true, 1, ""},
        {"Crawl From Down", "C", 10, true, 2, ""},
        {"Light Speed", "D", 10, true, 1, ""},
        {"Fade", "A", 45, false, 0.5f, ""},
        {"Fly From Top Right", "B", 45, false, 0.5f, ""}},
       {5, 22, 40, 75}},
      {"masks",
       {{"A", 100, 100, kRed},
        {"B", 250, 100, kGreen},
        {"C", 400, 100, kBlue},
        {"D", 250, 300, kBlack}},
       {{"Box In", "A", 10, true, 1, ""},
        {"Wipe Left", "B", 10, true, 1, ""},
        {"Peek From Left", "C", 10, true, 1, ""},
        {"Split Vertical Out", "D", 10, false, 1, ""}},
       {5, 25, 45, 70},
       Check::Mask},
      {"emphasis",
       {{"A", 100, 100, kRed, 60, 20},
        {"B", 250, 100, kGreen},
        {"C", 400, 100, kBlue},
        {"D", 250, 300, kBlack}},
       {{"Emphasis Spin", "A", 10, true, 1, "90"},
        {"Emphasis Grow Or Shrink", "B", 10, true, 1, "1.5,0.5"},
        {"Emphasis Transparency", "C", 10, true, -1, "0.5"},
        {"Emphasis Flash Bulb", "D", 10, true, 1, ""},
        {"Fade", "A", 50, false, 0.5f, ""}},
       {5, 24, 40, 70}},
      {"colour",
       {{"A", 100, 100, kRed},
        {"B", 250, 100, kRed},
        {"C", 400, 100, kRed},
        {"D", 250, 300, kBlue}},
       {{"Dim", "A", 10, true, 1, "16711680"},
        {"Emphasis Color Blend", "B", 10, true, 1, "255,65280"},
        {"Emphasis Darken", "C", 10, true, 1, "255"},
        {"Emphasis Flicker", "D", 10, true, 1, "255"}},
       {5, 25, 40, 70},
       Check::Colour},
      {"scale",
       {{"A", 100, 100, kRed},
        {"B", 250, 100, kGreen},
        {"C", 400, 100, kBlue},
        {"D", 250, 300, kBlack}},
       {{"Zoom In", "A", 10, true, 1, ""},
        {"Stretch Left", "B", 10, true, 1, ""},
        {"Swivel", "C", 10, true, 1, ""},
        {"Spiral", "D", 10, true, 1, ""},
        {"Zoom Out Slightly", "A", 45, false, 0.5f, ""}},
       {5, 22, 42, 75}},
      {"compound",
       {{"A", 100, 100, kRed},
        {"B", 250, 150, kGreen},
        {"C", 400, 100, kBlue},
        {"D", 250, 320, kBlack}},
       {{"Ease", "A", 10, true, 1, ""},
        {"Descend", "B", 10, true, 1, ""},
        {"Faded Zoom", "C", 10, true, 1, ""},
        {"Boomerang", "D", 10, true, 1, ""},
        {"Ascend", "A", 45, false, 0.5f, ""}},
       {5, 22, 42, 75}},
      {"paths",
       {{"A", 60, 60, kRed},
        {"B", 250, 60, kGreen},
        {"C", 400, 60, kBlue},
        {"D", 100, 250, kBlack}},
       {{"Motion", "A", 10, true, 1, "0 0 L 0.25 0.25~0~1"},
        {"Curve Motion", "B", 10, true, 1, "0 0 C 0.1 0 0.2 0.1 0.2 0.3 E~-1~1"},
        {"Mixed Motion", "C", 10, true, 1, "0 0 L -0.2 0 C -0.3 0.1 -0.3 0.2 -0.2 0.4 Z~0~1"},
        {"Bounce", "D", 10, true, 1, ""},
        {"Arc", "A", 50, false, 0.5f, ""}},
       {5, 25, 45, 72}},
      // A 16:9 slide: the path reaches its end there; a turned bar exits and
      // comes back with its own turn.
      {"wide",
       {{"A", 100, 100, kRed}, {"T", 400, 250, kBlue, 60, 20, 30}},
       {{"Emphasis Wave", "A", 10, true, 1, "0 0 L 0.5 0"},
        {"Motion", "A", 45, true, 0.5f, "0 0 L 0.5 0.25~0~1"},
        {"Fade", "T", 10, false, 0.5f, ""},
        {"Fly From Bottom", "T", 40, true, 0.5f, ""}},
       {5, 20, 38, 70},
       Check::Box,
       960,
       540},
  };
  return scenes;
}

std::string Scratch(const std::string& name) {
  return (fs::path(e2e::ScratchDir()) / name).string();
}

std::string SpritePng(const SpriteLook& s) {
  // The file name holds everything that shapes the picture, for example A255_0_0_40x40.png, so an
  // existing file can be reused as it is.
  const std::string path = Scratch(s.name + std::to_string(s.colour.r) + "_" +
                                   std::to_string(s.colour.g) + "_" + std::to_string(s.colour.b) +
                                   "_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png");
  if (fs::exists(path)) return path;
  ppt::Image image{s.w, s.h, {}};
  for (int i = 0; i < s.w * s.h; ++i)
    image.rgba.insert(image.rgba.end(), {s.colour.r, s.colour.g, s.colour.b, 255});
  std::ofstream(path, std::ios::binary) << ppt::EncodePng(image);
  return path;
}

// ---- the evaluator ----

struct Keyframe {
  // Covers the frames from start to start + frames, both included, so two keyframes that follow
  // each other share a frame.
  int property, from, to, start, frames;
  bool relative;
};

// What the evaluator needs from the call log, by sprite name. The keyframes stay in call order,
// because that order decides which one wins; firstFrame is the earliest frame at which the sprite
// is placed.
struct Recorded {
  std::map<std::string, std::vector<Keyframe>> keyframes;
  std::map<std::string, int> firstFrame;
  std::map<std::string, std::vector<std::pair<int, int>>> masks;  // start, frames
};

std::vector<std::string> Arguments(const std::string& call) {
  std::vector<std::string> out;
  // Takes the text between the first bracket and the closing one, which must be the last
  // character. A comma inside a sprite name would shift all later values.
  std::stringstream in(call.substr(call.find('(') + 1, call.size() - call.find('(') - 2));
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(item.starts_with(" ") ? item.substr(1) : item);
  return out;
}

// Rebuilds keyframes and masks from the logged text, so the expectation rests on what was really
// sent to the writer and not on a second copy of the effect code.
Recorded Read(const CallLog& log) {
  Recorded r;
  auto first = [&](const std::string& s, int f) {
    // The smallest start wins whatever the call order, since an effect may log a later frame
    // before an earlier one.
    auto [it, added] = r.firstFrame.emplace(s, f);
    if (!added) it->second = std::min(it->second, f);
  };
  for (const std::string& call : log.calls) {
    if (call.starts_with("Animate(")) {
      const auto a = Arguments(call);
      r.keyframes[a[0]].push_back({std::stoi(a[1]), std::stoi(a[2]), std::stoi(a[3]),
                                   std::stoi(a[4]), std::stoi(a[5]), a[6] == "1"});
      first(a[0], std::stoi(a[4]));
    } else if (call.starts_with("AddEffect(")) {
      const auto a = Arguments(call);
      const int id = std::stoi(a[1]), start = std::stoi(a[3]), frames = std::stoi(a[4]);
      // A negative frame count marks an exit mask, which hides instead of reveals; the check below
      // reads the sign.
      r.masks[a[0]].push_back({start, id < 0 ? -frames : frames});
      first(a[0], start);
      // An exit mask also takes the sprite off the stage when it ends. The log has only the
      // AddEffect line for this, so the move to 50000 is added here as keyframes for X and Y.
      if (id < 0) {
        r.keyframes[a[0]].push_back({1, 50000, 50000, start + frames, 1, false});
        r.keyframes[a[0]].push_back({2, 50000, 50000, start + frames, 1, false});
      }
    }
  }
  return r;
}

// The nine properties at frame f (index 1 … 9).
std::array<int, 10> Evaluate(const std::vector<Keyframe>& kf, const SpriteLook& s, int f) {
  // Index 0 is unused. Position, turn and the two scales start from the drawn sprite; -1 for alpha
  // and the three colour channels means that no keyframe has set them.
  std::array<int, 10> held{0, s.px * kTwips, s.py * kTwips, -s.rotate, 255, 255, -1, -1, -1, -1};
  std::array<int, 10> value = held;
  // Runs from frame 0 each time, because a relative keyframe builds on values held from all the
  // ranges that ended before it.
  for (int frame = 0; frame <= f; ++frame) {
    for (int p = 1; p <= 9; ++p) {
      value[p] = held[p];
      for (const Keyframe& k : kf) {
        if (k.property != p || frame < k.start || frame > k.start + k.frames) continue;
        // Whole-number division drops the fraction: 0 to 255 over 29 frames gives 255 * 10 / 29 =
        // 87 after ten frames. The product is formed in 64 bits so that large distances cannot
        // overflow. A keyframe of 0 frames would divide by zero.
        const int amount = k.from + static_cast<int>(static_cast<long long>(k.to - k.from) *
                                                     (frame - k.start) / k.frames);
        value[p] = k.relative ? held[p] + amount : amount;
        // The held value changes only on the last frame of a range, so throughout its range a
        // relative keyframe adds to the value from before it.
        if (frame == k.start + k.frames) held[p] = value[p];
        // Later calls for the same frame are ignored. A one-frame placement at 11 thus covers 11
        // and 12, and a move called after it with the same start takes over at 13.
        break;
      }
    }
  }
  return value;
}

// ---- measuring ----

struct Measured {
  int count = 0;
  // Starts as an inverted box, so the first matching pixel sets all four limits.
  int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  // The extra 1 counts the width of the last pixel: columns 80 to 119 have their centre at 100.
  double cx() const { return (minX + maxX + 1) / 2.0; }
  double cy() const { return (minY + maxY + 1) / 2.0; }
};

// Pixels of the sprite's colour blended with white, drawn at least half as
// strongly as the sprite's opacity gives (edge pixels it covers only in part
// do not count).
bool IsOf(const std::uint8_t* p, Colour c, int alpha = 255) {
  const int r = p[0], g = p[1], b = p[2];
  auto near = [](int a, int b) { return std::abs(a - b) <= 24; };
  const bool red = c.r == 255 && c.g == 0, green = c.g == 160, blue = c.b == 255 && c.r == 0;
  // Blending with white raises the missing channels equally, so red keeps a high r while g and b
  // fall together. Black is the fallback: any grey matches, white included, and only the strength
  // test below rules white out.
  const bool hue = red     ? r > 200 && near(g, b) && g < r - 20
                   : green ? g > r + 20 && near(r, b)
                   : blue  ? b > 200 && near(r, g) && r < b - 20
                           : near(r, g) && near(g, b);
  if (!hue) return false;
  // How far the pixel is from white, against how far the opaque colour is.
  const int drawn = red ? c.g : c.r;
  const int channel = red ? g : r;
  const double strength = (255.0 - channel) / (255.0 - drawn);
  // At alpha 128 a red pixel has g near 127, a strength of about 0.5 against a limit of 0.25. The
  // floor of 24 keeps the limit above zero; without it plain white would pass as black at alpha 0.
  return strength >= 0.5 * std::max(alpha, 24) / 255.0;
}

// Boxes in all pixels of the colour wherever they lie, so a second sprite of the same colour would
// stretch the result.
Measured Measure(const ppt::Image& snap, Colour c, int alpha) {
  Measured m;
  for (int y = 0; y < snap.height; ++y) {
    for (int x = 0; x < snap.width; ++x) {
      if (!IsOf(&snap.rgba[(static_cast<size_t>(y) * snap.width + x) * 4], c, alpha)) continue;
      ++m.count;
      m.minX = std::min(m.minX, x), m.maxX = std::max(m.maxX, x);
      m.minY = std::min(m.minY, y), m.maxY = std::max(m.maxY, y);
    }
  }
  return m;
}

struct Written {
  std::string path;
  Recorded recorded;
  int frame;
};

// Writes the whole scene and stops it at one frame. The order matters: the sprites must exist
// before keyframes name them, the table must hold the same places as the movie before the effects
// read it, and the log is evaluated only after the last play.
Written WriteScene(const Scene& scene, int frame) {
  const std::string path = Scratch(scene.name + "_" + std::to_string(frame) + ".swf");
  auto app = ppt::Application::Create();
  // Effects that cross the slide ask the application for its size, so a presentation as large as
  // the scene has to be there.
  auto deck = ppt::PresentationBuilder(*app).Size(scene.slideWidth, scene.slideHeight).Build();
  auto log = std::make_shared<CallLog>();
  RecordingWriter writer(log, true);
  plx::ScriptedPrompter prompter;
  SpriteTable table;
  EXPECT_EQ(writer.OpenSwf(path, static_cast<int>(scene.slideWidth * 16),
                           static_cast<int>(scene.slideHeight * 16), 30, 0),
            rendivex::S_OK);
  int depth = 1;
  for (const SpriteLook& s : scene.sprites) {
    const int w = s.w * kTwips, h = s.h * kTwips;
    writer.BeginSprite(s.name, s.px * kTwips, s.py * kTwips, w, h, depth++, s.rotate);
    // The picture is shifted by half its size, which makes the sprite's origin its centre; all
    // positions in keyframes and checks are therefore centres.
    EXPECT_EQ(writer.AddGraphic(s.name + "Pic", SpritePng(s), -w / 2, -h / 2, 1, s.w, s.h, 0),
              rendivex::S_OK);
    writer.EndSprite();
    SpriteRecord row;
    row.name = s.name;
    row.x = row.currentX = static_cast<float>(s.px * kTwips);
    row.y = row.currentY = static_cast<float>(s.py * kTwips);
    row.width = static_cast<float>(w);
    row.height = static_cast<float>(h);
    row.rotation = static_cast<float>(s.rotate);
    // On stage, so a first entrance adds no keyframes that bring the sprite back.
    row.state = 1;
    table.push_back(row);
  }
  // Sprites whose first effect is no entrance show from the first frame.
  for (const SpriteLook& s : scene.sprites) {
    // Only the first play of each sprite decides, hence the break after it.
    for (const Play& p : scene.plays) {
      if (p.sprite != s.name) continue;
      if (!p.entrance || p.effect.starts_with("Emphasis") ||
          p.effect.find("Motion") != std::string::npos || p.effect == "Dim") {
        // A relative move by 0 changes nothing but places the sprite at frame 0. It is logged like
        // any other call, so the check also expects the sprite from there on.
        writer.Animate(s.name, rendivex::kPropX, 0, 0, 0, 1, 1);
      }
      break;
    }
  }
  EffectContext context{writer, table, 30, false, app.get(), &prompter};
  for (const Play& p : scene.plays) {
    SpriteAnimation a;
    a.effect = p.effect;
    a.sprite = p.sprite;
    a.startFrame = p.start;
    a.isEntrance = p.entrance;
    a.duration = p.speed;
    a.parameter = p.parameter;
    ApplySpriteAnimation(context, a);
  }
  EXPECT_TRUE(prompter.Questions().empty()) << scene.name;
  // Halts the movie on the checked frame and asks the player for the picture under the name "s",
  // which the check looks up later.
  writer.AddTimelineScript(frame, "playerStop(); fscommand(\"snap\", \"s\");");
  EXPECT_EQ(writer.CloseSwf(), rendivex::S_OK) << scene.name;
  return {path, Read(*log), frame};
}

// Every name of the vocabulary, each on a sprite of its own, in and then out.
std::string WriteVocabulary() {
  const std::string path = Scratch("vocabulary.swf");
  auto app = ppt::Application::Create();
  auto deck = ppt::PresentationBuilder(*app).Build();
  // The plain writer is enough here: no keyframes are compared, only that the movie closes without
  // error and plays without complaint.
  rendivex::ConversionModule writer;
  plx::ScriptedPrompter prompter;
  SpriteTable table;
  EXPECT_EQ(writer.OpenSwf(path, 11520, 8640, 30, 1), rendivex::S_OK);
  const std::vector<std::string_view> names = EffectNames();
  const SpriteLook look{"V", 0, 0, kGreen, 10, 10};
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string name = "V" + std::to_string(i);
    // A grid of 16 columns, 34 pixels apart, with rows 45 pixels apart: sprite 17 lands in the
    // second column and row, at 74, 85.
    const int x = static_cast<int>(40 + (i % 16) * 34) * kTwips,
              y = static_cast<int>(40 + (i / 16) * 45) * kTwips;
    writer.BeginSprite(name, x, y, 200, 200, static_cast<int>(i) + 1, 0);
    EXPECT_EQ(writer.AddGraphic(name + "Pic", SpritePng(look), -100, -100, 1, 10, 10, 0),
              rendivex::S_OK);
    writer.EndSprite();
    SpriteRecord row;
    row.name = name;
    row.x = row.currentX = static_cast<float>(x);
    row.y = row.currentY = static_cast<float>(y);
    row.width = row.height = 200;
    row.state = 1;
    table.push_back(row);
  }
  EffectContext context{writer, table, 30, false, app.get(), &prompter};
  for (size_t i = 0; i < names.size(); ++i) {
    for (bool entrance : {true, false}) {
      SpriteAnimation a;
      a.effect = std::string(names[i]);
      a.sprite = "V" + std::to_string(i);
      // An entrance of one second from frame 5 covers 30 frames, up to 35, so the exit at 40 finds
      // it finished.
      a.startFrame = entrance ? 5 : 40;
      a.isEntrance = entrance;
      a.duration = 1;
      a.parameter = ParameterFor(names[i]);
      ApplySpriteAnimation(context, a);
    }
  }
  EXPECT_TRUE(prompter.Questions().empty());
  EXPECT_EQ(writer.CloseSwf(), rendivex::S_OK);
  std::string error;
  writer.GetLastError(&error);
  EXPECT_EQ(error, "");
  return path;
}

// Writes and plays all movies once for the whole suite; the tests then only read the shared
// results. Without a player the reason is kept and each test skips itself with it.
class EffectsE2E : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    if (!e2e::Available(&why)) {
      skip_ = why;
      return;
    }
    std::vector<e2e::Movie> movies;
    // written_ and movies grow together, scene by scene and frame by frame, and the check walks
    // them in the same order. The vocabulary movie must stay last, because its test takes the last
    // result.
    for (const Scene& scene : Scenes()) {
      for (int frame : scene.frames) {
        written_.push_back(WriteScene(scene, frame));
        movies.push_back({written_.back().path, 20.0, {}, {}, "snap"});
      }
    }
    movies.push_back({WriteVocabulary(), 3.0, {}, {}, ""});
    results_ = e2e::Run(movies);
  }

  void CheckScene(const std::string& name);

  static inline std::string skip_;
  static inline std::vector<Written> written_;
  static inline std::vector<e2e::Result> results_;
};

// Compares the snaps of one scene with the values worked out from its log. A failed load or a
// missing snap ends the check at once, as there is nothing left to measure.
void EffectsE2E::CheckScene(const std::string& name) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  size_t index = 0;
  for (const Scene& scene : Scenes()) {
    // The index advances for the scenes that are passed over too, which keeps it in step with the
    // shared results.
    for (size_t k = 0; k < scene.frames.size(); ++k, ++index) {
      if (scene.name != name) continue;
      const Written& w = written_[index];
      const e2e::Result& r = results_.at(index);
      const std::string where = name + " at frame " + std::to_string(w.frame);
      ASSERT_TRUE(r.loaded) << where << ": " << r.error;
      EXPECT_EQ(e2e::Complaints(r), std::vector<std::string>{}) << where;
      ASSERT_TRUE(r.snaps.contains("s"))
          << where << ": " << r.error << " (" << r.fscommands.size() << " fscommands)";
      const std::optional<ppt::Image> snap = ppt::ReadPng(r.snaps.at("s"));
      ASSERT_TRUE(snap) << where;
      for (const SpriteLook& s : scene.sprites) {
        const std::string who = where + ", sprite " + s.name;
        const auto it = w.recorded.keyframes.find(s.name);
        const std::vector<Keyframe> none;
        // A sprite without keyframes is evaluated with an empty list and keeps its drawn values.
        const auto v = Evaluate(it == w.recorded.keyframes.end() ? none : it->second, s, w.frame);
        const auto first = w.recorded.firstFrame.find(s.name);
        const bool placed = first != w.recorded.firstFrame.end() && w.frame >= first->second;
        // Exits park sprites at 50000, far beyond any stage, so 40000 separates them from places a
        // visible sprite can have. An alpha of -1 was never set and counts as visible.
        const bool inView = placed && v[1] < 40000 * 1 && v[6] != 0;
        // The sprite's picture is drawn where it is placed.
        const double turn = v[3] * M_PI / 180;
        const double ex = v[1] / static_cast<double>(kTwips);
        const double ey = v[2] / static_cast<double>(kTwips);
        if (scene.check == Check::Colour) {
          // The colour at the centre: channels set by keyframes, else drawn.
          const e2e::Rgba got =
              e2e::PixelAt(r.snaps.at("s"), static_cast<int>(ex), static_cast<int>(ey));
          // A channel still at -1 was never written, so the colour of the drawn picture is
          // expected for it.
          const int want[3] = {v[7] >= 0 ? v[7] : s.colour.r, v[8] >= 0 ? v[8] : s.colour.g,
                               v[9] >= 0 ? v[9] : s.colour.b};
          EXPECT_NEAR(got.r, want[0], 8) << who;
          EXPECT_NEAR(got.g, want[1], 8) << who;
          EXPECT_NEAR(got.b, want[2], 8) << who;
          continue;
        }
        const int alpha = v[6] < 0 ? 255 : v[6];
        const Measured m = Measure(*snap, s.colour, alpha);
        // The box the keyframes give, as much of it as lies on the stage.
        const double sw = s.w * std::abs(v[4]) / 255.0, sh = s.h * std::abs(v[5]) / 255.0;
        // Upright box around a turned rectangle: 60 by 20 at 30 degrees needs 62.0 by 47.3 pixels.
        // The scales enter without their sign, since a mirrored sprite covers the same box.
        const double bw = sw * std::abs(std::cos(turn)) + sh * std::abs(std::sin(turn));
        const double bh = sw * std::abs(std::sin(turn)) + sh * std::abs(std::cos(turn));
        const double stageW = scene.slideWidth * 16 / kTwips,
                     stageH = scene.slideHeight * 16 / kTwips;
        // The snap shows only the stage, so a sprite half way in has a narrower box with a shifted
        // centre; the expected box is cut the same way.
        const double left = std::max(ex - bw / 2, 0.0), right = std::min(ex + bw / 2, stageW);
        const double top = std::max(ey - bh / 2, 0.0), bottom = std::min(ey + bh / 2, stageH);
        // Slivers under two pixels and very faint sprites cannot be measured reliably, so they are
        // treated as hidden. A few stray pixels are allowed for.
        if (!inView || right - left < 2 || bottom - top < 2 || alpha < 16) {
          EXPECT_LT(m.count, 8) << who << " should not show";
          continue;
        }
        if (scene.check == Check::Mask && w.recorded.masks.contains(s.name)) {
          // None, part or all of the sprite shows by the mask's progress.
          const auto [start, frames] = w.recorded.masks.at(s.name)[0];
          const int length = std::abs(frames);
          // Progress of the mask from 0 to 1: with start 10 and 30 frames, frame 25 gives 0.5.
          // Frames before or after the range are held at the ends.
          const double done = std::clamp((w.frame - start) / static_cast<double>(length), 0.0, 1.0);
          const double shown = frames < 0 ? 1 - done : done;
          const double area = s.w * s.h;
          if (shown >= 1)
            EXPECT_GT(m.count, 0.9 * area) << who;
          else if (shown <= 0)
            EXPECT_LT(m.count, 0.1 * area) << who;
          else
            EXPECT_TRUE(m.count > 0.02 * area && m.count < 0.98 * area) << who << " " << m.count;
          continue;
        }
        ASSERT_GT(m.count, 0) << who << " should show near " << ex << ", " << ey;
        // The tolerances absorb blended edge pixels, which may fall on either side of the colour
        // test: one pixel for the centre, two for the size.
        EXPECT_NEAR(m.cx(), (left + right) / 2, 1.0) << who;
        EXPECT_NEAR(m.cy(), (top + bottom) / 2, 1.0) << who;
        EXPECT_NEAR(m.maxX - m.minX + 1, right - left, 2.0) << who;
        EXPECT_NEAR(m.maxY - m.minY + 1, bottom - top, 2.0) << who;
        if (v[6] >= 0) {
          // Opacity over white, read where the sprite is drawn (its centre).
          const e2e::Rgba got =
              e2e::PixelAt(r.snaps.at("s"), static_cast<int>(m.cx()), static_cast<int>(m.cy()));
          const int channel = s.colour.r == 255   ? got.g
                              : s.colour.g == 160 ? got.r
                              : s.colour.b == 255 ? got.r
                                                  : got.r;
          const int drawn = s.colour.r == 255   ? s.colour.g
                            : s.colour.g == 160 ? s.colour.r
                                                : s.colour.r;
          // Blend over white: a black sprite at alpha 128 should read 255 - 128 = 127.
          const int want = 255 - v[6] * (255 - drawn) / 255;
          EXPECT_NEAR(channel, want, 8) << who << " alpha " << v[6];
        }
        // A square looks alike after a quarter turn, so only a bar at its own size can prove the
        // angle. The probe lies 0.4 of the width from the centre, 24 pixels along a bar of 60 by
        // 20; with a clearly wrong turn it falls on white.
        if (s.w != s.h && v[4] == 255 && v[5] == 255) {
          // A bar: its long axis lies where its turn says.
          const int px = static_cast<int>(m.cx() + 0.4 * s.w * std::cos(turn));
          const int py = static_cast<int>(m.cy() + 0.4 * s.w * std::sin(turn));
          const e2e::Rgba got = e2e::PixelAt(r.snaps.at("s"), px, py);
          const std::uint8_t probe[4] = {got.r, got.g, got.b, got.a};
          EXPECT_TRUE(IsOf(probe, s.colour, alpha)) << who << " turned " << v[3];
        }
      }
    }
  }
}

TEST_F(EffectsE2E, EveryNamePlaysWithoutComplaint) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  // The vocabulary movie was queued after all the scenes, so its result is the last one.
  const e2e::Result& r = results_.back();
  ASSERT_TRUE(r.loaded) << r.error;
  EXPECT_EQ(e2e::Complaints(r), std::vector<std::string>{});
}

TEST_F(EffectsE2E, AppearFlashAndBlink) { CheckScene("appear"); }
TEST_F(EffectsE2E, FadeFlyCrawlAndLightSpeed) { CheckScene("fly"); }
TEST_F(EffectsE2E, MasksAndPeek) { CheckScene("masks"); }
TEST_F(EffectsE2E, Emphasis) { CheckScene("emphasis"); }
TEST_F(EffectsE2E, ColourAndDim) { CheckScene("colour"); }
TEST_F(EffectsE2E, ZoomStretchSwivelSpiral) { CheckScene("scale"); }
TEST_F(EffectsE2E, CompoundEffects) { CheckScene("compound"); }
TEST_F(EffectsE2E, MotionPaths) { CheckScene("paths"); }
TEST_F(EffectsE2E, AWideSlideAndATurnedShapeThatComesBack) { CheckScene("wide"); }

}  // namespace
}  // namespace tsy::testing
