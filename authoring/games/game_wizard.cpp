/*
 * Holds the state of a learning game while the author steps through its pages, and turns it into a
 * slide at the end. The view passes in typed values and button presses, and changed() tells it to
 * show the state again. Page moves go through frame_, whose callbacks read type_ to choose the way
 * back and the header. Questions come from modal editors that are given this object by reference.
 * Next and Finish share the title and question checks; Finish then hands a snapshot from Game() to
 * InsertGameSlide, and Load goes the other way, filling the wizard from stored tags.
 */
#include "authoring/games/game_wizard.h"

#include "authoring/games/insert_game_slide.h"
#include "authoring/games/number_text.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring::games {

namespace {

// The number boxes: as many characters as their fields hold.
constexpr NumberBox kPassingScoreBox{.maxChars = GameWizard::kPassingScoreField.maxLength,
                                     .upper = 100};
constexpr NumberBox kTimeLimitBox{.maxChars = GameWizard::kTimeLimitField.maxLength};

bool IsTypeName(std::string_view title) {
  for (const std::string_view name : kGameTypeNames)
    if (title == name) return true;
  return false;
}

}  // namespace

GameWizard::GameWizard(Services services) : services_(std::move(services)), frame_(Flow()) {
  // The empty title becomes the name of the Choices type, and the time limit goes from its initial
  // "80" to "30".
  TypeChange();  // the type list selects "Choices" at creation
  list_.Select(1);
  frame_.Open(0);
  UpdatePageInfo();
}

// Pages 0 to 4, Back disabled on page 0; Back from the finish page skips the
// feedback page of a game without one.
wizards::WizardFlow GameWizard::Flow() {
  wizards::WizardFlow flow;
  flow.lastPage = kLastWizardPage;
  flow.firstStepPage = 0;
  // Next makes the same choice in the other direction on page 2. The two must agree, or Back would
  // open a page the author had not passed through.
  flow.previousPage = [this](int page) {
    if (page == kLastWizardPage) return type_ == GameType::kChoices ? 3 : 2;
    return page - 1;
  };
  flow.header = [this](int page) { return PageHeader(page); };
  return flow;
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

// A title is replaced while it is empty or exactly a type name, so "Choices" follows the type but
// "My quiz" stays. The time limit is replaced even when typed by hand, as long as the type is not
// yet locked.
void GameWizard::TypeChange() {
  if (typeEnabled_) timeLimit_ = type_ == GameType::kChoices ? "30" : "60";
  if (title_.empty() || IsTypeName(title_)) title_ = std::string(TypeName(type_));
  frame_.SetWizMessage();  // the step count follows the type
}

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
  // A true result locks the type. The editor is chosen by type_, so rows made for one type must
  // not meet the editor of another. Removing the questions later does not unlock it.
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
           "as a learning game when published.";
  return "Click the Finish button to update the learning game in your presentation.";
}

wizards::HeaderTexts GameWizard::PageHeader(int page) const {
  // The feedback page is the fourth step of four; only Choices has it.
  const int steps = type_ == GameType::kChoices || page == 3 ? 4 : 3;
  wizards::HeaderTexts header;
  header.title = std::string(kWizardTitle);
  switch (page) {
    case 0:
      header.instructions =
          "Choose a learning game type and enter information about the learning game.";
      break;
    case 1:
      header.instructions =
          "Choose whether to display instructions.  You may also display a custom message before "
          "the learning game.";
      break;
    case 2:
      header.instructions =
          "Click the \u2018Add\u2019 button to enter new questions.  You can enter as many "
          "questions as you like.";
      break;
    case 3:
      header.instructions = "Please provide feedback to be displayed for this learning game.";
      break;
    default:
      header.instructions = isNew_ ? "Click Finish to create the learning game."
                                   : "Click Finish to update the learning game.";
      header.steps = "FINISH";
      return header;
  }
  // Pages count from 0 and steps from 1: page 2 is step 3 of 4 for Choices and step 3 of 3 for the
  // other types. The finish page has already returned above.
  header.steps = wizards::StepText(page + 1, steps);
  return header;
}

// The page's header and the state of Finish (Back is the frame's).
void GameWizard::UpdatePageInfo() {
  // Finish first turns on at the last page and then stays on when the author goes back. Page 2
  // turns it off while the type is unlocked, that is, before a question has replaced the
  // placeholder row.
  switch (frame_.CurrentPage()) {
    case 2:
      if (typeEnabled_) finishEnabled_ = false;
      break;
    case kLastWizardPage:
      finishEnabled_ = true;
      break;
    default:
      break;
  }
  frame_.SetWizMessage();
  Changed();
}

void GameWizard::Warn(std::string_view text) {
  plx::MessageBoxRequest box;
  box.text = std::string(text);
  box.icon = plx::MessageIcon::Exclamation;
  Prompter().MessageBox(box);
}

bool GameWizard::CheckTitle() {
  // The title is trimmed for the test alone and kept as typed. Once it passes, the numbers are put
  // right without a message: a time limit of 0 becomes "30" whatever the type, and a score of 150
  // becomes "100".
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
  // Both boxes are cleaned first, so the checks see cleaned numbers even when the button is
  // pressed before a box has been left.
  CleanPassingScore();
  CleanTimeLimit();
  switch (frame_.CurrentPage()) {
    case 0:
      if (!CheckTitle()) return Changed();
      frame_.GoTo(1);
      break;
    case 1:
      frame_.GoTo(2);
      break;
    case 2:
      if (!CheckQuestions()) return Changed();
      frame_.GoTo(type_ == GameType::kChoices ? 3 : kLastWizardPage);
      break;
    case 3:
      // A cleared feedback is kept as one blank, which ReadGameTags trims to an empty text instead
      // of putting the default in its place.
      if (passFeedback_.empty()) passFeedback_ = " ";
      if (failFeedback_.empty()) failFeedback_ = " ";
      frame_.GoTo(kLastWizardPage);
      break;
    default:
      break;
  }
  UpdatePageInfo();
}

void GameWizard::Back() {
  if (frame_.CurrentPage() < 1) return;
  CleanPassingScore();
  CleanTimeLimit();
  frame_.Back();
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
    frame_.ReturnTo(0);
    UpdatePageInfo();
    return false;
  }
  if (!CheckQuestions()) {
    frame_.ReturnTo(2);
    UpdatePageInfo();
    return false;
  }
  if (!services_.app) {
    Warn("The learning game could not be written: no presentation is open.");
    return false;
  }
  const InsertedGame inserted = InsertGameSlide(*services_.app, Game(), slideId_);
  // The id is kept before the status is looked at. If a slide was added but the rest failed, the
  // next Finish passes its id and rebuilds that slide instead of adding a second one.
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
  // The type is still unlocked here, so a change of type lets TypeChange replace the time limit. A
  // Word Quiz stored with "45" goes to "60" and gets "45" back from the second assignment below.
  // Without a stored type the current one stays.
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
  // Rows are added to what the list already holds, so Load expects a newly built wizard. The
  // placeholder is dropped and the numbers are filled in after the rows are there.
  for (const QuestionRow& row : game.questions) list_.AppendRow(row);
  list_.DropPlaceholderRow();
  list_.FillNos();
  list_.Select(1);
  UpdatePageInfo();
}

}  // namespace authoring::games
