// The paged frame of the two large dialogs (Library and Options, the player
// template editor): a bar of five page buttons at the left (normal, hover
// and selected looks, painted here), and the pages to its right, each a header band over
// its content, which scrolls where the page asks for it. Also FillNos, the
// numbers and banded rows of the dialogs' grids.
#pragma once

#include <QAbstractButton>
#include <QButtonGroup>
#include <QModelIndex>
#include <QScrollArea>
#include <QStackedWidget>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

namespace authoring {

class PagedFrame : public QWidget {
  Q_OBJECT
 public:
  struct PageOptions {
    QString label;             // the page button's text
    QString header;            // the header band's title, "LOGOS"
    QString description;       // its one line below
    bool scroll = false;       // the content scrolls vertically
    QWidget* focus = nullptr;  // takes the focus when the page is entered
  };
  static constexpr int kButtonWidth = 191;
  static constexpr int kButtonHeight = 70;
  static constexpr int kHeaderHeight = 69;

  explicit PagedFrame(QWidget* parent = nullptr);

  // Adds a page (at most five) at position `at` (the end when out of range);
  // the frame takes the content. Pages after it move one place on.
  void AddPage(const PageOptions& options, QWidget* content, int at = -1);
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The page switch: the page already shown changes nothing; an index that
  // is no page shows no page and selects no button (the next switch works).
  void SwitchPage(int index);
  int CurrentPage() const { return current_; }
  QAbstractButton* PageButton(int index) const;
  // The look a page button paints: selected for the page shown, hover while
  // the pointer is over another button, else normal.
  enum class Look { Normal, Hover, Selected };
  Look ButtonLook(int index) const;
  // How many times a button has painted a new look (each change repaints once).
  int LookChanges(int index) const;
  QWidget* Page(int index) const;
  // The scroll area of a scrolling page (nullptr for the others).
  QScrollArea* ScrollArea(int index) const;

 signals:
  void PageSwitched(int previous, int current);

 private:
  class PaintedButton;
  struct PageParts {
    PaintedButton* button = nullptr;
    QWidget* page = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* focus = nullptr;
  };
  // The button and page of current_ shown (none when it is no page).
  void ShowCurrent();
  QButtonGroup* group_;
  QWidget* bar_;
  QStackedWidget* stack_;
  QWidget* blank_;
  std::vector<PageParts> pages_;
  int current_ = -1;
};

// The colours of FillNos: odd rows (1-based) white, even rows light grey.
inline constexpr unsigned kFillNosColour = 0xFFFFFF;
inline constexpr unsigned kFillNosAlternate = 0xE9E9E9;

// What a grid's table model answers for FillNos: column 0 the row number
// (from 1), centred; the other columns' background banded. An invalid
// QVariant where FillNos has nothing to say.
QVariant FillNos(const QModelIndex& index, int role);

}  // namespace authoring
