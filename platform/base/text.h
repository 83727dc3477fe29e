// Text helpers: UTF-8 <-> UTF-16, counting and slicing in UTF-16 units, the
// one Windows-1252 ("ANSI") codec, ASCII case folding and small string tools.
//
// All text is UTF-8 std::string. Where a rule counts characters (positions in
// user text, field lengths, Len/Mid/Left/Right/InStr), it counts UTF-16 code
// units through the *U16 helpers below, so a character outside the Basic
// Multilingual Plane counts as two. Invalid UTF-8 decodes to U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plx {

// ---- UTF-8 <-> UTF-16 ------------------------------------------------------

// Invalid or truncated UTF-8 sequences become U+FFFD, one per bad byte run.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// ---- Counting and slicing in UTF-16 units (1-based positions as in Mid/InStr)

// Number of UTF-16 code units of the text (Len).
std::size_t LenU16(std::string_view utf8);
// The first n units (Left). n past the end gives the whole text.
std::string LeftU16(std::string_view utf8, std::size_t n);
// The last n units (Right).
std::string RightU16(std::string_view utf8, std::size_t n);
// From 1-based unit position start, at most length units (Mid); npos = to the end.
// start 0 is treated as 1; a start past the end gives "".
std::string MidU16(std::string_view utf8, std::size_t start,
                   std::size_t length = std::string_view::npos);
// 1-based unit position of the first occurrence of needle in hay at or after
// 1-based unit position start (InStr); 0 when absent. An empty needle is found
// at start (when start <= Len + 1).
std::size_t InStrU16(std::string_view hay, std::string_view needle, std::size_t start = 1);
// Same, comparing with ASCII case folding (InStr with vbTextCompare on ASCII).
std::size_t InStrU16NoCase(std::string_view hay, std::string_view needle, std::size_t start = 1);

// ---- Windows-1252 ("ANSI") -------------------------------------------------

// One byte per UTF-16 code unit's character. A character the code page lacks
// becomes "?" (one per code point: a surrogate pair gives one "?").
std::string ToAnsi(std::string_view utf8);
std::string ToAnsi(std::u16string_view utf16);
// Every byte maps to one character; the five bytes the code page leaves
// unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same
// value, as the system codec does, so any byte sequence round-trips.
std::string FromAnsi(std::string_view ansi);
// One UTF-16 unit to its code-page byte, or -1 when the code page lacks it.
int AnsiCodeOf(char16_t unit);
// Whether the code page holds every character of the text (ToAnsi writes no
// "?" in its place).
bool FitsAnsi(std::string_view utf8);
// One code-page byte to its UTF-16 unit.
char16_t UnitOfAnsi(unsigned char byte);

// ---- ASCII case folding ----------------------------------------------------
// Only A-Z/a-z fold; every other byte (all of UTF-8's multi-byte sequences)
// compares exactly. This is the comparison for tags, settings keys and file
// names the system treats as case-insensitive.

char ToLowerAscii(char c);
char ToUpperAscii(char c);
std::string ToLowerAscii(std::string_view s);
std::string ToUpperAscii(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
bool EndsWithNoCase(std::string_view s, std::string_view suffix);
// Byte offset of the first case-insensitive occurrence at or after byte offset
// from, or npos.
std::size_t FindNoCase(std::string_view hay, std::string_view needle, std::size_t from = 0);
// Strict weak ordering for maps keyed case-insensitively.
struct LessNoCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

// ---- Small string tools ----------------------------------------------------

// Trim removes blanks (" ") only, as VB's Trim/LTrim/RTrim do.
std::string_view Trim(std::string_view s);
std::string_view TrimLeft(std::string_view s);
std::string_view TrimRight(std::string_view s);
// Removes ASCII white space (blank, TAB, CR, LF, VT, FF) on both ends.
std::string_view TrimWhitespace(std::string_view s);

// Split at every occurrence of delimiter: "a||b" gives {"a","","b"}, "" gives
// {""}. An empty delimiter gives the whole text as the only part.
std::vector<std::string> Split(std::string_view text, std::string_view delimiter);

// Whether text is exactly one character: one UTF-16 unit, validly encoded
// (a character outside the Basic Multilingual Plane counts as two).
bool IsOneCharacter(std::string_view text);

// The text without the character; a "character" that is not IsOneCharacter
// matches nothing and gives the text back unchanged.
std::string RemoveChar(std::string_view text, std::string_view character);

// Replaces every occurrence, scanning left to right once (replacements are
// not searched again). An empty search text returns the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement);

// Typographic characters to plain ASCII: trade mark "(tm)", registered "(R)",
// copyright "(c)", en and em dash "-", curly single quotes "'", curly double
// quotes '"', the line break (code 11) one blank, the ellipsis "...".
std::string ReplaceSpecialChars(std::string_view text);

bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);

}  // namespace plx
