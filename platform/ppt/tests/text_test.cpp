#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/base/text.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/fonts.h"
#include "platform/ppt/numbering.h"
#include "platform/ppt/ppt.h"

namespace ppt {
namespace {

class PptText : public ::testing::Test {
 protected:
  TextRange Make(const std::string& text, double width = 400) {
    b_.Slide().TextBox(100, 50, width, 100, text);
    auto frame = b_.shape().TextFrame();
    frame->SetAutoSize(ppAutoSizeNone);
    return frame->TextRange();
  }
  std::shared_ptr<Application> app_ = Application::Create();
  PresentationBuilder b_{*app_};
};

TEST_F(PptText, ParagraphsRunsWordsCharacters) {
  auto r = Make("One two\rThree\vfour\rFive");
  EXPECT_EQ(r.CountParagraphs(), 3);
  EXPECT_EQ(r.Paragraphs(1).Text(), "One two\r");
  EXPECT_EQ(r.Paragraphs(3).Text(), "Five");
  EXPECT_EQ(r.Paragraphs(2, 2).Text(), "Three\vfour\rFive");
  EXPECT_EQ(r.Paragraphs(9).Length(), 0);  // beyond the end: empty
  EXPECT_EQ(r.CountWords(), 8);
  EXPECT_EQ(r.Words(1).Text(), "One ");
  EXPECT_EQ(r.Words(2).Text(), "two");
  EXPECT_EQ(r.Characters(5, 3).Text(), "two");
  EXPECT_EQ(r.Characters(5, 3).Start(), 5);
  EXPECT_EQ(r.CountRuns(), 1);
  r.Characters(5, 3).ModifyFont([](Font& f) { f.Italic = true; });
  ASSERT_EQ(r.CountRuns(), 3);
  EXPECT_EQ(r.Runs(2).Text(), "two");
  EXPECT_TRUE(r.Runs(2).Font().Italic);
  EXPECT_THROW(r.Runs(4), ComError);
  EXPECT_EQ(r.Paragraphs(2).Paragraphs(1).Text(), "Three\vfour\r");
}

TEST_F(PptText, EditingKeepsParagraphFormats) {
  auto r = Make("first\rsecond");
  r.Paragraphs(2).ModifyParagraphFormat([](ParagraphFormat& p) { p.Alignment = ppAlignRight; });
  r.Paragraphs(2).SetIndentLevel(3);
  EXPECT_THROW(r.SetIndentLevel(6), ComError);
  auto added = r.InsertAfter("\rthird");
  EXPECT_EQ(added.Text(), "\rthird");
  EXPECT_EQ(r.Text(), "first\rsecond\rthird");
  // A new paragraph copies the format of the one it was split from.
  EXPECT_EQ(r.Paragraphs(3).ParagraphFormat().Alignment, ppAlignRight);
  EXPECT_EQ(r.Paragraphs(3).IndentLevel(), 3);
  EXPECT_EQ(r.Paragraphs(1).IndentLevel(), 1);
  // Deleting a paragraph mark joins two paragraphs into the first one's format.
  r.Characters(6, 1).Delete();
  auto all = b_.shape().TextFrame()->TextRange();
  EXPECT_EQ(all.Text(), "firstsecond\rthird");
  EXPECT_EQ(all.CountParagraphs(), 2);
  EXPECT_EQ(all.Paragraphs(1).ParagraphFormat().Alignment, ppAlignLeft);
  EXPECT_EQ(all.TrimText().Text(), "firstsecond\rthird");
  all.InsertBefore("  ");
  EXPECT_EQ(all.TrimText().Start(), 3);
  all.Delete();
  EXPECT_FALSE(b_.shape().TextFrame()->HasText());
}

TEST_F(PptText, CutAndPasteMoveFormattedText) {
  auto r = Make("keep move");
  r.Characters(6, 4).ModifyFont([](Font& f) { f.Color.RGB = RGB(255, 0, 0); });
  r.Characters(6, 4).Cut();
  auto all = b_.shape().TextFrame()->TextRange();
  EXPECT_EQ(all.Text(), "keep ");
  auto pasted = all.Characters(1, 0).Paste();
  EXPECT_EQ(pasted.Text(), "move");
  EXPECT_EQ(b_.shape().TextFrame()->TextRange().Text(), "movekeep ");
  EXPECT_EQ(b_.shape().TextFrame()->TextRange().Characters(1, 1).Font().Color.RGB, RGB(255, 0, 0));
}

// FreeType's own measure of a text, for the expectations.
struct Face {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  explicit Face(const std::string& file) {
    FT_Init_FreeType(&lib);
    FT_New_Face(lib, file.c_str(), 0, &face);
  }
  ~Face() {
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(lib);
  }
  double Width(const std::u32string& text, double size) const {
    long units = 0;
    for (char32_t c : text) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
      units += face->glyph->metrics.horiAdvance;
    }
    return static_cast<double>(units) * size / face->units_per_EM;
  }
  double LineHeight(double size) const { return static_cast<double>(face->height) * size / face->units_per_EM; }
};

// A single line is 1.2 times the text's size, whatever the face; its box
// stands so that the baseline, a fifth of the size above the line's bottom,
// is at nine tenths of it (the first box 0.08 times the size above the
// frame's inner top).
TEST_F(PptText, LayoutWrapsByFreeTypeAdvancesAndSpacesLinesByTheSize) {
  const std::string file = FontMeasurer::Get().FileFor("Arial", false, false);
  ASSERT_FALSE(file.empty());
  Face face(file);
  ASSERT_NE(face.face, nullptr);
  const double size = 20;
  const double w_first = face.Width(U"Hello", size), w_space = face.Width(U" ", size);
  const double w_second = face.Width(U"world", size);

  struct Case {
    int alignment;
    double frame_width;   // includes the 7.2 + 7.2 margins
    int lines;
  };
  const double fits_both = 14.4 + w_first + w_space + w_second + 2;
  const double fits_one = 14.4 + w_first + w_space + w_second - 2;
  const Case cases[] = {
      {ppAlignLeft, fits_both, 1},
      {ppAlignLeft, fits_one, 2},
      {ppAlignCenter, fits_one, 2},
      {ppAlignRight, fits_one, 2},
  };
  for (const auto& c : cases) {
    auto r = Make("Hello world", c.frame_width);
    r.ModifyFont([&](Font& f) { f.Name = "Arial"; f.Size = size; });
    r.ModifyParagraphFormat([&](ParagraphFormat& p) { p.Alignment = c.alignment; });
    ASSERT_EQ(r.CountLines(), c.lines) << c.frame_width;
    const double avail = c.frame_width - 14.4;
    const double line_h = 1.2 * size;
    if (c.lines == 1) {
      EXPECT_NEAR(r.BoundWidth(), w_first + w_space + w_second, 1e-6);
      EXPECT_NEAR(r.BoundLeft(), 107.2, 1e-6);
      EXPECT_NEAR(r.BoundHeight(), line_h, 1e-6);
      continue;
    }
    EXPECT_EQ(r.Lines(1).Text(), "Hello ");
    EXPECT_EQ(r.Lines(2).Text(), "world");
    auto second = r.Lines(2);
    double left = 107.2;
    if (c.alignment == ppAlignCenter) left += (avail - w_second) / 2;
    if (c.alignment == ppAlignRight) left += avail - w_second;
    EXPECT_NEAR(second.BoundLeft(), left, 1e-6) << c.alignment;
    EXPECT_NEAR(second.BoundWidth(), w_second, 1e-6);
    EXPECT_NEAR(second.BoundTop(), 50 + 3.6 - 0.08 * size + line_h, 1e-6);
    EXPECT_NEAR(r.BoundHeight(), 2 * line_h, 1e-6);
    EXPECT_NEAR(r.Words(2).BoundLeft(), left, 1e-6);
  }
}

TEST_F(PptText, MonospacedWrapTable) {
  // Every character of a monospaced face has the same advance a, so the wrap
  // points follow from the frame width alone: k words of 4 letters fit when
  // the width holds 5k - 1 advances.
  const std::string file = FontMeasurer::Get().FileFor("Courier New", false, false);
  ASSERT_FALSE(file.empty());
  Face face(file);
  ASSERT_NE(face.face, nullptr);
  struct Case { double size; int words_per_line; int alignment; };
  const Case cases[] = {
      {10, 1, ppAlignLeft}, {10, 2, ppAlignRight}, {24, 3, ppAlignCenter}, {36, 2, ppAlignLeft},
      {24, 4, ppAlignRight},
  };
  for (const auto& c : cases) {
    const double a = face.Width(U"a", c.size);
    const double visible = (5 * c.words_per_line - 1) * a;
    const double frame = 14.4 + visible + a / 2;
    auto r = Make("aaaa aaaa aaaa aaaa", frame);
    r.ModifyFont([&](Font& f) { f.Name = "Courier New"; f.Size = c.size; });
    r.ModifyParagraphFormat([&](ParagraphFormat& p) { p.Alignment = c.alignment; });
    const int lines = (4 + c.words_per_line - 1) / c.words_per_line;
    ASSERT_EQ(r.CountLines(), lines) << c.size << " " << c.words_per_line;
    EXPECT_EQ(r.Lines(1).Length(), 5 * c.words_per_line - (lines == 1 ? 1 : 0));
    const double avail = frame - 14.4;
    double left = 107.2;
    if (c.alignment == ppAlignCenter) left += (avail - visible) / 2;
    if (c.alignment == ppAlignRight) left += avail - visible;
    EXPECT_NEAR(r.Lines(1).BoundLeft(), left, 1e-6) << c.size;
    EXPECT_NEAR(r.Lines(lines).BoundTop(), 53.6 - 0.08 * c.size + (lines - 1) * 1.2 * c.size, 1e-6);
    EXPECT_NEAR(r.Characters(2, 1).BoundWidth(), a, 1e-9);
  }
}

TEST_F(PptText, JustifiedLinesFillTheFrame) {
  auto r = Make("aaaa aaaa aaaa aaaa aaaa", 160);
  r.ModifyFont([](Font& f) { f.Name = "Courier New"; f.Size = 12; });
  r.ModifyParagraphFormat([](ParagraphFormat& p) { p.Alignment = ppAlignJustify; });
  ASSERT_GT(r.CountLines(), 1);
  const auto first = r.Lines(1).TrimText();
  EXPECT_NEAR(first.BoundLeft() + first.BoundWidth(), 100 + 160 - 7.2, 1e-6);
  const auto last = r.Lines(r.CountLines()).TrimText();
  EXPECT_LT(last.BoundLeft() + last.BoundWidth(), 100 + 160 - 7.2 - 1);  // the last line is not stretched
}

TEST_F(PptText, TabsGoToTheRulerStopsThenEveryInch) {
  auto r = Make("a\tb\tc", 400);
  r.ModifyFont([](Font& f) { f.Name = "Arial"; f.Size = 10; });
  EXPECT_NEAR(r.Characters(3, 1).BoundLeft(), 107.2 + 72, 1e-6);
  EXPECT_NEAR(r.Characters(5, 1).BoundLeft(), 107.2 + 144, 1e-6);
  b_.shape().TextFrame()->Ruler().TabStops = {30};
  EXPECT_NEAR(r.Characters(3, 1).BoundLeft(), 107.2 + 30, 1e-6);
  EXPECT_NEAR(r.Characters(5, 1).BoundLeft(), 107.2 + 72, 1e-6);
}

TEST_F(PptText, RulerIndentsAndBullets) {
  auto r = Make("aa\rbb");
  r.ModifyFont([](Font& f) { f.Name = "Arial"; f.Size = 10; });
  auto& ruler = b_.shape().TextFrame()->Ruler();
  ruler.Levels[1].FirstMargin = 20;
  ruler.Levels[1].LeftMargin = 40;
  r.Paragraphs(2).SetIndentLevel(2);
  EXPECT_NEAR(r.Paragraphs(2).BoundLeft(), 107.2 + 20, 1e-6);
  r.Paragraphs(2).ModifyParagraphFormat([](ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppBulletUnnumbered;
  });
  // With a bullet the text starts at the left margin, the bullet at the first.
  EXPECT_NEAR(r.Paragraphs(2).BoundLeft(), 107.2 + 40, 1e-6);
  EXPECT_NEAR(r.Paragraphs(1).BoundLeft(), 107.2, 1e-6);
}

TEST_F(PptText, ShapeToFitTextGrowsTheBoxAndTurnedTextKeepsUprightBounds) {
  auto r = Make("one");
  r.ModifyFont([](Font& f) { f.Name = "Arial"; f.Size = 20; });
  auto frame = b_.shape().TextFrame();
  const double one_line = r.BoundHeight();
  frame->SetAutoSize(ppAutoSizeShapeToFitText);
  EXPECT_NEAR(b_.shape().Height(), one_line + 7.2, 1e-6);
  r.InsertAfter("\rtwo");
  EXPECT_NEAR(b_.shape().Height(), 2 * one_line + 7.2, 1e-6);

  // Bounds never turn: a turned shape's text answers its box in the frame.
  auto all = frame->TextRange();
  const Bounds upright = all.GetBounds();
  b_.shape().SetRotation(90);
  EXPECT_EQ(all.GetBounds(), upright);
  b_.shape().SetRotation(30);
  EXPECT_NEAR(all.Lines(2).GetBounds().Top, upright.Top + one_line, 1e-9);
}

TEST_F(PptText, RichTextNamesSymbolFonts) {
  auto r = Make("a{\xEF\x83\xBC");  // "a{" and U+F0FC
  r.Characters(3, 1).ModifyFont([](Font& f) { f.Name = "Wingdings"; f.Size = 24; });
  r.Characters(3, 1).Copy();
  const auto rtf = app_->Clipboard().RichText();
  ASSERT_TRUE(rtf);
  EXPECT_NE(rtf->find("fldinst SYMBOL 252 \\\\f \"Wingdings\""), std::string::npos) << *rtf;
  r.Copy();
  EXPECT_NE(app_->Clipboard().RichText()->find("a\\{"), std::string::npos);
  app_->Clipboard().Clear();
  EXPECT_FALSE(app_->Clipboard().RichText());
}

TEST_F(PptText, RangesKeptAcrossEditsShrinkToTheText) {
  auto r = Make("abcdefgh");
  auto tail = r.Characters(5, 4);
  r.Characters(3, 6).Delete();
  EXPECT_EQ(tail.Text(), "");
  EXPECT_EQ(tail.Start(), 3);
  tail.ModifyFont([](Font& f) { f.Bold = true; });  // nothing left to change
  EXPECT_FALSE(b_.shape().TextFrame()->TextRange().Font().Bold);
  EXPECT_EQ(tail.InsertAfter("!").Text(), "!");
  EXPECT_EQ(b_.shape().TextFrame()->TextRange().Text(), "ab!");
}

TEST_F(PptText, VerticalTextWrapsAlongTheHeight) {
  // A box 60 wide and 300 high: upright text wraps, turned text does not.
  b_.Slide().TextBox(100, 50, 60, 300, "Hello world");
  auto frame = b_.shape().TextFrame();
  frame->SetAutoSize(ppAutoSizeNone);
  b_.shape().SetHeight(300);  // a new text box had fitted itself to its text
  auto r = frame->TextRange();
  r.ModifyFont([](Font& f) { f.Name = "Arial"; f.Size = 12; });
  EXPECT_EQ(r.CountLines(), 2);
  const double upright_h = r.Lines(1).BoundHeight();
  frame->Orientation = msoTextOrientationUpward;
  EXPECT_EQ(r.CountLines(), 1);
  // The box in the frame as laid out (along the height), not turned: the
  // paragraph sprite turns it.
  EXPECT_GT(r.BoundWidth(), r.BoundHeight());
  EXPECT_NEAR(r.BoundHeight(), upright_h, 1e-6);
  EXPECT_NEAR(r.BoundTop(), 50 + 150 - 30 + 3.6 - 0.08 * 12, 1e-6)
      << "the quarter-turned box about the centre";
}

TEST_F(PptText, SpacingBeyondSingleStandsAboveTheText) {
  auto r = Make("one\rtwo");
  r.ModifyFont([](Font& f) { f.Name = "Arial"; f.Size = 20; });
  const auto& single = b_.shape().TextFrame()->Layout();
  const double height = single[0].height;
  EXPECT_NEAR(height, 24, 1e-9) << "1.2 times the size";
  EXPECT_NEAR(single[0].top + single[0].ascent, 53.6 + 24 - 4, 1e-9)
      << "a fifth of the size above the bottom";
  r.ModifyParagraphFormat([](ParagraphFormat& p) { p.SpaceWithin = 1.5; });
  const auto& spaced = b_.shape().TextFrame()->Layout();
  EXPECT_NEAR(spaced[0].height, 1.5 * height, 1e-9);
  // The extra space stands above the baseline, which keeps its distance from
  // the line's bottom; each line's box puts the baseline at nine tenths of it.
  EXPECT_NEAR(spaced[0].top + spaced[0].ascent, 53.6 + 36 - 4, 1e-9);
  EXPECT_NEAR(spaced[1].top + spaced[1].ascent, 53.6 + 72 - 4, 1e-9);
  EXPECT_NEAR(spaced[1].ascent, 0.9 * spaced[1].height, 1e-9);
  // Closer than single takes its room from above the text too.
  r.ModifyParagraphFormat([](ParagraphFormat& p) { p.SpaceWithin = 0.8; });
  const auto& close = b_.shape().TextFrame()->Layout();
  EXPECT_NEAR(close[1].top + close[1].ascent, 53.6 + 2 * 19.2 - 4, 1e-9);
}

TEST_F(PptText, LinesAndParagraphSpacingFollowTheSizeWhateverTheFace) {
  // Faces whose own line gaps differ give the same lines; spacing before and
  // after in lines is that share of the size (half a line of 18 points: 9).
  struct Case {
    const char* face;
    double before_lines;  // 0: none
    double before_points;
    double expected_gap;  // from the first line's bottom to the second's top
  };
  const Case cases[] = {
      {"Arial", 0, 0, 0},   {"DejaVu Sans", 0, 0, 0},   {"Courier New", 0, 0, 0},
      {"Arial", 0.5, 0, 9}, {"DejaVu Sans", 0.5, 0, 9}, {"Arial", 0, 12, 12},
  };
  for (const auto& c : cases) {
    auto r = Make("one\rtwo");
    r.ModifyFont([&](Font& f) {
      f.Name = c.face;
      f.Size = 18;
    });
    r.Paragraphs(2).ModifyParagraphFormat([&](ParagraphFormat& p) {
      p.LineRuleBefore = c.before_lines > 0;
      p.SpaceBefore = c.before_lines > 0 ? c.before_lines : c.before_points;
    });
    EXPECT_NEAR(r.Lines(1).BoundHeight(), 21.6, 1e-9) << c.face;
    EXPECT_NEAR(r.Lines(2).BoundTop() - r.Lines(1).BoundTop(), 21.6 + c.expected_gap, 1e-9)
        << c.face << " " << c.before_lines << " " << c.before_points;
  }
}

// A line is as tall as its own text: the mark that ends a paragraph (which a
// file may give the list style's larger size) counts only where the line
// holds nothing else, so an empty paragraph is as tall as its mark.
TEST_F(PptText, LinesAreAsTallAsTheirOwnTextAndEmptyParagraphsAsTheirMark) {
  auto r = Make("one two three four five six seven eight nine ten\r\rnext", 200);
  r.ModifyFont([](Font& f) {
    f.Name = "Arial";
    f.Size = 20;
  });
  const auto mark = [&](int position, double size) {
    r.Characters(position, 1).ModifyFont([&](Font& f) { f.Size = size; });
  };
  const int first_mark =
      static_cast<int>(std::string("one two three four five six seven eight nine ten").size()) + 1;
  mark(first_mark, 32);
  mark(first_mark + 1, 40);
  const int lines = r.CountLines();
  ASSERT_GE(lines, 4);
  for (int k = 1; k <= lines - 2; ++k)
    EXPECT_NEAR(r.Lines(k).BoundHeight(), 24, 1e-9) << "line " << k;
  EXPECT_NEAR(r.Lines(lines - 1).BoundHeight(), 48, 1e-9) << "the empty paragraph: its mark";
  EXPECT_NEAR(r.Lines(lines).BoundHeight(), 24, 1e-9);
}

// Where a line may end, in a monospaced face whose every character has one
// advance: after blanks, after a hyphen or dash inside a word (not a minus
// before a digit), before an em dash.
TEST_F(PptText, LinesBreakAfterHyphensAndDashesAndAtBlanks) {
  struct Case {
    std::u16string text;
    int advances;  // the line's room, in characters
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"state-of-the-art", 10, {u"state-of-", u"the-art"}},
      {u"well-known words", 8, {u"well-", u"known ", u"words"}},
      {u"a\u2014b\u2014c\u2014d", 3, {u"a\u2014b", u"\u2014c\u2014", u"d"}},
      {u"x -5 y", 3, {u"x ", u"-5 ", u"y"}},
      {u"ab\u2013cd ef", 4, {u"ab\u2013", u"cd ", u"ef"}},
      {u"abcdefgh", 3, {u"abc", u"def", u"gh"}},
  };
  for (const Case& c : cases) {
    const double a = FontMeasurer::Get().Advance("Courier New", false, false, 12, u'a');
    auto r = Make(plx::Utf16ToUtf8(c.text), 14.4 + c.advances * a + a / 2);
    r.ModifyFont([](Font& f) {
      f.Name = "Courier New";
      f.Size = 12;
    });
    std::vector<std::u16string> lines;
    for (int k = 1; k <= r.CountLines(); ++k) lines.push_back(plx::Utf8ToUtf16(r.Lines(k).Text()));
    EXPECT_EQ(lines, c.lines) << plx::Utf16ToUtf8(c.text);
  }
}

// Calibri and Cambria, which decks name most, measure as the faces made with
// their metrics: a title that fits its box where the deck was made fits here.
TEST_F(PptText, CalibriAndCambriaMeasureAsTheFacesWithTheirMetrics) {
  const std::string title = "The plan for the year, step by step";
  const auto width = [&](const std::string& face) {
    auto r = Make(title, 2000);
    r.ModifyFont([&](Font& f) {
      f.Name = face;
      f.Size = 44;
    });
    return r.BoundWidth();
  };
  EXPECT_DOUBLE_EQ(width("Calibri"), width("Carlito"));
  EXPECT_DOUBLE_EQ(width("Cambria"), width("Caladea"));
  EXPECT_LT(width("Calibri"), 648 - 14.4) << "fits a title box of 648 points";
}

TEST_F(PptText, ShrinkToFitMakesOverflowingTextFitItsBox) {
  const std::string words =
      "Text that overflows its box is made smaller until every line of it fits inside";
  auto r = Make(words, 200);
  auto frame = b_.shape().TextFrame();
  b_.shape().SetHeight(80);
  r.ModifyFont([](Font& f) {
    f.Name = "Arial";
    f.Size = 28;
  });
  r.ModifyParagraphFormat([](ParagraphFormat& p) {
    p.LineRuleAfter = false;
    p.SpaceAfter = 10;
  });
  const double room = 80 - 7.2;
  ASSERT_GT(frame->TextHeight(), room);
  const double share = frame->ShrinkToFit();
  EXPECT_GT(share, 0.25);
  EXPECT_LT(share, 1);
  EXPECT_LE(frame->TextHeight(), room + 0.01);
  EXPECT_NEAR(r.Characters(1, 1).Font().Size, 28 * share, 1e-9);
  EXPECT_NEAR(r.ParagraphFormat().SpaceAfter, 10 * share, 1e-9) << "spacing in points shrinks too";
  // Only just: a little larger no longer fits.
  auto bigger = r;
  bigger.ModifyFont([&](Font& f) { f.Size = 28 * (share + 0.02); });
  EXPECT_GT(frame->TextHeight(), room);

  // Text that fits is left as it is.
  auto fits = Make("short", 300);
  b_.shape().SetHeight(100);
  fits.ModifyFont([](Font& f) { f.Size = 20; });
  EXPECT_EQ(b_.shape().TextFrame()->ShrinkToFit(), 1);
  EXPECT_EQ(fits.Font().Size, 20);
}

TEST_F(PptText, OnlyWhatTheLayoutMeasuresLaysTheTextOutAgain) {
  auto r = Make("some words to lay out");
  auto frame = b_.shape().TextFrame();
  frame->Layout();
  const std::size_t before = frame->layout_count();
  r.Characters(2, 3).ModifyFont([](Font& f) { f.Color.RGB = RGB(127, 127, 127); });
  r.ModifyFont([](Font& f) { f.Underline = true; f.Shadow = true; });
  EXPECT_EQ(r.CountRuns(), 3) << "colours still split runs";
  EXPECT_EQ(frame->layout_count(), before);
  r.Characters(2, 3).ModifyFont([](Font& f) { f.Bold = true; });
  frame->Layout();
  EXPECT_EQ(frame->layout_count(), before + 1);
}

TEST_F(PptText, BulletsReadTheirNumberAndFontAsShown) {
  // Levels 1, 1, 2 (numbered), 2, 1, then an unnumbered level-1 paragraph and a numbered one.
  auto r = Make("a1\rb\rc\rd\re\rf\rg");
  const int levels[] = {1, 1, 2, 2, 1, 1, 1};
  for (int i = 0; i < 7; ++i) {
    r.Paragraphs(i + 1).SetIndentLevel(levels[i]);
    r.Paragraphs(i + 1).ModifyParagraphFormat([&](ParagraphFormat& p) {
      p.Bullet.Visible = true;
      p.Bullet.Type = i == 5 ? ppBulletUnnumbered : ppBulletNumbered;
      p.Bullet.StartValue = i == 6 ? 4 : 1;
    });
  }
  const int expected[] = {1, 2, 1, 2, 3, 0, 4};  // 0: not numbered
  for (int i = 0; i < 7; ++i)
    if (expected[i] > 0) {
      EXPECT_EQ(r.Paragraphs(i + 1).ParagraphFormat().Bullet.Number, expected[i]) << i + 1;
    }

  r.Paragraphs(1).ModifyFont([](Font& f) { f.Name = "Courier New"; f.Size = 30; f.Color.RGB = RGB(0, 0, 200); });
  auto bullet = r.Paragraphs(1).ParagraphFormat().Bullet;
  EXPECT_EQ(bullet.Font.Name, "Courier New");
  EXPECT_EQ(bullet.Font.Size, 30);
  EXPECT_EQ(bullet.Font.Color.RGB, RGB(0, 0, 200));
  r.Paragraphs(1).ModifyParagraphFormat([](ParagraphFormat& p) {
    p.Bullet.UseTextFont = false;
    p.Bullet.FontName = "Symbol";
    p.Bullet.UseTextColor = false;
    p.Bullet.Color.RGB = RGB(9, 9, 9);
  });
  r.Paragraphs(1).Characters(1, 1).ModifyFont([](Font& f) { f.Size = 12; });
  bullet = r.Paragraphs(1).ParagraphFormat().Bullet;
  EXPECT_EQ(bullet.Font.Name, "Symbol");
  EXPECT_EQ(bullet.Font.Color.RGB, RGB(9, 9, 9));
  EXPECT_EQ(bullet.Font.Size, kMixedSize) << "sizes differ within the paragraph";
}

// An empty paragraph shows no number and is not counted: the list goes on
// after it.
TEST_F(PptText, EmptyParagraphsAreNotCountedInANumberedList) {
  auto r = Make("First\r\rSecond\rThird\r\rFourth");
  r.ModifyParagraphFormat([](ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppBulletNumbered;
  });
  const int expected[] = {1, 0, 2, 3, 0, 4};  // 0: empty
  for (int i = 0; i < 6; ++i)
    if (expected[i] > 0) {
      EXPECT_EQ(r.Paragraphs(i + 1).ParagraphFormat().Bullet.Number, expected[i]) << i + 1;
    }
}

TEST_F(PptText, ARangeOutlivesItsShape) {
  TextRange kept;
  {
    auto app = Application::Create();
    PresentationBuilder b(*app);
    b.Slide().TextBox(0, 0, 100, 40, "orphan");
    kept = b.shape().TextFrame()->TextRange();
    b.slide().Delete();
  }
  EXPECT_EQ(kept.Text(), "orphan");
  EXPECT_GT(kept.BoundWidth(), 0);
  EXPECT_EQ(kept.CountLines(), 1);
}

TEST_F(PptText, TestsCanFixBounds) {
  auto r = Make("fixed");
  b_.shape().TextFrame()->SetBounds(1, 5, {1, 2, 3, 4});
  EXPECT_EQ(r.BoundLeft(), 1);
  EXPECT_EQ(r.BoundHeight(), 4);
  EXPECT_NE(r.Characters(1, 2).BoundHeight(), 4);
}

}  // namespace
}  // namespace ppt

namespace ppt {
namespace {

// Letter spacing widens every character by its amount; capitals are laid out
// as shown (small capitals smaller) while the text stays as typed.
TEST_F(PptText, SpacingAndCapitalsChangeTheLaidOutWidth) {
  auto r = Make("lower case words", 600);
  r.ModifyFont([](Font& f) {
    f.Name = "Arial";
    f.Size = 20;
  });
  const double plain = r.BoundWidth();
  const int n = r.Length();
  r.ModifyFont([](Font& f) { f.Spacing = 2; });
  // The trailing character's spacing stands after the last letter too.
  EXPECT_NEAR(r.BoundWidth(), plain + 2 * n, 1e-6);
  r.ModifyFont([](Font& f) { f.Spacing = -1; });
  EXPECT_NEAR(r.BoundWidth(), plain - n, 1e-6);
  r.ModifyFont([](Font& f) {
    f.Spacing = 0;
    f.Caps = msoAllCaps;
  });
  auto upper = Make("LOWER CASE WORDS", 600);
  upper.ModifyFont([](Font& f) {
    f.Name = "Arial";
    f.Size = 20;
  });
  EXPECT_NEAR(r.BoundWidth(), upper.BoundWidth(), 1e-6);
  EXPECT_EQ(r.Text(), "lower case words");
  r.ModifyFont([](Font& f) { f.Caps = msoSmallCaps; });
  EXPECT_GT(r.BoundWidth(), plain);
  EXPECT_LT(r.BoundWidth(), upper.BoundWidth());
}

// Text turned in its box: a turn nearer a quarter lays the text out along the
// box's height, a small one along its width.
TEST_F(PptText, TextTurnedInItsBoxWrapsAlongTheSideItRunsBy) {
  auto r = Make("one two three four five six", 300);
  r.ModifyFont([](Font& f) {
    f.Name = "Arial";
    f.Size = 20;
  });
  auto frame = r.frame();
  ASSERT_EQ(r.CountLines(), 1);
  frame->Rotation = 90;
  frame->Invalidate();
  EXPECT_TRUE(frame->TurnsAcross());
  EXPECT_EQ(frame->TextAngle(), 90);
  EXPECT_GT(r.CountLines(), 2) << "wraps at the box's height of 100 points";
  frame->Rotation = 30;
  frame->Invalidate();
  EXPECT_FALSE(frame->TurnsAcross());
  EXPECT_EQ(r.CountLines(), 1);
  frame->Orientation = msoTextOrientationUpward;
  frame->Rotation = -120;
  EXPECT_EQ(frame->TextAngle(), 150);
}

// A character the font has no glyph for is measured in the face that draws it.
TEST_F(PptText, CjkCharactersAreMeasuredInTheFaceThatCoversThem) {
  auto& m = FontMeasurer::Get();
  const double box = m.Advance("No Such Face 123", false, false, 20, 0xFFFF);
  const double han = m.Advance("Arial", false, false, 20, U'中');
  EXPECT_NEAR(han, 20, 1) << "a full-width character is an em wide, not " << box;
  EXPECT_NE(m.FaceFor("Arial", false, false, U'中'), m.Face("Arial", false, false));
  EXPECT_EQ(m.FaceFor("Arial", false, false, U'a'), m.Face("Arial", false, false));
}

// Office suites write bullets from the private area of symbol fonts few
// machines have; such a bullet shows as a bullet, not an empty box.
TEST(PptBullets, SymbolBulletsOfMissingFontsShowWhatTheFontDraws) {
  struct Case {
    const char* font;
    char16_t c;
    char16_t shown;
  } cases[] = {
      {"starbats", 0xE00C, 0x2022},         // an office suite's default bullet
      {"No Such Symbols", 0xF0A7, 0x2022},  // a symbol font's code, font missing
      {"Arial", 0x2022, 0x2022},            // an ordinary bullet stays
      {"Arial", u'-', u'-'},                // as does a dash
      {"Arial", 0x2013, 0x2013},            // and an en dash
      // Wingdings (not installed): the character it draws at the code.
      {"Wingdings", u'v', 0x2756},
      {"Wingdings", 0xD8, 0x27A2},
      {"Wingdings", 0xA7, 0x25AA},
      {"wingdings", 0xFC, 0x2713},
      {"Wingdings", 0xF0D8, 0x27A2},  // the same code in the private area
      {"Wingdings", u'x', 0x2022},    // a code the table does not know
      {"Arial", u'v', u'v'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ShownBulletCharacter(c.font, c.c), c.shown) << c.font << " " << int(c.c);
}

TEST(PptNumbering, StylesWriteNumbersAsTheProgramShowsThem) {
  struct Case {
    int style;
    long n;
    const char* text;
  } cases[] = {
      {ppBulletAlphaLCPeriod, 1, "a."},     {ppBulletAlphaUCPeriod, 3, "C."},
      {ppBulletArabicParenRight, 4, "4)"},  {ppBulletArabicPeriod, 12, "12."},
      {ppBulletRomanLCParenBoth, 4, "(iv)"}, {ppBulletRomanLCParenRight, 9, "ix)"},
      {ppBulletRomanLCPeriod, 14, "xiv."},  {ppBulletRomanUCPeriod, 1994, "MCMXCIV."},
      {ppBulletAlphaLCParenBoth, 2, "(b)"}, {ppBulletAlphaLCParenRight, 26, "z)"},
      {ppBulletAlphaUCParenBoth, 27, "(AA)"}, {ppBulletAlphaUCParenRight, 53, "AAA)"},
      {ppBulletAlphaLCPeriod, 52, "zz."},   {ppBulletArabicParenBoth, 10, "(10)"},
      {ppBulletArabicPlain, 7, "7"},        {ppBulletRomanUCParenBoth, 4, "(IV)"},
      {ppBulletRomanUCParenRight, 4000, "MMMM)"}, {16, 7, "7"},
      {ppBulletAlphaUCPeriod, -3, "-3"},    {ppBulletRomanUCPeriod, 0, "0"},
      {ppBulletArabicPeriod, -2, "-2."},
  };
  for (const Case& c : cases) EXPECT_EQ(BulletNumberText(c.style, c.n), c.text) << c.style << " " << c.n;
}

TEST(PptNumbering, FileTypesMapToStyleCodesAndBack) {
  EXPECT_EQ(NumberingStyleOf("arabicPeriod"), ppBulletArabicPeriod);
  EXPECT_EQ(NumberingStyleOf("alphaLcParenBoth"), ppBulletAlphaLCParenBoth);
  EXPECT_EQ(NumberingStyleOf("romanUcParenR"), ppBulletRomanUCParenRight);
  EXPECT_EQ(NumberingStyleOf("hebrew2Minus"), ppBulletArabicPeriod);
  for (int style = 0; style < 16; ++style) EXPECT_EQ(NumberingStyleOf(NumberingTypeOf(style)), style);
}

}  // namespace
}  // namespace ppt
