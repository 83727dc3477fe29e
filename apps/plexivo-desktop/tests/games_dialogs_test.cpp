// The learning games from the desktop's menu, offscreen: the start page, the
// wizard's pages and the three question editors driven through their
// widgets, each screen saved; the games read back from the deck the desktop
// saved.
#include "authoring/games/qt/game_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include "apps/plexivo-desktop/main_window.h"
#include "apps/plexivo-desktop/tests/games_desktop.h"
#include "authoring/games/game_tags.h"
#include "platform/base/paths.h"
#include "platform/ppt/builder.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/pptx/pptx.h"
#include "platform/ppt/tags.h"
#include "platform/settings/settings.h"
#include "platform/ui/qt/testing/qt_test_kit.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring::games {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using testing::Child;
using testing::Click;
using testing::Desktop;
using testing::Next;
using testing::Type;

// Runs three new games and one edit in a single session, so the slide numbers build on each other.
// Each new game goes in after the slide in view: the Word Quiz after slide 1 becomes slide 2, the
// Choices game slide 3, and the Sequence after slide 5 becomes slide 6. The edit then rewrites
// slide 2 in place, which is why the saved deck holds 6 slides and not 7.
TEST(GameDialogs, EachTypeIsAddedThroughTheDialogsAndEditedAgain) {
  Desktop f;
  // The slide in view decides where a new game lands, so this must come before Visit. In Visit, -1
  // asks for a new game and 0 or above picks a game from the start page's list.
  f.window->GotoSlide(1);
  // A Word Quiz after slide 1.
  f.Visit(
      -1,
      [&](GameWizardDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Interactions");
        ASSERT_NE(d.Banner(), nullptr);
        EXPECT_EQ(d.Banner()->Variable("vTitle"), "Learning Games Wizard");
        EXPECT_FALSE(Child<QPushButton>(&d, "backButton")->isEnabled());
        EXPECT_FALSE(d.FinishButton()->isEnabled());
        // The frame's row with the wizard's own captions, Finish after Next.
        EXPECT_EQ(d.CancelButton()->text(), "Cancel");
        EXPECT_EQ(d.BackButton()->text(), "< Back");
        EXPECT_EQ(d.NextButton()->text(), "Next >");
        EXPECT_EQ(d.FinishButton()->text(), "Finish");
        EXPECT_FALSE(d.NextButton()->isDefault());
        plx::qttest::SaveScreenshot(d, "games_wizard_page0");
        // The picture is kept as an image because QImage compares pixels; the check after the type
        // change would prove nothing on two pixmap handles.
        const QImage choices = Child<QLabel>(&d, "typePicture")->pixmap().toImage();
        EXPECT_FALSE(choices.isNull());
        auto* type = Child<QComboBox>(&d, "typeList");
        type->setCurrentIndex(1);
        // QComboBox sends activated for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand for the wizard to react to the new type.
        emit type->activated(1);
        EXPECT_NE(Child<QLabel>(&d, "typePicture")->pixmap().toImage(),
                  choices);  // the type's own picture
        EXPECT_EQ(Child<QLineEdit>(&d, "titleEdit")->text(), "Word Quiz");
        EXPECT_EQ(Child<QLineEdit>(&d, "timeLimitEdit")->text(), "60");
        EXPECT_EQ(d.Banner()->Variable("vSTEPs"), "1 of 3");
        // Markup characters and a non-ASCII letter, so that the tag read back at the end shows the
        // title stored as typed, neither escaped nor cut.
        Type(&d, "titleEdit", "Capitals <b> & é");
        Next(d);
        plx::qttest::SaveScreenshot(d, "games_wizard_page1");
        Next(d);
        plx::qttest::SaveScreenshot(d, "games_wizard_page2");
        // A Word Quiz leaves column 2 of the grid hidden; column 1, the question text, stays.
        EXPECT_TRUE(d.Grid()->isColumnHidden(2));
        EXPECT_FALSE(d.Grid()->isColumnHidden(1));
        Desktop::AddThrough(
            d,
            [](QWidget* e) {
              EXPECT_EQ(e->windowTitle(), "Word Quiz Interaction");
              EXPECT_EQ(Child<QLabel>(e, "numberLabel")->text(), "1");
              Type(e, "questionEdit", "Capital of France?");
              Type(e, "answerEdit", "Paris");
            },
            "games_editor_wordquiz");
        EXPECT_EQ(d.Grid()->model()->data(d.Grid()->model()->index(0, 1)).toString(),
                  "Capital of France?");
        // The type list is looked up by name, so it can be checked while another page is showing.
        // With a question in the game, the type is locked.
        EXPECT_FALSE(Child<QComboBox>(&d, "typeList")->isEnabled());
        Next(d);
        // A Word Quiz goes from page 2 straight to page 4. The Choices game below needs one more
        // Next, because page 3 lies between.
        EXPECT_EQ(d.Pages()->currentIndex(), 4);
        plx::qttest::SaveScreenshot(d, "games_wizard_page4");
        Click(&d, "finishButton");
        EXPECT_FALSE(d.isVisible());
      },
      "games_start_page");
  // Thumbnail rows count from 0, so row 1 is slide 2, the new game.
  EXPECT_EQ(f.window->Thumbnails()->currentRow(), 1);  // the view follows the new slide

  // A Choices game with a true/false question after the Word Quiz.
  f.Visit(-1, [&](GameWizardDialog& d) {
    // No type is picked here: the wizard starts on Choices, as the saved type of slide 3 confirms.
    Type(&d, "titleEdit", "Facts");
    Next(d);
    Next(d);
    Desktop::AddThrough(
        d,
        [](QWidget* e) {
          EXPECT_EQ(e->windowTitle(), "Multiple Choice Interaction");
          // The true/false option fills in the answers itself, so no answer is typed: the first
          // box reads True and the third is hidden.
          Click(e, "trueFalseOption");
          EXPECT_EQ(Child<QLineEdit>(e, "answerEdit1")->text(), "True");
          EXPECT_FALSE(Child<QLineEdit>(e, "answerEdit3")->isVisible());
          Type(e, "questionEdit", "Water is wet");
          Click(e, "correctOption1");
        },
        "games_editor_choices");
    Desktop::AddThrough(d, [](QWidget* e) {
      Type(e, "questionEdit", "Pick two");
      Type(e, "answerEdit1", "one");
      Type(e, "answerEdit2", "two");
      // An answer can be marked correct once its box has text. The third option is disabled while
      // box 3 is empty and becomes enabled as soon as "three" is typed.
      EXPECT_FALSE(Child<QRadioButton>(e, "correctOption3")->isEnabled());
      Type(e, "answerEdit3", "three");
      EXPECT_TRUE(Child<QRadioButton>(e, "correctOption3")->isEnabled());
      Click(e, "correctOption2");
    });
    Next(d);
    plx::qttest::SaveScreenshot(d, "games_wizard_page3");
    Next(d);
    Click(&d, "finishButton");
  });

  // A Sequence at the end.
  f.window->GotoSlide(5);
  // The deck has 5 slides by now, the two games included, so the Sequence follows slide 5 as slide
  // 6.
  f.Visit(-1, [&](GameWizardDialog& d) {
    auto* type = Child<QComboBox>(&d, "typeList");
    type->setCurrentIndex(2);
    emit type->activated(2);
    Next(d);
    Next(d);
    Desktop::AddThrough(
        d,
        [](QWidget* e) {
          // A Sequence has no correct option to click; its answers are saved in the order of their
          // boxes.
          Type(e, "questionEdit", "Count up");
          Type(e, "answerEdit1", "1");
          Type(e, "answerEdit2", "2");
          Type(e, "answerEdit3", "3");
        },
        "games_editor_sequence");
    // One Next is enough after the questions, as for the Word Quiz.
    Next(d);
    Click(&d, "finishButton");
  });

  // Edit the Word Quiz: add a question, move it up, remove the first.
  f.window->GotoSlide(1);
  // Index 0 is the first game in the start page's list, here the Word Quiz on slide 2.
  f.Visit(0, [&](GameWizardDialog& d) {
    EXPECT_FALSE(Child<QComboBox>(&d, "typeList")->isEnabled());
    EXPECT_EQ(Child<QComboBox>(&d, "typeList")->currentText(), "Word Quiz");
    Next(d);
    Next(d);
    Desktop::AddThrough(d, [](QWidget* e) {
      // The Paris question is already number 1, so the new one is offered as 2.
      EXPECT_EQ(Child<QLabel>(e, "numberLabel")->text(), "2");
      Type(e, "questionEdit", "Capital of Peru?");
      Type(e, "answerEdit", "Lima");
    });
    // Up acts on the question just added: Peru goes from row 1 to row 0 and Paris drops to row 1.
    // Selecting row 1 and removing it therefore takes out Paris and leaves Peru.
    Click(&d, "upButton");
    EXPECT_EQ(d.Grid()->selectionModel()->currentIndex().row(), 0);
    d.Grid()->selectRow(1);
    Click(&d, "removeButton");
    plx::qttest::SaveScreenshot(d, "games_wizard_edit_page2");
    Next(d);
    EXPECT_EQ(Child<QLabel>(&d, "finishMessageLabel")->text(),
              "Click the Finish button to update the learning game in your presentation.");
    Click(&d, "finishButton");
  });

  auto saved = f.Saved();
  ASSERT_EQ(saved->Slides().Count(), 6);
  const ppt::Slide& quiz = *saved->Slides().Item(2);
  EXPECT_EQ(GetTag(quiz, "INTERACTION_TYPE"), "Word Quiz");
  EXPECT_EQ(GetTag(quiz, "INTERACTION_TITLE"), "Capitals <b> & é");
  // The tags are numbered by what is left in the grid. Peru was entered as question 2 but is
  // stored as question 1, with no trace of the removed one in the count.
  EXPECT_EQ(GetTag(quiz, "INTERACTION_NO_OF_QUESTIONS"), "1");
  EXPECT_EQ(GetTag(quiz, "INTERACTION_Q_1"), "Capital of Peru?");
  EXPECT_EQ(GetTag(quiz, "INTERACTION_ANS_1_1"), "Lima");
  const ppt::Slide& facts = *saved->Slides().Item(3);
  EXPECT_EQ(GetTag(facts, "INTERACTION_TYPE"), "Choices");
  // This tag holds the number of the correct answer, counted from 1: option 1 was clicked for
  // "Water is wet", option 2 for "Pick two".
  EXPECT_EQ(GetTag(facts, "INTERACTION_ANS_1"), "1");
  // A true/false question has two answers; its third slot holds this number as the true/false
  // mark, where the next question holds the text "three".
  EXPECT_EQ(GetTag(facts, "INTERACTION_ANS_1_3"), "-1000000000");
  EXPECT_EQ(GetTag(facts, "INTERACTION_ANS_2"), "2");
  EXPECT_EQ(GetTag(facts, "INTERACTION_ANS_2_3"), "three");
  const ppt::Slide& steps = *saved->Slides().Item(6);
  EXPECT_EQ(GetTag(steps, "INTERACTION_TYPE"), "Sequence");
  EXPECT_EQ(GetTag(steps, "INTERACTION_ANS_1_3"), "3");
  // The time limit was not typed for this question, so the default of 60 seconds is what gets
  // stored.
  EXPECT_EQ(GetTag(steps, "INTERACTION_TIME_1"), "60");
}

// Two games with one title can be told apart just by their place in the list. Both are added after
// slide 1, so the second becomes slide 2 and pushes the first to slide 3. List index 1 must then
// open slide 3, which is thumbnail row 2.
TEST(GameDialogs, TwoGamesOfOneTitleAndCancelAskedBothWays) {
  Desktop f;
  for (int i = 0; i < 2; ++i) {
    f.window->GotoSlide(1);
    f.Visit(-1, [&](GameWizardDialog& d) {
      Type(&d, "titleEdit", "Same");
      Next(d);
      Next(d);
      Desktop::AddThrough(d, [](QWidget* e) {
        Type(e, "questionEdit", "Q");
        Type(e, "answerEdit1", "a");
        Type(e, "answerEdit2", "b");
        Click(e, "correctOption1");
      });
      Next(d);
      Next(d);
      Click(&d, "finishButton");
    });
  }
  // The checks inside the callback count for nothing if it is not run, so the flag is tested once
  // Visit returns.
  bool listed = false;
  f.Visit(1, [&](GameWizardDialog& d) {
    listed = true;
    EXPECT_EQ(Child<QLineEdit>(&d, "titleEdit")->text(), "Same");
    // The answer is queued before the click because the question is asked while the click is being
    // handled. No keeps the wizard open; Yes, queued below, closes it.
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
    Click(&d, "cancelButton");
    EXPECT_TRUE(d.isVisible());
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_TRUE(listed);
  EXPECT_EQ(f.prompter.Questions().back().text, "Do you wish to exit the learning game wizard?");
  // The view moved to the edited game although the wizard was cancelled.
  EXPECT_EQ(f.window->Thumbnails()->currentRow(), 2);  // the edited (second listed) game in view
}

// Escape is the Cancel button with its question on every page, wherever the
// focus is (the title box, the lists, the grid, the message box).
TEST(GameDialogs, EscapeAsksTheCancelQuestionOnEveryPage) {
  Desktop f;
  f.window->GotoSlide(1);
  f.Visit(-1, [&](GameWizardDialog& d) {
    // A widget gets the keyboard focus only in an active window, so the dialog is made active
    // before setFocus is used on its widgets.
    QApplication::setActiveWindow(&d);
    for (int page = 0; page < 5; ++page) {
      // The first target is the widget that has the focus as the page appears, or the dialog
      // itself if none has. The page's visible, enabled widgets that take focus follow. A widget
      // may be listed twice, which does no harm since questions are counted per key press.
      QList<QWidget*> targets = {d.focusWidget() ? d.focusWidget() : &d};
      for (QWidget* w : d.Page(page)->findChildren<QWidget*>())
        if (w->isVisibleTo(&d) && w->focusPolicy() != Qt::NoFocus && w->isEnabled()) targets << w;
      for (QWidget* target : targets) {
        // The count is taken before the key so that exactly one question is expected: none means
        // the widget swallowed Escape, two that it was handled twice.
        const std::size_t asked = f.prompter.Questions().size();
        f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::No));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_EQ(f.prompter.Questions().size(), asked + 1)
            << "page " << page << ", " << target->metaObject()->className() << " "
            << target->objectName().toStdString();
        EXPECT_TRUE(d.isVisible());
      }
      // Page 4 is the last and has no Next; Escape is tried there and the loop ends.
      if (page < 4) {
        if (page == 1) Type(&d, "titleEdit", "Escaping");
        // A question is added before leaving the page with the grid, in the Choices form, so that
        // the walk goes on through page 3.
        if (page == 2 && d.Page(2)->findChild<QTableView*>()) {
          Desktop::AddThrough(d, [](QWidget* e) {
            Type(e, "questionEdit", "Q");
            Type(e, "answerEdit1", "a");
            Type(e, "answerEdit2", "b");
            Click(e, "correctOption1");
          });
        }
        Next(d);
      }
    }
    f.prompter.Queue(plx::PromptAnswer::Button(plx::MessageResult::Yes));
    QTest::keyClick(d.focusWidget() ? d.focusWidget() : &d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
  });
}

// The point is in the viewport's coordinates, so clicks at it must be sent to grid->viewport() and
// not to the grid. Column 1 is the question text.
QPoint RowCentre(QTableView* grid, int row) {
  return grid->visualRect(grid->model()->index(row, 1)).center();
}

// Reads the order from the model, not from what is painted, so rows scrolled out of sight count
// too.
QStringList GridQuestions(QTableView* grid) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r)
    out << grid->model()->data(grid->model()->index(r, 1)).toString();
  return out;
}

TEST(GameDialogs, GridSelectionMovesTheBlockAndADoubleClickEditsTheRow) {
  Desktop f;
  f.window->GotoSlide(1);
  f.Visit(-1, [&](GameWizardDialog& d) {
    Next(d);
    Next(d);
    bool opened = false;
    // The handler has to be in place before the Add click below, since that click does not return
    // until the editor is closed.
    plx::qttest::AnswerNextModal([&](QWidget* e) {
      opened = true;
      auto* editor = qobject_cast<wizards::WizardDialog*>(e);
      ASSERT_NE(editor, nullptr);
      ASSERT_NE(editor->Banner(), nullptr);
      EXPECT_EQ(editor->Banner()->Variable("vTitle"), "Add Question");
      // All five questions go in through one opening of the editor: Next Question stores one and
      // shows the following number, and Done ends with the fifth.
      for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(Child<QLabel>(e, "numberLabel")->text(), QString::number(i));
        // Q1 is the true/false question. The option is switched back at i = 2, and Q3 to Q5 are
        // entered with it as it stands.
        if (i == 1) Click(e, "trueFalseOption");
        if (i == 2) Click(e, "multipleChoiceOption");
        Type(e, "questionEdit", QString("Q%1").arg(i));
        if (i > 1) {
          Type(e, "answerEdit1", "a");
          Type(e, "answerEdit2", "b");
        }
        Click(e, "correctOption1");
        Click(e, i < 5 ? "nextQuestionButton" : "doneButton");
      }
      // An editor still open here would block the Add click for good, so it is rejected and the
      // checks below fail instead.
      if (e->isVisible()) static_cast<QDialog*>(e)->reject();
    });
    Click(&d, "addButton");
    ASSERT_TRUE(opened);
    QTableView* grid = d.Grid();
    ASSERT_EQ(GridQuestions(grid), (QStringList{"Q1", "Q2", "Q3", "Q4", "Q5"}));
    // Rows are striped by position: index 1 is grey, index 2 white.
    EXPECT_EQ(grid->model()->data(grid->model()->index(1, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(233, 233, 233));
    EXPECT_EQ(grid->model()->data(grid->model()->index(2, 1), Qt::BackgroundRole).value<QColor>(),
              QColor(255, 255, 255));
    // Rows 2 to 3 selected by the mouse, then Up: 2, 3, 1, 4, 5 with rows 1 to 2 selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, RowCentre(grid, 2));
    Click(&d, "upButton");
    EXPECT_EQ(GridQuestions(grid), (QStringList{"Q2", "Q3", "Q1", "Q4", "Q5"}));
    // The number column follows the row, not the question: Q2 shows 1 now that it is first.
    EXPECT_EQ(grid->model()->data(grid->model()->index(0, 0)).toString(), "1");
    // The selection travels with the moved block, so a second Up would act on the same two
    // questions.
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, {}));
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(1, {}));
    EXPECT_FALSE(grid->selectionModel()->isRowSelected(2, {}));
    plx::qttest::SaveScreenshot(d, "games_wizard_block_up");
    // A double click on the true/false question (now row 3) opens it for rewriting.
    bool edited = false;
    plx::qttest::AnswerNextModal([&](QWidget* e) {
      edited = true;
      // A listed question is rewritten: the header says so.
      auto* editor = qobject_cast<wizards::WizardDialog*>(e);
      ASSERT_NE(editor, nullptr);
      ASSERT_NE(editor->Banner(), nullptr);
      EXPECT_EQ(editor->Banner()->Variable("vTitle"), "Update Question");
      // Rewriting deals with one listed question, so there is no button for a next one.
      EXPECT_FALSE(Child<QPushButton>(e, "nextQuestionButton")->isVisible());
      EXPECT_TRUE(Child<QRadioButton>(e, "trueFalseOption")->isChecked());
      EXPECT_TRUE(Child<QRadioButton>(e, "correctOption1")->isChecked());
      EXPECT_EQ(Child<QLabel>(e, "numberLabel")->text(), "3");
      plx::qttest::SaveScreenshot(*e, "games_editor_rewrite");
      Click(e, "correctOption2");
      Click(e, "doneButton");
      if (e->isVisible()) static_cast<QDialog*>(e)->reject();
    });
    // The plain click first moves the selection from the two-row block to the third row, where the
    // double click then opens Q1.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, 2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(grid, 2));
    EXPECT_TRUE(edited);
    Next(d);
    Next(d);
    Click(&d, "finishButton");
  });
  auto saved = f.Saved();
  const ppt::Slide& game = *saved->Slides().Item(2);
  // Tags follow the grid's order. Q1 ended third, so its text, its correct answer (changed from 1
  // to 2) and its true/false mark are found under number 3.
  EXPECT_EQ(GetTag(game, "INTERACTION_Q_3"), "Q1");
  EXPECT_EQ(GetTag(game, "INTERACTION_ANS_3"), "2");
  EXPECT_EQ(GetTag(game, "INTERACTION_ANS_3_3"), "-1000000000");
  EXPECT_EQ(GetTag(game, "INTERACTION_Q_1"), "Q2");
}

// The deck has no game yet, so there is nothing to edit: the edit option and its list are disabled
// and a new game is preselected.
TEST(GameDialogs, StartPageListIsUsableOnlyForEditAndCancelShowsNoWizard) {
  Desktop f;
  bool shown = false;
  plx::qttest::AnswerNextModal([&](QWidget* w) {
    shown = true;
    EXPECT_FALSE(Child<QRadioButton>(w, "editGameOption")->isEnabled());
    EXPECT_TRUE(Child<QRadioButton>(w, "newGameOption")->isChecked());
    EXPECT_FALSE(Child<QComboBox>(w, "gameList")->isEnabled());
    Click(w, "cancelButton");
  });
  // Run is used and not Visit, because after Cancel no wizard is expected.
  f.Run();
  EXPECT_TRUE(shown);
  // A wizard opened by mistake would be modal, so having no modal widget shows that Cancel ended
  // the command.
  EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 60000));
}

}  // namespace
}  // namespace authoring::games
