/*
 * Shows progress, paints wizard banners, fits pictures into boxes, colours combo items and keeps
 * window places on screen. The progress window receives reports through its sink overrides and
 * turns a close into a cancel that the work can poll. The banner keeps its texts in one map and
 * derives its layout from them at each paint: the steps' width decides the title's room, which
 * decides the title's font size. The picture and place functions keep no state and answer
 * degenerate input with an empty or fallback result.
 */
#include "authoring/core/widgets/widgets.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {
using plx::qt::Q;
}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner)
    : QDialog(owner), message_(new QLabel(this)), bar_(new QProgressBar(this)) {
  setWindowTitle(tr("Initializing"));
  setModal(false);
  message_->setObjectName("lblMsg");
  // Reported text may contain angle brackets or ampersands; as plain text they are shown
  // literally.
  message_->setTextFormat(Qt::PlainText);
  bar_->setObjectName("ProgressBar");
  bar_->setTextVisible(false);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(bar_);
  setFixedWidth(360);
}

// Up to a maximum of 1,000,000 the counts pass unchanged. For a maximum of 5,000,000,000 the scale
// is 5001, so the bar runs to 999800 and a value of 2,500,000,000 shows as 499900, still half.
void ProgressWindow::OnBar(std::string_view, long long value, long long max) {
  // QProgressBar counts in int: large counts are shown in proportion.
  const long long scale = max > 1'000'000 ? max / 1'000'000 + 1 : 1;
  // At least 1, because QProgressBar with a range of 0 to 0 turns into a busy indicator. The
  // maximum goes in before the value, since the bar ignores a value outside its range.
  bar_->setMaximum(static_cast<int>(std::max(1LL, max / scale)));
  bar_->setValue(static_cast<int>(value / scale));
}

void ProgressWindow::OnText(std::string_view, std::string_view text) { message_->setText(Q(text)); }

// Handling pending events first lets an Escape or a close reach reject, so the cancel is already
// set when the work next asks. Other handlers may run inside this call too.
void ProgressWindow::DoEvents() {
  QApplication::processEvents();
  BasicProgress::DoEvents();
}

// Escape and the window's close button both arrive here through QDialog, so one override covers
// both ways of cancelling.
void ProgressWindow::reject() {
  Cancel();
  QDialog::reject();
}

WizardBanner::WizardBanner(Size size, QWidget* parent) : QWidget(parent) {
  setFixedSize(size == Size::kSmall ? 365 : 469, 121);
}

// Only asks for a repaint: the rectangles and the title font are worked out anew from the map, so
// there is no stored layout to refresh.
void WizardBanner::SetVariable(const std::string& name, const std::string& value) {
  variables_[name] = value;
  update();
}

std::string WizardBanner::Variable(const std::string& name) const {
  const auto it = variables_.find(name);
  return it == variables_.end() ? std::string() : it->second;
}

namespace {

// Sized in pixels, not points, so the text keeps its proportion to the banner's fixed size
// whatever the screen's resolution.
QFont BannerFont(int pixels, bool bold) {
  QFont f("Tahoma");
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

}  // namespace

// A null rectangle means hidden, and both TitleRect and paintEvent test for it. On the small
// banner a short step text gets the minimum of 40, so its left edge is 365 - 14 - 40 = 311.
QRect WizardBanner::StepsRect() const {
  if (Variable("hideSteps") == "1") return {};
  // As wide as the steps text needs ("FINISH", "3 of 3"), at least 40 pixels.
  const int w = std::max(
      40, QFontMetrics(BannerFont(12, false)).horizontalAdvance(Q(Variable("vSTEPs"))) + 4);
  return QRect(width() - 14 - w, 12, w, 28);
}

// The title ends 8 pixels before the steps, or at the right margin without them: with the steps at
// 311 its width is 303 - 14 = 289, with none it is 337.
QRect WizardBanner::TitleRect() const {
  const QRect steps = StepsRect();
  const int right = steps.isNull() ? width() - 14 : steps.left() - 8;
  return QRect(14, 12, right - 14, 28);
}

QFont WizardBanner::TitleFont() const {
  // 18 pixels, smaller where a long title would be cut (not below 11).
  const QString title = Q(Variable("vTitle"));
  const int room = TitleRect().width();
  // Sizes 18 down to 12 are measured; 11 is returned unmeasured, so a very long title can still be
  // cut at that size.
  for (int pixels = 18; pixels > 11; --pixels) {
    const QFont f = BannerFont(pixels, true);
    if (QFontMetrics(f).horizontalAdvance(title) <= room) return f;
  }
  return BannerFont(11, true);
}

void WizardBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QLinearGradient band(0, 0, width(), 0);
  band.setColorAt(0, QColor(31, 73, 125));
  band.setColorAt(1, QColor(79, 129, 189));
  p.fillRect(rect(), band);
  p.setPen(Qt::white);
  p.setFont(TitleFont());
  p.drawText(TitleRect(), Qt::AlignLeft | Qt::AlignVCenter, Q(Variable("vTitle")));
  p.setFont(BannerFont(12, false));
  p.drawText(QRect(14, 46, width() - 28, height() - 56), Qt::AlignLeft | Qt::TextWordWrap,
             Q(Variable("vInstructions")));
  if (const QRect steps = StepsRect(); !steps.isNull())
    p.drawText(steps, Qt::AlignRight | Qt::AlignVCenter, Q(Variable("vSTEPs")));
}

QRectF FitPictureRect(QSizeF picture, QSizeF box) {
  // Written as a negated "greater than zero" so that a NaN size also gives the empty rectangle; it
  // also keeps the divisions below away from zero.
  if (!(picture.width() > 0 && picture.height() > 0 && box.width() > 0 && box.height() > 0))
    return {};
  const double aspect = picture.width() / picture.height();
  double w = box.width(), h = box.height();
  // A box wider in proportion than the picture is limited by its height, otherwise by its width.
  // For 200 x 100 in 100 x 100, 1 is not above 2, so the height becomes 100 / 2 = 50.
  if (w / h > aspect) {
    w = aspect * h;
  } else {
    h = w / aspect;
  }
  return QRectF((box.width() - w) / 2, (box.height() - h) / 2, w, h);
}

QPixmap FitPictureToBox(const QPixmap& source, QSize box) {
  // An invalid box yields one transparent pixel. The fill is needed because a new pixmap's
  // contents are undefined, and it must come before the early return.
  QPixmap out(box.isValid() ? box : QSize(1, 1));
  out.fill(Qt::transparent);
  const QRectF r = FitPictureRect(source.size(), box);
  if (r.isEmpty()) return out;
  QPainter p(&out);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(r, source, source.rect());
  return out;
}

void PaintPictureFitted(const QPixmap& source, QPixmap& target) {
  if (source.isNull() || target.isNull()) return;
  double w = source.width(), h = source.height();
  // The height is tested after the width has been reduced. A 400 x 300 source on a 100 x 50 target
  // first becomes 100 x 75, then about 66.7 x 50; a source that already fits passes both tests
  // unchanged.
  if (w > target.width()) {
    h = h * target.width() / w;
    w = target.width();
  }
  if (h > target.height()) {
    w = w * target.height() / h;
    h = target.height();
  }
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(QRectF((target.width() - w) / 2, (target.height() - h) / 2, w, h), source,
               source.rect());
}

QPixmap StretchPicture(const QPixmap& source, QSize box) {
  if (source.isNull() || !box.isValid() || box.isEmpty()) return {};
  return source.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ColourComboItem(QComboBox& combo, int index, const QColor& colour) {
  combo.setItemData(index, colour, Qt::ForegroundRole);
}

QRect VisiblePlace(const QRect& wanted, const QRect& fallback) {
  // The fallback answers only for a size too small to use, and is returned without being checked
  // against the screens.
  if (wanted.width() < 40 || wanted.height() < 30) return fallback;
  for (QScreen* s : QGuiApplication::screens()) {
    // At least a corner's worth of the window on some screen.
    const QRect seen = s->availableGeometry().intersected(wanted);
    if (seen.width() >= 40 && seen.height() >= 30) return wanted;
  }
  // Keeps the size and moves the window to the corner of the primary screen's usable area; with no
  // primary screen the wanted place comes back unchanged.
  QRect moved = wanted;
  if (QScreen* primary = QGuiApplication::primaryScreen())
    moved.moveTopLeft(primary->availableGeometry().topLeft());
  return moved;
}

}  // namespace authoring
