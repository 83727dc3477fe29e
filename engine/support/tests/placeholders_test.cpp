/*
 * Checks the finders of special shapes on slides and masters, the naming of autoshape types and
 * the repair of symbol fonts, on a deck made by the builder. Tests on the fixture start from a new
 * application with one text-layout slide, then edit the master, add boxes or arm faults between
 * checks, so the checks inside a test build on one another. The finders answer a failing page with
 * null, while the type naming lets the error out. The symbol tests also depend on the
 * application's clipboard, which keeps what was last copied.
 */
#include "engine/support/placeholders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/base/text.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"

namespace tsy {
namespace {

// Field texts as the finders look for them: the field's name between the single angle quotation
// marks U+2039 and U+203A, not the ASCII signs < and >.
const std::string kNumber = "\u2039#\u203A";
const std::string kDate = "\u2039date/time\u203A";
const std::string kFooter = "\u2039footer\u203A";

class PlaceholdersTest : public ::testing::Test {
 protected:
  ppt::Master& master() { return *deck_->SlideMaster(); }
  // Gives the master's first placeholder of the type, or null when there is none; tests that use
  // the result at once rely on the master having it.
  ppt::ShapePtr Placeholder(int type) {
    for (auto& s : master().Shapes().Placeholders())
      if (s->PlaceholderFormat().Type == type) return s;
    return nullptr;
  }
  ppt::ShapePtr Box(ppt::SlideBase& page, const std::string& text) {
    auto box = page.Shapes().AddTextbox(ppt::msoTextOrientationHorizontal, 10, 10, 100, 20);
    box->TextFrame()->TextRange().SetText(text);
    return box;
  }

  std::shared_ptr<ppt::Application> app_ = ppt::Application::Create();
  ppt::PresentationPtr deck_ = ppt::PresentationBuilder(*app_).Slide(ppt::ppLayoutText).Build();
};

// A page without the wanted type and a notes page that cannot be reached both end in null, so a
// caller cannot tell them apart.
TEST_F(PlaceholdersTest, NotesBody) {
  ppt::Slide& slide = *deck_->Slides()(1);
  auto body = GetNotesPlaceholder(slide, ppt::ppPlaceholderBody);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body, slide.NotesPage()->Shapes().Placeholders().front());
  EXPECT_EQ(GetNotesPlaceholder(slide, ppt::ppPlaceholderTitle), nullptr);
  app_->Faults().Fail("Slide.NotesPage");
  EXPECT_EQ(GetNotesPlaceholder(slide, ppt::ppPlaceholderBody), nullptr);
}

TEST_F(PlaceholdersTest, SlideNumberByItsField) {
  EXPECT_EQ(GetSlideNumberShape(master()), Placeholder(ppt::ppPlaceholderSlideNumber));
  Placeholder(ppt::ppPlaceholderSlideNumber)->TextFrame()->TextRange().SetText("Page " + kNumber);
  EXPECT_EQ(GetSlideNumberShape(master()), Placeholder(ppt::ppPlaceholderSlideNumber))
      << "the field among the author's words";
  // With the field gone from its text, the placeholder no longer counts, although its type is
  // unchanged.
  Placeholder(ppt::ppPlaceholderSlideNumber)->TextFrame()->TextRange().SetText("Page");
  EXPECT_EQ(GetSlideNumberShape(master()), nullptr);
  auto box = Box(master(), "No. " + kNumber);
  EXPECT_EQ(GetSlideNumberShape(master()), box) << "any shape showing the field";
  EXPECT_EQ(GetSlideNumberShape(*deck_->Slides()(1)), nullptr) << "a slide without the field";
}

// In version 8 both conditions must hold: the placeholder's type and a star somewhere in its text,
// so "<*>" passes and a plain box with "*" does not.
TEST_F(PlaceholdersTest, Version8LooksForTheStarInThePlaceholder) {
  app_->SetVersion("8.0");
  EXPECT_EQ(GetSlideNumberShape(master()), nullptr) << "the field text is not what version 8 shows";
  Box(master(), "*");
  EXPECT_EQ(GetSlideNumberShape(master()), nullptr) << "only the slide-number placeholder counts";
  Placeholder(ppt::ppPlaceholderSlideNumber)->TextFrame()->TextRange().SetText("<*>");
  EXPECT_EQ(GetSlideNumberShape(master()), Placeholder(ppt::ppPlaceholderSlideNumber));
  Placeholder(ppt::ppPlaceholderDate)->TextFrame()->TextRange().SetText("*");
  EXPECT_EQ(GetDateShape(master()), Placeholder(ppt::ppPlaceholderDate));
}

// Two walks: the first takes a shape whose text holds the date field, the second falls back on the
// date placeholder whatever its text. A match in the first walk therefore beats the placeholder.
TEST_F(PlaceholdersTest, DateByItsFieldElseThePlaceholder) {
  auto date = Placeholder(ppt::ppPlaceholderDate);
  EXPECT_EQ(GetDateShape(master()), date) << "an empty date placeholder: the second walk";
  date->TextFrame()->TextRange().SetText("1/2/2025");
  EXPECT_EQ(GetDateShape(master()), date) << "a plain date, no field";
  auto box = Box(master(), "Printed " + kDate);
  EXPECT_EQ(GetDateShape(master()), box) << "the field wins over the placeholder";
  date->Delete();
  box->Delete();
  EXPECT_EQ(GetDateShape(master()), nullptr);
}

// The field with other words around it counts even when the footer text is empty; the bare field
// counts only when there is a footer text. Failing both, the footer placeholder is taken. At the
// end only the bare box is left and the footer text is empty, so the answer is null.
TEST_F(PlaceholdersTest, FooterWithTheAuthorsWordsOrTheFooterText) {
  auto footer = Placeholder(ppt::ppPlaceholderFooter);
  auto bare = Box(master(), kFooter);
  EXPECT_EQ(GetFooterShape(master()), footer)
      << "a box with the bare field is skipped while the footer text is empty";
  master().HeadersFooters().Footer.Text = "Acme Inc.";
  EXPECT_EQ(GetFooterShape(master()), bare);
  master().HeadersFooters().Footer.Text = "";
  auto worded = Box(master(), "(c) " + kFooter);
  EXPECT_EQ(GetFooterShape(master()), worded);
  footer->Delete();
  worded->Delete();
  EXPECT_EQ(GetFooterShape(master()), nullptr);
}

TEST_F(PlaceholdersTest, FindersGiveNothingWhenThePageFails) {
  app_->Faults().Fail("Slide.Shapes");
  EXPECT_EQ(GetSlideNumberShape(master()), nullptr);
  EXPECT_EQ(GetDateShape(master()), nullptr);
  EXPECT_EQ(GetFooterShape(master()), nullptr);
}

// Types 1 to 138 have a name and -2 is the mixed type; 0, -1 and 139 fall outside. Names are
// compared exactly, including uneven spacing such as "RightBracket" and "Line Callout1".
TEST_F(PlaceholdersTest, AutoShapeNames) {
  auto& shapes = deck_->Slides()(1)->Shapes();
  auto shape = shapes.AddShape(ppt::msoShapeRectangle, 0, 0, 10, 10);
  const struct {
    int type;
    const char* name;
  } cases[] = {
      {1, "Rectangle"},
      {7, "Isosceles Triangle"},
      {30, "RightBracket"},
      {91, "4 point Star"},
      {103, "ShapeWave"},
      {109, "Line Callout1"},
      {124, "LineCallout4BorderandAccentBar"},
      {134, "Shape Action Button Document"},
      {138, "NotPrimitive"},
      {-2, "Mixed"},
      {139, "Not an AutoShape"},
      {0, "Not an AutoShape"},
      {-1, "Not an AutoShape"},
  };
  for (const auto& c : cases) {
    shape->SetAutoShapeType(c.type);
    EXPECT_EQ(GetAutoShapeTypeName(*shape), c.name) << c.type;
  }
  // Callers find callouts by the word alone: exactly the arrow callouts and the callouts.
  for (int type = 1; type <= 138; ++type) {
    shape->SetAutoShapeType(type);
    // Both ranges include their ends: 7 types from 53 to 59 and 20 from 105 to 124, so 27 names
    // must hold the word and the other 111 must not.
    const bool callout = (type >= 53 && type <= 59) || (type >= 105 && type <= 124);
    EXPECT_EQ(plx::FindNoCase(GetAutoShapeTypeName(*shape), "callout") != std::string::npos,
              callout)
        << type;
  }

  // Pictures and text boxes are not autoshapes, which gives "None", a different answer from the
  // "Not an AutoShape" of an unknown type number.
  ppt::Image pixel{1, 1, {0, 0, 0, 255}};
  EXPECT_EQ(GetAutoShapeTypeName(*shapes.AddPicture(pixel, 0, 0)), "None");
  EXPECT_EQ(GetAutoShapeTypeName(*shapes.AddTextbox(ppt::msoTextOrientationHorizontal, 0, 0, 9, 9)),
            "None");
  app_->Faults().Fail("Shape.Type", shape.get());
  EXPECT_THROW(GetAutoShapeTypeName(*shape), ppt::ComError) << "errors reach the caller";
}

// The raw strings hold two backslashes before f and s, the way RTF writes a literal backslash
// inside a field. The font must follow that f switch in closed quotes; an unquoted name, a missing
// end quote or a name after another switch gives an empty string. With two fields the first one
// decides.
TEST(SymbolFontTest, FontOfTheFirstSymbolField) {
  const struct {
    const char* rtf;
    const char* font;
  } cases[] = {
      {R"({\rtf1 {\field{\*\fldinst SYMBOL 74 \\f "Wingdings" \\s 18}{\fldrslt}}})", "Wingdings"},
      {R"({\field{\*\fldinst SYMBOL 97 \\f "Symbol"}}{\field{\*\fldinst SYMBOL 1 \\f "Webdings"}})",
       "Symbol"},
      {R"({\field{\*\fldinst SYMBOL 74 \\f "Wingdings 2" \\s 18}})", "Wingdings 2"},
      {R"({\field{\*\fldinst SYMBOL 74 \\f Wingdings}})", ""},
      {R"({\field{\*\fldinst SYMBOL 74 \\f "Wingdings}})", ""},
      {R"({\field{\*\fldinst SYMBOL 74 \\s 18 "Wingdings"}})", ""},
      {R"({\rtf1 \f1 "Wingdings" plain})", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SymbolFontFromRichText(c.rtf), c.font) << c.rtf;
}

TEST_F(PlaceholdersTest, SymbolCharactersGetTheirSymbolFont) {
  auto box = Box(*deck_->Slides()(1), "A\u00e9\uF04A\u20AC\uF04B");
  auto range = box->TextFrame()->TextRange();
  range.Characters(3).ModifyFont([](ppt::Font& f) { f.Name = "Wingdings"; });
  range.Characters(5).ModifyFont([](ppt::Font& f) { f.Name = "Wingdings 3"; });

  // Puts a known text on the clipboard. Examining a character copies it, so finding this text
  // unchanged afterwards proves that no character of the Latin sample was copied.
  Box(*deck_->Slides()(1), "plain")->TextFrame()->TextRange().Copy();
  auto plain = Box(*deck_->Slides()(1), "Plain Latin \u00e9t\u00e9");
  FixSymbolFonts(plain->TextFrame()->TextRange());
  EXPECT_EQ(app_->Clipboard().RichText(), "{\\rtf1\\ansi\\deff0 plain}")
      << "characters of the code page are not examined";

  // Of the five characters only the third and fifth lie in the private use area at U+F04A and
  // U+F04B; the accented letter and the euro sign must stay in Arial.
  FixSymbolFonts(range);
  const char* fonts[] = {"Arial", "Arial", "Wingdings", "Arial", "Wingdings 3"};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(range.Characters(i).Font().Name, fonts[i - 1]) << i;
  EXPECT_EQ(GetSymbolFontName(*app_), "Wingdings 3")
      << "the clipboard keeps the last character examined";

  // When copying fails, the font cannot be learned, so the character keeps the one it had and the
  // caller sees no error.
  app_->Faults().Fail("TextRange.Copy");
  auto failing = Box(*deck_->Slides()(1), "\uF04A");
  EXPECT_NO_THROW(FixSymbolFonts(failing->TextFrame()->TextRange()));
  EXPECT_EQ(failing->TextFrame()->TextRange().Font().Name, "Arial");
}

}  // namespace
}  // namespace tsy
