// What a character of a run shows: all capitals and small capitals change
// the letters drawn and their size, never the text kept (TextRange.Text
// answers what was typed).
#pragma once

#include <string>
#include <string_view>

#include "platform/ppt/formats.h"

namespace ppt {

// Small capitals draw a lower-case letter as its capital at this share of the size.
inline constexpr double kSmallCapsScale = 0.8;

// The capital of a letter (Latin, Greek, Cyrillic); other characters as they are.
char16_t CapitalOf(char16_t c);

struct ShownCharacter {
  char16_t c;
  double size;  // points
};
// The character c as the font shows it, and the size it is drawn at.
ShownCharacter Shown(const Font& f, char16_t c);
// The text as the font shows it (the size aside).
std::u16string ShownText(const Font& f, std::u16string_view text);
// Whether the characters of a run in this font must be placed one by one:
// spaced letters, or small capitals whose sizes differ within the run.
bool PlacedOneByOne(const Font& f);

}  // namespace ppt
