/*
 * Stands in for a player view: it records the movie, the scheme and the number of recolourings it
 * is given, and draws just a label.
 */
#include "authoring/templateeditor/preview_pane.h"

#include <QVBoxLayout>

namespace authoring {

PreviewPane::PreviewPane(QWidget* parent) : QWidget(parent), placeholder_(new QLabel(this)) {
  setObjectName("SWFPreview");
  setMinimumSize(320, 240);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  placeholder_->setAlignment(Qt::AlignCenter);
  placeholder_->setWordWrap(true);
  placeholder_->setFrameShape(QFrame::StyledPanel);
  placeholder_->setText("Player preview");
  layout->addWidget(placeholder_);
}

void PreviewPane::LoadPlayer(const std::filesystem::path& movie) {
  movie_ = movie;
  // Shows the file name without its folder.
  placeholder_->setText(
      QString("Player preview\n%1").arg(QString::fromStdString(movie.filename().string())));
}

void PreviewPane::SetColorXML(const std::string& xml) { colorXML_ = xml; }

// A count shows repeated calls even when the scheme is unchanged.
void PreviewPane::ReColorize() { ++recolorings_; }

}  // namespace authoring
