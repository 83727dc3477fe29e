/*
 * Shows a presentation's slides as an editable table in a modal window and passes the author's
 * edits to a SlideGridModel. A left click on a cell asks the model for an Editor, which the dialog
 * keeps in editor_ while the delegate builds and fills a widget from it; the widget's signals and
 * key events then come back through the Commit methods. The model answers through its changed
 * callback, which runs Refresh to rebuild the table or just repaint it. The closing_ flag and the
 * cleared editor_ keep a closing editor from committing again. Saving, cancelling and closing the
 * window all end in done, which stores the window's place and can still keep the dialog open.
 */
#include "authoring/slidegrid/qt/dialog.h"

#include <QActionGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <array>

#include "authoring/core/widgets/widgets.h"
#include "authoring/core/widgets/window_helpers.h"
#include "platform/base/names.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

// Q_INIT_RESOURCE declares an external function, so it has to be expanded outside any namespace;
// this global helper lets the constructor in slidegrid reach it.
inline void InitSlideGridResources() { Q_INIT_RESOURCE(slidegrid); }

namespace slidegrid {

namespace {

using plx::qt::Q;

// Adding half a pixel before the integer division rounds to the nearest pixel for lengths of zero
// or more. At 15 twips per pixel, 75 gives (75 + 7) / 15 = 5 and 120 gives 8.
int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// A menu caption shown as written ("&" is no accelerator).
QString Literal(const std::string& text) { return Q(text).replace("&", "&&"); }

QLabel* PlainLabel(const QString& text, QWidget* parent, bool bold = false) {
  auto* label = new QLabel(parent);
  // Presentation titles are shown through this label; without the plain format, QLabel would guess
  // and could render a title containing markup as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  if (bold) {
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
  }
  return label;
}

// A bar: its gradient picture stretched under its children.
QLabel* Bar(const char* picture, int heightTwips) {
  auto* bar = new QLabel;
  bar->setPixmap(QPixmap(picture));
  bar->setScaledContents(true);
  bar->setFixedHeight(Px(heightTwips));
  // A label holding a pixmap asks for the picture's size as its minimum; the explicit width of 1
  // overrides that, so the picture does not limit how narrow the window can get.
  bar->setMinimumWidth(1);
  return bar;
}

}  // namespace

// ---- editors -----------------------------------------------------------------------

CellEditors::CellEditors(SlideGridDialog& dialog) : QStyledItemDelegate(&dialog), dialog_(dialog) {}

// The widget is chosen from the dialog's editor state, not from the index, so OpenEditorAt has to
// set editor_ before it asks the table for an editor. With no state there is no widget.
QWidget* CellEditors::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                   const QModelIndex&) const {
  const std::optional<Editor>& e = dialog_.EditorState();
  if (!e) return nullptr;
  if (e->kind == EditorKind::kTitle) {
    auto* line = new QLineEdit(parent);
    line->setObjectName("titleEditor");
    return line;
  }
  auto* list = new QComboBox(parent);
  // Indexed by the numeric value of EditorKind, so the entries must stay in the order of that
  // enum.
  static const std::array<const char*, 7> names = {
      "", "", "levelList", "viewModeList", "presenterList", "playlistList", "advanceList"};
  list->setObjectName(names[static_cast<std::size_t>(e->kind)]);
  for (const std::string& item : e->items) list->addItem(Q(item));
  SlideGridDialog* dialog = &dialog_;
  // QComboBox::activated fires on a choice by the user, even of the item already shown, and not on
  // setCurrentIndex, so filling the list cannot commit.
  connect(list, &QComboBox::activated, dialog,
          [dialog](int index) { dialog->CommitListItem(index); });
  return list;
}

void CellEditors::setEditorData(QWidget* editor, const QModelIndex&) const {
  const std::optional<Editor>& e = dialog_.EditorState();
  if (!e) return;
  // The guard lives to the end of the function and so covers the filling of either widget.
  SlideGridModel::SuppressCommits quiet(dialog_.Grid());
  if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(Q(e->text));
  if (auto* list = qobject_cast<QComboBox*>(editor)) list->setCurrentIndex(e->selected);
}

void CellEditors::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
  QRect r = option.rect;
  // A drop-down may need more height than a table row has, so it takes the larger of the two and
  // can overlap the row below. A title editor keeps exactly the cell's rectangle.
  if (qobject_cast<QComboBox*>(editor))
    r.setHeight(std::max(r.height(), editor->sizeHint().height()));
  editor->setGeometry(r);
}

// Replaces the base delegate's filter without calling it, so the stock handling of Tab, Enter and
// lost focus, which would emit the view's own commit and close signals, does not run. Returning
// true swallows the event; false lets the widget handle it as usual.
bool CellEditors::eventFilter(QObject* object, QEvent* event) {
  auto* line = qobject_cast<QLineEdit*>(object);
  auto* list = qobject_cast<QComboBox*>(object);
  if (!line && !list) return false;
  const std::optional<Editor>& e = dialog_.EditorState();
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      dialog_.CloseEditor();
      return true;
    }
    // Enter in a title is swallowed after the commit, so it does not travel on to the dialog. Of
    // the lists, only the advance list commits here; for the others the key passes through to the
    // combo box.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (line) {
        dialog_.CommitTitleText(line->text());
        return true;
      }
      if (e && e->kind == EditorKind::kAdvance) {
        dialog_.CommitListItem(list->currentIndex());
        return true;
      }
    }
    return false;
  }
  if (event->type() == QEvent::FocusOut) {
    // Opening a popup, such as the drop-down or the line editor's context menu, also takes the
    // focus; the editor must survive that.
    if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) return false;
    if (line) {
      dialog_.CommitTitleText(line->text());  // leaving the title commits it
    } else if (!list->view()->isVisible()) {
      dialog_.CloseEditor();  // a list closes without committing
    }
    return false;
  }
  return false;
}

// ---- the dialog -------------------------------------------------------------------

SlideGridDialog::SlideGridDialog(authoring::Host& host, ppt::Presentation& presentation,
                                 const std::string& duration, QWidget* owner)
    : QDialog(owner), host_(host) {
  InitSlideGridResources();
  // Activating or restoring the main window brings this dialog back to normal.
  if (QWidget* frame = authoring::GetPPTWnd(host_)) {
    authoring::SubClassPPT(frame);
    authoring::SetSubclassedForm(frame, this);
  }
  setObjectName(Q(std::string(authoring::dialog::kSlideProperties)));
  setWindowTitle(tr("Slide Properties Manager"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setModal(true);
  QPalette back = palette();
  back.setColor(QPalette::Window, QColor(233, 233, 233));
  setPalette(back);
  setAutoFillBackground(true);

  // Creation reads every slide with the progress window showing.
  authoring::ProgressWindow progress(owner);
  progress.show();
  SlideGridServices services;
  services.app = host.gPPTApp;
  services.settings = &host.Settings();
  services.prompter = &host.Prompter();
  services.library = host.library;
  services.presentation = &presentation;
  services.progress = &progress;
  grid_ = std::make_unique<SlideGridModel>(std::move(services));
  progress.close();
  Build(duration);
}

SlideGridDialog::~SlideGridDialog() {
  // Left set for the rest of the destruction, so a focus change caused by removing the editor
  // cannot commit into the model.
  closing_ = true;
  CloseEditor();
}

void SlideGridDialog::Build(const std::string& duration) {
  // Built over the grid, which must outlive it: grid_ is declared before table_model_ and is
  // therefore destroyed after it.
  table_model_ = std::make_unique<GridTableModel>(*grid_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  QLabel* top = Bar(":/slidegrid/top.png", 600);
  auto* topLayout = new QHBoxLayout(top);
  topLayout->setContentsMargins(12, 0, 12, 0);
  QLabel* caption = PlainLabel(tr("Slide Properties Manager"), top, true);
  QFont large = caption->font();
  large.setPointSizeF(large.pointSizeF() * 1.4);
  caption->setFont(large);
  caption->setStyleSheet("color: white");
  topLayout->addWidget(caption);
  topLayout->addStretch();
  layout->addWidget(top);

  QLabel* info = Bar(":/slidegrid/bar.png", 390);
  infoBar_ = info;
  title_ = PlainLabel(Q(grid_->PresentationTitle()), info, true);
  title_->setObjectName("presentationTitleLabel");
  slides_ = PlainLabel(Q(grid_->TotalSlides()), info, true);
  slides_->setObjectName("slideCountLabel");
  duration_ = PlainLabel(Q(duration), info, true);
  duration_->setObjectName("durationLabel");
  // The separators get no position here; ApplyLayout finds them again by object name, so the names
  // in both places must match.
  for (int i = 0; i < 4; ++i) {
    auto* line = new QFrame(info);
    line->setObjectName(QString("infoBarLine%1").arg(i + 1));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(i % 2 ? QFrame::Plain : QFrame::Sunken);
  }
  title_->move(Px(120), Px(75));
  layout->addWidget(info);

  table_ = new QTableView;
  table_->setObjectName("slideTable");
  table_->setModel(table_model_.get());
  editors_ = new CellEditors(*this);
  table_->setItemDelegate(editors_);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(Px(kRowHeight));
  // Lets rows be as low as kRowHeight asks; the style's own minimum section size could otherwise
  // force them taller.
  table_->verticalHeader()->setMinimumSectionSize(1);
  table_->horizontalHeader()->setFixedHeight(Px(kHeaderHeight));
  table_->horizontalHeader()->setSectionsClickable(false);
  table_->horizontalHeader()->setHighlightSections(false);
  // A contiguous selection has no gaps between its rows, so the top and bottom row from
  // SelectedRows describe it completely.
  table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  table_->setSelectionBehavior(QAbstractItemView::SelectItems);
  // The view never starts editing by itself; editors open through OpenEditorAt, after the model
  // has agreed.
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->setIconSize(QSize(16, 16));
  // Mouse events of an item view arrive at its viewport, not at the table widget, so the filter
  // has to sit there.
  table_->viewport()->installEventFilter(this);
  // A scroll takes the open editor away: a title being typed is kept.
  const auto commitAndClose = [this] {
    // The title must be committed first, since CloseEditor drops the state that the commit needs.
    CommitOpenTitle();
    CloseEditor();
  };
  connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, commitAndClose);
  connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, commitAndClose);
  layout->addWidget(table_, 1);

  QLabel* bottom = Bar(":/slidegrid/bottom.png", 690);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(Px(120), 0, 0, 0);
  QLabel* groupBy = PlainLabel(tr("Group By:"), bottom, true);
  groupBy->setObjectName("groupByLabel");
  bottomLayout->addWidget(groupBy);
  view_ = new QComboBox(bottom);
  view_->setObjectName("groupByList");
  for (const std::string& v : SlideGridModel::ViewNames()) view_->addItem(tr(v.c_str()));
  view_->setCurrentIndex(grid_->CurrentView());  // the model ran the stored view itself
  // Connected after the initial index is set, so opening the dialog does not run SelectView. The
  // context menu's "Group By" also changes this combo box and arrives here.
  connect(view_, &QComboBox::currentIndexChanged, this, [this](int index) {
    CloseEditor();
    grid_->SelectView(index);
  });
  bottomLayout->addWidget(view_);
  bottomLayout->addStretch();
  save_ = new QPushButton(tr("&Save"), bottom);
  save_->setObjectName("saveButton");
  cancel_ = new QPushButton(tr("Cancel"), bottom);
  cancel_->setObjectName("cancelButton");
  for (QPushButton* b : {save_, cancel_}) {
    b->setFixedSize(Px(1200), Px(375));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in the table or a
    // list could then press Save.
    b->setAutoDefault(false);
    bottomLayout->addWidget(b);
  }
  bottomLayout->addSpacing(Px(400) - 16);
  auto* grip = new QSizeGrip(bottom);
  grip->setObjectName("sizeGrip");
  bottomLayout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
  layout->addWidget(bottom);
  connect(save_, &QPushButton::clicked, this, [this] {
    CommitOpenTitle();  // the title editor loses the focus to the button
    CloseEditor();
    // When SaveAndTell returns false the window stays open with the grid as it is.
    if (grid_->SaveAndTell()) done(Accepted);
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Closing the editor first leaves done no open title to commit after the cancel.
    CloseEditor();
    grid_->Cancel();
    done(Rejected);
  });

  // The remembered size, centred on the screen, maximised when it was.
  setMinimumSize(Px(kMinWindowWidth), Px(kMinWindowHeight));
  const QRect screen =
      (parentWidget() ? parentWidget()->screen() : this->screen())->availableGeometry();
  // The stored place is kept in twips, so the available screen size is converted on the way in and
  // the result back to pixels below.
  const WindowPlace place = ReadWindowPlace(host_.Settings(), screen.width() * kTwipsPerPixel,
                                            screen.height() * kTwipsPerPixel);
  resize(Px(place.width), Px(place.height));
  // Half of the free space goes on each side: on a 1920 pixel wide area a 1000 pixel window starts
  // 460 pixels from its left edge.
  move(screen.x() + (screen.width() - width()) / 2, screen.y() + (screen.height() - height()) / 2);
  // Comes after the resize, so the window has a normal size to go back to when it is restored.
  if (place.maximised) setWindowState(windowState() | Qt::WindowMaximized);
  // Hooked up only now because Refresh uses the table and its model. The call that follows fills
  // the table for the first time; shownRows_ is still empty, so a grid with rows counts as
  // rearranged.
  grid_->changed = [this] { Refresh(); };
  Refresh();
}

QWidget* SlideGridDialog::OpenEditorWidget() const {
  return editorIndex_.isValid() ? table_->indexWidget(editorIndex_) : nullptr;
}

void SlideGridDialog::Refresh() {
  // Rows arranged anew (another view, a regroup, a fold) reset the table and
  // take the grid's current cell; changed cells keep the author's selection.
  std::vector<std::array<int, 3>> arrangement;
  arrangement.reserve(static_cast<std::size_t>(grid_->RowCount()));
  for (int r = 0; r < grid_->RowCount(); ++r) {
    const Row& row = grid_->RowAt(r);
    arrangement.push_back({static_cast<int>(row.kind), row.slide, row.height});
  }
  // Height is part of the comparison, so a row going from some height to 0 counts as a new
  // arrangement even when the number and order of rows stay the same.
  const bool rearranged = arrangement != shownRows_ || grid_->CurrentView() != shownView_;
  if (rearranged) {
    // Has to precede the model reset, which invalidates the persistent index that CloseEditor uses
    // to find the widget.
    CloseEditor();
    shownRows_ = std::move(arrangement);
    shownView_ = grid_->CurrentView();
    table_model_->Reset();
    table_->clearSpans();
    for (int r = 0; r < grid_->RowCount(); ++r) {
      const Row& row = grid_->RowAt(r);
      // A group row's text runs from kTypeCol through the last column; the columns before it,
      // among them the mark that folds the group, stay separate cells.
      if (row.kind == Row::Kind::kGroup) table_->setSpan(r, kTypeCol, 1, kColumns - kTypeCol);
      table_->setRowHidden(r, row.height == 0);
    }
  } else {
    table_model_->Refresh();
  }
  for (int c = 0; c < kColumns; ++c) {
    // Columns after kAdvanceCol are not looked up in the grid; they get width 0 and are hidden,
    // like a column whose width the grid reports as 0.
    const int w = c <= kAdvanceCol ? grid_->ColumnWidth(c) : 0;
    table_->setColumnHidden(c, w == 0);
    if (w > 0) table_->setColumnWidth(c, Px(w));
  }
  if (!rearranged) return;
  const auto [row, column] = grid_->CurrentCell();
  // The bounds check leaves an empty grid without a current cell.
  if (row < grid_->RowCount()) table_->setCurrentIndex(table_model_->index(row, column));
}

void SlideGridDialog::ApplyLayout() {
  const int widthTwips = width() * kTwipsPerPixel;
  // The two labels are fitted to their text first, because their widths are input for the
  // alignment below.
  duration_->adjustSize();
  slides_->adjustSize();
  // When no alignment comes back, the labels and separators keep their places; the columns are
  // still resized.
  if (const auto l = AlignQuizHeaders(widthTwips, duration_->width() * kTwipsPerPixel,
                                      slides_->width() * kTwipsPerPixel)) {
    duration_->move(Px(l->durationLeft), Px(75));
    slides_->move(Px(l->slidesLeft), Px(75));
    for (int i = 0; i < 4; ++i) {
      if (auto* line = infoBar_->findChild<QFrame*>(QString("infoBarLine%1").arg(i + 1)))
        line->setGeometry(Px(l->lines[static_cast<std::size_t>(i)]), 0, 2, infoBar_->height());
    }
    // titleWidth is measured from the bar's left edge, so the label's own offset comes off: 300
    // pixels with the title at 8 leaves 292. The lower bound of 0 covers a bar narrower than the
    // offset.
    title_->resize(std::max(0, Px(l->titleWidth) - title_->x()), title_->sizeHint().height());
  }
  grid_->ResizeColumns(widthTwips, table_->width() * kTwipsPerPixel);  // shown through Refresh
}

void SlideGridDialog::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  CommitOpenTitle();  // a title being typed is kept
  CloseEditor();
  ApplyLayout();
}

// Clears editorIndex_ and editor_ before the widget is removed, because hiding it can send a
// focus-out back into the delegate; a commit arriving then finds closing_ set and no editor. The
// old flag is restored rather than cleared, since done and the destructor call this with closing_
// already set and need it to stay so. Calling it with nothing open does nothing.
void SlideGridDialog::CloseEditor() {
  if (!editorIndex_.isValid() && !editor_) return;
  const QPersistentModelIndex index = editorIndex_;
  const bool wasClosing = closing_;
  closing_ = true;
  editorIndex_ = QPersistentModelIndex();
  editor_.reset();
  if (index.isValid()) table_->closePersistentEditor(index);
  closing_ = wasClosing;
}

void SlideGridDialog::OpenEditorAt(int row, int column) {
  const QModelIndexList selected = table_->selectionModel()->selectedIndexes();
  // Zero or one selected cell counts as single; the model gets this flag and may refuse, in which
  // case nothing opens.
  const bool single = selected.size() <= 1;
  std::optional<Editor> e = grid_->OpenEditor(row, column, single);
  if (!e) return;
  // The state must be in place before openPersistentEditor, which calls createEditor and
  // setEditorData at once, and both read it.
  editor_ = std::move(e);
  editorIndex_ = table_model_->index(row, column);
  table_->openPersistentEditor(editorIndex_);
  if (QWidget* w = OpenEditorWidget()) w->setFocus(Qt::MouseFocusReason);
}

void SlideGridDialog::CommitListItem(int index) {
  if (closing_ || !editor_ || editor_->kind == EditorKind::kTitle) return;
  if (grid_->IgnoreEditorClick()) return;
  // Works on a copy because CloseEditor resets editor_. Closing comes before the commit, since the
  // commit can lead to Refresh and a table reset.
  const Editor e = *editor_;
  CloseEditor();
  grid_->CommitItem(e, index);
}

void SlideGridDialog::CommitTitleText(const QString& text) {
  // Makes the commit happen once per editor: after Enter has committed and closed it, the
  // focus-out that follows finds editor_ empty and returns here.
  if (closing_ || !editor_ || editor_->kind != EditorKind::kTitle) return;
  const Editor e = *editor_;
  CloseEditor();
  grid_->CommitTitle(e, text.toStdString());
}

// Finds the lowest and highest selected row, whatever order the cells come in: rows 4, 2, 3 give
// {2, 4}. Without a selection both are the current row, or -1 when there is no current cell
// either.
std::pair<int, int> SlideGridDialog::SelectedRows() const {
  int top = -1, bottom = -1;
  for (const QModelIndex& i : table_->selectionModel()->selectedIndexes()) {
    top = top < 0 ? i.row() : std::min(top, i.row());
    bottom = std::max(bottom, i.row());
  }
  if (top < 0) top = bottom = table_->currentIndex().row();
  return {top, bottom};
}

bool SlideGridDialog::eventFilter(QObject* object, QEvent* event) {
  if (object == table_->viewport() && event->type() == QEvent::MouseButtonRelease)
    OnRelease(static_cast<QMouseEvent*>(event));
  // The release is only observed; passing it on lets the table finish its own mouse handling.
  return QDialog::eventFilter(object, event);
}

void SlideGridDialog::OnRelease(QMouseEvent* event) {
  const QModelIndex at = table_->indexAt(event->position().toPoint());
  CloseEditor();
  if (event->button() == Qt::RightButton) {
    // A click on empty space passes row -1, which keeps the selection as it is. The menu is built
    // unshown and then opened at the click's position.
    if (QMenu* m = ContextMenuAt(at.isValid() ? at.row() : -1, at.column(), false))
      m->popup(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton || !at.isValid()) return;
  if (at.column() == kMarkCol && grid_->RowAt(at.row()).kind == Row::Kind::kGroup) {
    const QModelIndex current = table_->currentIndex();
    grid_->ToggleGroup(at.row());
    // The fold makes Refresh reset the table and move to the grid's current cell, so the clicked
    // mark is made current again afterwards. If there was no current cell before, none is set.
    table_->setCurrentIndex(current.isValid() ? table_model_->index(at.row(), kMarkCol) : current);
    return;
  }
  OpenEditorAt(at.row(), at.column());
}

QMenu* SlideGridDialog::ContextMenuAt(int row, int column, bool show) {
  const auto [top, bottom] = SelectedRows();
  // A click inside the selected rows keeps the selection, one outside moves it: with rows 2 to 4
  // selected, row 3 leaves them selected and row 6 replaces them.
  if (row >= 0 && (row < top || row > bottom))
    table_->setCurrentIndex(table_model_->index(row, std::max(column, 0)));
  // Read a second time because the selection may just have moved.
  const auto [first, last] = SelectedRows();
  const Menu m = grid_->PrepareMenu(first, last);
  // Owned by the dialog because popup returns at once and the menu has to live on until an action
  // fires. Building a new menu deletes the previous one.
  menu_ = std::make_unique<QMenu>(this);
  menu_->setObjectName("contextMenu");
  // The returned handler copies the command and index, as it outlives this call, but reads the
  // selected rows only when the action is triggered.
  const auto command = [this](Command c, int index) {
    return [this, c, index] {
      const auto [a, b] = SelectedRows();
      grid_->RunCommand(c, index, a, b);
    };
  };
  // List commands count from 1 and keep 0 for "(Clear)", so the second item, k = 1, sends 2. An
  // empty list shows a disabled line in place of its items.
  const auto addList = [&](const QString& title, const std::vector<std::string>& items,
                           const QString& none, Command c) {
    QMenu* sub = menu_->addMenu(title);
    if (items.empty()) sub->addAction(none)->setEnabled(false);
    for (std::size_t k = 0; k < items.size(); ++k)
      connect(sub->addAction(Literal(items[k])), &QAction::triggered, this,
              command(c, static_cast<int>(k) + 1));
    sub->addSeparator();
    connect(sub->addAction(tr("(Clear)")), &QAction::triggered, this, command(c, 0));
  };
  QMenu* viewMode = menu_->addMenu(tr("Change View To"));
  for (std::size_t k = 0; k < plx::names::kViewModeNames.size(); ++k)
    connect(viewMode->addAction(Q(plx::names::kViewModeNames[k])), &QAction::triggered, this,
            command(Command::kViewMode, static_cast<int>(k) + 1));
  viewMode->addSeparator();
  connect(viewMode->addAction(tr("(Clear)")), &QAction::triggered, this,
          command(Command::kViewMode, 0));
  addList(tr("Presenter"), m.presenters, tr("No presenters available"), Command::kPresenter);
  addList(tr("Audio Playlist"), m.playlists, tr("No playlists available"), Command::kPlaylist);
  QMenu* advance = menu_->addMenu(tr("Move to Next Slide"));
  // Unlike the lists above, this command has no "(Clear)" entry, and 0 is a real choice here.
  connect(advance->addAction(tr("Automatically")), &QAction::triggered, this,
          command(Command::kAdvance, 0));
  connect(advance->addAction(tr("By User")), &QAction::triggered, this,
          command(Command::kAdvance, 1));
  menu_->addSeparator();
  QMenu* arrange = menu_->addMenu(tr("Group By"));
  auto* views = new QActionGroup(arrange);
  views->setExclusive(true);
  for (int k = 0; k < kViewCount; ++k) {
    QAction* a =
        arrange->addAction(tr(SlideGridModel::ViewNames()[static_cast<std::size_t>(k)].c_str()));
    a->setCheckable(true);
    a->setChecked(k == m.checkedView);
    views->addAction(a);
    // Goes through the combo box rather than the model, so both choosers stay in step; picking the
    // view already shown changes no index and does nothing.
    connect(a, &QAction::triggered, this, [this, k] { view_->setCurrentIndex(k); });
  }
  menu_->addSeparator();
  QAction* hide = menu_->addAction(tr("Hide In Navigation Panel"));
  hide->setObjectName("hideInNavigationAction");
  hide->setCheckable(true);
  hide->setChecked(m.hideChecked);
  hide->setEnabled(m.hideEnabled);
  // Acts on the current row alone, not on the selected range that the other commands receive.
  connect(hide, &QAction::triggered, this,
          [this] { grid_->ToggleHide(table_->currentIndex().row()); });
  if (show) menu_->popup(QCursor::pos());
  return menu_.get();
}

void SlideGridDialog::StorePlace() {
  QRect normal = normalGeometry();
  // Falls back to the present geometry when Qt has no valid normal one. The normal size is
  // preferred so that a maximised window does not store the full screen as its size.
  if (!normal.isValid()) normal = geometry();
  const WindowPlace place{normal.width() * kTwipsPerPixel, normal.height() * kTwipsPerPixel, false};
  StoreWindowPlace(host_.Settings(), place, isMaximized() || isMinimized(), view_->currentIndex());
}

void SlideGridDialog::CommitOpenTitle() {
  if (editor_ && editor_->kind == EditorKind::kTitle)
    if (auto* line = qobject_cast<QLineEdit*>(OpenEditorWidget())) CommitTitleText(line->text());
}

// Escape and the window's close button reach this through QDialog::reject, so each way of closing
// commits the title, stores the place and asks the closing question.
void SlideGridDialog::done(int result) {
  CommitOpenTitle();  // closing the window takes the focus from the title editor
  StorePlace();       // even when the author then cancels the close
  // Returning before QDialog::done keeps the modal loop running and the dialog usable.
  if (grid_->CloseQuestion() == CloseAnswer::kStayOpen) return;
  closing_ = true;
  CloseEditor();
  if (QWidget* frame = authoring::GetPPTWnd(host_)) {
    // The frame's pointer to this dialog is cleared before the dialog goes away, and only if it
    // still refers to this one.
    if (authoring::SubclassedForm(frame) == this) authoring::SetSubclassedForm(frame, nullptr);
    authoring::UnSubClassPPT(frame);
  }
  QDialog::done(result);
}

void RegisterSlidePropertiesDialog(authoring::Host& host) {
  host.RegisterDialog(authoring::dialog::kSlideProperties, [](authoring::Host& h) {
    ppt::PresentationPtr presentation;
    try {
      // A failure to get the active presentation is traced and then treated like having none.
      if (h.gPPTApp) presentation = h.gPPTApp->ActivePresentation();
    } catch (const std::exception& e) {
      plx::Trace(std::string("ShowSlideProperties: no presentation: ") + e.what());
    }
    if (!presentation) return false;
    // The dialog works on a reference to the presentation, which the pointer declared above holds
    // until exec has returned. The result is true whether the author saved or cancelled.
    SlideGridDialog dialog(h, *presentation, h.gTotalDuration, authoring::GetPPTWnd(h));
    dialog.exec();
    return true;
  });
}

}  // namespace slidegrid
