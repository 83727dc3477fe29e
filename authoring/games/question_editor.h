// The question editors: one small modal dialog per game type (Choices, Word
// Quiz, Sequence) on one base. An editor is in add mode while its "Next
// Question" button shows, and then appends one row to the wizard's list for
// every question stored; in rewrite mode it rewrites the list's current row
// (only the columns its type owns). The editor reaches the wizard (its list
// and default time limit) by reference for the whole visit.
//
// Texts set through the setters have TAB, CR and LF turned into blanks (a
// row cannot hold them). A refused check asks the prompter (a warning with
// the exclamation icon) and names the field to take the focus.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "authoring/games/number_text.h"
#include "authoring/games/question_row.h"
#include "platform/ui/prompter.h"
#include "platform/ui/translation.h"

namespace authoring::games {

class GameWizard;

// The fields of an editor, for the focus after a refused check.
enum class EditorField {
  kNone,
  kQuestion,
  kAnswer1,  // Word Quiz: the answer word; Choices answers 1-5; Sequence steps 1-7
  kAnswer2,
  kAnswer3,
  kAnswer4,
  kAnswer5,
  kAnswer6,
  kAnswer7,
  kTime,
};
inline EditorField AnswerField(int k) {
  return static_cast<EditorField>(static_cast<int>(EditorField::kAnswer1) + k - 1);
}

class QuestionEditor {
 public:
  // The time limit box: what it holds (the view's limit too).
  static constexpr NumberBox kTimeBox{.maxChars = 5};

  QuestionEditor(GameWizard& wizard, plx::Prompter& prompter);
  virtual ~QuestionEditor() = default;
  QuestionEditor(const QuestionEditor&) = delete;
  QuestionEditor& operator=(const QuestionEditor&) = delete;

  virtual GameType Type() const = 0;
  virtual std::string_view Caption() const = 0;       // the title bar
  virtual std::string_view Instructions() const = 0;  // the header's vInstructions
  static constexpr std::string_view kHeaderTitle = "Add Question";
  static constexpr std::string_view kEditHeaderTitle = "Update Question";
  // The header's vTitle: "Add Question" while adding, "Update Question" while
  // a listed question is rewritten.
  std::string_view HeaderTitle() const { return addMode_ ? kHeaderTitle : kEditHeaderTitle; }
  // How many answer or step fields the editor has (Word Quiz: 1).
  virtual int AnswerCount() const = 0;

  // State of the controls.
  bool AddMode() const { return addMode_; }  // "Next Question" visible
  void SetRewriteMode() { addMode_ = false; }
  const std::string& Number() const { return number_; }  // lblNo
  void SetNumber(std::string number) { number_ = std::move(number); }
  const std::string& Question() const { return question_; }
  void SetQuestion(std::string_view text) { question_ = BlankRowBreakers(text); }
  const std::string& Answer(int k) const;  // 1-based
  virtual void SetAnswer(int k, std::string_view text);
  const std::string& Time() const { return time_; }
  void SetTime(std::string_view text) { time_ = BlankRowBreakers(text); }
  // The time field left: its text becomes the absolute value of its number.
  void CleanTime();
  EditorField Focus() const { return focus_; }
  // The focus a check asked for, once (the view moves it, then it is none).
  EditorField TakeFocus() { return std::exchange(focus_, EditorField::kNone); }
  // Whether the editor has hidden itself (Done that passed, Cancel, close box).
  bool Closed() const { return closed_; }

  // Fills the fields from the list's row, as Edit does before showing it.
  virtual void Fill(const QuestionRow& row);

  // Checks the fields; on success appends (add mode) or rewrites (rewrite
  // mode) the row and answers true; otherwise warns and answers false.
  bool ValidateAndAddQuestion();
  // The buttons.
  void Done();
  void NextQuestion();
  void Cancel() { closed_ = true; }

 protected:
  struct Refusal {
    std::string text;
    EditorField focus = EditorField::kNone;  // kNone: the focus stays
  };
  static bool Blank(std::string_view text);
  virtual std::optional<Refusal> Check() const;
  // The row of the question with the time limit to store.
  virtual QuestionRow Build(const std::string& time) const;
  // The columns a rewrite sets, ascending.
  virtual std::vector<int> Rewritten() const = 0;
  virtual void ClearForNext();

  GameWizard& wizard_;
  plx::Prompter& prompter_;
  std::array<std::string, 7> answers_;

 private:
  bool addMode_ = true;
  bool closed_ = false;
  std::string number_;
  std::string question_;
  std::string time_ = "30";
  EditorField focus_ = EditorField::kNone;
};

class WordQuizEditor final : public QuestionEditor {
 public:
  using QuestionEditor::QuestionEditor;
  GameType Type() const override { return GameType::kWordQuiz; }
  std::string_view Caption() const override {
    return PLX_TRANSLATE_NOOP("authoring::games::QuestionEditorDialog", "Word Quiz Interaction");
  }
  std::string_view Instructions() const override { return "Enter a question and an answer."; }
  int AnswerCount() const override { return 1; }

 protected:
  std::optional<Refusal> Check() const override;
  QuestionRow Build(const std::string& time) const override;
  std::vector<int> Rewritten() const override { return {1, 2, 3, 10, 11}; }
};

class SequenceEditor final : public QuestionEditor {
 public:
  using QuestionEditor::QuestionEditor;
  GameType Type() const override { return GameType::kSequence; }
  std::string_view Caption() const override {
    return PLX_TRANSLATE_NOOP("authoring::games::QuestionEditorDialog", "Sequence Interaction");
  }
  std::string_view Instructions() const override {
    return "Enter a question and a sequence of steps.  The sequence can have up to seven steps.";
  }
  int AnswerCount() const override { return 7; }

 protected:
  std::optional<Refusal> Check() const override;
  std::vector<int> Rewritten() const override { return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}; }
};

class ChoicesEditor final : public QuestionEditor {
 public:
  using QuestionEditor::QuestionEditor;
  GameType Type() const override { return GameType::kChoices; }
  std::string_view Caption() const override {
    return PLX_TRANSLATE_NOOP("authoring::games::QuestionEditorDialog",
                              "Multiple Choice Interaction");
  }
  std::string_view Instructions() const override {
    return "Select \u2018Multiple Choice\u2019 or \u2018True False\u2019 question.  Enter the "
           "question "
           "and two to five answers.  Select the correct answer.";
  }
  int AnswerCount() const override { return 5; }

  bool TrueFalse() const { return trueFalse_; }
  // The question type options: runs the type switch when it changes.
  void SetTrueFalse(bool trueFalse);
  // The "Correct" buttons: 0 none, else 1 to 5.
  int Correct() const { return correct_; }
  // Selects answer k's button when it is enabled (0 clears every one).
  void SetCorrect(int k);
  bool CorrectEnabled(int k) const;
  // Answers 3 to 5 and their buttons show only for multiple choice.
  bool AnswerVisible(int k) const { return k <= 2 || !trueFalse_; }
  // An answer 3 to 5 that turns blank clears and disables its button.
  void SetAnswer(int k, std::string_view text) override;
  void Fill(const QuestionRow& row) override;

 protected:
  std::optional<Refusal> Check() const override;
  QuestionRow Build(const std::string& time) const override;
  std::vector<int> Rewritten() const override { return {1, 2, 3, 4, 5, 6, 7, 10, 11}; }
  void ClearForNext() override;

 private:
  bool trueFalse_ = false;
  int correct_ = 0;
};

// A new editor for the type.
std::unique_ptr<QuestionEditor> MakeEditor(GameType type, GameWizard& wizard,
                                           plx::Prompter& prompter);

}  // namespace authoring::games
