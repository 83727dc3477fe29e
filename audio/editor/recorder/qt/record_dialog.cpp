/*
 * Builds the recorder's window and ties it to the model. Clicks are passed to model_, which
 * changes its view and calls back, and Refresh then copies that whole view into the widgets, so no
 * widget holds state of its own. The capture thread enters only through ScheduleTick, which posts
 * a Tick to the dialog's thread. When the view turns Hidden, Refresh ends the dialog with a result
 * taken from OkClicked.
 */
#include "audio/editor/recorder/qt/record_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

#include "platform/ui/qt/strings.h"

namespace recorder {

namespace {

using plx::qt::Q;

const QColor kInactive(192, 192, 192);
const QColor kLevel(0, 128, 0);

// The hourglass pointer for the length of a scope.
class BusyPointer {
 public:
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
  // Qt keeps override pointers as a stack, so a copy would restore twice for one set.
  BusyPointer(const BusyPointer&) = delete;
  BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace

LevelBox::LevelBox(QWidget* parent) : QWidget(parent) {
  setMinimumSize(28, 120);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void LevelBox::SetLevel(std::int32_t level, std::int32_t max) {
  // The meters are refreshed at every Tick, so an unchanged level asks for no repaint.
  if (level == level_ && max == max_) return;
  level_ = level;
  // Keeps the divisor in paintEvent above zero.
  max_ = max > 0 ? max : 1;
  update();
}

void LevelBox::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  update();
}

void LevelBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), active_ ? QColor(Qt::white) : kInactive);
  p.setPen(Qt::darkGray);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (level_ <= 0) return;
  // The bar's height is the level's share of the box: in a box 120 high, level 16384 of 32767
  // gives h = 60, and the fill starts at y = 60 and reaches the bottom edge.
  const int h = static_cast<int>(std::lround(static_cast<double>(height()) * level_ / max_));
  p.fillRect(QRect(1, height() - h, width() - 2, h), kLevel);
}

RecordDialog::RecordDialog(RecorderSetup setup, QWidget* parent)
    : QDialog(parent), model_(std::move(setup)) {
  setWindowTitle(tr(" Record Sound"));
  setObjectName("recordDialog");
  QFont font("Tahoma");
  font.setPointSize(9);
  setFont(font);

  left_ = new LevelBox(this);
  left_->setObjectName("leftLevel");
  right_ = new LevelBox(this);
  right_->setObjectName("rightLevel");
  right_->SetActive(false);
  auto label = [this](const char* name, const QString& text) {  // text: translated by the caller
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };
  QLabel* lName = label("leftCaption", tr("L"));
  QLabel* rName = label("rightCaption", tr("R"));
  QLabel* fmtName = label("formatCaption", tr("Recording Format:"));
  QLabel* durName = label("durationCaption", tr("Recorded Duration:"));
  // This text and the other starting texts stand only until the Refresh at the end of the
  // constructor puts the model's own in their place.
  fmt_ = label("formatLabel", tr("Stereo, 00000 Hz, 0 Bits"));
  fmt_sup_ = label("formatSupportLabel", tr("Support for this format?"));
  dur_ = label("durationLabel", "0.0");
  stat_ = label("statusLabel", tr("Ready To Record"));
  lost_ = label("lostLabel", "");
  lost_->setWordWrap(true);
  lost_->setStyleSheet("color: rgb(192, 0, 0);");
  QFont big = stat_->font();
  big.setBold(true);
  stat_->setFont(big);

  auto button = [this](const char* name, const QString& text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    // In a QDialog, Enter presses an auto-default button; without this it could start or end a
    // recording by accident.
    b->setAutoDefault(false);
    return b;
  };
  // The doubled ampersand shows as one; a single one would mark a shortcut letter.
  source_ = button("sourceButton", tr("Recording Source && Volume"));
  start_ = button("startButton", tr("Start"));
  cancel_ = button("cancelButton", tr("Cancel"));
  done_ = button("doneButton", tr("Done"));

  auto* meters = new QGridLayout;
  meters->addWidget(left_, 0, 0, Qt::AlignHCenter);
  meters->addWidget(right_, 0, 1, Qt::AlignHCenter);
  meters->addWidget(lName, 1, 0, Qt::AlignHCenter);
  meters->addWidget(rName, 1, 1, Qt::AlignHCenter);

  auto* info = new QVBoxLayout;
  info->addWidget(fmtName);
  info->addWidget(fmt_);
  info->addWidget(fmt_sup_);
  info->addSpacing(8);
  auto* durRow = new QHBoxLayout;
  durRow->addWidget(durName);
  durRow->addWidget(dur_);
  durRow->addStretch();
  info->addLayout(durRow);
  info->addWidget(stat_);
  info->addWidget(lost_);
  info->addStretch();
  info->addWidget(source_);

  auto* top = new QHBoxLayout;
  top->addLayout(meters);
  top->addSpacing(12);
  top->addLayout(info, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addStretch();
  buttons->addWidget(done_);
  buttons->addWidget(cancel_);

  auto* root = new QVBoxLayout(this);
  root->addLayout(top);
  root->addLayout(buttons);
  setMinimumWidth(380);

  connect(start_, &QPushButton::clicked, this, [this] {
    // Stopping writes out the rest of the recording: the busy pointer meanwhile.
    std::optional<BusyPointer> busy;
    // The tag must be read before StartClick, which sets it to "0" while stopping. Starting shows
    // no busy pointer.
    if (model_.View().StartTag == "1") busy.emplace();
    model_.StartClick();
  });
  connect(done_, &QPushButton::clicked, this, [this] {
    BusyPointer busy;
    model_.DoneClick();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { model_.CancelClick(); });
  connect(source_, &QPushButton::clicked, this, [this] {
    BusyPointer busy;
    model_.SourceClick();
  });

  // Connected only now because Refresh touches every widget made above. The data callback must be
  // in place before the first StartClick, which hands it to the capturer.
  model_.OnChanged([this] { Refresh(); });
  model_.OnDataReady([this] { ScheduleTick(); });
  Refresh();
}

RecordDialog::~RecordDialog() {
  // The capture thread ends before anything it might post to goes away.
  model_.OnChanged({});
  // Leaving this to the model's own destructor would be too late: tick_pending_ is declared after
  // model_ and so goes first, while the capture thread might still set it. The change callback is
  // cleared beforehand so that nothing refreshes a dialog being destroyed. Qt drops a Tick still
  // queued for this object.
  model_.QueryUnload();
}

bool RecordDialog::FormInitilize() {
  const bool ok = model_.FormInitilize();
  Refresh();
  return ok;
}

void RecordDialog::ScheduleTick() {
  // Called on the capture thread: one pending call at a time is enough, as
  // each Tick takes everything the ring holds.
  if (tick_pending_.exchange(true)) return;
  // The queued connection makes the lambda run later in the dialog's own thread, where the model
  // and the widgets may be touched.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before Tick takes the data. Cleared afterwards, a call arriving between the take
        // and the clearing would post nothing, and its frames would wait for a later one.
        tick_pending_ = false;
        model_.Tick();
      },
      Qt::QueuedConnection);
}

void RecordDialog::reject() {
  // The close box or Escape: a recording in progress is stopped and dropped.
  model_.CloseRequested();
  // CloseRequested has usually ended the dialog through Refresh by now; this covers the case where
  // the model changed nothing, as when its view was already hidden.
  if (isVisible()) QDialog::done(QDialog::Rejected);
}

// Runs on the dialog's thread after each change the model reports. It sets everything anew, so the
// order of changes in the model does not matter here.
void RecordDialog::Refresh() {
  const RecorderView& v = model_.View();
  fmt_->setText(Q(v.FormatLine));
  fmt_sup_->setText(Q(v.SupportLine));
  fmt_sup_->setVisible(v.SupportVisible);
  fmt_sup_->setStyleSheet(v.SupportWarning ? "color: rgb(255, 0, 0);" : "");
  dur_->setText(Q(v.DurationLine));
  stat_->setText(tr(v.StatusLine.c_str()));  // one of a few fixed texts
  lost_->setText(Q(v.LostLine));
  lost_->setVisible(!v.LostLine.empty());
  start_->setText(tr(v.StartCaption.c_str()));
  start_->setEnabled(v.StartEnabled);
  done_->setEnabled(v.DoneEnabled);
  cancel_->setEnabled(v.CancelEnabled);
  source_->setEnabled(v.SourceEnabled);
  right_->SetActive(v.RightActive);
  left_->SetLevel(v.LevelLeft, v.LevelMax);
  right_->SetLevel(v.LevelRight, v.LevelMax);
  // Hidden stays set once it is set, so the visibility test keeps a later Refresh from ending the
  // dialog again. It calls done and not reject(), whose override would go back to the model.
  if (v.Hidden && isVisible())
    QDialog::done(model_.OkClicked() ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace recorder
