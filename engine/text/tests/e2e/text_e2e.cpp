// Shape text in a real player: slides built with PresentationBuilder, and the
// sample presentation, go through the shape builders and the text conversion
// into movies; Ruffle's picture of each text box is compared with the
// model's own picture of the slide at the stage's size by the ink they put
// down (intersection over union at the best offset). A reference moved by 3
// pixels, or with a run's advances 5% wider, does not pass. A hyperlinked
// run is underlined in the link colour and its click calls the player's
// hyperlink function; a move of paragraph 2's sprite moves paragraph 2 alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/slidemovie/tests/loop_doubles.h"
#include "engine/sprites/sprite_builders.h"
#include "engine/testing/recording_writer.h"
#include "engine/text/text_converter.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/render.h"
#include "platform/base/text.h"
#include "swfwriter/media/glyphs.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/host/host_movie.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;

constexpr int kStageWidth = 576, kStageHeight = 432;  // 720 x 540 points at 16 units / 20
constexpr double kPixelsPerPoint = 0.8;

constexpr const char* kShell =
    "_root.pptHyperUrl = function () { fscommand(\"url\", arguments.join(\",\")); };\n"
    "_root.pptHyperGotoSlide = function () { fscommand(\"slide\", arguments.join(\",\")); };\n";

// ---- the slides ------------------------------------------------------------------------

const char* kWords =
    "Text stands where the presentation lays it out, line by line and word by word, in its own "
    "face.";

ppt::PresentationBuilder& Box(ppt::PresentationBuilder& b, double l, double t, double w, double h,
                              const std::string& text, const std::string& face, double size) {
  b.TextBox(l, t, w, h, text).Font(face, size);
  auto frame = b.shape().TextFrame();
  frame->SetAutoSize(ppt::ppAutoSizeNone);
  b.shape().SetHeight(h);
  return b;
}

void Align(ppt::PresentationBuilder& b, int alignment) {
  b.shape().TextFrame()->TextRange().ModifyParagraphFormat(
      [&](ppt::ParagraphFormat& p) { p.Alignment = alignment; });
}

// Slide 1: wrapped paragraphs aligned left, centre, right and justified.
void Alignments(ppt::PresentationBuilder& b) {
  b.Slide();
  const int alignments[] = {ppt::ppAlignLeft, ppt::ppAlignCenter, ppt::ppAlignRight, ppt::ppAlignJustify};
  for (int i = 0; i < 4; ++i) {
    Box(b, 40 + 340 * (i % 2), 40 + 240 * (i / 2), 300, 200, kWords, "Arial", 18);
    Align(b, alignments[i]);
  }
}

// Slide 2: two faces in sizes 10 to 44, bold, italic, underline, colours.
void Faces(ppt::PresentationBuilder& b) {
  b.Slide();
  struct Run {
    const char* face;
    double size;
    bool bold, italic, underline;
    std::int32_t colour;
  } runs[] = {
      {"Arial", 10, false, false, false, ppt::RGB(0, 0, 0)},
      {"Times New Roman", 14, true, false, false, ppt::RGB(200, 0, 0)},
      {"Arial", 20, false, true, false, ppt::RGB(0, 120, 0)},
      {"Times New Roman", 28, false, false, true, ppt::RGB(0, 0, 200)},
      {"Arial", 36, true, true, false, ppt::RGB(120, 0, 120)},
      {"Times New Roman", 44, false, false, false, ppt::RGB(0, 0, 0)},
  };
  double top = 20;
  for (const Run& r : runs) {
    Box(b, 40, top, 640, r.size * 1.6 + 8, "Quick brown fox 123", r.face, r.size);
    b.shape().TextFrame()->TextRange().ModifyFont([&](ppt::Font& f) {
      f.Bold = r.bold;
      f.Italic = r.italic;
      f.Underline = r.underline;
      f.Color.RGB = r.colour;
    });
    top += r.size * 1.6 + 20;
  }
}

// Slide 3: a line with tab stops; bullets, unnumbered and numbered, on three levels.
void TabsAndBullets(ppt::PresentationBuilder& b) {
  b.Slide();
  Box(b, 40, 30, 640, 40, "Name\tPlace\tDate", "Arial", 20);
  b.shape().TextFrame()->Ruler().TabStops = {150, 400};
  for (int numbered = 0; numbered < 2; ++numbered) {
    Box(b, 40 + 330 * numbered, 110, 310, 300, "First\rSecond\rThird\rFourth\rFifth", "Arial", 20);
    auto frame = b.shape().TextFrame();
    auto& levels = frame->Ruler().Levels;
    for (int l = 0; l < 3; ++l) levels[l] = {27.0 * l, 27.0 * l + 27};
    auto text = frame->TextRange();
    const int level[] = {1, 2, 3, 2, 1};
    for (int p = 1; p <= 5; ++p) {
      text.Paragraphs(p).SetIndentLevel(level[p - 1]);
      text.Paragraphs(p).ModifyParagraphFormat([&](ppt::ParagraphFormat& f) {
        f.Bullet.Visible = true;
        f.Bullet.Type = numbered ? ppt::ppBulletNumbered : ppt::ppBulletUnnumbered;
        f.Bullet.Style = p == 3 ? ppt::ppBulletRomanLCPeriod : ppt::ppBulletArabicParenRight;
      });
    }
  }
}

// Slide 4: a shape turned by 30 degrees with two paragraphs, an upward
// vertical text box, line spacing 1.5.
void Turned(ppt::PresentationBuilder& b) {
  b.Slide();
  b.Rect(60, 60, 300, 160).NoFill().NoLine().Rotation(30).Text("Turned text\rsecond paragraph").Font("Arial", 24);
  b.shape().TextFrame()->TextRange().ModifyFont([](ppt::Font& f) { f.Color.RGB = 0; });
  Box(b, 420, 40, 80, 300, "Upward text", "Arial", 24);
  b.shape().TextFrame()->Orientation = ppt::msoTextOrientationUpward;
  Box(b, 40, 330, 640, 180, "Spaced lines wrap across the box with half a line between them.", "Arial", 24);
  b.shape().TextFrame()->TextRange().ModifyParagraphFormat([](ppt::ParagraphFormat& p) { p.SpaceWithin = 1.5; });
}

// Slide 5: a hyperlinked run, and two paragraphs for the sprite that moves.
void Links(ppt::PresentationBuilder& b) {
  b.Slide();
  Box(b, 40, 40, 640, 60, "Visit the site now", "Arial", 28).Name("Link box");
  auto text = b.shape().TextFrame()->TextRange();
  ppt::ActionSetting link;
  link.Action = ppt::ppActionHyperlink;
  link.Hyperlink.Address = "http://x.test/page";
  text.Characters(7, 8).SetActionSettings(ppt::ppMouseClick, link);
  b.slide().ColorScheme().SetColor(7, ppt::RGB(230, 120, 0));  // the link colour
  Box(b, 40, 200, 640, 200, "Paragraph one stays\rParagraph two moves", "Arial", 28).Name("Pair");
}

ppt::PresentationPtr Deck(ppt::Application& app) {
  ppt::PresentationBuilder b(app);
  Alignments(b);
  Faces(b);
  TabsAndBullets(b);
  Turned(b);
  Links(b);
  return b.Build();
}

// ---- movies and references -----------------------------------------------------------

// The movie of one slide: every shape through the builders and the text
// conversion, each top-level sprite placed by a hold record; extra adds
// records after them.
std::string WriteMovie(ppt::Presentation& deck, int index, const std::string& name,
                       const std::function<void(rendivex::IConversionModule&)>& extra = {}) {
  auto log = std::make_shared<testing::CallLog>();
  log->keepCalls = false;
  PublishState state;
  plx::MemorySettingsStore settings;
  state.settings = &settings;
  state.CurrentSlideIndex = index;
  auto writer = std::make_shared<testing::RecordingWriter>(log, true);
  state.ActiveConversionModule = writer;
  testing::FixedTimings core(log);
  TextConverter text;
  SpriteBuilders builders(text, core);
  const std::string path = e2e::ScratchDir() + "/" + name + ".swf";
  writer->OpenSwf(path, 11520, 8640, 12, 0);
  writer->AddTimelineScript(0, kShell);
  ppt::Slide& slide = *deck.Slides()(index);
  const std::vector<ppt::ShapePtr> shapes = slide.Shapes().list();  // the builders add scratch copies
  for (const auto& shape : shapes) {
    state.TextRotation = text.GetTextRotation(*shape);
    state.GroupTextRotation = 0;
    builders.TimelineSprites(state, *shape, slide, deck, {});
  }
  // The first record of a sprite wins: the extra ones go before the holds.
  if (extra) extra(*writer);
  for (const SpriteRecord& r : state.SpriteTable) writer->Animate(r.name, 1, 0, 0, 0, 1, 1);
  writer->AddTimelineScript(1, "fscommand(\"snap\", \"text\");");
  writer->AddTimelineScript(12, "stop();\nfscommand(\"done\", \"\");");
  writer->CloseSwf();
  std::string error;
  writer->GetLastError(&error);
  EXPECT_EQ(error, "") << name;
  for (const auto& f : state.TempFileList) fs::remove(f);
  return path;
}

std::string Reference(ppt::Presentation& deck, int index, const std::string& name) {
  const std::string path = e2e::ScratchDir() + "/" + name + ".png";
  deck.Slides()(index)->Export(path, "PNG", kStageWidth, kStageHeight);
  return path;
}

// ---- ink -----------------------------------------------------------------------------------

struct Area {
  int x0, y0, x1, y1;
};

// Stage pixels a shape's text covers: its laid-out text with a margin, or
// for a turned shape or a vertical frame its turned box.
Area AreaOf(ppt::Shape& shape) {
  const int margin = 3;
  ppt::Bounds b;
  if (shape.Rotation() == 0 && shape.TextFrame()->TextAngle() == 0) {
    b = shape.TextFrame()->TextRange().GetBounds();
  } else {
    const ppt::Extent e = ppt::ShapeExtent(shape);
    b = {e.left, e.top, e.width(), e.height()};
  }
  return {std::max(0, static_cast<int>(b.Left * kPixelsPerPoint) - margin),
          std::max(0, static_cast<int>(b.Top * kPixelsPerPoint) - margin),
          std::min(kStageWidth, static_cast<int>((b.Left + b.Width) * kPixelsPerPoint) + margin),
          std::min(kStageHeight, static_cast<int>((b.Top + b.Height) * kPixelsPerPoint) + margin)};
}

// Where a picture puts ink in an area: pixels far from the colour behind the
// text (the reference's commonest colour there).
struct Ink {
  Area area;
  std::vector<bool> on;
  bool at(int x, int y) const {
    if (x < area.x0 || y < area.y0 || x >= area.x1 || y >= area.y1) return false;
    return on[static_cast<std::size_t>((y - area.y0) * (area.x1 - area.x0) + (x - area.x0))];
  }
};

const std::uint8_t* PixelOf(const ppt::Image& image, int x, int y) {
  static const std::uint8_t kWhite[4] = {255, 255, 255, 255};
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return kWhite;
  return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

std::uint32_t Behind(const ppt::Image& image, const Area& a) {
  std::map<std::uint32_t, int> counts;
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) {
      const std::uint8_t* p = PixelOf(image, x, y);
      ++counts[(p[0] / 16u) << 8 | (p[1] / 16u) << 4 | (p[2] / 16u)];
    }
  return std::max_element(counts.begin(), counts.end(),
                          [](const auto& l, const auto& r) { return l.second < r.second; })
      ->first;
}

Ink InkOf(const ppt::Image& image, const Area& a, std::uint32_t behind) {
  Ink ink{a, std::vector<bool>(static_cast<std::size_t>((a.x1 - a.x0) * (a.y1 - a.y0)))};
  const int br = static_cast<int>((behind >> 8) * 16 + 8), bg = static_cast<int>(((behind >> 4) & 15) * 16 + 8),
            bb = static_cast<int>((behind & 15) * 16 + 8);
  for (int y = a.y0; y < a.y1; ++y)
    for (int x = a.x0; x < a.x1; ++x) {
      const std::uint8_t* p = PixelOf(image, x, y);
      const bool far = std::max({std::abs(p[0] - br), std::abs(p[1] - bg), std::abs(p[2] - bb)}) > 100;
      ink.on[static_cast<std::size_t>((y - a.y0) * (a.x1 - a.x0) + (x - a.x0))] = far;
    }
  return ink;
}

// The reference's ink changed: moved by (dx, dy), or stretched by a factor
// along the text from the area's left (or, for upward text, bottom) edge:
// a run whose advances are wider.
Ink Changed(const Ink& ink, int dx, int dy, double stretch = 1, bool upward = false) {
  Ink out{ink.area, std::vector<bool>(ink.on.size())};
  for (int y = ink.area.y0; y < ink.area.y1; ++y)
    for (int x = ink.area.x0; x < ink.area.x1; ++x) {
      int sx = x - dx, sy = y - dy;
      if (upward) sy = ink.area.y1 - static_cast<int>(std::floor((ink.area.y1 - sy) / stretch));
      else sx = ink.area.x0 + static_cast<int>(std::floor((sx - ink.area.x0) / stretch));
      out.on[static_cast<std::size_t>((y - ink.area.y0) * (ink.area.x1 - ink.area.x0) + (x - ink.area.x0))] =
          ink.at(sx, sy);
    }
  return out;
}

struct Match {
  double iou = 0;
  int dx = 0, dy = 0;
  int inked = 0;
};

// The best intersection over union of the movie's ink with the reference's
// moved by up to 3 pixels each way.
Match BestMatch(const Ink& movie, const Ink& reference) {
  Match best;
  for (int dy = -5; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      int both = 0, either = 0, inked = 0;
      for (int y = movie.area.y0; y < movie.area.y1; ++y)
        for (int x = movie.area.x0; x < movie.area.x1; ++x) {
          const bool m = movie.at(x, y), r = reference.at(x - dx, y - dy);
          both += m && r;
          either += m || r;
          inked += r;
        }
      const double iou = either ? static_cast<double>(both) / either : 0;
      if (iou > best.iou || (iou == best.iou && std::abs(dx) + std::abs(dy) < std::abs(best.dx) + std::abs(best.dy)))
        best = {iou, dx, dy, inked};
    }
  return best;
}

// What the measurements gave (the figures this test prints): Ruffle's
// anti-aliased outlines and the model's Cairo glyphs share 0.43 (small white
// text on a button) to 0.89 of their ink at an offset of at most a pixel from
// where the writer's origin line puts the text; the reference 3 pixels away
// matches best 3 pixels off, and 5% wider runs share at most 0.39 at an
// offset within a pixel.
constexpr double kSameInk = 0.4;

// expectedDy: where the text should stand, stage pixels down.
bool Passes(const Match& m, int allowed = 1, int expectedDy = 0) {
  return m.iou >= kSameInk && std::abs(m.dx) <= allowed && std::abs(m.dy - expectedDy) <= allowed;
}

// ---- the suite ---------------------------------------------------------------------------

struct SlideMovie {
  int index;
  std::string name;
};

class TextInPlayer : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (!e2e::Available(&why_)) return;
    app_ = ppt::Application::Create();
    deck_ = Deck(*app_);
    std::vector<e2e::Movie> movies;
    auto snap = [](const std::string& path) {
      e2e::Movie m;
      m.swfPath = path;
      m.runSeconds = 20;
      m.finishOn = "done";
      return m;
    };
    for (int k = 1; k <= deck_->Slides().Count(); ++k) {
      const std::string name = "slide" + std::to_string(k);
      movies.push_back(snap(WriteMovie(*deck_, k, name)));
      references_.push_back(Reference(*deck_, k, name));
    }
    // Paragraph 2 of "Pair" moved 100 points right.
    movies.push_back(snap(WriteMovie(*deck_, 5, "moved", [](rendivex::IConversionModule& w) {
      w.Animate("Pairparagraph2", 1, 0, 1600, 0, 1, 1);
    })));
    // The link clicked once the movie stopped at its text, then beside it; the
    // pointer rests a moment after, so what a wrong click sent has come.
    e2e::Movie clicks = snap(movies[4].swfPath);
    clicks.finishOn = {};
    clicks.waitFor = {"url"};
    auto link = deck_->Slides()(5)->Shapes()(1)->TextFrame()->TextRange().Characters(7, 8);
    const int cx = static_cast<int>((link.BoundLeft() + link.BoundWidth() / 2) * kPixelsPerPoint);
    const int cy = static_cast<int>((link.BoundTop() + link.BoundHeight() / 2) * kPixelsPerPoint);
    clicks.clicks = {{0.3, cx, cy, "", "done"},
                     {0.5, cx, cy + 60},
                     {0.5, 20, 420},
                     {.atSeconds = 0.5, .x = 20, .y = 420, .hover = true}};
    movies.push_back(clicks);
    // The sample presentation's text slides.
    pptx::InstallFileHandler(*app_);
    const char* source = std::getenv("PLX_SOURCE_DIR");
    sample_ = app_->PresentationsOpen(fs::path(source && *source ? source : ".") / "samples" / "sample.pptx", true);
    for (int k = 1; k <= sample_->Slides().Count(); ++k) {
      const std::string name = "sample" + std::to_string(k);
      movies.push_back(snap(WriteMovie(*sample_, k, name)));
      sampleReferences_.push_back(Reference(*sample_, k, name));
    }
    results_ = e2e::Run(movies);
  }

 protected:
  // Compares every text shape of a slide; answers the figures.
  static void CompareSlide(ppt::Presentation& deck, int index, const e2e::Result& r,
                           const std::string& referencePath, const std::string& what) {
    ASSERT_TRUE(r.loaded) << r.error;
    for (const auto& line : e2e::Complaints(r)) ADD_FAILURE() << what << ": " << line;
    ASSERT_TRUE(r.snaps.count("text")) << what;
    const auto shot = ppt::LoadImageFile(r.snaps.at("text"));
    const auto reference = ppt::LoadImageFile(referencePath);
    ASSERT_TRUE(shot && reference);
    int k = 0;
    for (const auto& shape : deck.Slides()(index)->Shapes().list()) {
      ++k;
      if (!shape->has_text_raw()) continue;
      const Area area = AreaOf(*shape);
      const std::uint32_t behind = Behind(*reference, area);
      const Ink movie = InkOf(*shot, area, behind), ref = InkOf(*reference, area, behind);
      const bool upward = shape->TextFrame()->TextAngle() != 0;
      const Match same = BestMatch(movie, ref);
      const Match moved = BestMatch(movie, Changed(ref, 3, 0));
      const Match wider = BestMatch(movie, Changed(ref, 0, 0, 1.05, upward));
      const ppt::Font font = shape->TextFrame()->TextRange().Font();
      const bool spaced = shape->TextFrame()->TextRange().ParagraphFormat().SpaceWithin > 1;
      // The writer's glyph origin line is the face's underline position: its
      // text stands that much above the baseline it is given (upright text).
      int expectedDy = 0;
      if (shape->Rotation() == 0 && !upward) {
        rendivex::FontKey key;
        key.face = plx::Utf8ToUtf16(font.Name);
        key.italic = font.Italic;
        key.weight = font.Bold ? 700 : 400;
        const double origin = std::abs(rendivex::MatchFont(key).underlinePosition) / 811.0;
        expectedDy = -static_cast<int>(std::lround(origin * font.Size * kPixelsPerPoint));
      }
      const int allowed = spaced ? std::max(1, static_cast<int>(std::lround(0.1 * font.Size * kPixelsPerPoint))) : 1;
      std::printf("%s shape %d: iou %.3f at (%d, %d) [origin %d]; moved 3: %.3f at (%d, %d); 5%% wider: %.3f at (%d, %d)\n",
                  what.c_str(), k, same.iou, same.dx, same.dy, expectedDy, moved.iou, moved.dx, moved.dy,
                  wider.iou, wider.dx, wider.dy);
      if (same.inked < 20) continue;  // no text drawn here
      EXPECT_TRUE(Passes(same, allowed, expectedDy)) << what << " shape " << k;
      EXPECT_FALSE(Passes(moved, allowed, expectedDy)) << what << " shape " << k << " moved";
      // 5% of a run of at least 120 pixels is 6 pixels: a shorter one cannot tell.
      if (area.x1 - area.x0 >= 120 || upward) {
        EXPECT_FALSE(Passes(wider, allowed, expectedDy)) << what << " shape " << k << " wider";
      }
    }
  }

  static inline std::string why_;
  static inline std::shared_ptr<ppt::Application> app_;
  static inline ppt::PresentationPtr deck_, sample_;
  static inline std::vector<std::string> references_, sampleReferences_;
  static inline std::vector<e2e::Result> results_;
};

TEST_F(TextInPlayer, TextLandsWhereTheModelDrawsIt) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const char* what[] = {"alignments", "faces", "tabs and bullets", "turned", "links"};
  for (int k = 1; k <= 5; ++k) CompareSlide(*deck_, k, results_.at(k - 1), references_[k - 1], what[k - 1]);
}

TEST_F(TextInPlayer, TheSamplePresentationsTextLandsWhereTheModelDrawsIt) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  for (int k = 1; k <= sample_->Slides().Count(); ++k)
    CompareSlide(*sample_, k, results_.at(6 + static_cast<std::size_t>(k)), sampleReferences_[k - 1],
                 "sample slide " + std::to_string(k));
}

TEST_F(TextInPlayer, AHyperlinkShowsInTheLinkColourAndItsClickCallsTheShell) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const e2e::Result& r = results_.at(6);
  ASSERT_TRUE(r.loaded) << r.error;
  std::vector<std::string> urls;
  for (const auto& [command, args] : r.fscommands)
    if (command == "url" || command == "slide") urls.push_back(command + ":" + args);
  ASSERT_EQ(urls.size(), 1u) << "the link once, nothing beside it";
  EXPECT_NE(urls[0].find("x.test/page"), std::string::npos) << urls[0];
  // Underlined in the scheme's link colour: orange ink under the linked words.
  const auto shot = ppt::LoadImageFile(results_.at(4).snaps.at("text"));
  ASSERT_TRUE(shot);
  auto link = deck_->Slides()(5)->Shapes()(1)->TextFrame()->TextRange().Characters(7, 8);
  const int x0 = static_cast<int>(link.BoundLeft() * kPixelsPerPoint) + 2;
  const int x1 = static_cast<int>((link.BoundLeft() + link.BoundWidth()) * kPixelsPerPoint) - 2;
  const int baseline = static_cast<int>((link.BoundTop() + 0.9 * link.BoundHeight()) * kPixelsPerPoint);
  int underlined = 0;
  for (int x = x0; x < x1; ++x)
    for (int y = baseline - 4; y <= baseline + 4; ++y) {
      const std::uint8_t* p = &shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4];
      if (p[0] > 180 && p[1] > 70 && p[1] < 170 && p[2] < 80) {
        ++underlined;
        break;
      }
    }
  EXPECT_GT(underlined, (x1 - x0) * 9 / 10) << "an orange bar across the link";
}

TEST_F(TextInPlayer, MovingParagraphTwosSpriteMovesItAlone) {
  if (!why_.empty()) GTEST_SKIP() << why_;
  const e2e::Result& r = results_.at(5);
  ASSERT_TRUE(r.loaded) << r.error;
  const auto shot = ppt::LoadImageFile(r.snaps.at("text"));
  const auto reference = ppt::LoadImageFile(references_[4]);
  ASSERT_TRUE(shot && reference);
  auto text = deck_->Slides()(5)->Shapes()(2)->TextFrame()->TextRange();
  const auto areaOf = [](const ppt::TextRange& p, int dx) {
    return Area{static_cast<int>(p.BoundLeft() * kPixelsPerPoint) - 4 + dx,
                static_cast<int>(p.BoundTop() * kPixelsPerPoint) - 2,
                static_cast<int>((p.BoundLeft() + p.BoundWidth()) * kPixelsPerPoint) + 4 + dx,
                static_cast<int>((p.BoundTop() + p.BoundHeight()) * kPixelsPerPoint) + 2};
  };
  const Area one = areaOf(text.Paragraphs(1), 0), two = areaOf(text.Paragraphs(2), 0);
  const std::uint32_t white = Behind(*reference, one);
  EXPECT_TRUE(Passes(BestMatch(InkOf(*shot, one, white), InkOf(*reference, one, white)))) << "paragraph 1 stays";
  const Area moved = areaOf(text.Paragraphs(2), 80);
  const Area both{two.x0, two.y0, moved.x1, two.y1};
  const Match m = BestMatch(InkOf(*shot, moved, white), Changed(InkOf(*reference, both, white), 80, 0));
  std::printf("moved paragraph: iou %.3f at (%d, %d)\n", m.iou, m.dx, m.dy);
  EXPECT_TRUE(Passes(m)) << "paragraph 2, 100 points (80 pixels) right";
}

}  // namespace
}  // namespace tsy
