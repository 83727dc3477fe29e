#include "authoring/templatemodel/color_schemes.h"

#include <array>
#include <string>

#include "engine/templates/presets.h"
#include "engine/templates/scan.h"
#include "platform/base/text.h"

namespace authoring {

namespace {

constexpr std::array<std::string_view, 37> kColorElements = {"backgroundColor1",
                                                             "backgroundColor1accent",
                                                             "backgroundColorMaster",
                                                             "buttonFaceColor",
                                                             "buttonTextColor",
                                                             "gradColor1a",
                                                             "gradColor1b",
                                                             "gradColor2a",
                                                             "gradColor2b",
                                                             "gradColor3a",
                                                             "gradColor3b",
                                                             "outlineEnableShade",
                                                             "outlineHighlightColor",
                                                             "outlineRolloverColor",
                                                             "scrollbarArrowColor",
                                                             "scrollbarBackgroundColor",
                                                             "scrollbarColor1",
                                                             "seekbarBackgroundColor",
                                                             "seekbarBarColor",
                                                             "seekbarTextColor",
                                                             "sidebarEnableShade",
                                                             "slideEnableShadow",
                                                             "tabActiveColor1",
                                                             "tabActiveColor2",
                                                             "tabLineColor",
                                                             "tabRolloverColor",
                                                             "tabTextColor",
                                                             "textColor1",
                                                             "waitforuserHighlightColor",
                                                             "ttBgColor",
                                                             "ttBorderColor",
                                                             "ttTextColor",
                                                             "htmlBgColor",
                                                             "outlineTouchColor",
                                                             "outlineSeperatorColor",
                                                             "outlineIconColor",
                                                             "buttonRolloverColor"};

// A pair of hexadecimal digits (or one, cut short by the end); -1 when
// empty or not hexadecimal.
int HexPair(std::string_view value, std::size_t from) {
  if (from >= value.size()) return -1;
  const std::string_view pair = value.substr(from, 2);
  int n = 0;
  for (const char c : pair) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return -1;
    n = n * 16 + d;
  }
  return n;
}

}  // namespace

bool IsMasterColorScheme(std::string_view name) {
  const std::string lower = plx::ToLowerAscii(name);
  for (const tsy::cPresets::Entry& e : tsy::cPresets::Schemes()) {
    if (lower == plx::ToLowerAscii(e.listEntry)) return true;
  }
  return false;
}

std::int32_t HexToRGB(std::string_view value) {
  const int r = HexPair(value, 2), g = HexPair(value, 4), b = HexPair(value, 6);
  if (r < 0 || g < 0 || b < 0) return 0;
  return r + 256 * g + 65536 * b;
}

bool ColorSchemesMatch(std::string_view schemeA, std::string_view schemeB) {
  for (const std::string_view element : kColorElements) {
    if (tsy::templates::ValueOf(element, schemeA) != tsy::templates::ValueOf(element, schemeB))
      return false;
  }
  return true;
}

}  // namespace authoring
