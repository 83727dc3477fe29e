/*
 * Builds the five pages of the web object wizard and ties their widgets to WebObjectWizardModel,
 * which holds the choices and decides the next page. What the user enters goes to the model
 * through the form binder or a signal handler, and Refresh copies the model's state back into the
 * widgets. Next hands over the address, lets the model check and move on, refreshes, and then
 * closes the dialog or focuses the box to correct. The functions at the end open the wizard from
 * the host and connect it to the repository browser.
 */
#include "authoring/wizards/qt/web_object_wizard_dialog.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "authoring/core/widgets/window_helpers.h"
#include "authoring/repository/qt/browser_dialog.h"
#include "authoring/repository/repository_browser.h"
#include "authoring/wizards/qt/flash_wizard_dialog.h"
#include "authoring/wizards/qt/number_box.h"
#include "platform/ui/qt/strings.h"

namespace authoring::wizards {

namespace {

using plx::qt::Q;
using plx::qt::S;

}  // namespace

// The caption is read from the parameter, not from model_, because the base class is built before
// the members are.
WebObjectWizardDialog::WebObjectWizardDialog(WebObjectWizardModel& model,
                                             const HeaderSetupRequest& header, QWidget* owner)
    : WizardDialog({.objectName = "WOWiz",
                    .caption = tr(model.Caption().c_str()),
                    .size = WizardBanner::Size::kSmall,
                    .header = header},
                   owner),
      model_(model) {
  // The order gives each page its index, which must match the model's page numbers: 0 welcome, 1
  // address, 2 size, 3 browser, 4 ready.
  AddPage(WelcomePage());
  AddPage(AddressPage());
  AddPage(SizePage());
  AddPage(BrowserPage());
  AddPage(ReadyPage());
  // Must come after the pages: Attach calls Refresh before it returns, and Refresh uses widgets
  // that the page functions create.
  Attach(
      model_.Frame(), [this] { Refresh(); }, [this] { Next(); });
}

QWidget* WebObjectWizardDialog::WelcomePage() {
  return WizardWelcomePage(
      tr("This wizard guides you through the steps of inserting a web object into "
         "your presentation.\r\n\r\nClick Next to continue."));
}

QWidget* WebObjectWizardDialog::AddressPage() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  g->addWidget(new QLabel(binder_.Caption(WebObjectWizardModel::kUrlField), page), 0, 0, 1, 3);
  url_ = binder_.Bind(
      new QLineEdit(page), WebObjectWizardModel::kUrlField, [this] { return model_.Choice().url; },
      [this](std::string t) { model_.SetUrl(std::move(t)); });
  auto* browse = new QPushButton(tr("Browse..."), page);
  browse->setObjectName("browseButton");
  g->addWidget(url_, 1, 0, 1, 2);
  g->addWidget(browse, 1, 2);
  link_ = new QLabel(tr("Location:"), page);
  link_->setObjectName("sourceLabel");
  browse_ = new QComboBox(page);
  browse_->setObjectName("sourceList");
  // Filled once, in the model's order, because the list's index is what passes between
  // ChooseBrowseSource and BrowseSource.
  for (const std::string& source : model_.BrowseSources()) browse_->addItem(Q(source));
  g->addWidget(link_, 2, 0);
  g->addWidget(browse_, 2, 1, 1, 2);
  location_ = new QComboBox(page);
  location_->setObjectName("displayList");
  location_->addItems({tr("In Tessaly player"), tr("In new browser window")});
  g->addWidget(new QLabel(tr("Display:"), page), 3, 0);
  g->addWidget(location_, 3, 1, 1, 2);
  g->setRowStretch(4, 1);
  // The typed address goes to the model before browsing, and Refresh then shows what the model
  // holds afterwards. Without the first step Refresh could write an older address over the text in
  // the box.
  connect(browse, &QPushButton::clicked, this, [this] {
    model_.SetUrl(S(url_->text()));
    model_.Browse();
    Refresh();
  });
  // activated fires for a user's choice but not for setCurrentIndex, so Refresh can set both lists
  // without calling back into the model.
  connect(browse_, &QComboBox::activated, this, [this](int i) { model_.ChooseBrowseSource(i); });
  // The display decides which sizes are offered, so the captions on the size page have to be
  // refreshed with it.
  connect(location_, &QComboBox::activated, this, [this](int i) {
    model_.ChooseDisplay(i);
    Refresh();
  });
  return page;
}

QWidget* WebObjectWizardDialog::SizePage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  auto* frame = new QGroupBox(tr("Window size"), page);
  frame->setObjectName("windowSizeFrame");
  auto* g = new QGridLayout(frame);
  auto* group = new QButtonGroup(frame);
  // Ids run from 1 to 5 to match the model's sizeOption. Two options share a row, each two columns
  // wide: i = 3 lands in row 1, column 2. The fifth takes one column of row 2, which leaves
  // columns 1 to 3 for the width and height boxes.
  for (int i = 0; i < 5; ++i) {
    sizes_[i] = new QRadioButton(frame);
    sizes_[i]->setObjectName(QString("sizeOption%1").arg(i + 1));
    group->addButton(sizes_[i], i + 1);
    g->addWidget(sizes_[i], i / 2, (i % 2) * 2, 1, i == 4 ? 1 : 2);
  }
  width_ = BoundNumberBox(
      binder_, WebObjectWizardModel::kWidthField, frame, [this] { return model_.Choice().width; },
      [this](std::string t) { model_.SetWidth(std::move(t)); });
  height_ = BoundNumberBox(
      binder_, WebObjectWizardModel::kHeightField, frame, [this] { return model_.Choice().height; },
      [this](std::string t) { model_.SetHeight(std::move(t)); });
  auto* custom = new QHBoxLayout;
  custom->addWidget(width_);
  custom->addWidget(new QLabel(tr("x"), frame));
  custom->addWidget(height_);
  custom->addStretch(1);
  g->addLayout(custom, 2, 1, 1, 3);
  g->addWidget(WizardText(tr("Specify the window size in pixels."), frame), 3, 0, 1, 4);
  l->addWidget(frame);
  auto* timingRow = new QHBoxLayout;
  timing_ = BoundNumberBox(
      binder_, WebObjectWizardModel::kTimingField, page, [this] { return model_.Choice().timing; },
      [this](std::string t) { model_.SetTiming(std::move(t)); });
  timingRow->addWidget(new QLabel(binder_.Caption(WebObjectWizardModel::kTimingField), page));
  timingRow->addWidget(timing_);
  timingRow->addWidget(new QLabel(tr("seconds"), page));
  timingRow->addStretch(1);
  l->addLayout(timingRow);
  manual_ = binder_.Bind(
      new QCheckBox(tr("Set this slide's navigation to advance by user"), page), "manualAdvanceBox",
      [this] { return model_.Choice().manual; }, [this](bool on) { model_.SetManual(on); });
  l->addWidget(manual_);
  l->addStretch(1);
  // idClicked answers clicks, not setChecked; the flag also drops a click that would arrive while
  // Refresh is writing.
  connect(group, &QButtonGroup::idClicked, this, [this](int id) {
    if (!refreshing_) model_.ChooseSize(id);
  });
  return page;
}

QWidget* WebObjectWizardDialog::BrowserPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  auto* frame = new QGroupBox(tr("Specify the browser window settings:"), page);
  frame->setObjectName("browserOptionsFrame");
  auto* g = new QGridLayout(frame);
  // Marked for translation here and translated by tr in the loop. The order must match the model's
  // bars, since a caption's position is the index passed to SetBar.
  const char* captions[] = {QT_TR_NOOP("Show menu bar"),    QT_TR_NOOP("Show status bar"),
                            QT_TR_NOOP("Show address bar"), QT_TR_NOOP("Show tool bar"),
                            QT_TR_NOOP("Resizable window"), QT_TR_NOOP("Show scroll bar")};
  for (int i = 0; i < 6; ++i) {
    // Captured by value, so each box keeps its own index after the loop. Names count from 1:
    // "browserBarBox5" sets bars[4], the resizable window.
    const auto bar = static_cast<std::size_t>(i);
    bars_[i] = binder_.Bind(
        new QCheckBox(tr(captions[i]), frame), "browserBarBox" + std::to_string(i + 1),
        [this, bar] { return model_.Choice().bars[bar]; },
        [this, bar](bool on) { model_.SetBar(bar, on); });
    g->addWidget(bars_[i], i / 2, i % 2);
  }
  l->addWidget(frame);
  // The scale mode is kept for objects in the player; no page shows it.
  resize_ = new QGroupBox(tr("Adjust for 800 x 600 screens"), page);
  resize_->setObjectName("resizeFrame");
  mode_ = new QComboBox(resize_);
  mode_->setObjectName("scaleModeList");
  mode_->addItems({tr("Retain relative position and window size"),
                   tr("Retain relative position only"), tr("Retain relative window size only")});
  (new QVBoxLayout(resize_))->addWidget(mode_);
  // An explicit hide lasts when the page is shown. The list must still exist, because Refresh sets
  // its index.
  resize_->hide();
  l->addStretch(1);
  return page;
}

QWidget* WebObjectWizardDialog::ReadyPage() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  // The text is read once, when the page is built; Refresh does not renew it.
  l->addWidget(WizardText(Q(model_.ReadyText()), page, "readyText"));
  l->addStretch(1);
  return page;
}

// Copies the model's whole state into the widgets, for every page and not just the one showing, so
// it can run after any change. It expects all pages to be built.
void WebObjectWizardDialog::Refresh() {
  refreshing_ = true;
  const WebObjectChoice& c = model_.Choice();
  binder_.Refresh();
  link_->setVisible(model_.RepositoryEnabled());
  browse_->setVisible(model_.RepositoryEnabled());
  browse_->setCurrentIndex(model_.BrowseSource());
  location_->setCurrentIndex(c.display);
  for (int i = 0; i < 5; ++i) {
    // An empty caption means that the current display does not offer this size, so its button is
    // hidden.
    const std::string& caption = model_.SizeCaptions()[i];
    sizes_[i]->setText(Q(caption));
    sizes_[i]->setVisible(!caption.empty());
  }
  // sizeOption runs from 1 to 5 and the array from 0: option 5 checks sizes_[4]. A 0 would index
  // outside the array.
  sizes_[c.sizeOption - 1]->setChecked(true);
  mode_->setCurrentIndex(c.scaleMode);
  refreshing_ = false;
}

// Refresh comes before AfterNext, because writing a box's text again would undo the selection that
// AfterNext makes in a refused box.
void WebObjectWizardDialog::Next() {
  model_.SetUrl(S(url_->text()));
  const NextStep step = model_.Next();
  Refresh();
  AfterNext(step == NextStep::kFinished, model_.Focus());
}

RepositoryAccess ScreenRepositoryAccess(plx::Prompter& prompter, QWidget* owner) {
  RepositoryAccess access;
  access.authenticate = AuthenticateRepositoryUser;
  // The prompter is held by reference and must outlive the returned access. The owner is held by a
  // QPointer, so if its window is gone the browser opens without a parent.
  access.choose = [&prompter, owner = QPointer<QWidget>(owner)](const std::string& user,
                                                                const std::string& password) {
    RepositoryBrowserDialog browser(RepositoryLogin{user, password}, false, prompter, owner);
    browser.exec();
    const auto choice = browser.Choice();
    // An empty key tells the caller that nothing was chosen.
    return choice ? choice->key : std::string();
  };
  return access;
}

void RegisterWebObjectWizard(Host& host) {
  // Returns false if there is no application to work on, and true once the wizard has run, whether
  // it was finished or cancelled. The model is declared before the dialog, which refers to it, so
  // the dialog is destroyed first.
  host.RegisterDialog(dialog::kWebObjectWizard, [](Host& h) {
    WizardServices services = ServicesFromHost(h);
    if (!services.app) return false;
    QPointer<QWidget> owner = GetPPTWnd(h);
    WebObjectWizardModel model(services, ScreenRepositoryAccess(h.Prompter(), owner));
    WebObjectWizardDialog d(model, {.movie = h.gSmallHeader, .screenDpi = GetScreenDPI()}, owner);
    d.exec();
    return true;
  });
}

void RegisterSlideObjectWizards(Host& host) {
  RegisterFlashWizard(host);
  RegisterWebObjectWizard(host);
}

}  // namespace authoring::wizards
