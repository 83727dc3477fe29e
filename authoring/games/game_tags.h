// The tags of a learning-game slide: the one place that writes them (Finish)
// and reads them back into the wizard (edit loading). A game has no file of
// its own; the slide's tags hold its kind, title, settings, feedback and
// every question.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/games/question_row.h"
#include "platform/ppt/ppt.h"

namespace authoring::games {

inline constexpr std::string_view kDefaultPassFeedback = "Congratulations, you have passed.";
inline constexpr std::string_view kDefaultFailFeedback = "You did not pass.";
// The value of OVERRIDE that makes a slide a game slide (exactly, case counts).
inline constexpr std::string_view kGameOverride = "INTERACTION";
// The question counts a game's tags may hold (the engine's 16-bit range).
inline constexpr int kMostQuestionsStored = 32767;

// A game as the wizard's controls hold it, texts as typed.
struct GameSettings {
  GameType type = GameType::kChoices;
  std::string title;
  std::string timeLimit;  // default question time limit
  bool requireCompletion = false;
  std::string passingScore;
  std::string passFeedback;
  std::string failFeedback;
  bool audioEffects = false;
  bool showInstructions = true;
  bool customMessage = false;
  std::string customText;
  std::vector<QuestionRow> questions;  // field 0 is not stored
};

bool IsGameSlide(const ppt::SlideBase& slide);
// The game slides of the presentation, in slide order (unreadable slides left out).
std::vector<ppt::SlidePtr> GameSlides(ppt::Presentation& presentation);

// INTERACTION_ID: the slide's SlideID. False when it could not be written.
bool WriteGameId(ppt::Slide& slide);
// Every game tag, then the eleven tags of each question, in their order.
// False when a tag could not be written (every other tag is still tried).
bool WriteGameTags(ppt::Slide& slide, const GameSettings& game);

// What the edit loading reads from a game slide, by the readers' rules.
struct StoredGame {
  std::string title;
  std::string timeLimit;
  std::optional<GameType> type;  // none: the tag names no type
  std::string passingScore;
  bool requireCompletion = false;
  bool showInstructions = true;
  bool audioEffects = false;
  bool customMessage = false;
  std::string customText;    // only read when customMessage
  std::string passFeedback;  // trimmed; the default when the tag is absent
  std::string failFeedback;
  std::vector<QuestionRow> questions;  // number in field 0, reference as a number
};
StoredGame ReadGameTags(const ppt::Slide& slide);

// The question count a game's tags hold: the whole number its text begins
// with, or nullopt (traced by the reader) outside 0 to 32767.
std::optional<int> StoredQuestionCount(std::string_view text);

}  // namespace authoring::games
