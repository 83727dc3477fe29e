/*
 * Searches slide, master and notes pages for field and placeholder shapes, names autoshapes from a
 * fixed table, and gives symbol characters their font with the help of the clipboard. The page
 * finders hand a test to one shared walk over the shapes, which also traces read failures and
 * turns them into null; the date and footer finders then fall back to a search by placeholder
 * type. The font repair takes one character at a time: it copies the character, reads the
 * clipboard's rich text and parses the font name out of it, so the copy has to come before the
 * read. Nothing is kept between calls, but the clipboard's content is overwritten.
 */
#include "engine/support/placeholders.h"

#include <array>
#include <functional>

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/ppt.h"

namespace tsy {
namespace {

// The finders compare these byte for byte with the shape's text, so both must be in the same
// encoding, UTF-8.
constexpr std::string_view kSlideNumberField = "\u2039#\u203A";
constexpr std::string_view kDateField = "\u2039date/time\u203A";
constexpr std::string_view kFooterField = "\u2039footer\u203A";
// What the version-8 program shows in its slide-number and date placeholders.
constexpr std::string_view kLegacyField = "*";

// Names by autoshape type 1…138, exactly as callers expect them (spaced and
// run-together forms mixed). Callers find callouts by the word "callout".
constexpr std::array<std::string_view, 138> kAutoShapeNames = {
    "Rectangle", "Parallelogram", "Trapezoid", "Diamond", "RoundedRectangle", "Octagon",
    "Isosceles Triangle", "RightTriangle", "Oval", "Hexagon",
    // 11
    "Cross", "RegularPentagon", "Can", "Cube", "Bevel", "Folded Corner", "SmileyFace", "Donut",
    "NoSymbol", "Block Arc",
    // 21
    "Heart", "Lightning Bolt", "Sun", "Moon", "Arc", "Double Bracket", "Double Brace", "Plaque",
    "Left Bracket", "RightBracket",
    // 31
    "Left Brace", "RightBrace", "RightArrow", "Left Arrow", "UpArrow", "Down Arrow",
    "Left Right Arrow", "UpDownArrow", "QuadArrow", "Left Right Up Arrow",
    // 41
    "Bent Arrow", "UTurnArrow", "Left Up Arrow", "Bent Up Arrow", "Curved Right Arrow",
    "Curved Left Arrow", "Curved Up Arrow", "Curved Down Arrow", "StripedRightArrow",
    "NotchedRightArrow",
    // 51
    "Pentagon", "Chevron", "RightArrowCallout", "Left Arrow Callout", "UpArrowCallout",
    "Down Arrow Callout", "Left Right Arrow Callout", "UpDownArrowCallout", "QuadArrowCallout",
    "Circular Arrow",
    // 61
    "Flowchart Process", "Flowchart Alternate Process", "Flowchart Decision", "Flowchart Data",
    "Flowchart Predefined Process", "Flowchart Internal Storage", "Flowchart Document",
    "Flowchart Multidocument", "Flowchart Terminator", "Flowchart Preparation",
    // 71
    "Flowchart Manual Input", "Flowchart Manual Operation", "Flowchart Connector",
    "Flowchart Offpage Connector", "Flowchart Card", "Flowchart Punched Tape",
    "Flowchart Summing Junction", "Flowchart Or", "Flowchart Collate", "Flowchart Sort",
    // 81
    "Flowchart Extract", "Flowchart Merge", "Flowchart Stored Data", "Flowchart Delay",
    "Flowchart Sequential Access Storage", "Flowchart Magnetic Disk",
    "Flowchart Direct Access Storage", "Flowchart Display", "Explosion1", "Explosion2",
    // 91
    "4 point Star", "5 point Star", "8 point Star", "16 point Star", "24 point Star",
    "32 point Star", "UpRibbon", "Down Ribbon", "Curved Up Ribbon", "Curved Down Ribbon",
    // 101
    "VerticalScroll", "Horizontal Scroll", "ShapeWave", "Double Wave", "RectangularCallout",
    "RoundedRectangularCallout", "OvalCallout", "Cloud Callout", "Line Callout1", "Line Callout2",
    // 111
    "Line Callout3", "LineCallout4", "Line Callout1 Accent Bar", "Line Callout2 Accent Bar",
    "Line Callout3 Accent Bar", "LineCallout4AccentBar", "Line Callout1 No Border",
    "Line Callout2 No Border", "LineCallout3NoBorder", "LineCallout4NoBorder",
    // 121
    "Line Callout1 Border and Accent Bar", "Line Callout2 Border and Accent Bar",
    "Line Callout3 Border and Accent Bar", "LineCallout4BorderandAccentBar", "Action Button Custom",
    "Action Button Home", "Action Button Help", "Action Button Information",
    "Action Button Back or Previous", "Action Button Forward or Next",
    // 131
    "Action Button Beginning", "Action Button End", "Action Button Return",
    "Shape Action Button Document", "Action Button Sound", "Action Button Movie", "Balloon",
    "NotPrimitive"};

// A page without a parent, or a presentation without an application, counts as not legacy. The
// comparison is exact: "8.0" matches, "9.0" does not.
bool IsLegacyVersion(const ppt::SlideBase& page) {
  const ppt::Presentation* p = page.Parent();
  const ppt::Application* app = p ? p->Parent() : nullptr;
  return app != nullptr && plx::Val(app->Version()) == 8;
}

// The shape's text when it has a text frame holding text, else "".
std::string TextOf(ppt::Shape& shape) {
  // The frame is asked for only once the shape says it has one, so a picture or a line yields ""
  // instead of an error.
  if (!shape.HasTextFrame()) return {};
  auto frame = shape.TextFrame();
  return frame->HasText() ? frame->TextRange().Text() : std::string();
}

// The shape type is tested first, so the placeholder format is read only from real placeholders.
bool IsPlaceholderOfType(ppt::Shape& shape, int type) {
  return shape.Type() == ppt::msoPlaceholder && shape.PlaceholderFormat().Type == type;
}

using ShapeTest = std::function<bool(ppt::Shape&)>;

// The first shape of the page that passes the test; null when none does or
// the page cannot be read.
std::shared_ptr<ppt::Shape> FirstShape(ppt::SlideBase& page, const ShapeTest& test,
                                       const char* routine) {
  // The try surrounds the whole walk, so a shape that throws ends the search with null; it is not
  // skipped. Callers with a second search still run that one afterwards.
  try {
    auto& shapes = page.Shapes();
    // Shape positions in the model start at 1, hence the inclusive upper bound.
    for (int i = 1; i <= shapes.Count(); ++i) {
      auto shape = shapes.Item(i);
      if (test(*shape)) return shape;
    }
  } catch (const std::exception& e) {
    plx::Trace(routine, e.what());
  }
  return nullptr;
}

// The first shape showing a field: its text holds the field, or on version 8
// it is the field's placeholder and its text holds "*".
std::shared_ptr<ppt::Shape> FieldShape(ppt::SlideBase& page, std::string_view field,
                                       int legacy_placeholder, const char* routine) {
  // If the version cannot be read this stays false, and the search goes by the field text.
  bool legacy = false;
  try {
    legacy = IsLegacyVersion(page);
  } catch (...) {
  }
  return FirstShape(
      page,
      [&](ppt::Shape& shape) {
        const std::string text = TextOf(shape);
        // A "*" may stand in any ordinary text, so on version 8 it counts only inside the
        // placeholder of the wanted type. The field texts are distinctive enough to be accepted in
        // any shape.
        if (legacy)
          return text.find(kLegacyField) != std::string::npos &&
                 IsPlaceholderOfType(shape, legacy_placeholder);
        return text.find(field) != std::string::npos;
      },
      routine);
}

std::shared_ptr<ppt::Shape> PlaceholderShape(ppt::SlideBase& page, int type, const char* routine) {
  return FirstShape(
      page, [&](ppt::Shape& shape) { return IsPlaceholderOfType(shape, type); }, routine);
}

}  // namespace

std::shared_ptr<ppt::Shape> GetNotesPlaceholder(ppt::Slide& slide, int placeholder_type) {
  try {
    // The notes page's own placeholder list is walked, so plain shapes on that page are not looked
    // at. When two placeholders have the type, the earlier one is returned.
    for (const auto& shape : slide.NotesPage()->Shapes().Placeholders())
      if (shape->PlaceholderFormat().Type == placeholder_type) return shape;
  } catch (const std::exception& e) {
    plx::Trace("GetNotesPlaceholder: ", e.what());
  }
  return nullptr;
}

std::shared_ptr<ppt::Shape> GetSlideNumberShape(ppt::SlideBase& page) {
  return FieldShape(page, kSlideNumberField, ppt::ppPlaceholderSlideNumber,
                    "GetSlideNumberShape: ");
}

std::shared_ptr<ppt::Shape> GetDateShape(ppt::SlideBase& page) {
  // The field search goes first, so a shape that shows the date field wins over an earlier date
  // placeholder without it. The fallback serves a date placeholder holding a typed, fixed date,
  // which has no field in its text.
  if (auto shape = FieldShape(page, kDateField, ppt::ppPlaceholderDate, "GetDateShape: "))
    return shape;
  return PlaceholderShape(page, ppt::ppPlaceholderDate, "GetDateShape: ");
}

std::shared_ptr<ppt::Shape> GetFooterShape(ppt::SlideBase& page) {
  // Stays false when the footer settings cannot be read, which makes the test below the strict
  // one.
  bool footer_text_set = false;
  try {
    footer_text_set = !page.HeadersFooters().Footer.Text.empty();
  } catch (...) {
  }
  auto shape = FirstShape(
      page,
      [&](ppt::Shape& s) {
        const std::string text = TextOf(s);
        // With no footer text set, a shape holding just "‹footer›" is passed over, while "Page
        // ‹footer›" is accepted. Once the page has a footer text, both are accepted.
        return text.find(kFooterField) != std::string::npos &&
               (text != kFooterField || footer_text_set);
      },
      "GetFooterShape: ");
  return shape ? shape : PlaceholderShape(page, ppt::ppPlaceholderFooter, "GetFooterShape: ");
}

std::string GetAutoShapeTypeName(ppt::Shape& shape) {
  // This comes before the autoshape type is read, so that member is asked only of autoshapes.
  if (shape.Type() != ppt::msoAutoShape) return "None";
  const int type = shape.AutoShapeType();
  // Must precede the range check, which would otherwise report the mixed value -2 as "Not an
  // AutoShape".
  if (type == ppt::msoShapeMixed) return "Mixed";
  if (type < 1 || type > static_cast<int>(kAutoShapeNames.size())) return "Not an AutoShape";
  // Types count from 1 and the array from 0: type 1 gives entry 0, "Rectangle", and type 138 gives
  // entry 137, "NotPrimitive". A name added or removed in the middle of the table would shift all
  // names after it.
  return std::string(kAutoShapeNames[static_cast<std::size_t>(type - 1)]);
}

// Each search starts behind the previous hit, so the switch and the quotes are taken from the text
// after the field word. In a text such as fldinst SYMBOL 183 \\f "Wingdings" the result is
// Wingdings. If any of the marks is not found, the result is "".
std::string SymbolFontFromRichText(std::string_view rich_text) {
  constexpr std::string_view kField = "fldinst SYMBOL";
  // In the searched text this is two backslashes and an f; the literal doubles each backslash.
  constexpr std::string_view kFontSwitch = "\\\\f";
  std::size_t at = rich_text.find(kField);
  if (at == std::string_view::npos) return {};
  at = rich_text.find(kFontSwitch, at + kField.size());
  if (at == std::string_view::npos) return {};
  const std::size_t open = rich_text.find('"', at + kFontSwitch.size());
  if (open == std::string_view::npos) return {};
  const std::size_t close = rich_text.find('"', open + 1);
  if (close == std::string_view::npos) return {};
  // The length leaves out both quotes: with open at 10 and close at 20, the 9 characters from 11
  // to 19 are returned.
  return std::string(rich_text.substr(open + 1, close - open - 1));
}

std::string GetSymbolFontName(ppt::Application& app) {
  // A clipboard without rich text is parsed as an empty text, which gives "" just like rich text
  // without a SYMBOL field.
  return SymbolFontFromRichText(app.Clipboard().RichText().value_or(""));
}

void FixSymbolFonts(const ppt::TextRange& range) {
  // The application, and through it the clipboard, is reached by way of the frame, so a range
  // without a frame or an application is left unchanged.
  if (!range.frame()) return;
  ppt::Application* app = range.frame()->ctx().app;
  if (app == nullptr) return;
  int count = 0;
  try {
    count = range.CountCharacters();
  } catch (...) {
    return;
  }
  for (int i = 1; i <= count; ++i) {
    // The try sits inside the loop, so a character that fails is traced and the next ones are
    // still handled.
    try {
      ppt::TextRange character = range.Characters(i);
      const std::u16string unit = plx::Utf8ToUtf16(character.Text());
      // "A" is 65 in both codes and is skipped, which spares a clipboard round trip for plain
      // text. A character outside the basic plane takes two UTF-16 units, fails the size test and
      // so goes on to the clipboard.
      if (unit.size() == 1 && plx::AnsiCodeOf(unit[0]) == static_cast<int>(unit[0])) continue;
      // The copy must stand directly before the font lookup, which reads whatever the clipboard
      // holds at that moment.
      character.Copy();
      const std::string font = GetSymbolFontName(*app);
      if (!font.empty()) character.ModifyFont([&](ppt::Font& f) { f.Name = font; });
    } catch (const std::exception& e) {
      plx::Trace("FixSymbolFonts: ", e.what());
    }
  }
}

}  // namespace tsy
