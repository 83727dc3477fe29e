// Escaping free text for the XML and HTML the system writes.
#pragma once

#include <string>
#include <string_view>

namespace plx {

// Walks the text one UTF-16 code unit at a time.
// all_numeric true: every unit becomes "&#<code>;" ("Ab" -> "&#65;&#98;"); a
//   character outside the BMP gives two references, one per surrogate.
// all_numeric false: "&" -> "&amp;", '"' -> "&quot;", "'" -> "&apos;",
//   "<" -> "&lt;", ">" -> "&gt;", "[" -> "&#91;", "]" -> "&#93;", the codes
//   1..31 and "!", "#", "$", "%" -> "&#<code>;"; everything else (the blank,
//   letters, NUL, every code from 124 up) stays as it is.
// Input is UTF-8 (invalid bytes read as U+FFFD); output is UTF-8.
std::string Compression(std::string_view text, bool all_numeric);

// The text without what XML 1.0 forbids: control characters other than TAB,
// LF and CR, U+FFFE and U+FFFF, and every byte that is not part of a valid
// UTF-8 sequence (overlong forms and encoded surrogates included). Every
// other character stays as it is.
std::string XmlCharactersOnly(std::string_view text);

}  // namespace plx
