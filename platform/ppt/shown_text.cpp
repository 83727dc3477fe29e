/*
 * Maps characters one to one to the capitals a font's Caps setting shows. Shown and ShownText both
 * go through CapitalOf, so the character drawn and the string agree, and the string keeps its
 * length.
 */
#include "platform/ppt/shown_text.h"

namespace ppt {

char16_t CapitalOf(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
  if (c < 0xB5) return c;
  if (c == 0xB5) return 0x39C;  // micro sign
  // 0xF7 is the division sign, which sits among the lower-case letters and has no capital.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  // Latin Extended-A: pairs, capital first, with the odd run 0x139-0x148 and 0x179-0x17E.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
    return (c & 1) ? static_cast<char16_t>(c - 1) : c;
  // Here the capital is the odd code: 0x13A gives 0x139, and 0x139 stays.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
    return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c == 0x17F) return u'S';
  // Greek: final sigma, the accented vowels, the plain lower case.
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
  if (c >= 0x3B1 && c <= 0x3CB) return static_cast<char16_t>(c - 0x20);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 0x3F);
  // Cyrillic.
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

ShownCharacter Shown(const Font& f, char16_t c) {
  if (f.Caps != msoAllCaps && f.Caps != msoSmallCaps) return {c, f.Size};
  const char16_t capital = CapitalOf(c);
  // Only a letter that changed shrinks: at 20 points "a" becomes "A" at 16, while "A" or "1" stays
  // at 20.
  if (f.Caps == msoSmallCaps && capital != c) return {capital, f.Size * kSmallCapsScale};
  return {capital, f.Size};
}

std::u16string ShownText(const Font& f, std::u16string_view text) {
  std::u16string shown(text);
  if (f.Caps == msoAllCaps || f.Caps == msoSmallCaps)
    for (char16_t& c : shown) c = CapitalOf(c);
  return shown;
}

bool PlacedOneByOne(const Font& f) { return f.Spacing != 0 || f.Caps == msoSmallCaps; }

}  // namespace ppt
