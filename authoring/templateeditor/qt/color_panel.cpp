#include "authoring/templateeditor/qt/color_panel.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QSignalBlocker>

#include "authoring/templatemodel/color_schemes.h"

namespace authoring {

namespace {

struct FieldCaption {
  const char* field;
  const char* caption;
};

// What each value paints, in the order the panel lists them.
constexpr FieldCaption kColors[] = {
    {"backgroundColorMaster", "Player background"},
    {"backgroundColor1", "Panel background"},
    {"backgroundColor1accent", "Panel accent"},
    {"textColor1", "Main text"},
    {"seekbarBarColor", "Seek bar"},
    {"seekbarTextColor", "Seek bar text"},
    {"seekbarBackgroundColor", "Seek bar background"},
    {"waitforuserHighlightColor", "Waiting highlight"},
    {"buttonTextColor", "Button text"},
    {"buttonFaceColor", "Button face"},
    {"buttonRolloverColor", "Button rollover"},
    {"outlineHighlightColor", "Outline highlight"},
    {"outlineRolloverColor", "Outline rollover"},
    {"outlineTouchColor", "Outline touched"},
    {"outlineSeperatorColor", "Outline separator"},
    {"outlineIconColor", "Outline icons"},
    {"scrollbarColor1", "Scroll bar"},
    {"scrollbarBackgroundColor", "Scroll bar track"},
    {"scrollbarArrowColor", "Scroll bar arrows"},
    {"tabLineColor", "Tab lines"},
    {"tabTextColor", "Tab text"},
    {"tabRolloverColor", "Tab rollover"},
    {"tabActiveColor1", "Active tab 1"},
    {"tabActiveColor2", "Active tab 2"},
    {"gradColor1a", "Gradient 1 start"},
    {"gradColor1b", "Gradient 1 end"},
    {"gradColor2a", "Gradient 2 start"},
    {"gradColor2b", "Gradient 2 end"},
    {"gradColor3a", "Gradient 3 start"},
    {"gradColor3b", "Gradient 3 end"},
    {"ttBgColor", "Tooltip background"},
    {"ttTextColor", "Tooltip text"},
    {"ttBorderColor", "Tooltip border"},
    {"htmlBgColor", "Page background"},
};

constexpr FieldCaption kFlags[] = {
    {"slideEnableShadow", "Slide shadow"},
    {"sidebarEnableShade", "Sidebar shading"},
    {"outlineEnableShade", "Outline shading"},
};

QIcon SwatchIcon(const QColor& color) {
  QPixmap pixmap(28, 14);
  pixmap.fill(color);
  return QIcon(pixmap);
}

}  // namespace

QString SchemeColorText(const QColor& color) {
  return QString("0x%1").arg(color.rgb() & 0xffffff, 6, 16, QChar('0')).toLower();
}

QColor SchemeColor(const std::string& value) {
  const std::int32_t rgb = HexToRGB(value);
  return QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff);
}

ColorPanel::ColorPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("ColorPanel");
  pickColor = [this](const QColor& initial, const QString& caption) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(initial, this, caption);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  };
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setVerticalSpacing(2);
  int row = 0;
  for (const FieldCaption& c : kColors) {
    const QString field = c.field, caption = c.caption;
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
  for (const FieldCaption& c : kFlags) {
    const QString field = c.field;
    auto* box = new QCheckBox(c.caption, this);
    box->setObjectName(field);
    grid->addWidget(box, row++, 0, 1, 2);
    flags_.insert(field, box);
    connect(box, &QCheckBox::toggled, this,
            [this, field](bool on) { emit ValueEdited(field, on ? "true" : "false"); });
  }
  grid->setRowStretch(row, 1);
}

void ColorPanel::SetValues(const ColorSchemeValues& values) {
  for (auto it = swatches_.begin(); it != swatches_.end(); ++it) {
    const QColor color = SchemeColor(values.Get(it.key().toStdString()));
    colors_[it.key()] = color;
    it.value()->setIcon(SwatchIcon(color));
  }
  for (auto it = flags_.begin(); it != flags_.end(); ++it) {
    const QSignalBlocker block(it.value());
    it.value()->setChecked(values.Get(it.key().toStdString()) == "true");
  }
}

void ColorPanel::Pick(const QString& field, const QString& caption) {
  const std::optional<QColor> chosen = pickColor(colors_.value(field), caption);
  if (!chosen || !chosen->isValid()) return;
  emit ValueEdited(field, SchemeColorText(*chosen));
}

}  // namespace authoring
