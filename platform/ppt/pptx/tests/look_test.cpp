// How loaded slides look when the model draws them: theme colours through the
// colour maps, backgrounds, preset outlines, tables and metafile pictures,
// each from a small hand-made package, judged by pixels of the slide's picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/paths.h"

#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"
#include "platform/ppt/render.h"

using namespace pptx::testing;
using PathPoint = std::pair<double, double>;

namespace {

struct Loaded {
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  std::shared_ptr<pptx::LoadRecord> record;
  explicit Loaded(const std::map<std::string, std::string>& parts) {
    p = app->PresentationsAdd(false);
    record = pptx::LoadPresentationBytes(*p, Zip(parts), "look.pptx");
  }
  ppt::Slide& slide(int i = 1) { return *p->Slides()(i); }
};

// The slide drawn at 96 dpi (a 720 x 540 point slide is 960 x 720 pixels).
struct Picture {
  ppt::Image img;
  explicit Picture(ppt::SlideBase& page) : img(ppt::RenderPage(page)) {}
  // The colour at a point of the slide, in points.
  std::int32_t At(double x, double y) const {
    const int px = static_cast<int>(x * ppt::kPixelsPerPoint),
              py = static_cast<int>(y * ppt::kPixelsPerPoint);
    const auto* p = &img.rgba[(static_cast<std::size_t>(py) * img.width + px) * 4];
    return ppt::RGB(p[0], p[1], p[2]);
  }
};

// Whether two colours differ by at most tol in each channel.
::testing::AssertionResult Near(std::int32_t got, std::int32_t want, int tol = 3) {
  auto d = [&](int (*ch)(std::int32_t)) { return std::abs(ch(got) - ch(want)); };
  if (d(ppt::RedOf) <= tol && d(ppt::GreenOf) <= tol && d(ppt::BlueOf) <= tol)
    return ::testing::AssertionSuccess();
  char buf[96];
  std::snprintf(buf, sizeof buf, "got #%02X%02X%02X, want #%02X%02X%02X", ppt::RedOf(got),
                ppt::GreenOf(got), ppt::BlueOf(got), ppt::RedOf(want), ppt::GreenOf(want),
                ppt::BlueOf(want));
  return ::testing::AssertionFailure() << buf;
}

// A rectangle of 100 x 100 points at (x, y) with that fill (spPr content).
std::string Box(int id, long long x, long long y, const std::string& fill,
                const std::string& prst = "rect") {
  return ShapeEl("sp", id, "Box " + std::to_string(id), "",
                 "<p:spPr>" + Xfrm(x * 12700, y * 12700, 1270000, 1270000) + "<a:prstGeom prst=\"" +
                     prst + "\"><a:avLst/></a:prstGeom>" + fill +
                     "<a:ln><a:noFill/></a:ln></p:spPr>");
}
std::string Solid(const std::string& color) { return "<a:solidFill>" + color + "</a:solidFill>"; }
std::string SchemeClr(const std::string& name, const std::string& mods = {}) {
  return "<a:schemeClr val=\"" + name + "\">" + mods + "</a:schemeClr>";
}

// The theme's format scheme: fill styles (solid phClr, a phClr gradient),
// line styles and background fill styles (solid phClr; a gradient from phClr
// lightened to phClr darkened).
constexpr const char* kFormatScheme =
    "<a:fmtScheme name=\"Plain\"><a:fillStyleLst><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint "
    "val=\"50000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"/></a:gs></a:gsLst><a:lin ang=\"5400000\" "
    "scaled=\"0\"/></a:gradFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"38100\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr></a:solidFill>"
    "<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:lumMod "
    "val=\"50000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:srgbClr val=\"FFFFFF\"/></a:gs></a:gsLst><a:lin "
    "ang=\"5400000\"/></a:gradFill>"
    "</a:bgFillStyleLst></a:fmtScheme>";

// The minimal package with the format scheme in its theme.
std::map<std::string, std::string> Parts(const std::string& shapes) {
  auto p = MinimalParts(shapes);
  auto& theme = p["ppt/theme/theme1.xml"];
  theme.insert(theme.find("</a:themeElements>"), kFormatScheme);
  return p;
}

// A dark master: its colour map shows dark 1 as the background and light 1 as text.
void MakeDark(std::map<std::string, std::string>& p) {
  auto& m = p["ppt/slideMasters/slideMaster1.xml"];
  const std::string from = "bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\"";
  m.replace(m.find(from), from.size(), "bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\"");
  const std::string bg =
      "<p:bg><p:bgPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></p:bgPr></p:bg>";
  m.replace(m.find(bg), bg.size(),
            "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg>");
}

const std::int32_t kBlack = 0, kWhite = ppt::RGB(255, 255, 255);
const std::int32_t kAccent1 = ppt::RGB(0x4F, 0x81, 0xBD), kDark2 = ppt::RGB(0x1F, 0x49, 0x7D);

// ---- Theme colours ---------------------------------------------------------------------

TEST(LookThemeColours, DarkMasterMapsBackgroundAndTextThroughItsColourMap) {
  auto parts = Parts(
      Box(10, 0, 0, Solid(SchemeClr("tx1"))) + Box(11, 100, 0, Solid(SchemeClr("bg1"))) +
      Box(12, 200, 0, Solid(SchemeClr("bg2"))) + Box(13, 300, 0, Solid(SchemeClr("accent1"))));
  MakeDark(parts);
  Loaded l(parts);
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(50, 50), kWhite));   // text colour: light 1
  EXPECT_TRUE(Near(pic.At(150, 50), kBlack));  // background colour: dark 1
  EXPECT_TRUE(Near(pic.At(250, 50), kDark2));  // background 2: dark 2
  EXPECT_TRUE(Near(pic.At(350, 50), kAccent1));
  EXPECT_TRUE(
      Near(pic.At(600, 400), kBlack));  // the background style in the map's background colour
  // The scheme the engine reads agrees.
  EXPECT_EQ(l.slide().ColorScheme().Colors(ppt::ppBackground), kBlack);
  EXPECT_EQ(l.slide().ColorScheme().Colors(ppt::ppForeground), kWhite);
  EXPECT_EQ(l.slide().ColorScheme().Colors(ppt::ppFill), kAccent1);
}

// lt1 and dk1 name the theme's colours themselves, not the map's background
// and text: on a dark master a style's light outline and text stay light,
// as fills named lt1 and dk1 keep their colours.
TEST(LookThemeColours, ThemeColourNamesKeepTheirColourOnADarkMaster) {
  const std::string styled =
      ShapeEl("sp", 10, "Styled", "",
              "<p:spPr>" + Xfrm(0, 0, 1270000, 1270000) +
                  "<a:prstGeom prst=\"rect\"/></p:spPr>"
                  "<p:style><a:lnRef idx=\"3\"><a:schemeClr val=\"lt1\"/></a:lnRef><a:fillRef "
                  "idx=\"1\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
                  "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
                  "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>"
                  "<p:txBody><a:bodyPr/><a:p><a:r><a:t>Light</a:t></a:r></a:p></p:txBody>");
  auto parts =
      Parts(styled + Box(11, 200, 0, Solid(SchemeClr("lt1"))) +
            Box(12, 300, 0, Solid(SchemeClr("dk1"))) + Box(13, 400, 0, Solid(SchemeClr("dk2"))));
  MakeDark(parts);
  Loaded l(parts);
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(0.5, 50), kWhite)) << "the style's light outline";
  EXPECT_TRUE(Near(pic.At(50, 90), kAccent1));
  EXPECT_TRUE(Near(pic.At(250, 50), kWhite)) << "lt1";
  EXPECT_TRUE(Near(pic.At(350, 50), kBlack)) << "dk1";
  EXPECT_TRUE(Near(pic.At(450, 50), kDark2)) << "dk2, this map's second background";
  auto s = l.slide().Shapes().Item("Styled");
  EXPECT_EQ(s->Line().ForeColor.SchemeColor, ppt::ppForeground) << "lt1 is this map's text";
  EXPECT_EQ(s->TextFrame()->TextRange().Font().Color.RGB, kWhite);
  EXPECT_EQ(s->TextFrame()->TextRange().Font().Color.SchemeColor, ppt::ppForeground);
}

TEST(LookThemeColours, SlideOverrideRemapsItsOwnColoursOnly) {
  auto parts =
      Parts(Box(10, 0, 0, Solid(SchemeClr("tx1"))) + Box(11, 100, 0, Solid(SchemeClr("bg1"))));
  // Slide 2 is a copy of slide 1 with an override that swaps text and background.
  parts["ppt/slides/slide2.xml"] = parts["ppt/slides/slide1.xml"];
  auto& s2 = parts["ppt/slides/slide2.xml"];
  s2.insert(s2.find("</p:sld>"),
            "<p:clrMapOvr><a:overrideClrMapping bg1=\"dk1\" tx1=\"lt1\" bg2=\"dk2\" tx2=\"lt2\" "
            "accent1=\"accent1\" "
            "accent2=\"accent2\" accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" "
            "accent6=\"accent6\" "
            "hlink=\"hlink\" folHlink=\"folHlink\"/></p:clrMapOvr>");
  parts["ppt/slides/_rels/slide2.xml.rels"] = parts["ppt/slides/_rels/slide1.xml.rels"];
  auto& pres = parts["ppt/presentation.xml"];
  pres.insert(pres.find("</p:sldIdLst>"), "<p:sldId id=\"301\" r:id=\"rId3\"/>");
  auto& rels = parts["ppt/_rels/presentation.xml.rels"];
  rels.insert(rels.find("</Relationships>"), Rel("rId3", "slide", "slides/slide2.xml"));
  Loaded l(parts);
  Picture one(l.slide(1)), two(l.slide(2));
  EXPECT_TRUE(Near(one.At(50, 50), kBlack));
  EXPECT_TRUE(Near(one.At(150, 50), kWhite));
  EXPECT_TRUE(Near(two.At(50, 50), kWhite));
  EXPECT_TRUE(Near(two.At(150, 50), kBlack));
}

TEST(LookThemeColours, ModifiersChangeTheSchemeColour) {
  struct Case {
    std::string mods;
    std::int32_t want;
  } cases[] = {
      {"<a:lumMod val=\"75000\"/>", ppt::RGB(0x37, 0x60, 0x92)},  // accent1, darker 25 %
      {"<a:lumMod val=\"60000\"/><a:lumOff val=\"40000\"/>",
       ppt::RGB(0x95, 0xB3, 0xD7)},                           // lighter 40 %
      {"<a:satMod val=\"0\"/>", ppt::RGB(0x86, 0x86, 0x86)},  // no saturation
      {"<a:shade val=\"50000\"/>", ppt::RGB(0x37, 0x5D, 0x8A)},
      {"<a:tint val=\"50000\"/>", ppt::RGB(0xC2, 0xCD, 0xE1)},
  };
  std::string shapes;
  int id = 10;
  for (const auto& c : cases)
    shapes += Box(id, (id - 10) * 100, 0, Solid(SchemeClr("accent1", c.mods))), ++id;
  Loaded l(Parts(shapes));
  Picture pic(l.slide());
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(Near(pic.At(i * 100 + 50, 50), cases[i].want, 4)) << cases[i].mods;
}

TEST(LookThemeColours, ShapeStyleTakesTheThemesFillAndLineStyleInItsColour) {
  const std::string styled =
      ShapeEl("sp", 10, "Styled", "",
              "<p:spPr>" + Xfrm(0, 0, 2540000, 2540000) +
                  "<a:prstGeom prst=\"rect\"/></p:spPr>"
                  "<p:style><a:lnRef idx=\"3\"><a:schemeClr val=\"accent2\"/></a:lnRef><a:fillRef "
                  "idx=\"2\"><a:schemeClr val=\"accent1\"/></a:fillRef>"
                  "<a:effectRef idx=\"0\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef "
                  "idx=\"minor\"><a:schemeClr val=\"lt1\"/></a:fontRef></p:style>");
  Loaded l(Parts(styled));
  auto s = l.slide().Shapes().Item("Styled");
  EXPECT_EQ(s->Fill().Type, ppt::msoFillGradient);
  EXPECT_DOUBLE_EQ(s->Line().Weight, 3);
  EXPECT_EQ(s->Line().ForeColor.RGB, ppt::RGB(0xC0, 0x50, 0x4D));
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(100, 197), kAccent1, 6));  // the gradient ends in accent 1 at the bottom
  EXPECT_FALSE(Near(pic.At(100, 4), kAccent1, 30));  // and starts lighter
}

// ---- Backgrounds -------------------------------------------------------------------------

TEST(LookBackgrounds, ThemeBackgroundStylesFromMasterLayoutAndSlide) {
  struct Case {
    std::string where, bg;
    std::int32_t top, bottom;
  } cases[] = {
      // The theme's second background style: bg2 shaded.
      {"master", "<p:bg><p:bgRef idx=\"1002\"><a:schemeClr val=\"bg2\"/></p:bgRef></p:bg>",
       ppt::RGB(0xAF, 0xAD, 0xA5), ppt::RGB(0xAF, 0xAD, 0xA5)},
      // The third: a gradient from accent 1 darkened to white, top to bottom.
      {"layout", "<p:bg><p:bgRef idx=\"1003\"><a:schemeClr val=\"accent1\"/></p:bgRef></p:bg>",
       ppt::RGB(0x24, 0x40, 0x61), kWhite},
      {"slide",
       "<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs>"
       "<a:gs pos=\"50000\"><a:srgbClr val=\"00FF00\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr "
       "val=\"0000FF\"/></a:gs>"
       "</a:gsLst><a:lin ang=\"5400000\"/></a:gradFill></p:bgPr></p:bg>",
       ppt::RGB(255, 0, 0), ppt::RGB(0, 0, 255)},
  };
  for (const auto& c : cases) {
    auto parts = Parts("");
    auto put = [&](const std::string& part) {
      auto& x = parts[part];
      x.insert(x.find("<p:spTree>"), c.bg);
    };
    if (c.where == "master") {
      auto& m = parts["ppt/slideMasters/slideMaster1.xml"];
      const auto b = m.find("<p:bg>"), e = m.find("</p:bg>") + 7;
      m.replace(b, e - b, c.bg);
    } else {
      put(c.where == "layout" ? "ppt/slideLayouts/slideLayout1.xml" : "ppt/slides/slide1.xml");
    }
    Loaded l(parts);
    Picture pic(l.slide());
    EXPECT_TRUE(Near(pic.At(360, 1), c.top, 6)) << c.where;
    EXPECT_TRUE(Near(pic.At(360, 538), c.bottom, 6)) << c.where;
    if (c.where == "slide") {
      EXPECT_TRUE(Near(pic.At(360, 270), ppt::RGB(0, 255, 0), 6));
    }
  }
}

TEST(LookBackgrounds, PictureBackgroundStretchesOverTheSlide) {
  auto parts = Parts("");
  auto& m = parts["ppt/slideMasters/slideMaster1.xml"];
  const auto b = m.find("<p:bg>"), e = m.find("</p:bg>") + 7;
  m.replace(b, e - b,
            "<p:bg><p:bgPr><a:blipFill><a:blip "
            "r:embed=\"rIdBg\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>"
            "<a:effectLst/></p:bgPr></p:bg>");
  parts["ppt/media/bg.png"] = TwoPixelPng();
  auto& rels = parts["ppt/slideMasters/_rels/slideMaster1.xml.rels"];
  rels.insert(rels.find("</Relationships>"), Rel("rIdBg", "image", "../media/bg.png"));
  Loaded l(parts);
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(100, 270), ppt::RGB(255, 0, 0), 8));
  EXPECT_TRUE(Near(pic.At(620, 270), ppt::RGB(0, 0, 255), 8));
}

// ---- Preset outlines ---------------------------------------------------------------------

// A preset in a 100-point box: a point its outline covers and one it leaves
// out (in the box's own points).
struct OutlineCase {
  std::string prst;
  PathPoint in, out;
};

// Each preset drawn six to a row, its points as the case says, and none of
// them recorded as drawn as its box; `more` is added to the slide.
void ExpectOutlines(const std::vector<OutlineCase>& cases, const std::string& more = {}) {
  std::string shapes;
  for (std::size_t i = 0; i < cases.size(); ++i)
    shapes += Box(static_cast<int>(10 + i), 110 * (i % 6) + 5, 130 * (i / 6) + 5,
                  Solid("<a:srgbClr val=\"FF0000\"/>"), cases[i].prst);
  Loaded l(Parts(shapes + more));
  Picture pic(l.slide());
  const std::int32_t red = ppt::RGB(255, 0, 0);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const double x = 110 * (i % 6) + 5, y = 130 * (i / 6) + 5;
    EXPECT_TRUE(Near(pic.At(x + cases[i].in.first, y + cases[i].in.second), red)) << cases[i].prst;
    EXPECT_FALSE(Near(pic.At(x + cases[i].out.first, y + cases[i].out.second), red, 60))
        << cases[i].prst;
    EXPECT_TRUE(l.slide().Shapes()(static_cast<int>(i + 1))->Losses().empty()) << cases[i].prst;
  }
  if (!more.empty()) {
    EXPECT_TRUE(Near(pic.At(495, 490), red));
    EXPECT_FALSE(Near(pic.At(450, 410), red, 60));
  }
}

TEST(LookPresets, OutlinesAreDrawnNotTheirBoxes) {
  const std::vector<OutlineCase> cases = {
      {"triangle", {50, 90}, {5, 5}},
      {"rtTriangle", {10, 90}, {95, 5}},
      {"flowChartExtract", {50, 90}, {5, 5}},
      {"flowChartMerge", {50, 10}, {5, 95}},
      {"trapezoid", {50, 90}, {3, 3}},
      {"heart", {50, 80}, {3, 97}},
      {"can", {50, 50}, {2, 2}},
      {"donut", {10, 50}, {50, 50}},
      {"flowChartTerminator", {50, 50}, {1, 3}},
      {"star6", {50, 50}, {3, 3}},
      {"pie", {20, 20}, {80, 20}},
      {"snip1Rect", {50, 50}, {99, 1}},
      {"flowChartDocument", {50, 50}, {99, 99}},
      {"teardrop", {50, 50}, {3, 97}},
      {"chord", {20, 50}, {90, 90}},
      {"flowChartOffpageConnector", {50, 50}, {3, 97}},
      {"bentUpArrow", {30, 90}, {30, 30}},
      {"sun", {50, 50}, {87, 65}},
      {"leftUpArrow", {40, 75}, {30, 30}},
      {"bentArrow", {12, 90}, {60, 80}},
  };
  // A text box and a placeholder keep their outline too.
  std::string text_box = ShapeEl(
      "sp", 40, "TextTriangle", "",
      "<p:spPr>" + Xfrm(445 * 12700, 400 * 12700, 1270000, 1270000) +
          "<a:prstGeom prst=\"triangle\"/><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
          "</p:spPr><p:txBody><a:bodyPr/><a:p><a:r><a:t> </a:t></a:r></a:p></p:txBody>");
  const std::string plain = "<p:cNvSpPr/>";
  text_box.replace(text_box.find(plain), plain.size(), "<p:cNvSpPr txBox=\"1\"/>");
  ExpectOutlines(cases, text_box);
}

// The U-turn, curved arrows, straight and curved ribbons and arrow callouts
// with heads on several sides.
TEST(LookPresets, ArrowsAndRibbonsAreDrawnNotTheirBoxes) {
  ExpectOutlines({
      {"uturnArrow", {12, 90}, {40, 60}},
      {"curvedRightArrow", {12, 44}, {90, 44}},
      {"curvedLeftArrow", {88, 44}, {10, 44}},
      {"curvedDownArrow", {44, 12}, {44, 90}},
      {"curvedUpArrow", {44, 88}, {44, 10}},
      {"leftRightUpArrow", {50, 75}, {20, 20}},
      {"ribbon", {50, 90}, {10, 95}},
      {"ribbon2", {50, 10}, {10, 5}},
      {"ellipseRibbon", {50, 90}, {50, 20}},
      {"ellipseRibbon2", {50, 10}, {50, 80}},
      {"leftRightArrowCallout", {50, 10}, {12, 10}},
      {"upDownArrowCallout", {10, 50}, {10, 12}},
      {"quadArrowCallout", {8, 50}, {10, 10}},
  });
}

TEST(LookPresets, APresetDrawnAsItsBoxIsRecorded) {
  Loaded l(Parts(Box(10, 0, 0, Solid("<a:srgbClr val=\"FF0000\"/>"), "verticalScroll") +
                 Box(11, 200, 0, Solid("<a:srgbClr val=\"FF0000\"/>"), "noSuchPreset")));
  for (int i : {1, 2}) {
    const auto& losses = l.slide().Shapes()(i)->Losses();
    ASSERT_EQ(losses.size(), 1u) << i;
    EXPECT_NE(losses[0].find("drawn as a rectangle"), std::string::npos);
  }
}

// ---- Pattern fills ------------------------------------------------------------------------

TEST(LookFills, PatternFillsShowTheirPatternInBothColours) {
  // Each pattern in red over blue: the share of red its cell gives.
  struct Case {
    std::string prst;
    double red;
  } cases[] = {{"dkVert", 0.5},  {"pct25", 0.25}, {"ltHorz", 0.25},
               {"smCheck", 0.5}, {"pct75", 0.75}, {"noSuchPattern", 0.5}};
  std::string shapes;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    shapes += Box(static_cast<int>(10 + i), 110 * static_cast<long long>(i) + 5, 5,
                  "<a:pattFill prst=\"" + cases[i].prst +
                      "\"><a:fgClr><a:srgbClr val=\"FF0000\"/></a:fgClr><a:bgClr><a:srgbClr "
                      "val=\"0000FF\"/></a:bgClr></a:pattFill>");
  Loaded l(Parts(shapes));
  const ppt::Image img = ppt::RenderPage(l.slide());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].prst);
    int red = 0, blue = 0;
    const int x0 = static_cast<int>((110 * i + 15) * ppt::kPixelsPerPoint);
    const int y0 = static_cast<int>(15 * ppt::kPixelsPerPoint);
    for (int y = y0; y < y0 + 64; ++y)
      for (int x = x0; x < x0 + 64; ++x) {
        const auto* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
        red += p[0] > 200 && p[2] < 50;
        blue += p[2] > 200 && p[0] < 50;
      }
    EXPECT_NEAR(red / 4096.0, cases[i].red, 0.02);
    EXPECT_NEAR(blue / 4096.0, 1 - cases[i].red, 0.02);
  }
}

// ---- Freeforms ----------------------------------------------------------------------------

// A freeform of 100 x 100 points at (x, y): its custGeom's guides and paths,
// a red fill and a 4-point blue outline.
std::string Freeform(int id, long long x, long long y, const std::string& guides,
                     const std::string& paths) {
  return ShapeEl("sp", id, "Freeform " + std::to_string(id), "",
                 "<p:spPr>" + Xfrm(x * 12700, y * 12700, 1270000, 1270000) +
                     "<a:custGeom><a:avLst/><a:gdLst>" + guides +
                     "</a:gdLst><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst>" + paths +
                     "</a:pathLst></a:custGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                     "</a:solidFill><a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
                     "</a:solidFill></a:ln></p:spPr>");
}
std::string Pt(const std::string& x, const std::string& y) {
  return "<a:pt x=\"" + x + "\" y=\"" + y + "\"/>";
}
std::string Gd(const std::string& name, const std::string& fmla) {
  return "<a:gd name=\"" + name + "\" fmla=\"" + fmla + "\"/>";
}

const std::int32_t kRed = ppt::RGB(255, 0, 0), kBlue = ppt::RGB(0, 0, 255);

TEST(LookFreeforms, AnOpenOutlineIsFilledAsIfClosedButNotStrokedAcross) {
  // A triangle of two lines from the top-left corner, never closed.
  const std::string open = "<a:path w=\"100\" h=\"100\"><a:moveTo>" + Pt("0", "0") +
                           "</a:moveTo><a:lnTo>" + Pt("100", "100") + "</a:lnTo><a:lnTo>" +
                           Pt("0", "100") + "</a:lnTo></a:path>";
  Loaded l(Parts(Freeform(10, 100, 100, "", open)));
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(100 + 20, 100 + 80), kRed));
  // The edges drawn are stroked; the closing one (the left side) is not.
  EXPECT_TRUE(Near(pic.At(100 + 50, 100 + 50), kBlue));
  EXPECT_TRUE(Near(pic.At(100 + 50, 100 + 100), kBlue));
  EXPECT_FALSE(Near(pic.At(100 + 0.5, 100 + 50), kBlue, 60));
  EXPECT_FALSE(Near(pic.At(100 + 80, 100 + 20), kRed, 60));
}

TEST(LookFreeforms, GuideFormulasPlaceThePoints) {
  // A diamond whose corners are guides of the shape's size: the middles of
  // its sides, and a point a guide of guides places.
  const std::string guides = Gd("midX", "*/ w 1 2") + Gd("midY", "+/ t b 2") +
                             Gd("right", "+- midX midX 0") + Gd("bottom", "pin 0 h b") +
                             Gd("far", "?: -1 0 r") + Gd("farLeft", "+- far 0 127000");
  const std::string diamond = "<a:path><a:moveTo>" + Pt("midX", "t") + "</a:moveTo><a:lnTo>" +
                              Pt("right", "midY") + "</a:lnTo><a:lnTo>" + Pt("midX", "bottom") +
                              "</a:lnTo><a:lnTo>" + Pt("l", "vc") + "</a:lnTo><a:close/></a:path>";
  const std::string bar = "<a:path stroke=\"0\"><a:moveTo>" + Pt("far", "0") +
                          "</a:moveTo><a:lnTo>" + Pt("far", "h") + "</a:lnTo><a:lnTo>" +
                          Pt("farLeft", "h") + "</a:lnTo></a:path>";
  Loaded l(Parts(Freeform(10, 100, 100, guides, diamond) + Freeform(11, 300, 100, guides, bar)));
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(100 + 50, 100 + 50), kRed));
  EXPECT_TRUE(Near(pic.At(100 + 25, 100 + 25), kBlue));  // on the top-left edge
  EXPECT_FALSE(Near(pic.At(100 + 8, 100 + 8), kRed, 60));
  EXPECT_FALSE(Near(pic.At(100 + 92, 100 + 92), kRed, 60));
  // The second: a sliver 10 points wide at the bottom of the right side.
  EXPECT_TRUE(Near(pic.At(300 + 97, 100 + 90), kRed));
  EXPECT_FALSE(Near(pic.At(300 + 50, 100 + 50), kRed, 60));
}

TEST(LookFreeforms, CurvesArcsAndPathsOfTheirOwnKind) {
  // A circle of two arcs; a quadratic hump; an outline drawn but not filled.
  const std::string circle = "<a:path><a:moveTo>" + Pt("l", "vc") +
                             "</a:moveTo><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"cd2\" "
                             "swAng=\"cd2\"/><a:arcTo wR=\"wd2\" hR=\"hd2\" stAng=\"0\" "
                             "swAng=\"cd2\"/><a:close/></a:path>";
  const std::string hump = "<a:path w=\"10\" h=\"10\"><a:moveTo>" + Pt("0", "10") +
                           "</a:moveTo><a:quadBezTo>" + Pt("5", "-10") + Pt("10", "10") +
                           "</a:quadBezTo><a:close/></a:path>";
  const std::string outline_only = "<a:path fill=\"none\"><a:moveTo>" + Pt("0", "0") +
                                   "</a:moveTo><a:cubicBezTo>" + Pt("w", "0") + Pt("w", "0") +
                                   Pt("w", "h") + "</a:cubicBezTo><a:close/></a:path>";
  Loaded l(Parts(Freeform(10, 100, 100, "", circle) + Freeform(11, 300, 100, "", hump) +
                 Freeform(12, 500, 100, "", outline_only)));
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(100 + 50, 100 + 50), kRed));
  EXPECT_TRUE(Near(pic.At(100 + 50, 100 + 99), kBlue));
  EXPECT_FALSE(Near(pic.At(100 + 6, 100 + 6), kRed, 60));
  // The hump reaches its top halfway (a quadratic to -10 peaks at 0).
  EXPECT_TRUE(Near(pic.At(300 + 50, 100 + 20), kRed));
  EXPECT_FALSE(Near(pic.At(300 + 10, 100 + 20), kRed, 60));
  EXPECT_FALSE(Near(pic.At(500 + 80, 100 + 20), kRed, 60));
  EXPECT_TRUE(Near(pic.At(500 + 50, 100 + 50), kBlue));  // on the diagonal closing edge
}

TEST(LookFreeforms, OutlinesSurviveANewPackage) {
  const std::string open = "<a:path w=\"100\" h=\"100\" fill=\"none\"><a:moveTo>" + Pt("0", "0") +
                           "</a:moveTo><a:arcTo wR=\"50\" hR=\"50\" stAng=\"cd2\" swAng=\"cd4\"/>"
                           "<a:cubicBezTo>" +
                           Pt("60", "10") + Pt("70", "20") + Pt("100", "100") +
                           "</a:cubicBezTo></a:path><a:path stroke=\"0\"><a:moveTo>" +
                           Pt("0", "h") + "</a:moveTo><a:lnTo>" + Pt("w", "h") +
                           "</a:lnTo><a:close/></a:path>";
  Loaded l(Parts(Freeform(10, 100, 100, "", open)));
  const ppt::CustomPath read = l.slide().Shapes()(1)->Path;
  ASSERT_EQ(read.outlines.size(), 2u);
  EXPECT_FALSE(read.outlines[0].fill);
  EXPECT_FALSE(read.outlines[1].stroke);
  // Written into a new package and read back: the same outlines.
  auto made = l.app->PresentationsAdd(false);
  auto slide = made->Slides().Add(1, ppt::ppLayoutBlank);
  auto shape = slide->Shapes().AddShape(ppt::msoShapeRectangle, 100, 100, 100, 100);
  shape->SetType(ppt::msoFreeform);
  shape->Path = read;
  plx::TempDir dir("look");
  pptx::SavePresentation(*made, dir.path() / "freeform.pptx", nullptr);
  auto again = l.app->PresentationsAdd(false);
  pptx::LoadPresentation(*again, dir.path() / "freeform.pptx");
  const ppt::CustomPath back = again->Slides()(1)->Shapes()(1)->Path;
  ASSERT_EQ(back.outlines.size(), 2u);
  for (std::size_t o = 0; o < 2; ++o) {
    EXPECT_EQ(back.outlines[o].fill, read.outlines[o].fill);
    EXPECT_EQ(back.outlines[o].stroke, read.outlines[o].stroke);
    ASSERT_EQ(back.outlines[o].steps.size(), read.outlines[o].steps.size());
    for (std::size_t i = 0; i < read.outlines[o].steps.size(); ++i) {
      const auto &a = back.outlines[o].steps[i], &b = read.outlines[o].steps[i];
      EXPECT_EQ(a.kind, b.kind) << o << " " << i;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.p[k].first, b.p[k].first, 1e-4) << o << " " << i;
        EXPECT_NEAR(a.p[k].second, b.p[k].second, 1e-4) << o << " " << i;
      }
    }
  }
}

// ---- Tables ------------------------------------------------------------------------------

std::string Cell(const std::string& text, const std::string& attrs = {},
                 const std::string& pr = "<a:tcPr/>") {
  return "<a:tc" + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p>" +
         (text.empty() ? std::string()
                       : "<a:r><a:rPr lang=\"en-US\" sz=\"1200\"/><a:t>" + text + "</a:t></a:r>") +
         "</a:p></a:txBody>" + pr + "</a:tc>";
}
std::string Row(long long h, const std::string& cells) {
  return "<a:tr h=\"" + std::to_string(h) + "\">" + cells + "</a:tr>";
}

// Three columns of 150 points at (50, 50), rows of 40 points and a last one
// of 20 whose text needs more; the built-in medium style in accent 1 with a
// header row and banded rows; a cell spanning two columns, one spanning two
// rows, one with text turned upward.
std::map<std::string, std::string> TableParts() {
  const std::string tbl =
      "<a:tbl><a:tblPr firstRow=\"1\" "
      "bandRow=\"1\"><a:tableStyleId>{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}</a:tableStyleId></"
      "a:tblPr>"
      "<a:tblGrid><a:gridCol w=\"1905000\"/><a:gridCol w=\"1905000\"/><a:gridCol "
      "w=\"1905000\"/></a:tblGrid>" +
      Row(508000, Cell("A") + Cell("B") + Cell("C")) +
      Row(508000, Cell("across", " gridSpan=\"2\"") + Cell("", " hMerge=\"1\"") +
                      Cell("down", " rowSpan=\"2\"")) +
      Row(508000,
          Cell("x") + Cell("up", "", "<a:tcPr vert=\"vert270\"/>") + Cell("", " vMerge=\"1\"")) +
      Row(254000, Cell("one two three four five six seven eight nine ten eleven twelve thirteen "
                       "fourteen fifteen "
                       "sixteen seventeen eighteen nineteen twenty") +
                      Cell("") + Cell("")) +
      "</a:tbl>";
  auto p = Parts(
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"20\" "
      "name=\"Table\"/><p:cNvGraphicFramePr/><p:nvPr/>"
      "</p:nvGraphicFramePr><p:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext cx=\"5715000\" "
      "cy=\"1778000\"/></p:xfrm>"
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" +
      tbl + "</a:graphicData></a:graphic></p:graphicFrame>");
  // A white slide, so that the white rules between cells show.
  auto& m = p["ppt/slideMasters/slideMaster1.xml"];
  m.replace(m.find("<a:schemeClr val=\"accent1\"/></a:solidFill></p:bgPr>"), 28,
            "<a:srgbClr val=\"808080\"/>");
  return p;
}

TEST(LookTables, BuiltInStyleFillsHeaderBandsAndText) {
  Loaded l(TableParts());
  auto table = l.slide().Shapes().Item("Table");
  auto& t = table->Table();
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(125, 70), kAccent1));                     // header row
  EXPECT_TRUE(Near(pic.At(125, 110), ppt::RGB(0xD0, 0xD8, 0xE8)));  // first band
  EXPECT_TRUE(
      Near(pic.At(125, 150), ppt::RGB(0xE9, 0xED, 0xF4)));  // second band: the whole table's
  EXPECT_TRUE(Near(pic.At(200, 150), kWhite));              // the rule between cells
  auto header = t.Cell(1, 2)->TextFrame()->TextRange().Font();
  EXPECT_TRUE(header.Bold);
  EXPECT_EQ(header.Color.RGB, kWhite);
  auto body = t.Cell(3, 1)->TextFrame()->TextRange().Font();
  EXPECT_FALSE(body.Bold);
  EXPECT_EQ(body.Color.RGB, kBlack);
}

TEST(LookTables, TheStylesTextColourBeatsThePresentationsDefault) {
  // Decks carry a text colour in their default text style; the table style's
  // light header text still shows light, a run's own colour still wins.
  auto parts = TableParts();
  auto& pres = parts["ppt/presentation.xml"];
  const std::string plain = "<a:defRPr sz=\"1400\"/>";
  pres.replace(
      pres.find(plain), plain.size(),
      "<a:defRPr sz=\"1400\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill></a:defRPr>");
  auto& slide = parts["ppt/slides/slide1.xml"];
  const std::string c = "<a:rPr lang=\"en-US\" sz=\"1200\"/><a:t>C</a:t>";
  slide.replace(
      slide.find(c), c.size(),
      "<a:rPr lang=\"en-US\" sz=\"1200\"><a:solidFill><a:srgbClr val=\"FF0000\"/></a:solidFill>"
      "</a:rPr><a:t>C</a:t>");
  Loaded l(parts);
  auto& t = l.slide().Shapes().Item("Table")->Table();
  EXPECT_EQ(t.Cell(1, 2)->TextFrame()->TextRange().Font().Color.RGB, kWhite);
  EXPECT_EQ(t.Cell(1, 3)->TextFrame()->TextRange().Font().Color.RGB, ppt::RGB(255, 0, 0));
  EXPECT_EQ(t.Cell(3, 1)->TextFrame()->TextRange().Font().Color.RGB, kBlack);
}

TEST(LookTables, MergedCellsAreOneCellInPicturesAndPieces) {
  Loaded l(TableParts());
  auto table = l.slide().Shapes().Item("Table");
  auto& t = table->Table();
  EXPECT_EQ(t.Span(2, 1), (std::pair{1, 2}));
  EXPECT_EQ(t.Span(2, 3), (std::pair{2, 1}));
  EXPECT_TRUE(t.IsCovered(2, 2));
  EXPECT_TRUE(t.IsCovered(3, 3));
  EXPECT_DOUBLE_EQ(t.Cell(2, 1)->Width(), 300);
  EXPECT_DOUBLE_EQ(t.Cell(2, 3)->Height(), 80);
  Picture pic(l.slide());
  EXPECT_TRUE(
      Near(pic.At(200, 110), ppt::RGB(0xD0, 0xD8, 0xE8)));  // no rule inside the merged cell
  EXPECT_TRUE(
      Near(pic.At(425, 130), ppt::RGB(0xD0, 0xD8, 0xE8)));  // the cell spanning rows keeps its band
  // Taken apart (as a publish does), each merged block is one piece.
  const int cells = t.Rows() * t.Columns();
  auto pieces = table->Ungroup();
  EXPECT_EQ(pieces.Count(), cells - 2);
  bool found = false;
  for (const auto& piece : pieces.shapes())
    if (piece->TextFrame()->TextRange().Text() == "across") {
      found = true;
      EXPECT_DOUBLE_EQ(piece->Width(), 300);
    }
  EXPECT_TRUE(found);
}

TEST(LookTables, RowsGrowWithTheirTextAndCellTextTurns) {
  Loaded l(TableParts());
  auto table = l.slide().Shapes().Item("Table");
  auto& t = table->Table();
  EXPECT_GT(t.RowHeight(4), 40);  // four lines of 12-point text need more than the file's 20 points
  EXPECT_DOUBLE_EQ(table->Height(), 120 + t.RowHeight(4));
  EXPECT_DOUBLE_EQ(t.Cell(4, 1)->Height(), t.RowHeight(4));
  EXPECT_EQ(t.Cell(3, 2)->TextFrame()->Orientation, ppt::msoTextOrientationUpward);
  // The last row (a first band again) is drawn to its grown height, not the slide's grey.
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(60, 170 + t.RowHeight(4) - 3), ppt::RGB(0xD0, 0xD8, 0xE8), 8));
}

// A row is as tall as its cells' lines (1.2 times their own size, whatever
// the size the presentation's default gives a paragraph's end) and their
// margins as the cell gives them: a row the file made that tall stays so, a
// shorter one grows to just that.
TEST(LookTables, RowsAreAsTallAsTheirLinesAndMargins) {
  const auto paragraphs = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
      out += "<a:p><a:r><a:rPr lang=\"en-US\" sz=\"1200\"/><a:t>note</a:t></a:r></a:p>";
    return out;
  };
  const auto cell = [](const std::string& paras, const std::string& margins) {
    return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</a:txBody><a:tcPr" + margins +
           "/></a:tc>";
  };
  const std::string wide = " marT=\"91440\" marB=\"91440\"";
  const std::string tbl =
      "<a:tbl><a:tblPr/><a:tblGrid><a:gridCol w=\"2540000\"/><a:gridCol "
      "w=\"2540000\"/></a:tblGrid>" +
      Row(640080, cell(paragraphs(3), "") + cell(paragraphs(1), "")) +    // 3 x 14.4 + 7.2
      Row(548640, cell(paragraphs(2), wide) + cell(paragraphs(1), "")) +  // 2 x 14.4 + 14.4
      Row(254000, cell(paragraphs(3), wide) + cell(paragraphs(1), "")) + "</a:tbl>";
  auto parts = Parts(
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"20\" "
      "name=\"Table\"/><p:cNvGraphicFramePr/>"
      "<p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x=\"635000\" y=\"635000\"/><a:ext "
      "cx=\"5080000\" "
      "cy=\"1442720\"/></p:xfrm><a:graphic><a:graphicData "
      "uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">" +
      tbl + "</a:graphicData></a:graphic></p:graphicFrame>");
  auto& pres = parts["ppt/presentation.xml"];
  const std::string size = "<a:defRPr sz=\"1400\"/>";
  pres.replace(pres.find(size), size.size(), "<a:defRPr sz=\"2400\"/>");
  Loaded l(parts);
  auto& t = l.slide().Shapes().Item("Table")->Table();
  EXPECT_NEAR(t.RowHeight(1), 50.4, 1e-9);
  EXPECT_NEAR(t.RowHeight(2), 43.2, 1e-9);
  EXPECT_NEAR(t.RowHeight(3), 3 * 14.4 + 14.4, 1e-9) << "grown to its lines and margins";
}

TEST(LookTables, MergesSurviveANewPackage) {
  auto app = ppt::Application::Create();
  auto made = app->PresentationsAdd(false);
  auto slide = made->Slides().Add(1, ppt::ppLayoutBlank);
  auto& t = slide->Shapes().AddTable(3, 3, 10, 10, 300, 90)->Table();
  t.Merge(1, 1, 2, 2);
  t.Merge(3, 3, 3, 2);
  plx::TempDir dir("look");
  pptx::SavePresentation(*made, dir.path() / "merged.pptx", nullptr);
  auto again = app->PresentationsAdd(false);
  pptx::LoadPresentation(*again, dir.path() / "merged.pptx");
  auto& back = again->Slides()(1)->Shapes()(1)->Table();
  EXPECT_EQ(back.Span(1, 1), (std::pair{2, 2}));
  EXPECT_EQ(back.Span(3, 2), (std::pair{1, 2}));
  for (auto [r, c] : {std::pair{1, 2}, {2, 1}, {2, 2}, {3, 3}})
    EXPECT_TRUE(back.IsCovered(r, c)) << r << "," << c;
  EXPECT_EQ(back.Span(1, 3), (std::pair{1, 1}));
}

// ---- Metafile pictures ---------------------------------------------------------------------

// Little-endian record writers for hand-made metafiles.
struct Le {
  std::string b;
  Le& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Le& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Le& u16(std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  Le& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
};
// An EMF record of that type around its body.
std::string Emr(std::uint32_t type, const Le& body) {
  return Le().u32(type).u32(static_cast<std::uint32_t>(8 + body.b.size())).b + body.b;
}
// A WMF record of that function around its 16-bit parameters.
std::string Wmr(std::uint16_t fn, const Le& params) {
  return Le().u32(static_cast<std::uint32_t>(3 + params.b.size() / 2)).u16(fn).b + params.b;
}

// 100 x 50 millimetres at 96 dpi (logical units 1000 x 500): the left half
// red, the top of the right half blue (a polygon), the bottom of the right
// half a two-pixel bitmap (green, yellow); a hatched square in the red.
std::string SampleEmf() {
  std::string records;
  records += Emr(17, Le().u32(8));                              // SETMAPMODE anisotropic
  records += Emr(9, Le().i32(1000).i32(500));                   // window extent
  records += Emr(11, Le().i32(378).i32(189));                   // viewport extent (device pixels)
  records += Emr(37, Le().u32(0x80000008));                     // NULL_PEN
  records += Emr(39, Le().u32(1).u32(0).u32(0x0000FF).u32(0));  // red brush
  records += Emr(37, Le().u32(1));
  records += Emr(43, Le().i32(0).i32(0).i32(500).i32(500));     // RECTANGLE
  records += Emr(39, Le().u32(2).u32(0).u32(0xFF0000).u32(0));  // blue brush
  records += Emr(37, Le().u32(2));
  Le poly;
  poly.i32(500).i32(0).i32(1000).i32(250).u32(4);
  for (auto [x, y] : {std::pair{500, 0}, {1000, 0}, {1000, 250}, {500, 250}})
    poly.i16(static_cast<std::int16_t>(x)).i16(static_cast<std::int16_t>(y));
  records += Emr(86, poly);  // POLYGON16
  // STRETCHDIBITS of a 2 x 1 24-bit bitmap into the bottom right.
  Le dib;
  dib.u32(40).i32(2).i32(1).u16(1).u16(24).u32(0).u32(8).i32(0).i32(0).u32(0).u32(0);
  const std::string bits =
      std::string("\x00\xFF\x00\x00\xFF\xFF\x00\x00", 8);  // green, yellow (BGR), padded
  Le sd;
  sd.i32(500).i32(250).i32(1000).i32(500);           // bounds
  sd.i32(500).i32(250).i32(0).i32(0).i32(2).i32(1);  // dest x, y; src x, y, cx, cy
  sd.u32(8 + 72).u32(40).u32(8 + 72 + 40).u32(8);    // bmi and bits offsets (from the record)
  sd.u32(0).u32(0x00CC0020).i32(500).i32(250);       // usage, SRCCOPY, dest cx, cy
  records += Emr(81, Le{sd.b + dib.b + bits});
  records += Emr(39, Le().u32(3).u32(2).u32(0x00FF00).u32(5));  // hatched brush
  records += Emr(37, Le().u32(3));
  records += Emr(43, Le().i32(10).i32(10).i32(60).i32(60));
  records += Emr(14, Le().u32(0).u32(16).u32(20));
  // The header: bounds, a frame of 100 x 50 mm, signature, version, sizes,
  // handles, a device of 3780 pixels a metre.
  Le h;
  h.i32(0).i32(0).i32(377).i32(188).i32(0).i32(0).i32(10000).i32(5000);
  h.u32(0x464D4520).u32(0x10000);
  const std::uint32_t header_size =
      8 + static_cast<std::uint32_t>(h.b.size()) + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 8 + 8;
  h.u32(header_size + static_cast<std::uint32_t>(records.size()))
      .u32(14)
      .u16(4)
      .u16(0)
      .u32(0)
      .u32(0)
      .u32(0);
  h.i32(3780).i32(3780).i32(1000).i32(1000);
  return Emr(1, h) + records;
}

// 1000 x 500 units at 1000 a inch: the left half red, a blue triangle in
// the right half pointing up.
std::string SampleWmf() {
  Le placeable;
  placeable.u32(0x9AC6CDD7).u16(0).i16(0).i16(0).i16(1000).i16(500).u16(1000).u32(0).u16(0);
  std::string records;
  records += Wmr(0x020B, Le().i16(0).i16(0));
  records += Wmr(0x020C, Le().i16(500).i16(1000));
  records += Wmr(0x02FC, Le().u16(0).u32(0x0000FF).u16(0));  // red brush: slot 0
  records += Wmr(0x012D, Le().u16(0));
  records += Wmr(0x02FA, Le().u16(5).i16(0).i16(0).u32(0));  // null pen: slot 1
  records += Wmr(0x012D, Le().u16(1));
  records +=
      Wmr(0x041B, Le().i16(500).i16(500).i16(0).i16(0));     // RECTANGLE bottom, right, top, left
  records += Wmr(0x02FC, Le().u16(0).u32(0xFF0000).u16(0));  // blue brush: slot 2
  records += Wmr(0x012D, Le().u16(2));
  records += Wmr(0x0324, Le().i16(3).i16(500).i16(500).i16(1000).i16(500).i16(750).i16(0));
  records += Wmr(0x0000, Le());
  Le header;
  header.u16(1)
      .u16(9)
      .u16(0x300)
      .u32(static_cast<std::uint32_t>(9 + records.size() / 2))
      .u16(3)
      .u32(10)
      .u16(0);
  return placeable.b + header.b + records;
}

std::map<std::string, std::string> MetafileParts() {
  const std::string emf = "<a:blip r:embed=\"rIdEmf\"/><a:stretch><a:fillRect/></a:stretch>";
  const std::string wmf = "<a:blip r:embed=\"rIdWmf\"/><a:stretch><a:fillRect/></a:stretch>";
  auto p = Parts(Pic(10, "Emf", "", emf, 1270000) + Pic(11, "Wmf", "", wmf, 5080000));
  p["ppt/media/image1.emf"] = SampleEmf();
  p["ppt/media/image2.wmf"] = SampleWmf();
  auto& rels = p["ppt/slides/_rels/slide1.xml.rels"];
  rels.insert(rels.find("</Relationships>"), Rel("rIdEmf", "image", "../media/image1.emf") +
                                                 Rel("rIdWmf", "image", "../media/image2.wmf"));
  return p;
}

TEST(LookMetafiles, EmfAndWmfPicturesAreDrawn) {
  Loaded l(MetafileParts());
  Picture pic(l.slide());
  // The EMF fills its 200 x 100 point box at (100, 100).
  EXPECT_TRUE(Near(pic.At(100 + 80, 100 + 60), ppt::RGB(255, 0, 0), 8));
  EXPECT_TRUE(Near(pic.At(100 + 150, 100 + 25), ppt::RGB(0, 0, 255), 8));
  EXPECT_TRUE(Near(pic.At(100 + 115, 100 + 80), ppt::RGB(0, 255, 0), 8));
  EXPECT_TRUE(Near(pic.At(100 + 185, 100 + 80), ppt::RGB(255, 255, 0), 8));
  // The WMF at (400, 100): red on the left, the blue triangle's middle, and
  // the slide's background beside the triangle's point.
  EXPECT_TRUE(Near(pic.At(400 + 50, 100 + 50), ppt::RGB(255, 0, 0), 8));
  EXPECT_TRUE(Near(pic.At(400 + 150, 100 + 80), ppt::RGB(0, 0, 255), 8));
  EXPECT_TRUE(Near(pic.At(400 + 105, 100 + 5), kAccent1, 8));
}

TEST(LookMetafiles, WhatIsDrawnSimplifiedIsRecorded) {
  Loaded l(MetafileParts());
  const auto& emf = l.slide().Shapes().Item("Emf")->Losses();
  ASSERT_EQ(emf.size(), 1u);
  EXPECT_NE(emf[0].find("patterned brush"), std::string::npos);
  EXPECT_TRUE(l.slide().Shapes().Item("Wmf")->Losses().empty());
}

TEST(LookMetafiles, BrokenMetafilesDrawNothingAndSaySo) {
  auto parts = MetafileParts();
  parts["ppt/media/image1.emf"] = SampleEmf().substr(0, 60);  // a header cut short
  std::string wmf = SampleWmf();
  parts["ppt/media/image2.wmf"] =
      wmf.substr(0, wmf.size() - 30);  // records cut short: what came first is drawn
  Loaded l(parts);
  EXPECT_FALSE(l.slide().Shapes().Item("Emf")->Losses().empty());
  EXPECT_TRUE(l.slide().Shapes().Item("Emf")->PictureImage().empty());
  Picture pic(l.slide());
  EXPECT_TRUE(Near(pic.At(400 + 50, 100 + 50), ppt::RGB(255, 0, 0), 8));
}

}  // namespace

// ---- Pictures ----------------------------------------------------------------------------

namespace {

// A picture of 100 x 100 points at (x, y) whose blip is blip_xml.
std::string Pic(int id, long long x, long long y, const std::string& blip_xml) {
  return ShapeEl("pic", id, "Picture " + std::to_string(id), "",
                 "<p:blipFill>" + blip_xml +
                     "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
                     Xfrm(x * 12700, y * 12700, 1270000, 1270000) +
                     "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr>");
}

// A white slide behind the pictures.
void MakeWhite(std::map<std::string, std::string>& p) {
  auto& m = p["ppt/slideMasters/slideMaster1.xml"];
  m.replace(m.find("<a:schemeClr val=\"accent1\"/></a:solidFill></p:bgPr>"), 28,
            "<a:srgbClr val=\"FFFFFF\"/>");
}

// 40 x 40 pixels: the left half red, the right half blue.
ppt::Image Halves() {
  ppt::Image img{40, 40, {}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const std::uint8_t c[4] = {static_cast<std::uint8_t>(x < 20 ? 255 : 0), 0,
                                 static_cast<std::uint8_t>(x < 20 ? 0 : 255), 255};
      img.rgba.insert(img.rgba.end(), c, c + 4);
    }
  return img;
}

std::string HalvesPng() { return ppt::EncodePng(Halves()); }

// The slide's pictures name the two-halves picture as "rIdH".
void WithHalves(std::map<std::string, std::string>& p) {
  p["ppt/media/halves.png"] = HalvesPng();
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rIdH", "image", "../media/halves.png"));
}

}  // namespace

TEST(LookPictures, RecolouredPicturesShowTheirNewColours) {
  auto p =
      Parts(Pic(10, 0, 0, "<a:blip r:embed=\"rIdH\"><a:grayscl/></a:blip>") +
            Pic(11, 200, 0,
                "<a:blip r:embed=\"rIdH\"><a:duotone><a:srgbClr val=\"000000\"/>"
                "<a:srgbClr val=\"00FF00\"/></a:duotone></a:blip>") +
            Pic(12, 400, 0,
                "<a:blip r:embed=\"rIdH\"><a:clrChange><a:clrFrom><a:srgbClr val=\"0000FF\"/>"
                "</a:clrFrom><a:clrTo><a:srgbClr val=\"0000FF\"><a:alpha val=\"0\"/></a:srgbClr>"
                "</a:clrTo></a:clrChange></a:blip>") +
            Pic(13, 0, 200, "<a:blip r:embed=\"rIdH\"/>"));
  WithHalves(p);
  MakeWhite(p);
  Loaded l(p);
  Picture pic(l.slide());
  // Red's and blue's luminance as grey.
  EXPECT_TRUE(Near(pic.At(25, 50), ppt::RGB(76, 76, 76)));
  EXPECT_TRUE(Near(pic.At(75, 50), ppt::RGB(29, 29, 29)));
  // Two tones: black to green by luminance.
  EXPECT_TRUE(Near(pic.At(225, 50), ppt::RGB(0, 76, 0)));
  // Blue made clear: the slide shows through.
  EXPECT_TRUE(Near(pic.At(425, 50), ppt::RGB(255, 0, 0)));
  EXPECT_TRUE(Near(pic.At(475, 50), kWhite));
  // The same picture without a change keeps its colours.
  EXPECT_TRUE(Near(pic.At(75, 250), ppt::RGB(0, 0, 255)));
}

// Brightness and contrast (the washout among them) and black and white at a
// threshold change the picture's pixels; the model keeps them too.
TEST(LookPictures, PicturesShowTheirBrightnessContrastAndBlackAndWhite) {
  struct Case {
    const char* effect;
    std::int32_t red, blue;  // the halves as drawn
    int colorType = ppt::msoPictureAutomatic;
    double brightness = 0.5, contrast = 0.5;
  };
  const Case cases[] = {
      {.effect = "<a:lum bright=\"50000\"/>",
       .red = ppt::RGB(255, 128, 128),
       .blue = ppt::RGB(128, 128, 255),
       .brightness = 0.75},
      {.effect = "<a:lum bright=\"-50000\"/>",
       .red = ppt::RGB(128, 0, 0),
       .blue = ppt::RGB(0, 0, 128),
       .brightness = 0.25},
      {.effect = "<a:lum contrast=\"-50000\"/>",
       .red = ppt::RGB(191, 64, 64),
       .blue = ppt::RGB(64, 64, 191),
       .contrast = 0.25},
      {.effect = "<a:lum bright=\"70000\" contrast=\"-70000\"/>",  // the washout
       .red = ppt::RGB(228, 205, 205),
       .blue = ppt::RGB(205, 205, 228),
       .brightness = 0.85,
       .contrast = 0.15},
      {.effect = "<a:biLevel thresh=\"25000\"/>",  // red's luminance 0.30, blue's 0.11
       .red = ppt::RGB(255, 255, 255),
       .blue = ppt::RGB(0, 0, 0),
       .colorType = ppt::msoPictureBlackAndWhite},
      {.effect = "<a:biLevel thresh=\"50000\"/>",
       .red = ppt::RGB(0, 0, 0),
       .blue = ppt::RGB(0, 0, 0),
       .colorType = ppt::msoPictureBlackAndWhite},
  };
  std::string pictures;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    pictures += Pic(10 + static_cast<int>(i), 120 * static_cast<long long>(i % 5),
                    200 * static_cast<long long>(i / 5),
                    std::string("<a:blip r:embed=\"rIdH\">") + cases[i].effect + "</a:blip>");
  auto p = Parts(pictures);
  WithHalves(p);
  MakeWhite(p);
  Loaded l(p);
  Picture pic(l.slide());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.effect);
    const double x = 120.0 * (i % 5), y = 200.0 * (i / 5) + 50;
    EXPECT_TRUE(Near(pic.At(x + 25, y), c.red)) << std::hex << pic.At(x + 25, y);
    EXPECT_TRUE(Near(pic.At(x + 75, y), c.blue)) << std::hex << pic.At(x + 75, y);
    const ppt::PictureFormat& pf = l.slide().Shapes()(static_cast<int>(i) + 1)->PictureFormat();
    EXPECT_EQ(pf.ColorType, c.colorType);
    EXPECT_DOUBLE_EQ(pf.Brightness, c.brightness);
    EXPECT_DOUBLE_EQ(pf.Contrast, c.contrast);
  }
}

// A picture shape drawn as nothing but its file stretched over its box gives
// that file as the deck stores it, and drawn at the file's own size it is the
// file's pixels; a crop, a recolouring, an outline, a flip or a shadow changes
// the drawing, so those give none, as does a picture of no file.
TEST(LookPictures, APictureDrawnAsItsFileGivesTheStoredFile) {
  const std::string spPr = "<p:spPr>" + Xfrm(0, 0, 1270000, 1270000) +
                           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  const auto pic = [&](int id, const std::string& blip, const std::string& look = {},
                       const std::string& xfrmAttrs = {}) {
    std::string props = spPr + look + "</p:spPr>";
    if (!xfrmAttrs.empty()) props.replace(props.find("<a:xfrm"), 7, "<a:xfrm" + xfrmAttrs);
    return ShapeEl("pic", id, "Picture " + std::to_string(id), "",
                   "<p:blipFill>" + blip + "<a:stretch><a:fillRect/></a:stretch></p:blipFill>" +
                       props);
  };
  const std::string plain = "<a:blip r:embed=\"rIdH\"/>";
  auto p = Parts(pic(10, plain) + pic(11, plain + "<a:srcRect l=\"25000\"/>") +
                 pic(12, "<a:blip r:embed=\"rIdH\"><a:grayscl/></a:blip>") +
                 pic(13, plain, "<a:ln w=\"12700\"><a:solidFill><a:srgbClr val=\"000000\"/></a:solidFill></a:ln>") +
                 pic(14, plain, {}, " flipH=\"1\"") +
                 pic(15, plain, "<a:effectLst><a:outerShdw dist=\"38100\" dir=\"2700000\"><a:srgbClr val=\"000000\"/></a:outerShdw></a:effectLst>"));
  p["ppt/media/halves.png"] = HalvesPng();
  p["ppt/slides/_rels/slide1.xml.rels"] =
      Rels(Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
           Rel("rIdH", "image", "../media/halves.png"));
  Loaded l(p);
  ppt::Shapes& shapes = l.slide().Shapes();
  ASSERT_EQ(shapes.Count(), 6);
  EXPECT_EQ(shapes(1)->StoredPicture(), HalvesPng());
  EXPECT_TRUE(ppt::RenderShapes({shapes(1)}, 40, 40) == Halves());
  for (int i = 2; i <= 6; ++i) EXPECT_FALSE(shapes(i)->StoredPicture()) << shapes(i)->Name();
  // A picture given as pixels has no file.
  auto made = shapes.AddPicture(ppt::PictureData(Halves()), 0, 0, 10, 10);
  EXPECT_FALSE(made->StoredPicture());
}

TEST(LookPictures, TexturesTileAtTheirScale) {
  const auto tiled = [](const std::string& scale) {
    return "<a:blipFill><a:blip r:embed=\"rIdH\"/><a:tile tx=\"0\" ty=\"0\" sx=\"" + scale +
           "\" sy=\"" + scale + "\" algn=\"tl\"/></a:blipFill>";
  };
  auto p = Parts(Box(10, 0, 0, tiled("100000")) + Box(11, 200, 0, tiled("50000")));
  WithHalves(p);
  Loaded l(p);
  Picture pic(l.slide());
  // 40 pixels are 30 points at their own size: red 0-15, blue 15-30, red again.
  EXPECT_TRUE(Near(pic.At(5, 50), ppt::RGB(255, 0, 0)));
  EXPECT_TRUE(Near(pic.At(20, 50), ppt::RGB(0, 0, 255)));
  EXPECT_TRUE(Near(pic.At(35, 50), ppt::RGB(255, 0, 0)));
  // At half that size: red 0-7.5, blue 7.5-15, red 15-22.5.
  EXPECT_TRUE(Near(pic.At(203, 50), ppt::RGB(255, 0, 0)));
  EXPECT_TRUE(Near(pic.At(211, 50), ppt::RGB(0, 0, 255)));
  EXPECT_TRUE(Near(pic.At(218, 50), ppt::RGB(255, 0, 0)));
}

TEST(LookPictures, AlternateContentShowsItsFallbackPicture) {
  // A newer program's choice (a PDF this picture cannot be drawn from) and
  // the fallback every reader takes, in a picture and in a picture fill.
  const std::string alternate =
      "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/"
      "2006\"><mc:Choice xmlns:ma14=\"http://schemas.microsoft.com/office/mac/drawingml/2011/main\""
      " Requires=\"ma14\"><a:blip r:embed=\"rIdPdf\"/></mc:Choice><mc:Fallback><a:blip "
      "r:embed=\"rIdH\"/></mc:Fallback></mc:AlternateContent>";
  auto p = Parts(Pic(10, 0, 0, alternate) +
                 Box(11, 200, 0, "<a:blipFill>" + alternate + "<a:stretch/></a:blipFill>"));
  p["ppt/media/halves.png"] = HalvesPng();
  p["ppt/media/picture.pdf"] = "%PDF-1.4 cut short";
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(
      Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
      Rel("rIdPdf", "image", "../media/picture.pdf") + Rel("rIdH", "image", "../media/halves.png"));
  Loaded l(p);
  EXPECT_TRUE(l.slide().Shapes()(1)->Losses().empty())
      << ::testing::PrintToString(l.slide().Shapes()(1)->Losses());
  Picture pic(l.slide());
  for (double x : {0.0, 200.0}) {
    EXPECT_TRUE(Near(pic.At(x + 25, 50), ppt::RGB(255, 0, 0))) << x;
    EXPECT_TRUE(Near(pic.At(x + 75, 50), ppt::RGB(0, 0, 255))) << x;
  }
}

TEST(LookPictures, FramedPicturesShowWithinTheirOutlineAndTransparentOnesLetTheSlideThrough) {
  const auto pic = [](int id, long long x, const std::string& blip, const std::string& geometry) {
    return ShapeEl("pic", id, "Picture " + std::to_string(id), "",
                   "<p:blipFill>" + blip +
                       "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
                       Xfrm(x * 12700, 0, 1270000, 1270000) + geometry + "</p:spPr>");
  };
  auto p = Parts(pic(10, 0, "<a:blip r:embed=\"rIdH\"/>",
                     "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:ln w=\"38100\">"
                     "<a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:ln>") +
                 pic(11, 200, "<a:blip r:embed=\"rIdH\"><a:alphaModFix amt=\"0\"/></a:blip>",
                     "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"));
  WithHalves(p);
  MakeWhite(p);
  Loaded l(p);
  EXPECT_TRUE(l.slide().Shapes()(1)->Losses().empty());
  Picture pic_of(l.slide());
  EXPECT_TRUE(Near(pic_of.At(25, 50), ppt::RGB(255, 0, 0)));
  EXPECT_TRUE(Near(pic_of.At(4, 4), kWhite));                    // outside the oval
  EXPECT_TRUE(Near(pic_of.At(50, 1), ppt::RGB(0, 255, 0), 40));  // its border on the oval
  EXPECT_FALSE(Near(pic_of.At(1, 1), ppt::RGB(0, 255, 0), 40));  // not on the box's corner
  // Wholly clear: the slide shows through.
  EXPECT_TRUE(Near(pic_of.At(225, 50), kWhite));
}

TEST(LookPictures, PicturesWithoutDataAreNamed) {
  auto p = Parts(Pic(10, 0, 0, "<a:blip r:link=\"rIdLink\"/>") +
                 Pic(11, 200, 0, "<a:blip r:embed=\"rIdEmpty\"/>") +
                 Pic(12, 400, 0, "<a:blip r:embed=\"rIdGone\"/>") +
                 Pic(13, 0, 200, "<a:blip r:embed=\"rIdH\"/>"));
  p["ppt/media/halves.png"] = HalvesPng();
  p["ppt/media/empty.png"] = "";
  p["ppt/slides/_rels/slide1.xml.rels"] = Rels(
      Rel("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml") +
      Rel("rIdLink", "image", "file:///pictures/photo.png", true) +
      Rel("rIdEmpty", "image", "../media/empty.png") +
      Rel("rIdGone", "image", "../media/gone.png") + Rel("rIdH", "image", "../media/halves.png"));
  Loaded l(p);
  auto& shapes = l.slide().Shapes();
  using Losses = std::vector<std::string>;
  EXPECT_EQ(shapes.Item("Picture 10")->Losses(),
            Losses{"linked picture \"file:///pictures/photo.png\" drawn empty: the deck keeps only "
                   "its name"});
  EXPECT_EQ(shapes.Item("Picture 11")->Losses(),
            Losses{"picture drawn empty: its part \"ppt/media/empty.png\" holds no data"});
  EXPECT_EQ(shapes.Item("Picture 12")->Losses(),
            Losses{"picture drawn empty: its part \"ppt/media/gone.png\" is missing"});
  EXPECT_TRUE(shapes.Item("Picture 13")->Losses().empty());
}
