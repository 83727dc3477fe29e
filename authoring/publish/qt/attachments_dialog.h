// The Qt window of the attachments. It only binds the model of
// authoring/publish: the list is a QTableView over the AttachmentsModel with
// one delegate per column (title text, type list, path with its "..."
// button); a repository row's "..." opens the repository browser
// (authoring/repository/qt).
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>
#include <optional>

#include "authoring/core/host.h"
#include "authoring/publish/attachments_model.h"
#include "authoring/repository/qt/browser_dialog.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace authoring {

// Twips and the screen's pixels (1440 twips to the inch).
int TwipsToPixels(const QWidget& widget, int twips);
int PixelsToTwips(const QWidget& widget, int pixels);

// ---- Attachments --------------------------------------------------------------------

class AttachmentsTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Column { kNumber = 0, kTitle, kType, kPath, kIndex, kColumns };
  explicit AttachmentsTableModel(AttachmentsModel& model, QObject* parent = nullptr)
      : QAbstractTableModel(parent), model_(model) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  AttachmentsModel& Model() { return model_; }
  void RowChanged(int row);
  void Reset();

 private:
  AttachmentsModel& model_;
};

// The path editor: a text box and the "..." button at its right end.
class PathEditor : public QWidget {
  Q_OBJECT
 public:
  explicit PathEditor(QWidget* parent);
  QLineEdit* Text() const { return text_; }
  QToolButton* Browse() const { return browse_; }

 private:
  QLineEdit* text_;
  QToolButton* browse_;
};

class AttachmentsDialog : public QDialog {
  Q_OBJECT
 public:
  AttachmentsDialog(ppt::Presentation& presentation, AttachmentsServices services,
                    QWidget* owner = nullptr);
  ~AttachmentsDialog() override;
  AttachmentsModel& Model() { return model_; }
  QTableView* Table() const { return table_; }
  QPushButton* OkButton() const { return ok_; }
  // The "..." of a row's path, as the button does it (tests and the delegate).
  void BrowseRow(int row);

  void done(int result) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void LayoutColumns();
  void DeleteRows();

  AttachmentsModel model_;
  AttachmentsTableModel* tableModel_;
  QTableView* table_;
  QPushButton* delete_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool browsing_ = false;
  bool sized_ = false;
};

// The dialog's services from the host; the browser is shown over browserOwner.
AttachmentsServices AttachmentsServicesOf(Host& host, QPointer<QWidget>& browserOwner);

// Registers the Attachments dialog as the host's "Attachments", over the
// active presentation, with the repository browser behind a repository row's "...".
void RegisterAttachmentsDialog(Host& host);

}  // namespace authoring
