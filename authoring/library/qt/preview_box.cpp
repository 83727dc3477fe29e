/*
 * Shows a library preview by stacking a picture label, a caption and a movie widget on one fixed
 * rectangle and making visible those the Preview asks for. The constructor builds all of them;
 * Show() may then be called repeatedly, and each call drops the former picture and movie state
 * before it sets the new one. Pictures go through LoadLibraryPicture, whose null pixmap on failure
 * leaves the box empty.
 */
#include "authoring/library/qt/preview_box.h"

#include <QVBoxLayout>

#include "authoring/core/widgets/widgets.h"
#include "authoring/core/widgets/window_helpers.h"
#include "platform/ui/qt/flash/flash_view.h"
#include "swfwriter/media/image_decode.h"

namespace authoring::library {

QPixmap LoadLibraryPicture(const std::filesystem::path& file) {
  const plx::Result<rendivex::RgbaImage> picture = rendivex::LoadPicture(file);
  if (!picture) return {};
  // This QImage only wraps the decoded bytes, which die with picture at the end of the function;
  // the deep copy below cuts that tie. Rows are packed at four bytes a pixel, so 100 pixels make a
  // 400-byte stride.
  QImage image(picture->rgba.data(), picture->width, picture->height, picture->width * 4,
               QImage::Format_RGBA8888);
  return QPixmap::fromImage(image.copy());
}

PreviewBox::PreviewBox(QSize size, bool withCaption, QWidget* parent)
    : QWidget(parent), size_(size) {
  setFixedSize(size);
  pictureLabel_ = new QLabel(this);
  pictureLabel_->setGeometry(0, 0, size.width(), size.height());
  pictureLabel_->setObjectName("picture");
  caption_ = new QLabel(tr("No image available"), this);
  caption_->setObjectName("lblImgCaption");
  caption_->setAlignment(Qt::AlignCenter);
  caption_->setWordWrap(true);
  caption_->setGeometry(0, 0, size.width(), size.height());
  caption_->setVisible(false);
  (void)withCaption;
  if (plx::FlashView::Available()) {
    // A movie plays once the dialog is on the screen: its window is made ready before.
    ReadyWindowForWebPages(*this);
    movieWidget_ = new plx::FlashView(this);
  }
  // Without a Flash view a label takes its place and shows the movie's file name, so movieWidget_
  // is not null after construction.
  if (!movieWidget_) {
    auto* stand = new QLabel(this);
    stand->setAlignment(Qt::AlignCenter);
    stand->setWordWrap(true);
    stand->setStyleSheet("background: #202020; color: #d0d0d0;");
    movieWidget_ = stand;
  }
  movieWidget_->setObjectName("movie");
  movieWidget_->setGeometry(0, 0, size.width(), size.height());
  movieWidget_->setVisible(false);
}

void PreviewBox::Show(const Preview& p) {
  // Cleared first, so that each early return below leaves Picture() null.
  picture_ = QPixmap();
  pictureLabel_->clear();
  movieShown_ = p.kind == Preview::Kind::kMovie;
  movie_ = movieShown_ ? p.file : std::filesystem::path();
  movieWidget_->setVisible(movieShown_);
  pictureLabel_->setVisible(p.kind == Preview::Kind::kPicture || p.kind == Preview::Kind::kNone);
  caption_->setVisible(p.noImageCaption && !movieShown_);
  if (movieShown_) {
    // The cast fails only when the constructor made the label, which is why the static_cast below
    // holds.
    if (auto* view = qobject_cast<plx::FlashView*>(movieWidget_)) {
      view->Load(p.file);
      return;
    }
    static_cast<QLabel*>(movieWidget_)
        ->setText(tr("Flash movie") + "\n" + QString::fromStdString(p.file.filename().string()));
    return;
  }
  if (p.kind != Preview::Kind::kPicture || p.file.empty()) return;
  const QPixmap source = LoadLibraryPicture(p.file);
  if (source.isNull()) return;  // not a picture: the box stays empty
  if (p.stretch) {
    picture_ = StretchPicture(source, size_);
  } else {
    // The canvas has the size of the box and starts in the window colour, so the margins around a
    // fitted picture blend into the dialog.
    picture_ = QPixmap(size_);
    picture_.fill(palette().color(QPalette::Window));
    PaintPictureFitted(source, picture_);
  }
  pictureLabel_->setPixmap(picture_);
}

}  // namespace authoring::library
