// The narration dialogs on Qt: the import dialog ("Import Audio"), its order
// dialog and the encode and decode run's progress dialog ("Please wait...").
// They only show and bind: every rule is in the models.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QTableView>
#include <map>
#include <memory>
#include <string>

#include "authoring/core/host.h"
#include "authoring/core/widgets/widgets.h"
#include "authoring/narration/encode_run.h"
#include "authoring/narration/import_audio_model.h"
#include "authoring/narration/import_order_model.h"
#include "platform/ui/progress.h"

namespace authoring::narration {

// Labels and bars of a dialog as a progress sink, by their names; DoEvents
// lets the window repaint.
class WidgetProgress : public plx::BasicProgress {
 public:
  void AddLabel(std::string name, QLabel* label) { labels_[std::move(name)] = label; }
  void AddBar(std::string name, QProgressBar* bar) { bars_[std::move(name)] = bar; }
  void DoEvents() override;

 protected:
  void OnBar(std::string_view bar, long long value, long long max) override;
  void OnText(std::string_view label, std::string_view text) override;

 private:
  std::map<std::string, QLabel*, std::less<>> labels_;
  std::map<std::string, QProgressBar*, std::less<>> bars_;
};

// The order dialog ("Confirm narration import order"): the lines in a list
// with extended selection and the move buttons. The result is exec()'s:
// Accepted is OK; Cancel and the close box reject.
class ImportOrderDialog : public QDialog {
  Q_OBJECT
 public:
  ImportOrderDialog(const OrderRequest& request, QWidget* owner = nullptr);
  ImportOrderModel& Model() { return model_; }
  QListView* List() const { return list_; }
  QPushButton* Button(const QString& objectName) const;

 private:
  void Act(void (ImportOrderModel::*action)());
  void Show();
  ImportOrderModel model_;
  QStringListModel lines_;
  QListView* list_;
};

// The order dialog shown modally for the import model.
class QtOrderConfirmer : public OrderConfirmer {
 public:
  explicit QtOrderConfirmer(QWidget* owner) : owner_(owner) {}
  std::optional<std::vector<std::string>> Confirm(const OrderRequest& request) override;

 private:
  QWidget* owner_;
};

// The slide grid: No, Title, the entry in full (hidden), the entry as shown.
class SlideRowsModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  SlideRowsModel(const ImportAudioModel& model, QFont font, QObject* parent)
      : QAbstractTableModel(parent), model_(model), font_(std::move(font)) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reload();

 private:
  const ImportAudioModel& model_;
  QFont font_;
};

// The import dialog ("Import Audio") over an opened ImportAudioModel.
class ImportAudioDialog : public QDialog {
  Q_OBJECT
 public:
  ImportAudioDialog(ImportAudioModel& model, QWidget* owner = nullptr);
  ImportAudioModel& Model() { return model_; }
  QTableView* Grid() const { return grid_; }
  QPushButton* Button(const QString& objectName) const;
  QGroupBox* StatusFrame() const { return status_; }
  authoring::WizardBanner* Banner() const { return banner_; }
  // Cancel and the close box; nothing while Done imports.
  void reject() override;

 private:
  void TakeSelection();
  void Refresh();
  void SelectCurrent();
  void OnDone();
  ImportAudioModel& model_;
  authoring::WizardBanner* banner_;
  QTableView* grid_;
  SlideRowsModel* rows_;
  QGroupBox* status_;
  WidgetProgress progress_;
  bool busy_ = false;
};

// The encode and decode run's dialog: runs on its first showing; at the end
// it shows the run's result and stays open until the author closes it.
class EncodeAudioDialog : public QDialog {
  Q_OBJECT
 public:
  EncodeAudioDialog(authoring::Host& host, QWidget* owner = nullptr);
  QLabel* Status() const { return status_; }
  QProgressBar* Bar() const { return bar_; }
  // "Close", enabled once the run has ended.
  QPushButton* CloseButton() const { return close_; }
  // The run has ended (its result is shown).
  bool Finished() const { return finished_; }
  // The close box; nothing while the run goes on.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Run();
  authoring::Host& host_;
  QLabel* status_;
  QProgressBar* bar_;
  QPushButton* close_;
  WidgetProgress progress_;
  bool started_ = false;
  bool running_ = false;
  bool finished_ = false;
};

// Registers the import and encode dialogs with the host (dialog::kAudioImport,
// dialog::kEncodeAudio).
void RegisterNarrationDialogs(authoring::Host& host);

}  // namespace authoring::narration
