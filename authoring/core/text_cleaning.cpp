/*
 * Cuts, replaces and blanks characters in UTF-8 text. Splitting works on the bytes and reads a
 * character's length from its first byte, while blanking goes through UTF-16 so that each unit can
 * be judged by its code. Only the split changes its caller's string.
 */
#include "authoring/core/text_cleaning.h"

#include "platform/base/text.h"

namespace authoring {

namespace {

// The UTF-8 length of the first character of s (0 for empty s).
std::size_t FirstCharLength(std::string_view s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  // 0xC3 gives 2, 0xE2 gives 3 and 0xF0 gives 4; a stray continuation byte counts as 1. The next
  // line caps the length for a sequence that is cut off.
  const std::size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  return n <= s.size() ? n : s.size();
}

}  // namespace

std::string TrimNull(std::string_view text) {
  return std::string(text.substr(0, text.find('\0')));
}

std::string SplitAtDelimiter(std::string& text, std::string_view delimiter) {
  if (delimiter.empty()) return {};
  const auto p = text.find(delimiter);
  if (p == std::string::npos) return {};
  // For "a::b" and "::", p is 1 and end is 2: "a:" is returned and ":b" stays. A found delimiter
  // always gives a non-empty head, so "" means that nothing was split off and a loop may stop on
  // it.
  const std::size_t end = p + FirstCharLength(delimiter);
  std::string head = text.substr(0, end);
  text.erase(0, end);
  return head;
}

std::string ReplaceChar(std::string_view text, std::string_view ch, std::string_view replacement) {
  if (!plx::IsOneCharacter(ch)) return std::string(text);
  return plx::ReplaceAll(text, ch, replacement);
}

std::string StripSpecialChars(std::string_view text) {
  const std::u16string units = plx::Utf8ToUtf16(text);
  std::u16string out;
  out.reserve(units.size());
  for (const char16_t u : units) {
    const int code = plx::AnsiCodeOf(u);
    const bool blank = (code >= 1 && code <= 38 && code != 34) || code == 91 || code == 93 ||
                       (code >= 123 && code <= 255);
    out += blank ? u' ' : u;
  }
  return plx::Utf16ToUtf8(out);
}

}  // namespace authoring
