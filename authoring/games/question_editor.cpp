/*
 * Holds one question's fields while it is edited and turns them into a row of the wizard's list.
 * ValidateAndAddQuestion is the shared path: the type's Check may refuse, its Build makes the row,
 * and the row is appended in add mode or copied over the type's own columns of the current row in
 * rewrite mode. Done closes the editor after a success, while NextQuestion clears the texts and
 * goes on. Fill runs the other way, from a stored row into the fields.
 */
#include "authoring/games/question_editor.h"

#include "authoring/games/game_wizard.h"
#include "authoring/games/number_text.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace authoring::games {

namespace {

constexpr std::string_view kEnterQuestion = "Please enter the question";
constexpr std::string_view kEnterAnswer = "Please enter the answer for the question";
constexpr std::string_view kTwoOrMore = "Please enter two or more answers.";
constexpr std::string_view kSelectCorrect = "Please select the correct answer.";

std::size_t Index(int k) { return static_cast<std::size_t>(k - 1); }

}  // namespace

QuestionEditor::QuestionEditor(GameWizard& wizard, plx::Prompter& prompter)
    : wizard_(wizard), prompter_(prompter) {}

const std::string& QuestionEditor::Answer(int k) const {
  static const std::string kNone;
  if (k < 1 || k > static_cast<int>(answers_.size())) return kNone;
  return answers_[Index(k)];
}

void QuestionEditor::SetAnswer(int k, std::string_view text) {
  if (k < 1 || k > AnswerCount()) return;
  answers_[Index(k)] = BlankRowBreakers(text);
}

void QuestionEditor::CleanTime() { time_ = CleanNumberText(time_, kTimeBox); }

bool QuestionEditor::Blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

void QuestionEditor::Fill(const QuestionRow& row) {
  SetQuestion(row[kQuestionField]);
  // The virtual SetAnswer runs here, so a type's own rules apply to loaded answers too.
  for (int k = 1; k <= AnswerCount(); ++k) SetAnswer(k, row[Index(k) + kFirstSlot]);
  SetTime(row[kTimeField]);
}

std::optional<QuestionEditor::Refusal> QuestionEditor::Check() const {
  if (Blank(question_)) return Refusal{std::string(kEnterQuestion), EditorField::kQuestion};
  return std::nullopt;
}

QuestionRow QuestionEditor::Build(const std::string& time) const {
  QuestionRow row;
  row[kNumberField] = number_;
  row[kQuestionField] = question_;
  row[kKeyField] = "0";
  for (int k = 1; k <= AnswerCount() && k <= 7; ++k)
    row[Index(k) + kFirstSlot] = answers_[Index(k)];
  row[kReferenceField] = std::string(kEditorReference);
  row[kTimeField] = time;
  return row;
}

bool QuestionEditor::ValidateAndAddQuestion() {
  if (const std::optional<Refusal> refusal = Check()) {
    plx::MessageBoxRequest box;
    box.text = refusal->text;
    box.icon = plx::MessageIcon::Exclamation;
    prompter_.MessageBox(box);
    if (refusal->focus != EditorField::kNone) focus_ = refusal->focus;
    return false;
  }
  // A time whose number is zero gives way to the wizard's default: 0 stores the wizard's limit, 45
  // stores 45.
  const std::string time = plx::Val(time_) != 0 ? time_ : wizard_.TimeLimit();
  const QuestionRow row = Build(time);
  QuestionList& list = wizard_.List();
  if (addMode_) {
    list.AppendRow(row);
  } else {
    // Columns left out of Rewritten keep what the list already holds, such as 4 to 9 for a Word
    // Quiz.
    for (const int column : Rewritten())
      list.SetCell(list.CurrentRow(), column, row[static_cast<std::size_t>(column)]);
  }
  return true;
}

void QuestionEditor::Done() {
  // The stored row takes the time text as it stands, so it must be cleaned before validating.
  CleanTime();
  if (ValidateAndAddQuestion()) closed_ = true;
}

void QuestionEditor::ClearForNext() {
  question_.clear();
  for (int k = 1; k <= AnswerCount(); ++k) SetAnswer(k, "");
}

void QuestionEditor::NextQuestion() {
  if (!addMode_) return;
  CleanTime();
  if (!ValidateAndAddQuestion()) return;
  // Reached only after the row is stored, so a refused question keeps its texts for correction.
  // The time is not cleared and carries over to the next question.
  ClearForNext();
  // Counts on from the number shown, not from the list's length: 4 becomes 5.
  number_ = PlainDecimal(plx::Val(number_) + 1);
  focus_ = EditorField::kQuestion;
}

// ---- Word Quiz ----------------------------------------------------------------

std::optional<QuestionEditor::Refusal> WordQuizEditor::Check() const {
  if (auto refusal = QuestionEditor::Check()) return refusal;
  if (Blank(answers_[0])) return Refusal{std::string(kEnterAnswer), EditorField::kAnswer1};
  return std::nullopt;
}

QuestionRow WordQuizEditor::Build(const std::string& time) const {
  QuestionRow row = QuestionEditor::Build(time);
  for (int slot = kFirstSlot + 1; slot <= kLastSlot; ++slot)
    row[static_cast<std::size_t>(slot)].clear();
  return row;
}

// ---- Sequence -----------------------------------------------------------------

std::optional<QuestionEditor::Refusal> SequenceEditor::Check() const {
  if (auto refusal = QuestionEditor::Check()) return refusal;
  // Only the first two steps are required; blanks among steps 3 to 7 pass and are stored as they
  // are.
  for (int k = 1; k <= 2; ++k)
    if (Blank(answers_[Index(k)])) return Refusal{std::string(kTwoOrMore), AnswerField(k)};
  return std::nullopt;
}

// ---- Choices ------------------------------------------------------------------

void ChoicesEditor::SetAnswer(int k, std::string_view text) {
  QuestionEditor::SetAnswer(k, text);
  // Answers 1 and 2 are exempt because their buttons stay enabled even when blank; Check catches
  // those.
  if (k >= 3 && k <= 5 && Blank(answers_[Index(k)]) && correct_ == k) correct_ = 0;
}

bool ChoicesEditor::CorrectEnabled(int k) const {
  if (k == 1 || k == 2) return true;
  return k >= 3 && k <= 5 && !Blank(answers_[Index(k)]);
}

void ChoicesEditor::SetCorrect(int k) {
  if (k == 0)
    correct_ = 0;
  else if (CorrectEnabled(k))
    correct_ = k;
}

void ChoicesEditor::SetTrueFalse(bool trueFalse) {
  // Setting the same type again must return here, or it would wipe the answers already entered.
  if (trueFalse == trueFalse_) return;
  trueFalse_ = trueFalse;
  if (trueFalse_) {
    SetAnswer(1, "True");
    SetAnswer(2, "False");
    for (int k = 3; k <= 5; ++k) SetAnswer(k, "");
  } else {
    for (int k = 1; k <= 5; ++k) SetAnswer(k, "");
  }
  correct_ = 0;
}

void ChoicesEditor::Fill(const QuestionRow& row) {
  // The type is switched first because the switch overwrites the answers, and the key comes last
  // because buttons 3 to 5 need their answers to be enabled.
  if (row[kFirstSlot + 2] == kTrueFalseMark) SetTrueFalse(true);
  QuestionEditor::Fill(row);
  const double key = plx::Val(row[kKeyField]);
  // A key must be a whole number from 1 to 5: 2 selects answer 2, while 2.5 or 6 selects none.
  SetCorrect(key >= 1 && key <= 5 && key == static_cast<int>(key) ? static_cast<int>(key) : 0);
}

std::optional<QuestionEditor::Refusal> ChoicesEditor::Check() const {
  if (auto refusal = QuestionEditor::Check()) return refusal;
  if (trueFalse_) {
    if (Blank(answers_[0]) || Blank(answers_[1]))
      return Refusal{std::string(kEnterAnswer), EditorField::kAnswer1};
  } else {
    for (int k = 1; k <= 2; ++k)
      if (Blank(answers_[Index(k)])) return Refusal{std::string(kTwoOrMore), AnswerField(k)};
  }
  if (correct_ == 0) return Refusal{std::string(kSelectCorrect), EditorField::kNone};
  return std::nullopt;
}

QuestionRow ChoicesEditor::Build(const std::string& time) const {
  QuestionRow row = QuestionEditor::Build(time);
  row[kKeyField] = std::to_string(correct_);
  // The mark travels in answer 3's slot, which is where Fill looks for it.
  if (trueFalse_) row[kFirstSlot + 2] = std::string(kTrueFalseMark);
  row[kFirstSlot + 5].clear();
  row[kFirstSlot + 6].clear();
  return row;
}

void ChoicesEditor::ClearForNext() {
  QuestionEditor::ClearForNext();
  if (trueFalse_) {
    SetAnswer(1, "True");
    SetAnswer(2, "False");
  }
  // Blanking answers 1 and 2 does not clear their selection, so it is reset here.
  correct_ = 0;
}

std::unique_ptr<QuestionEditor> MakeEditor(GameType type, GameWizard& wizard,
                                           plx::Prompter& prompter) {
  switch (type) {
    case GameType::kWordQuiz:
      return std::make_unique<WordQuizEditor>(wizard, prompter);
    case GameType::kSequence:
      return std::make_unique<SequenceEditor>(wizard, prompter);
    case GameType::kChoices:
      break;
  }
  return std::make_unique<ChoicesEditor>(wizard, prompter);
}

}  // namespace authoring::games
