/*
 * Replaces each TAB, CR and LF one for one, so the text keeps its length.
 */
#include "authoring/games/question_row.h"

namespace authoring::games {

std::string BlankRowBreakers(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace authoring::games
