// What a text body's bodyPr and run properties tell the model: the autofit
// shrink, letter spacing, capitals, the text's turn in its box, and a
// placeholder's body properties inherited from the layout and the master.
#include <gtest/gtest.h>

#include "platform/base/paths.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/pptx/tests/minimal_package.h"

namespace {

using namespace pptx::testing;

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
  ppt::ShapePtr Shape(const char* name) { return p->Slides()(1)->Shapes().Item(name); }
};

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
  EXPECT_DOUBLE_EQ(fit.Font().Size, 15);
  EXPECT_NEAR(fit.ParagraphFormat().SpaceWithin, 0.7, 1e-9);
  const auto plain = l.Shape("Plain")->TextFrame()->TextRange();
  EXPECT_DOUBLE_EQ(plain.Font().Size, 24);
  EXPECT_NEAR(plain.ParagraphFormat().SpaceWithin, 0.9, 1e-9);
  EXPECT_GT(l.Shape("Plain")->TextFrame()->TextRange().BoundHeight(), fit.BoundHeight() * 1.5);
}

TEST(PptxTextBody, RunsKeepLetterSpacingAndCapitalsWithTheTextAsTyped) {
  Loaded l(MinimalParts(
      Box(4, "Caps", "<a:bodyPr/>",
          "<a:p><a:r><a:rPr cap=\"all\" spc=\"-150\"/><a:t>loud</a:t></a:r>"
          "<a:r><a:rPr cap=\"small\"/><a:t>Small</a:t></a:r><a:r><a:t>plain</a:t></a:r></a:p>")));
  const auto text = l.Shape("Caps")->TextFrame()->TextRange();
  EXPECT_EQ(text.Text(), "loudSmallplain");
  EXPECT_EQ(text.Characters(1, 1).Font().Caps, ppt::msoAllCaps);
  EXPECT_DOUBLE_EQ(text.Characters(1, 1).Font().Spacing, -1.5);
  EXPECT_EQ(text.Characters(5, 1).Font().Caps, ppt::msoSmallCaps);
  EXPECT_EQ(text.Characters(10, 1).Font().Caps, ppt::msoNoCaps);
  EXPECT_DOUBLE_EQ(text.Characters(10, 1).Font().Spacing, 0);
}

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
  auto& master = parts["ppt/slideMasters/slideMaster1.xml"];
  const std::string title_end = "<a:ext cx=\"8229600\" cy=\"1143000\"/></a:xfrm></p:spPr>";
  master.insert(
      master.find(title_end) + title_end.size(),
      "<p:txBody><a:bodyPr lIns=\"254000\" anchor=\"b\" wrap=\"none\"><a:normAutofit/></a:bodyPr>"
      "<a:p/></p:txBody>");
  Loaded l(parts);
  const auto inherited = l.Shape("Title 1")->TextFrame();
  EXPECT_EQ(inherited->VerticalAnchor, ppt::msoAnchorBottom);
  EXPECT_DOUBLE_EQ(inherited->MarginLeft, 20);
  EXPECT_FALSE(inherited->WordWrap);
  const auto own = l.Shape("Own")->TextFrame();
  EXPECT_EQ(own->VerticalAnchor, ppt::msoAnchorTop);
  EXPECT_DOUBLE_EQ(own->MarginLeft, 0);
  EXPECT_FALSE(own->WordWrap) << "what the frame does not say comes from the master";
}

}  // namespace

namespace {

// Paragraphs of one level with margins of their own keep them: the text of
// each starts at its own left margin, its bullet hangs by its own indent.
TEST(PptxTextBody, ParagraphsOfOneLevelKeepTheirOwnMargins) {
  Loaded l(MinimalParts(Box(4, "List", "<a:bodyPr lIns=\"0\"/>",
                            "<a:p><a:pPr marL=\"571500\" indent=\"-571500\"><a:buAutoNum "
                            "type=\"arabicPeriod\"/></a:pPr><a:r><a:t>Wide</a:t></a:r></a:p>"
                            "<a:p><a:pPr marL=\"228600\" indent=\"-228600\"><a:buChar "
                            "char=\"&#8226;\"/></a:pPr><a:r><a:t>Narrow</a:t></a:r></a:p>"
                            "<a:p><a:pPr marL=\"457200\" indent=\"228600\"/><a:r><a:t>First line "
                            "further in</a:t></a:r></a:p>")));
  const auto text = l.Shape("List")->TextFrame()->TextRange();
  EXPECT_DOUBLE_EQ(text.Paragraphs(1).BoundLeft(), 45);
  EXPECT_DOUBLE_EQ(text.Paragraphs(2).BoundLeft(), 18);
  EXPECT_DOUBLE_EQ(text.Paragraphs(3).BoundLeft(), 54)
      << "no bullet: the first line at marL + indent";
  const auto own = text.Paragraphs(1).ParagraphFormat().Indents;
  ASSERT_TRUE(own.has_value());
  EXPECT_DOUBLE_EQ(own->LeftMargin, 45);
  EXPECT_DOUBLE_EQ(own->FirstMargin, 0);
}

}  // namespace
