// A learning game's question as the wizard's list holds it: twelve text
// fields (number shown, question, answer key, seven answer or step slots,
// reference, time limit), handed between the editors, the list, the edit
// loading and the slide's tags. As one text the fields are joined by TAB.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace authoring::games {

inline constexpr int kRowFields = 12;
using QuestionRow = std::array<std::string, kRowFields>;

// Field numbers.
inline constexpr int kNumberField = 0;
inline constexpr int kQuestionField = 1;
inline constexpr int kKeyField = 2;
inline constexpr int kFirstSlot = 3;  // slot k (1..7) is field k + 2
inline constexpr int kLastSlot = 9;
inline constexpr int kReferenceField = 10;
inline constexpr int kTimeField = 11;

// Slot 3 of a Choices question that is a true/false question.
inline constexpr std::string_view kTrueFalseMark = "-1000000000";
// Column 1 of the one row a list without questions shows.
inline constexpr std::string_view kPlaceholderText = "Click 'Add...' to enter a new question";
// Column 10 of every row an editor writes.
inline constexpr std::string_view kEditorReference = "-1";

// The three game types, in the order of the wizard's type list.
enum class GameType { kChoices = 0, kWordQuiz = 1, kSequence = 2 };
inline constexpr std::array<std::string_view, 3> kGameTypeNames = {"Choices", "Word Quiz",
                                                                   "Sequence"};
inline std::string_view TypeName(GameType type) {
  return kGameTypeNames[static_cast<std::size_t>(type)];
}

// A row has no escape for TAB, and a line break in a field would split the
// lines the engine writes: TAB, CR and LF typed or pasted become one blank.
std::string BlankRowBreakers(std::string_view text);

}  // namespace authoring::games
