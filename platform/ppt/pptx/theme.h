// Themes and colours: a theme's colours, fonts and format scheme, the colour
// map a page reads scheme names through, the colour modifiers, and the
// eight-slot colour scheme the model keeps for each page.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ppt/ppt.h"

namespace pptx {

struct Theme {
  std::string name;
  std::string part;                            // the theme part: its pictures' relationships
  std::map<std::string, std::int32_t> colors;  // dk1 … folHlink
  std::string major_font = "Arial", minor_font = "Arial";
  std::shared_ptr<pugi::xml_document> doc;
};

// How a page reads colours: its theme, the colour map (bg1 -> lt1 …; the
// master's with the page's override) and, inside a theme style a shape or
// background refers to, the reference's own colour that "phClr" stands for.
struct ColorContext {
  const Theme* theme = nullptr;
  std::map<std::string, std::string> map;
  std::optional<ppt::ColorFormat> placeholder;
};

// The theme colour a scheme name (bg1, tx2, accent1, dk1 …) stands for on
// the page: bg1/tx1/bg2/tx2 and any mapped name go through the colour map.
std::string ThemeColorName(const ColorContext& cc, std::string_view name);

// The colour of a theme colour name; black when the theme lacks it.
std::int32_t ThemeColor(const ColorContext& cc, std::string_view name);

// The colour after the element's modifiers (lumMod, lumOff, tint, shade,
// satMod, satOff, hueMod, hueOff, comp, inv, gray, alpha, alphaMod,
// alphaOff …) in the file's order. *alpha (0…1) is multiplied by the alpha
// ones when given; *changed tells whether the colour itself moved.
std::int32_t ModifiedColor(const pugi::xml_node& el, std::int32_t rgb, double* alpha,
                           bool* changed);

// The slot (1…8: background, text, shadow, title, fill, accent, hyperlink,
// followed hyperlink) of the page's colour scheme that shows a scheme name:
// a slot's own name (bg1, tx1, …), else the slot the colour map gives the
// same theme colour (lt1 is the background where bg1 maps to lt1, the text
// where the map is the other way round); ppNotSchemeColor when no slot
// shows it (accent3, or dk2 where no slot maps to it).
int SchemeSlotOf(const ColorContext& cc, std::string_view name);

// The page's eight scheme colours (background, text, shadow, title, fill,
// accent, hyperlink, followed hyperlink) through its colour map.
ppt::ColorScheme SchemeOf(const ColorContext& cc);

// The fill of a theme's fill style a reference's idx names: 1… the fill
// style list, 1001… the background fill style list; null for 0 or an index
// past the list.
pugi::xml_node ThemeFillStyle(const Theme& theme, int idx);
// The outline (a:ln) of a theme's line style; null past the list.
pugi::xml_node ThemeLineStyle(const Theme& theme, int idx);

}  // namespace pptx
