/*
 * Builds the wizard's five pages as Qt widgets over a FlashWizardModel and keeps them in step with
 * it. What the author enters goes to the model through bindings and signal handlers; Refresh then
 * writes the model's choice and layout back to the widgets, so the rules stay in the model. While
 * Refresh writes, refreshing_ is set and the button groups' handlers ignore clicks. Refresh
 * touches widgets of several pages, so the pages are built before the frame is attached.
 * Registration at the end creates a model and a dialog for each run.
 */
#include "authoring/wizards/qt/flash_wizard_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "authoring/core/widgets/window_helpers.h"
#include "authoring/wizards/qt/number_box.h"
#include "platform/base/trace.h"
#include "platform/ui/qt/strings.h"

namespace authoring::wizards {

namespace {

using plx::qt::Q;
using plx::qt::S;

// A caption whose run of blanks holds a box: the words before and after it.
std::pair<QString, QString> AroundGap(std::string_view caption) {
  // Two blanks in a row make a gap, so the single blanks between words do not split the caption.
  // "Show Flash movie", a run of blanks and "seconds into the slide" come back as those two texts
  // without the blanks. With no gap the whole caption is the first part and the second is empty.
  const std::size_t gap = caption.find("  ");
  if (gap == std::string_view::npos) return {Q(caption), {}};
  const std::size_t after = caption.find_first_not_of(' ', gap);
  return {Q(caption.substr(0, gap)),
          after == std::string_view::npos ? QString() : Q(caption.substr(after))};
}

QRadioButton* Radio(const char* name, const QString& text, QWidget* parent) {
  auto* r = new QRadioButton(text, parent);
  r->setObjectName(name);
  return r;
}

}  // namespace

FlashWizardDialog::FlashWizardDialog(FlashWizardModel& model, const HeaderSetupRequest& header,
                                     QWidget* owner)
    : WizardDialog({.objectName = "FlashWiz",
                    .caption = tr(model.Caption().c_str()),
                    .size = WizardBanner::Size::kSmall,
                    .header = header},
                   owner),
      model_(model) {
  // The order gives the page numbers 0 to 4 that the model's Header and Next switch on, so a page
  // added or moved here needs the same change there.
  AddPage(WelcomePage());
  AddPage(DisplayPage());
  AddPage(MoviePage());
  AddPage(PropertiesPage());
  AddPage(ReadyPage());
  // This comes last because Refresh uses widgets that the page builders create.
  Attach(
      model_.Frame(), [this] { Refresh(); }, [this] { Next(); });
}

QWidget* FlashWizardDialog::WelcomePage() {
  return WizardWelcomePage(
      tr("This wizard guides you through the steps of inserting a Flash movie into "
         "your presentation.\r\n\r\nClick Next to continue."));
}

QWidget* FlashWizardDialog::DisplayPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(WizardText(tr("Select the display options for the Flash movie:"), page));
  // The order follows FlashDisplay: the position becomes the button's id, which the handler casts
  // back to the enum, and Refresh uses the enum's value as the index.
  display_ = {Radio("inSlideOption", tr("Display in slide"), page),
              Radio("presenterPanelOption", tr("Display in presenter panel"), page),
              Radio("newWindowOption", tr("Display in new browser window"), page)};
  auto* group = new QButtonGroup(page);
  for (int i = 0; i < 3; ++i) {
    group->addButton(display_[i], i);
    l->addWidget(display_[i]);
  }
  connect(group, &QButtonGroup::idClicked, this, [this](int id) {
    if (refreshing_) return;
    model_.ChooseDisplay(static_cast<FlashDisplay>(id));
    // A new display changes which controls page 3 shows, so the whole dialog is brought up to
    // date, not just this page.
    Refresh();
  });
  l->addStretch(1);
  return page;
}

QWidget* FlashWizardDialog::MoviePage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(WizardText(binder_.Caption(FlashWizardModel::kMovieField), page));
  auto* row = new QHBoxLayout;
  movie_ = binder_.Bind(
      new QLineEdit(page), FlashWizardModel::kMovieField, [this] { return model_.Choice().movie; },
      [this](std::string t) { model_.SetMovie(std::move(t)); });
  auto* browse = new QPushButton(tr("Browse..."), page);
  browse->setObjectName("browseButton");
  row->addWidget(movie_, 1);
  row->addWidget(browse);
  l->addLayout(row);
  // The title box is hidden as soon as it is made and has no handler back to the model; Refresh
  // hands it the title an edited movie carries.
  title_ = new QLineEdit(page);
  title_->setObjectName("titleEdit");
  title_->hide();
  l->addStretch(1);
  connect(browse, &QPushButton::clicked, this, [this] {
    // Browse changes only the model. Refresh brings the new path into the box, or empties it after
    // a cancelled dialog.
    model_.Browse();
    Refresh();
  });
  return page;
}

// Makes the controls for all the displays at once. Nothing is rebuilt when the author changes the
// display or play setting; Refresh shows and hides what the layout says.
QWidget* FlashWizardDialog::PropertiesPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->setSpacing(4);

  movieFrame_ = new QGroupBox(tr("Movie size"), page);
  movieFrame_->setObjectName("movieSizeFrame");
  auto* mg = new QGridLayout(movieFrame_);
  mg->addWidget(WizardText(tr("Specify the height and width of the movie in pixels."), movieFrame_),
                0, 0, 1, 4);
  width_ = BoundNumberBox(
      binder_, FlashWizardModel::kMovieWidthField, movieFrame_,
      [this] { return model_.Choice().width; },
      [this](std::string t) { model_.SetWidth(std::move(t)); });
  height_ = BoundNumberBox(
      binder_, FlashWizardModel::kMovieHeightField, movieFrame_,
      [this] { return model_.Choice().height; },
      [this](std::string t) { model_.SetHeight(std::move(t)); });
  mg->addWidget(new QLabel(binder_.Caption(FlashWizardModel::kMovieWidthField), movieFrame_), 1, 0);
  mg->addWidget(width_, 1, 1);
  mg->addWidget(new QLabel(binder_.Caption(FlashWizardModel::kMovieHeightField), movieFrame_), 1,
                2);
  mg->addWidget(height_, 1, 3);
  // An edited movie keeps its size on the slide; this gives the movie's own.
  movieSize_ = new QPushButton(tr("Use the movie's own size"), movieFrame_);
  movieSize_->setObjectName("movieSizeButton");
  // Push buttons in a dialog are auto-default in Qt, so Enter in a size box might otherwise press
  // this one and replace the typed size.
  movieSize_->setAutoDefault(false);
  mg->addWidget(movieSize_, 2, 0, 1, 4, Qt::AlignLeft);
  connect(movieSize_, &QPushButton::clicked, this, [this] {
    model_.UseMovieSize();
    Refresh();
  });
  l->addWidget(movieFrame_);

  windowFrame_ = new QGroupBox(tr("Window size"), page);
  windowFrame_->setObjectName("windowSizeFrame");
  auto* wg = new QGridLayout(windowFrame_);
  wg->addWidget(WizardText(tr("Specify the window size in pixels."), windowFrame_), 0, 0, 1, 4);
  windowSize_ = {Radio("fullScreenOption", tr("Full screen"), windowFrame_),
                 Radio("size640Option", tr("640 x 480"), windowFrame_),
                 Radio("size800Option", tr("800 x 600"), windowFrame_),
                 Radio("size1024Option", tr("1024 x 768"), windowFrame_),
                 Radio("customSizeOption", tr("Custom:"), windowFrame_)};
  auto* sizes = new QButtonGroup(windowFrame_);
  // The ids run from 1 to 5, the numbers the model keeps in windowSize. The buttons go two to a
  // row from row 1: index 3 lands in row 2, column 2. The last, in row 3, spans one column instead
  // of two, which leaves columns 1 to 3 for the custom width and height.
  for (int i = 0; i < 5; ++i) {
    sizes->addButton(windowSize_[i], i + 1);
    wg->addWidget(windowSize_[i], 1 + i / 2, (i % 2) * 2, 1, i == 4 ? 1 : 2);
  }
  hres_ = BoundNumberBox(
      binder_, FlashWizardModel::kWindowWidthField, windowFrame_,
      [this] { return model_.Choice().windowWidth; },
      [this](std::string t) { model_.SetWindowWidth(std::move(t)); });
  vres_ = BoundNumberBox(
      binder_, FlashWizardModel::kWindowHeightField, windowFrame_,
      [this] { return model_.Choice().windowHeight; },
      [this](std::string t) { model_.SetWindowHeight(std::move(t)); });
  auto* custom = new QHBoxLayout;
  custom->addWidget(hres_);
  custom->addWidget(new QLabel(tr("x"), windowFrame_));
  custom->addWidget(vres_);
  custom->addStretch(1);
  wg->addLayout(custom, 3, 1, 1, 3);
  l->addWidget(windowFrame_);
  connect(sizes, &QButtonGroup::idClicked, this, [this](int id) {
    // No Refresh is needed here, as the window size does not change the layout.
    if (!refreshing_) model_.ChooseWindowSize(id);
  });

  auto* syncRow = new QHBoxLayout;
  sync_ = new QLabel(tr("Synchronization:"), page);
  sync_->setObjectName("syncLabel");
  playSettings_ = new QComboBox(page);
  playSettings_->setObjectName("playSettingList");
  // The position in the list is the play setting itself: 0 in sync, 1 after the slide has begun.
  playSettings_->addItems(
      {tr("Play Flash movie and slide in sync"), tr("Play Flash movie after slide has begun")});
  syncRow->addWidget(sync_);
  syncRow->addWidget(playSettings_, 1);
  l->addLayout(syncRow);
  // The activated signal comes from the author's picks and not from setCurrentIndex, so this
  // handler needs no refreshing_ test.
  connect(playSettings_, &QComboBox::activated, this, [this](int index) {
    model_.ChoosePlaySetting(index);
    Refresh();
  });

  // Makes a row of two labels and hands them out through the references. A box inserted at index 1
  // lands between them, in the caption's gap. The row's layout is a QHBoxLayout, which the casts
  // further down depend on.
  const auto lineWithBox = [page](const char* name, QLabel*& before, QLabel*& after) {
    auto* line = new QWidget(page);
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    before = new QLabel(line);
    after = new QLabel(line);
    row->addWidget(before);
    row->addWidget(after, 1);
    return line;
  };
  bufferLine_ = lineWithBox("bufferLine", bufferBefore_, bufferAfter_);
  // The buffer and timing boxes keep the whole number of what is typed.
  buffer_ = BoundNumberBox(
      binder_, FlashWizardModel::kBufferField, bufferLine_,
      [this] { return model_.Choice().buffer; }, [this](std::string t) { model_.SetBuffer(t); });
  static_cast<QHBoxLayout*>(bufferLine_->layout())->insertWidget(1, buffer_);
  l->addWidget(bufferLine_);

  // The ids 0 and 1 stand for automatic and by user; Refresh picks the button from userAdvance in
  // the same order.
  playback_ = {
      Radio("autoAdvanceOption", tr("Move to next slide automatically when movie finishes"), page),
      Radio("userAdvanceOption", tr("Move to next slide when user clicks next"), page)};
  auto* playback = new QButtonGroup(page);
  for (int i = 0; i < 2; ++i) {
    playback->addButton(playback_[i], i);
    l->addWidget(playback_[i]);
  }
  connect(playback, &QButtonGroup::idClicked, this, [this](int id) {
    if (!refreshing_) model_.SetUserAdvance(id == 1);
  });

  QLabel* delayBefore = nullptr;
  QLabel* delayAfter = nullptr;
  // This line's caption is fixed, so its labels are filled once and not kept. The buffer line's
  // caption changes with the display, which is why Refresh sets that one.
  delayLine_ = lineWithBox("delayLine", delayBefore, delayAfter);
  const auto [before, after] = AroundGap(kDelayCaption);
  delayBefore->setText(before);
  delayAfter->setText(after);
  // The timing box starts on the page itself, outside any row; PlaceTimingBox moves it into the
  // right line.
  timing_ = BoundNumberBox(
      binder_, FlashWizardModel::kTimingField, page, [this] { return model_.Choice().timing; },
      [this](std::string t) { model_.SetTiming(t); });
  l->addWidget(delayLine_);

  seek_ = binder_.Bind(
      new QCheckBox(tr("Allow player to control inserted Flash movie"), page), "playerSeekBox",
      [this] { return model_.Choice().playerSeek; }, [this](bool on) { model_.SetPlayerSeek(on); });
  // The check box is made without a caption, because its words and meaning depend on the display;
  // Refresh takes them from the layout.
  manual_ = binder_.Bind(
      new QCheckBox(page), "manualAdvanceBox", [this] { return model_.Choice().manual; },
      [this](bool on) { model_.SetManual(on); });
  l->addWidget(seek_);
  l->addWidget(manual_);
  l->addStretch(1);
  return page;
}

QWidget* FlashWizardDialog::ReadyPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  // The text is taken once, while the dialog is built. That is enough because the model settles
  // whether a movie is edited in its own constructor.
  l->addWidget(WizardText(Q(model_.ReadyText()), page, "readyText"));
  l->addStretch(1);
  return page;
}

// The timing box stands in the buffer line's gap for a new window, else in
// the start-delay line's.
void FlashWizardDialog::PlaceTimingBox() {
  QWidget* line = model_.Choice().display == FlashDisplay::kNewWindow ? bufferLine_ : delayLine_;
  // When the box is already in its line nothing moves, so repeated refreshes do not disturb it.
  if (timing_->parentWidget() == line) return;
  // Changing a widget's parent hides it in Qt. Refresh therefore calls this method before it sets
  // the timing box's visibility; the other way round, a moved box would stay hidden.
  timing_->setParent(line);
  static_cast<QHBoxLayout*>(line->layout())->insertWidget(1, timing_);
}

// Writes the model's state to the widgets in one pass, whichever value changed. It runs after
// actions that can affect more than the control used, such as a new display, a browsed path or a
// step to the next page.
void FlashWizardDialog::Refresh() {
  refreshing_ = true;
  const FlashMovieChoice& c = model_.Choice();
  const FlashPageLayout& layout = model_.Layout();
  display_[static_cast<int>(c.display)]->setChecked(true);
  display_[1]->setEnabled(model_.PanelEnabled());
  binder_.Refresh();
  ShowText(title_, Q(c.title));
  // The options count from 1 and the buttons from 0; the model keeps windowSize within 1 to 5, so
  // the index stays in range.
  windowSize_[c.windowSize - 1]->setChecked(true);
  playSettings_->setCurrentIndex(c.playSetting);
  playback_[c.userAdvance ? 1 : 0]->setChecked(true);
  manual_->setText(tr(layout.manualCaption.c_str()));
  const auto [before, after] = AroundGap(layout.bufferCaption);
  bufferBefore_->setText(before);
  bufferAfter_->setText(after);
  PlaceTimingBox();
  windowFrame_->setVisible(layout.windowFrame);
  movieFrame_->setVisible(layout.movieFrame);
  // The button is there for an edited movie only, as a new one takes its own size when page 2 is
  // left. Until a movie has been measured it is shown but disabled.
  movieSize_->setVisible(model_.Edited() != nullptr);
  movieSize_->setEnabled(model_.HasMovieSize());
  sync_->setVisible(layout.playSetting);
  playSettings_->setVisible(layout.playSetting);
  // The line and its box are switched separately: for a new window the line is visible with the
  // buffer box hidden and the timing box in its place.
  bufferLine_->setVisible(layout.bufferLabel);
  buffer_->setVisible(layout.bufferBox);
  for (QRadioButton* r : playback_) r->setVisible(layout.advanceOptions);
  delayLine_->setVisible(layout.delayLabel);
  timing_->setVisible(layout.timingBox);
  seek_->setVisible(layout.playerSeek);
  manual_->setVisible(layout.manual);
  refreshing_ = false;
}

void FlashWizardDialog::Next() {
  // The path is taken straight from the box before the checks, so they test the text on the screen
  // whatever the binding has passed on so far.
  model_.SetMovie(S(movie_->text()));
  const NextStep step = model_.Next();
  // The widgets are updated before AfterNext, so sizes measured on leaving page 2 are already in
  // the boxes. The focus name is empty unless a refusal named a field.
  Refresh();
  AfterNext(step == NextStep::kFinished, model_.Focus());
}

// Opening the wizard without an application object returns false and shows nothing. Otherwise it
// returns true once the dialog closes, whether the author finished or cancelled. The model is
// declared before the dialog that works on it, so it is destroyed after it.
void RegisterFlashWizard(Host& host) {
  host.RegisterDialog(dialog::kFlashWizard, [](Host& h) {
    WizardServices services = ServicesFromHost(h);
    if (!services.app) return false;
    FlashWizardModel model(services);
    FlashWizardDialog d(model, {.movie = h.gSmallHeader, .screenDpi = GetScreenDPI()},
                        GetPPTWnd(h));
    d.exec();
    return true;
  });
}

}  // namespace authoring::wizards
