/*
 * Builds its controls from the scheme field table and reports edits as text. Values come in
 * through SetValues, which updates the icons, the boxes and colors_; edits go out through
 * ValueEdited and leave the stored colours alone. A newly picked colour thus appears on its swatch
 * at the next SetValues. The maps are keyed by field name, which also serves as object name and
 * signal argument.
 */
#include "authoring/templateeditor/qt/color_panel.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/color_scheme_fields.h"
#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

using plx::qt::Q;

QIcon SwatchIcon(const QColor& color) {
  QPixmap pixmap(28, 14);
  pixmap.fill(color);
  return QIcon(pixmap);
}

}  // namespace

QString SchemeColorText(const QColor& color) {
  // rgb() carries alpha in its top byte, so the mask drops it. Padding to six digits keeps leading
  // zeros: red 0, green 10, blue 255 gives "0x000aff".
  return QString("0x%1").arg(color.rgb() & 0xffffff, 6, 16, QChar('0')).toLower();
}

QColor SchemeColor(const std::string& value) {
  // HexToRGB's result is read with red in the low byte, so it cannot go to QColor as a QRgb.
  const std::int32_t rgb = HexToRGB(value);
  return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

ColorPanel::ColorPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorPanel");
  pickColor = [this](const QColor& initial, const QString& caption) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(initial, this, caption);
    // QColorDialog returns an invalid colour when the user cancels.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setVerticalSpacing(2);
  int row = 0;
  // The colours, then the switches, each in the order scheme files write them.
  using tsy::templates::FieldKind;
  for (const tsy::templates::ColorSchemeField& c : tsy::templates::kColorSchemeFieldTable) {
    if (c.kind != FieldKind::kColor) continue;
    const QString field = Q(c.name), caption = Q(c.caption);
    auto* swatch = new QToolButton(this);
    swatch->setObjectName(field);
    swatch->setToolTip(caption);
    swatch->setIconSize(QSize(28, 14));
    swatch->setAutoRaise(false);
    auto* label = new QLabel(caption, this);
    grid->addWidget(swatch, row, 0);
    grid->addWidget(label, row, 1);
    ++row;
    swatches_.insert(field, swatch);
    connect(swatch, &QToolButton::clicked, this, [this, field, caption] { Pick(field, caption); });
  }
  // A second pass over the same table puts the switches below all the colours; row carries on from
  // the first pass.
  for (const tsy::templates::ColorSchemeField& c : tsy::templates::kColorSchemeFieldTable) {
    if (c.kind != FieldKind::kFlag) continue;
    const QString field = Q(c.name);
    auto* box = new QCheckBox(Q(c.caption), this);
    box->setObjectName(field);
    grid->addWidget(box, row++, 0, 1, 2);
    flags_.insert(field, box);
    connect(box, &QCheckBox::toggled, this,
            [this, field](bool on) { emit ValueEdited(field, on ? "true" : "false"); });
  }
  // The empty last row takes spare height, keeping the controls together at the top.
  grid->setRowStretch(row, 1);
}

void ColorPanel::SetValues(const ColorSchemeValues& values) {
  for (auto it = swatches_.begin(); it != swatches_.end(); ++it) {
    const QColor color = SchemeColor(values.Get(it.key().toStdString()));
    // Kept as the starting colour for the next Pick of this field.
    colors_[it.key()] = color;
    it.value()->setIcon(SwatchIcon(color));
  }
  for (auto it = flags_.begin(); it != flags_.end(); ++it) {
    // Without the blocker, setChecked would fire toggled and send the loaded value out as an edit.
    const QSignalBlocker block(it.value());
    // Text other than exactly "true" clears the box.
    it.value()->setChecked(values.Get(it.key().toStdString()) == "true");
  }
}

void ColorPanel::Pick(const QString& field, const QString& caption) {
  const std::optional<QColor> chosen = pickColor(colors_.value(field), caption);
  // A replaced pickColor may also return an invalid colour, so both cases end here without an
  // edit.
  if (!chosen || !chosen->isValid()) return;
  emit ValueEdited(field, SchemeColorText(*chosen));
}

}  // namespace authoring
