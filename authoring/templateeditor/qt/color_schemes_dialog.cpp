/*
 * Builds a fixed-size dialog in one of two layouts and ties its widgets to a
 * ColorSchemeDialogModel. User actions go to the model, and Refresh copies the model's entries,
 * selection, values and background back into the widgets. The constructor makes the widgets first,
 * because its own preview pane may be the player the model drives, then creates the model,
 * connects the signals and calls Start near the end. Cancelling goes through reject, which tells
 * the model before the dialog closes.
 */
#include "authoring/templateeditor/qt/color_schemes_dialog.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSignalBlocker>

namespace authoring {

namespace {

const QColor kFace(233, 233, 233);

struct Layout {
  QSize client;
  int comboWidth;
  int buttonsLeft;  // "New...", then OK and Cancel
  QSize frame;
};

// The list starts at x = 116 and ends 7 pixels before the first button in both sizes: 116 + 345 =
// 461 against 468, and 116 + 601 = 717 against 724.
constexpr Layout kNormal{{743, 532}, 345, 468, {733, 493}};
constexpr Layout kLarge{{1002, 698}, 601, 724, {995, 661}};

void Paint(QWidget* w, const QColor& color) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, color);
  palette.setColor(QPalette::Button, color);
  w->setPalette(palette);
  // Without this a child widget would let its parent's background show through instead of filling
  // with the Window colour.
  w->setAutoFillBackground(true);
}

}  // namespace

ColorSchemesDialog::ColorSchemesDialog(ColorSchemeDialogServices services, const Options& options,
                                       QWidget* parent)
    : QDialog(parent),
      large_(options.large),
      label_(new QLabel(tr("Select a color scheme:"), this)),
      presets_(new QComboBox(this)),
      new_(new QPushButton(tr("New..."), this)),
      ok_(new QPushButton(tr("OK"), this)),
      cancel_(new QPushButton(tr("Cancel"), this)),
      frame_(new QFrame(this)),
      background_(new QWidget(frame_)),
      preview_(new PreviewPane(background_)),
      panelArea_(new QScrollArea(frame_)),
      panel_(new ColorPanel) {
  const Layout& l = large_ ? kLarge : kNormal;
  setObjectName(large_ ? "largeSchemesDialog" : "schemesDialog");
  setWindowTitle(tr("Color Schemes"));
  setFont(QFont("Tahoma", 8));
  setFixedSize(l.client);
  Paint(this, kFace);
  label_->setObjectName("schemeLabel");
  label_->move(8, 12);
  // The caption fits left of the list even where Tahoma is not installed.
  QFont caption = label_->font();
  // The label starts at x = 8 and the list at 116, so 106 leaves 2 pixels between them. From 8
  // points the quarter steps end at 6, even if the text is still wider.
  while (QFontMetrics(caption).horizontalAdvance(label_->text()) > 106 && caption.pointSizeF() > 6)
    caption.setPointSizeF(caption.pointSizeF() - 0.25);
  label_->setFont(caption);
  label_->adjustSize();
  presets_->setObjectName("schemeBox");
  presets_->setGeometry(116, 8, l.comboWidth, 22);
  new_->setObjectName("newButton");
  ok_->setObjectName("okButton");
  cancel_->setObjectName("cancelButton");
  int left = l.buttonsLeft;
  for (QPushButton* b : {new_, ok_, cancel_}) {
    b->setGeometry(left, 6, 80, 25);
    b->setAutoDefault(false);
    Paint(b, kFace);
    left += b == new_ ? 104 : 84;
  }
  frame_->setObjectName("schemeFrame");
  frame_->setGeometry(4, 36, l.frame.width(), l.frame.height());
  frame_->setFrameShape(QFrame::StyledPanel);
  Paint(frame_, kFace);
  background_->setObjectName("schemeBackground");
  Paint(background_, Qt::black);
  auto* around = new QHBoxLayout(background_);
  around->setContentsMargins(8, 8, 8, 8);
  around->addWidget(preview_);
  panelArea_->setObjectName("ColorPanelArea");
  panelArea_->setWidget(panel_);
  panelArea_->setWidgetResizable(true);
  panelArea_->setFixedWidth(250);
  panelArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* inside = new QHBoxLayout(frame_);
  inside->setContentsMargins(4, 4, 4, 4);
  inside->addWidget(background_, 1);
  inside->addWidget(panelArea_);
  if (large_) label_->installEventFilter(this);

  PlayerPreview* player = options.player ? options.player : preview_;
  // Has to be set before services is moved into the model.
  services.preview = player;
  model_ = std::make_unique<ColorSchemeDialogModel>(std::move(services), options.schemeXML);
  model_->changed = [this] { Refresh(); };
  if (!options.player) {
    preview_->onPlayerEvent = [this](PlayerEvent event) { model_->OnPlayerEvent(event); };
  }

  // The signal comes from user choices only. The refresh afterwards puts the list back on the
  // model's own selection, whatever Choose made of the index.
  connect(presets_, &QComboBox::activated, this, [this](int index) {
    if (!refreshing_) model_->Choose(index);
    Refresh();
  });
  connect(new_, &QPushButton::clicked, this, [this] { model_->New(); });
  connect(ok_, &QPushButton::clicked, this, [this] {
    if (model_->Ok()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  connect(panel_, &ColorPanel::ValueEdited, this,
          [this](const QString& field, const QString& value) {
            model_->EditValue(field.toStdString(), value.toStdString());
          });
  // Start comes after the callbacks and signals are in place, so a change reported while it runs
  // already reaches Refresh.
  model_->Start();
  Refresh();
}

void ColorSchemesDialog::Refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  {
    // Refilling the list moves its current index several times; blocked, none of these moves is
    // signalled as a change.
    const QSignalBlocker block(presets_);
    presets_->clear();
    for (const SchemeEntry& e : model_->Entries())
      presets_->addItem(QString::fromStdString(e.text));
    presets_->setCurrentIndex(model_->Selected());
  }
  panel_->SetValues(model_->ShownValues());
  const std::int32_t rgb = model_->Background();
  // Red is in the low byte: 0xFF8040 gives red 64, green 128 and blue 255.
  Paint(background_, QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff));
  refreshing_ = false;
}

void ColorSchemesDialog::reject() {
  // The close box too: not confirmed.
  model_->Cancel();
  QDialog::reject();
}

bool ColorSchemesDialog::eventFilter(QObject* watched, QEvent* event) {
  // The filter is installed in the large layout only, so a click on the caption does nothing
  // special in the normal one.
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
    model_->ShowColorXML();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace authoring
