// The Text Labels page of the template editor: the custom texts of the open
// template in a grid (number, label, text), one text a row, the texts edited
// in place by a line editor over the value cell. The grid is a live view of
// the template's texts: an edit goes into the template when the cell editor
// closes, and CommitOpenEditor puts an open cell's text there first.
#pragma once

#include <QAbstractTableModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>

#include "authoring/templateeditor/custom_text_rows.h"
#include "authoring/templatemodel/template_editor_model.h"
#include "platform/settings/settings.h"

namespace authoring {

// The grid's table: column 0 the row number, 1 the label, 2 the text.
class CustomTextTable : public QAbstractTableModel {
  Q_OBJECT
 public:
  CustomTextTable(TemplateEditorModel& model, const plx::SettingsStore& settings,
                  QObject* parent = nullptr);
  // FillCustomTextGrid: rows for the tools as they are now, the value font
  // from the settings.
  void Fill();
  // The rows follow the template: another set of tools, or another template
  // opened, fills them again; otherwise the texts are shown anew.
  void Follow();
  // The author left a cell editor without typing: still a change of the page.
  void Touch();
  const CustomTextRows& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

 private:
  TemplateEditorModel& model_;
  const plx::SettingsStore& settings_;
  CustomTextRows rows_;
  QString valueFont_;
};

// The cell editor: a single-line editor without Qt's 32,767-character limit
// and the page's key table.
class CustomTextDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  CustomTextDelegate(QTableView* view, CustomTextTable* table);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  // The open cell editor's text goes into its cell and the editor closes.
  void CommitOpen();
  QLineEdit* OpenEditor() const { return open_ && !open_->isHidden() ? open_.data() : nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Key(QLineEdit* editor, int key, Qt::KeyboardModifiers modifiers);
  QTableView* view_;
  CustomTextTable* table_;
  mutable QPointer<QLineEdit> open_;
};

class TextLabelsPage : public QWidget {
  Q_OBJECT
 public:
  TextLabelsPage(TemplateEditorModel& model, const plx::SettingsStore& settings,
                 QWidget* parent = nullptr);
  // The page is entered: the grid filled, row 1's text the current cell, no
  // editor open.
  void Fill();
  // The window changed: the grid follows the template.
  void Refresh();
  // CommitLabels: an open cell editor's text goes into the template.
  void CommitLabels();
  QTableView* Grid() const { return grid_; }
  CustomTextTable* Table() const { return table_; }
  CustomTextDelegate* Delegate() const { return delegate_; }

 private:
  TemplateEditorModel& model_;
  QTableView* grid_;
  CustomTextTable* table_;
  CustomTextDelegate* delegate_;
};

}  // namespace authoring
