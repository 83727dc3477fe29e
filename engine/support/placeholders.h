// Field shapes (notes body, slide number, date, footer), autoshape names and
// the repair of characters typed in symbol fonts.
//
// The finders look at a slide, master or notes page of the presentation model
// and return the shape, or null when there is none or the page cannot be
// read. Field texts are "‹#›", "‹date/time›" and "‹footer›" (U+2039, U+203A);
// on version 8 ("8.0") of the presentation program the slide-number and date
// finders look for a "*" in their placeholder instead.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ppt {
class Application;
class Shape;
class Slide;
class SlideBase;
class TextRange;
}  // namespace ppt

namespace tsy {

// The first placeholder of that type (ppPlaceholderBody for the notes text) on
// the slide's notes page.
std::shared_ptr<ppt::Shape> GetNotesPlaceholder(ppt::Slide& slide, int placeholder_type);

// The first shape whose text holds the slide-number field (version 8: the
// slide-number placeholder whose text holds "*").
std::shared_ptr<ppt::Shape> GetSlideNumberShape(ppt::SlideBase& page);

// The first shape whose text holds the date field (version 8: the date
// placeholder whose text holds "*"), else the first date placeholder.
std::shared_ptr<ppt::Shape> GetDateShape(ppt::SlideBase& page);

// The first shape whose text holds the footer field together with the
// author's own words, or any such shape when the page's footer text is set;
// else the first footer placeholder.
std::shared_ptr<ppt::Shape> GetFooterShape(ppt::SlideBase& page);

// The fixed English name of the shape's autoshape type ("Rectangle", "4 point
// Star", "Line Callout1", …): "None" for a shape that is no autoshape, "Mixed"
// for -2, "Not an AutoShape" outside 1…138. Errors of the shape reach the caller.
std::string GetAutoShapeTypeName(ppt::Shape& shape);

// The font of the first SYMBOL field in rich text ("fldinst SYMBOL", then the
// switch "\\f" and the name in double quotes); "" when there is none.
std::string SymbolFontFromRichText(std::string_view rich_text);

// The symbol font of the text on the application's clipboard, read from its
// rich-text flavour; "" when there is none.
std::string GetSymbolFontName(ppt::Application& app);

// Gives every character of the range whose code-page code differs from its
// Unicode code the symbol font the clipboard's rich text names for it: the
// character is copied to the clipboard (which keeps the last one) and asked.
// Characters that fail or name no font keep theirs.
void FixSymbolFonts(const ppt::TextRange& range);

}  // namespace tsy
