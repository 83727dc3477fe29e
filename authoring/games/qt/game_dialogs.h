// The learning games' Qt dialogs, each on the wizards' frame and bound to its
// model: the start page ("Interact", small header), the wizard
// ("Interactions", large header, the frame's row with Finish, the question grid as
// a table view over the question list) and the question editors (one dialog
// for the three types, large header). They show what the models hold and
// call their handlers; every rule is the models'.
#pragma once

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <array>
#include <filesystem>

#include "authoring/core/host.h"
#include "authoring/games/show_interaction.h"
#include "authoring/wizards/qt/wizard_dialog.h"
#include "platform/ui/qt/form_fields.h"

namespace authoring::games {

// The grid: twelve columns over the question list, columns 2 to 11 hidden by
// the view; numbers centred, rows banded by the list's colours.
class QuestionTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit QuestionTableModel(QuestionList& list, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset();

 private:
  QuestionList& list_;
};

class GameStartDialog : public wizards::WizardDialog {
  Q_OBJECT
 public:
  GameStartDialog(GameStartPage& page, const Host& host, QWidget* owner = nullptr);

 protected:
  void reject() override;

 private:
  void Sync();
  GameStartPage& page_;
  QRadioButton* newOption_;
  QRadioButton* editOption_;
  QComboBox* list_;
};

class GameWizardDialog : public wizards::WizardDialog {
  Q_OBJECT
 public:
  GameWizardDialog(GameWizard& wizard, const Host& host, QWidget* owner = nullptr);
  ~GameWizardDialog() override;
  QTableView* Grid() const { return grid_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QWidget* TypePage(const Host& host);
  QWidget* InstructionsPage();
  QWidget* QuestionsPage();
  QWidget* FeedbackPage();
  QWidget* FinishPage();
  void Sync();
  void SyncGrid();
  void ApplyFocus();
  void GridSelectionChanged();
  void Ended();

  GameWizard& wizard_;
  // The page 0 and feedback fields: an edit sets the model and shows them again.
  plx::qt::FormBinder binder_{this, [this] { binder_.Refresh(); }};
  std::filesystem::path pictures_;
  bool syncing_ = false;
  QComboBox* typeList_ = nullptr;
  QLabel* picture_ = nullptr;
  QLabel* description_ = nullptr;
  QLineEdit* titleEdit_ = nullptr;
  QLineEdit* passingScore_ = nullptr;
  QLineEdit* timeLimit_ = nullptr;
  QCheckBox* audioEffects_ = nullptr;
  QCheckBox* requireCompletion_ = nullptr;
  QRadioButton* showInstructions_ = nullptr;
  QRadioButton* hideInstructions_ = nullptr;
  QCheckBox* customMessage_ = nullptr;
  QPlainTextEdit* customText_ = nullptr;
  QTableView* grid_ = nullptr;
  QuestionTableModel* table_ = nullptr;
  QPushButton* addButton_ = nullptr;
  QLineEdit* passFeedback_ = nullptr;
  QLineEdit* failFeedback_ = nullptr;
  QLabel* finishMessage_ = nullptr;
};

class QuestionEditorDialog : public wizards::WizardDialog {
  Q_OBJECT
 public:
  QuestionEditorDialog(QuestionEditor& editor, const Host& host, QWidget* owner = nullptr);

 protected:
  void reject() override;

 private:
  void Sync();
  void ApplyFocus();
  QLineEdit* Field(EditorField field) const;
  void Ended();

  QuestionEditor& editor_;
  ChoicesEditor* choices_;
  QLabel* number_ = nullptr;
  QLineEdit* question_ = nullptr;
  std::array<QLineEdit*, 7> answers_{};
  std::array<QRadioButton*, 5> correct_{};
  QRadioButton* multiple_ = nullptr;
  QRadioButton* trueFalse_ = nullptr;
  QLineEdit* timeLimit_ = nullptr;
  QPushButton* nextQuestion_ = nullptr;
};

// The screens of one visit, over the host's main window.
class QtGameDialogs final : public GameDialogs, public EditorShower {
 public:
  explicit QtGameDialogs(Host& host) : host_(host) {}
  void ShowStartPage(GameStartPage& page) override;
  void ShowWizard(GameWizard& wizard) override;
  EditorShower* Editors() override { return this; }
  void ShowEditor(QuestionEditor& editor) override;

 private:
  Host& host_;
  QWidget* wizardWindow_ = nullptr;
};

// Makes the start page and wizard the host's "frmInteractions".
void RegisterInteractionsDialog(Host& host);

}  // namespace authoring::games
