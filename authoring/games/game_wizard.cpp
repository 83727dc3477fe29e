#include "authoring/games/game_wizard.h"

#include "authoring/games/insert_game_slide.h"
#include "authoring/games/number_text.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::games {

namespace {

constexpr NumberBox kPassingScoreBox{.maxChars = 3, .upper = 100};
constexpr NumberBox kTimeLimitBox{.maxChars = 5};

bool IsTypeName(std::string_view title) {
  for (const std::string_view name : kGameTypeNames)
    if (title == name) return true;
  return false;
}

}  // namespace

GameWizard::GameWizard(Services services) : services_(std::move(services)) {
  TypeChange();  // the type list selects "Choices" at creation
  list_.Select(1);
  UpdatePageInfo();
}

plx::Prompter& GameWizard::Prompter() const {
  return services_.prompter ? *services_.prompter : plx::DefaultPrompter();
}

std::string_view GameWizard::Description(GameType type) {
  switch (type) {
    case GameType::kWordQuiz:
      return "In 'Word Quiz', the user's objective is to reveal the hidden answer, one letter at a "
             "time, before time runs out.";
    case GameType::kSequence:
      return "In 'Sequence', the user's objective is to arrange a series of items in the correct "
             "sequence before time runs out.";
    case GameType::kChoices:
      break;
  }
  return "In 'Choices', the user's objective is to answer multiple choice and true/false "
         "questions before time runs out.";
}

void GameWizard::SelectType(GameType type) {
  if (type == type_) return;
  type_ = type;
  TypeChange();
  Changed();
}

void GameWizard::TypeChange() {
  if (typeEnabled_) timeLimit_ = type_ == GameType::kChoices ? "30" : "60";
  if (title_.empty() || IsTypeName(title_)) title_ = std::string(TypeName(type_));
  header_.steps = type_ == GameType::kChoices ? "1 of 4" : "1 of 3";
}

void GameWizard::SetTitle(std::string_view text) { title_ = BlankRowBreakers(text); }

void GameWizard::CleanPassingScore() {
  passingScore_ = CleanNumberText(passingScore_, kPassingScoreBox);
  Changed();
}

void GameWizard::CleanTimeLimit() {
  timeLimit_ = CleanNumberText(timeLimit_, kTimeLimitBox);
  Changed();
}

void GameWizard::SetCustomMessage(bool on) {
  customMessage_ = on;
  if (on) focus_ = WizardField::kCustomText;
  Changed();
}

// ---- Questions ------------------------------------------------------------------

void GameWizard::AddQuestion() {
  std::unique_ptr<QuestionEditor> editor = MakeEditor(type_, *this, Prompter());
  editor->SetTime(timeLimit_);
  editor->SetNumber(list_.IsEmpty() ? "1" : std::to_string(list_.RowCount() + 1));
  if (services_.editors) services_.editors->ShowEditor(*editor);
  editor.reset();
  if (list_.DropPlaceholderRow()) typeEnabled_ = false;
  list_.FillNos();
  list_.Select(list_.RowCount());
  Changed();
}

void GameWizard::EditQuestion() {
  if (list_.IsEmpty()) {
    list_.Select(1);
    return;
  }
  std::unique_ptr<QuestionEditor> editor = MakeEditor(type_, *this, Prompter());
  editor->SetRewriteMode();
  const int row = list_.CurrentRow();
  editor->SetNumber(list_.Cell(row, kNumberField));
  editor->Fill(list_.Row(row));
  if (services_.editors) services_.editors->ShowEditor(*editor);
  editor.reset();
  list_.FillNos();
  list_.Select(list_.CurrentRow());
  Changed();
}

// ---- Pages ----------------------------------------------------------------------

std::string_view GameWizard::FinishMessage() const {
  if (isNew_)
    return "Click the Finish button to insert the learning game into your presentation.  Your "
           "learning game will be inserted into a new slide as a placeholder and will be displayed "
           "as an learning game when published.";
  return "Click the Finish button to update the learning game in your presentation.";
}

void GameWizard::UpdatePageInfo() {
  const bool choices = type_ == GameType::kChoices;
  header_.title = std::string(kWizardTitle);
  header_.hideSteps = false;
  switch (page_) {
    case 0:
      header_.instructions =
          "Choose a learning game type and enter information about the learning game.";
      header_.steps = choices ? "1 of 4" : "1 of 3";
      break;
    case 1:
      header_.instructions =
          "Choose whether to display instructions.  You may also display a custom message before "
          "the learning game.";
      header_.steps = choices ? "2 of 4" : "2 of 3";
      backEnabled_ = true;
      break;
    case 2:
      header_.instructions =
          "Click the \u2018Add\u2019 button to enter new questions.  You can enter as many "
          "questions as you like.";
      header_.steps = choices ? "3 of 4" : "3 of 3";
      if (typeEnabled_)
        finishEnabled_ = false;
      else
        backEnabled_ = true;
      break;
    case 3:
      header_.instructions = "Please provide feedback to be displayed for this learning game.";
      header_.steps = "4 of 4";
      nextEnabled_ = true;
      break;
    default:
      header_.instructions =
          isNew_ ? "Congratulations! You have successfully created a learning game."
                 : "Congratulations! You have successfully updated the learning game.";
      header_.steps = "FINISH";
      backEnabled_ = true;
      nextEnabled_ = false;
      finishEnabled_ = true;
      break;
  }
  Changed();
}

void GameWizard::ShowPage(int page) {
  if (page_ == kLastWizardPage && page != kLastWizardPage) nextEnabled_ = true;
  page_ = page;
  if (page_ == 0) backEnabled_ = false;
}

void GameWizard::Warn(std::string_view text) {
  plx::MessageBoxRequest box;
  box.text = std::string(text);
  box.icon = plx::MessageIcon::Exclamation;
  Prompter().MessageBox(box);
}

bool GameWizard::CheckTitle() {
  if (plx::Trim(title_).empty()) {
    Warn("Please provide a title for this learning game.");
    focus_ = WizardField::kTitle;
    return false;
  }
  if (plx::Val(plx::Trim(timeLimit_)) == 0) timeLimit_ = "30";
  if (plx::Val(plx::Trim(passingScore_)) > 100) passingScore_ = "100";
  return true;
}

bool GameWizard::CheckQuestions() {
  if (list_.IsEmpty()) {
    Warn("A learning game has to have atleast one question");
    focus_ = WizardField::kAddButton;
    return false;
  }
  return true;
}

void GameWizard::Next() {
  CleanPassingScore();
  CleanTimeLimit();
  switch (page_) {
    case 0:
      if (!CheckTitle()) return Changed();
      ShowPage(1);
      break;
    case 1:
      ShowPage(2);
      break;
    case 2:
      if (!CheckQuestions()) return Changed();
      ShowPage(type_ == GameType::kChoices ? 3 : 4);
      break;
    case 3:
      if (passFeedback_.empty()) passFeedback_ = " ";
      if (failFeedback_.empty()) failFeedback_ = " ";
      ShowPage(4);
      break;
    default:
      break;
  }
  UpdatePageInfo();
}

void GameWizard::Back() {
  if (page_ < 1) return;
  CleanPassingScore();
  CleanTimeLimit();
  if (page_ == 1) {
    ShowPage(0);
  } else if (page_ == kLastWizardPage) {
    ShowPage(type_ == GameType::kChoices ? 3 : 2);
  } else {
    ShowPage(page_ - 1);
  }
  UpdatePageInfo();
}

bool GameWizard::Cancel() {
  plx::MessageBoxRequest box;
  box.text = "Do you wish to exit the learning game wizard?";
  box.buttons = plx::MessageButtons::YesNo;
  if (Prompter().MessageBox(box).button == plx::MessageResult::No) return false;
  closed_ = true;
  Changed();
  return true;
}

GameSettings GameWizard::Game() const {
  GameSettings game;
  game.type = type_;
  game.title = title_;
  game.timeLimit = timeLimit_;
  game.requireCompletion = requireCompletion_;
  game.passingScore = passingScore_;
  game.passFeedback = passFeedback_;
  game.failFeedback = failFeedback_;
  game.audioEffects = audioEffects_;
  game.showInstructions = showInstructions_;
  game.customMessage = customMessage_;
  game.customText = customText_;
  game.questions = list_.Questions();
  return game;
}

bool GameWizard::Finish() {
  CleanPassingScore();
  CleanTimeLimit();
  if (!CheckTitle()) {
    ShowPage(0);
    UpdatePageInfo();
    return false;
  }
  if (!CheckQuestions()) {
    ShowPage(2);
    UpdatePageInfo();
    return false;
  }
  if (!services_.app) {
    Warn("The learning game could not be written: no presentation is open.");
    return false;
  }
  const InsertedGame inserted = InsertGameSlide(*services_.app, Game(), slideId_);
  if (inserted.slideId != 0) slideId_ = inserted.slideId;
  if (!inserted.status) {
    plx::Trace("Interaction: Finish failed: " + inserted.status.Reason());
    Warn("The learning game could not be written: " + inserted.status.Reason() + ".");
    Changed();
    return false;
  }
  closed_ = true;
  Changed();
  return true;
}

void GameWizard::Load(const StoredGame& game, std::int32_t slideId) {
  isNew_ = false;
  slideId_ = slideId;
  title_ = game.title;
  timeLimit_ = game.timeLimit;
  if (game.type) SelectType(*game.type);
  typeEnabled_ = false;
  passingScore_ = game.passingScore;
  requireCompletion_ = game.requireCompletion;
  showInstructions_ = game.showInstructions;
  timeLimit_ = game.timeLimit;
  audioEffects_ = game.audioEffects;
  if (game.customMessage) {
    customMessage_ = true;
    customText_ = game.customText;
  }
  passFeedback_ = game.passFeedback;
  failFeedback_ = game.failFeedback;
  for (const QuestionRow& row : game.questions) list_.AppendRow(row);
  list_.DropPlaceholderRow();
  list_.FillNos();
  list_.Select(1);
  UpdatePageInfo();
}

}  // namespace authoring::games
