#include "authoring/core/widgets/paged_frame.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace authoring {

namespace {

// The three looks of a page button: normal mid grey, hover a light grey
// gradient, selected slate blue with an arrow mark at its right edge.
constexpr const char* kButtonStyle = R"(
QToolButton {
  border: none; border-bottom: 1px solid #6f747a;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #9ca1a7, stop:1 #868b91);
  color: white; font-size: 15px; font-weight: bold; text-align: left; padding-left: 18px;
}
QToolButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f4f4, stop:1 #d4d6d8);
  color: #34404c;
}
QToolButton:checked {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #4d6a8a, stop:0.94 #5c7a9c,
                              stop:0.95 white, stop:1 #5c7a9c);
  color: white;
}
)";

constexpr const char* kHeaderStyle =
    "QWidget#PagedFrameHeader { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
    "stop:0 #3d4f63, stop:1 #7d93aa); }"
    "QLabel { color: white; background: transparent; }";

}  // namespace

PagedFrame::PagedFrame(QWidget* parent)
    : QWidget(parent),
      group_(new QButtonGroup(this)),
      bar_(new QWidget(this)),
      stack_(new QStackedWidget(this)),
      blank_(new QWidget(stack_)) {
  group_->setExclusive(true);
  bar_->setFixedWidth(kButtonWidth);
  bar_->setStyleSheet(kButtonStyle);
  auto* barLayout = new QVBoxLayout(bar_);
  barLayout->setContentsMargins(0, 0, 0, 0);
  barLayout->setSpacing(0);
  barLayout->addStretch(1);
  stack_->addWidget(blank_);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(bar_);
  layout->addWidget(stack_, 1);
  connect(group_, &QButtonGroup::idClicked, this, [this](int id) { SwitchPage(id); });
}

void PagedFrame::AddPage(const PageOptions& options, QWidget* content) {
  const int index = PageCount();
  auto* button = new QToolButton(bar_);
  button->setText(options.label);
  button->setCheckable(true);
  button->setFixedSize(kButtonWidth, kButtonHeight);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setObjectName(QStringLiteral("PageButton%1").arg(index));
  group_->addButton(button, index);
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
  headerLayout->addWidget(title);
  headerLayout->addWidget(line);
  pageLayout->addWidget(header);
  PageParts parts{page, nullptr, options.focus};
  if (options.scroll) {
    parts.scroll = new QScrollArea(page);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setWidgetResizable(true);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    parts.scroll->setWidget(content);
    pageLayout->addWidget(parts.scroll, 1);
  } else {
    content->setParent(page);
    pageLayout->addWidget(content, 1);
  }
  stack_->addWidget(page);
  pages_.push_back(parts);
}

void PagedFrame::SwitchPage(int index) {
  if (index == current_) return;
  const int previous = current_;
  current_ = index;
  if (index >= 0 && index < PageCount()) {
    group_->button(index)->setChecked(true);
    stack_->setCurrentWidget(pages_[static_cast<std::size_t>(index)].page);
    if (QWidget* focus = pages_[static_cast<std::size_t>(index)].focus) focus->setFocus();
  } else {
    group_->setExclusive(false);
    for (QAbstractButton* b : group_->buttons()) b->setChecked(false);
    group_->setExclusive(true);
    stack_->setCurrentWidget(blank_);
  }
  emit PageSwitched(previous, index);
}

QAbstractButton* PagedFrame::PageButton(int index) const { return group_->button(index); }

QWidget* PagedFrame::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)].page : nullptr;
}

QScrollArea* PagedFrame::ScrollArea(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<std::size_t>(index)].scroll
                                           : nullptr;
}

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
