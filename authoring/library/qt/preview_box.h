// The preview boxes of Library and Options and the card form: a picture box
// of fixed size (a picture fitted with its aspect kept and centred, or
// stretched over the box) and a movie player on the same rectangle for
// ".swf" files; "No image available" where the model says so.
#pragma once

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <filesystem>

#include "authoring/library/library_common.h"

namespace authoring::library {

// The picture as a publish decodes it; a null pixmap when it cannot be.
QPixmap LoadLibraryPicture(const std::filesystem::path& file);

class PreviewBox : public QWidget {
  Q_OBJECT
 public:
  PreviewBox(QSize size, bool withCaption, QWidget* parent = nullptr);
  void Show(const Preview& preview);
  // What the box shows now (the picture drawn, null for none).
  QPixmap Picture() const { return picture_; }
  bool ShowsMovie() const { return movieShown_; }
  const std::filesystem::path& Movie() const { return movie_; }

 private:
  QSize size_;
  QLabel* pictureLabel_;
  QLabel* caption_;
  QWidget* movieWidget_ = nullptr;
  QPixmap picture_;
  bool movieShown_ = false;
  std::filesystem::path movie_;
};

}  // namespace authoring::library
