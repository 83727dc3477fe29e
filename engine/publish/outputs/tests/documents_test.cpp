// The storyboard and the presenter-notes document, read back with pugixml
// from the saved package.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/publish/outputs/archives.h"
#include "engine/publish/outputs/presenter_notes.h"
#include "engine/publish/outputs/storyboard.h"
#include "engine/publish/outputs/tests/zip_listing.h"
#include "engine/support/placeholders.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/mail/tests/read_back.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/process/fake_process.h"
#include "platform/ui/scripted_prompter.h"
#include "platform/word/document.h"
#include "platform/word/tests/docx_reader.h"

namespace tsy {
namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
using word::testing::Docx;
using word::testing::Nodes;
using word::testing::On;
using word::testing::ParagraphText;

// The default path takes only direct children, so paragraphs of nested tables stay out. A
// paragraph with nothing but a picture or a blank line comes back as "", which keeps the positions
// in step with the document.
Texts ParagraphTexts(const pugi::xml_node& from, const char* xpath = "w:p") {
  Texts out;
  for (auto p : Nodes(from, xpath)) out.push_back(ParagraphText(p));
  return out;
}
// Takes the first match. Where nothing matches, pugixml's null nodes yield "", so a missing
// element shows up as a failed comparison and not as a crash.
std::string Attr(const pugi::xml_node& from, const char* xpath, const char* attribute = "w:val") {
  return from.select_node(xpath).node().attribute(attribute).value();
}

class DocumentsTest : public ::testing::Test {
 public:
  void SetUp() override {
    pptx::InstallFileHandler(*app_);
    fs::create_directories(folder_);
    fs::create_directories(out_);
    ppt::PresentationBuilder b(*app_);
    b.Tag("PRESENTATION_TITLE", "My <Deck> & more").Tag("PRESENTER_BIO", "Line one\r\nLine two");
    // The title page expects 00:00:30, which is 10 + 20: the game's 30.5 further down is not part
    // of that sum. The pause tag is what makes this slide's advance mode "By user"; slide 2,
    // without it, reads "Auto".
    b.Slide(ppt::ppLayoutTitle).Tag("TESSALY_SLIDE_PAUSE", "1").Tag("ELAPSEDTIME", "10");
    b.slide().Shapes().Title()->TextFrame()->TextRange().SetText("Welcome");
    // Has no title text, so both documents have to fall back to "Slide 2" as its name.
    b.Slide().Tag("ELAPSEDTIME", "20");
    b.Rect(10, 10, 100, 50)
        .Tag("OVERRIDE_WO", "YES")
        .Tag("WOURL", "http://example.org/?a=1&b=<2>")
        .Tag("TSY_PLAYER", "PANEL");
    // The path is a Windows one; only intro.swf is expected in the document, so the name has to be
    // cut at the backslash on Linux too.
    b.Rect(10, 100, 100, 50)
        .Tag("OVERRIDE_SWF", "YES")
        .Tag("SWF_MOVIE_PATH", "C:\\movies\\intro.swf")
        .Tag("TSY_PLAYER", "YES");
    b.Slide().Tag("OVERRIDE", "INTERACTION").Tag("ELAPSEDTIME", "30.5");
    // Answer 2 is the correct one. The value -1000000000 in answer 3 makes it drop out of the list
    // while the others keep their numbers: 1, 2, 4, 5. The blanks around " a " are trimmed.
    for (auto [tag, value] : std::vector<std::pair<std::string, std::string>>{
             {"INTERACTION_TITLE", "Quiz time"},
             {"INTERACTION_TYPE", "Choices"},
             {"INTERACTION_PASSING_SCORE", "80"},
             {"INTERACTION_SHOW_INSTRUCTIONS", "true"},
             {"INTERACTION_SHOW_CUSTOM_INSTRUCTION", "true"},
             {"INTERACTION_SHOW_CUSTOM_INSTRUCTION_TEXT", "Go!"},
             {"INTERACTION_NO_OF_QUESTIONS", "1"},
             {"INTERACTION_Q_1", "Pick one"},
             {"INTERACTION_ANS_1", "2"},
             {"INTERACTION_ANS_1_1", " a "},
             {"INTERACTION_ANS_1_2", "b"},
             {"INTERACTION_ANS_1_3", "-1000000000"},
             {"INTERACTION_ANS_1_4", "d"},
             {"INTERACTION_ANS_1_5", "e"}})
      b.Tag(tag, value);
    presentation_ = b.Build();
    // The carriage return splits the text into two paragraphs. The control character \x01 may not
    // appear in XML 1.0, so it has to be gone from the saved document, while & and < must survive
    // as text.
    Notes(1, "First line\rSecond & <line>\x01");
    // The property's value matches the folder beside the presentation in which the narration is
    // put below.
    presentation_->CustomDocumentProperties().Add(plx::names::kTessalyPathProperty, false,
                                                  ppt::msoPropertyTypeString, std::string("Deck"));
    presentation_->SaveAs(folder_ / "Deck.pptx");
    fs::create_directories(folder_ / "Deck" / "narration");
    // The track is named by the slide's ID, not by its position. Its content is no audio at all,
    // yet the row still gets its icon.
    const std::string track = "track" + std::to_string(Slide(2).SlideID()) + ".mp3";
    ASSERT_TRUE(plx::WriteFileAtomic(folder_ / "Deck" / "narration" / track, "not a real track"));
    // Every slide has its notes page, as in the presentation program (the
    // model makes one at the first look).
    for (int i = 1; i <= 3; ++i) Slide(i).NotesPage();
    // Must come after all edits above, since they would clear the flag; tests check later that
    // building a document leaves it set.
    presentation_->SetSaved(true);

    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                          plx::names::key::kLastPublishedFolder, out_.string());
    // Something to find again afterwards: the documents must be built without touching the
    // author's clipboard.
    app_->Clipboard().raw.push_back({1, "kept"});
    progress_.SetMax("prgOverAll", 3);
    progress_.SetValue("prgOverAll", 1);
  }

  ppt::Slide& Slide(int i) { return *presentation_->Slides()(i); }
  // Replaces the whole text of a slide's notes body; a carriage return in the text starts a new
  // paragraph. It works on presentation_, so that has to be built first.
  void Notes(int slide, const std::string& text) {
    GetNotesPlaceholder(Slide(slide), ppt::ppPlaceholderBody)
        ->TextFrame()
        ->TextRange()
        .SetText(text);
  }
  // Builds and reads back in one go. The check is a non-fatal one because fatal ones cannot be
  // used in a function that returns a value. The document is looked for in out_, so this does not
  // suit tests that deliver elsewhere.
  Docx Storyboard(const StoryboardOptions& options = {}) {
    EXPECT_TRUE(CreateStoryboard(*presentation_, options, progress_, services_));
    return Docx(out_ / "Storyboard.doc");
  }

  plx::TempDir dir_{"documents"};
  // These paths are derived from dir_, so dir_ has to stay the first of them.
  fs::path folder_ = dir_.path() / "work";
  fs::path out_ = dir_.path() / "out";
  fs::path drafts_ = dir_.path() / "drafts";
  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationPtr presentation_;
  plx::MemorySettingsStore settings_;
  plx::ScriptedPrompter prompter_;
  plx::FakeProcessRunner runner_;
  plx::RecordingProgress progress_;
  ScopedCompressor compressor_{TSY_COMPRESS_BIN};
  // Holds pointers to the members above, so it has to be declared after them. Tests that need a
  // fresh prompter or runner copy it and replace the pointer in the copy.
  OutputServices services_{
      .settings = &settings_, .prompter = &prompter_, .runner = &runner_, .drafts_folder = drafts_};
};

TEST_F(DocumentsTest, StoryboardTablesAndCells) {
  const Docx docx = Storyboard();
  ASSERT_TRUE(docx.Ok());
  auto xml = docx.Xml("word/document.xml");
  // The same page as the storyboard is expected to use, so that the measures below follow the
  // locale's paper and are not tied to one size. The 54 pt margin is 1080 in the twentieths of a
  // point that Word stores.
  const word::PageSetup page{.paper = word::LocalePaper(),
                             .landscape = true,
                             .top = 54,
                             .bottom = 54,
                             .left = 54,
                             .right = 54};
  EXPECT_EQ(Attr(*xml, "//w:pgSz", "w:orient"), "landscape");
  EXPECT_EQ(Attr(*xml, "//w:pgMar", "w:left"), "1080");

  const auto tables = Nodes(*xml, "//w:body/w:tbl");
  ASSERT_EQ(tables.size(), 2u);
  const pugi::xml_node title = tables[0], board = tables[1];
  // The title row fills the page but for 20 pt. On landscape letter paper that is 612 - 2 * 54 -
  // 20 = 484 pt, stored as 9680.
  EXPECT_EQ(Attr(title, "w:tr/w:trPr/w:trHeight"),
            std::to_string(std::lround((page.TextHeight() - 20) * 20)));
  EXPECT_EQ(Attr(board, "w:tblPr/w:tblStyle"), "TableGrid");
  // Table widths given as a percentage count in fiftieths of a percent, so 5000 is the full text
  // width.
  EXPECT_EQ(Attr(board, "w:tblPr/w:tblW", "w:w"), "5000");
  const auto rows = Nodes(board, "w:tr");
  ASSERT_EQ(rows.size(), 3u);
  // Four rows share the same height less 20 pt: on letter paper 484 / 4 = 121 pt, stored as 2420.
  for (auto row : rows)
    EXPECT_EQ(Attr(row, "w:trPr/w:trHeight"),
              std::to_string(std::lround((page.TextHeight() - 20) / 4 * 20)));

  // Rows and columns count from 1, as in XPath; the row number is lowered by one for the vector.
  // The empty texts are the blank paragraphs that separate groups, and they count towards the
  // paragraph numbers used further down.
  struct CellCase {
    int row, column;
    Texts texts;
  } cells[] = {
      {1, 1, {"Slide 1 ", "Welcome", "Duration: 00:00:10", "Advance mode: By user"}},
      {1, 3, {"Notes:", "First line", "Second & <line>"}},
      {2,
       1,
       {"Slide 2 ", "Slide 2", "Duration: 00:00:20", "Advance mode: Auto", "",
        "URL: http://example.org/?a=1&b=<2>", "Display : In new browser window", "",
        "Flash movie: intro.swf", "Display : In Tessaly player"}},
      {2, 3, {"Notes:"}},
      {3,
       1,
       {"Slide3 ", "Quiz time", "Interaction type: Choices", "Passing score: 80",
        "Instructions: Standard", "Custom Message:Go!"}},
      {3, 3, {"Questions:", "1. Pick one", "1) a", "2) b (Correct)", "4) d", "5) e", ""}},
  };
  for (const CellCase& c : cells) {
    // A cell that is not there gives an empty list of texts, so it fails the comparison below
    // without a crash.
    const pugi::xml_node cell =
        rows[c.row - 1].select_node(("w:tc[" + std::to_string(c.column) + "]").c_str()).node();
    EXPECT_EQ(ParagraphTexts(cell), c.texts) << "row " << c.row << " column " << c.column;
  }

  // Formats of the details and notes cells.
  struct FormatCase {
    // Counted from 1, as the number goes straight into the XPath below.
    int row, column, paragraph;
    std::string size;  // half points
    bool bold;
  } formats[] = {{1, 1, 1, "28", true},  {1, 1, 2, "24", true}, {1, 1, 3, "20", false},
                 {1, 1, 4, "20", false}, {3, 1, 2, "20", true}, {3, 1, 3, "20", false},
                 {1, 3, 2, "20", false}, {3, 3, 2, "20", false}};
  for (const FormatCase& f : formats) {
    SCOPED_TRACE("row " + std::to_string(f.row) + " column " + std::to_string(f.column) +
                 " paragraph " + std::to_string(f.paragraph));
    const std::string at = "w:tc[" + std::to_string(f.column) + "]/w:p[" +
                           std::to_string(f.paragraph) + "]/w:r[1]/w:rPr";
    // Only the first run of the paragraph is looked at. Size "28" means 14 pt, "24" 12 pt and "20"
    // 10 pt.
    const pugi::xml_node rpr = rows[f.row - 1].select_node(at.c_str()).node();
    EXPECT_EQ(std::string(rpr.child("w:rFonts").attribute("w:ascii").value()), "Arial");
    EXPECT_EQ(std::string(rpr.child("w:sz").attribute("w:val").value()), f.size);
    EXPECT_EQ(On(rpr, "w:b"), f.bold);
    // The element has to be present and switched off; if it were merely absent, the paragraph's
    // style would decide.
    EXPECT_TRUE(rpr.child("w:i") && !On(rpr, "w:i"));  // italic and underline set off
    EXPECT_EQ(std::string(rpr.child("w:u").attribute("w:val").value()), "none");
  }
  EXPECT_EQ(Attr(rows[0], "w:tc[3]/w:p[1]/w:pPr/w:pStyle"), "Heading3");

  // The audio icon only in the narrated row; the movie and web-object icons at half size.
  EXPECT_EQ(Nodes(rows[0], "w:tc[1]/w:p[1]//w:drawing").size(), 0u);
  EXPECT_EQ(Nodes(rows[1], "w:tc[1]/w:p[1]//w:drawing").size(), 1u);
  EXPECT_EQ(Nodes(rows[2], "w:tc[1]/w:p[1]//w:drawing").size(), 0u);
  // Extents are in EMU, 12700 to the point. At 96 dpi 16 px are 12 pt, so the width is 152400.
  EXPECT_EQ(Attr(rows[1], "w:tc[1]/w:p[1]//wp:extent", "cx"), std::to_string(12 * 12700));  // 16 px
  // Paragraph 6 is the "URL:" line, counting the blank paragraph 5 before it.
  EXPECT_EQ(Attr(rows[1], "w:tc[1]/w:p[6]//wp:extent", "cx"),
            std::to_string(12 * 12700));  // 32 px at 50 %

  // Slide pictures fit their column and their row: 60 % of 720 pt would
  // overflow both.
  const word::Table three{.columns = 3};
  // The smallest of three limits wins. On letter paper a row is 121 pt high; less 6 pt that leaves
  // 115 pt, and at 4:3 a width of about 153 pt. That is below both the column's width, under a
  // third of 684 pt, and the 432 pt that 60 % of the slide would take.
  const double cell_width = word::CellTextWidth(page, three);
  const double row_height = (page.TextHeight() - 20) / 4;
  const double shown = std::min({432.0, cell_width, (row_height - 6) * 4 / 3});
  for (auto row : rows) {
    const pugi::xml_node extent = row.select_node("w:tc[2]//wp:extent").node();
    ASSERT_TRUE(extent);
    EXPECT_EQ(extent.attribute("cx").as_llong(), std::llround(shown * 12700));
    // The slide is 4:3, so the height is three quarters of the width; any other ratio would mean a
    // distorted picture.
    EXPECT_EQ(extent.attribute("cy").as_llong(), std::llround(shown * 0.75 * 12700));
    EXPECT_LE(shown, cell_width);
    EXPECT_EQ(Attr(row, "w:tc[2]/w:p/w:pPr/w:jc"), "center");
  }
  // Exported at 150 dpi of the shown width at least.
  const std::string png = docx.Part("word/media/image1.png");
  // The signature and the header up to width and height fill the first 24 bytes of a PNG, so a
  // shorter part has no size to read.
  ASSERT_GE(png.size(), 24u);
  const auto px = word::NaturalSize(png);
  ASSERT_TRUE(px);
  // The natural size is in points at 96 dpi, so dividing by 0.75 gives pixels. A picture shown 153
  // pt wide needs about 319 of them at 150 dpi; the 1 allows for rounding.
  EXPECT_GE(px->width / 0.75, shown / 72 * 150 - 1);

  // The title page.
  const Texts title_texts = ParagraphTexts(title, "w:tr/w:tc/w:p");
  // The first text is empty because that paragraph holds the picture of slide 1. Presenter tags
  // that were not set leave their label with nothing after it, and the line break in the bio
  // starts a paragraph of its own.
  const Texts expected_title = {"",
                                "My <Deck> & more",
                                "Presentation Details:",
                                "Slides: 3",
                                "Duration: 00:00:30",
                                "Filename: " + (folder_ / "Deck.pptx").string(),
                                "",
                                "Presenter Details:",
                                "Name: ",
                                "Title: ",
                                "Email: ",
                                "Bio: Line one",
                                "Line two"};
  EXPECT_EQ(title_texts, expected_title);
  EXPECT_EQ(Nodes(title, "w:tr/w:tc/w:p[1]//w:drawing").size(), 1u);
  EXPECT_TRUE(On(title.select_node("w:tr/w:tc/w:p[4]/w:r[1]/w:rPr").node(), "w:b"));  // "Slides:" bold
  // Unlike the details cells, this run has no bold element at all, neither on nor off.
  EXPECT_FALSE(title.select_node("w:tr/w:tc/w:p[4]/w:r[2]/w:rPr/w:b"));  // the count sets none

  // The sign after the name is the registered mark in UTF-8. Four tabs push the address to the
  // right here; the portrait presenter notes use two.
  auto footer = docx.Xml("word/footer1.xml");
  EXPECT_EQ(ParagraphText(footer->select_node("//w:p").node()),
            "Published by Tessaly\xC2\xAE Plexivo\t\t\t\twww.tessaly.example");

  // Delivered as asked: saved and opened; nothing else changed.
  ASSERT_EQ(runner_.CommandLines().size(), 1u);
  EXPECT_EQ(runner_.CommandLines()[0],
            (std::vector<std::string>{"xdg-open", (out_ / "Storyboard.doc").string()}));
  EXPECT_EQ(progress_.Value("prgMinor"), progress_.Max("prgMinor"));
  // Three slides plus 10 further steps; the bar has to end full.
  EXPECT_EQ(progress_.Max("prgMinor"), 13);
  EXPECT_EQ(progress_.Value("prgOverAll"), 2);
  EXPECT_TRUE(presentation_->Saved());
  ASSERT_EQ(app_->Clipboard().raw.size(), 1u);
  EXPECT_EQ(app_->Clipboard().raw[0].second, "kept");
}

TEST_F(DocumentsTest, StoryboardNotesKeepBulletsBoldAndItalic) {
  Notes(1, "Plain start\rFirst point\rSecond point");
  ppt::TextRange notes =
      GetNotesPlaceholder(Slide(1), ppt::ppPlaceholderBody)->TextFrame()->TextRange();
  // Positions count from 1 and the second number is a length: characters 7 to 11 of "Plain start"
  // are "start".
  notes.Paragraphs(1).Characters(7, 5).ModifyFont([](ppt::Font& f) { f.Bold = true; });
  notes.Paragraphs(3).Characters(1, 6).ModifyFont([](ppt::Font& f) { f.Italic = true; });
  // Starts at paragraph 2 and covers two of them, so paragraphs 2 and 3 get bullets while the
  // first stays plain.
  notes.Paragraphs(2, 2).ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppt::ppBulletUnnumbered;
    p.Bullet.Character = 0x2022;
  });
  // A second indent level shows in the document as one tab before the bullet; the first level has
  // none.
  notes.Paragraphs(3).SetIndentLevel(2);
  const Docx docx = Storyboard();
  ASSERT_TRUE(docx.Ok());
  auto xml = docx.Xml("word/document.xml");
  const pugi::xml_node cell = xml->select_node("//w:body/w:tbl[2]/w:tr[1]/w:tc[3]").node();
  EXPECT_EQ(ParagraphTexts(cell),
            (Texts{"Notes:", "Plain start", "\u2022 First point", "\t\u2022 Second point"}));
  // The runs keep the deck's bold and italic.
  auto runs = [&](int paragraph) {
    std::vector<std::pair<std::string, std::string>> out;  // text, "b"/"i"/""
    // Runs are told apart by their own formatting only; what a style adds does not count here.
    for (auto r : Nodes(cell, ("w:p[" + std::to_string(paragraph) + "]/w:r").c_str())) {
      std::string look = std::string(On(r.child("w:rPr"), "w:b") ? "b" : "") +
                         (On(r.child("w:rPr"), "w:i") ? "i" : "");
      out.emplace_back(r.child("w:t").text().get(), look);
    }
    return out;
  };
  using Runs = std::vector<std::pair<std::string, std::string>>;
  // The whole list can be compared because nothing precedes the text. Paragraph 4 starts with a
  // tab and a bullet, and how those are split into runs is left open, so there only the two text
  // runs are searched for.
  EXPECT_EQ(runs(2), (Runs{{"Plain ", ""}, {"start", "b"}}));
  const Runs fourth = runs(4);
  EXPECT_NE(
      std::find(fourth.begin(), fourth.end(), std::pair<std::string, std::string>("Second", "i")),
      fourth.end())
      << ::testing::PrintToString(fourth);
  EXPECT_NE(
      std::find(fourth.begin(), fourth.end(), std::pair<std::string, std::string>(" point", "")),
      fourth.end())
      << ::testing::PrintToString(fourth);
}

TEST_F(DocumentsTest, StoryboardOptions) {
  struct Case {
    const char* what;
    std::string version;
    StoryboardOptions options;
    // What the board table must show: the grid style, fixed row heights, the notes' text and gray
    // pictures.
    bool grid, heights, notes, gray;
  } cases[] = {
      {"version 9.0 has no grid style", "9.0", {}, false, true, true, false},
      {"rows per page 0: natural heights", "10.0", {.RowsPerPage = 0}, true, false, true, false},
      {"without notes", "10.0", {.IncludeNotes = false}, true, true, false, false},
      {"grayscale pictures", "10.0", {.GrayscalePictures = true}, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The application is shared by all rounds, so each case sets its version anew and cannot
    // inherit "9.0".
    app_->SetVersion(c.version);
    auto xml = Storyboard(c.options).Xml("word/document.xml");
    const pugi::xml_node board = Nodes(*xml, "//w:body/w:tbl")[1];
    EXPECT_EQ(static_cast<bool>(board.select_node("w:tblPr/w:tblStyle")), c.grid);
    EXPECT_EQ(static_cast<bool>(board.select_node("w:tr/w:trPr/w:trHeight")), c.heights);
    // Without notes the cell still has one empty paragraph, since a Word table cell has to contain
    // at least one.
    EXPECT_EQ(ParagraphTexts(board.select_node("w:tr[1]/w:tc[3]").node()),
              (c.notes ? Texts{"Notes:", "First line", "Second & <line>"} : Texts{""}));
    // The game's questions stay whatever IncludeNotes says.
    EXPECT_EQ(ParagraphTexts(board.select_node("w:tr[3]/w:tc[3]").node())[0], "Questions:");
    // One gray effect for each of the three slide pictures, or none at all.
    EXPECT_EQ(Nodes(board, "w:tr/w:tc[2]//a:grayscl").size(), c.gray ? 3u : 0u);
  }
}

// The three types show the same tags differently. A word quiz prints the first answer alone,
// trimmed; a sequence numbers its answers and passes over the empty fifth; an unknown type prints
// just the question.
TEST_F(DocumentsTest, GameAnswersByType) {
  struct Case {
    std::string type;
    std::vector<std::pair<std::string, std::string>> tags;
    Texts texts;
  } cases[] = {
      {"Word Quiz",
       {{"INTERACTION_ANS_1_1", " water "}, {"INTERACTION_ANS_1_2", "never"}},
       {"Questions:", "1. Pick one", "Answer: water", ""}},
      {"Sequence",
       {{"INTERACTION_ANS_1_1", "one"},
        {"INTERACTION_ANS_1_2", "two"},
        {"INTERACTION_ANS_1_3", "three"},
        {"INTERACTION_ANS_1_4", "four"},
        {"INTERACTION_ANS_1_5", ""}},
       {"Questions:", "1. Pick one", "1) one", "2) two", "3) three", "4) four", ""}},
      {"Other", {}, {"Questions:", "1. Pick one", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Tags stay on the slide from one case to the next, as adding one that exists replaces its
    // value. That is why the sequence case sets all five answers, and why "Other" prints none
    // although they are still there.
    Slide(3).Tags().Add("INTERACTION_TYPE", c.type);
    for (const auto& [tag, value] : c.tags) Slide(3).Tags().Add(tag, value);
    auto xml = Storyboard().Xml("word/document.xml");
    EXPECT_EQ(ParagraphTexts(xml->select_node("//w:body/w:tbl[2]/w:tr[3]/w:tc[3]").node()),
              c.texts);
  }
  // A count beyond 16 bits is refused, not walked.
  Slide(3).Tags().Add("INTERACTION_NO_OF_QUESTIONS", "40000");
  auto xml = Storyboard().Xml("word/document.xml");
  EXPECT_EQ(ParagraphTexts(xml->select_node("//w:body/w:tbl[2]/w:tr[3]/w:tc[3]").node()),
            Texts{"Questions:"});
}

// Runs each combination of the two delivery flags and checks where the document ends up: in the
// output folder, in a zip there, or attached to a mail draft with the output folder left empty.
TEST_F(DocumentsTest, DeliveryPaths) {
  struct Case {
    const char* what;
    bool email, zip;
    std::optional<plx::MessageResult> view_folder;  // the question after zipping
    Texts out_files;
    std::string attachment;  // in the draft; "" for no draft
  } cases[] = {
      {"neither", false, false, std::nullopt, {"Storyboard.doc"}, ""},
      {"zip", false, true, plx::MessageResult::Yes, {"Storyboard.zip"}, ""},
      {"zip, not viewed", false, true, plx::MessageResult::No, {"Storyboard.zip"}, ""},
      {"e-mail and zip", true, true, std::nullopt, {}, "Storyboard.zip"},
      {"e-mail", true, false, std::nullopt, {}, "Storyboard.doc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for every case; a document left over would raise the overwrite question and appear
    // among the files counted below.
    fs::remove_all(out_);
    fs::create_directories(out_);
    fs::remove_all(drafts_);
    // New for each case, so that the questions and started programs are counted from zero.
    plx::ScriptedPrompter prompter;
    plx::FakeProcessRunner runner;
    if (c.view_folder) prompter.Queue(plx::PromptAnswer::Button(*c.view_folder));
    OutputServices services = services_;
    services.prompter = &prompter;
    services.runner = &runner;
    StoryboardOptions options;
    options.SendEmail = c.email;
    options.MakeZip = c.zip;
    EXPECT_TRUE(CreateStoryboard(*presentation_, options, progress_, services));

    Texts files;
    // The order of a directory listing is not defined; the comparison works because no case leaves
    // more than one file.
    for (const auto& e : fs::directory_iterator(out_))
      files.push_back(e.path().filename().string());
    EXPECT_EQ(files, c.out_files);
    if (c.zip && !c.email) {
      EXPECT_EQ(testing::ZipEntries(out_ / "Storyboard.zip"), Texts{"Storyboard.doc"});
      ASSERT_EQ(prompter.Questions().size(), 1u);
      EXPECT_EQ(
          prompter.Questions()[0].text,
          "Your document has been published and zipped successfully and copied to the folder: " +
              out_.string() + ". Do you wish to view the folder containing the file?");
      // Yes starts one program to show the folder, No starts none.
      EXPECT_EQ(runner.CommandLines().size(), *c.view_folder == plx::MessageResult::Yes ? 1u : 0u);
    }
    if (!c.attachment.empty()) {
      std::vector<fs::path> drafts;
      for (const auto& e : fs::directory_iterator(drafts_)) drafts.push_back(e.path());
      ASSERT_EQ(drafts.size(), 1u);
      const auto r = plx::mail::testing::Read(drafts[0]);
      EXPECT_EQ(r.attachment_name, c.attachment);
      // The draft has no recipient and no subject; filling them in is left to the author.
      EXPECT_EQ(r.to_count, 0);
      EXPECT_EQ(r.subject, "");
      EXPECT_EQ(runner.CommandLines()[0][0], "xdg-open");
    }
  }
}

// An earlier document in the output folder is the author's: it is replaced
// only when the author says so, and a zipped publish leaves it alone.
TEST_F(DocumentsTest, AnEarlierDocumentIsReplacedOnlyWhenTheAuthorSaysSo) {
  fs::create_directories(out_);
  const fs::path mine = out_ / "Storyboard.doc";
  for (const plx::MessageResult answer : {plx::MessageResult::No, plx::MessageResult::Yes}) {
    // Written again in each round, because the Yes round replaces it.
    ASSERT_TRUE(plx::WriteFileAtomic(mine, "mine"));
    plx::ScriptedPrompter prompter;
    prompter.Queue(plx::PromptAnswer::Button(answer));
    OutputServices services = services_;
    services.prompter = &prompter;
    plx::FakeProcessRunner runner;
    services.runner = &runner;
    // Declining counts as not delivered, so the call returns false and the author's bytes stay.
    EXPECT_EQ(CreateStoryboard(*presentation_, {}, progress_, services),
              answer == plx::MessageResult::Yes);
    ASSERT_EQ(prompter.Questions().size(), 1u);
    EXPECT_EQ(prompter.Questions()[0].text,
              "The file Storyboard.doc already exists in the folder " + out_.string() +
                  "/. Do you wish to overwrite this file?");
    EXPECT_EQ(plx::ReadFileBytes(mine) == "mine", answer == plx::MessageResult::No);
  }
  // With a zip asked for, the loose document never takes the name in the output folder, so there
  // is nothing to overwrite and no question about it.
  ASSERT_TRUE(plx::WriteFileAtomic(mine, "mine"));
  plx::ScriptedPrompter prompter;
  OutputServices services = services_;
  services.prompter = &prompter;
  // Suppresses the offer to view the folder, which a zipped delivery would otherwise make. With no
  // answer queued, the prompter has to stay unused.
  services.showResult = ShowResult::kNever;
  StoryboardOptions zipped;
  zipped.MakeZip = true;
  EXPECT_TRUE(CreateStoryboard(*presentation_, zipped, progress_, services));
  EXPECT_EQ(plx::ReadFileBytes(mine), "mine");
  EXPECT_EQ(testing::ZipEntries(out_ / "Storyboard.zip"), Texts{"Storyboard.doc"});
  EXPECT_TRUE(prompter.Questions().empty()) << "nothing asked, nothing to show";
}

// Both documents have to fail with a message of their own, in the order of the calls, and must
// return false.
TEST_F(DocumentsTest, UndeliverableDocuments) {
  // An output folder that is a file, or lies below one, cannot be made: a
  // message naming the document. (A missing folder is made.)
  for (const fs::path& folder : {folder_ / "Deck.pptx", folder_ / "Deck.pptx" / "below"}) {
    settings_.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                          plx::names::key::kLastPublishedFolder, folder.string());
    plx::ScriptedPrompter prompter;
    OutputServices services = services_;
    services.prompter = &prompter;
    EXPECT_FALSE(CreateStoryboard(*presentation_, {}, progress_, services));
    EXPECT_FALSE(CreatePresenterNotes(*presentation_, {.title = "T"}, progress_, services));
    // One message for each document; fatal, since the two lines below index into the list.
    ASSERT_EQ(prompter.Questions().size(), 2u);
    EXPECT_NE(prompter.Questions()[0].text.find("Storyboard.doc"), std::string::npos);
    EXPECT_NE(prompter.Questions()[1].text.find("Presenter Notes.doc"), std::string::npos);
  }
  // No output folder set: the presentation's folder.
  settings_.DeleteSetting(plx::names::kApp, plx::names::section::kOptions,
                          plx::names::key::kLastPublishedFolder);
  EXPECT_TRUE(CreateStoryboard(*presentation_, {}, progress_, services_));
  EXPECT_TRUE(fs::exists(folder_ / "Storyboard.doc"));
}

TEST_F(DocumentsTest, PresentationWithoutSlides) {
  // Takes the place of the fixture's deck. It is saved under a name of its own, so that it has a
  // file and a folder as the other decks do.
  presentation_ = ppt::PresentationBuilder(*app_).Build();
  presentation_->SaveAs(folder_ / "Empty.pptx");
  EXPECT_TRUE(CreateStoryboard(*presentation_, {}, progress_, services_));
  auto xml = Docx(out_ / "Storyboard.doc").Xml("word/document.xml");
  ASSERT_TRUE(xml->first_child());
  EXPECT_EQ(Nodes(*xml, "//w:body/w:tbl").size(), 1u);  // the title table; no table without rows
  // Position 3 is where the title page of a full deck has its slide count; the line must be there
  // without slides too.
  EXPECT_NE(ParagraphTexts(*xml, "//w:tc/w:p")[3], "");
  EXPECT_TRUE(CreatePresenterNotes(*presentation_, {.title = "Nothing"}, progress_, services_));
  EXPECT_EQ(
      ParagraphTexts(*Docx(out_ / "Presenter Notes.doc").Xml("word/document.xml"), "//w:body/w:p"),
      (Texts{"Nothing", ""}));
}

TEST_F(DocumentsTest, MissingIconsAndFailingPicturesAreLeftOut) {
  const char* old = std::getenv("PLX_DATA_DIR");
  // Copied at once, because the pointer from getenv may no longer hold the old value after setenv.
  const std::string saved = old ? old : "";
  setenv("PLX_DATA_DIR", (dir_.path() / "no-icons").c_str(), 1);
  // Only slide 1's export is made to fail, so that slide 2's picture shows the run went on.
  app_->Faults().Fail("Slide.Export", &Slide(1), 100, 0, 1004, "export refused");
  const Docx docx = Storyboard();
  // The environment belongs to the whole process, so it is put back before any check can leave the
  // test. A variable that was not set is removed again, as an empty value would not be the same.
  if (old)
    setenv("PLX_DATA_DIR", saved.c_str(), 1);
  else
    unsetenv("PLX_DATA_DIR");
  auto xml = docx.Xml("word/document.xml");
  const pugi::xml_node board = Nodes(*xml, "//w:body/w:tbl")[1];
  EXPECT_EQ(Nodes(board, "w:tr[1]/w:tc[2]//w:drawing").size(), 0u);  // slide 1's picture failed
  EXPECT_EQ(Nodes(board, "w:tr[2]/w:tc[2]//w:drawing").size(), 1u);
  EXPECT_EQ(Nodes(board, "w:tr/w:tc[1]//w:drawing").size(), 0u);  // no icons
  // Index 8 is the ninth paragraph: the text lines stay where they were even when their icons are
  // missing.
  EXPECT_EQ(ParagraphTexts(board.select_node("w:tr[2]/w:tc[1]").node())[8],
            "Flash movie: intro.swf");
}

TEST_F(DocumentsTest, PresenterNotes) {
  // Moves the numbering away from the slide indexes, so slides 1 to 3 get the headings 5 to 7. The
  // fallback name still goes by the index: the third slide is "Slide 7: Slide 3".
  presentation_->PageSetup().FirstSlideNumber = 5;
  EXPECT_TRUE(
      CreatePresenterNotes(*presentation_, {.title = "Sales <2026>"}, progress_, services_));
  const Docx docx(out_ / "Presenter Notes.doc");
  auto xml = docx.Xml("word/document.xml");
  const auto paragraphs = Nodes(*xml, "//w:body/w:p");
  // Slides without notes have a heading only. A blank paragraph separates the slides, and none
  // follows the last one.
  EXPECT_EQ(ParagraphTexts(*xml, "//w:body/w:p"),
            (Texts{"Sales <2026>", "", "", "Slide 5: Welcome", "First line", "Second & <line>", "",
                   "Slide 6: Slide 2", "", "Slide 7: Slide 3"}));
  EXPECT_EQ(Attr(paragraphs[0], "w:pPr/w:jc"), "center");
  // Half points again: the title is 32 pt, the slide headings 24 pt and the notes 20 pt.
  EXPECT_EQ(Attr(paragraphs[0], "w:r/w:rPr/w:sz"), "64");
  EXPECT_TRUE(On(paragraphs[0].select_node("w:r/w:rPr").node(), "w:b"));
  EXPECT_EQ(Attr(paragraphs[3], "w:pPr/w:pStyle"), "Heading1");
  EXPECT_EQ(Attr(paragraphs[3], "w:r/w:rPr/w:sz"), "48");
  EXPECT_EQ(Attr(paragraphs[3], "w:r/w:rPr/w:rFonts", "w:ascii"), "Arial");
  EXPECT_EQ(Attr(paragraphs[4], "w:pPr/w:pStyle"), "Heading2");
  EXPECT_EQ(Attr(paragraphs[4], "w:r/w:rPr/w:sz"), "40");
  // Not bold nor italic, whatever the heading style says.
  const pugi::xml_node notes_run = paragraphs[4].select_node("w:r/w:rPr").node();
  EXPECT_TRUE(notes_run.child("w:b") && !On(notes_run, "w:b"));
  EXPECT_TRUE(notes_run.child("w:i") && !On(notes_run, "w:i"));
  // Here the name is followed by the trademark sign, not the registered mark of the storyboard.
  EXPECT_EQ(ParagraphText(docx.Xml("word/footer1.xml")->select_node("//w:p").node()),
            "Published by Tessaly\xE2\x84\xA2 Plexivo\t\twww.tessaly.example");

  // The progress label counts slide indexes, the headings slide numbers.
  const auto events = progress_.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "lblMinor: Processing slides 1"), events.end());
  EXPECT_EQ(progress_.Value("prgMinor"), 3);
  // One step for each slide, without the 10 extra steps of the storyboard.
  EXPECT_EQ(progress_.Max("prgMinor"), 3);
  EXPECT_TRUE(presentation_->Saved());
  EXPECT_EQ(app_->Clipboard().raw[0].second, "kept");
}

// Where LibreOffice and poppler-utils are installed: both documents become
// PDFs of the locale's paper with their texts.
TEST_F(DocumentsTest, DocumentsOpenInAWordProcessor) {
  // Used for the conversions only; the documents are still delivered through the fake runner, so
  // nothing opens on the desktop.
  plx::LinuxProcessRunner real;
  const auto which = [](const char* program) {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : plx::Split(path ? path : "", ":"))
      if (!dir.empty() && fs::exists(fs::path(dir) / program)) return true;
    return false;
  };
  // Each program is waited for until it exits, however busy the machine (the
  // test's own deadline is ctest's).
  const auto run = [&](std::vector<std::string> argv) {
    plx::ProcessRequest request;
    request.argv = std::move(argv);
    return real.Run(request);
  };
  if (!which("soffice") || !which("pdftotext") || !which("pdfinfo"))
    GTEST_SKIP() << "no LibreOffice or poppler-utils";
  ASSERT_TRUE(CreateStoryboard(*presentation_, {}, progress_, services_));
  ASSERT_TRUE(CreatePresenterNotes(*presentation_, {.title = "Sales"}, progress_, services_));
  for (const char* name : {"Storyboard", "Presenter Notes"}) {
    SCOPED_TRACE(name);
    const fs::path docx = dir_.path() / (std::string(name) + ".docx");
    // The saved file is a docx package despite its .doc name; the copy has an extension that fits
    // its content.
    fs::copy_file(out_ / (std::string(name) + ".doc"), docx);
    // A profile of its own: LibreOffice started with a profile another one
    // holds (a test beside this one) hands it the file and exits at once.
    const plx::ProcessResult convert =
        run({"soffice", "--headless", "--norestore",
             "-env:UserInstallation=file://" + (dir_.path() / "office-profile").string(),
             "--convert-to", "pdf", "--outdir", dir_.path().string(), docx.string()});
    ASSERT_TRUE(convert.Succeeded()) << convert.err;
    // The converter names its output after the input, so the PDF appears in the folder given as
    // --outdir.
    const fs::path pdf = dir_.path() / (std::string(name) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << "LibreOffice exited without writing " << pdf << ": " << convert.out;
    const std::string text = run({"pdftotext", pdf.string(), "-"}).out;
    EXPECT_NE(
        text.find(std::string(name) == "Storyboard" ? "Presentation Details:" : "Slide 1: Welcome"),
        std::string::npos);
    EXPECT_NE(text.find("www.tessaly.example"), std::string::npos);
    // "Page size:      792 x 612 pts (letter)": the locale's paper, turned for the storyboard.
    const std::string info = run({"pdfinfo", pdf.string()}).out;
    // Reading starts at the label found here, because sscanf would not skip the lines before it.
    const std::size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    double width = 0, height = 0;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height), 2);
    const word::Paper paper = word::LocalePaper();
    const bool landscape = std::string(name) == "Storyboard";
    // The storyboard lies on its side, so letter paper gives 792 x 612 there and 612 x 792 for the
    // notes. One point of difference is allowed for rounding.
    EXPECT_NEAR(width, landscape ? paper.height : paper.width, 1);
    EXPECT_NEAR(height, landscape ? paper.width : paper.height, 1);
  }
}

}  // namespace
}  // namespace tsy
