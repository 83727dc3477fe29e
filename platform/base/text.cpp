/*
 * Converts text between UTF-8, UTF-16 and Windows-1252, and slices, searches, folds, trims and
 * splits it. UTF-8 is decoded by DecodeOne and written by AppendUtf8, so bad input is treated
 * alike wherever units are counted or converted. Slices and unit searches go through a temporary
 * UTF-16 copy, while the case and splitting tools work directly on bytes. The trim functions
 * return views into the caller's text, which has to outlive them; the other text results are new
 * strings. No function changes shared state, so calls need no order.
 */
#include "platform/base/text.h"

#include <algorithm>
#include <array>

namespace plx {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Decodes one code point from s at i; advances i. Bad input gives U+FFFD and
// consumes one byte.
char32_t DecodeOne(std::string_view s, std::size_t& i) {
  // char may be signed, and a negative value would break the range tests below.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes; a lower result means an overlong form.
  char32_t min = 0;
  // C0 and C1 are left out because they could only begin overlong forms; 80 to BF are continuation
  // bytes and cannot lead.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // i is inside s, so the subtraction cannot wrap. A lead with extra = 2 needs at least three
  // bytes from i on.
  if (s.size() - i <= static_cast<std::size_t>(extra)) {  // truncated sequence
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      // Only the lead is skipped, since the offending byte may start a character itself: C3 41
      // gives U+FFFD and then A.
      ++i;
      return kReplacement;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects what has the right shape but a forbidden value: E0 80 AF gives 0x2F, below 0x800; ED
  // A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// Does not check for surrogates or values above 0x10FFFF; callers replace or rule them out first.
// 0xE9 becomes C3 A9: the top bits 3 go into the lead, the low six bits 0x29 into the second byte.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Windows-1252 bytes 0x80..0x9F. The five unassigned bytes map to the C1
// control of the same value.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  // Enough for any input, as no byte yields more than one unit; four bytes give at most two.
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const char32_t cp = DecodeOne(utf8, i);
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper ten bits 0x3D and lower ten bits 0x200 give D83D DE00.
      const char32_t v = cp - 0x10000;
      out += static_cast<char16_t>(0xD800 + (v >> 10));
      out += static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// True when utf16[i] and utf16[i + 1] form one surrogate pair.
static bool IsSurrogatePairAt(std::u16string_view utf16, std::size_t i) {
  return utf16[i] >= 0xD800 && utf16[i] <= 0xDBFF && i + 1 < utf16.size() &&
         utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  // Only a starting size: one unit can need three bytes, and the string then grows.
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (IsSurrogatePairAt(utf16, i)) {
      AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      // The low half is already used; without this step it would be read again as an unpaired
      // surrogate.
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

// Counts without building the UTF-16 text, yet agrees with Utf8ToUtf16(utf8).size(), because both
// step with DecodeOne and a bad byte counts as one unit.
std::size_t LenU16(std::string_view utf8) {
  std::size_t i = 0;
  std::size_t units = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if (b < 0x80) {
      ++i;
      ++units;
      continue;
    }
    units += DecodeOne(utf8, i) >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::string LeftU16(std::string_view utf8, std::size_t n) {
  // Fast path: the first n units are all ASCII.
  const std::size_t k = std::min(n, utf8.size());
  // An ASCII byte is one unit, so k bytes are k units here, whatever follows them. n = 0 also ends
  // here, as an empty range passes.
  if (std::all_of(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(k),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(utf8.substr(0, k));
  }
  return MidU16(utf8, 1, n);
}

std::string RightU16(std::string_view utf8, std::size_t n) {
  const std::size_t len = LenU16(utf8);
  // Returns the bytes as they are, so invalid UTF-8 is kept here, while a real slice turns it into
  // U+FFFD.
  if (n >= len) return std::string(utf8);
  // For n = 0 the start is len + 1, which MidU16 answers with "".
  return MidU16(utf8, len - n + 1);
}

std::string MidU16(std::string_view utf8, std::size_t start, std::size_t length) {
  if (start == 0) start = 1;
  // Slicing in the middle of a surrogate pair is done on the UTF-16 form so
  // that the halves become U+FFFD exactly as a UTF-16 slice would leave them.
  const std::u16string u = Utf8ToUtf16(utf8);
  // substr throws when its offset lies beyond the end, so this test has to come first.
  if (start > u.size()) return {};
  return Utf16ToUtf8(std::u16string_view(u).substr(start - 1, length));
}

std::size_t InStrU16(std::string_view hay, std::string_view needle, std::size_t start) {
  if (start == 0) start = 1;
  const std::u16string h = Utf8ToUtf16(hay);
  const std::u16string n = Utf8ToUtf16(needle);
  // A start of exactly size + 1 is let through, so that an empty needle can be found at the end.
  if (start > h.size() + 1) return 0;
  const auto pos = h.find(n, start - 1);
  return pos == std::u16string::npos ? 0 : pos + 1;
}

std::size_t InStrU16NoCase(std::string_view hay, std::string_view needle, std::size_t start) {
  // Folding swaps single ASCII bytes and keeps the length, so positions also hold for the original
  // text.
  return InStrU16(ToLowerAscii(hay), ToLowerAscii(needle), start);
}

// Outside 0x80 to 0x9F the code equals the unit. The rest is searched in the table, where index k
// stands for byte 0x80 + k: 0x2122 is at 25 and gives 0x99. U+0080 is not in the table and gives
// -1.
int AnsiCodeOf(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return unit;
  for (std::size_t k = 0; k < kCp1252High.size(); ++k) {
    if (kCp1252High[k] == unit) return static_cast<int>(0x80 + k);
  }
  return -1;
}

bool FitsAnsi(std::string_view utf8) {
  const std::u16string units = Utf8ToUtf16(utf8);
  // Surrogates have no code, so a character outside the Basic Multilingual Plane makes this false;
  // empty text gives true.
  return std::all_of(units.begin(), units.end(), [](char16_t u) { return AnsiCodeOf(u) >= 0; });
}

char16_t UnitOfAnsi(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

std::string ToAnsi(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (IsSurrogatePairAt(utf16, i)) {
      ++i;  // one "?" for the whole pair
      out += '?';
      continue;
    }
    const int code = AnsiCodeOf(u);
    out += code < 0 ? '?' : static_cast<char>(code);
  }
  return out;
}

std::string ToAnsi(std::string_view utf8) { return ToAnsi(Utf8ToUtf16(utf8)); }

std::string FromAnsi(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  // Without the cast, a signed char would not reach UnitOfAnsi's table range as intended by value
  // comparison.
  for (const char c : ansi) AppendUtf8(out, UnitOfAnsi(static_cast<unsigned char>(c)));
  return out;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

std::string ToLowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

std::string ToUpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = ToUpperAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  // The size test runs first because the subtraction would wrap for a suffix longer than s.
  return s.size() >= suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size()) return std::string_view::npos;
  // Handled apart because with from at the end, the search would return hay.end(), which is read
  // below as not found.
  if (needle.empty()) return from;
  const auto it = std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(),
                              needle.begin(), needle.end(), [](char a, char b) {
                                return ToLowerAscii(a) == ToLowerAscii(b);
                              });
  return it == hay.end() ? std::string_view::npos : static_cast<std::size_t>(it - hay.begin());
}

// Bytes are compared as unsigned after folding, so non-ASCII text sorts after ASCII whether or not
// char is signed.
bool LessNoCase::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(ToLowerAscii(x)) <
               static_cast<unsigned char>(ToLowerAscii(y));
      });
}

std::string_view TrimLeft(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}

std::string_view TrimRight(std::string_view s) {
  const auto p = s.find_last_not_of(' ');
  return p == std::string_view::npos ? std::string_view{} : s.substr(0, p + 1);
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string_view TrimWhitespace(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\v\f";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

std::vector<std::string> Split(std::string_view text, std::string_view delimiter) {
  std::vector<std::string> parts;
  // An empty delimiter would match at start each time without moving on, and the loop would never
  // end.
  if (delimiter.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    const auto p = text.find(delimiter, start);
    if (p == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, p - start));
    // start may now equal the text size; substr still accepts that and yields the empty last part.
    start = p + delimiter.size();
  }
}

bool IsOneCharacter(std::string_view text) {
  // Invalid UTF-8 decodes to U+FFFD, which does not encode back to the same bytes.
  std::u16string units = Utf8ToUtf16(text);
  // U+FFFD itself passes when properly encoded, as its bytes come back unchanged.
  return units.size() == 1 && Utf16ToUtf8(units) == text;
}

std::string RemoveChar(std::string_view text, std::string_view character) {
  // Also keeps a fragment from matching inside a character: a bare A9 would otherwise be cut out
  // of C3 A9.
  if (!IsOneCharacter(character)) return std::string(text);
  return ReplaceAll(text, character, "");
}

std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
  // An empty search would match at the same place forever.
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  while (true) {
    const auto p = text.find(search, start);
    if (p == std::string_view::npos) break;
    out.append(text.substr(start, p - start));
    out.append(replacement);
    start = p + search.size();
  }
  out.append(text.substr(start));
  return out;
}

std::string ReplaceSpecialChars(std::string_view text) {
  // The keys are Windows-1252 codes, turned into characters by UnitOfAnsi: 153 is 0x99, which
  // gives U+2122. 11 lies below 0x80 and stands for itself.
  static const std::pair<unsigned char, std::string_view> kPairs[] = {
      {153, "(tm)"}, {174, "(R)"}, {169, "(c)"}, {150, "-"}, {151, "-"},   {145, "'"},
      {146, "'"},    {147, "\""},  {148, "\""},  {11, " "},  {133, "..."},
  };
  std::string out(text);
  // Each pair gets its own pass over the text. No replacement contains one of the searched
  // characters, so the order of the pairs does not matter.
  for (const auto& [code, replacement] : kPairs)
    out = ReplaceAll(out, Utf16ToUtf8(std::u16string(1, UnitOfAnsi(code))), replacement);
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }
bool EndsWith(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

}  // namespace plx
