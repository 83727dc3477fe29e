// The "Slide Properties Manager" dialog (frmSlideGrid): the grid's model
// bound to a table view with cell editors, a context menu, "Group By", Save
// and Cancel, in a sizable window that remembers its size, state and view.
// All rules live in SlideGridModel; this window only shows and binds.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "authoring/core/host.h"
#include "authoring/slidegrid/model.h"
#include "authoring/slidegrid/qt/table_model.h"

namespace slidegrid {

class SlideGridDialog;

// The cell editors: a line editor for the title, drop-down lists for the
// others. They commit through the dialog only: a list on `activated` (the
// advance list also on Enter), the title on Enter or when the focus leaves
// it; never by the view's own commit.
class CellEditors : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit CellEditors(SlideGridDialog& dialog);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  SlideGridDialog& dialog_;
};

class SlideGridDialog : public QDialog {
  Q_OBJECT
 public:
  // Reads the grid from the host's active presentation; duration is the
  // "Total Duration: …" text.
  SlideGridDialog(authoring::Host& host, ppt::Presentation& presentation,
                  const std::string& duration, QWidget* owner);
  ~SlideGridDialog() override;

  SlideGridModel& Grid() { return *grid_; }
  QTableView* Table() const { return table_; }
  QComboBox* ViewChooser() const { return view_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }
  QLabel* TitleLabel() const { return title_; }
  QLabel* SlidesLabel() const { return slides_; }
  QLabel* DurationLabel() const { return duration_; }
  // The open cell editor's widget; nullptr when none is open.
  QWidget* OpenEditorWidget() const;
  // The context menu as it was last built (tests drive it); nullptr before.
  QMenu* LastMenu() const { return menu_.get(); }
  // What a right click at that cell does: the menu built, shown unless told not to.
  QMenu* ContextMenuAt(int row, int column, bool show = true);

  // Closes the open editor without committing.
  void CloseEditor();
  // The open editor's state (the slide it edits).
  const std::optional<Editor>& EditorState() const { return editor_; }
  void CommitListItem(int index);
  void CommitTitleText(const QString& text);
  // The title editor, when open, commits what it holds (it is losing the focus).
  void CommitOpenTitle();

 protected:
  void done(int result) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  void Build(const std::string& duration);
  // Shows the grid's whole state again (its change notice).
  void Refresh();
  void ApplyLayout();
  void OnRelease(QMouseEvent* event);
  void OpenEditorAt(int row, int column);
  std::pair<int, int> SelectedRows() const;
  void StorePlace();

  authoring::Host& host_;
  std::unique_ptr<SlideGridModel> grid_;
  std::unique_ptr<GridTableModel> table_model_;
  QTableView* table_ = nullptr;
  CellEditors* editors_ = nullptr;
  QComboBox* view_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* slides_ = nullptr;
  QLabel* duration_ = nullptr;
  QWidget* infoBar_ = nullptr;
  std::optional<Editor> editor_;
  QPersistentModelIndex editorIndex_;
  std::unique_ptr<QMenu> menu_;
  // The rows as last shown (kind, slide, height) and the view they were shown in.
  std::vector<std::array<int, 3>> shownRows_;
  int shownView_ = -1;
  bool closing_ = false;
};

// Registers the dialog as the host's frmSlideGrid: shown modal over the main
// window on the active presentation; false when there is none.
void RegisterSlidePropertiesDialog(authoring::Host& host);

}  // namespace slidegrid
