/*
 * Shows one page at a time beside a column of painted buttons, one for each page. A click goes
 * through the button group's id to SwitchPage, which sets current_ and has ShowCurrent bring the
 * buttons and the stack into line before the signal goes out. pages_ holds the order, and button
 * ids are renumbered to match it whenever AddPage inserts. An index with no page leads to a blank
 * page and no selected button. The scroll bar style and a table helper for row numbers and banding
 * complete it.
 */
#include "authoring/core/widgets/paged_frame.h"

#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

namespace authoring {

namespace {

// A scrolling page's bar as the platform draws it, with its thumb painted
// over darker: the native thumb, light on a darker track, reads as the
// track and seems to move against the content.
class DarkThumbStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    // The platform draws first so that the parts not painted over, such as arrows, keep their
    // native look.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ScrollBar) return;
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // With nothing to scroll there is no thumb to darken, and the native drawing stands.
    if (!bar || bar->minimum >= bar->maximum) return;
    const QRect track = subControlRect(control, option, SC_ScrollBarGroove, widget);
    const QRect thumb = subControlRect(control, option, SC_ScrollBarSlider, widget);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Filling the whole groove wipes out the native thumb, so the fill must come before the new
    // thumb is drawn.
    painter->fillRect(track, QColor(0xf2, 0xf2, 0xf2));
    const bool hot =
        (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
    painter->setPen(Qt::NoPen);
    painter->setBrush(hot ? QColor(0x7d, 0x84, 0x8d) : QColor(0x9a, 0xa0, 0xa8));
    // The insets make the thumb 5 pixels narrower and 3 shorter than the area that takes the
    // mouse, leaving a rim of track around it.
    painter->drawRoundedRect(QRectF(thumb).adjusted(2.5, 1.5, -2.5, -1.5), 4, 4);
    painter->restore();
  }
};

// The first rule applies by object name, so it must agree with the name AddPage gives the header;
// the gradient then stays off the labels inside.
constexpr const char* kHeaderStyle =
    "QWidget#PagedFrameHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
    "stop:0 #3d4f63, stop:1 #7d93aa); }"
    "QLabel { color: white; background: transparent; }";

}  // namespace

// A page button painted in code in one of three looks: normal mid grey, hover
// a light grey gradient, selected slate blue with an arrow at its right edge.
// The hover look follows the pointer's entering and leaving; the selected
// button keeps its look under the pointer.
class PagedFrame::PaintedButton : public QAbstractButton {
 public:
  // Without a focus policy, a click leaves the keyboard focus for SwitchPage to place on the page.
  // The toggled signal covers changes of selection made by code as well as by the mouse.
  explicit PaintedButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFixedSize(kButtonWidth, kButtonHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(15);
    setFont(f);
    connect(this, &QAbstractButton::toggled, this, [this] { Repaint(); });
  }

  // Selection is tested first, so it wins over hover; hover_ is still tracked meanwhile and counts
  // again once the button is deselected.
  Look CurrentLook() const {
    if (isChecked()) return Look::Selected;
    return hover_ ? Look::Hover : Look::Normal;
  }
  // Counts real changes of look, not paint events. Entering a normal button makes 1, clicking it
  // 2, and leaving it adds nothing because it stays selected.
  int LookChanges() const { return changes_; }

 protected:
  void enterEvent(QEnterEvent* event) override {
    hover_ = true;
    Repaint();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    hover_ = false;
    Repaint();
    QAbstractButton::leaveEvent(event);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRectF r = rect();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    QColor text = Qt::white;
    switch (CurrentLook()) {
      case Look::Normal:
        fill.setColorAt(0, QColor(0x9c, 0xa1, 0xa7));
        fill.setColorAt(1, QColor(0x86, 0x8b, 0x91));
        break;
      case Look::Hover:
        fill.setColorAt(0, QColor(0xf4, 0xf4, 0xf4));
        fill.setColorAt(1, QColor(0xd4, 0xd6, 0xd8));
        text = QColor(0x34, 0x40, 0x4c);
        break;
      case Look::Selected:
        fill.setColorAt(0, QColor(0x4d, 0x6a, 0x8a));
        fill.setColorAt(1, QColor(0x5c, 0x7a, 0x9c));
        break;
    }
    p.fillRect(r, fill);
    p.setPen(QColor(0x6f, 0x74, 0x7a));
    p.drawLine(0, height() - 1, width(), height() - 1);
    if (CurrentLook() == Look::Selected) {
      // The small arrow pointing at the page.
      QPainterPath arrow;
      // The tip sits 4 pixels from the right edge at mid height, with the base 8 pixels to its
      // left and 16 high.
      const double x = width() - 4, y = height() / 2.0;
      arrow.moveTo(x - 8, y - 8);
      arrow.lineTo(x, y);
      arrow.lineTo(x - 8, y + 8);
      arrow.closeSubpath();
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(arrow, Qt::white);
    }
    p.setPen(text);
    p.setFont(font());
    // The 16 pixels kept free on the right leave room for the arrow, and TextShowMnemonic draws an
    // & in the label as an underline.
    p.drawText(r.adjusted(18, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextShowMnemonic,
               this->text());
  }

 private:
  // Compares with the look last asked for and stops when it is the same, which saves needless
  // updates and keeps changes_ honest. Whatever alters the look has to end here, or the button
  // goes on showing the old one.
  void Repaint() {
    const Look now = CurrentLook();
    if (now == painted_) return;
    painted_ = now;
    ++changes_;
    update();
  }
  bool hover_ = false;
  Look painted_ = Look::Normal;
  int changes_ = 0;
};

PagedFrame::PagedFrame(QWidget* parent)
    : QWidget(parent),
      group_(new QButtonGroup(this)),
      bar_(new QWidget(this)),
      stack_(new QStackedWidget(this)),
      blank_(new QWidget(stack_)) {
  group_->setExclusive(true);
  bar_->setFixedWidth(kButtonWidth);
  bar_->setObjectName("PageBar");
  bar_->setAttribute(Qt::WA_StyledBackground);
  bar_->setStyleSheet("QWidget#PageBar { background: #868b91; }");
  auto* barLayout = new QVBoxLayout(bar_);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->setSpacing(0);
  // The stretch stays last in the bar and pushes the buttons to the top; AddPage inserts before
  // it.
  barLayout->addStretch(1);
  // As the first widget in the stack, the blank page is what shows until a page is chosen.
  stack_->addWidget(blank_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(bar_);
  layout->addWidget(stack_, 1);
  // idClicked comes from clicks, not from setChecked(), so ShowCurrent can check a button without
  // entering SwitchPage again.
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { SwitchPage(id); });
}

// Inserts before page at, or appends when at is negative or not below the page count: with three
// pages, 1 goes before the second, while -1 and 3 both append. The page takes over content as a
// child widget. No PageSwitched signal is sent, even if the insertion changes which page is shown.
void PagedFrame::AddPage(const PageOptions& options, QWidget* content, int at) {
  const int index = at >= 0 && at < PageCount() ? at : PageCount();
  auto* button = new PaintedButton(bar_);
  button->setText(options.label);
  auto* barLayout = static_cast<QVBoxLayout*>(bar_->layout());
  barLayout->insertWidget(index, button);

  auto* page = new QWidget(stack_);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->setContentsMargins(0, 0, 0, 0);
  pageLayout->setSpacing(0);
  auto* header = new QWidget(page);
  header->setObjectName("PagedFrameHeader");
  header->setAttribute(Qt::WA_StyledBackground);
  header->setStyleSheet(kHeaderStyle);
  header->setFixedHeight(kHeaderHeight);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(14, 6, 8, 6);
  auto* title = new QLabel(options.header, header);
  title->setStyleSheet("font-size: 22px; font-weight: bold;");
  auto* line = new QLabel(options.description, header);
  line->setTextFormat(Qt::PlainText);
  // A long description wraps instead of widening the dialog.
  line->setWordWrap(true);
  line->setStyleSheet("font-size: 11px;");
  // The Ignored policy keeps the text's preferred width out of the layout, so wrapping takes place
  // at whatever width the page has.
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  headerLayout->addWidget(title);
  headerLayout->addWidget(line);
  pageLayout->addWidget(header);
  // The scroll pointer stays null for a page without scrolling, and ScrollArea() hands that null
  // on.
  PageParts parts{button, page, nullptr, options.focus};
  if (options.scroll) {
    // Qt's own range: the content's overhang below the viewport.
    parts.scroll = new QScrollArea(page);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size but is not pressed below its minimum, which is when
    // scrolling begins.
    parts.scroll->setWidgetResizable(true);
    // Vertical scrolling; a page narrower than its widest line gets a bar
    // rather than cut captions.
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A bar that is always there keeps the viewport's width steady when the content grows or
    // shrinks.
    parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bar's thumb stands out darker than its track, so it shows which
    // part of the page is in view (drawn light on the page's colour, the
    // track's darker rest read as the thumb, moving against the content).
    QScrollBar* bar = parts.scroll->verticalScrollBar();
    // The proxy is made from the style's name, so it gets a base style of its own. Passing the
    // application's style object instead would hand its ownership to the proxy.
    auto* style = new DarkThumbStyle(QApplication::style()->name());
    // setStyle() does not take ownership; as a child of the bar, the style is deleted along with
    // it.
    style->setParent(bar);
    bar->setStyle(style);
    parts.scroll->setWidget(content);
    pageLayout->addWidget(parts.scroll, 1);
  } else {
    content->setParent(page);
    pageLayout->addWidget(content, 1);
  }
  // Pages go to the end of the stack whatever their index, so stack positions and page indexes can
  // differ. That is why ShowCurrent selects by widget and not by number.
  stack_->addWidget(page);
  pages_.insert(pages_.begin() + index, parts);
  // Each button's id is its page's index.
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // An insertion shifts the ids of later buttons, so all are taken out and added again. Removing
    // the new button, which is not yet in the group, does nothing.
    PaintedButton* b = pages_[i].button;
    group_->removeButton(b);
    group_->addButton(b, static_cast<int>(i));
    b->setObjectName(QStringLiteral("PageButton%1").arg(i));
  }
  // The page now at the current index is the one shown.
  if (index <= current_) ShowCurrent();
}

// The index is not limited to existing pages: one without a page shows the blank page, and
// current_ keeps it, so the page appears once AddPage fills that place. Choosing the current index
// again does nothing and sends no signal.
void PagedFrame::SwitchPage(int index) {
  if (index == current_) return;
  const int previous = current_;
  current_ = index;
  // The page has to be visible before its widget can take the focus, and listeners should find the
  // switch complete, so the signal comes last.
  ShowCurrent();
  if (index >= 0 && index < PageCount()) {
    if (QWidget* focus = pages_[static_cast<std::size_t>(index)].focus) focus->setFocus();
  }
  emit PageSwitched(previous, index);
}

void PagedFrame::ShowCurrent() {
  const int index = current_;
  if (index >= 0 && index < PageCount()) {
    group_->button(index)->setChecked(true);
    stack_->setCurrentWidget(pages_[static_cast<std::size_t>(index)].page);
  } else {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted for
    // the loop and then restored.
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
    stack_->setCurrentWidget(blank_);
  }
}

// The ids equal the page indexes, and the group returns null for an id it does not know.
QAbstractButton* PagedFrame::PageButton(int index) const { return group_->button(index); }

// An index without a page reads as Normal, so a caller cannot tell it from an unselected button.
PagedFrame::Look PagedFrame::ButtonLook(int index) const {
  return index >= 0 && index < PageCount()
             ? pages_[static_cast<std::size_t>(index)].button->CurrentLook()
             : Look::Normal;
}

int PagedFrame::LookChanges(int index) const {
  return index >= 0 && index < PageCount()
             ? pages_[static_cast<std::size_t>(index)].button->LookChanges()
             : 0;
}

QWidget* PagedFrame::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)].page : nullptr;
}

// Null has two meanings here: no such page, or a page added without scrolling.
QScrollArea* PagedFrame::ScrollArea(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)].scroll
                                           : nullptr;
}

// Answers for a table whose first column holds row numbers: row 0 shows 1, centred. That column
// returns before the banding, so it gets no background from here. Other columns get only a
// background, which alternates from kFillNosColour on row 0; an empty QVariant leaves the
// remaining roles unanswered.
QVariant FillNos(const QModelIndex& index, int role) {
  if (!index.isValid()) return {};
  if (index.column() == 0) {
    if (role == Qt::DisplayRole) return index.row() + 1;
    if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    return {};
  }
  if (role == Qt::BackgroundRole)
    return QColor::fromRgb(index.row() % 2 == 0 ? kFillNosColour : kFillNosAlternate);
  return {};
}

}  // namespace authoring
