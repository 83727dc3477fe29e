// Small Qt pieces the dialogs share: the progress window (frmProgress), the
// wizard banner that stands for the header movie, picture fitting, combo item
// colours and window places kept in the settings store.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QWidget>
#include <filesystem>
#include <map>
#include <string>

#include "platform/ui/progress.h"

namespace authoring {

// The progress window: caption "Initializing", the label lblMsg and the bar
// ProgressBar, shown modeless. As a progress sink every label is lblMsg and
// every bar ProgressBar; DoEvents lets the window repaint; closing it cancels.
class ProgressWindow : public QDialog, public plx::BasicProgress {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* owner = nullptr);
  QLabel* Message() const { return message_; }
  QProgressBar* Bar() const { return bar_; }
  void DoEvents() override;

 protected:
  void OnBar(std::string_view bar, long long value, long long max) override;
  void OnText(std::string_view label, std::string_view text) override;
  void reject() override;

 private:
  QLabel* message_;
  QProgressBar* bar_;
};

// The banner across the top of a wizard: the title, one instruction and the
// step ("START", "2 of 4", "FINISH"), told by the variables vTitle,
// vInstructions, vSTEPs and hideSteps ("1" hides the step). 365 x 121 pixels
// for the small header, 469 x 121 for the large one.
class WizardBanner : public QWidget {
  Q_OBJECT
 public:
  enum class Size { kSmall, kLarge };
  explicit WizardBanner(Size size, QWidget* parent = nullptr);
  void SetVariable(const std::string& name, const std::string& value);
  std::string Variable(const std::string& name) const;
  // Where the title and the steps are drawn, and the title's face: 18
  // pixels bold, smaller where a long title would not fit its room whole.
  QRect TitleRect() const;
  QRect StepsRect() const;  // null when the steps are hidden
  QFont TitleFont() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::map<std::string, std::string> variables_;
};

// Where a picture of that size goes in a box: scaled to fit with its aspect
// kept and centred; empty for a picture or box with no area.
QRectF FitPictureRect(QSizeF picture, QSizeF box);
// The box's picture: cleared, the source fitted in it (FitPictureToBox).
QPixmap FitPictureToBox(const QPixmap& source, QSize box);
// Draws the source into the target, only ever reduced (first to the target's
// width, then to its height), centred; the target's drawing stays around it.
void PaintPictureFitted(const QPixmap& source, QPixmap& target);
// The source drawn over the whole box.
QPixmap StretchPicture(const QPixmap& source, QSize box);

// Colours one item's text of a combo box.
void ColourComboItem(QComboBox& combo, int index, const QColor& colour);

// A window's place: restored from the rectangle given (falling back where it
// lies on no screen or has no size), kept as four settings in pixels.
QRect VisiblePlace(const QRect& wanted, const QRect& fallback);

}  // namespace authoring
