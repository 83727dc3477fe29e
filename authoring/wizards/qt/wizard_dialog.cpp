/*
 * Builds the frame the wizards share, with a header banner, a stack of pages and a row of buttons,
 * and keeps it in step with a WizardFrame. Back goes straight to the frame, while Next is passed
 * on as NextClicked for the owner to decide. When the frame changes, its callback runs Show, which
 * sets the page, the buttons and the header texts. Pages are added first, then comes Bind and,
 * once the texts are in place, Finish to fix the size; Attach does both of these and adds the
 * owner's refresh.
 */
#include "authoring/wizards/qt/wizard_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "authoring/core/widgets/window_helpers.h"
#include "platform/ui/qt/strings.h"

namespace authoring::wizards {

namespace {
using plx::qt::Q;
}  // namespace

WizardDialog::WizardDialog(const Options& options, QWidget* owner)
    : QDialog(owner), pages_(new QStackedWidget(this)) {
  setObjectName(options.objectName);
  setWindowTitle(options.caption);
  setModal(true);
  // CustomizeWindowHint turns off the default title bar buttons, so that the title and the close
  // button asked for here are what remains.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(kWizardBackground));
  palette.setColor(QPalette::Button, QColor::fromRgb(kWizardBackground));
  setPalette(palette);
  setAutoFillBackground(true);
  QFont font("Tahoma");
  font.setPixelSize(11);
  setFont(font);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);
  outer->setSpacing(8);
  header_ = SetUpHeader(options.header);
  // Also used without a banner, so that pages and dialog keep the same width whether or not the
  // movie loads.
  const int headerWidth = options.size == WizardBanner::Size::kSmall ? 365 : 469;
  if (header_.load) {
    banner_ = new WizardBanner(options.size, this);
    banner_->setObjectName("header");
    banner_->setProperty("scaleMode", Q(header_.scaleMode));
    outer->addWidget(banner_);
  } else {
    // The header area stays empty.
    auto* empty = new QWidget(this);
    empty->setObjectName("header");
    empty->setFixedSize(headerWidth, 121);
    outer->addWidget(empty);
  }
  pages_->setObjectName("pageStack");
  // As wide as the header: the pages' texts wrap within it.
  pages_->setFixedWidth(headerWidth);
  outer->addWidget(pages_, 1);

  // Without the row the button pointers stay unset, which is why Bind and Show test them before
  // use.
  if (options.buttons) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 0, 8, 0);
    auto button = [this, row](const char* name, const QString& text) {
      auto* b = new QPushButton(text, this);
      b->setObjectName(name);
      // At 96 dpi a pixel is 15 twips: 1200 / 15 = 80 and 375 / 15 = 25.
      b->setFixedSize(80, 25);  // 1200 x 375 twips
      // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
      // press whichever has the focus. Next is made the default below if there is no separate
      // Finish button.
      b->setAutoDefault(false);
      row->addWidget(b);
      return b;
    };
    cancel_ = button("cancelButton", tr("Cancel"));
    row->addStretch(1);
    back_ = button("backButton", tr(options.backCaption));
    next_ = button("nextButton", tr(options.nextCaption));
    back_->setEnabled(false);
    if (options.finishButton)
      finish_ = button("finishButton", tr("Finish"));
    else
      next_->setDefault(true);
    outer->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(next_, &QPushButton::clicked, this, &WizardDialog::NextClicked);
  }
}

QLabel* WizardText(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  // Plain text keeps Qt from reading markup into a text that happens to contain it.
  label->setTextFormat(Qt::PlainText);
  if (name) label->setObjectName(name);
  return label;
}

QWidget* WizardWelcomePage(const QString& text) {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  l->addWidget(WizardText(text, page, "welcomeText"));
  l->addStretch(1);
  return page;
}

// Gives the page the dialog's colours and returns its index in the stack, which serves as the
// frame's page number. The stack takes ownership of the page.
int WizardDialog::AddPage(QWidget* page) {
  page->setAutoFillBackground(true);
  page->setPalette(palette());
  return pages_->addWidget(page);
}

QWidget* WizardDialog::Page(int index) const { return pages_->widget(index); }

void WizardDialog::SetHeader(const HeaderTexts& texts) {
  if (!banner_) return;
  for (const auto& [name, value] : HeaderVariables(texts)) banner_->SetVariable(name, value);
}

void WizardDialog::Bind(WizardFrame& frame) {
  // The frame may outlive the dialog and still call this, so the dialog is held by a QPointer and
  // checked first. The frame itself must live as long as the Back button can be clicked.
  frame.OnChange([self = QPointer<WizardDialog>(this), &frame] {
    if (self) self->Show(frame);
  });
  if (back_) connect(back_, &QPushButton::clicked, this, [&frame] { frame.Back(); });
  Show(frame);
}

void WizardDialog::Attach(WizardFrame& frame, std::function<void()> refresh,
                          std::function<void()> next) {
  Bind(frame);
  connect(this, &WizardDialog::NextClicked, this, [next = std::move(next)] { next(); });
  // refresh is copied here, not moved, because it is called once more below to fill the widgets
  // for the page already open.
  frame.OnChange([self = QPointer<WizardDialog>(this), refresh] {
    if (self) refresh();
  });
  refresh();
  // Comes last, since the size depends on the texts that refresh has just set.
  Finish();
}

// focus is the object name of a line edit, such as "widthEdit". An empty name, or one that matches
// no line edit, leaves the focus where it is.
void WizardDialog::AfterNext(bool finished, const std::string& focus) {
  if (finished) {
    accept();
    return;
  }
  if (focus.empty()) return;
  if (QLineEdit* box = findChild<QLineEdit*>(Q(focus))) {
    box->setFocus();
    box->selectAll();
  }
}

void WizardDialog::Show(const WizardFrame& frame) {
  // A page number with no page in the stack leaves the current page showing, while the buttons and
  // header still follow the frame.
  if (frame.CurrentPage() < pages_->count()) pages_->setCurrentIndex(frame.CurrentPage());
  if (next_) next_->setText(tr(frame.NextCaption().c_str()));
  if (back_) back_->setEnabled(frame.BackEnabled());
  SetHeader(frame.Header());
}

void WizardDialog::Finish() {
  adjustSize();
  // The width is that of the page stack. Wrapped labels need more height the narrower they are, so
  // the height for this width counts if the layout gives one, but not below the size hint.
  setFixedSize(pages_->width(), heightForWidth(pages_->width()) > 0
                                    ? std::max(heightForWidth(pages_->width()), sizeHint().height())
                                    : sizeHint().height());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the dialog: on a 1920 x 1040 area at 0,0 a 365 x 400 dialog moves to (959 - 182, 519
    // - 199) = (777, 320).
    move(area.center() - rect().center());
  }
}

WizardDialog::Options SmallWizardOptions(const Host& host, QString objectName, QString caption) {
  return WizardDialog::Options{.objectName = std::move(objectName),
                               .caption = std::move(caption),
                               .size = WizardBanner::Size::kSmall,
                               .header = {.movie = host.gSmallHeader, .screenDpi = GetScreenDPI()}};
}

}  // namespace authoring::wizards
