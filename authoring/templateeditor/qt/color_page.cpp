/*
 * Shows the scheme list and the framed preview, and passes the author's actions to a
 * ColorPageModel. The model owns the entries, the selection and the background; Refresh copies
 * them to the widgets after each action and whenever the window reports a change. For scheme
 * editing the control comes back: the model is given this page as its opener, through which Screen
 * and Open supply the screen size and run the dialog.
 */
#include "authoring/templateeditor/qt/color_page.h"

#include <QHBoxLayout>
#include <QScreen>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "authoring/templateeditor/qt/color_schemes_dialog.h"
#include "authoring/templateeditor/qt/template_editor_window.h"

namespace authoring {

namespace {

// Red is in the low byte, the reverse of Qt's QRgb, so the bytes are taken apart by hand: 0xFF8040
// gives red 64, green 128, blue 255.
void PaintBackground(QWidget* w, std::int32_t rgb) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, QColor(rgb & 0xff, (rgb >> 8) & 0xff, (rgb >> 16) & 0xff));
  w->setPalette(palette);
  w->setAutoFillBackground(true);
}

}  // namespace

ColorPage::ColorPage(TemplateEditorWindow& window, ColorSchemeDialogServices services)
    : QWidget(&window),
      window_(window),
      services_(std::move(services)),
      presets_(new QComboBox(this)),
      schemes_(new QPushButton(tr("Edit Color &Schemes..."), this)),
      frame_(new QFrame(this)),
      background_(new QWidget(frame_)) {
  setObjectName("ColorsPage");
  model_ = std::make_unique<ColorPageModel>(window.Model(), *this, services_.settings);
  auto* heading = new QLabel(tr("Color Schemes"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.3);
  heading->setFont(bold);
  auto* label = new QLabel(tr("&Color scheme:"), this);
  label->setObjectName("schemeLabel");
  label->setBuddy(presets_);
  presets_->setObjectName("schemeBox");
  presets_->setMinimumWidth(220);
  schemes_->setObjectName("editSchemesButton");
  schemes_->setAutoDefault(false);
  frame_->setObjectName("schemeFrame");
  frame_->setFrameShape(QFrame::StyledPanel);
  background_->setObjectName("schemeBackground");
  auto* row = new QHBoxLayout;
  row->addWidget(label);
  row->addWidget(presets_, 1);
  row->addWidget(schemes_);
  // The window's player preview plays inside the frame.
  auto* around = new QHBoxLayout(background_);
  around->setContentsMargins(10, 10, 10, 10);
  // Adding the preview to this layout makes background_ its parent, so the margins of 10 around it
  // show the scheme's background.
  around->addWidget(&window.Preview());
  auto* inFrame = new QHBoxLayout(frame_);
  inFrame->setContentsMargins(0, 0, 0, 0);
  inFrame->addWidget(background_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addLayout(row);
  layout->addWidget(frame_, 1);

  // Kept as a replaceable function; 1024 by 768 is used when the window has no screen.
  screenSize = [this] {
    const QScreen* screen = window_.screen();
    const QSize size = screen ? screen->size() : QSize(1024, 768);
    return ScreenSize{size.width(), size.height()};
  };
  // Qt sends activated for the user's picks, not for setCurrentIndex. The refresh puts the list
  // back on the model's selection, whatever Choose made of the pick.
  connect(presets_, &QComboBox::activated, this, [this](int index) {
    if (!refreshing_) model_->Choose(index);
    Refresh();
  });
  connect(schemes_, &QPushButton::clicked, this, [this] {
    model_->EditSchemes();
    window_.Refresh();
  });
  connect(&window, &TemplateEditorWindow::Changed, this, [this] { Refresh(); });
  Refresh();
}

ColorPage::~ColorPage() = default;

void ColorPage::Refresh() {
  // Stops a nested call from clearing the list while it is being filled.
  if (refreshing_) return;
  refreshing_ = true;
  {
    const QSignalBlocker block(presets_);
    presets_->clear();
    for (const std::string& e : model_->Entries()) presets_->addItem(QString::fromStdString(e));
    presets_->setCurrentIndex(model_->Selected());
  }
  PaintBackground(background_, model_->Background());
  refreshing_ = false;
}

ColorSchemeDialogOpener::ScreenSize ColorPage::Screen() const { return screenSize(); }

SchemeDialogResult ColorPage::Open(const SchemeDialogRequest& request) {
  ColorSchemesDialog::Options options;
  options.large = request.large;
  options.schemeXML = request.schemeXML;
  ColorSchemesDialog dialog(services_, options, &window_);
  // Blocks until the dialog closes; the answer is then read while the dialog and its model still
  // exist.
  dialog.exec();
  return {dialog.Model().Confirmed(), dialog.Model().Result()};
}

}  // namespace authoring
