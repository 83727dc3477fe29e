// Colour-scheme helpers: the built-in scheme names, a scheme's colour value
// as a window colour, and whether two schemes set the same colours.
#pragma once

#include <cstdint>
#include <string_view>

namespace authoring {

// True when the name, lower-cased (no trimming), is one of the built-in
// schemes (cPresets' list).
bool IsMasterColorScheme(std::string_view name);
// "0xRRGGBB" as red + 256 green + 65536 blue; 0 for a text that can't be read.
std::int32_t HexToRGB(std::string_view value);
// Every one of the 37 colour elements has the same text in both schemes.
bool ColorSchemesMatch(std::string_view schemeA, std::string_view schemeB);

}  // namespace authoring
