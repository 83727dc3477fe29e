#include "authoring/templateeditor/qt/preview_pane.h"

#include <QVBoxLayout>

#include "authoring/core/widgets/window_helpers.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "platform/ui/qt/strings.h"

namespace authoring {

namespace {

using plx::qt::Q;

}  // namespace

PreviewPane::PreviewPane(QWidget* parent)
    : QWidget(parent), placeholder_(new QLabel(this)), view_(new plx::FlashView(this)) {
  setObjectName("SWFPreview");
  setMinimumSize(320, 240);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setWordWrap(true);
  placeholder_->setFrameShape(QFrame::StyledPanel);
  placeholder_->setText(tr("Player preview"));
  layout->addWidget(placeholder_);
  layout->addWidget(view_);
  // The view is on screen from the start: a page that is not shown does not
  // play, so the movie would never report that it loaded.
  placeholder_->hide();
  // The player starts once the window is on the screen: the window is made
  // ready for it before.
  if (plx::FlashView::Available()) ReadyWindowForWebPages(*this);
  connect(view_, &plx::FlashView::Loaded, this, [this] {
    placeholder_->hide();
    view_->show();
  });
  connect(view_, &plx::FlashView::Failed, this, [this](const QString& why) {
    view_->hide();
    placeholder_->setText(tr("Player preview\n%1").arg(why));
    placeholder_->show();
    if (onPlayerEvent) onPlayerEvent(PlayerEvent::CannotPlay);
  });
  connect(view_, &plx::FlashView::FSCommand, this, [this](const QString& command, const QString&) {
    if (onPlayerEvent) onPlayerEvent(PlayerEventOf(command.toStdString()));
  });
}

void PreviewPane::LoadPlayer(const std::filesystem::path& movie) {
  movie_ = movie;
  ++loads_;
  placeholder_->setText(
      tr("Player preview\n%1").arg(QString::fromStdString(movie.filename().string())));
  placeholder_->hide();
  view_->show();
  // A view that is not on screen does not start its page: the player starts
  // when the pane is first shown.
  if (!isVisible()) {
    loadPending_ = true;
    return;
  }
  StartPlayer();
}

void PreviewPane::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadPending_) StartPlayer();
}

void PreviewPane::StartPlayer() {
  loadPending_ = false;
  // The scheme shown so far goes in with the movie; later ones through the
  // movie's callbacks.
  std::vector<std::pair<std::string, std::string>> vars;
  if (!colorXML_.empty()) vars.emplace_back("colorXML", colorXML_);
  // The preview folder is laid out as a published one (the movie in player/,
  // its data in data/): the movie plays in that folder as from its page.
  view_->Load(movie_, vars, movie_.parent_path().parent_path());
}

void PreviewPane::SetColorXML(const std::string& xml) {
  colorXML_ = xml;
  view_->SetVariable("colorXML", Q(xml));
}

void PreviewPane::ReColorize() {
  view_->CallLabel("ReColorize");
}

}  // namespace authoring

namespace authoring {

void PreviewPane::ShowRarodidez() { view_->CallLabel("ShowRarodidez"); }

}  // namespace authoring
