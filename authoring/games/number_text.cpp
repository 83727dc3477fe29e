/*
 * Turns typed text into a plain decimal number that is bounded and fits its box. CleanNumberText
 * parses and limits the value, PlainDecimal writes it without an exponent, and Fixed then retries
 * with fewer and fewer decimals while the text is too long.
 */
#include "authoring/games/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/base/numbers.h"

namespace authoring::games {

namespace {

// Zeros go only after a point: "2.500" gives "2.5" and "3.000" gives "3", but "100" stays.
std::string StripZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string Fixed(double value, int decimals) {
  // The largest double has 309 digits before the point, so the buffer must be this wide.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals < 0 ? 0 : decimals, value);
  return StripZeros(buffer);
}

}  // namespace

std::string PlainDecimal(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0) return "0";
  const std::string text = plx::NumberToText(value);
  if (text.find('E') == std::string::npos) return text;
  // 15 significant digits, then in fixed form.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14e", value);
  const double rounded = std::strtod(buffer, nullptr);
  const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
  // For 1.5e-7 the exponent is -7, so 21 decimals are written and stripped to "0.00000015".
  const std::string out = Fixed(rounded, exponent >= 14 ? 0 : 14 - exponent);
  return out == "-0" ? "0" : out;
}

std::string CleanNumberText(std::string_view text, const NumberBox& box) {
  double value = std::fabs(plx::Val(text));
  if (!std::isfinite(value)) value = 0;
  if (box.upper && value > *box.upper) value = *box.upper;
  std::string out = PlainDecimal(value);
  if (static_cast<int>(out.size()) <= box.maxChars) return out;
  const std::size_t point = out.find('.');
  const int whole = static_cast<int>(point == std::string::npos ? out.size() : point);
  if (whole > box.maxChars) return std::string(static_cast<std::size_t>(box.maxChars), '9');
  // Rounding can lengthen the whole part, hence the size test on each pass.
  for (int decimals = box.maxChars - whole - 1; decimals >= 0; --decimals) {
    out = Fixed(value, decimals);
    if (static_cast<int>(out.size()) <= box.maxChars) return out;
  }
  return std::string(static_cast<std::size_t>(box.maxChars), '9');
}

}  // namespace authoring::games
