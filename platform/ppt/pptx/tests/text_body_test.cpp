// What a text body's bodyPr and run properties tell the model: the autofit
// shrink, letter spacing, capitals, the text's turn in its box, and a
// placeholder's body properties inherited from the layout and the master.
#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"

namespace {

using namespace pptx::testing;

// Writes the parts as a zip into a temporary folder and opens it through the real file handler, so
// each test reads the model as a user's file would give it. The folder is declared first and so
// destroyed last, after the presentation and application have been released. The constructor uses
// EXPECT_TRUE because gtest's ASSERT macros return from the function, which a constructor does not
// allow.
struct Loaded {
  plx::TempDir dir{"pptx-text"};
  std::shared_ptr<ppt::Application> app = ppt::Application::Create();
  ppt::PresentationPtr p;
  explicit Loaded(const std::map<std::string, std::string>& parts) {
    pptx::InstallFileHandler(*app);
    const auto path = dir.path() / "t.pptx";
    EXPECT_TRUE(plx::WriteFileAtomic(path, Zip(parts)));
    p = app->PresentationsOpen(path, false, false);
  }
  // Slides count from 1, and the lookup is by shape name, so a test must name the shapes it puts
  // on the first slide.
  ppt::ShapePtr Shape(const char* name) { return p->Slides()(1)->Shapes().Item(name); }
};

// Builds a shape that is no placeholder, 200 by 100 points at 12700 EMU to the point. The paras
// argument follows bodyPr directly, so it may begin with an a:lstStyle, as the schema's order
// allows.
std::string Box(int id, const std::string& name, const std::string& body_pr,
                const std::string& paras) {
  return ShapeEl("sp", id, name, "",
                 "<p:spPr>" + Xfrm(0, 0, 2540000, 1270000) + "</p:spPr><p:txBody>" + body_pr +
                     paras + "</p:txBody>");
}

TEST(PptxTextBody, AutofitShrinksSizesAndLineSpacingAsTheFileSays) {
  const std::string para =
      "<a:p><a:pPr><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc></a:pPr><a:r><a:rPr "
      "sz=\"2400\"/><a:t>Shrunk</a:t></a:r></a:p>";
  Loaded l(MinimalParts(
      Box(4, "Fit",
          "<a:bodyPr><a:normAutofit fontScale=\"62500\" lnSpcReduction=\"20000\"/></a:bodyPr>",
          para) +
      Box(5, "Plain", "<a:bodyPr><a:normAutofit/></a:bodyPr>", para)));
  const auto fit = l.Shape("Fit")->TextFrame()->TextRange();
  // fontScale counts thousandths of a percent: 62500 is 62.5%, and 24 points times 0.625 is 15.
  EXPECT_DOUBLE_EQ(fit.Font().Size, 15);
  // The reduction is taken off in percentage points, 90 - 20 = 70. Scaling the spacing by 80%
  // instead would give 0.72 and fail here.
  EXPECT_NEAR(fit.ParagraphFormat().SpaceWithin, 0.7, 1e-9);
  const auto plain = l.Shape("Plain")->TextFrame()->TextRange();
  // A normAutofit without attributes shrinks nothing, so the size and spacing stay as the
  // paragraph states them.
  EXPECT_DOUBLE_EQ(plain.Font().Size, 24);
  EXPECT_NEAR(plain.ParagraphFormat().SpaceWithin, 0.9, 1e-9);
  // Per line, 24 x 0.9 = 21.6 stands against 15 x 0.7 = 10.5, about twice as tall. The factor of
  // 1.5 checks that layout uses the shrunk values without fixing exact heights.
  EXPECT_GT(l.Shape("Plain")->TextFrame()->TextRange().BoundHeight(), fit.BoundHeight() * 1.5);
}

// Runs smaller than the list style they stand in (the master's body: 32
// points) set their lines' height; a paragraph's end mark takes its own
// format, so an empty paragraph is as tall as its mark says.
TEST(PptxTextBody, LinesAreAsTallAsTheirRunsAndEmptyParagraphsAsTheirMarks) {
  Loaded l(MinimalParts(ShapeEl(
      "sp", 4, "Body", "<p:ph type=\"body\" idx=\"1\"/>",
      "<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:rPr sz=\"2000\"/><a:t>Twenty</a:t></a:r></a:p>"
      "<a:p><a:endParaRPr sz=\"4000\"/></a:p>"
      "<a:p><a:r><a:rPr sz=\"2000\"/><a:t>Last</a:t></a:r><a:endParaRPr "
      "sz=\"2000\"/></a:p></p:txBody>")));
  const auto text = l.Shape("Body")->TextFrame()->TextRange();
  // Each paragraph fits on one line, so line numbers below match paragraph numbers. The test stops
  // here if they do not.
  ASSERT_EQ(text.CountLines(), 3);
  // This paragraph has no end mark of its own. If the inherited 32 points counted towards the
  // line, it would be 38.4 high rather than 24.
  EXPECT_DOUBLE_EQ(text.Lines(1).BoundHeight(), 24) << "1.2 times the run's 20 points";
  EXPECT_DOUBLE_EQ(text.Lines(2).BoundHeight(), 48) << "the empty paragraph's mark";
  EXPECT_DOUBLE_EQ(text.Lines(3).BoundHeight(), 24);
  EXPECT_DOUBLE_EQ(text.Paragraphs(1).Font().Size, 20);
}

// A run's fill may be a gradient (its first stop the colour) or none, and
// its letters may have an outline; a run's own fill replaces what its list
// style gives.
TEST(PptxTextBody, RunsKeepTheirLettersFillAndOutline) {
  // The list style sets a green to black gradient that every run must override. The first run
  // lists its stops in reverse, position 100000 before 0, to show that they are sorted by position
  // on loading.
  Loaded l(MinimalParts(Box(
      4, "Letters", "<a:bodyPr/>",
      "<a:lstStyle><a:lvl1pPr><a:defRPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr "
      "val=\"00FF00\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"000000\"/></a:gs></a:gsLst>"
      "</a:gradFill></a:defRPr></a:lvl1pPr></a:lstStyle>"
      "<a:p><a:r><a:rPr><a:gradFill><a:gsLst><a:gs pos=\"100000\"><a:srgbClr "
      "val=\"0000FF\"/></a:gs>"
      "<a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/></a:gs></a:gsLst><a:lin "
      "ang=\"5400000\"/></a:gradFill>"
      "</a:rPr><a:t>Gradient</a:t></a:r>"
      "<a:r><a:rPr><a:ln w=\"25400\"><a:solidFill><a:srgbClr val=\"C00000\"/></a:solidFill></a:ln>"
      "<a:noFill/></a:rPr><a:t>Hollow</a:t></a:r>"
      "<a:r><a:rPr><a:solidFill><a:srgbClr "
      "val=\"112233\"/></a:solidFill></a:rPr><a:t>Solid</a:t></a:r></a:p>")));
  const auto text = l.Shape("Letters")->TextFrame()->TextRange();
  // Characters takes a start counted from 1 and a length. "Gradient" fills 1 to 8, "Hollow" 9 to
  // 14 and "Solid" starts at 15, so changing a run's text moves the later starts.
  const ppt::Font gradient = text.Characters(1, 1).Font();
  ASSERT_EQ(gradient.GradientStops.size(), 2u);
  EXPECT_EQ(gradient.GradientStops[0].Color.RGB, ppt::RGB(255, 0, 0)) << "stops in their order";
  EXPECT_EQ(gradient.Color.RGB, ppt::RGB(255, 0, 0));
  // Angles are stored in 60000ths of a degree: 5400000 / 60000 = 90.
  EXPECT_DOUBLE_EQ(gradient.GradientAngle, 90);
  EXPECT_TRUE(gradient.FillVisible);
  EXPECT_FALSE(gradient.Line.Visible);
  const ppt::Font hollow = text.Characters(9, 1).Font();
  EXPECT_FALSE(hollow.FillVisible);
  EXPECT_TRUE(hollow.GradientStops.empty()) << "no fill: not the list style's gradient";
  EXPECT_TRUE(hollow.Line.Visible);
  EXPECT_EQ(hollow.Line.ForeColor.RGB, ppt::RGB(0xC0, 0, 0));
  // Line widths are in EMU: 25400 / 12700 = 2 points.
  EXPECT_DOUBLE_EQ(hollow.Line.Weight, 2);
  const ppt::Font solid = text.Characters(15, 1).Font();
  EXPECT_TRUE(solid.FillVisible);
  EXPECT_TRUE(solid.GradientStops.empty());
  EXPECT_EQ(solid.Color.RGB, ppt::RGB(0x11, 0x22, 0x33));
  // Halfway between red and blue each of the two channels is 127.5, which must round up to 128.
  EXPECT_EQ(ppt::GradientColorAt(gradient.GradientStops, 0.5), ppt::RGB(128, 0, 128));
}

TEST(PptxTextBody, RunsKeepLetterSpacingAndCapitalsWithTheTextAsTyped) {
  Loaded l(MinimalParts(
      Box(4, "Caps", "<a:bodyPr/>",
          "<a:p><a:r><a:rPr cap=\"all\" spc=\"-150\"/><a:t>loud</a:t></a:r>"
          "<a:r><a:rPr cap=\"small\"/><a:t>Small</a:t></a:r><a:r><a:t>plain</a:t></a:r></a:p>")));
  const auto text = l.Shape("Caps")->TextFrame()->TextRange();
  // Capitals are kept as a format only; the stored text must not be changed to "LOUD", or saving
  // and searching would see other letters.
  EXPECT_EQ(text.Text(), "loudSmallplain");
  EXPECT_EQ(text.Characters(1, 1).Font().Caps, ppt::msoAllCaps);
  // spc counts hundredths of a point, so -150 draws the letters 1.5 points closer.
  EXPECT_DOUBLE_EQ(text.Characters(1, 1).Font().Spacing, -1.5);
  EXPECT_EQ(text.Characters(5, 1).Font().Caps, ppt::msoSmallCaps);
  EXPECT_EQ(text.Characters(10, 1).Font().Caps, ppt::msoNoCaps);
  EXPECT_DOUBLE_EQ(text.Characters(10, 1).Font().Spacing, 0);
}

// The angle is the turn from vert plus rot in 60000ths of a degree: vert gives 90 and rot 5400000
// another 90, so together 180. TurnsAcross holds for the quarter turns, 90 and -90, but not for 30
// or 180, where the text does not run along the box's other side.
TEST(PptxTextBody, TextTurnedInItsBoxKeepsItsTurn) {
  struct Case {
    const char* body_pr;
    double angle;
    bool across;
  } cases[] = {
      {"<a:bodyPr rot=\"5400000\"/>", 90, true},
      {"<a:bodyPr rot=\"1800000\"/>", 30, false},
      {"<a:bodyPr rot=\"-5400000\"/>", -90, true},
      {"<a:bodyPr vert=\"vert\"/>", 90, true},
      {"<a:bodyPr vert=\"eaVert\"/>", 90, true},
      {"<a:bodyPr vert=\"mongolianVert\"/>", 90, true},
      {"<a:bodyPr vert=\"vert270\"/>", -90, true},
      {"<a:bodyPr vert=\"vert\" rot=\"5400000\"/>", 180, false},
      {"<a:bodyPr vert=\"horz\"/>", 0, false},
  };
  for (const Case& c : cases) {
    // Each case gets a package of its own, and the messages below print its bodyPr to tell which
    // one failed.
    Loaded l(
        MinimalParts(Box(4, "Turned", c.body_pr, "<a:p><a:r><a:t>Turned text</a:t></a:r></a:p>")));
    const auto frame = l.Shape("Turned")->TextFrame();
    EXPECT_DOUBLE_EQ(frame->TextAngle(), c.angle) << c.body_pr;
    EXPECT_EQ(frame->TurnsAcross(), c.across) << c.body_pr;
  }
}

TEST(PptxTextBody, PlaceholdersInheritBodyPropertiesFromTheMaster) {
  auto parts = MinimalParts(
      ShapeEl("sp", 4, "Title 1", "<p:ph type=\"title\"/>",
              "<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r></a:p></p:txBody>") +
      ShapeEl("sp", 5, "Own", "<p:ph type=\"title\"/>",
              "<p:spPr/><p:txBody><a:bodyPr anchor=\"t\" "
              "lIns=\"0\"/><a:p><a:r><a:t>T</a:t></a:r></a:p></p:txBody>"));
  // A reference into the map, so the insertion changes the package itself; it has to happen before
  // Loaded writes the parts out.
  auto& master = parts["ppt/slideMasters/slideMaster1.xml"];
  // The end of the title placeholder's spPr in the master, where its txBody must follow. The text
  // has to match what MinimalParts writes character for character, as the first match sets the
  // place.
  const std::string title_end = "<a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm></p:spPr>";
  master.insert(
      master.find(title_end) + title_end.size(),
      "<p:txBody><a:bodyPr lIns=\"254000\" anchor=\"b\" wrap=\"none\"><a:normAutofit/></a:bodyPr>"
      "<a:p/></p:txBody>");
  Loaded l(parts);
  const auto inherited = l.Shape("Title 1")->TextFrame();
  EXPECT_EQ(inherited->VerticalAnchor, ppt::msoAnchorBottom);
  // 254000 EMU / 12700 = 20 points.
  EXPECT_DOUBLE_EQ(inherited->MarginLeft, 20);
  EXPECT_FALSE(inherited->WordWrap);
  const auto own = l.Shape("Own")->TextFrame();
  EXPECT_EQ(own->VerticalAnchor, ppt::msoAnchorTop);
  EXPECT_DOUBLE_EQ(own->MarginLeft, 0);
  // Inheritance goes attribute by attribute: this frame sets its own anchor and left inset, yet
  // still takes wrap="none" from the master.
  EXPECT_FALSE(own->WordWrap) << "what the frame does not say comes from the master";
}

}  // namespace

namespace {

// Paragraphs of one level with margins of their own keep them: the text of
// each starts at its own left margin, its bullet hangs by its own indent.
TEST(PptxTextBody, ParagraphsOfOneLevelKeepTheirOwnMargins) {
  // A left inset of 0 leaves the paragraph margins as the only offset, so the bounds below can be
  // read straight from marL and indent.
  Loaded l(MinimalParts(Box(4, "List", "<a:bodyPr lIns=\"0\"/>",
                            "<a:p><a:pPr marL=\"571500\" indent=\"-571500\"><a:buAutoNum "
                            "type=\"arabicPeriod\"/></a:pPr><a:r><a:t>Wide</a:t></a:r></a:p>"
                            "<a:p><a:pPr marL=\"228600\" indent=\"-228600\"><a:buChar "
                            "char=\"&#8226;\"/></a:pPr><a:r><a:t>Narrow</a:t></a:r></a:p>"
                            "<a:p><a:pPr marL=\"457200\" indent=\"228600\"/><a:r><a:t>First line "
                            "further in</a:t></a:r></a:p>")));
  const auto text = l.Shape("List")->TextFrame()->TextRange();
  // A negative indent moves the bullet, not the text: 571500 / 12700 = 45, where the words start.
  EXPECT_DOUBLE_EQ(text.Paragraphs(1).BoundLeft(), 45);
  EXPECT_DOUBLE_EQ(text.Paragraphs(2).BoundLeft(), 18);
  // 457200 + 228600 = 685800 EMU, which is 54 points.
  EXPECT_DOUBLE_EQ(text.Paragraphs(3).BoundLeft(), 54)
      << "no bullet: the first line at marL + indent";
  const auto own = text.Paragraphs(1).ParagraphFormat().Indents;
  ASSERT_TRUE(own.has_value());
  EXPECT_DOUBLE_EQ(own->LeftMargin, 45);
  // FirstMargin is a position, not an offset from the left margin: 45 - 45 = 0.
  EXPECT_DOUBLE_EQ(own->FirstMargin, 0);
}

}  // namespace

// A slide's placeholder takes the layout placeholder of its own idx, even
// when another of the same type comes first and is styled otherwise; only a
// placeholder whose idx the layout lacks falls back to the first of its type.
TEST(PptxTextBody, PlaceholdersInheritByIdxBeforeType) {
  // Neither placeholder states a type, so "Second" can be matched by its idx, while the idx 9 of
  // "Stray" is in no layout placeholder.
  auto parts = MinimalParts(
      ShapeEl("sp", 4, "Second", "<p:ph idx=\"2\"/>",
              "<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>Upright</a:t></a:r></a:p></p:txBody>") +
      ShapeEl("sp", 5, "Stray", "<p:ph idx=\"9\"/>",
              "<p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>First</a:t></a:r></a:p></p:txBody>"));
  const auto layoutPh = [](int id, int idx, const char* rpr) {
    return ShapeEl("sp", id, "Body " + std::to_string(idx),
                   "<p:ph type=\"body\" idx=\"" + std::to_string(idx) + "\"/>",
                   "<p:spPr/><p:txBody><a:bodyPr/><a:lstStyle><a:lvl1pPr><a:defRPr " +
                       std::string(rpr) + "/></a:lvl1pPr></a:lstStyle><a:p/></p:txBody>");
  };
  auto& layout = parts["ppt/slideLayouts/slideLayout1.xml"];
  // Order matters: the italic idx 1 goes in ahead of idx 2, so that matching "Second" by type
  // first would wrongly make it italic at 20 points.
  layout.insert(layout.find("</p:spTree>"),
                layoutPh(3, 1, "i=\"1\" sz=\"2000\"") + layoutPh(4, 2, "sz=\"1800\""));
  Loaded l(parts);
  const ppt::Font second = l.Shape("Second")->TextFrame()->TextRange().Font();
  EXPECT_FALSE(second.Italic);
  EXPECT_DOUBLE_EQ(second.Size, 18);
  const ppt::Font stray = l.Shape("Stray")->TextFrame()->TextRange().Font();
  EXPECT_TRUE(stray.Italic);
  EXPECT_DOUBLE_EQ(stray.Size, 20);
}
