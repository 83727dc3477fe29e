/*
 * Converts between doubles, whole numbers, booleans and text by rules that do not depend on the
 * locale. The whole-number conversions run a value through RoundHalfEven and then Saturate, while
 * the floating-point printers share FormatSignificant and differ in digit count and leading blank.
 * Val first collects the usable characters into a clean string and leaves the decimal arithmetic
 * to std::from_chars. No function keeps state between calls, so they can be called in any order.
 */
#include "platform/base/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/text.h"

namespace plx {

namespace {

// NaN is tested first because it fails both comparisons and would reach the cast, which is
// undefined for it. For 64 bits the upper limit becomes 2^63 as a double, one more than the type
// holds, so the test must be >= to keep that value away from the cast.
template <class I>
I Saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
  if (v >= static_cast<double>(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

// Formats with `digits` significant digits the way CStr does.
std::string FormatSignificant(double value, int digits) {
  if (value == 0 || std::isnan(value)) return "0";
  if (std::isinf(value)) return value > 0 ? "1.#INF" : "-1.#INF";
  // to_chars ignores the C locale (a GUI toolkit may have set a comma one).
  char buf[64];
  // One digit stands before the point, hence digits - 1 decimals. Rounding happens here, before
  // the layout is chosen: 999999999999999.9 at 15 digits becomes 1.00000000000000e+15 and so
  // prints as 1E+15.
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                                 digits - 1);
  // buf: [-]d.ddddde[+-]xx
  std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const auto e = s.find('e');
  std::string mantissa;
  for (const char c : s.substr(0, e)) {
    if (c != '.') mantissa += c;
  }
  int exponent = 0;
  // from_chars accepts a minus but no plus, so a plus is stepped over and a minus is kept.
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exponent);
  while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

  std::string out = negative ? "-" : "";
  if (exponent >= digits || exponent < -4) {
    out += mantissa[0];
    if (mantissa.size() > 1) {
      out += '.';
      out.append(mantissa, 1);
    }
    out += exponent < 0 ? "E-" : "E+";
    const int a = std::abs(exponent);
    if (a < 10) out += '0';
    out += std::to_string(a);
  } else if (exponent < 0) {
    out += "0.";
    // 0.05 has mantissa 5 and exponent -2, so one zero goes between the point and the mantissa.
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += mantissa;
  } else {
    // The number of digits before the point. 1200 has mantissa 12 and needs 4, so two zeros are
    // added; 1234.5 has mantissa 12345 and is split after the fourth digit.
    const auto whole = static_cast<std::size_t>(exponent) + 1;
    if (mantissa.size() <= whole) {
      out += mantissa;
      out.append(whole - mantissa.size(), '0');
    } else {
      out.append(mantissa, 0, whole);
      out += '.';
      out.append(mantissa, whole);
    }
  }
  return out;
}

bool IsValBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::int32_t CInt(double value) { return Saturate<std::int32_t>(RoundHalfEven(value)); }
std::int32_t CLng(double value) { return Saturate<std::int32_t>(RoundHalfEven(value)); }
std::int64_t CLngLong(double value) { return Saturate<std::int64_t>(RoundHalfEven(value)); }

double Int(double value) { return std::floor(value); }
double Fix(double value) { return std::trunc(value); }

double Val(std::string_view text) {
  // Gather the characters with the blanks removed, up to the first one that
  // cannot continue a number.
  std::size_t i = 0;
  auto skip = [&] {
    while (i < text.size() && IsValBlank(text[i])) ++i;
  };
  skip();
  if (i + 1 < text.size() && text[i] == '&') {
    const char kind = ToUpperAscii(text[i + 1]);
    int base = 0;
    if (kind == 'H') {
      base = 16, i += 2;
    } else if (kind == 'O') {
      base = 8, i += 2;
    }
    if (base != 0) {
      std::uint64_t v = 0;
      bool any = false;
      for (; i < text.size(); ++i) {
        const char c = text[i];
        if (IsValBlank(c)) continue;
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && ToUpperAscii(c) >= 'A' && ToUpperAscii(c) <= 'F') d = ToUpperAscii(c) - 'A' + 10;
        if (d < 0 || d >= base) break;
        // The mask keeps the low 32 bits of longer input, so &H1FFFFFFFF ends as FFFFFFFF and
        // gives -1.
        v = (v * static_cast<unsigned>(base) + static_cast<unsigned>(d)) & 0xFFFFFFFFull;
        any = true;
      }
      if (!any) return 0;
      // &H8000 gives -32768, while &H10000 needs more than 16 bits and gives 65536.
      if (v <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(v));
      return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    }
  }
  std::string number;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    number += text[i++];
  }
  bool digits = false;
  bool dot = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsValBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      number += c;
      digits = true;
    } else if (c == '.' && !dot) {
      number += c;
      dot = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  // Exponent: E or D, optional sign, at least one digit.
  if (i < text.size() && (ToUpperAscii(text[i]) == 'E' || ToUpperAscii(text[i]) == 'D')) {
    // Built apart from number and with an e even for D, the only exponent letter from_chars knows.
    // It joins number only once it has a digit, so 5E+ reads as 5.
    std::string exp = "e";
    std::size_t j = i + 1;
    while (j < text.size() && IsValBlank(text[j])) ++j;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) exp += text[j++];
    bool exp_digits = false;
    for (; j < text.size(); ++j) {
      if (IsValBlank(text[j])) continue;
      if (text[j] < '0' || text[j] > '9') break;
      exp += text[j];
      exp_digits = true;
    }
    if (exp_digits) number += exp;
  }
  const char* first = number.data();
  if (*first == '+') ++first;
  double value = 0;
  const auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), value);
  // from_chars leaves value untouched when the number is out of range, so the result is chosen
  // from the text: 1E400 gives infinity and 1E-400 gives 0.
  if (ec == std::errc::result_out_of_range) {
    return number.find("e-") != std::string::npos ? 0.0
           : number[0] == '-' ? -std::numeric_limits<double>::infinity()
                              : std::numeric_limits<double>::infinity();
  }
  (void)ptr;
  return ec == std::errc() ? value : 0;
}

std::string NumberToText(double value) { return FormatSignificant(value, 15); }
std::string SingleToText(float value) { return FormatSignificant(static_cast<double>(value), 7); }

std::string Str(double value) {
  std::string s = NumberToText(value);
  if (s[0] != '-') s.insert(s.begin(), ' ');
  return s;
}

std::string IntToText(std::int64_t value) { return std::to_string(value); }

std::string BoolToText(bool value, BoolStyle style) {
  switch (style) {
    case BoolStyle::MinusOneZero:
      return value ? "-1" : "0";
    case BoolStyle::LowerWord:
      return value ? "true" : "false";
    case BoolStyle::TitleWord:
      return value ? "True" : "False";
  }
  return value ? "-1" : "0";
}

std::optional<bool> ParseBool(std::string_view text) {
  const std::string_view t = TrimWhitespace(text);
  if (EqualsNoCase(t, "true")) return true;
  if (EqualsNoCase(t, "false")) return false;
  // Must come before the first character is looked at below, which needs at least one.
  if (t.empty()) return std::nullopt;
  // A number: non-zero is true.
  double v = 0;
  const char* first = t.data();
  if (*first == '+') ++first;
  const auto [ptr, ec] = std::from_chars(first, t.data() + t.size(), v);
  // The whole text must be used up, so 1x is refused rather than read as 1.
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return v != 0;
}

bool ParseBoolOr(std::string_view text, bool fallback) {
  return ParseBool(text).value_or(fallback);
}

}  // namespace plx
