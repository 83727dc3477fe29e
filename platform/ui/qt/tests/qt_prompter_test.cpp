/*
 * Opens QtPrompter's real modal dialogs and answers them from the event loop. Each answer is
 * registered with AnswerNextModal before the prompter is called, because that call returns only
 * once the dialog is closed. The callback presses, ticks or types, and the test then compares what
 * the prompter returned.
 */
#include "platform/ui/qt/qt_prompter.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/ui/qt/testing/qt_test_kit.h"

namespace plx {
namespace {

// The button whose caption reads so (its "&" accelerator marks left out).
QPushButton* ButtonCaptioned(QWidget* box, const QString& caption) {
  // Strips the marks from a copy, since QString::remove edits in place; the button keeps its
  // caption.
  for (QPushButton* b : box->findChildren<QPushButton*>())
    if (QString(b->text()).remove('&') == caption) return b;
  return nullptr;
}

struct Press {
  MessageButtons set;
  std::array<std::string, 3> captions;
  const char* press;  // caption of the button pressed ("" : Escape)
  bool tick;          // tick the box before pressing
  MessageResult answer;
};

TEST(QtPrompter, MessageBoxAnswersTheButtonPressedWithItsCaptionAndTheBoxAsItClosed) {
  // Custom captions go by position and an empty one keeps the standard text: {"", "", "Skip"}
  // renames only the third button of Abort/Retry/Ignore, so pressing "Skip" must answer Ignore.
  // Escape on a Yes/No box, which has no Cancel, must answer No.
  const Press cases[] = {
      {MessageButtons::OK, {}, "OK", false, MessageResult::OK},
      {MessageButtons::OKCancel, {"Go", "", ""}, "Go", true, MessageResult::OK},
      {MessageButtons::OKCancel, {}, "", false, MessageResult::Cancel},
      {MessageButtons::YesNo, {"Keep", "Drop", ""}, "Drop", true, MessageResult::No},
      {MessageButtons::YesNo, {}, "", false, MessageResult::No},
      {MessageButtons::YesNoCancel, {}, "Cancel", true, MessageResult::Cancel},
      {MessageButtons::AbortRetryIgnore, {"", "", "Skip"}, "Skip", false, MessageResult::Ignore},
      {MessageButtons::RetryCancel, {}, "Retry", false, MessageResult::Retry},
  };
  int n = 0;
  for (const Press& c : cases) {
    QtPrompter prompter;
    MessageBoxRequest r;
    r.text = "<b>Publish</b> & go?";
    r.buttons = c.set;
    r.buttonTexts = c.captions;
    r.checkBoxText = "Don't ask again";
    // Set inside the callback and checked after the box has closed; it stays false if the callback
    // never gets that far.
    bool plain = false;
    qttest::AnswerNextModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      plain = box->textFormat() == Qt::PlainText && box->text() == "<b>Publish</b> & go?";
      qttest::SaveScreenshot(*box, "message_box_" + std::to_string(n));
      if (c.tick) box->checkBox()->setChecked(true);
      if (*c.press) {
        // A missing button fails the case, but the box is still closed with done(0), or the modal
        // call below would keep waiting.
        QPushButton* b = ButtonCaptioned(box, c.press);
        EXPECT_NE(b, nullptr) << c.press;
        if (b)
          b->click();
        else
          box->done(0);
      } else {
        QTest::keyClick(box, Qt::Key_Escape);
      }
    });
    const MessageBoxAnswer a = prompter.MessageBox(r);
    EXPECT_EQ(a.button, c.answer) << "case " << n;
    // The tick is reported whichever button closed the box, No and Cancel included.
    EXPECT_EQ(a.checked, c.tick) << "case " << n;
    EXPECT_TRUE(plain) << "case " << n;
    ++n;
  }
}

TEST(QtPrompter, TogglingTheBoxTwiceLeavesItUnticked) {
  QtPrompter prompter;
  MessageBoxRequest r;
  r.text = "x";
  r.checkBoxText = "Remember";
  qttest::AnswerNextModal([](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    box->checkBox()->click();
    box->checkBox()->click();
    ButtonCaptioned(box, "OK")->click();
  });
  EXPECT_FALSE(prompter.MessageBox(r).checked);
}

TEST(QtPrompter, InputBoxGivesTheTextOrNothingOnCancel) {
  QtPrompter prompter;
  InputBoxRequest r;
  r.prompt = "Name";
  r.defaultText = "old";
  r.password = true;
  qttest::AnswerNextModal([](QWidget* w) {
    auto* d = qobject_cast<QInputDialog*>(w);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->textEchoMode(), QLineEdit::Password);
    d->setTextValue("new");
    d->accept();
  });
  EXPECT_EQ(prompter.InputBox(r), "new");
  // One registration answers one dialog, so the second question needs its own. Rejecting must give
  // nothing, not the default text "old".
  qttest::AnswerNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_EQ(prompter.InputBox(r), std::nullopt);
}

}  // namespace
}  // namespace plx
