/*
 * Looks up built-in scheme names, turns a scheme's colour text into a window colour number, and
 * compares two schemes field by field. The functions share no state; the colour conversion reads
 * its three channels through one helper whose -1 marks an unreadable pair.
 */
#include "authoring/templatemodel/color_schemes.h"

#include <array>
#include <string>

#include "engine/templates/color_scheme_fields.h"
#include "engine/templates/presets.h"
#include "engine/templates/scan.h"
#include "platform/base/text.h"

namespace authoring {

namespace {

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
  // The offsets skip the two characters of "0x". "0x3060C0" gives 48, 96 and 192, so the result is
  // 48 + 24576 + 12582912 = 12607536. Black also yields 0, so a caller can't tell it from
  // unreadable text.
  const int r = HexPair(value, 2), g = HexPair(value, 4), b = HexPair(value, 6);
  if (r < 0 || g < 0 || b < 0) return 0;
  return r + 256 * g + 65536 * b;
}

bool ColorSchemesMatch(std::string_view schemeA, std::string_view schemeB) {
  // Every field but the name.
  for (const tsy::templates::ColorSchemeField& f : tsy::templates::kColorSchemeFieldTable) {
    if (f.kind == tsy::templates::FieldKind::kName) continue;
    if (tsy::templates::ValueOf(f.name, schemeA) != tsy::templates::ValueOf(f.name, schemeB))
      return false;
  }
  return true;
}

}  // namespace authoring
