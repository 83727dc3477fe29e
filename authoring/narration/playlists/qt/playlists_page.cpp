/*
 * Shows the playlist page and the name prompt as Qt widgets, while the rules and the data stay in
 * the models they are bound to. A click, list choice or selection change is passed to
 * PlaylistsPageModel, and most handlers then call Refresh, which rebuilds the list, grid, enabled
 * states and boxes from the model. The track table keeps no rows of its own and reads the model's
 * directly. Refresh itself makes the widgets emit change signals, so refreshing_ is set while it
 * runs and the list and grid handlers return early. The page also hands the model two callbacks,
 * one that runs the name prompt and one that shows the waiting frame.
 */
#include "authoring/narration/playlists/qt/playlists_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include "authoring/core/widgets/paged_frame.h"
#include "platform/ui/qt/form_fields.h"
#include "platform/ui/qt/strings.h"

namespace authoring::narration::playlists {

namespace {

using plx::qt::Q;

// The track grid: numbers and bands of FillNos, the file name, the reference
// (hidden), and the header "Tracks" in bold.
class TracksTable : public QAbstractTableModel {
 public:
  // Holds only a reference, so the page model must outlive this table.
  TracksTable(const PlaylistsPageModel& model, QObject* parent)
      : QAbstractTableModel(parent), model_(model) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(model_.Rows().size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 3;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    // A valid answer from FillNos wins for its index and role; the code below sees only what it
    // leaves open.
    if (QVariant v = FillNos(index, role); v.isValid()) return v;
    // The row is not checked against the vector, so Reset must follow a change in the model's rows
    // before the view asks again with an old index.
    const TrackRow& row = model_.Rows()[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
      if (index.column() == 1) return Q(row.shown);
      if (index.column() == 2) return Q(row.reference);
    }
    if (role == Qt::TextAlignmentRole && index.column() == 1)
      return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return section == 1 ? tr("Tracks") : QString();
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  // The rows have already changed in the model when this runs, so it only tells the views to read
  // everything again. A reset also drops the selection and the current index, which is why Refresh
  // restores both afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const PlaylistsPageModel& model_;
};

}  // namespace

PlaylistNameDialog::PlaylistNameDialog(plx::Prompter& prompter, const std::string& preset,
                                       QWidget* owner)
    : QDialog(owner), model_(prompter, preset) {
  setObjectName("playlistNameDialog");
  setWindowTitle(tr("Playlist name"));
  QFont tahoma("Tahoma");
  setFont(tahoma);
  auto* caption = new QLabel(tr("Enter the name of the playlist"), this);
  caption->setObjectName("captionLabel");
  box_ = new QLineEdit(Q(preset), this);
  box_->setObjectName("nameEdit");
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  connect(ok, &QPushButton::clicked, this, &PlaylistNameDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &PlaylistNameDialog::reject);
  auto* layout = new QGridLayout(this);
  layout->addWidget(caption, 0, 0);
  layout->addWidget(box_, 1, 0);
  layout->addWidget(ok, 0, 1);
  layout->addWidget(cancel, 1, 1);
  resize(360, 90);
}

// Runs for the OK button and for Enter. The typed text goes into the model first, because Ok
// judges the model's text and not the box; when it returns false the base accept is skipped and
// the dialog stays open.
void PlaylistNameDialog::accept() {
  model_.SetText(box_->text().toStdString());
  if (model_.Ok()) QDialog::accept();
}

// Depends on the model's confirmation, not on the dialog's result code.
std::optional<std::string> PlaylistNameDialog::Choice() const {
  if (!model_.Choice()) return std::nullopt;
  return model_.Text();
}

// The result of exec is not needed: after a cancel, Choice returns nothing.
std::optional<std::string> AskPlaylistName(plx::Prompter& prompter, const std::string& preset,
                                           QWidget* owner) {
  PlaylistNameDialog dialog(prompter, preset, owner);
  dialog.exec();
  return dialog.Choice();
}

PlaylistsPage::PlaylistsPage(PlaylistsPageModel& model, plx::Prompter& prompter, QWidget* parent)
    : QWidget(parent), model_(model) {
  setObjectName("playlistsPage");
  auto* top = new QHBoxLayout;
  auto* label = new QLabel(tr("Playlist:"), this);
  label->setObjectName("playlistLabel");
  list_ = new QComboBox(this);
  list_->setObjectName("playlistBox");
  list_->setMinimumWidth(200);
  new_ = Button(tr("New..."), "newButton", [](PlaylistsPageModel& m) { m.New(); });
  rename_ = Button(tr("Rename..."), "renameButton", [](PlaylistsPageModel& m) { m.Rename(); });
  del_ = Button(tr("Delete"), "deleteButton", [](PlaylistsPageModel& m) { m.Delete(); });
  top->addWidget(label);
  top->addWidget(list_, 1);
  top->addWidget(new_);
  top->addWidget(rename_);
  top->addWidget(del_);

  auto* table = new TracksTable(model_, this);
  table_ = table;
  grid_ = new QTableView(this);
  grid_->setObjectName("trackGrid");
  grid_->setModel(table);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The model describes a selection by two end rows, so a selection with gaps could not be passed
  // on.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setColumnWidth(0, 20);
  grid_->setColumnWidth(1, 287);
  grid_->setColumnHidden(2, true);
  grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setMinimumSize(311, 160);

  auto* side = new QVBoxLayout;
  add_ = Button(tr("Add..."), "addButton", [](PlaylistsPageModel& m) { m.Add(); });
  clear_ = Button(tr("Remove"), "removeButton", [](PlaylistsPageModel& m) { m.Remove(); });
  side->addWidget(add_);
  side->addWidget(clear_);
  side->addSpacing(12);
  // The move buttons are built apart from Button because they put the focus back on the grid, so
  // that the author can go on moving the same rows.
  const struct {
    QString text;
    const char* name;
    MoveMode mode;
    QPushButton** button;
  } moves[] = {{tr("Top"), "topButton", MoveMode::kTop, &top_},
               {tr("Up"), "upButton", MoveMode::kUp, &up_},
               {tr("Down"), "downButton", MoveMode::kDown, &down_},
               {tr("Bottom"), "bottomButton", MoveMode::kBottom, &bottom_}};
  for (const auto& m : moves) {
    auto* b = new QPushButton(m.text, this);
    b->setObjectName(m.name);
    b->setStyleSheet("background: #E9E9E9;");
    // The mode is captured by value, since the moves array is gone once the constructor returns.
    connect(b, &QPushButton::clicked, this, [this, mode = m.mode] {
      model_.Move(mode);
      Refresh();
      grid_->setFocus();
    });
    *m.button = b;
    side->addWidget(b);
  }
  side->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(grid_, 1);
  middle->addLayout(side);

  loop_ = new QCheckBox(tr("Loop playlist"), this);
  loop_->setObjectName("loopBox");
  auto* volumeRow = new QHBoxLayout;
  auto* volumeLabel = new QLabel(volumeBinder_.Caption(PlaylistsPageModel::kVolume), this);
  volumeLabel->setObjectName("volumeLabel");
  volume_ = volumeBinder_.Bind(
      new QLineEdit(this), PlaylistsPageModel::kVolume, [this] { return model_.Volume(); },
      [this](std::string typed) { model_.TypeVolume(typed); });
  volume_->setFixedWidth(40);
  volumeRow->addWidget(volumeLabel);
  volumeRow->addWidget(volume_);
  volumeRow->addWidget(new QLabel(tr("%"), this));
  volumeRow->addStretch(1);

  importing_ = new QFrame(this);
  importing_->setObjectName("importingFrame");
  importing_->setFrameShape(QFrame::Box);
  auto* wait = new QLabel(tr("Importing playlist audio. Please wait..."), importing_);
  wait->setObjectName("pleaseWaitLabel");
  auto* waitLayout = new QHBoxLayout(importing_);
  waitLayout->addWidget(wait);
  importing_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(middle, 1);
  layout->addWidget(loop_);
  layout->addLayout(volumeRow);
  layout->addWidget(importing_);

  // The model keeps this callback and the next, which use the page and the prompter, so both must
  // still exist whenever a command calls them.
  model_.Services().askName = [this, &prompter](const std::string& preset) {
    return AskPlaylistName(prompter, preset, window());
  };
  model_.Services().importing = [this](bool on) {
    importing_->setVisible(on);
    // The window repaints once; what the author clicks meanwhile waits.
    if (on) QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  connect(list_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (refreshing_) return;
    model_.Choose(i);
    Refresh();
  });
  // Uses clicked, which setChecked does not emit, so Refresh can set the box without running the
  // command and needs no guard here.
  connect(loop_, &QCheckBox::clicked, this, [this](bool on) {
    model_.ClickLoop(on);
    Refresh();
  });
  connect(volume_, &QLineEdit::editingFinished, this, [this] {
    model_.ValidateVolume();
    volumeBinder_.Refresh();
  });
  // Both signals are needed: the current cell can move within a selected row without changing the
  // selection, and the selection can change while the current cell stays.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { GridSelected(); });
  connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { GridSelected(); });
  Refresh();
}

// Wires a button to one model command, then shows the result and moves the focus where the model
// asks.
QPushButton* PlaylistsPage::Button(const QString& text, const char* name,
                                   std::function<void(PlaylistsPageModel&)> command) {
  auto* b = new QPushButton(text, this);
  b->setObjectName(name);
  b->setStyleSheet("background: #E9E9E9;");
  connect(b, &QPushButton::clicked, this, [this, command = std::move(command)] {
    command(model_);
    // Must come before the focus change: a disabled widget does not take the focus, and the
    // command may just have made the list usable again.
    Refresh();
    if (model_.Focus() == "playlistBox") list_->setFocus();
    if (model_.Focus() == "newButton") new_->setFocus();
  });
  return b;
}

// Turns the grid's selection into the model's form, the current row plus the opposite end of the
// block.
void PlaylistsPage::GridSelected() {
  if (refreshing_) return;
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return;
  const int row = current.row();
  // Starting from the current row gives a block of one row when nothing is selected.
  int lo = row, hi = row;
  for (const QModelIndex& i : grid_->selectionModel()->selectedRows()) {
    lo = std::min(lo, i.row());
    hi = std::max(hi, i.row());
  }
  // With rows 2 to 5 selected and 5 current, lo is 2 and hi is 5, so the model gets (5, 2); with 2
  // current it gets (2, 5).
  model_.Select(row, row == lo ? hi : lo);
  // Column 0 holds the numbers; any other column counts as the track column, the one where moves
  // act.
  model_.SetColumn(current.column() == 0 ? 0 : 1);
}

// Copies the whole model state into the widgets. The guard has to cover all of it, or the signals
// raised halfway would write passing states back into the model.
void PlaylistsPage::Refresh() {
  refreshing_ = true;
  // Clearing sets the index to -1 and the first item added makes it 0; unguarded, both would reach
  // Choose as if the author had picked them.
  list_->clear();
  for (const std::string& n : model_.Names()) list_->addItem(Q(n));
  // An index of -1 leaves the box with no playlist chosen.
  list_->setCurrentIndex(model_.Current());
  static_cast<TracksTable*>(table_)->Reset();
  const QModelIndex current = table_->index(model_.Row(), 1);
  // Moves the current cell without touching the selection, which the next call sets as a whole
  // block.
  grid_->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
  // RowSel may lie above or below Row, so the two are put in order first.
  const int lo = std::min(model_.Row(), model_.RowSel());
  const int hi = std::max(model_.Row(), model_.RowSel());
  // The range takes in hidden column 2 as well, because selectedRows, used in GridSelected,
  // reports only rows selected in every column.
  grid_->selectionModel()->select(QItemSelection(table_->index(lo, 0), table_->index(hi, 2)),
                                  QItemSelectionModel::ClearAndSelect);
  const PlaylistsPageModel::Enabled& e = model_.Commands();
  list_->setEnabled(e.list);
  rename_->setEnabled(e.rename);
  del_->setEnabled(e.del);
  add_->setEnabled(e.add);
  clear_->setEnabled(e.clear);
  top_->setEnabled(e.top);
  up_->setEnabled(e.up);
  down_->setEnabled(e.down);
  bottom_->setEnabled(e.bottom);
  loop_->setChecked(model_.Loop());
  volumeBinder_.Refresh();
  refreshing_ = false;
}

}  // namespace authoring::narration::playlists
