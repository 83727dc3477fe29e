#include "authoring/games/question_row.h"

namespace authoring::games {

std::string JoinRow(const QuestionRow& row) {
  std::string text;
  for (int i = 0; i < kRowFields; ++i) {
    if (i > 0) text += '\t';
    text += row[static_cast<std::size_t>(i)];
  }
  return text;
}

QuestionRow SplitRow(std::string_view text) {
  QuestionRow row;
  std::size_t field = 0;
  for (const char c : text) {
    if (c == '\t') {
      if (++field >= row.size()) break;
      continue;
    }
    row[field] += c;
  }
  return row;
}

std::string BlankRowBreakers(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace authoring::games
