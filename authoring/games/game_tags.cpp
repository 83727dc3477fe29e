/*
 * Stores a learning game as tags on its slide, reads it back from them, and finds the slides that
 * carry such a game. Writer and reader share the tag-name helpers, so a cell is read from the same
 * name it was written under. Questions are numbered from 1 in those names, and a count tag tells
 * the reader where to stop. Writing goes on past a failed tag and reports it at the end, while
 * reading takes what it finds and falls back to defaults, so a damaged slide yields a partial
 * game.
 */
#include "authoring/games/game_tags.h"

#include <cmath>
#include <unordered_map>

#include "authoring/games/number_text.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace authoring::games {

namespace {

std::string Numbered(std::string_view prefix, int n) {
  return std::string(prefix) + std::to_string(n);
}

std::string QuestionTag(int n) { return Numbered(plx::names::tag::kInteractionQPrefix, n); }
std::string KeyTag(int n) { return Numbered(plx::names::tag::kInteractionAnsPrefix, n); }
std::string SlotTag(int n, int k) { return KeyTag(n) + "_" + std::to_string(k); }
std::string ReferenceTag(int n) { return Numbered("INTERACTION_REFERENCE_", n); }
std::string TimeTag(int n) { return Numbered(plx::names::tag::kInteractionTimePrefix, n); }

std::string_view Flag(bool on) { return on ? "true" : "false"; }

// The slide's tags read once, by name in any case, as GetTag reads each: a
// game holds thousands of tags, which one GetTag each would read again and
// again. A slide whose tags cannot be read reads as having none.
class TagReader {
 public:
  explicit TagReader(const ppt::Slide& slide) {
    try {
      for (const auto& [name, value] : slide.Tags().items()) {
        // Names that differ just in case share one entry. The later value wins unless it is empty:
        // "x" then "" keeps "x", while "x" then "y" gives "y".
        auto [it, added] = values_.try_emplace(plx::ToUpperAscii(name), value);
        if (!added && !value.empty()) it->second = value;
      }
    } catch (const std::exception& e) {
      plx::Trace("ReadGameTags: the slide's tags cannot be read: " + std::string(e.what()));
    }
  }
  // An absent name gives an empty text, just as an empty tag does; found tells them apart. A miss
  // leaves found alone, so the caller must start it at false.
  std::string operator()(std::string_view name, bool* found = nullptr) const {
    const auto it = values_.find(plx::ToUpperAscii(name));
    if (it == values_.end()) return {};
    if (found) *found = true;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::string> values_;
};

}  // namespace

bool IsGameSlide(const ppt::SlideBase& slide) {
  return GetTag(slide, plx::names::tag::kOverride) == kGameOverride;
}

std::vector<ppt::SlidePtr> GameSlides(ppt::Presentation& presentation) {
  std::vector<ppt::SlidePtr> slides;
  try {
    ppt::Slides& all = presentation.Slides();
    // Slides count from 1. The inner try drops one unreadable slide and goes on, while a failure
    // of the collection itself ends the walk with the slides found so far.
    for (int i = 1; i <= all.Count(); ++i) {
      try {
        ppt::SlidePtr slide = all.Item(i);
        if (IsGameSlide(*slide)) slides.push_back(slide);
      } catch (const std::exception& e) {
        plx::Trace("GameSlides: slide " + std::to_string(i) + " passed over: " + e.what());
      }
    }
  } catch (const std::exception& e) {
    plx::Trace("GameSlides: " + std::string(e.what()));
  }
  return slides;
}

bool WriteGameId(ppt::Slide& slide) {
  try {
    return SetTag(slide, plx::names::tag::kInteractionId, std::to_string(slide.SlideID()));
  } catch (const std::exception& e) {
    plx::Trace("WriteGameId: " + std::string(e.what()));
    return false;
  }
}

bool WriteGameTags(ppt::Slide& slide, const GameSettings& game) {
  bool all = true;
  auto set = [&](std::string_view name, std::string_view value) {
    if (!SetTag(slide, name, value)) {
      plx::Trace("WriteGameTags: tag not written", name);
      all = false;
    }
  };
  set(std::string(plx::names::tag::kOverride), kGameOverride);
  set(plx::names::tag::kInteractionType, TypeName(game.type));
  set(plx::names::tag::kInteractionTitle, game.title);
  set("INTERACTION_TIME", game.timeLimit);
  set("INTERACTION_REFERENCE_SET", "0");
  set(plx::names::tag::kInteractionTrap, Flag(game.requireCompletion));
  set(plx::names::tag::kInteractionPassingScore, game.passingScore);
  set(plx::names::tag::kInteractionPassFb, game.passFeedback);
  set(plx::names::tag::kInteractionFailFb, game.failFeedback);
  set(plx::names::tag::kInteractionAudioEffects, game.audioEffects ? "1" : "0");
  set(plx::names::tag::kInteractionShowInstructions, Flag(game.showInstructions));
  set(plx::names::tag::kInteractionShowCustomInstruction, Flag(game.customMessage));
  set(plx::names::tag::kInteractionShowCustomInstructionText, game.customText);
  const int count = static_cast<int>(game.questions.size());
  set(plx::names::tag::kInteractionNoOfQuestions, std::to_string(count));
  // No tag is removed here. When a game shrinks from 5 questions to 3, tags of questions 4 and 5
  // still on the slide are not read, because ReadGameTags stops at the count.
  for (int n = 1; n <= count; ++n) {
    const QuestionRow& row = game.questions[static_cast<std::size_t>(n - 1)];
    set(QuestionTag(n), row[kQuestionField]);
    set(KeyTag(n), row[kKeyField]);
    // The tag name counts slots from 1 while the row index starts at kFirstSlot, so k = 1 lands on
    // kFirstSlot itself. ReadGameTags uses the same shift; change both together.
    for (int k = 1; k <= kLastSlot - kFirstSlot + 1; ++k)
      set(SlotTag(n, k), row[static_cast<std::size_t>(k + kFirstSlot - 1)]);
    set(ReferenceTag(n), row[kReferenceField]);
    set(TimeTag(n), row[kTimeField]);
  }
  return all;
}

std::optional<int> StoredQuestionCount(std::string_view text) {
  // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is tested on the
  // double, before the cast, because converting a value that int cannot hold is undefined; the
  // negated test also turns away NaN.
  const double value = plx::RoundHalfEven(plx::Val(text));
  if (!(value >= 0 && value <= kMostQuestionsStored)) return std::nullopt;
  return static_cast<int>(value);
}

StoredGame ReadGameTags(const ppt::Slide& slide) {
  StoredGame game;
  const TagReader tag(slide);
  game.title = tag(plx::names::tag::kInteractionTitle);
  game.timeLimit = tag("INTERACTION_TIME");
  const std::string type = plx::ToLowerAscii(tag(plx::names::tag::kInteractionType));
  for (std::size_t i = 0; i < kGameTypeNames.size(); ++i)
    if (type == plx::ToLowerAscii(kGameTypeNames[i])) game.type = static_cast<GameType>(i);
  game.passingScore = tag(plx::names::tag::kInteractionPassingScore);
  game.requireCompletion = tag(plx::names::tag::kInteractionTrap) == "true";
  // Flags compare exactly. This one is on unless the tag is "false", so an absent tag shows the
  // instructions; the others are off unless they hold exactly "true" or "1".
  game.showInstructions = tag(plx::names::tag::kInteractionShowInstructions) != "false";
  game.audioEffects = tag(plx::names::tag::kInteractionAudioEffects) == "1";
  game.customMessage = tag(plx::names::tag::kInteractionShowCustomInstruction) == "true";
  if (game.customMessage)
    game.customText = tag(plx::names::tag::kInteractionShowCustomInstructionText);
  // An absent tag gets the default, but an empty or blank one stays empty.
  auto feedback = [&](std::string_view name, std::string_view fallback) {
    bool found = false;
    const std::string value = tag(name, &found);
    return found ? std::string(plx::Trim(value)) : std::string(fallback);
  };
  game.passFeedback = feedback(plx::names::tag::kInteractionPassFb, kDefaultPassFeedback);
  game.failFeedback = feedback(plx::names::tag::kInteractionFailFb, kDefaultFailFeedback);

  const std::string countText = tag(plx::names::tag::kInteractionNoOfQuestions);
  const std::optional<int> count = StoredQuestionCount(countText);
  // The settings read so far are still returned, with no questions.
  if (!count) {
    plx::Trace("ReadGameTags: question count out of range, no question read", countText);
    return game;
  }
  game.questions.reserve(static_cast<std::size_t>(*count));
  for (int n = 1; n <= *count; ++n) {
    QuestionRow row;
    row[kNumberField] = std::to_string(n);
    row[kQuestionField] = tag(QuestionTag(n));
    row[kKeyField] = tag(KeyTag(n));
    for (int k = 1; k <= kLastSlot - kFirstSlot + 1; ++k)
      row[static_cast<std::size_t>(k + kFirstSlot - 1)] = tag(SlotTag(n, k));
    row[kReferenceField] = PlainDecimal(plx::Val(tag(ReferenceTag(n))));
    row[kTimeField] = tag(TimeTag(n));
    game.questions.push_back(std::move(row));
  }
  return game;
}

}  // namespace authoring::games
