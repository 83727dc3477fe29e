// The quiz command's Qt windows: the start page EXInteract and the package
// wizard EXWiz on the shared wizard frame, each binding its model
// (quiz_entry.h, quiz_wizard.h); and the command itself, registered as the
// dialog EXWiz: the start page, then the wizard or the quiz product.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "authoring/core/host.h"
#include "authoring/wizards/qt/wizard_dialog.h"
#include "authoring/wizards/quiz_entry.h"
#include "authoring/wizards/quiz_wizard.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::wizards {

class QuizStartDialog : public WizardDialog {
  Q_OBJECT
 public:
  QuizStartDialog(QuizStartModel& model, Options options, QWidget* owner = nullptr);
  // chosenBox: OK was pressed (Cancel, Esc and the close box leave it clear).
  bool Chosen() const { return chosen_->isChecked(); }

  QRadioButton* insertOption;
  QRadioButton* createOption;
  QRadioButton* editOption;
  QComboBox* quizList;
  QPushButton* okButton;
  QPushButton* cancelButton;

 private:
  QuizStartModel& model_;
  QCheckBox* chosen_;
};

class QuizWizardDialog : public WizardDialog {
  Q_OBJECT
 public:
  QuizWizardDialog(QuizWizardModel& model, Options options, QWidget* owner = nullptr);

  QLineEdit* packageEdit;
  QPushButton* browseButton;
  QComboBox* passActionList;
  QLabel* passUrlLabel;
  QLineEdit* passUrlEdit;
  QComboBox* failActionList;
  QLabel* failUrlLabel;
  QLineEdit* failUrlEdit;
  QComboBox* trapList;
  QComboBox* advanceModeList;

 private:
  void Next();
  void Refresh();
  QuizWizardModel& model_;
  // The package and URL boxes: an edit only sets the model.
  plx::qt::FormBinder binder_{this, nullptr};
};

// Registers the quiz command (dialog::kQuizWizard).
void RegisterQuizWizard(Host& host);

}  // namespace authoring::wizards
