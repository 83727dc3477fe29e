// Small text cleaning routines of the dialogs program. A "character" is one
// UTF-16 unit (plx::IsOneCharacter); character codes named below are
// Windows-1252 codes.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/text.h"

namespace authoring {

// The text up to its first NUL (the whole text when it has none).
std::string TrimNull(std::string_view text);

// Finds delimiter in text (case-sensitive). Found at position p: returns the
// text up to and including the delimiter's first character, and text becomes
// what follows it. Not found (or an empty delimiter): returns "" and leaves
// text alone. Used to take NUL-separated answers apart.
std::string SplitAtDelimiter(std::string& text, std::string_view delimiter);

// Every occurrence of the one character ch replaced by replacement. A ch of
// more or fewer than one character matches nothing.
std::string ReplaceChar(std::string_view text, std::string_view ch, std::string_view replacement);
// Every occurrence of the one character removed: the platform's routine, the
// same as ReplaceChar with an empty replacement.
using plx::RemoveChar;

// Blanks the codes 1..38 except the double quote (controls, blank, ! # $ % &),
// "[" and "]", and the codes 123..255 ({ | } ~, DEL and the upper half of the
// code page, accented letters included). Keeps NUL, the double quote, the
// codes 39..122 other than "[" "]", and characters the code page lacks.
std::string StripSpecialChars(std::string_view text);

}  // namespace authoring
