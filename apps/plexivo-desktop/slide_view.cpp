/*
 * Shows the slide in view as a picture fitted to the pane, lays movie frames over its Flash
 * controls and turns left clicks into selections. Reload renders the picture and places the
 * frames, while paintEvent only draws what Reload kept plus the current selection. SlideRect
 * decides where the slide lies and at what scale, and painting, hit testing and frame placement
 * all go through it, so they stay aligned. PaintMovieFrames draws still panels for the same
 * controls through a painter and target given by the caller.
 */
#include "apps/plexivo-desktop/slide_view.h"

#include "apps/plexivo-desktop/main_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <map>

#include "authoring/core/widgets/window_helpers.h"
#include "engine/export/files.h"
#include "platform/base/names.h"
#include "platform/base/openfile.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/render.h"
#include "platform/ppt/tags.h"
#include "platform/ui/qt/flash/flash_view.h"

namespace desktop {

QImage ToQImage(const ppt::Image& image) {
  if (image.empty()) return {};
  // This image only borrows the pixel buffer, which in Reload belongs to a temporary that is gone
  // after the statement; hence the copy below.
  QImage out(reinterpret_cast<const uchar*>(image.rgba.data()), image.width, image.height,
             image.width * 4, QImage::Format_RGBA8888);
  return out.copy();  // owns its pixels
}

SlideView::SlideView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 240);
  setFocusPolicy(Qt::ClickFocus);
  // The slides' movies play once the window is on the screen: it is made
  // ready for them before.
  if (plx::FlashView::Available()) authoring::ReadyWindowForWebPages(*this);
}

void SlideView::SetWindow(std::shared_ptr<ppt::DocumentWindow> window) {
  window_ = std::move(window);
  Reload();
}

void SlideView::Reload() {
  // Cleared first, so a slide that cannot be read or rendered leaves an empty pane instead of the
  // previous slide.
  picture_ = {};
  hiddenNote_.clear();
  ppt::SlidePtr slide;
  if (window_) {
    try {
      slide = window_->View().Slide();
      hiddenNote_ = desktop::HiddenNote(*slide);
      const QRectF r = SlideRect();
      // SlideRect is empty when the pane is too small, so the size is held to at least 1 by 1
      // pixel.
      picture_ = ToQImage(ppt::RenderPage(*slide, std::max(1, static_cast<int>(r.width())),
                                          std::max(1, static_cast<int>(r.height()))));
    } catch (const std::exception& e) {
      plx::Trace("SlideView: " + std::string(e.what()));
    }
  }
  // A null slide removes every frame. When only the rendering threw, slide is already set and its
  // movies are still placed.
  PlaceMovies(slide.get());
  update();
}

std::string SlideView::FlashMovieOf(ppt::Shape& shape) {
  try {
    if (shape.Type() != ppt::msoOLEControlObject && shape.Type() != ppt::msoEmbeddedOLEObject)
      return {};
    const ppt::OLEFormat& ole = shape.OLEFormat();
    // A prefix match, so a ProgID with a version suffix counts too.
    if (!plx::StartsWithNoCase(ole.ProgID, "ShockwaveFlash.ShockwaveFlash")) return {};
    const auto movie = ole.Object.find("Movie");
    return movie == ole.Object.end() ? std::string() : movie->second;
  } catch (const std::exception&) {
    return {};
  }
}

std::string SlideView::MovieFileOf(ppt::Shape& shape) {
  std::string movie = FlashMovieOf(shape);
  // The override applies only to a control that names a movie itself. If the tagged source cannot
  // be resolved, the control's own movie is the answer.
  if (movie.empty() || ppt::GetTag(shape, plx::names::tag::kOverrideSwf) != "YES") return movie;
  try {
    auto* slide = dynamic_cast<ppt::Slide*>(shape.Parent());
    if (!slide) return movie;
    if (const auto source =
            tsy::ResolveMovie(*slide, ppt::GetTag(shape, plx::names::tag::kSwfMoviePath),
                              ppt::GetTag(shape, plx::names::tag::kSwfMovieCopy)))
      return source->file.string();
  } catch (const std::exception& e) {
    plx::Trace("SlideView: " + std::string(e.what()));
  }
  return movie;
}

namespace {

const QColor kFrameFill(0xd8, 0xd8, 0xd8);
const QColor kFrameInk(0x20, 0x20, 0x20);

// The visible Flash controls of a slide, by shape id.
std::map<std::int64_t, ppt::ShapePtr> FlashControls(ppt::Slide* slide) {
  std::map<std::int64_t, ppt::ShapePtr> controls;
  if (!slide) return controls;
  try {
    // If a shape throws, the walk ends and the controls found so far are still returned.
    for (auto& s : slide->Shapes().list())
      if (s->Visible() && !SlideView::FlashMovieOf(*s).empty()) controls[s->Id()] = s;
  } catch (const std::exception& e) {
    plx::Trace("SlideView: " + std::string(e.what()));
  }
  return controls;
}

QString MovieName(const std::string& movie) {
  return QString::fromStdString(std::filesystem::path(movie).filename().string());
}

}  // namespace

void PaintMovieFrames(QPainter& painter, ppt::Slide& slide, const QRectF& target) {
  const double w = slide.Owner().PageSetup().SlideWidth;
  // Written as a negation so that NaN is turned away along with zero and negative widths.
  if (!(w > 0)) return;
  const double scale = target.width() / w;
  for (const auto& [id, shape] : FlashControls(&slide)) {
    const QRectF box(target.left() + shape->Left() * scale, target.top() + shape->Top() * scale,
                     shape->Width() * scale, shape->Height() * scale);
    painter.save();
    // Keeps a control that reaches past the slide's edge from painting outside the target.
    painter.setClipRect(target);
    painter.fillRect(box, kFrameFill);
    painter.setPen(kFrameInk);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    // A fifth of the box height, held between 6 and 14 pixels: a height of 50 gives 10, 20 gives 6
    // and 200 gives 14.
    font.setPixelSize(std::clamp(static_cast<int>(box.height() / 5), 6, 14));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter | Qt::TextWordWrap,
                     MovieName(SlideView::MovieFileOf(*shape)));
    painter.restore();
  }
}

namespace {

// A frame over a control: the movie's name on a plain panel, and over it the
// movie playing when it can.
QWidget* MakeMovieFrame(const std::string& movie, QWidget* parent) {
  auto* frame = new QWidget(parent);
  frame->setObjectName("FlashMovie");
  auto* stack = new QStackedLayout(frame);
  // StackAll keeps both widgets visible with the current one on top, so the name still lies behind
  // the movie.
  stack->setStackingMode(QStackedLayout::StackAll);
  stack->setContentsMargins(0, 0, 0, 0);
  auto* name = new QLabel(MovieName(movie), frame);
  name->setObjectName("FlashMovieName");
  name->setAlignment(Qt::AlignCenter);
  name->setWordWrap(true);
  name->setFrameShape(QFrame::Box);
  name->setStyleSheet(
      QString("background: %1; color: %2;").arg(kFrameFill.name(), kFrameInk.name()));
  name->setToolTip(QString::fromStdString(movie));
  stack->addWidget(name);
  if (plx::FlashView::Available() && plx::OpenRegularFile(movie)) {
    auto* view = new plx::FlashView(frame);
    view->setObjectName("FlashMovieView");
    stack->addWidget(view);
    stack->setCurrentWidget(view);
    // The frame is the connection's context, so the handler goes with it and cannot run on deleted
    // children.
    QObject::connect(view, &plx::FlashView::Failed, frame, [view, stack, name](const QString& why) {
      plx::Trace("SlideView: the movie does not play: " + why.toStdString());
      view->hide();
      stack->setCurrentWidget(name);
    });
    // Loaded after connecting, so a failure reported during the call is still heard.
    view->Load(movie);
  }
  // Clicks reach the pane, so a control is selected like any shape.
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  return frame;
}

}  // namespace

// Brings the frames in line with the slide's controls. movies_ and moviePaths_ share the shape id
// as key and must change together. A frame whose movie is unchanged is kept and only moved, so a
// resize does not load the movie again.
void SlideView::PlaceMovies(ppt::Slide* slide) {
  const std::map<std::int64_t, ppt::ShapePtr> controls = FlashControls(slide);
  for (auto it = movies_.begin(); it != movies_.end();) {
    const auto c = controls.find(it->first);
    if (c == controls.end() || MovieFileOf(*c->second) != moviePaths_[it->first]) {
      // Deleting the widget also takes it out of this pane's children, so Qt does not delete it a
      // second time.
      delete it->second;
      moviePaths_.erase(it->first);
      it = movies_.erase(it);
    } else {
      ++it;
    }
  }
  const QRectF r = SlideRect();
  const double w =
      window_ && window_->Presentation() ? window_->Presentation()->PageSetup().SlideWidth : 0;
  const double scale = w > 0 ? r.width() / w : 0;
  for (auto& [id, shape] : controls) {
    if (!movies_.contains(id)) {
      moviePaths_[id] = MovieFileOf(*shape);
      movies_[id] = MakeMovieFrame(moviePaths_[id], this);
    }
    QWidget* frame = movies_[id];
    // Set for kept frames as well as new ones, since the slide's place and scale may have changed.
    frame->setGeometry(QRectF(r.left() + shape->Left() * scale, r.top() + shape->Top() * scale,
                              shape->Width() * scale, shape->Height() * scale)
                           .toRect());
    frame->show();
  }
}

QRectF SlideView::SlideRect() const {
  // The size used while there is no presentation to ask.
  double w = 720, h = 540;
  if (window_) {
    if (auto p = window_->Presentation()) {
      w = p->PageSetup().SlideWidth;
      h = p->PageSetup().SlideHeight;
    }
  }
  if (w <= 0 || h <= 0) return {};
  const double margin = 12;
  // The smaller ratio lets the whole slide fit. A 720 by 540 slide in a 1000 by 564 pane has
  // ratios of about 1.36 and 1, so it is drawn at scale 1 with its corner at (140, 12).
  const double scale = std::min((width() - 2 * margin) / w, (height() - 2 * margin) / h);
  // A pane no larger than its two margins, 24 pixels, has no room; callers get an empty rectangle.
  if (!(scale > 0)) return {};
  const QSizeF drawn(w * scale, h * scale);
  return QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

QPointF SlideView::ToSlide(QPoint pixel) const {
  // The reverse of the drawing scale: with the slide at (140, 12) and scale 1, pixel (500, 282) is
  // slide point (360, 270). Without a window or a drawn slide the result is (0, 0).
  const QRectF r = SlideRect();
  if (!window_ || r.isEmpty()) return {};
  const double w = window_->Presentation()->PageSetup().SlideWidth;
  const double scale = r.width() / w;
  return QPointF((pixel.x() - r.left()) / scale, (pixel.y() - r.top()) / scale);
}

ppt::ShapePtr SlideView::ShapeAt(ppt::Slide& slide, QPointF point) {
  ppt::Shapes& shapes = slide.Shapes();
  // Walks from the last shape to the first, so where shapes overlap the one with the higher index
  // is hit.
  for (int i = shapes.Count(); i >= 1; --i) {
    ppt::ShapePtr s = shapes.Item(i);
    if (!s->Visible()) continue;
    // The point turned back by the shape's rotation about its centre.
    const QPointF centre(s->Left() + s->Width() / 2, s->Top() + s->Height() / 2);
    // QTransform applies these steps to a point in reverse order: centre to origin, turn, move
    // back. For a shape centred on (100, 100) and rotated by 90, the point (100, 150) maps to
    // (150, 100), which can be tested against the unrotated box.
    QTransform back;
    back.translate(centre.x(), centre.y());
    back.rotate(-s->Rotation());
    back.translate(-centre.x(), -centre.y());
    const QPointF p = back.map(point);
    // Lines and thin shapes get a few points of slack.
    const QRectF box =
        QRectF(s->Left(), s->Top(), s->Width(), s->Height()).normalized().adjusted(-3, -3, 3, 3);
    // The slack is in slide units, not pixels: a horizontal line of zero height becomes a band 6
    // high.
    if (box.contains(p)) return s;
  }
  return nullptr;
}

void SlideView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  const QRectF r = SlideRect();
  if (!picture_.isNull()) painter.drawImage(r, picture_);
  // Everything below needs the slide's place and the presentation's width.
  if (!window_ || r.isEmpty()) return;
  if (!hiddenNote_.empty()) {
    // A hidden slide says so in its top left corner.
    const QString text = tr("Hidden slide");
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    const QRect box = painter.fontMetrics().boundingRect(text).adjusted(-6, -3, 6, 3);
    // A font's bounding rectangle starts at the baseline, not at (0, 0), so its own corner is
    // subtracted before the label moves 8 pixels into the slide.
    const QRect at = box.translated(r.topLeft().toPoint() - box.topLeft() + QPoint(8, 8));
    painter.fillRect(at, QColor(90, 90, 90, 210));
    painter.setPen(Qt::white);
    painter.drawText(at, Qt::AlignCenter, text);
  }
  const double scale = r.width() / window_->Presentation()->PageSetup().SlideWidth;
  try {
    // Read anew at each paint, so a changed selection needs only update(), not Reload. If reading
    // it throws, the outlines end there and the picture stays.
    if (window_->Selection().Type() != ppt::ppSelectionShapes) return;
    ppt::ShapeRange range = window_->Selection().ShapeRange();
    const ppt::SlidePtr inView = window_->View().Slide();
    painter.setPen(QPen(QColor(0, 120, 215), 2, Qt::DashLine));
    for (int i = 1; i <= range.Count(); ++i) {
      ppt::ShapePtr s = range.Item(i);
      // Only the slide in view shows its selected shapes.
      if (s->Parent() != inView.get()) continue;
      painter.save();
      // The origin moves to the shape's centre before the turn, and the rectangle is drawn around
      // it, so the outline rotates about the same point ShapeAt uses.
      painter.translate(r.left() + (s->Left() + s->Width() / 2) * scale,
                        r.top() + (s->Top() + s->Height() / 2) * scale);
      painter.rotate(s->Rotation());
      painter.drawRect(QRectF(-s->Width() * scale / 2, -s->Height() * scale / 2, s->Width() * scale,
                              s->Height() * scale));
      painter.restore();
    }
  } catch (const std::exception&) {
  }
}

void SlideView::mousePressEvent(QMouseEvent* event) {
  if (!window_ || event->button() != Qt::LeftButton) return;
  try {
    ppt::SlidePtr slide = window_->View().Slide();
    ppt::ShapePtr hit = ShapeAt(*slide, ToSlide(event->pos()));
    const bool add = event->modifiers() & Qt::ShiftModifier;
    if (hit) {
      // A plain click passes true and a Shift click passes false, to add to the selection.
      window_->Selection().SelectShapes({hit}, !add);
    } else if (!add) {
      // A plain click beside the shapes selects the slide itself; with Shift the selection is left
      // alone.
      window_->Selection().SelectSlides({slide});
    }
  } catch (const std::exception& e) {
    plx::Trace("SlideView: " + std::string(e.what()));
  }
  update();
  // Sent after every left click handled here, even when the selection stayed the same or an error
  // was traced, so listeners should read the selection again.
  emit SelectionChanged();
}

// The picture is rendered for the pane's exact size and the frames are placed in pixels, so both
// must be redone.
void SlideView::resizeEvent(QResizeEvent*) { Reload(); }

}  // namespace desktop
