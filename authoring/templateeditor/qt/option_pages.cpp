/*
 * Builds three pages of option controls and keeps them in step with a shared template model. Each
 * Add helper for a value control makes a widget, connects its user signal to Act and stores a read
 * that copies the model's value back. Act runs the change and then calls the owner's changed
 * callback, through which the pages are refreshed; Refresh runs the stored reads in the order they
 * were added. Number boxes and the view list also have a check that runs after they lose the
 * focus. The page constructors only build and bind, so the controls show the model's values after
 * the first Refresh.
 */
#include "authoring/templateeditor/qt/option_pages.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

using tsy::templates::Combo;
using tsy::templates::List;
using tsy::templates::Options;
using tsy::templates::TextBox;

using plx::qt::Q;

// Zero is unchecked and 2 is partly checked; every other value, such as 1 or -1, shows as checked.
Qt::CheckState StateOf(int value) {
  return value == 0 ? Qt::Unchecked : value == 2 ? Qt::PartiallyChecked : Qt::Checked;
}

// A row of widgets, left-aligned.
QHBoxLayout* Row(std::initializer_list<QWidget*> widgets) {
  // The layout has no parent yet; the page layout takes ownership when the row is passed to
  // addLayout.
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  for (QWidget* w : widgets) row->addWidget(w);
  // The stretch takes the spare width, which keeps the widgets at the left instead of spreading
  // them.
  row->addStretch(1);
  return row;
}

QLabel* Text(const QString& text, QWidget* parent, QWidget* buddy = nullptr) {
  auto* label = new QLabel(text, parent);
  // With a buddy, the letter after & in the text becomes a shortcut that moves the focus to that
  // widget.
  if (buddy) label->setBuddy(buddy);
  return label;
}

}  // namespace

// The model is held by reference and must outlive the page. The callback may be empty; it is
// tested before each call.
OptionPage::OptionPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent)
    : QWidget(parent), model_(model), changed_(std::move(changed)) {}

void OptionPage::Refresh() {
  // Together with the test in Act this breaks the loop between reading and writing: a widget
  // signal raised by a read cannot write to the model, and a nested refresh returns at once.
  if (refreshing_) return;
  refreshing_ = true;
  for (const auto& read : reads_) read();
  refreshing_ = false;
}

// Every control's action passes through here. The callback runs after the action, so the refresh
// it starts reads the new state, including other controls the model changed along with this one.
void OptionPage::Act(const std::function<void()>& action) {
  if (refreshing_) return;
  action();
  if (changed_) changed_();
}

// Returns one container holding the bold caption and the sunken line, so a page adds the heading
// as a single widget. It has no read, since nothing in it depends on the model.
QWidget* OptionPage::Heading(const QString& text) {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 8, 0, 2);
  layout->setSpacing(2);
  auto* label = new QLabel(text, box);
  label->setStyleSheet("font-weight: bold; color: #34404c;");
  auto* line = new QFrame(box);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  layout->addWidget(label);
  layout->addWidget(line);
  return box;
}

QCheckBox* OptionPage::AddCheck(const QString& caption, Check box, const char* name) {
  auto* check = new QCheckBox(caption, this);
  check->setObjectName(name);
  check->setTristate(false);
  // The clicked signal comes from user clicks and not from setCheckState, so the read below needs
  // no signal blocker. A click writes only 1 or 0; the value 2 can come only from the model.
  connect(check, &QCheckBox::clicked, this,
          [this, box](bool on) { Act([this, box, on] { T().SetCheck(box, on ? 1 : 0); }); });
  reads_.push_back([this, check, box] {
    check->setCheckState(StateOf(T().Value(box)));
    check->setEnabled(T().Enabled(box));
  });
  return check;
}

QRadioButton* OptionPage::AddOption(const QString& caption, const char* name, int index,
                                    std::function<int()> holder, std::function<void()> click) {
  auto* option = new QRadioButton(caption, this);
  option->setObjectName(name);
  // The holder decides which option is shown selected.
  option->setAutoExclusive(false);
  // Without auto-exclusion a click on the option already selected unchecks it in the widget. The
  // refresh after the click checks it again as long as the holder still gives its index.
  connect(option, &QRadioButton::clicked, this, [this, click] { Act(click); });
  reads_.push_back([option, holder, index] { option->setChecked(holder() == index); });
  return option;
}

QLineEdit* OptionPage::AddNumberBox(TextBox box, const char* name) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(name);
  edit->setFixedWidth(44);
  // The textEdited signal is sent for typing but not for setText, so a refresh does not write the
  // number back. Each keystroke goes to the model at once; the check of the finished number waits
  // until the box is left.
  connect(edit, &QLineEdit::textEdited, this, [this, box](const QString& text) {
    Act([this, box, text] { model_.TypeNumber(box, text.toStdString()); });
  });
  reads_.push_back([this, edit, box] {
    const QString shown = Q(model_.NumberText(box));
    // Setting the text moves the cursor to the end. Comparing first lets the user go on typing in
    // the middle of a number while every keystroke triggers a refresh.
    if (edit->text() != shown) edit->setText(shown);
    edit->setEnabled(T().TextEnabled(box));
  });
  WatchLeave(edit, [this, box] { return model_.LeaveNumberBox(box); });
  return edit;
}

QListWidget* OptionPage::AddCheckList(List list, const char* name) {
  auto* widget = new QListWidget(this);
  widget->setObjectName(name);
  connect(widget, &QListWidget::itemChanged, this, [this, widget, list](QListWidgetItem* item) {
    // Row and tick are copied out before Act, because the refresh it triggers may rebuild the list
    // and delete this item.
    const int row = widget->row(item);
    const bool ticked = item->checkState() == Qt::Checked;
    Act([this, list, row, ticked] {
      // A tick also makes its row the current one in the model, so the refresh that follows keeps
      // the selection on the row the user ticked.
      T().SetListCurrent(list, row);
      T().SetListTick(list, row, ticked);
    });
  });
  connect(widget, &QListWidget::currentRowChanged, this,
          [this, list](int row) { Act([this, list, row] { T().SetListCurrent(list, row); }); });
  reads_.push_back([this, widget, list] {
    const tsy::templates::CheckList& l = T().GetList(list);
    // Setting text, flags and ticks raises itemChanged, and setCurrentRow raises
    // currentRowChanged. The blocker keeps both from being taken for user input during the refill.
    const QSignalBlocker block(widget);
    // Items are rebuilt only when their number differs from the model's. Otherwise they are
    // updated in place, so an ordinary refresh does not throw them away. After this step the
    // widget's rows and the entries match one to one, which the loop below relies on for its
    // index.
    if (widget->count() != static_cast<int>(l.entries.size())) {
      widget->clear();
      for (std::size_t i = 0; i < l.entries.size(); ++i) widget->addItem(QString());
    }
    for (int i = 0; i < widget->count(); ++i) {
      const tsy::templates::ListEntry& e = l.entries[static_cast<std::size_t>(i)];
      QListWidgetItem* item = widget->item(i);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
      item->setText(Q(e.text));
      item->setCheckState(e.ticked ? Qt::Checked : Qt::Unchecked);
    }
    widget->setCurrentRow(l.current);
    widget->setEnabled(l.enabled);
    // Measured after the texts are set, since the width comes from the items as they now stand.
    FitCheckList(*widget, list);
  });
  return widget;
}

// A check list is as wide as its longest entry can become (an entry with
// the starting mark after it), so no entry is ever cut; it only grows.
void OptionPage::FitCheckList(QListWidget& widget, List list) {
  const QString mark = list == List::Display ? " (Starting view)" : " (Starting tab)";
  const QFontMetrics metrics(widget.font());
  int text = 0;
  for (int i = 0; i < widget.count(); ++i) {
    QString plain = widget.item(i)->text();
    // The mark is taken off before it is added for measuring, so the entry that carries it now is
    // not counted with two marks. The strings must match the marks the model puts in its entry
    // texts.
    plain.remove(mark);
    text = std::max(text, metrics.horizontalAdvance(plain + mark));
  }
  const int indicator = widget.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &widget);
  const int wanted = text + indicator + 24 + 2 * widget.frameWidth();
  // For example, a text of 190, an indicator of 13 and a frame of 1 give 190 + 13 + 24 + 2 = 229,
  // which widens a list of 200; a result of 180 would leave it alone.
  if (wanted > widget.width()) widget.setFixedWidth(wanted);
}

QComboBox* OptionPage::AddCombo(Combo combo, const QStringList& items, const char* name) {
  auto* box = new QComboBox(this);
  box->setObjectName(name);
  box->addItems(items);
  // Like clicked on a check box, activated is sent for user choices only, so setCurrentIndex in
  // the read causes no write. The position in items is the index given to the model.
  connect(box, &QComboBox::activated, this, [this, combo](int index) {
    Act([this, combo, index] { T().SelectCombo(combo, index); });
  });
  reads_.push_back([this, box, combo] { box->setCurrentIndex(T().ComboIndex(combo)); });
  return box;
}

// A button gets no read of its own. If its enabled state depends on the model, the page has to
// bind that with AddRead, as the layout page does for its tab buttons.
QPushButton* OptionPage::AddButton(const QString& caption, const char* name,
                                   std::function<void()> press) {
  auto* button = new QPushButton(caption, this);
  button->setObjectName(name);
  // In a dialog, Enter pressed in a number box would otherwise trigger the button.
  button->setAutoDefault(false);
  connect(button, &QPushButton::clicked, this, [this, press] { Act(press); });
  return button;
}

void OptionPage::WatchLeave(QWidget* w, std::function<bool()> leave) {
  // The page itself is the filter, so eventFilter finds the check by comparing the watched widget
  // with this list.
  w->installEventFilter(this);
  leaves_.emplace_back(w, std::move(leave));
}

bool OptionPage::eventFilter(QObject* watched, QEvent* event) {
  // This test also makes the cast to QFocusEvent below valid.
  if (event->type() != QEvent::FocusOut) return QWidget::eventFilter(watched, event);
  // The window losing the focus (a message box, another window, a popup) is
  // no leave of the control.
  const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
    return QWidget::eventFilter(watched, event);
  for (const auto& [w, leave] : leaves_) {
    if (w != watched) continue;
    // Checked once the focus has moved, so the message box and the focus
    // put back do not start another check.
    QTimer::singleShot(0, w, [this, w = w, leave = leave] {
      // One flag serves the whole page: while a check is waiting on its message box, a second one
      // that comes due ends here. A control that has been hidden in the meantime is not checked
      // either.
      if (checking_ || !w->isVisible()) return;
      checking_ = true;
      const bool ok = leave();
      if (!ok) {
        w->setFocus(Qt::OtherFocusReason);
        // For a number box the refused text is selected, so typing replaces it. The cast gives
        // null for a list, which only gets the focus back.
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
      }
      checking_ = false;
      // Runs after an accepted and a refused leave alike, since the check may have changed the
      // model. The flag is cleared first.
      if (changed_) changed_();
    });
  }
  return QWidget::eventFilter(watched, event);
}

// ---- Layout ----------------------------------------------------------------------

LayoutPage::LayoutPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent)
    : OptionPage(model, std::move(changed), parent) {
  setObjectName("LayoutPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 4, 12, 12);

  layout->addWidget(Heading(tr("View Modes")));
  QListWidget* display = AddCheckList(List::Display, "viewModeList");
  // This is only the starting width; FitCheckList raises it during a refresh when an entry needs
  // more. That is why the horizontal scroll bar can be off.
  display->setFixedSize(200, 64);
  display->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Leaving the list asks the model whether the views may stay as they are; a refusal returns the
  // focus to the list.
  WatchLeave(display, [this] { return model_.LeaveDisplayList(); });
  QPushButton* startView = AddButton(tr("Set As Starting View"), "startingViewButton",
                                     [this] { T().PressDisplayDefault(); });
  auto* views = Row({display, startView});
  // The list is taller than the button, which would otherwise be centred against it.
  views->setAlignment(startView, Qt::AlignTop);
  layout->addLayout(views);

  layout->addWidget(Heading(tr("Panels")));
  layout->addWidget(AddCheck(tr("Display lo&go panel"), Check::Panel0, "logoPanelBox"));
  layout->addWidget(AddCheck(tr("Display &presenter panel"), Check::Panel1, "presenterPanelBox"));
  layout->addWidget(AddCheck(tr("Display &navigation panel"), Check::Panel5, "navigationPanelBox"));

  layout->addWidget(Heading(tr("Navigation Tabs")));
  QListWidget* tabs = AddCheckList(List::Tabs, "tabList");
  tabs->setFixedSize(200, 80);
  tabs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPushButton* up =
      AddButton(QString::fromUtf8("\u25B2"), "tabUpButton", [this] { T().MoveTab(true); });
  QPushButton* down =
      AddButton(QString::fromUtf8("\u25BC"), "tabDownButton", [this] { T().MoveTab(false); });
  QPushButton* makeDefault =
      AddButton(tr("Set As Starting Tab"), "startingTabButton", [this] { T().PressMakeDefault(); });
  for (QPushButton* b : {up, down}) b->setFixedWidth(28);
  auto* tabButtons = new QVBoxLayout;
  tabButtons->addWidget(up);
  tabButtons->addWidget(down);
  tabButtons->addWidget(makeDefault);
  tabButtons->addWidget(Text(tr("Set order of tabs"), this));
  tabButtons->addStretch(1);
  auto* tabRow = new QHBoxLayout;
  tabRow->addWidget(tabs);
  tabRow->addLayout(tabButtons);
  tabRow->addStretch(1);
  layout->addLayout(tabRow);
  // The three buttons share one answer from the model, read again at every refresh. The pointers
  // are captured by value because the read outlives this constructor.
  auto readButtons = [this, up, down, makeDefault] {
    for (QPushButton* b : {up, down, makeDefault}) b->setEnabled(T().TabButtonsEnabled());
  };
  AddRead(readButtons);

  layout->addWidget(Heading(tr("Toolbar Menu")));
  layout->addWidget(
      AddCheck(tr("Enable &attachments tool"), Check::Toolbars0, "attachmentsToolBox"));
  layout->addWidget(AddCheck(tr("Enable &bookmark tool"), Check::Toolbars1, "bookmarkToolBox"));
  layout->addWidget(AddCheck(tr("Enable send &link tool"), Check::Toolbars2, "sendLinkToolBox"));
  layout->addWidget(AddCheck(tr("Enable e&xit tool"), Check::Toolbars3, "exitToolBox"));

  layout->addWidget(Heading(tr("Player Controls")));
  layout->addWidget(AddCheck(tr("Display &volume control"), Check::PControls0, "volumeControlBox"));
  layout->addWidget(
      AddCheck(tr("Display &forward/back/pause controller"), Check::PControls1, "controllerBox"));
  layout->addWidget(AddCheck(tr("Display &seekbar"), Check::PControls2, "seekbarBox"));
  layout->addWidget(
      AddCheck(tr("Allow user to seek within seekbar"), Check::PControls3, "seekWithinBox"));

  layout->addWidget(Heading(tr("Slide Titles")));
  layout->addWidget(Text(tr("For long slide titles:"), this));
  auto longTitles = [this] { return T().Selected(Options::LongTitles); };
  // Both number boxes are made before their options, because the click handlers of the options
  // capture them.
  QLineEdit* wrap = AddNumberBox(TextBox::WrapTextMaxChars, "wrapLengthEdit");
  QLineEdit* delay = AddNumberBox(TextBox::TooltipDelay, "tooltipDelayEdit");
  // The caption's blank gap holds the number box: option, box, the rest.
  auto choose = [this](int index, QLineEdit* box) {
    T().SelectOption(Options::LongTitles, index);
    // The focus moves on the next turn of the event loop, after Act has refreshed the page: the
    // box may be disabled until the refresh has read the new choice, and a disabled widget cannot
    // take the focus. If the window is not on screen, the focus is left alone.
    if (window()->isVisible()) QTimer::singleShot(0, box, [box] { box->setFocus(); });
  };
  QRadioButton* wrapOption = AddOption(tr("Wrap title up to a maximum of"), "wrapTitlesOption", 0,
                                       longTitles, [choose, wrap] { choose(0, wrap); });
  QRadioButton* tipOption = AddOption(tr("Display tooltip after"), "tooltipTitlesOption", 1,
                                      longTitles, [choose, delay] { choose(1, delay); });
  // The row reads as one sentence with the number inside it: the option's caption, the box, then
  // the unit.
  layout->addLayout(Row({wrapOption, wrap, Text(tr("characters"), this)}));
  layout->addLayout(Row({tipOption, delay, Text(tr("seconds"), this)}));
  layout->addWidget(AddCheck(tr("Display slide numbers in &navigation tabs"),
                             Check::ShowSlideNumber, "slideNumbersBox"));
  layout->addStretch(1);
}

// ---- Navigation -------------------------------------------------------------------

NavigationPage::NavigationPage(TemplateEditorModel& model, std::function<void()> changed,
                               QWidget* parent)
    : OptionPage(model, std::move(changed), parent) {
  setObjectName("NavigationPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 4, 12, 12);
  // An option group whose hidden list holds the choice.
  auto group = [this, layout](Options options, Combo holder,
                              const std::array<const char*, 3>& names,
                              const std::array<const char*, 3>& captions, QLabel* label) {
    // The label has to enter the layout before the options to stand above them, but its buddy can
    // only be set after the loop, once the first option exists.
    if (label) layout->addWidget(label);
    QRadioButton* first = nullptr;
    for (int i = 0; i < 3; ++i) {
      const auto at = static_cast<std::size_t>(i);
      // An option is read and written through different keys: the shown choice comes from the
      // holder list's index, while a click goes to SelectOption for the group. The selection
      // therefore moves only when the model updates the holder.
      QRadioButton* option = AddOption(
          tr(captions[at]), names[at], i, [this, holder] { return T().ComboIndex(holder); },
          [this, options, i] { T().SelectOption(options, i); });
      if (!first) first = option;
      layout->addWidget(option);
    }
    if (label) label->setBuddy(first);
  };
  layout->addWidget(Heading(tr("Navigation Restrictions")));
  // The order of names and captions fixes the index: locked is 0, restricted 1 and free 2. A
  // holder index of 1 selects the restricted option, and an index outside 0 to 2 selects none.
  // Reordering the entries would change what each option means to the model.
  group(Options::Nav, Combo::Flow,
        {"lockedNavigationOption", "restrictedNavigationOption", "freeNavigationOption"},
        {QT_TR_NOOP("Locked - user cannot change slides"),
         QT_TR_NOOP("Restricted - user can view only current and previous slides"),
         QT_TR_NOOP("Free - user can view slides in any order")},
        Text(tr("User navigation is:"), this));
  layout->addWidget(Heading(tr("Level Expansion Settings")));
  // Alt+X, from the group's label, moves the focus to the first of these options.
  group(Options::Expand, Combo::ExpandMode,
        {"expandInsideOption", "expandAtHeadingOption", "expandNeverOption"},
        {QT_TR_NOOP("Expand level when the user is inside level"),
         QT_TR_NOOP("Expand level when the user reaches heading"),
         QT_TR_NOOP("Don't automatically expand level ")},
        Text(tr("E&xpand behavior:"), this));
  group(Options::Lock, Combo::LockedMode,
        {"lockUntilInsideOption", "lockUntilHeadingOption", "lockNeverOption"},
        {QT_TR_NOOP("The level cannot be expanded until the user is inside the level"),
         QT_TR_NOOP("The level cannot be expanded until the user reaches the heading"),
         QT_TR_NOOP("Levels can be expanded any time")},
        Text(tr("Expand &restrictions:"), this));
  layout->addWidget(Heading(tr("Miscellaneous")));
  layout->addWidget(
      AddCheck(tr("Enable &keyboard shortcuts"), Check::EnableShortcuts, "shortcutsBox"));
  layout->addWidget(AddCheck(tr("Automatically &scroll navigation to keep up with presentation"),
                             Check::AutoScroll, "autoScrollBox"));
  layout->addWidget(
      AddCheck(tr("&Prompt to resume on presentation restart"), Check::Resume, "resumePromptBox"));
  // Spare height goes below the last control, so the groups stay together at the top when the page
  // is taller than its content.
  layout->addStretch(1);
}

// ---- Other -------------------------------------------------------------------------

OtherPage::OtherPage(TemplateEditorModel& model, std::function<void()> changed, QWidget* parent)
    : OptionPage(model, std::move(changed), parent) {
  setObjectName("OtherPage");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(20, 4, 12, 12);
  layout->addWidget(Heading(tr("Browser Window Settings")));
  // The item order is the index the model stores: choosing the second entry passes 1 to
  // SelectCombo. New entries have to follow the model's numbering.
  QComboBox* size =
      AddCombo(Combo::BrowserSize,
               {tr("Display at user's current browser size"), tr("Resize browser to optimal size"),
                tr("Resize browser to fill screen")},
               "browserSizeBox");
  QComboBox* scale = AddCombo(
      Combo::Scale,
      {tr("Scale presentation to fill browser window"), tr("Lock presentation at optimal size")},
      "scaleBox");
  // Both lists exist by now because each label takes its list as buddy.
  layout->addLayout(Row({Text(tr("&Browser size:"), this, size), size}));
  layout->addLayout(Row({Text(tr("Presentation &size:"), this, scale), scale}));
  layout->addWidget(AddCheck(tr("Launch presentation in new window (creates launch page) "),
                             Check::Launch, "newWindowBox"));
  layout->addWidget(AddCheck(tr("Allow user to &resize browser"), Check::Resize, "resizeBox"));
  layout->addWidget(AddCheck(tr("Display window with no browser controls"), Check::NoCtrls,
                             "noBrowserControlsBox"));
  layout->addWidget(Heading(tr("Other")));
  layout->addWidget(
      AddCheck(tr("Display &elapsed and total presentation time"), Check::ShowTime, "showTimeBox"));
  layout->addWidget(AddCheck(tr("&Loop presentation"), Check::Loop, "loopBox"));
  layout->addWidget(AddCheck(tr("Display powered-by logo"), Check::PanelPoweredBy, "poweredByBox"));
  layout->addWidget(
      AddCheck(tr("Show slide &notes button at bottom"), Check::PanelSlideNotes, "notesButtonBox"));
  layout->addWidget(AddCheck(tr("Open slide notes when presentation &starts"), Check::NotesAutoOpen,
                             "notesOpenBox"));
  layout->addStretch(1);
}

}  // namespace authoring
