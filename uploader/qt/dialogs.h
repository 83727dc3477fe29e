// The uploader's Qt views: the main dialog "Upload Content", "Account
// Information", "Manage Accounts" and the folder browser. Each shows its
// model's state and forwards the user's acts; every rule lives in the models
// (uploader/uploader_model.h, uploader/dialog_models.h). Controls sit where
// the dialog templates place them, in dialog units of the dialog's font.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <map>
#include <memory>

#include "platform/ui/qt/form_fields.h"
#include "uploader/dialog_models.h"
#include "uploader/uploader_model.h"

namespace uploader {

// "Account Information" over an EditAccountModel.
class AccountDialog : public QDialog {
  Q_OBJECT
 public:
  AccountDialog(EditAccountModel& model, QWidget* owner = nullptr);
  void accept() override;

 private:
  EditAccountModel& model_;
  plx::qt::FormBinder binder_{this, {}};
  QLineEdit* server_;
  QLineEdit* user_;
  QLineEdit* password_;
};

// "Manage Accounts" over an EditAccountsModel.
class AccountsDialog : public QDialog {
  Q_OBJECT
 public:
  AccountsDialog(EditAccountsModel& model, QWidget* owner = nullptr);

 private:
  void Refresh();
  EditAccountsModel& model_;
  QListWidget* list_;
  bool refreshing_ = false;
};

// The folder browser ("Upload Content") over an opened FolderBrowserModel.
class FolderBrowserDialog : public QDialog {
  Q_OBJECT
 public:
  FolderBrowserDialog(FolderBrowserModel& model, QWidget* owner = nullptr);
  void accept() override;
  QTreeWidget* Tree() const { return tree_; }

 private:
  QTreeWidgetItem* Build(int item, QTreeWidgetItem* parent);
  void FillChildren(QTreeWidgetItem* node);
  void SetIcon(QTreeWidgetItem* node);
  FolderBrowserModel& model_;
  QTreeWidget* tree_;
  bool building_ = false;
};

// The main dialog over an UploaderModel; it opens the three dialogs above
// for the model and runs the worker's reports on its own thread.
class MainDialog : public QDialog {
  Q_OBJECT
 public:
  // services.dialogs and services.ui are the dialog's own.
  MainDialog(CommandLine commandLine, UploaderServices services, QWidget* owner = nullptr);
  ~MainDialog() override;
  // The model's set-up (loads the accounts; may open the account dialog).
  void Init();
  UploaderModel& Model() { return *model_; }
  // Cancel, Escape and the close box: the model decides when the dialog ends.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Dialogs;
  class Ui;
  void Refresh();
  void Focus(std::string_view control);

  std::unique_ptr<Ui> ui_;
  std::unique_ptr<Dialogs> dialogs_;
  std::unique_ptr<UploaderModel> model_;
  bool refreshing_ = false;
  std::optional<bool> closing_;
  // The user name and password edits; the model says itself when to show
  // its state again.
  plx::qt::FormBinder binder_{this, {}};

  QLabel* title_;
  QLabel* subtitle_;
  QLabel* serverLabel_;
  QComboBox* servers_;
  QLabel* warning_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* publishToLabel_;
  QComboBox* publishTo_;
  QLabel* manage_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QProgressBar* progress_;
  QLabel* status_;
};

}  // namespace uploader
