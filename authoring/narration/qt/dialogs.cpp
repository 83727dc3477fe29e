/*
 * Puts Qt windows over the import and encoding code: a list to order files, a grid of slides with
 * their audio, and a progress window for encoding or decoding. The models hold the state; a button
 * handler copies the view's selection into the model, calls one action and redraws from the model.
 * Model rows of the slide grid count from 1, Qt rows from 0. Long work runs inside the handler
 * itself and WidgetProgress pumps events meanwhile, so the windows block closing until it ends.
 * RegisterNarrationDialogs connects two of the windows to the host.
 */
#include "authoring/narration/qt/dialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "authoring/core/widgets/window_helpers.h"
#include "authoring/narration/encode_audio_class.h"
#include "platform/ui/qt/strings.h"
#include "platform/base/trace.h"

namespace authoring::narration {

namespace {

using plx::qt::Q;
using plx::qt::S;

const QColor kGrey(233, 233, 233);

// Twips to pixels at the screen's standard 96 dots per inch.
int Pixels(int twips) { return twips / 15; }

// Sets the button colour along with the window colour, and turns on background filling because a
// plain child widget does not paint its palette's window colour by itself.
void PaintGrey(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, kGrey);
  p.setColor(QPalette::Button, kGrey);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

// The object name is what the dialogs' Button() searches for. Auto-default is turned off because a
// push button in a QDialog has it on, and Enter would then press one of them.
QPushButton* AddButton(QWidget* parent, QBoxLayout* layout, const char* name, const QString& text) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setAutoDefault(false);
  PaintGrey(b);
  layout->addWidget(b);
  return b;
}

}  // namespace

// ---- Progress --------------------------------------------------------------------

void WidgetProgress::DoEvents() {
  // Handles pending events in the middle of a run, which repaints the windows but also delivers
  // clicks and keys; whoever starts a run must block those first.
  QApplication::processEvents();
  BasicProgress::DoEvents();
}

// QProgressBar takes int, so large ranges are scaled down to at most a million steps: a max of
// 5,000,000,000 gives scale 5001 and a maximum of 999,800, and a value of half that max shows as
// 499,900. The maximum is kept at 1 or more because a range of 0 to 0 makes Qt show a busy
// indicator. Names that were not registered are ignored.
void WidgetProgress::OnBar(std::string_view bar, long long value, long long max) {
  const auto it = bars_.find(bar);
  if (it == bars_.end()) return;
  const long long scale = max > 1'000'000 ? max / 1'000'000 + 1 : 1;
  it->second->setMaximum(static_cast<int>(std::max(1LL, max / scale)));
  it->second->setValue(static_cast<int>(value / scale));
}

void WidgetProgress::OnText(std::string_view label, std::string_view text) {
  if (const auto it = labels_.find(label); it != labels_.end()) it->second->setText(Q(text));
}

// ---- Order dialog ----------------------------------------------------------------

ImportOrderDialog::ImportOrderDialog(const OrderRequest& request, QWidget* owner)
    : QDialog(owner), list_(new QListView(this)) {
  setObjectName("importOrderDialog");
  setWindowTitle(tr(request.caption.c_str()));
  setFont(QFont("Tahoma", 8));
  PaintGrey(this);
  model_.SetStartNumber(request.startNumber);
  for (const std::string& line : request.lines) model_.AddLine(line);

  auto* label = new QLabel(
      tr("This list determines the sequence in which the narrations are associated to the slides "
         "starting from the selected slide."),
      this);
  label->setObjectName("noteLabel");
  label->setWordWrap(true);
  list_->setObjectName("orderList");
  // The view works on a copy of the texts, which Show() refills from model_ after each action.
  list_->setModel(&lines_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* moves = new QVBoxLayout;
  QPushButton* up = AddButton(this, moves, "upButton", tr("&Up"));
  QPushButton* down = AddButton(this, moves, "downButton", tr("&Down"));
  QPushButton* top = AddButton(this, moves, "topButton", tr("&Top"));
  QPushButton* bottom = AddButton(this, moves, "bottomButton", tr("&Bottom"));
  QPushButton* invert = AddButton(this, moves, "invertButton", tr("&Invert"));
  QPushButton* remove = AddButton(this, moves, "removeButton", tr("Remove"));
  moves->addStretch();
  auto* middle = new QHBoxLayout;
  middle->addWidget(list_, 1);
  middle->addLayout(moves);
  auto* end = new QHBoxLayout;
  end->addStretch();
  QPushButton* ok = AddButton(this, end, "okButton", tr("OK"));
  QPushButton* cancel = AddButton(this, end, "cancelButton", tr("Cancel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(middle, 1);
  layout->addLayout(end);
  resize(460, 300);

  connect(up, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Up); });
  connect(down, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Down); });
  connect(top, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Top); });
  connect(bottom, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Bottom); });
  connect(invert, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Invert); });
  connect(remove, &QPushButton::clicked, this, [this] { Act(&ImportOrderModel::Remove); });
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  Show();
}

QPushButton* ImportOrderDialog::Button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Runs one model action on what the author sees: the view's selected and current lines are copied
// into the model first, since the author changes them in the view only, and Show() then brings the
// result back.
void ImportOrderDialog::Act(void (ImportOrderModel::*action)()) {
  QItemSelectionModel* selection = list_->selectionModel();
  for (int i = 0; i < static_cast<int>(model_.Lines().size()); ++i)
    model_.SetSelected(i, selection->isRowSelected(i, {}));
  // The list has a current line only where the view shows one.
  const QModelIndex current = list_->currentIndex();
  model_.SetCurrent(current.isValid() && selection->isSelected(current) ? current.row() : -1);
  (model_.*action)();
  Show();
}

// Rebuilds the list from the model. Replacing the strings resets the view and loses its selection
// and current line, so both are set again afterwards, in that order.
void ImportOrderDialog::Show() {
  QStringList texts;
  for (const auto& line : model_.Lines()) texts << Q(line.text);
  lines_.setStringList(texts);
  QItemSelectionModel* selection = list_->selectionModel();
  selection->clearSelection();
  for (int i = 0; i < static_cast<int>(model_.Lines().size()); ++i)
    if (model_.Lines()[static_cast<std::size_t>(i)].selected)
      selection->select(lines_.index(i), QItemSelectionModel::Select);
  // NoUpdate moves the current line without touching the selection rebuilt just above.
  if (model_.Current() >= 0)
    selection->setCurrentIndex(lines_.index(model_.Current()), QItemSelectionModel::NoUpdate);
  else
    selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

// Blocks until the window closes. nullopt means it was dismissed, which the caller can tell apart
// from an accepted list of any length.
std::optional<std::vector<std::string>> QtOrderConfirmer::Confirm(const OrderRequest& request) {
  ImportOrderDialog dialog(request, owner_);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Model().Texts();
}

// ---- The slide grid ----------------------------------------------------------------

int SlideRowsModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so Qt expects 0 for any valid parent; the same holds for the
  // columns.
  return parent.isValid() ? 0 : model_.RowCount();
}

int SlideRowsModel::columnCount(const QModelIndex& parent) const {
  // Number, title, full entry and shortened entry. The import dialog hides the third.
  return parent.isValid() ? 0 : 4;
}

QVariant SlideRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // Row 0 of the view is slide row 1 of the model, and the same number is shown in the first
  // column.
  const int r = index.row() + 1;
  const SlideRow& row = model_.Row(r);
  switch (role) {
    case Qt::DisplayRole:
      switch (index.column()) {
        case 0:
          return r;
        case 1:
          return Q(row.title);
        case 2:
          return Q(row.entry);
        default: {
          // CompactPathToWidth: the path shortened in its middle to the row's width.
          const ShownEntry shown = ShownOf(row);
          // Only the path is shortened; the prefix stays whole and its width comes on top of
          // shownWidth.
          return Q(shown.prefix) +
                 QFontMetrics(font_).elidedText(Q(shown.path), Qt::ElideMiddle, row.shownWidth);
        }
      }
    case Qt::ToolTipRole:
      // The shortened column offers the full entry as its tooltip.
      return index.column() == 3 ? Q(row.entry) : QVariant();
    case Qt::TextAlignmentRole:
      return index.column() == 0 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      // The number column keeps the view's own background; in the others odd rows are white and
      // even rows grey.
      if (index.column() == 0) return {};
      return r % 2 == 1 ? QColor(Qt::white) : kGrey;
    default:
      return {};
  }
}

QVariant SlideRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return tr("No");
    case 1:
      return tr("Title");
    // Both entry columns carry the same heading, as only one of them is visible.
    case 2:
    case 3:
      return tr("Audio to be imported");
    default:
      return {};
  }
}

// Nothing is copied here: data() reads the model on each request, so an empty reset is enough to
// make the grid fetch everything anew. The reset also clears the grid's selection and current
// cell, which callers have to set again.
void SlideRowsModel::Reload() {
  beginResetModel();
  endResetModel();
}

// ---- Import dialog -----------------------------------------------------------------

ImportAudioDialog::ImportAudioDialog(ImportAudioModel& model, QWidget* owner)
    : QDialog(owner),
      model_(model),
      banner_(new authoring::WizardBanner(authoring::WizardBanner::Size::kLarge, this)),
      grid_(new QTableView(this)),
      status_(new QGroupBox(tr("Status"), this)) {
  setObjectName("importAudioDialog");
  setWindowTitle(tr("Import Audio"));
  setFont(QFont("Tahoma", 8));
  PaintGrey(this);
  banner_->SetVariable("vTitle", S(tr("Import Audio")));
  banner_->SetVariable(
      "vInstructions",
      S(tr("Double-click a slide to import audio for the slide.  You can import .WAV or "
           ".MP3 files.")));
  banner_->SetVariable("hideSteps", "1");

  auto* label = new QLabel(tr("Double click to import audio for that slide:"), this);
  label->setObjectName("slidesLabel");
  // font() is read after setFont above, so the paths are measured in the font the dialog set for
  // itself.
  rows_ = new SlideRowsModel(model_, font(), this);
  grid_->setObjectName("slideGrid");
  grid_->setModel(rows_);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The model receives a selection as a first and a last row, which could not express gaps.
  grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Twips divide by 15 without remainder digits: 300 give 20 pixels, with the 12 added 32; 3500
  // give 233 and 10000 give 666.
  grid_->setColumnWidth(0, Pixels(300) + 12);
  grid_->setColumnWidth(1, Pixels(3500));
  grid_->setColumnHidden(2, true);
  grid_->setColumnWidth(3, Pixels(10000));
  grid_->horizontalHeader()->setStretchLastSection(true);

  auto* statusLabel = new QLabel(status_);
  statusLabel->setObjectName("statusLabel");
  auto* progressBar = new QProgressBar(status_);
  progressBar->setObjectName("importProgressBar");
  progressBar->setTextVisible(false);
  auto* statusLayout = new QVBoxLayout(status_);
  statusLayout->addWidget(statusLabel);
  statusLayout->addWidget(progressBar);
  status_->setObjectName("statusFrame");
  PaintGrey(status_);
  status_->hide();
  // Progress reports find their widgets by these names; OnText and OnBar drop a report under any
  // other name.
  progress_.AddLabel("statusLabel", statusLabel);
  progress_.AddBar("importProgressBar", progressBar);

  auto* buttons = new QHBoxLayout;
  QPushButton* browse = AddButton(this, buttons, "browseButton", tr("Browse..."));
  QPushButton* remove = AddButton(this, buttons, "removeButton", tr("Remove"));
  buttons->addStretch();
  QPushButton* done = AddButton(this, buttons, "doneButton", tr("Done"));
  QPushButton* cancel = AddButton(this, buttons, "cancelButton", tr("Cancel"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(banner_, 0, Qt::AlignHCenter);
  layout->addWidget(label);
  layout->addWidget(grid_, 1);
  layout->addWidget(status_);
  layout->addLayout(buttons);
  resize(960, 480);

  // A double click acts on the clicked row itself and leaves the model's selection range alone,
  // unlike the buttons, which call TakeSelection() first.
  connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (!index.isValid()) return;
    model_.SetCurrentRow(index.row() + 1);
    model_.ChooseForCurrentRow();
    Refresh();
    SelectCurrent();
  });
  // The order window is owned by this dialog, so it opens in front of it. Refresh() has to come
  // before SelectCurrent(), as its reset would wipe the selection.
  connect(browse, &QPushButton::clicked, this, [this] {
    TakeSelection();
    QtOrderConfirmer order(this);
    model_.Browse(order);
    Refresh();
    SelectCurrent();
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    TakeSelection();
    // The range is read before Remove() and selected again after the reset, so the same rows stay
    // marked. min and max accept the ends in either order; rows 5 and 3 of the model become rows 2
    // to 4 of the grid.
    const auto [first, last] = model_.Selection();
    model_.Remove();
    Refresh();
    grid_->selectionModel()->select(QItemSelection(rows_->index(std::min(first, last) - 1, 0),
                                                   rows_->index(std::max(first, last) - 1, 3)),
                                    QItemSelectionModel::ClearAndSelect);
  });
  connect(done, &QPushButton::clicked, this, [this] { OnDone(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  SelectCurrent();
}

QPushButton* ImportAudioDialog::Button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Copies the grid's current row and selected range into the model. The selection lists cells, so a
// row turns up several times, which does not disturb the minimum and maximum: grid rows 2 to 4 are
// passed on as 3 and 5. With nothing selected, first stays -1 and the model keeps its earlier
// range.
void ImportAudioDialog::TakeSelection() {
  const QModelIndex current = grid_->currentIndex();
  if (current.isValid()) model_.SetCurrentRow(current.row() + 1);
  int first = -1, last = -1;
  for (const QModelIndex& i : grid_->selectionModel()->selectedIndexes()) {
    first = first < 0 ? i.row() : std::min(first, i.row());
    last = std::max(last, i.row());
  }
  if (first >= 0) model_.SetSelection(first + 1, last + 1);
}

void ImportAudioDialog::Refresh() { rows_->Reload(); }

// Marks the model's current row, without its number cell. A current row outside the grid, as in an
// empty one, leaves the view as it is.
void ImportAudioDialog::SelectCurrent() {
  const int r = model_.CurrentRow() - 1;
  if (r < 0 || r >= rows_->rowCount()) return;
  grid_->selectionModel()->setCurrentIndex(rows_->index(r, 1), QItemSelectionModel::NoUpdate);
  grid_->selectionModel()->select(QItemSelection(rows_->index(r, 1), rows_->index(r, 3)),
                                  QItemSelectionModel::ClearAndSelect);
}

void ImportAudioDialog::OnDone() {
  TakeSelection();
  // The window repaints while the files are imported; it takes no clicks.
  const QList<QPushButton*> buttons = findChildren<QPushButton*>();
  // The import pumps events while it runs, so an enabled button or grid could start a second
  // action inside the first.
  for (QPushButton* b : buttons) b->setEnabled(false);
  grid_->setEnabled(false);
  // Disabled buttons do not stop Esc or the title bar's close button; this flag makes reject()
  // ignore them.
  busy_ = true;
  status_->show();
  // Paints at once instead of waiting for the next round of events, so the status frame is visible
  // before the work begins.
  repaint();
  // The controls are restored whatever the result. On false the dialog stays open with the rows
  // redrawn, and the author can go on.
  const bool close = model_.Done(progress_);
  busy_ = false;
  for (QPushButton* b : buttons) b->setEnabled(true);
  grid_->setEnabled(true);
  status_->hide();
  Refresh();
  if (close) accept();
}

// ---- Encode dialog -----------------------------------------------------------------

EncodeAudioDialog::EncodeAudioDialog(authoring::Host& host, QWidget* owner)
    : QDialog(owner),
      host_(host),
      status_(new QLabel(QString(53, '='), this)),
      bar_(new QProgressBar(this)),
      close_(new QPushButton(tr("Close"), this)) {
  setObjectName("encodeAudioDialog");
  setWindowTitle(tr("Please wait..."));
  setFont(QFont("Tahoma", 8));
  status_->setObjectName("statusLabel");
  status_->setWordWrap(true);
  bar_->setObjectName("progressBar");
  bar_->setTextVisible(false);
  close_->setObjectName("closeButton");
  // Stays disabled until Run() has finished.
  close_->setEnabled(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(bar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(close_);
  layout->addLayout(buttons);
  setFixedWidth(380);
  // The widgets are registered before the first text is set, because text for an unknown label is
  // dropped. "Initializing..." then replaces the row of equal signs.
  progress_.AddLabel("statusLabel", status_);
  progress_.AddBar("progressBar", bar_);
  progress_.SetText("statusLabel", S(tr("Initializing...")));
}

// Starts the run the first time the window appears. A window can get further show events, so
// started_ keeps the run to one. The zero timer lets this event finish and starts the work from
// the event loop, not from within the showing itself.
void EncodeAudioDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (started_) return;
  started_ = true;
  QTimer::singleShot(0, this, [this] { Run(); });
}

// Esc, Cancel and the title bar's close button all arrive here; while an import is running they
// have no effect.
void ImportAudioDialog::reject() {
  if (!busy_) QDialog::reject();
}

void EncodeAudioDialog::reject() {
  // The run ends by itself; its window cannot be closed meanwhile.
  if (!running_) QDialog::reject();
}

void EncodeAudioDialog::Run() {
  running_ = true;
  // The dialog's handler returns true whatever happened, so the outcome is kept in LastEncodeRun()
  // for others to read.
  LastEncodeRun() = RunAsAsked(host_, progress_);
  running_ = false;
  finished_ = true;
  // The result stays in view until the author has read it.
  setWindowTitle(host_.gEncodeMode ? tr("Encode Narration") : tr("Decode Narration"));
  // Close becomes usable, and the default button with the focus, only now, so Enter or Space
  // dismisses the result.
  close_->setEnabled(true);
  close_->setDefault(true);
  close_->setFocus();
}

// ---- Registration ------------------------------------------------------------------

void RegisterNarrationDialogs(authoring::Host& host) {
  host.RegisterDialog(authoring::dialog::kAudioImport, [](authoring::Host& h) {
    plx::Trace("Audio Import Flash Header:" + h.gHeader);
    // The order of these locals matters: the dialog keeps a reference to the model, and the model
    // is built on services made with conversions. They are destroyed in reverse, so each outlives
    // its user.
    EngineConversions conversions;
    ImportAudioModel model(NarrationServicesOf(h, conversions));
    // A dialog that is not to be shown has told the author why.
    if (!model.Open()) return true;
    ImportAudioDialog dialog(model, authoring::GetPPTWnd(h));
    dialog.exec();
    return true;
  });
  // No explicit start is needed: exec() shows the window, and its first show event sets off the
  // run.
  host.RegisterDialog(authoring::dialog::kEncodeAudio, [](authoring::Host& h) {
    EncodeAudioDialog dialog(h, authoring::GetPPTWnd(h));
    dialog.exec();
    return true;
  });
}

}  // namespace authoring::narration
