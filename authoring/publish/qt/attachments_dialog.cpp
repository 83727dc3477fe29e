/*
 * Shows a presentation's attachments as an editable table and runs the dialog around it.
 * AttachmentsTableModel is an adapter over the AttachmentsModel that the dialog holds, so a change
 * made directly on that model, by browsing or deleting, must be announced with RowChanged or Reset
 * before the view shows it. The type and path delegates supply cell editors and commit through
 * setData. OK saves the model and Cancel closes without saving, but both pass through done, which
 * stores the window size. Sizes are kept in twips and converted at the widget's DPI. The
 * registered handler opens the dialog modally and ties it to the PowerPoint window while it runs.
 */
#include "authoring/publish/qt/attachments_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <set>

#include "authoring/core/widgets/widgets.h"
#include "authoring/core/widgets/window_helpers.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

using plx::qt::Q;
using plx::qt::S;

const QColor kBandColour(233, 233, 233);

// At least 1, because PixelsToTwips divides by it.
int Dpi(const QWidget& w) { return std::max(w.logicalDpiX(), 1); }

}  // namespace

// A twip is 1/1440 inch, so at 96 DPI 1200 twips become 80 pixels and 390 become 26.
int TwipsToPixels(const QWidget& widget, int twips) {
  return static_cast<int>(std::lround(twips * static_cast<double>(Dpi(widget)) / 1440.0));
}

// The inverse of TwipsToPixels. At 96 DPI one pixel is exactly 15 twips, so a stored pixel size
// comes back unchanged.
int PixelsToTwips(const QWidget& widget, int pixels) {
  return static_cast<int>(std::lround(pixels * 1440.0 / Dpi(widget)));
}

// ---- The table ----------------------------------------------------------------------

int AttachmentsTableModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: a valid parent is a cell, and cells have no children.
  return parent.isValid() ? 0 : static_cast<int>(model_.Rows().size());
}

int AttachmentsTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant AttachmentsTableModel::data(const QModelIndex& index, int role) const {
  // The row is checked against the current list, so an index beyond its end yields an empty value
  // instead of reading outside the vector.
  if (!index.isValid() || index.row() >= static_cast<int>(model_.Rows().size())) return {};
  const AttachmentRow& row = model_.Rows()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      switch (index.column()) {
        case kNumber:
          // The number is the position, not stored data, so the rows after a deleted one are
          // renumbered by themselves.
          return index.row() + 1;
        case kTitle:
          return Q(row.title);
        case kType:
          return Q(row.kind);
        case kPath:
          return Q(row.path);
        default:
          return {};
      }
    case Qt::TextAlignmentRole:
      if (index.column() == kNumber) return int(Qt::AlignCenter);
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (index.column() == kNumber) return {};
      // Counted from one: row 0 gives 1 % 2 == 1 and is white, row 1 gives 0 and gets the band
      // colour. The number column returned earlier and keeps the view's own background.
      return (index.row() + 1) % 2 == 1 ? QColor(Qt::white) : kBandColour;
    default:
      return {};
  }
}

QVariant AttachmentsTableModel::headerData(int section, Qt::Orientation orientation,
                                           int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    static const char* const kHeaders[] = {"", QT_TR_NOOP("Title"), QT_TR_NOOP("Type"),
                                           QT_TR_NOOP("Path"), QT_TR_NOOP("Index")};
    // QT_TR_NOOP only marks the texts for translation; tr looks them up here, at run time. The
    // range is tested first because section indexes the array directly.
    return section >= 0 && section < kColumns ? tr(kHeaders[section]) : QString();
  }
  if (role == Qt::FontRole && section >= kTitle && section <= kPath) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

// Returns true only when the model took the value. Titles and kinds are passed on without a check
// here, but CommitPath may refuse a path; the row is announced then too, so the view shows what
// the model really holds.
bool AttachmentsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  const int row = index.row();
  switch (index.column()) {
    case kTitle:
      model_.SetTitle(row, S(value.toString()));
      break;
    case kType:
      model_.SetKind(row, S(value.toString()));
      break;
    case kPath:
      if (!model_.CommitPath(row, S(value.toString()))) {
        RowChanged(row);
        return false;
      }
      break;
    default:
      return false;
  }
  // The whole row is announced, not just the edited cell, so that its other cells are read again
  // as well.
  RowChanged(row);
  return true;
}

Qt::ItemFlags AttachmentsTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // The range test relies on title, type and path being neighbouring columns; a column placed
  // between them would become editable.
  if (index.column() >= kTitle && index.column() <= kPath) f |= Qt::ItemIsEditable;
  return f;
}

void AttachmentsTableModel::RowChanged(int row) {
  emit dataChanged(index(row, 0), index(row, kColumns - 1));
}

// Called after the rows have changed. A full reset makes the view read the row count again and
// drop its selection, current cell and open editors, which could otherwise point at rows that no
// longer exist.
void AttachmentsTableModel::Reset() {
  beginResetModel();
  endResetModel();
}

// ---- Delegates ----------------------------------------------------------------------

namespace {

// The type list: a drop-down list without typing; choosing commits.
class TypeDelegate : public QStyledItemDelegate {
 public:
  TypeDelegate(AttachmentsModel& model, QObject* parent)
      : QStyledItemDelegate(parent), model_(model) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* combo = new QComboBox(parent);
    combo->setObjectName("typeList");
    for (const std::string& kind : model_.KindNames()) combo->addItem(Q(kind));
    // QComboBox emits activated only for the user's choice, not for setCurrentIndex, so filling
    // the editor in setEditorData does not commit or close it.
    connect(combo, &QComboBox::activated, this, [this, combo] {
      // createEditor is const, but emitting the delegate's signals needs a non-const object.
      auto* self = const_cast<TypeDelegate*>(this);
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* combo = static_cast<QComboBox*>(editor);
    const QString kind = index.data(Qt::EditRole).toString();
    // findText returns -1 for a kind not in the list. Selecting -1 would leave the list blank, and
    // a commit would then write an empty kind, so the kind is added to this one editor instead.
    int at = combo->findText(kind);
    if (at < 0) {  // a stored repository row while the repository is off
      combo->addItem(kind);
      at = combo->count() - 1;
    }
    combo->setCurrentIndex(at);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  AttachmentsModel& model_;
};

// The path: its text normalised for the row's kind when opened, "..." for
// files and repository documents.
class PathDelegate : public QStyledItemDelegate {
 public:
  PathDelegate(AttachmentsDialog& dialog, QObject* parent)
      : QStyledItemDelegate(parent), dialog_(dialog) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex& index) const override {
    auto* editor = new PathEditor(parent);
    const int row = index.row();
    // The view may delete the editor while browsing runs, so the handlers check this pointer
    // before they touch the editor.
    QPointer<PathEditor> guard(editor);
    connect(editor->Browse(), &QToolButton::clicked, this, [this, row, guard] {
      // BrowseRow writes to the model, not to the editor. The new path is then copied into the
      // line edit; otherwise closing the editor would commit the old text over the chosen one.
      dialog_.BrowseRow(row);
      if (guard)
        guard->Text()->setText(Q(dialog_.Model().Rows()[static_cast<std::size_t>(row)].path));
    });
    // Return is pressed in the inner line edit, but the view knows the whole PathEditor as its
    // editor, so commit and close are signalled for that widget.
    connect(editor->Text(), &QLineEdit::returnPressed, this, [this, guard] {
      if (!guard) return;
      auto* self = const_cast<PathDelegate*>(this);
      emit self->commitData(guard);
      emit self->closeEditor(guard);
    });
    return editor;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* e = static_cast<PathEditor*>(editor);
    const int row = index.row();
    e->Text()->setText(Q(dialog_.Model().OpenPath(row)));
    e->Browse()->setEnabled(dialog_.Model().CanBrowse(row));
    e->Text()->setFocus();
    // The caret after the last character (the view selects the whole text first).
    QPointer<QLineEdit> text(e->Text());
    // A zero timer runs once control is back in the event loop, after the view has made its
    // selection. With the editor as context, the call is dropped if the editor is destroyed first.
    QTimer::singleShot(0, e, [text] {
      if (text) text->end(false);
    });
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    model->setData(index, static_cast<PathEditor*>(editor)->Text()->text(), Qt::EditRole);
  }
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex&) const override {
    // Gives the editor the whole cell; the base class would confine it to the item's text area.
    editor->setGeometry(option.rect);
  }

 private:
  AttachmentsDialog& dialog_;
};

}  // namespace

PathEditor::PathEditor(QWidget* parent) : QWidget(parent) {
  setObjectName("pathEditor");
  text_ = new QLineEdit(this);
  text_->setObjectName("pathEdit");
  text_->setFrame(false);
  browse_ = new QToolButton(this);
  browse_->setObjectName("browseButton");
  browse_->setText(tr("..."));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(text_, 1);
  layout->addWidget(browse_);
  // Focus given to the composite goes to the line edit, so typing works as soon as the view opens
  // the editor.
  setFocusProxy(text_);
  // Without a filled background the cell's painted content could show through around the child
  // widgets.
  setAutoFillBackground(true);
}

// ---- The dialog ---------------------------------------------------------------------

AttachmentsDialog::AttachmentsDialog(ppt::Presentation& presentation, AttachmentsServices services,
                                     QWidget* owner)
    : QDialog(owner), model_(presentation, std::move(services)) {
  setObjectName("Attachments");
  setWindowTitle(tr("Attachments"));
  // The built-in grip is off because the bottom row has its own QSizeGrip.
  setSizeGripEnabled(false);
  setStyleSheet("QDialog#Attachments { background: rgb(233, 233, 233); }");

  auto* bar = new QLabel(tr("Add links or files to your presentation"), this);
  bar->setObjectName("headingLabel");
  bar->setStyleSheet(
      "QLabel { color: white; font-weight: bold; padding: 4px 8px;"
      " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2b4f81, stop:1 #7da2d0); }");
  bar->setMinimumHeight(TwipsToPixels(*this, 390));

  tableModel_ = new AttachmentsTableModel(model_, this);
  table_ = new QTableView(this);
  table_->setObjectName("attachmentsTable");
  table_->setModel(tableModel_);
  table_->verticalHeader()->hide();
  table_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // DeleteRows removes everything from the first to the last selected row, which matches the
  // selection only while it has no gaps. A mode that allows gaps would delete unselected rows too.
  table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  table_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  table_->setItemDelegateForColumn(AttachmentsTableModel::kType, new TypeDelegate(model_, table_));
  table_->setItemDelegateForColumn(AttachmentsTableModel::kPath, new PathDelegate(*this, table_));
  table_->setColumnHidden(AttachmentsTableModel::kIndex, true);
  // LayoutColumns shares out the width itself, so neither a stretched last section nor a
  // horizontal scroll bar may interfere.
  table_->horizontalHeader()->setStretchLastSection(false);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  table_->viewport()->installEventFilter(this);
  // Rows are as high as a combo box plus one pixel, so the type list fits into its cell.
  table_->verticalHeader()->setMinimumSectionSize(QComboBox().sizeHint().height() + 1);
  table_->verticalHeader()->setDefaultSectionSize(QComboBox().sizeHint().height() + 1);

  delete_ = new QPushButton(tr("Delete"), this);
  delete_->setObjectName("deleteButton");
  ok_ = new QPushButton(tr("OK"), this);
  ok_->setObjectName("okButton");
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setObjectName("cancelButton");
  for (QPushButton* b : {delete_, ok_, cancel_}) {
    // Otherwise QDialog could treat Return, which also ends a path edit, as a click on one of
    // these buttons.
    b->setAutoDefault(false);
    b->setMinimumWidth(TwipsToPixels(*this, 1200));
  }
  auto* grip = new QSizeGrip(this);
  grip->setObjectName("sizeGrip");

  auto* bottom = new QHBoxLayout;
  bottom->setContentsMargins(TwipsToPixels(*this, 120), 8, 0, 0);
  bottom->addWidget(delete_);
  bottom->addStretch();
  bottom->addWidget(ok_);
  bottom->addWidget(cancel_);
  // The grip's width is taken off so that Cancel ends 250 twips from the right edge, 17 pixels at
  // 96 DPI.
  bottom->addSpacing(TwipsToPixels(*this, 250) - grip->sizeHint().width());
  bottom->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(table_, 1);
  layout->addLayout(bottom);

  connect(delete_, &QPushButton::clicked, this, &AttachmentsDialog::DeleteRows);
  connect(ok_, &QPushButton::clicked, this, [this] {
    table_->setFocus();  // an open editor commits first
    // Keeps the dialog from repainting while the model saves.
    setUpdatesEnabled(false);
    model_.Save();
    setUpdatesEnabled(true);
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  setMinimumSize(TwipsToPixels(*this, kAttachmentsMinWidth),
                 TwipsToPixels(*this, kAttachmentsMinHeight));
  // A first approximation that takes the stored outer size as the inner one; showEvent corrects
  // it.
  const auto [w, h] = model_.StoredSize();
  resize(TwipsToPixels(*this, w), TwipsToPixels(*this, h));
  plx::Trace("Attachments: opened");
}

void AttachmentsDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first show applies the stored size, so a later one does not undo the user's resizing.
  if (sized_) return;
  sized_ = true;
  // The stored size is the outer one: the frame is known once shown.
  const QSize frame = frameGeometry().size() - size();
  const auto [w, h] = model_.StoredSize();
  // The frame is subtracted because resize sets the inner size. With 6000 twips stored at 96 DPI
  // and a frame 8 pixels wide, 400 - 8 gives 392. Otherwise the window would grow by its frame at
  // each opening, as done stores the outer size.
  resize(TwipsToPixels(*this, w) - frame.width(), TwipsToPixels(*this, h) - frame.height());
}

AttachmentsDialog::~AttachmentsDialog() = default;

void AttachmentsDialog::BrowseRow(int row) {
  // Browsing can run its own event loop, in which the button could be pressed again; a nested call
  // returns at once.
  if (browsing_) return;
  browsing_ = true;
  model_.Browse(row);
  tableModel_->RowChanged(row);
  browsing_ = false;
}

void AttachmentsDialog::DeleteRows() {
  // Cells are selected, not rows, so the set merges several cells of one row and sorts the rows.
  // Cells in rows 2 to 4 lead to Delete(2, 4). With no selection the current cell's row is taken,
  // and with neither nothing happens.
  std::set<int> rows;
  for (const QModelIndex& i : table_->selectionModel()->selectedIndexes()) rows.insert(i.row());
  if (rows.empty() && table_->currentIndex().isValid()) rows.insert(table_->currentIndex().row());
  if (rows.empty()) return;
  model_.Delete(*rows.begin(), *rows.rbegin());
  tableModel_->Reset();
}

void AttachmentsDialog::done(int result) {
  // The size is kept however the dialog closes.
  model_.StoreSize(PixelsToTwips(*this, frameGeometry().width()),
                   PixelsToTwips(*this, frameGeometry().height()));
  // Comes last because it hides the dialog, and the size is to be measured while the window is
  // still shown.
  QDialog::done(result);
}

void AttachmentsDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutColumns();
}

// The columns follow the grid's own width: the dialog's resize comes before
// its layout has given the grid its new width (at opening, the grid is still
// at its first, small size then).
bool AttachmentsDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event is only observed; it still goes on to the viewport through the base class.
  if (watched == table_->viewport() && event->type() == QEvent::Resize) LayoutColumns();
  return QDialog::eventFilter(watched, event);
}

// Number gets 3% of the width but at least 24 pixels, title 30%, type a fixed 1200 twips and path
// the rest. At 96 DPI a width of 1000 gives 30, 300, 80 and 590. In a very narrow grid path keeps
// 40 pixels, and the columns may then run past the right edge.
void AttachmentsDialog::LayoutColumns() {
  const int w = table_->viewport()->width();
  const int number = std::max(static_cast<int>(std::lround(w * 0.03)), 24);
  const int title = static_cast<int>(std::lround(w * 0.3));
  const int type = TwipsToPixels(*this, 1200);
  table_->setColumnWidth(AttachmentsTableModel::kNumber, number);
  table_->setColumnWidth(AttachmentsTableModel::kTitle, title);
  table_->setColumnWidth(AttachmentsTableModel::kType, type);
  table_->setColumnWidth(AttachmentsTableModel::kPath, std::max(w - number - title - type, 40));
}

// ---- Registration -------------------------------------------------------------------

AttachmentsServices AttachmentsServicesOf(Host& host, QPointer<QWidget>& browserOwner) {
  AttachmentsServices services;
  services.settings = &host.Settings();
  services.prompter = &host.Prompter();
  // Both captures are references: browserOwner is read when browsing starts, so the caller can
  // fill it in after building the services. It and the host must outlive them.
  services.browseRepository = [&host, &browserOwner](const RepositoryLogin& login) {
    return BrowseRepositoryForAttachment(login, host.Prompter(), browserOwner);
  };
  return services;
}

void RegisterAttachmentsDialog(Host& host) {
  host.RegisterDialog(dialog::kAttachments, [](Host& h) {
    // False means the dialog could not be opened; once it has been shown the result is true,
    // whichever button closed it.
    if (!h.gPPTApp) return false;
    ppt::PresentationPtr presentation;
    // A failure to get the active presentation is traced and then treated like having none.
    try {
      presentation = h.gPPTApp->ActivePresentation();
    } catch (const std::exception& e) {
      plx::Trace("Attachments: no presentation", e.what());
    }
    if (!presentation) return false;
    // Declared before the dialog so that it outlives the services that refer to it.
    QPointer<QWidget> browserOwner;
    QWidget* frame = GetPPTWnd(h);
    QWidget* owner = frame ? frame : QApplication::activeWindow();
    // The rows are read from the tags with the progress window showing.
    auto progress = std::make_unique<ProgressWindow>(owner);
    progress->show();
    AttachmentsServices services = AttachmentsServicesOf(h, browserOwner);
    services.progress = progress.get();
    AttachmentsDialog dialog(*presentation, std::move(services), owner);
    progress.reset();
    // Only now does the dialog exist to own the repository browser; the services see it through
    // their reference.
    browserOwner = &dialog;
    plx::Trace("Attachments: Subclassing PowerPoint Window...");
    SubClassPPT(frame);
    SetSubclassedForm(frame, &dialog);
    dialog.exec();
    // Undone in reverse order before the dialog, a local object, is destroyed, so the form
    // registered for the frame does not outlive it.
    SetSubclassedForm(frame, nullptr);
    UnSubClassPPT(frame);
    return true;
  });
}

}  // namespace authoring
