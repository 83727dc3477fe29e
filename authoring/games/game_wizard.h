// The learning-game wizard ("Interactions"): the author's game in five pages
// (0 type, title and numbers; 1 instructions; 2 questions; 3 feedback, Choices
// only; 4 finish) on the wizards' frame (pages, Back, header texts), with its
// own checks and its Next and Finish buttons' states. Plain C++: the Qt dialog shows what it holds
// and calls its handlers; the question editors reach it by reference.
//
// The same model serves a new game and the editing of a game slide (Load),
// which it keeps by SlideID. Finish checks the title and the questions from
// whatever page it is pressed on, then writes the slide (InsertGameSlide).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "authoring/core/dialog_services.h"
#include "authoring/games/game_tags.h"
#include "authoring/games/question_editor.h"
#include "authoring/games/question_list.h"
#include "authoring/wizards/wizard_frame.h"
#include "platform/ppt/ppt.h"
#include "platform/ui/form_fields.h"
#include "platform/ui/prompter.h"

namespace authoring::games {

// Shows a question editor modally and returns when it has hidden itself or
// was closed (the Qt view opens its dialog; tests act on the model).
class EditorShower {
 public:
  virtual ~EditorShower() = default;
  virtual void ShowEditor(QuestionEditor& editor) = 0;
};

// The controls a check sends the focus to.
enum class WizardField { kNone, kTitle, kPassingScore, kTimeLimit, kCustomText, kAddButton };

inline constexpr int kLastWizardPage = 4;
inline constexpr std::string_view kWizardTitle = "Learning Games Wizard";

class GameWizard {
 public:
  // app: Finish writes into its active presentation.
  struct Services : DialogServices {
    EditorShower* editors = nullptr;  // nullptr: Add and Edit open nothing
  };
  explicit GameWizard(Services services);
  // The frame's flow refers to the wizard.
  GameWizard(const GameWizard&) = delete;
  GameWizard& operator=(const GameWizard&) = delete;

  // The text fields of pages 0 and 3: TAB, CR and LF typed become blanks;
  // the number boxes hold 3 and 5 characters.
  static constexpr plx::ui::TextRule kTitleField{PLX_FIELD("titleEdit", "Learning game title:"), 0,
                                                 BlankRowBreakers};
  static constexpr plx::ui::TextRule kPassingScoreField{
      PLX_FIELD("passingScoreEdit", "Passing score:"), 3, BlankRowBreakers};
  static constexpr plx::ui::TextRule kTimeLimitField{
      PLX_FIELD("timeLimitEdit", "Default question time limit :"), 5, BlankRowBreakers};
  static constexpr plx::ui::TextRule kPassFeedbackField{
      PLX_FIELD("passFeedbackEdit", "Pass Feedback"), 0, BlankRowBreakers};
  static constexpr plx::ui::TextRule kFailFeedbackField{
      PLX_FIELD("failFeedbackEdit", "Fail Feedback"), 0, BlankRowBreakers};

  // ---- Page 0 -------------------------------------------------------------
  GameType Type() const { return type_; }
  // The type list: runs the type change when the entry changes.
  void SelectType(GameType type);
  bool TypeEnabled() const { return typeEnabled_; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string_view text) { title_ = kTitleField.Apply(text); }
  const std::string& PassingScore() const { return passingScore_; }
  void SetPassingScore(std::string_view text) { passingScore_ = kPassingScoreField.Apply(text); }
  const std::string& TimeLimit() const { return timeLimit_; }
  void SetTimeLimit(std::string_view text) { timeLimit_ = kTimeLimitField.Apply(text); }
  // The boxes left (their Validate): each becomes the absolute value of its
  // number, the passing score at most 100.
  void CleanPassingScore();
  void CleanTimeLimit();
  bool AudioEffects() const { return audioEffects_; }
  void SetAudioEffects(bool on) { audioEffects_ = on; }
  bool RequireCompletion() const { return requireCompletion_; }
  void SetRequireCompletion(bool on) { requireCompletion_ = on; }
  // Picture and description of the type shown.
  static std::string_view Description(GameType type);
  bool IsNew() const { return isNew_; }

  // ---- Page 1 -------------------------------------------------------------
  bool ShowInstructions() const { return showInstructions_; }  // optInstA, else optInstB
  void SetShowInstructions(bool on) { showInstructions_ = on; }
  bool CustomMessage() const { return customMessage_; }
  // chkAddInst: the custom message box is usable only while it is ticked.
  void SetCustomMessage(bool on);
  bool CustomTextEnabled() const { return customMessage_; }
  const std::string& CustomText() const { return customText_; }
  void SetCustomText(std::string_view text) { customText_ = std::string(text); }

  // ---- Page 2 -------------------------------------------------------------
  QuestionList& List() { return list_; }
  const QuestionList& List() const { return list_; }
  void AddQuestion();   // "Add..."
  void EditQuestion();  // "Edit..." and a double click
  void RemoveQuestion() { list_.Remove(); }
  void Up() { list_.Up(); }
  void Down() { list_.Down(); }
  void Top() { list_.Top(); }
  void Bottom() { list_.Bottom(); }

  // ---- Page 3 -------------------------------------------------------------
  const std::string& PassFeedback() const { return passFeedback_; }
  void SetPassFeedback(std::string_view text) { passFeedback_ = kPassFeedbackField.Apply(text); }
  const std::string& FailFeedback() const { return failFeedback_; }
  void SetFailFeedback(std::string_view text) { failFeedback_ = kFailFeedbackField.Apply(text); }

  // ---- Page 4 and the frame -------------------------------------------------
  std::string_view FinishMessage() const;  // lblFinishMsg
  int CurrentPage() const { return frame_.CurrentPage(); }
  bool BackEnabled() const { return frame_.BackEnabled(); }
  // Next: on every page but the finish page.
  bool NextEnabled() const { return frame_.CurrentPage() != kLastWizardPage; }
  bool FinishEnabled() const { return finishEnabled_; }
  const wizards::HeaderTexts& Header() const { return frame_.Header(); }
  WizardField Focus() const { return focus_; }
  // The focus a check asked for, once (the view moves it, then it is none).
  WizardField TakeFocus() { return std::exchange(focus_, WizardField::kNone); }
  // Whether the wizard has ended (Cancel answered other than No, or Finish).
  bool Closed() const { return closed_; }

  void Next();
  void Back();
  // Asks "Do you wish to exit the learning game wizard?"; true when it ends.
  bool Cancel();
  // The close box: ends without asking.
  void Close() { closed_ = true; }
  // Checks pages 0 and 2 (opening the page of the first failure), then adds
  // or rebuilds the game slide; a failure is told and the wizard stays.
  bool Finish();

  // Edit: fills the wizard from a game slide's tags and keeps the slide.
  void Load(const StoredGame& game, std::int32_t slideId);
  // The game as Finish writes it.
  GameSettings Game() const;

  // Told after every change the view shows (page, buttons, header, texts).
  std::function<void()> changed;

 private:
  plx::Prompter& Prompter() const { return services_.Prompter(); }
  wizards::WizardFlow Flow();
  wizards::HeaderTexts PageHeader(int page) const;
  void TypeChange();
  void UpdatePageInfo();
  void Warn(std::string_view text);
  bool CheckTitle();
  bool CheckQuestions();
  void Changed() {
    if (changed) changed();
  }

  Services services_;
  GameType type_ = GameType::kChoices;
  bool typeEnabled_ = true;
  std::string title_;
  std::string passingScore_ = "80";
  std::string timeLimit_ = "80";
  bool audioEffects_ = false;
  bool requireCompletion_ = false;
  bool isNew_ = true;
  bool showInstructions_ = true;
  bool customMessage_ = false;
  std::string customText_;
  QuestionList list_;
  std::string passFeedback_{kDefaultPassFeedback};
  std::string failFeedback_{kDefaultFailFeedback};
  wizards::WizardFrame frame_;
  bool finishEnabled_ = false;
  WizardField focus_ = WizardField::kNone;
  bool closed_ = false;
  std::int32_t slideId_ = 0;  // the game slide Finish rebuilds; 0 for a new game
};

}  // namespace authoring::games
