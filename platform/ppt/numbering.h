// Numbered bullets: the program's numbering style codes, the file format's
// names for them, and the one routine that writes a number in a style.
#pragma once

#include <string>
#include <string_view>

namespace ppt {

// The program's numbering style codes (BulletFormat::Style).
enum PpNumberedBulletStyle : int {
  ppBulletAlphaLCPeriod = 0,
  ppBulletAlphaUCPeriod = 1,
  ppBulletArabicParenRight = 2,
  ppBulletArabicPeriod = 3,
  ppBulletRomanLCParenBoth = 4,
  ppBulletRomanLCParenRight = 5,
  ppBulletRomanLCPeriod = 6,
  ppBulletRomanUCPeriod = 7,
  ppBulletAlphaLCParenBoth = 8,
  ppBulletAlphaLCParenRight = 9,
  ppBulletAlphaUCParenBoth = 10,
  ppBulletAlphaUCParenRight = 11,
  ppBulletArabicParenBoth = 12,
  ppBulletArabicPlain = 13,
  ppBulletRomanUCParenBoth = 14,
  ppBulletRomanUCParenRight = 15,
};

// The style code of a file's numbering type ("arabicPeriod", "alphaLcParenR",
// …); arabic with a period for a name not known.
int NumberingStyleOf(std::string_view fileType);
// The file's numbering type of a style code ("arabicPeriod" for a code
// without one).
std::string NumberingTypeOf(int style);

// Upper-case Roman numeral; "" for 0 and below.
std::string RomanNumeral(long n);

// The visible text of number n in the style: letters (a … z, then aa … zz,
// aaa …), Roman numerals or digits with their brackets and period; a style
// without a table entry, and a letter or Roman style for n below 1, write the
// plain number.
std::string BulletNumberText(int style, long n);

}  // namespace ppt
