// The colour-scheme dialog's colour editor: one swatch per colour of the
// scheme (a QColorDialog picks its colour) and a box per on/off switch. Each
// change goes out as ValueEdited(field, value) with the value as the scheme
// holds it ("0x" and six lower-case digits, "true" or "false"); the dialog
// hands it to its model, which sends it to the player.
#pragma once

#include <QCheckBox>
#include <QColor>
#include <QMap>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "authoring/templatemodel/color_scheme.h"

namespace authoring {

class ColorPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ColorPanel(QWidget* parent = nullptr);

  // Shows the values (no ValueEdited).
  void SetValues(const ColorSchemeValues& values);
  QToolButton* Swatch(const QString& field) const { return swatches_.value(field); }
  QCheckBox* Flag(const QString& field) const { return flags_.value(field); }
  int SwatchCount() const { return static_cast<int>(swatches_.size()); }
  int FlagCount() const { return static_cast<int>(flags_.size()); }

  // Asks for a colour (initial colour, the swatch's caption); nullopt when
  // cancelled. By default a QColorDialog; tests answer it themselves.
  std::function<std::optional<QColor>(const QColor&, const QString&)> pickColor;

 signals:
  void ValueEdited(const QString& field, const QString& value);

 private:
  void Pick(const QString& field, const QString& caption);

  QMap<QString, QToolButton*> swatches_;
  QMap<QString, QCheckBox*> flags_;
  QMap<QString, QColor> colors_;
};

// "0xrrggbb" of a colour.
QString SchemeColorText(const QColor& color);
// The colour of a scheme value (black when unreadable, as the player reads it).
QColor SchemeColor(const std::string& value);

}  // namespace authoring
