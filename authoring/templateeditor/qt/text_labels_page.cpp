/*
 * Shows the template's custom texts in a table view and edits them in place. The table model keeps
 * no copy of the texts: it reads them from the template and writes edits straight back, then marks
 * the model changed. The delegate creates the line editor, tracks it in open_ and turns keys into
 * commit, close and move steps. The page ties both together; it holds back refreshes while an
 * editor is open, and an open editor must be committed before the rows are filled again.
 */
#include "authoring/templateeditor/qt/text_labels_page.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <limits>

#include "authoring/core/widgets/paged_frame.h"

namespace authoring {

namespace {

const QColor kFixedCells(178, 177, 173);
constexpr int kRowHeight = 21;  // the cell editor's height (315 twips)

// Shift+Tab can arrive as Key_Backtab or as Key_Tab with the Shift modifier; both become ShiftTab.
// Return and the keypad's Enter count as one key.
GridKey KeyOf(int key, Qt::KeyboardModifiers modifiers) {
  switch (key) {
    case Qt::Key_Tab:
      return modifiers & Qt::ShiftModifier ? GridKey::ShiftTab : GridKey::Tab;
    case Qt::Key_Backtab:
      return GridKey::ShiftTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return GridKey::Enter;
    case Qt::Key_Left:
      return GridKey::Left;
    case Qt::Key_Right:
      return GridKey::Right;
    case Qt::Key_Up:
      return GridKey::Up;
    case Qt::Key_Down:
      return GridKey::Down;
    case Qt::Key_Escape:
      return GridKey::Escape;
    default:
      return GridKey::Other;
  }
}

}  // namespace

// ---- The table -------------------------------------------------------------------

CustomTextTable::CustomTextTable(TemplateEditorModel& model, const plx::SettingsStore& settings,
                                 QObject* parent)
    : QAbstractTableModel(parent), model_(model), settings_(settings) {
  // No view is attached yet, so the rows can be filled without the model reset that Fill() needs.
  rows_.Fill(model_.Template());
  valueFont_ = QString::fromStdString(CustomTextFont(settings_));
}

void CustomTextTable::Fill() {
  // A reset makes the view drop its current cell and selection, which is why Follow() avoids it
  // while the rows still fit.
  beginResetModel();
  rows_.Fill(model_.Template());
  valueFont_ = QString::fromStdString(CustomTextFont(settings_));
  endResetModel();
}

// Stale rows are filled anew. Otherwise only column 2 is announced as changed, which keeps the
// current cell. With no rows there is no valid index to announce, hence the count check.
void CustomTextTable::Follow() {
  if (rows_.Stale(model_.Template())) return Fill();
  if (rows_.Count() > 0) emit dataChanged(index(0, 2), index(rows_.Count() - 1, 2));
}

void CustomTextTable::Touch() { model_.MarkChanged(); }

int CustomTextTable::rowCount(const QModelIndex& parent) const {
  // A valid parent means a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : rows_.Count();
}

int CustomTextTable::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

// Column 0 returns early for every role. Columns 1 and 2 answer their own roles first and share
// the alignment and background below.
QVariant CustomTextTable::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rows_.Count()) return {};
  const int row = index.row();
  switch (index.column()) {
    case 0:
      if (role == Qt::BackgroundRole) return kFixedCells;
      return FillNos(index, role);
    case 1:
      if (role == Qt::DisplayRole)
        return QString::fromUtf8(rows_.Label(row).data(),
                                 static_cast<int>(rows_.Label(row).size()));
      break;
    default:
      // The text is read from the template at each call, so a change made elsewhere needs only
      // dataChanged to appear. The same string fills the cell and starts the editor.
      if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(rows_.Text(model_.Template(), row));
      if (role == Qt::FontRole) {
        QFont f(valueFont_);
        // The settings supply the font's name only; the size is fixed here.
        f.setPointSizeF(8.25);
        return f;
      }
      break;
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  if (role == Qt::BackgroundRole) return FillNos(index, role);
  return {};
}

QVariant CustomTextTable::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    if (section == 1) return tr("Buttons/Messages");
    if (section == 2) return tr("Custom text");
    return QString();
  }
  if (role == Qt::FontRole) {
    QFont f;
    f.setBold(true);
    return f;
  }
  if (role == Qt::TextAlignmentRole) return int(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags CustomTextTable::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == 2) f |= Qt::ItemIsEditable;
  return f;
}

// The text is in the template before dataChanged and MarkChanged() go out, so whatever they
// refresh reads the new text. Other roles, other columns and rows past the end are refused.
bool CustomTextTable::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || index.column() != 2 || index.row() >= rows_.Count()) return false;
  rows_.SetText(model_.Template(), index.row(), value.toString().toStdString());
  emit dataChanged(index, index);
  model_.MarkChanged();
  return true;
}

// ---- The cell editor ------------------------------------------------------------

CustomTextDelegate::CustomTextDelegate(QTableView* view, CustomTextTable* table)
    : QStyledItemDelegate(view), view_(view), table_(table) {}

QWidget* CustomTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
  auto* editor = new QLineEdit(parent);
  editor->setObjectName("cellEditor");
  // Texts longer than Qt's default limit of 32,767 characters stay whole.
  editor->setMaxLength(std::numeric_limits<int>::max());
  editor->setFrame(false);
  // The cell's own font, so the text looks the same while it is edited.
  editor->setFont(index.data(Qt::FontRole).value<QFont>());
  // open_ is mutable because this method is const. As a QPointer it turns null by itself when the
  // view deletes the editor.
  open_ = editor;
  return editor;
}

void CustomTextDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  edit->setText(index.data(Qt::EditRole).toString());
  // setModelData() goes by this flag to tell typed text from text that was merely loaded.
  edit->setModified(false);
}

void CustomTextDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
  auto* edit = static_cast<QLineEdit*>(editor);
  // A text the author did not edit stays as it was (tabs and line breaks
  // read from the file included); leaving the cell is still a change.
  if (edit->isModified()) {
    model->setData(index, edit->text(), Qt::EditRole);
    // Cleared so that a second commit of the same editor does not write the text again.
    edit->setModified(false);
  } else {
    table_->Touch();
  }
}

void CustomTextDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                              const QModelIndex&) const {
  // One pixel up and left, over the cell's grid lines.
  editor->setGeometry(option.rect.adjusted(-1, -1, 0, 0));
}

// Does nothing without a visible editor; a hidden one has already been closed by the view and
// awaits deletion. open_ is cleared before the signals, so a refresh or another commit set off by
// commitData no longer finds an open editor. The commit must precede the close, which gives the
// editor up.
void CustomTextDelegate::CommitOpen() {
  QLineEdit* editor = open_;
  if (!editor || editor->isHidden()) return;
  open_ = nullptr;
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// The view installs the delegate as event filter on its editors. Returning true keeps a handled
// key from the line editor and from Qt's default treatment of Tab, Enter and Escape.
bool CustomTextDelegate::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QLineEdit*>(watched);
  if (editor && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (Key(editor, key->key(), key->modifiers())) return true;
  }
  if (editor && event->type() == QEvent::ShortcutOverride) {
    // The table's keys reach the editor first.
    const GridKey k = KeyOf(static_cast<QKeyEvent*>(event)->key(), {});
    if (k == GridKey::Escape || k == GridKey::Enter) {
      // Accepting the override makes Qt deliver the key as an ordinary key press, which then
      // reaches Key(), instead of trying it as a shortcut.
      event->accept();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(watched, event);
}

bool CustomTextDelegate::Key(QLineEdit* editor, int key, Qt::KeyboardModifiers modifiers) {
  const GridKey k = KeyOf(key, modifiers);
  const QModelIndex current = view_->currentIndex();
  GridKeyContext at;
  at.row = current.row();
  at.lastRow = table_->rowCount() - 1;
  // A selection counts from its first to its last character. With all of a 4-character text
  // selected, start is 0 and end is 4, so the caret is at both ends; with a plain caret after the
  // first character both are 1 and it is at neither.
  const int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
  const int end =
      editor->hasSelectedText() ? start + static_cast<int>(editor->selectedText().size()) : start;
  at.caretAtStart = start == 0;
  at.caretAtEnd = end == static_cast<int>(editor->text().size());
  const GridKeyStep step = DecideGridKey(k, at);
  if (!step.handled) return false;
  // Cleared before the commit, as in CommitOpen(); it also lets OpenEditor() below report only a
  // newly opened editor.
  open_ = nullptr;
  if (step.writeBack) emit commitData(editor);
  // Without write-back no commitData is sent, so the template keeps its old text.
  emit closeEditor(editor, step.writeBack ? QAbstractItemDelegate::NoHint
                                          : QAbstractItemDelegate::RevertModelCache);
  if (step.reopen) {
    const QModelIndex next = table_->index(step.reopenRow, 2);
    view_->setCurrentIndex(next);
    // Moving to another cell normally opens its editor through the CurrentChanged trigger. If the
    // next cell is already the current one, nothing changes and the editor has to be opened here.
    if (!OpenEditor()) view_->edit(next);
  } else if (step.focusGrid) {
    view_->setFocus(Qt::OtherFocusReason);
  }
  return true;
}

// ---- The page ----------------------------------------------------------------------

TextLabelsPage::TextLabelsPage(TemplateEditorModel& model, const plx::SettingsStore& settings,
                               QWidget* parent)
    : QWidget(parent),
      model_(model),
      grid_(new QTableView(this)),
      table_(new CustomTextTable(model, settings, this)),
      delegate_(new CustomTextDelegate(grid_, table_)) {
  setObjectName("TextLabelsPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  auto* heading = new QLabel(tr("Click a cell to enter custom text."), this);
  layout->addWidget(heading);
  grid_->setObjectName("labelGrid");
  grid_->setModel(table_);
  grid_->setItemDelegate(delegate_);
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  grid_->horizontalHeader()->setStyleSheet(
      "QHeaderView::section { background: rgb(178, 177, 173); font-weight: bold; "
      "border: none; border-right: 1px solid #8f8e8a; border-bottom: 1px solid #8f8e8a; "
      "padding-left: 3px; }");
  grid_->setColumnWidth(0, 20);
  grid_->setColumnWidth(1, 187);
  grid_->setColumnWidth(2, 217);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setWordWrap(false);
  grid_->setTextElideMode(Qt::ElideRight);
  // CurrentChanged opens an editor as soon as a text cell becomes current, by keyboard or by code.
  // Columns 0 and 1 are not editable, so they stay closed.
  grid_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                         QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                         QAbstractItemView::AnyKeyPressed);
  QFont gridFont("Tahoma");
  gridFont.setPointSizeF(8.25);
  grid_->setFont(gridFont);
  layout->addWidget(grid_, 1);
  // A click on a value cell opens its editor, also when it is the current one.
  connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
    // The edit triggers may already have opened an editor for this same click; then nothing more
    // is done.
    if (index.column() == 2 && !delegate_->OpenEditor()) grid_->edit(index);
  });
}

// The open text is committed while the old rows still match it. The triggers are off during the
// refill because setting the current cell would otherwise open an editor at once, and they are
// restored at the end.
void TextLabelsPage::Fill() {
  delegate_->CommitOpen();
  const auto triggers = grid_->editTriggers();
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->Fill();
  if (table_->rowCount() > 0) grid_->setCurrentIndex(table_->index(0, 2));
  grid_->setEditTriggers(triggers);
}

void TextLabelsPage::Refresh() {
  // An open editor keeps its text; the grid follows once it is closed.
  if (delegate_->OpenEditor()) return;
  // Goes through the page's Fill(), not the table's, because a reset loses the current cell and
  // only the page sets it again without opening an editor.
  if (table_->Rows().Stale(model_.Template())) return Fill();
  table_->Follow();
}

void TextLabelsPage::CommitLabels() { delegate_->CommitOpen(); }

}  // namespace authoring
