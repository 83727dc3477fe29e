// The learning-game wizard's models without a screen: number cleaning, the
// page flow with its header texts and buttons, the type change, the question
// list's operations and colours, and the three question editors.
#include <gtest/gtest.h>

#include "authoring/games/game_wizard.h"
#include "authoring/games/number_text.h"
#include "authoring/games/question_list.h"
#include "authoring/games/tests/games_world.h"

namespace authoring::games {
namespace {

using testing::QuestionsOf;
using testing::Store;
using testing::WizardWorld;
using Strings = std::vector<std::string>;

// ---- Numbers and rows -------------------------------------------------------

TEST(GameNumbers, TypedNumbersAreCleanedToFitTheirBox) {
  // Each typed text is cleaned twice, once under the limits of the score box and once under those
  // of the time box.
  struct Case {
    const char* typed;
    const char* score;  // box of 3, at most 100
    const char* time;   // box of 5
  };
  // 12.5 fits whole into five characters, but three would leave a point at the end, so 12 is
  // expected. 1e40 ends at 100 where an upper limit is set and at 99999, the largest whole number
  // of five digits, where only the width counts. Text without a number gives 0, and a minus sign
  // is dropped.
  const Case cases[] = {
      {"-45", "45", "45"},    {"12s", "12", "12"},       {"7.5", "7.5", "7.5"}, {"abc", "0", "0"},
      {"", "0", "0"},         {"1e40", "100", "99999"},  {"250", "100", "250"}, {"-20", "20", "20"},
      {"12.5", "12", "12.5"}, {".1234", "0.1", "0.123"}, {" 5 ", "5", "5"},     {"-0", "0", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CleanNumberText(c.typed, {.maxChars = 3, .upper = 100}), c.score) << c.typed;
    EXPECT_EQ(CleanNumberText(c.typed, {.maxChars = 5}), c.time) << c.typed;
  }
  // Default stream formatting would print this value with an exponent; the box needs all 21
  // digits.
  EXPECT_EQ(PlainDecimal(1e20), "100000000000000000000");
  EXPECT_EQ(PlainDecimal(-1), "-1");
}

// CR and LF are replaced separately, so the pair leaves two blanks between b and c.
TEST(QuestionRows, BreakersBecomeBlanks) { EXPECT_EQ(BlankRowBreakers("a\tb\r\nc"), "a b  c"); }

// ---- The wizard's pages -----------------------------------------------------

TEST(GameWizard, NewWizardStartsOnPageZeroWithTheDefaults) {
  // Built without an application: the wizard's pages, fields and list work with no presentation
  // open.
  WizardWorld f;
  GameWizard& w = f.w();
  EXPECT_EQ(w.CurrentPage(), 0);
  EXPECT_EQ(w.Type(), GameType::kChoices);
  EXPECT_EQ(w.Title(), "Choices");
  EXPECT_EQ(w.PassingScore(), "80");
  EXPECT_EQ(w.TimeLimit(), "30");
  EXPECT_FALSE(w.AudioEffects());
  EXPECT_FALSE(w.RequireCompletion());
  EXPECT_TRUE(w.ShowInstructions());
  EXPECT_FALSE(w.CustomMessage());
  EXPECT_FALSE(w.CustomTextEnabled());
  EXPECT_EQ(w.PassFeedback(), "Congratulations, you have passed.");
  EXPECT_EQ(w.FailFeedback(), "You did not pass.");
  EXPECT_FALSE(w.BackEnabled());
  EXPECT_TRUE(w.NextEnabled());
  EXPECT_FALSE(w.FinishEnabled());
  EXPECT_EQ(w.Header().title, "Learning Games Wizard");
  EXPECT_EQ(w.Header().steps, "1 of 4");
  // An empty list still has a row 1, the placeholder, with a blank number and the prompt in column
  // 1.
  EXPECT_TRUE(w.List().IsEmpty());
  EXPECT_EQ(w.List().Cell(1, 0), "");
  EXPECT_EQ(w.List().Cell(1, 1), "Click 'Add...' to enter a new question");
}

TEST(GameWizard, TypeChangeReplacesOnlyTypeTitlesAndResetsTheTime) {
  struct Case {
    std::string title;
    GameType type;
    std::string titleAfter, time, steps;
  };
  // The title is replaced when it is empty or exactly the old type's name. The lower-case
  // "choices" counts as the author's own title and stays. Both other types bring a limit of 60 and
  // three steps, where Choices has 30 and four.
  const Case cases[] = {
      {"Choices", GameType::kWordQuiz, "Word Quiz", "60", "1 of 3"},
      {"choices", GameType::kWordQuiz, "choices", "60", "1 of 3"},
      {"", GameType::kSequence, "Sequence", "60", "1 of 3"},
      {"My game", GameType::kSequence, "My game", "60", "1 of 3"},
      {"Sequence", GameType::kSequence, "Sequence", "30", "1 of 4"},  // no change: Choices stays
  };
  for (const Case& c : cases) {
    WizardWorld f;
    // 99 is the default of no type, so a reset limit can be told from one that was kept.
    f.w().SetTimeLimit("99");
    f.w().SetTitle(c.title);
    // Choices is already the type of a new wizard. Selecting it again must not count as a change,
    // or the typed 99 would be lost.
    if (c.type == GameType::kSequence && c.title == "Sequence") {
      f.w().SelectType(GameType::kChoices);  // no change of entry: nothing runs
      EXPECT_EQ(f.w().TimeLimit(), "99");
      continue;
    }
    f.w().SelectType(c.type);
    EXPECT_EQ(f.w().Title(), c.titleAfter) << c.title;
    EXPECT_EQ(f.w().TimeLimit(), c.time) << c.title;
    EXPECT_EQ(f.w().Header().steps, c.steps) << c.title;
    EXPECT_NE(GameWizard::Description(c.type).find(TypeName(c.type)), std::string::npos);
  }
}

TEST(GameWizard, PagesHeaderTextsAndButtonsByTypeNextAndBack) {
  struct Step {
    char move;  // 'N' next, 'B' back
    int page;
    const char* steps;
    // The button states expected after the move, not before it.
    bool back, next, finish;
  };
  struct Case {
    GameType type;
    std::vector<Step> steps;
  };
  // Word Quiz has no feedback page: Next goes from page 2 to 4 and Back from 4 to 2. Finish is off
  // until page 4 has been reached once and then stays on, so the same page 2 expects false on the
  // way forward and true on the way back.
  const Case cases[] = {
      {GameType::kChoices,
       {{'N', 1, "2 of 4", true, true, false},
        {'N', 2, "3 of 4", true, true, false},
        {'N', 3, "4 of 4", true, true, false},
        {'N', 4, "FINISH", true, false, true},
        {'B', 3, "4 of 4", true, true, true},
        {'B', 2, "3 of 4", true, true, true},
        {'B', 1, "2 of 4", true, true, true},
        {'B', 0, "1 of 4", false, true, true}}},
      {GameType::kWordQuiz,
       {{'N', 1, "2 of 3", true, true, false},
        {'N', 2, "3 of 3", true, true, false},
        {'N', 4, "FINISH", true, false, true},
        {'B', 2, "3 of 3", true, true, true},
        {'N', 4, "FINISH", true, false, true}}},
  };
  for (const Case& c : cases) {
    WizardWorld f;
    f.w().SelectType(c.type);
    // Added before the walk starts, because Next does not leave page 2 while the list is empty.
    f.Add({"Q1"});
    for (const Step& s : c.steps) {
      s.move == 'N' ? f.w().Next() : f.w().Back();
      SCOPED_TRACE(std::string(TypeName(c.type)) + " page " + std::to_string(s.page));
      EXPECT_EQ(f.w().CurrentPage(), s.page);
      EXPECT_EQ(f.w().Header().steps, s.steps);
      EXPECT_EQ(f.w().BackEnabled(), s.back);
      EXPECT_EQ(f.w().NextEnabled(), s.next);
      EXPECT_EQ(f.w().FinishEnabled(), s.finish);
    }
    // A walk with valid fields must raise no message in either direction.
    EXPECT_TRUE(f.prompter.Questions().empty());
  }
}

TEST(GameWizard, HeaderInstructionsAndFinishTextsSayNewOrEdit) {
  WizardWorld f;
  EXPECT_EQ(f.w().Header().instructions,
            "Choose a learning game type and enter information about the learning game.");
  f.w().Next();
  EXPECT_EQ(f.w().Header().instructions,
            "Choose whether to display instructions.  You may also display a custom message "
            "before the learning game.");
  f.w().Next();
  EXPECT_EQ(f.w().Header().instructions,
            "Click the \u2018Add\u2019 button to enter new questions.  You can enter as many "
            "questions as you like.");
  // Without a question the next call would stay on page 2 and the feedback instructions would
  // never show.
  f.Add({"Q"});
  f.w().Next();
  EXPECT_EQ(f.w().Header().instructions,
            "Please provide feedback to be displayed for this learning game.");
  f.w().Next();
  // Nothing is made before Finish: the last page says what Finish does.
  EXPECT_EQ(f.w().Header().instructions, "Click Finish to create the learning game.");
  EXPECT_EQ(f.w().FinishMessage(),
            "Click the Finish button to insert the learning game into your presentation.  Your "
            "learning game will be inserted into a new slide as a placeholder and will be "
            "displayed as a learning game when published.");

  // A second wizard, because loading a stored game is what turns a new one into an edit. Only the
  // title is filled in here; the finish text depends on the mode and not on the game's content.
  WizardWorld edit;
  StoredGame stored;
  stored.title = "T";
  edit.w().Load(stored, 300);
  EXPECT_FALSE(edit.w().IsNew());
  EXPECT_EQ(edit.w().FinishMessage(),
            "Click the Finish button to update the learning game in your presentation.");
}

TEST(GameWizard, TypedFieldsKeepTheirBoxesLimitsAndLoseRowBreakers) {
  WizardWorld f;
  // The setter only cuts to the box's width, so 123 stands although it is above 100. The upper
  // limit is applied later, when the number is cleaned or the page is left.
  f.w().SetPassingScore("1234");  // the box holds three characters
  EXPECT_EQ(f.w().PassingScore(), "123");
  f.w().SetTimeLimit("1234567");  // and five
  EXPECT_EQ(f.w().TimeLimit(), "12345");
  // Three breakers in all: the TAB gives one blank, and the CR and LF give two more before
  // "lakes".
  f.w().SetTitle("Rivers\tand\r\nlakes");
  EXPECT_EQ(f.w().Title(), "Rivers and  lakes");
  f.w().SetPassFeedback("Well\ndone");
  EXPECT_EQ(f.w().PassFeedback(), "Well done");
  f.w().SetFailFeedback(std::string(300, 'x'));  // no limit
  EXPECT_EQ(f.w().FailFeedback().size(), 300u);
}

TEST(GameWizard, PageChecksWarnAndCorrectTheNumbers) {
  WizardWorld f;
  // A title of blanks counts as missing, so Next stays on page 0 and puts the focus on the title.
  f.w().SetTitle("   ");
  f.w().Next();
  EXPECT_EQ(f.w().CurrentPage(), 0);
  EXPECT_EQ(f.w().Focus(), WizardField::kTitle);
  // Compared as a whole list, so a second warning for the same page would fail here too.
  ASSERT_EQ(f.Messages(), Strings{"Please provide a title for this learning game."});
  EXPECT_EQ(f.prompter.Questions()[0].message.icon, plx::MessageIcon::Exclamation);
  EXPECT_EQ(f.prompter.Questions()[0].caption, "Tessaly Plexivo");

  f.w().SelectType(GameType::kSequence);
  f.w().SetTitle("Order");
  // Out-of-range numbers are corrected and do not hold the page back: 0 becomes 30, although
  // choosing Sequence had set 60, and 150 becomes 100.
  f.w().SetTimeLimit("0");
  f.w().SetPassingScore("150");
  f.w().Next();
  EXPECT_EQ(f.w().CurrentPage(), 1);
  EXPECT_EQ(f.w().TimeLimit(), "30");  // for every type
  EXPECT_EQ(f.w().PassingScore(), "100");

  // The first Next goes from page 1 to 2; the second is refused there because the list is empty.
  f.w().Next();
  f.w().Next();  // no question yet
  EXPECT_EQ(f.w().CurrentPage(), 2);
  EXPECT_EQ(f.Messages().back(), "A learning game has to have atleast one question");
  EXPECT_EQ(f.w().Focus(), WizardField::kAddButton);

  // The two clean calls correct their own field without a page change, so they are tested apart
  // from Next.
  f.w().SetPassingScore("-45");
  f.w().CleanPassingScore();
  EXPECT_EQ(f.w().PassingScore(), "45");
  f.w().SetTimeLimit("12s");
  f.w().CleanTimeLimit();
  EXPECT_EQ(f.w().TimeLimit(), "12");
}

TEST(GameWizard, EmptyFeedbackBecomesOneBlankOnLeavingTheFeedbackPage) {
  WizardWorld f;
  f.w().Next();
  f.w().Next();
  f.Add({"Q"});
  f.w().Next();
  ASSERT_EQ(f.w().CurrentPage(), 3);
  // Both texts are set on page 3 and read after Next has left it. The empty one is then a single
  // blank, and the TAB in the other has become a blank as in any row text.
  f.w().SetPassFeedback("");
  f.w().SetFailFeedback("Try\tagain");
  f.w().Next();
  EXPECT_EQ(f.w().PassFeedback(), " ");
  EXPECT_EQ(f.w().FailFeedback(), "Try again");
}

TEST(GameWizard, CustomMessageBoxIsUsableOnlyWhileTicked) {
  WizardWorld f;
  f.w().SetCustomMessage(true);
  EXPECT_TRUE(f.w().CustomTextEnabled());
  EXPECT_EQ(f.w().Focus(), WizardField::kCustomText);
  // Unlike the title and the feedback texts, the custom message keeps its line break.
  f.w().SetCustomText("Read me\nfirst");
  // Unticking only disables the box. The text stays, so ticking again does not make the author
  // retype it.
  f.w().SetCustomMessage(false);
  EXPECT_FALSE(f.w().CustomTextEnabled());
  EXPECT_EQ(f.w().CustomText(), "Read me\nfirst");
}

TEST(GameWizard, CancelAsksAndOnlyNoKeepsTheWizard) {
  WizardWorld f;
  f.w().SetTitle("Kept");
  // The scripted answer has to be queued before the call, because Cancel asks its question at
  // once.
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
  EXPECT_FALSE(f.w().Cancel());
  EXPECT_FALSE(f.w().Closed());
  EXPECT_EQ(f.w().Title(), "Kept");
  // Yes closes the wizard. The same instance is used again, which also shows that the refused
  // Cancel left it working.
  f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
  EXPECT_TRUE(f.w().Cancel());
  EXPECT_TRUE(f.w().Closed());
  const plx::PromptQuestion& q = f.prompter.Questions().back();
  EXPECT_EQ(q.text, "Do you wish to exit the learning game wizard?");
  EXPECT_EQ(q.message.buttons, plx::MessageButtons::YesNo);
  EXPECT_EQ(q.message.icon, plx::MessageIcon::None);
}

TEST(GameWizard, FinishFromAnyPageRunsTheTitleAndQuestionChecks) {
  WizardWorld f;  // no presentation: the checks come first
  // The wizard goes to page 4 once so that Finish is enabled. From then on Finish can be pressed
  // on pages whose checks no longer hold.
  f.w().Next();
  f.w().Next();
  f.Add({"Q"});
  f.w().Next();
  f.w().Next();
  ASSERT_TRUE(f.w().FinishEnabled());
  f.w().Back();
  f.w().Back();  // page 2
  // Takes away the only question after page 2 has been passed, so Finish has to check the list
  // again itself.
  f.w().RemoveQuestion();
  ASSERT_TRUE(f.w().List().IsEmpty());
  f.w().Back();
  f.w().Back();  // page 0
  f.w().SetTitle(" ");
  f.w().Back();
  // Title and list are both invalid now. Only the title is reported, so the checks stop at the
  // first failure, in page order.
  EXPECT_FALSE(f.w().Finish());
  EXPECT_EQ(f.w().CurrentPage(), 0);
  EXPECT_EQ(f.Messages().back(), "Please provide a title for this learning game.");
  f.w().SetTitle("T");
  // With the title valid, the limit is corrected to 30 and Finish then fails on the empty list.
  // The correction stays although Finish returns false, and the wizard moves to page 2, where the
  // question can be added.
  f.w().SetTimeLimit("0");
  EXPECT_FALSE(f.w().Finish());
  EXPECT_EQ(f.w().CurrentPage(), 2);
  EXPECT_EQ(f.w().TimeLimit(), "30");
  EXPECT_EQ(f.Messages().back(), "A learning game has to have atleast one question");
  EXPECT_FALSE(f.w().Closed());
}

// ---- The question list ------------------------------------------------------

TEST(QuestionList, FirstQuestionReplacesThePlaceholderAndLocksTheType) {
  WizardWorld f;
  // The type is set first because it brings the limit of 60 with which the editor is expected to
  // open.
  f.w().SelectType(GameType::kWordQuiz);
  // The queued script plays the author: it runs when the wizard opens the editor, so it must be in
  // place before AddQuestion.
  f.editors.Queue(Store("Capital of France?", {"Paris"}));
  f.w().AddQuestion();
  ASSERT_EQ(f.editors.shown.size(), 1u);
  EXPECT_EQ(f.editors.shown[0].number, "1");
  EXPECT_EQ(f.editors.shown[0].time, "60");
  EXPECT_EQ(f.editors.shown[0].caption, "Word Quiz Interaction");
  const QuestionList& list = f.w().List();
  // Still one row: the question took the placeholder's place and was not appended after it.
  ASSERT_EQ(list.RowCount(), 1);
  EXPECT_EQ(list.Cell(1, 0), "1");
  EXPECT_EQ(list.Cell(1, 1), "Capital of France?");
  EXPECT_FALSE(f.w().TypeEnabled());
  f.w().RemoveQuestion();
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_FALSE(f.w().TypeEnabled());  // stays locked
  EXPECT_EQ(list.Cell(1, 0), "");
  EXPECT_EQ(list.Cell(1, 11), "60");  // Remove keeps columns 10 and 11
}

TEST(QuestionList, AddWithNextQuestionAndDoneAppendsAfterTheLastRow) {
  WizardWorld f;
  f.Add({"Q1", "Q2", "Q3"});
  f.editors.Queue([](QuestionEditor& e) {
    // A cast to a reference throws when the editor has another type, so a wrong editor fails the
    // test instead of being skipped.
    auto& c = dynamic_cast<ChoicesEditor&>(e);
    c.SetQuestion("Q4");
    c.SetAnswer(1, "a");
    c.SetAnswer(2, "b");
    c.SetCorrect(2);
    // Stores Q4 and clears the form for the next question in the same editor. The number moves on
    // to 5 and no answer is chosen, so the second question needs its own correct answer before
    // Done.
    c.NextQuestion();
    EXPECT_EQ(c.Number(), "5");
    EXPECT_EQ(c.Question(), "");
    EXPECT_EQ(c.Correct(), 0);
    c.SetQuestion("Q5");
    c.SetAnswer(1, "x");
    c.SetAnswer(2, "y");
    c.SetCorrect(1);
    c.Done();
  });
  f.w().AddQuestion();
  // Only one editor was opened for both questions; its recorded number is the one at opening, 4.
  EXPECT_EQ(f.editors.shown.back().number, "4");
  EXPECT_EQ(QuestionsOf(f.w().List()), (Strings{"Q1", "Q2", "Q3", "Q4", "Q5"}));
  // The selection follows the row stored last.
  EXPECT_EQ(f.w().List().CurrentRow(), 5);
  EXPECT_EQ(f.w().List().Cell(5, 0), "5");
}

TEST(QuestionList, MovesActOnTheBlockAsTheExamplesSay) {
  struct Case {
    // The two ends of the selected block as given to Select; current may lie below end.
    int current, end;
    void (QuestionList::*move)();
    Strings order;
    int top, bottom;
  };
  // For rows 2 to 3, Up carries the block over row 1: 1 2 3 4 5 becomes 2 3 1 4 5 and the block
  // stands at 1 to 2. Selecting the same rows from the bottom gives the same result, with the ends
  // put in order. Top on a block already at the top, and Down on one at the bottom, change
  // nothing.
  const Case cases[] = {
      {2, 3, &QuestionList::Up, {"2", "3", "1", "4", "5"}, 1, 2},
      {3, 2, &QuestionList::Up, {"2", "3", "1", "4", "5"}, 1, 2},
      {1, 2, &QuestionList::Bottom, {"3", "4", "5", "1", "2"}, 4, 5},
      {1, 2, &QuestionList::Top, {"1", "2", "3", "4", "5"}, 1, 2},
      {4, 5, &QuestionList::Down, {"1", "2", "3", "4", "5"}, 4, 5},
      {2, 3, &QuestionList::Down, {"1", "4", "2", "3", "5"}, 3, 4},
      {4, 5, &QuestionList::Top, {"4", "5", "1", "2", "3"}, 1, 2},
  };
  for (const Case& c : cases) {
    QuestionList list;
    for (int i = 1; i <= 5; ++i) {
      QuestionRow row;
      row[kQuestionField] = std::to_string(i);
      // The time carries the row's first position, so after a move it shows whether the columns
      // travelled together.
      row[kTimeField] = "t" + std::to_string(i);
      list.AppendRow(row);
    }
    // The placeholder has to go before numbering and selecting, so that question i stands in row
    // i.
    list.DropPlaceholderRow();
    list.FillNos();
    list.Select(c.current, c.end);
    (list.*c.move)();
    EXPECT_EQ(QuestionsOf(list), c.order);
    EXPECT_EQ(list.CurrentRow(), c.top);
    EXPECT_EQ(list.EndRow(), c.bottom);
    for (int r = 1; r <= 5; ++r) {
      // Numbers belong to positions and not to questions: after a move they again run from 1 to 5.
      EXPECT_EQ(list.Cell(r, kNumberField), std::to_string(r));
      EXPECT_EQ(list.Cell(r, kTimeField), "t" + list.Cell(r, kQuestionField));  // rows whole
    }
  }
}

TEST(QuestionList, RowsAreBandedWhiteAndGrey) {
  // Odd rows are white and even rows grey. The band follows the row's position, so a moved
  // question takes the colour of its new place.
  EXPECT_EQ(QuestionList::Background(1), 0xFFFFFFu);
  EXPECT_EQ(QuestionList::Background(2), 0xE9E9E9u);
  EXPECT_EQ(QuestionList::Background(3), 0xFFFFFFu);
  EXPECT_EQ(QuestionList::Background(4), 0xE9E9E9u);
}

TEST(QuestionList, EditAndRemoveOnThePlaceholderOnlyResetTheSelection) {
  WizardWorld f;
  // The placeholder is not a question, so no editor may open on it.
  f.w().EditQuestion();
  EXPECT_TRUE(f.editors.shown.empty());
  f.w().RemoveQuestion();
  EXPECT_TRUE(f.w().List().IsEmpty());
  f.Add({"A", "B", "C"});
  // Removing row 2 of A, B, C moves C up and gives it number 2.
  f.w().List().Select(2);
  f.w().RemoveQuestion();
  EXPECT_EQ(QuestionsOf(f.w().List()), (Strings{"A", "C"}));
  EXPECT_EQ(f.w().List().Cell(2, 0), "2");
}

// ---- The editors --------------------------------------------------------------

TEST(QuestionEditors, ChecksWarnAboutTheFirstProblemAndMoveTheFocus) {
  struct Case {
    GameType type;
    bool trueFalse;
    std::string question;
    Strings answers;
    // The answer number to choose, or 0 for none.
    int correct;
    std::string message;
    EditorField focus;
  };
  // Choices and Sequence need the first two slots filled: one, blank, three has two answers and
  // still warns, with the focus on slot 2. When both are empty the focus goes to slot 1. A
  // true/false question with a missing answer uses the single-answer message and puts the focus on
  // slot 1, even though slot 2 is the empty one. A missing correct answer moves the focus to no
  // field.
  const Case cases[] = {
      {GameType::kWordQuiz,
       false,
       "  ",
       {""},
       0,
       "Please enter the question",
       EditorField::kQuestion},
      {GameType::kWordQuiz,
       false,
       "Q",
       {" "},
       0,
       "Please enter the answer for the question",
       EditorField::kAnswer1},
      {GameType::kChoices,
       false,
       "Q",
       {"a", ""},
       1,
       "Please enter two or more answers.",
       EditorField::kAnswer2},
      {GameType::kChoices,
       false,
       "Q",
       {"", ""},
       1,
       "Please enter two or more answers.",
       EditorField::kAnswer1},
      {GameType::kChoices,
       true,
       "Q",
       {"True", ""},
       1,
       "Please enter the answer for the question",
       EditorField::kAnswer1},
      {GameType::kChoices,
       false,
       "Q",
       {"a", "b", "c", "d", "e"},
       0,
       "Please select the correct answer.",
       EditorField::kNone},
      {GameType::kSequence,
       false,
       "Q",
       {"one", "", "three"},
       0,
       "Please enter two or more answers.",
       EditorField::kAnswer2},
  };
  for (const Case& c : cases) {
    WizardWorld f;
    std::unique_ptr<QuestionEditor> e = MakeEditor(c.type, f.w(), f.prompter);
    auto* choices = dynamic_cast<ChoicesEditor*>(e.get());
    // Must come before the answers are typed, because switching to true/false overwrites them with
    // its own texts. The pointer is null for the other editors, whose cases leave the flag false.
    if (c.trueFalse) choices->SetTrueFalse(true);
    e->SetQuestion(c.question);
    for (std::size_t k = 0; k < c.answers.size(); ++k)
      e->SetAnswer(static_cast<int>(k) + 1, c.answers[k]);
    if (choices && c.correct) choices->SetCorrect(c.correct);
    e->Done();
    SCOPED_TRACE(c.message);
    EXPECT_FALSE(e->Closed());
    // Exactly one message, even where more is wrong: the first case lacks both question and
    // answer, and only the question is reported.
    ASSERT_EQ(f.Messages(), Strings{c.message});
    EXPECT_EQ(f.prompter.Questions()[0].message.icon, plx::MessageIcon::Exclamation);
    EXPECT_EQ(e->Focus(), c.focus);
    EXPECT_TRUE(f.w().List().IsEmpty());  // nothing written
  }
}

TEST(QuestionEditors, RowsInAddModeHoldEveryColumnOfTheType) {
  WizardWorld f;
  // This limit stands in when the editor's time is unusable: 0 and abc below both end as 45, while
  // 20 and 7.5 are kept.
  f.w().SetTimeLimit("45");
  struct Case {
    GameType type;
    bool trueFalse;
    Strings answers;
    int correct;
    std::string time;
    QuestionRow row;
  };
  // Slots keep their places: in the Sequence case answer 5 lands in field 7 and the empty slots 3
  // and 4 stay empty before it. The true/false case types no answers; the switch fills True and
  // False and puts the mark in slot 3. The question keeps its outer blanks, and types without a
  // correct answer store 0 as the key.
  const Case cases[] = {
      {GameType::kWordQuiz,
       false,
       {"Paris"},
       0,
       "20",
       {"7", " Q ", "0", "Paris", "", "", "", "", "", "", "-1", "20"}},
      {GameType::kChoices,
       false,
       {"a", "b", "", "d"},
       4,
       "0",
       {"7", " Q ", "4", "a", "b", "", "d", "", "", "", "-1", "45"}},
      {GameType::kChoices,
       true,
       {},
       2,
       "abc",
       {"7", " Q ", "2", "True", "False", "-1000000000", "", "", "", "", "-1", "45"}},
      {GameType::kSequence,
       false,
       {"1", "2", "", "", "5"},
       0,
       "7.5",
       {"7", " Q ", "0", "1", "2", "", "", "5", "", "", "-1", "7.5"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QuestionEditor> e = MakeEditor(c.type, f.w(), f.prompter);
    // The editor is made directly and not by AddQuestion, so the number has to be set by hand.
    e->SetNumber("7");
    auto* choices = dynamic_cast<ChoicesEditor*>(e.get());
    if (c.trueFalse) choices->SetTrueFalse(true);
    e->SetQuestion(" Q ");
    for (std::size_t k = 0; k < c.answers.size(); ++k)
      e->SetAnswer(static_cast<int>(k) + 1, c.answers[k]);
    // Set after the answers, because a slot without text cannot be chosen as correct.
    if (choices) choices->SetCorrect(c.correct);
    e->SetTime(c.time);
    e->Done();
    EXPECT_TRUE(e->Closed());
    const QuestionList& list = f.w().List();
    // All cases write into the same list, so each one checks the last row.
    EXPECT_EQ(list.Row(list.RowCount()), c.row);
  }
  EXPECT_TRUE(f.prompter.Questions().empty());
}

TEST(QuestionEditors, RewriteModeLeavesTheOtherColumnsAlone) {
  struct Case {
    GameType type;
    std::vector<int> untouched;
  };
  // A rewrite touches only the slots its editor has. Word Quiz has one answer, field 3, so fields
  // 4 to 9 stay. Choices has five, fields 3 to 7, so 8 and 9 stay. Sequence uses all seven.
  const Case cases[] = {
      {GameType::kWordQuiz, {0, 4, 5, 6, 7, 8, 9}},
      {GameType::kChoices, {0, 8, 9}},
      {GameType::kSequence, {0}},
  };
  for (const Case& c : cases) {
    WizardWorld f;
    f.w().SelectType(c.type);
    QuestionRow old;
    for (int i = 0; i < kRowFields; ++i)
      old[static_cast<std::size_t>(i)] = "old" + std::to_string(i);
    // The Choices editor needs a key that names an answer; without one, Done would stop at the
    // missing correct answer and the row would stay unchanged.
    old[kKeyField] = "1";
    f.w().List().AppendRow(old);
    f.w().List().DropPlaceholderRow();
    f.w().List().Select(1);
    f.editors.Queue([](QuestionEditor& e) {
      EXPECT_FALSE(e.AddMode());
      e.SetQuestion("new");
      // Filling every slot the editor offers makes sure that a column left alone is one it does
      // not own.
      for (int k = 1; k <= e.AnswerCount(); ++k) e.SetAnswer(k, "n" + std::to_string(k));
      e.SetTime("9");
      e.Done();
    });
    f.w().EditQuestion();
    const QuestionRow& row = f.w().List().Row(1);
    for (int column : c.untouched) {
      // The number is compared with the row's position, 1, and not with the old text.
      const std::string expected = column == 0 ? "1" : old[static_cast<std::size_t>(column)];
      EXPECT_EQ(row[static_cast<std::size_t>(column)], expected) << column;
    }
    EXPECT_EQ(row[kQuestionField], "new");
    EXPECT_EQ(row[kFirstSlot], "n1");
    // The reference is set to the editor's own value even when the row held another one.
    EXPECT_EQ(row[kReferenceField], "-1");
    EXPECT_EQ(row[kTimeField], "9");
  }
}

TEST(QuestionEditors, ChoicesCascadesOfTrueFalseAndTheCorrectButtons) {
  WizardWorld f;
  ChoicesEditor e(f.w(), f.prompter);
  // A correct button is usable only while its answer has text.
  EXPECT_FALSE(e.CorrectEnabled(3));
  e.SetAnswer(4, "four");
  EXPECT_TRUE(e.CorrectEnabled(4));
  e.SetCorrect(4);
  EXPECT_EQ(e.Correct(), 4);
  // Blanks count as no text: the button goes off and the choice it held is cleared, so no key can
  // point to an empty answer.
  e.SetAnswer(4, "  ");
  EXPECT_FALSE(e.CorrectEnabled(4));
  EXPECT_EQ(e.Correct(), 0);
  e.SetCorrect(3);  // disabled: nothing selected
  EXPECT_EQ(e.Correct(), 0);

  e.SetAnswer(1, "a");
  e.SetCorrect(1);
  // Switching replaces the typed answers, hides slots 3 to 5 and clears the chosen answer, since
  // the old choice belonged to other texts.
  e.SetTrueFalse(true);
  EXPECT_EQ(e.Answer(1), "True");
  EXPECT_EQ(e.Answer(2), "False");
  EXPECT_EQ(e.Answer(3), "");
  EXPECT_FALSE(e.AnswerVisible(3));
  EXPECT_EQ(e.Correct(), 0);
  // Switching back does not bring the earlier "a" back: all five answers end empty.
  e.SetTrueFalse(false);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(e.Answer(k), "");
  EXPECT_TRUE(e.AnswerVisible(5));
  EXPECT_EQ(e.Correct(), 0);
}

TEST(QuestionEditors, EditingATrueFalseRowOpensInTrueFalseWithItsKey) {
  WizardWorld f;
  // The mark in slot 3 is what makes the editor open as true/false. The answers Yes and No differ
  // from the standard True and False, to show that loading keeps the stored texts.
  f.w().List().AppendRow(QuestionRow{"1", "Sky is blue?", "2", "Yes", "No", "-1000000000", "", "",
                                     "", "", "-1", "30"});
  f.w().List().DropPlaceholderRow();
  f.editors.Queue([](QuestionEditor& e) {
    auto& c = dynamic_cast<ChoicesEditor&>(e);
    EXPECT_TRUE(c.TrueFalse());
    EXPECT_EQ(c.Correct(), 2);
    EXPECT_EQ(c.Answer(1), "Yes");
    EXPECT_EQ(c.Number(), "1");
    c.SetCorrect(1);
    c.Done();
  });
  f.w().EditQuestion();
  // Only the key differs from the loaded row, 1 in place of 2; the mark is written again, so the
  // question stays true/false.
  EXPECT_EQ(f.w().List().Row(1), (QuestionRow{"1", "Sky is blue?", "1", "Yes", "No", "-1000000000",
                                              "", "", "", "", "-1", "30"}));
}

TEST(QuestionEditors, NextQuestionThenEmptyDoneThenCancelKeepsTheAddedRows) {
  WizardWorld f;
  f.w().SelectType(GameType::kSequence);
  f.editors.Queue([](QuestionEditor& e) {
    // A number and a time set by hand show what carries over: the number goes from 3 to 4 and the
    // time stays 15.
    e.SetNumber("3");
    e.SetTime("15");
    e.SetQuestion("Order?");
    e.SetAnswer(1, "a");
    e.SetAnswer(2, "b");
    e.NextQuestion();
    EXPECT_EQ(e.Number(), "4");
    EXPECT_EQ(e.Time(), "15");
    // The form is empty after NextQuestion, so Done warns and stays open. Cancel then closes the
    // editor without taking back the row that NextQuestion stored.
    e.Done();
    EXPECT_FALSE(e.Closed());
    e.Cancel();
  });
  f.w().AddQuestion();
  EXPECT_EQ(f.Messages(), Strings{"Please enter the question"});
  EXPECT_EQ(QuestionsOf(f.w().List()), Strings{"Order?"});
  EXPECT_EQ(f.w().List().Cell(1, kTimeField), "15");
}

}  // namespace
}  // namespace authoring::games
