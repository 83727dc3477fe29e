/*
 * Turns a paragraph's number into the text its bullet shows, and converts between style codes and
 * the type names files use. One table serves all three jobs, and a row's position in it is its
 * style code, so rows must not be reordered. Unknown names and codes fall back to Arabic numbers
 * instead of failing.
 */
#include "platform/ppt/numbering.h"

#include <algorithm>
#include <array>

namespace ppt {

namespace {

enum class Kind { kLetterLower, kLetterUpper, kArabic, kRomanLower, kRomanUpper };

struct Style {
  std::string_view fileType;
  Kind kind;
  std::string_view before, after;
};

// Indexed by style code.
constexpr std::array<Style, 16> kStyles = {{
    {"alphaLcPeriod", Kind::kLetterLower, "", "."},
    {"alphaUcPeriod", Kind::kLetterUpper, "", "."},
    {"arabicParenR", Kind::kArabic, "", ")"},
    {"arabicPeriod", Kind::kArabic, "", "."},
    {"romanLcParenBoth", Kind::kRomanLower, "(", ")"},
    {"romanLcParenR", Kind::kRomanLower, "", ")"},
    {"romanLcPeriod", Kind::kRomanLower, "", "."},
    {"romanUcPeriod", Kind::kRomanUpper, "", "."},
    {"alphaLcParenBoth", Kind::kLetterLower, "(", ")"},
    {"alphaLcParenR", Kind::kLetterLower, "", ")"},
    {"alphaUcParenBoth", Kind::kLetterUpper, "(", ")"},
    {"alphaUcParenR", Kind::kLetterUpper, "", ")"},
    {"arabicParenBoth", Kind::kArabic, "(", ")"},
    {"arabicPlain", Kind::kArabic, "", ""},
    {"romanUcParenBoth", Kind::kRomanUpper, "(", ")"},
    {"romanUcParenR", Kind::kRomanUpper, "", ")"},
}};

// 1 a, 26 z, 27 aa, 52 zz, 53 aaa.
std::string Letters(long n, char first) {
  // Needs n of at least 1, which BulletNumberText ensures: 27 gives 26 / 26 + 1 = 2 repeats of
  // letter 26 % 26 = 0, "aa".
  const long repeat = (n - 1) / 26 + 1;
  // The cap keeps a huge number from building a huge string.
  return std::string(static_cast<std::size_t>(std::min(repeat, 1000L)),
                     static_cast<char>(first + (n - 1) % 26));
}

}  // namespace

int NumberingStyleOf(std::string_view fileType) {
  for (std::size_t i = 0; i < kStyles.size(); ++i)
    if (kStyles[i].fileType == fileType) return static_cast<int>(i);
  return ppBulletArabicPeriod;
}

std::string NumberingTypeOf(int style) {
  if (style < 0 || style >= static_cast<int>(kStyles.size())) return "arabicPeriod";
  return std::string(kStyles[static_cast<std::size_t>(style)].fileType);
}

// Takes the largest part that still fits, so the descending order matters: 1994 gives M, CM, XC,
// IV. Below 1 the result is empty.
std::string RomanNumeral(long n) {
  static constexpr std::pair<int, const char*> kParts[] = {
      {1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
      {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
  std::string out;
  for (auto [value, text] : kParts)
    for (; n >= value; n -= value) out += text;
  return out;
}

// Codes past the table that still carry a period after the number.
constexpr int kArabicPeriodLate = 29;

std::string BulletNumberText(int style, long n) {
  // Tested before the range check, which would return the number without its period.
  if (style == kArabicPeriodLate) return std::to_string(n) + ".";
  if (style < 0 || style >= static_cast<int>(kStyles.size())) return std::to_string(n);
  const Style& s = kStyles[static_cast<std::size_t>(style)];
  // Letters and Roman numerals have no zero or negatives, so these show as bare digits: style 4
  // gives "0", while Arabic style 12 gives "(0)".
  if (n < 1 && s.kind != Kind::kArabic) return std::to_string(n);
  std::string body;
  switch (s.kind) {
    case Kind::kLetterLower: body = Letters(n, 'a'); break;
    case Kind::kLetterUpper: body = Letters(n, 'A'); break;
    case Kind::kArabic: body = std::to_string(n); break;
    case Kind::kRomanUpper: body = RomanNumeral(n); break;
    case Kind::kRomanLower:
      body = RomanNumeral(n);
      // Shifts capitals to small letters: style 4 with 4 goes from "IV" to "iv", shown as "(iv)".
      std::transform(body.begin(), body.end(), body.begin(), [](char c) { return c - 'A' + 'a'; });
      break;
  }
  return std::string(s.before) + body + std::string(s.after);
}

}  // namespace ppt
