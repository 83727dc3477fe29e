// The numeric rules the system's formats rely on.
//
// Whole-number conversions round half to even (CInt, CLng); Int floors; Fix
// truncates; Val reads the leading number of a text; number-to-text always
// uses "." as the decimal point whatever the locale. Conversions saturate at
// the target type's limits instead of raising an overflow (NaN gives 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plx {

// Round half to even ("banker's rounding"): 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -1.5 -> -2.
double RoundHalfEven(double value);
std::int32_t CInt(double value);   // wide: 32-bit, not 16-bit
std::int32_t CLng(double value);
std::int64_t CLngLong(double value);

// Int: largest whole number <= value (Int(-1.5) = -2). Fix: toward zero (Fix(-1.5) = -1).
double Int(double value);
double Fix(double value);

// Val: the leading number of a text. Blanks, TABs and line feeds are skipped
// everywhere ("1 2 3" gives 123); reading stops at the first character that
// cannot continue a number; "" or no number gives 0. Understands a sign,
// digits, one ".", an exponent "E"/"D" with optional sign, and the prefixes
// "&H" (hexadecimal) and "&O" (octal): those give a 16-bit signed value when the
// digits fit in 16 bits ("&HFFFF" = -1), else a 32-bit signed one.
double Val(std::string_view text);

// Number to text as CStr prints it: up to 15 significant digits for double
// (7 for single), no trailing zeros, no leading "0" dropped ("0.5"),
// scientific form "1E+15" / "1E-05" outside 1E-4 <= |x| < 1E15 (1E7 for single).
// Always "." as the decimal point. -0 prints "0".
std::string NumberToText(double value);
std::string SingleToText(float value);
// Str: as NumberToText, with a leading blank for values >= 0 (Str(5) = " 5").
std::string Str(double value);
// Whole numbers.
std::string IntToText(std::int64_t value);

// Single precision: round a double to the nearest float and back, for
// routines whose arithmetic is single precision.
inline float ToSingle(double value) { return static_cast<float>(value); }
inline double Single(double value) { return static_cast<double>(static_cast<float>(value)); }

// ---- Stored booleans --------------------------------------------------------

enum class BoolStyle {
  MinusOneZero,  // "-1" / "0"
  LowerWord,     // "true" / "false"
  TitleWord,     // "True" / "False"
};
std::string BoolToText(bool value, BoolStyle style);
// Reads "-1"/"0" (any number: non-zero is true), and "true"/"false" in any
// letter case, blanks around ignored. Anything else: nullopt.
std::optional<bool> ParseBool(std::string_view text);
// As ParseBool, with a fallback for text that is not a boolean.
bool ParseBoolOr(std::string_view text, bool fallback);

}  // namespace plx
