// One colour scheme in memory (ColorSchemeValues: the name and the 37 colour
// and flag values), read from a scheme text by the text scanners, the text
// the player shell is given (the preview text), and naming a text
// (InsertSchemeName).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/templates/color_scheme_fields.h"

namespace authoring {

// The 38 fields in preview order (engine/templates/color_scheme_fields.h):
// schemename first, htmlBgColor last.
inline constexpr const auto& kColorSchemeFields = tsy::templates::kColorSchemePreviewOrder;

// The three on/off switches among the fields.
bool IsColorSchemeFlag(std::string_view field);

struct ColorSchemeValues {
  std::array<std::string, kColorSchemeFields.size()> values;

  // The field's value; the empty string for a name that is no field.
  const std::string& Get(std::string_view field) const;
  // False (nothing changed) for a name that is no field.
  bool Set(std::string_view field, std::string value);
};

// The field's position in kColorSchemeFields, or nullopt.
std::optional<std::size_t> ColorSchemeFieldIndex(std::string_view field);

// Reads the 38 fields, each exactly as the scanner finds it (the later of
// two elements wins; a missing element is empty). A value holding "<" or
// "&" would reach the player's template as markup: it reads empty, traced.
ColorSchemeValues ReadColorScheme(std::string_view text);

// The text the editors hand the player shell: "<colorscheme>", enabled
// always "true", the fields one per line (the first group tab-indented),
// "</colorscheme>", every line ended by CR LF. Values are copied verbatim.
std::string ColorSchemePreviewText(const ColorSchemeValues& values);

// The text with the name between the first "<schemename>" and the first
// "</schemename>" after it; a text without that element gets one after its
// opening "<colorscheme...>" tag (at its start when it has none).
std::string InsertSchemeName(std::string_view name, std::string_view text);

// A panel's value: "0x" and six lower-case hexadecimal digits for a colour,
// "true" or "false" for a flag.
bool IsValidColorSchemeValue(std::string_view field, std::string_view value);

}  // namespace authoring
