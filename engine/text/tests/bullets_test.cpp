// Bullets, ruler margins and measuring: the numbering tables, the ruler's
// minimum indent, the grey marks, the scratch measuring box.
#include "engine/text/bullets.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/text/tests/text_world.h"

namespace tsy {
namespace {

using text_tests::TextWorld;

// The rows take in each subtractive pair (4, 9, 40, 90, 400, 900) and combine them: 1994 is M + CM
// + XC + IV. Zero gives an empty string, 4000 repeats M a fourth time because no larger numeral is
// used, and a negative number throws.
TEST(ToRomanNumeral, Table) {
  const std::pair<long, const char*> rows[] = {
      {0, ""},       {4, "IV"},     {9, "IX"},      {14, "XIV"},       {40, "XL"},        {90, "XC"},
      {400, "CD"},   {900, "CM"},   {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {4000, "MMMM"}};
  for (auto [n, text] : rows) EXPECT_EQ(ToRomanNumeral(n), text) << n;
  EXPECT_THROW(ToRomanNumeral(-1), std::invalid_argument);
}

// Past 26 the letter is repeated rather than carried to a second place: 27 is 26 + 1, so "aa"; 28
// is "BB", not "AB"; 53 is 2 x 26 + 1, so "aaa". The two rows with -4 expect the sign to be kept
// in plain digits.
TEST(GetBulletNumberText, TableAndLettersPast26) {
  struct Row {
    int style;
    int number;
    const char* text;
  } rows[] = {{1, 3, "C."},  {8, 2, "(b)"}, {14, 4, "(IV)"}, {5, 9, "ix)"},  {12, 10, "(10)"},
              {13, 7, "7"},  {16, 7, "7"},  {0, 27, "aa."}, {1, 28, "BB."}, {9, 53, "aaa)"},
              {10, -4, "-4"}, {3, -4, "-4."}, {28, 5, "5"}, {29, 5, "5."},
              {30, 5, "5"}};
  for (const Row& r : rows) {
    ppt::BulletFormat bullet;
    bullet.Style = r.style;
    bullet.Number = r.number;
    EXPECT_EQ(GetBulletNumberText(bullet), r.text) << r.style << " " << r.number;
  }
}

// Nothing here sets Number, so the 3 behind "iii." has to come with the bullet read from the third
// paragraph.
TEST(GetBulletNumberText, ReadsTheNumberOfItsParagraph) {
  TextWorld w;
  w.Box(10, 10, 300, 200, "one\rtwo\rthree");
  w.text().ModifyParagraphFormat([](ppt::ParagraphFormat& p) {
    p.Bullet.Visible = true;
    p.Bullet.Type = ppt::ppBulletNumbered;
    p.Bullet.Style = ppt::ppBulletRomanLCPeriod;
  });
  EXPECT_EQ(GetBulletNumberText(w.text().Paragraphs(3).ParagraphFormat().Bullet), "iii.");
}

TEST(LoadRulerMargins, HangingIndentsAtLeastNinePoints) {
  TextWorld w;
  w.Box(10, 10, 300, 200, "x");
  auto& levels = w.shape().TextFrame()->Ruler().Levels;
  levels[0] = {0, 0};      // equal: 9
  levels[1] = {20, 25};    // 5 apart: 9
  levels[2] = {0, 36};     // 36
  levels[3] = {50, 20};    // first line left of the margin: the same 30
  levels[4] = {10, 19};    // exactly 9
  const RulerMargins m = LoadRulerMargins(w.shape());
  // Each result is the distance between a level's two values, whichever is larger, raised to 9
  // when smaller: |50 - 20| gives 30, while |20 - 25| gives 5 and so 9.
  EXPECT_EQ(m, (RulerMargins{9, 9, 36, 30, 9}));
  // Set after the good read above, so that the fault touches just the call expected to throw.
  w.app->Faults().Fail("TextFrame.Ruler");
  EXPECT_THROW(LoadRulerMargins(w.shape()), ppt::ComError) << "errors reach the caller";
}

TEST(GreyOut, MarksTabsAndBlanksOnly) {
  TextWorld w;
  w.Box(10, 10, 300, 200, "a\tb c");
  const auto before = w.TextSnapshot();
  GreyOutSpaces(w.text().Characters(1, 1));  // no blank in it: unchanged
  EXPECT_EQ(w.TextSnapshot(), before);
  GreyOutTabs(w.text());
  EXPECT_EQ(w.text().Characters(2, 1).Font().Color.RGB, kGreyMark);
  // The run count shows what was marked: "a", the tab, "b c".
  EXPECT_EQ(w.text().CountRuns(), 3);
  GreyOutTabs(w.text());  // already grey stays grey
  EXPECT_EQ(w.text().Characters(2, 1).Font().Color.RGB, kGreyMark);
  GreyOutSpaces(w.text());
  // The blank now splits "b c" as well: "a", tab, "b", blank, "c".
  EXPECT_EQ(w.text().CountRuns(), 5);
}

TEST(GetTextWidth, MeasuresInAScratchBoxThatGoes) {
  TextWorld w;
  w.Box(10, 10, 300, 200, "x");
  // Counted before any measuring, so a scratch slide left behind by a later call shows as a higher
  // count.
  const int slides = w.deck().Build()->Slides().Count();
  ppt::BulletFormat bullet;
  bullet.Character = 'W';
  bullet.Font.Name = "Arial";
  bullet.Font.Size = 20;
  const auto wide = GetTextWidth(*w.app, bullet);
  bullet.Character = 'i';
  const auto narrow = GetTextWidth(*w.app, bullet);
  // Stops the test here if either is empty, since both are dereferenced below.
  ASSERT_TRUE(wide && narrow);
  // At 20 points the bounds are three quarters of the font size and the full size, which a width
  // in other units or at another size would likely miss.
  EXPECT_GT(*wide, 15);
  EXPECT_LT(*wide, 20);
  EXPECT_LT(*narrow, *wide);
  EXPECT_EQ(w.deck().Build()->Slides().Count(), slides);

  // A face that cannot be set: the box's own; a read that fails: nothing,
  // and the scratch slide still goes.
  w.app->Faults().Fail("TextRange.Font", nullptr, 1, 1);  // the text goes in, its face does not
  EXPECT_TRUE(GetTextWidth(*w.app, bullet).has_value());
  // Without this the font fault could stay set, and the empty result below would not be down to
  // the width read alone.
  w.app->Faults().Clear();
  w.app->Faults().Fail("TextRange.BoundWidth");
  EXPECT_FALSE(GetTextWidth(*w.app, bullet).has_value());
  // Covers both faulted calls, as a slide left by either would still be counted.
  EXPECT_EQ(w.deck().Build()->Slides().Count(), slides);
}

}  // namespace
}  // namespace tsy
