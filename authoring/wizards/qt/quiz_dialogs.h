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

namespace authoring::wizards {

class QuizStartDialog : public WizardDialog {
  Q_OBJECT
 public:
  QuizStartDialog(EXInteractModel& model, Options options, QWidget* owner = nullptr);
  // chkChoice: OK was pressed (Cancel, Esc and the close box leave it clear).
  bool Chosen() const { return chkChoice_->isChecked(); }

  QRadioButton* optNew;
  QRadioButton* optCreate;
  QRadioButton* optEdit;
  QComboBox* cmbInteract;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 private:
  EXInteractModel& model_;
  QCheckBox* chkChoice_;
};

class QuizWizardDialog : public WizardDialog {
  Q_OBJECT
 public:
  QuizWizardDialog(EXWizModel& model, Options options, QWidget* owner = nullptr);

  QLineEdit* txtURL;
  QPushButton* cmdBrw;
  QComboBox* cmbPassAction;
  QLabel* lblPassAction;
  QLineEdit* txtPassAction;
  QComboBox* cmbFailAction;
  QLabel* lblFailAction;
  QLineEdit* txtFailAction;
  QComboBox* cmbTrap;
  QComboBox* cmbAdvanceMode;

 private:
  void Next();
  void Refresh();
  EXWizModel& model_;
};

// Registers the quiz command (dialog::kQuizWizard).
void RegisterQuizWizard(Host& host);

}  // namespace authoring::wizards
