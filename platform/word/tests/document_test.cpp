/*
 * Tests the document writer mostly from the outside: a Document is built and saved to a temporary
 * folder, then its package is opened again and the XML parts are queried with XPath. Expected
 * numbers are in the file's own units, so they check the conversion from points as well as the
 * structure. The paper and NaturalSize tests call their functions directly and save nothing. The
 * PNG and GIF constants serve both the picture and the size tests.
 */
#include "platform/word/document.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/paths.h"
#include "platform/word/tests/docx_reader.h"

namespace word {
namespace {

namespace fs = std::filesystem;
using testing::Docx;
using testing::Nodes;
using testing::On;
using testing::ParagraphText;

// The smallest PNG and GIF files.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\1\1\0\x05\x18\xd8N\0\0\0\0IEND\xae\x42\x60\x82",
    67);
// The length is given because the data holds zero bytes, at which a plain C string would end.
const std::string kGif("GIF89a\1\0\1\0\0\0\0;", 14);

class DocumentTest : public ::testing::Test {
 protected:
  // Uses EXPECT and not ASSERT, since a gtest ASSERT returns without a value and cannot stand in a
  // function that returns one. After a failed save the test goes on to read the file.
  Docx SaveAndRead(const Document& doc) {
    const fs::path file = dir_.path() / "Storyboard.doc";
    const plx::Status s = Save(doc, file);
    EXPECT_TRUE(s) << s.Reason();
    return Docx(file);
  }
  // gtest builds a new fixture for each test, so each has its own TempDir object.
  plx::TempDir dir_{"word"};
};

TEST_F(DocumentTest, PageSetup) {
  Document doc;
  // Set by hand because the default paper follows the locale of the machine running the test.
  doc.page.paper = {612, 792};
  doc.page.landscape = true;
  doc.page.top = doc.page.bottom = doc.page.left = doc.page.right = 54;
  const Docx docx = SaveAndRead(doc);
  ASSERT_TRUE(docx.Ok());
  auto xml = docx.Xml("word/document.xml");
  pugi::xml_node size = xml->select_node("//w:sectPr/w:pgSz").node();
  // The long side comes first in landscape: 792 points times 20 is 15840, and 612 times 20 is
  // 12240.
  EXPECT_STREQ(size.attribute("w:w").value(), "15840");
  EXPECT_STREQ(size.attribute("w:h").value(), "12240");
  EXPECT_STREQ(size.attribute("w:orient").value(), "landscape");
  pugi::xml_node margins = xml->select_node("//w:sectPr/w:pgMar").node();
  // 54 points times 20.
  for (const char* side : {"w:top", "w:bottom", "w:left", "w:right"})
    EXPECT_STREQ(margins.attribute(side).value(), "1080") << side;
  EXPECT_DOUBLE_EQ(doc.page.TextHeight(), 612 - 108);
  EXPECT_DOUBLE_EQ(doc.page.TextWidth(), 792 - 108);
}

TEST(Paper, FollowsTheLocale) {
  const char* old = std::getenv("LC_PAPER");
  // Copied at once, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string saved = old ? old : "";
  const char* all = std::getenv("LC_ALL");
  if (all && *all) GTEST_SKIP() << "LC_ALL overrides LC_PAPER here";
  setenv("LC_PAPER", "de_DE.UTF-8", 1);
  const Paper a4 = LocalePaper();
  // The variable is put back before any check or skip, so leaving the test early does not change
  // the locale for later ones. Unset and empty are kept apart.
  if (old)
    setenv("LC_PAPER", saved.c_str(), 1);
  else
    unsetenv("LC_PAPER");
  // When the locale cannot be loaded LocalePaper gives its Letter default, and 612 tells that case
  // from A4.
  if (a4.width == 612) GTEST_SKIP() << "the de_DE locale is not installed";
  // 210 mm times 72 / 25.4 is about 595.28 points.
  EXPECT_NEAR(a4.width, 595.3, 0.1);
  EXPECT_NEAR(a4.height, 841.9, 0.1);
}

TEST_F(DocumentTest, ParagraphsAndRuns) {
  Document doc;
  auto& p = doc.AddParagraph();
  p.align = Align::kCenter;
  p.style = "Heading2";
  p.AddText("Bold <&> \"q\"", {.font = "Arial", .size = 16, .bold = true});
  // The leading tab and the line break inside one run make the writer split the text into several
  // elements; bold is switched off explicitly, which differs from leaving it unset.
  p.AddText("\tit\xC3\xA9\nnext",
            {.size = 10.5, .bold = false, .italic = true, .underline = true, .color = 0xFF8000});
  // What XML cannot carry: control characters, a lone surrogate, bytes that are not UTF-8.
  doc.AddParagraph().AddText(
      std::string("a\x01"
                  "b\x0B"
                  "c\xED\xA0\x80"
                  "d\xFF"
                  "e\xF0\x9F\x98\x80",
                  15));
  const Docx docx = SaveAndRead(doc);
  auto xml = docx.Xml("word/document.xml");
  ASSERT_TRUE(xml->first_child()) << "not well-formed";
  const auto paragraphs = Nodes(*xml, "//w:body/w:p");
  // The body ends in a paragraph already, so no closing one is added to these two.
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_STREQ(paragraphs[0].select_node("w:pPr/w:jc").node().attribute("w:val").value(), "center");
  EXPECT_STREQ(paragraphs[0].select_node("w:pPr/w:pStyle").node().attribute("w:val").value(),
               "Heading2");
  // Read back over both runs, so it also shows that the markup characters were escaped and that
  // tab and break came back in place.
  EXPECT_EQ(ParagraphText(paragraphs[0]), "Bold <&> \"q\"\tit\xC3\xA9\nnext");
  const auto runs = Nodes(paragraphs[0], "w:r");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_STREQ(runs[0].select_node("w:rPr/w:rFonts").node().attribute("w:ascii").value(), "Arial");
  EXPECT_STREQ(runs[0].select_node("w:rPr/w:sz").node().attribute("w:val").value(), "32");
  EXPECT_TRUE(On(runs[0].child("w:rPr"), "w:b"));
  EXPECT_FALSE(runs[0].select_node("w:rPr/w:i"));  // as the style has it
  EXPECT_TRUE(On(runs[1].child("w:rPr"), "w:i"));
  EXPECT_STREQ(runs[1].select_node("w:rPr/w:b").node().attribute("w:val").value(), "0");  // off
  EXPECT_STREQ(runs[1].select_node("w:rPr/w:u").node().attribute("w:val").value(), "single");
  EXPECT_STREQ(runs[1].select_node("w:rPr/w:color").node().attribute("w:val").value(), "FF8000");
  // 10.5 points are 21 half points, so the half survives.
  EXPECT_STREQ(runs[1].select_node("w:rPr/w:sz").node().attribute("w:val").value(), "21");
  // Of the 15 bytes, the five letters and the four-byte emoji remain; the emoji shows that valid
  // characters beyond 16 bits are not dropped with the surrogate.
  EXPECT_EQ(ParagraphText(paragraphs[1]), "abcde\xF0\x9F\x98\x80");
}

TEST_F(DocumentTest, FixedTables) {
  Document doc;
  doc.page.paper = {612, 792};
  doc.page.landscape = true;
  doc.page.left = doc.page.right = 54;
  Table& t = doc.AddTable(3);
  t.grid_style = true;
  // The row reference is used up in this statement, before the next AddRow can move the rows. Only
  // the middle cell gets text, leaving the others to the writer's empty paragraph.
  t.AddRow(120).cells[1].paragraphs.emplace_back().AddText("middle");
  t.AddRow();
  const Docx docx = SaveAndRead(doc);
  auto xml = docx.Xml("word/document.xml");
  pugi::xml_node tbl = xml->select_node("//w:tbl").node();
  EXPECT_STREQ(tbl.select_node("w:tblPr/w:tblStyle").node().attribute("w:val").value(),
               "TableGrid");
  // 100 percent in fiftieths of a percent.
  EXPECT_STREQ(tbl.select_node("w:tblPr/w:tblW").node().attribute("w:w").value(), "5000");
  EXPECT_STREQ(tbl.select_node("w:tblPr/w:tblW").node().attribute("w:type").value(), "pct");
  EXPECT_STREQ(tbl.select_node("w:tblPr/w:tblLayout").node().attribute("w:type").value(), "fixed");
  const auto cols = Nodes(tbl, "w:tblGrid/w:gridCol");
  ASSERT_EQ(cols.size(), 3u);
  for (auto c : cols) EXPECT_STREQ(c.attribute("w:w").value(), "4560");  // 684 pt / 3
  const auto rows = Nodes(tbl, "w:tr");
  ASSERT_EQ(rows.size(), 2u);
  pugi::xml_node height = rows[0].select_node("w:trPr/w:trHeight").node();
  // 120 points times 20.
  EXPECT_STREQ(height.attribute("w:val").value(), "2400");
  EXPECT_STREQ(height.attribute("w:hRule").value(), "atLeast");
  EXPECT_FALSE(rows[1].select_node("w:trPr/w:trHeight"));  // natural height
  // Every cell holds a paragraph, as the format asks.
  EXPECT_EQ(Nodes(tbl, "w:tr/w:tc[w:p]").size(), 6u);
  // XPath counts from 1, so w:tc[2] is cells[1].
  EXPECT_EQ(ParagraphText(rows[0].select_node("w:tc[2]/w:p").node()), "middle");
  // 792 less two margins of 54 is 684, a third of which is 228 before the padding.
  EXPECT_NEAR(CellTextWidth(doc.page, t), 228 - 2 * kCellPadding, 1e-9);
  // A table at the end is followed by a paragraph.
  EXPECT_STREQ(xml->select_node("//w:body/*[last()-1]").node().name(), "w:p");

  auto styles = docx.Xml("word/styles.xml");
  // Looked up by the style's name, not by its id: "heading 1" is the name and Heading1 the id.
  for (const char* name : {"heading 1", "heading 2", "heading 3", "Table Grid"})
    EXPECT_TRUE(
        styles->select_node(("//w:style[w:name/@w:val='" + std::string(name) + "']").c_str()))
        << name;
}

TEST_F(DocumentTest, InlinePictures) {
  Document doc;
  // The second picture leaves out the grayscale flag, so one paragraph covers both settings and
  // both formats.
  doc.AddParagraph().AddPicture({kPng, 432, 324, true}).AddPicture({kGif, 12, 12});
  const Docx docx = SaveAndRead(doc);
  // The number runs on across formats, so the GIF is image2 although it is the first GIF. The
  // bytes must be stored unchanged.
  EXPECT_EQ(docx.Part("word/media/image1.png"), kPng);
  EXPECT_EQ(docx.Part("word/media/image2.gif"), kGif);
  auto xml = docx.Xml("word/document.xml");
  const auto inlines = Nodes(*xml, "//wp:inline");
  ASSERT_EQ(inlines.size(), 2u);
  // 432 points times 12700 EMU.
  EXPECT_STREQ(inlines[0].child("wp:extent").attribute("cx").value(), "5486400");
  EXPECT_STREQ(inlines[0].child("wp:extent").attribute("cy").value(), "4114800");
  EXPECT_TRUE(inlines[0].select_node(".//a:blip/a:grayscl"));
  EXPECT_FALSE(inlines[1].select_node(".//a:blip/a:grayscl"));
  // Each picture's relationship leads to its part.
  auto rels = docx.Xml("word/_rels/document.xml.rels");
  // Follows the link as a reader would, from the drawing's id to the target, without assuming
  // which number the id has.
  const std::string rid = inlines[1].select_node(".//a:blip").node().attribute("r:embed").value();
  EXPECT_STREQ(rels->select_node(("//Relationship[@Id='" + rid + "']").c_str())
                   .node()
                   .attribute("Target")
                   .value(),
               "media/image2.gif");
}

TEST_F(DocumentTest, FooterUnderAHorizontalLine) {
  Document doc;
  doc.footer.horizontal_line = true;
  // Two tabs in a row must stay two; they must not merge into one.
  doc.footer.paragraphs.emplace_back().AddText("Published\t\tsite", {.font = "Arial", .size = 10});
  const Docx docx = SaveAndRead(doc);
  auto footer = docx.Xml("word/footer1.xml");
  pugi::xml_node p = footer->select_node("//w:p").node();
  EXPECT_STREQ(p.select_node("w:pPr/w:pBdr/w:top").node().attribute("w:val").value(), "single");
  EXPECT_EQ(ParagraphText(p), "Published\t\tsite");
  auto xml = docx.Xml("word/document.xml");
  EXPECT_TRUE(xml->select_node("//w:sectPr/w:footerReference[@w:type='default']"));
}

TEST_F(DocumentTest, SavesWholeOrNotAtAll) {
  const fs::path file = dir_.path() / "doc.doc";
  ASSERT_TRUE(plx::WriteFileAtomic(file, "old"));
  Document bad;
  // These bytes match neither signature, so the writer throws while building the package, before
  // the file on disk is opened for writing.
  bad.AddParagraph().AddPicture({"not a picture", 10, 10});
  EXPECT_FALSE(Save(bad, file));
  EXPECT_EQ(*plx::ReadFileBytes(file), "old");
  // A missing folder is a failure and is not created on the way.
  EXPECT_FALSE(Save(Document{}, dir_.path() / "missing" / "doc.doc"));
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
  // An empty document is valid input: the body and the footer each get one empty paragraph. The
  // save also replaces the old file.
  ASSERT_TRUE(Save(Document{}, file));
  EXPECT_TRUE(Docx(file).Ok());
}

}  // namespace
}  // namespace word

namespace word {
namespace {

TEST(NaturalSize, PixelsAtTheirResolution) {
  EXPECT_NEAR(NaturalSize(kPng)->width, 0.75, 1e-9);  // 1 px at 96 dpi
  EXPECT_NEAR(NaturalSize(kGif)->height, 0.75, 1e-9);
  // A PNG that states 300 dpi (11811 pixels per metre).
  std::string dense = kPng;
  // A whole chunk of 21 bytes: 12 around 9 of data. 0x2e23 is 11811 in both directions and the 01
  // is the metre unit. The checksum is left at zero, which NaturalSize does not look at.
  const std::string phys("\0\0\0\x09pHYs\0\0\x2e\x23\0\0\x2e\x23\x01\0\0\0\0", 21);
  // 33 is the end of IHDR: 8 bytes of signature plus a chunk of 12 + 13. The resolution thus
  // stands before the picture data, where the search stops.
  dense.insert(33, phys);
  EXPECT_NEAR(NaturalSize(dense)->width, 72.0 / (11811 * 0.0254), 1e-6);
  // Enough for the writer's short signature test, but NaturalSize also wants the version and the
  // size fields.
  EXPECT_FALSE(NaturalSize("GIF8"));
  EXPECT_FALSE(NaturalSize("\xFF\xD8\xFF"));  // JPEG is not taken
  // 20 bytes hold the width but not the height, so the length check must refuse them.
  EXPECT_FALSE(NaturalSize(kPng.substr(0, 20)));
}

}  // namespace
}  // namespace word
