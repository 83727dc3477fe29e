// The slide pane: the slide in view drawn by the model, with the window's
// selected shapes outlined. Each Flash control on the slide plays its movie
// in a FlashView over its box, from the file the publish takes (MovieFileOf);
// where it cannot play (no movie file, no WebEngine or Ruffle, no screen) the
// box shows a frame naming the movie. A click selects the topmost shape whose turned
// box holds the point (Shift adds it to the selection); a click on no shape
// selects the slide.
#pragma once

#include <QImage>
#include <QPainter>
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "platform/ppt/ppt.h"

namespace desktop {

class SlideView : public QWidget {
  Q_OBJECT
 public:
  explicit SlideView(QWidget* parent = nullptr);
  // The window whose view and selection the pane shows and changes.
  void SetWindow(std::shared_ptr<ppt::DocumentWindow> window);
  // Draws the slide in view again (after a command changed it).
  void Reload();
  // The point on the slide, in points, under a pixel of the pane.
  QPointF ToSlide(QPoint pixel) const;
  // The topmost visible shape of the slide whose turned box holds the point.
  static ppt::ShapePtr ShapeAt(ppt::Slide& slide, QPointF point);
  // The movie of a Flash control ("" for another shape or a control without one).
  static std::string FlashMovieOf(ppt::Shape& shape);
  // The file a Flash control's movie plays from, as the publish finds it: for
  // a movie the wizard inserted, the path it gave while that is there, else
  // its copy in the project folder; for another control, its movie.
  static std::string MovieFileOf(ppt::Shape& shape);
  // Why the slide in view is hidden ("" when it is not); the pane marks it.
  const std::string& HiddenNote() const { return hiddenNote_; }
  // The widgets over the slide's Flash controls, by shape id.
  const std::map<std::int64_t, QWidget*>& MovieFrames() const { return movies_; }

 signals:
  void SelectionChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRectF SlideRect() const;  // where the slide is drawn in the pane
  // The movie frames follow the slide's controls: new ones made, gone or
  // changed ones removed, every one placed over its control's box.
  void PlaceMovies(ppt::Slide* slide);
  std::shared_ptr<ppt::DocumentWindow> window_;
  QImage picture_;
  std::string hiddenNote_;
  std::map<std::int64_t, QWidget*> movies_;
  std::map<std::int64_t, std::string> moviePaths_;
};

// The model's picture as a Qt image.
QImage ToQImage(const ppt::Image& image);

// Paints over each Flash control of the slide drawn in target the frame that
// names its movie (the file MovieFileOf finds), as the pane shows a movie
// that cannot play: a slide's thumbnail shows its movies.
void PaintMovieFrames(QPainter& painter, ppt::Slide& slide, const QRectF& target);

}  // namespace desktop
