/*
 * Shows the narration's wave with its markers and turns mouse, keys, buttons and menus into calls
 * on the models view_, strip_ and playback_ and on the core's commands. A widget passes its event
 * to the window, the window asks a model, and the answer decides the redraw: Refresh_Wave_View for
 * the wave and what surrounds it, RefreshDrawMarkers for the strip alone. RenderWaveImage makes
 * one picture per channel, which its wave view keeps and paints the moving marks over. Commands
 * run through RunCommand, which redraws when they answer true. Actions and labels are found by
 * object name, so those names tie the parts together.
 */
#include "audio/editor/qt/editor_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "PlayDll/client/play_client.h"
#include "audio/editor/core/audio_insert.h"
#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/effects.h"
#include "audio/editor/core/project.h"
#include "audio/editor/core/session.h"
#include "audio/editor/qt/dialogs.h"
#include "audio/store/block_store.h"
#include "audio/store/wave_document.h"
#include "platform/base/trace.h"
#include "platform/ui/prompter.h"

namespace audio::editor {
namespace {

const QColor kWaveBack(255, 255, 255);
const QColor kStripBack(235, 233, 237);
const QColor kRulerText(0, 0, 192);
const QColor kGrid(192, 192, 192);
const QColor kSample(0, 0, 100);
const QColor kSampleSelected(0, 0, 255);
const QColor kBand(64, 64, 0);
const QColor kPlayMark(255, 0, 255);
const QColor kMouseLine(224, 224, 224);
const QColor kSlideBand(51, 94, 168);
const QColor kBoundary(255, 0, 0);
const QColor kClick(80, 80, 255);
const QColor kAuto(0, 128, 0);
const QColor kLight(224, 224, 224);
const QColor kShadow(128, 128, 128);
const QColor kLabelText(0, 0, 192);

constexpr int kRulerHeight = 14;
constexpr int kStripHeight = 30;
constexpr int kBottomHeight = 21;

// Kind 0 is a slide boundary, 1 a click, and other values take the auto colour. The wave's lines
// and the strip's glyphs both use it, so a marker has one colour in both places.
QColor MarkColour(int kind) { return kind == 0 ? kBoundary : kind == 1 ? kClick : kAuto; }

QFont SmallFont() {
  QFont f = QApplication::font();
  f.setPointSizeF(8.25);
  return f;
}

// A 16 x 16 toolbar picture drawn in code.
QIcon DrawnIcon(const QString& key) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 30, 30), 1));
  p.setBrush(QColor(40, 90, 170));
  // Three keys share the triangle; PlaySlid adds a red bar at its left edge.
  if (key == "PlayNew" || key == "PlaySlid" || key == "Continue") {
    QPolygon tri;
    tri << QPoint(4, 2) << QPoint(13, 8) << QPoint(4, 14);
    p.drawPolygon(tri);
    if (key == "PlaySlid") p.fillRect(1, 2, 2, 12, QColor(200, 0, 0));
  } else if (key == "Pause") {
    p.drawRect(3, 2, 3, 12);
    p.drawRect(10, 2, 3, 12);
  } else if (key == "Stop") {
    p.drawRect(3, 3, 10, 10);
  } else if (key == "Record") {
    p.setBrush(QColor(210, 0, 0));
    p.drawEllipse(3, 3, 10, 10);
  } else if (key == "Loop") {
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree: the arc starts at 30 degrees and runs for 300,
    // which leaves a gap of 60.
    p.drawArc(2, 3, 12, 10, 30 * 16, 300 * 16);
  } else {
    p.setBrush(Qt::NoBrush);
    QFont f = p.font();
    f.setPixelSize(9);
    f.setBold(true);
    p.setFont(f);
    // Built on the first call and kept. A key that is not in the table is drawn as its own first
    // letter.
    static const std::map<QString, QString> letters = {
        {"Open", "O"},   {"Save", "S"},   {"Undo", "U"},     {"Cut", "X"},     {"Copy", "C"},
        {"Paste", "P"},  {"Delete", "D"}, {"ZoomIn", "+"},  {"ZoomOut", "-"}, {"ZoomSel", "[]"},
        {"ZoomSlid", "S"}, {"ZoomAll", "A"}};
    auto it = letters.find(key);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, it == letters.end() ? key.left(1) : it->second);
  }
  return QIcon(pm);
}

}  // namespace

// ---- Drawing ------------------------------------------------------------------------

QImage RenderWaveImage(WaveViewModel& view, WaveSummary& summary, int channel, QSize size) {
  // At least 1 x 1, because a QImage without width or height is null and cannot be painted on. w
  // and h below keep the size asked for, so such a view returns blank.
  QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  img.fill(kWaveBack);
  audio::FileMemoClass& doc = view.Document();
  const int w = size.width(), h = size.height();
  if (doc.WavWaveINos() < 1 || w < 1 || h < 1) return img;
  QPainter p(&img);
  const double mid = view.WaveMidY;
  p.setPen(kGrid);
  // Grid lines at the middle and halfway to each edge: with WaveMidY at 100 they lie at 100, 50
  // and 150.
  for (double y : {mid, 0.5 * mid, 1.5 * mid}) p.drawLine(QLineF(0, y, view.ViewPixelWidth, y));
  // The selection band.
  const std::int32_t selS = view.SelStartPos(), selE = view.SelEndPos();
  const std::int32_t vs = view.ViewStartPos(), ve = view.ViewEnd();
  // A start of 0 means no selection. Otherwise the band is left out when both ends lie outside the
  // view, unless the selection spans it: in a view of 1000 to 2000, 500 to 800 draws nothing while
  // 500 to 2500 draws a band.
  if (selS != 0 && !((selS < vs || selS > ve) && (selE < vs || selE > ve) && !(selS <= vs && selE >= ve))) {
    // Cut to the view: 1500 to 2500 in a view of 1000 to 2000 fills 1500 to 2000.
    const double a = std::max(selS, vs), b = std::min(selE, ve);
    p.fillRect(QRectF(QPointF(view.XOf(a), 0), QPointF(view.XOf(b), h)), kBand);
  }
  // The waveform: each column from its smallest to its largest sample.
  const std::vector<ColumnPeak> peaks =
      summary.Columns(doc, channel, vs, view.ViewLength(), view.PixelPerSample, w);
  // The columns are sorted into two lists so that each colour is drawn in one call with one pen.
  std::vector<QLine> plain, selected;
  plain.reserve(peaks.size());
  const double scale = view.AmpScale;
  for (int x = 0; x < static_cast<int>(peaks.size()); ++x) {
    const ColumnPeak& c = peaks[static_cast<std::size_t>(x)];
    // A column without samples draws nothing, so it is not mistaken for silence, which draws at
    // the middle.
    if (!c.any) continue;
    // Pixels count downwards, so the largest sample gives the smaller y: with mid 100 and scale
    // 0.002, hi 10000 gives 80 and lo -5000 gives 110.
    const int y1 = static_cast<int>(std::lround(mid - c.hi * scale));
    const int y2 = static_cast<int>(std::lround(mid - c.lo * scale));
    // The sample position under column x: at 0.1 pixels per sample, column 5 stands 50 samples
    // after the view's start.
    const double pos = vs + x / view.PixelPerSample;
    // Half a sample of tolerance keeps a column that falls on either end of the selection inside
    // it despite rounding in the division.
    const bool inSel = selS != 0 && pos >= selS - 0.5 && pos <= selE + 0.5;
    (inSel ? selected : plain).push_back(QLine(x, y1, x, y2));
  }
  p.setPen(kSample);
  p.drawLines(plain.data(), static_cast<int>(plain.size()));
  p.setPen(kSampleSelected);
  p.drawLines(selected.data(), static_cast<int>(selected.size()));
  // The lines of the slide boundaries and markers.
  auto line = [&](std::int32_t pos, const QColor& colour) {
    const int x = view.PixelOf(pos);
    if (x < 0 || x > w) return;
    p.setPen(colour);
    p.drawLine(x, 0, x, h);
  };
  // The last entry gets its line too, although UpdateSlideList does not list it as a slide.
  for (std::int32_t i = 1; i <= view.SlideEntryCount(); ++i) line(view.StartPos(i), kBoundary);
  // Boundaries are drawn from the slide entries above, so only clicks and autos are taken from the
  // marker table. These lines come last and so lie over the waveform.
  for (const audio::MarkerRec& m : view.State().MarkerTable)
    if (m.Kind == 1 || m.Kind == 2) line(m.Position, MarkColour(m.Kind));
  return img;
}

// ---- WaveView -------------------------------------------------------------------------

WaveView::WaveView(WaveEditorWindow& window, int channel) : window_(&window), channel_(channel) {
  setObjectName(QString("waveView%1").arg(channel));
  setCursor(Qt::CrossCursor);
  // Moves are wanted without a button held as well, for the mouse line and the pointer shape near
  // a selection edge.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  // Qt does not clear the background for this widget any more, so paintEvent must cover the whole
  // area itself, which its first fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumHeight(20);
}

// A new picture drops the drag band, whose pixels belonged to the old one. A right end below the
// left end means no band.
void WaveView::SetImage(QImage image) {
  clean_ = std::move(image);
  bandLeft_ = 0;
  bandRight_ = -1;
  update();
}

void WaveView::SetBand(int left, int right) {
  bandLeft_ = left;
  bandRight_ = right;
  update();
}

void WaveView::SetCursorMark(int x, bool dark) {
  // The setters of the marks return early when nothing changed, so frequent timer ticks and mouse
  // moves cost no needless repaint.
  if (x == cursorX_ && dark == cursorDark_) return;
  cursorX_ = x;
  cursorDark_ = dark;
  update();
}

void WaveView::SetPlayMark(int x) {
  if (x == playX_) return;
  playX_ = x;
  update();
}

void WaveView::SetMouseLine(int x) {
  if (x == mouseX_) return;
  mouseX_ = x;
  update();
}

// Paints the kept picture first and the marks over it: band, mouse line, cursor, play mark, each
// hiding the ones before. clean_ itself is not changed, so moving a mark never reads the samples
// again. A negative x hides a mark.
void WaveView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kWaveBack);
  p.drawImage(0, 0, clean_);
  if (bandRight_ > bandLeft_ && !clean_.isNull()) {
    // The band is the picture's own pixels inverted. Its right end is not included: 10 to 25
    // inverts 15 columns.
    QImage band = clean_.copy(bandLeft_, 0, bandRight_ - bandLeft_, clean_.height());
    band.invertPixels();
    p.drawImage(bandLeft_, 0, band);
  }
  if (mouseX_ >= 0) {
    p.setPen(kMouseLine);
    p.drawLine(mouseX_, 0, mouseX_, height());
  }
  if (cursorX_ >= 0) {
    p.setPen(cursorDark_ ? QColor(0, 0, 0) : QColor(255, 255, 255));
    p.drawLine(cursorX_, 0, cursorX_, height());
  }
  if (playX_ >= 0) {
    p.setPen(kPlayMark);
    p.drawLine(playX_, 0, playX_, height());
  }
}

void WaveView::resizeEvent(QResizeEvent*) {
  // The first view refreshes even while hidden, the second only when it shows. Either way both
  // channels are redrawn, since they share one view model.
  if (channel_ == 1 || isVisible()) window_->Refresh_Wave_View();
}

// Both channels pass only x on, because they show the same stretch of time.
void WaveView::mousePressEvent(QMouseEvent* e) { window_->WaveMouseDown(e->position().x()); }
void WaveView::mouseMoveEvent(QMouseEvent* e) { window_->WaveMouseMove(e->position().x()); }
void WaveView::mouseReleaseEvent(QMouseEvent* e) { window_->WaveMouseUp(e->position().x()); }

namespace {

// The space bar on a wave view or the strip: pause or continue, else play.
bool SpaceToPlay(WaveEditorWindow& window, QKeyEvent* e) {
  // Space with a modifier is left to the widget's normal key handling.
  if (e->key() != Qt::Key_Space || e->modifiers() != Qt::NoModifier) return false;
  window.WaveKeySpace();
  return true;
}

}  // namespace

void WaveView::keyPressEvent(QKeyEvent* e) {
  if (!SpaceToPlay(*window_, e)) QWidget::keyPressEvent(e);
}

void WaveView::keyReleaseEvent(QKeyEvent* e) {
  // A held key sends repeated releases; skipping them makes one press zoom only once.
  if (e->isAutoRepeat()) return;
  plx::Trace("Wav_Pic_KeyUp:", static_cast<int>(e->modifiers()), "-", e->key());
  // True for Shift alone. Ctrl held with it, or the keypad bit, makes it false.
  const bool shiftOnly = (e->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
                         !(e->modifiers() & Qt::KeypadModifier);
  int digit = 0;
  switch (e->key()) {
    // With Shift held, a key can arrive as its shifted sign, such as Key_Exclam for Shift+1 on a
    // US keyboard, so both forms count as the digit.
    case Qt::Key_1: case Qt::Key_Exclam: digit = 1; break;
    case Qt::Key_2: case Qt::Key_At: digit = 2; break;
    case Qt::Key_3: case Qt::Key_NumberSign: digit = 3; break;
    case Qt::Key_4: case Qt::Key_Dollar: digit = 4; break;
    case Qt::Key_5: case Qt::Key_Percent: digit = 5; break;
    default: break;
  }
  if (digit) window_->WaveKeyUp(shiftOnly, digit);
}

// ---- RulerView --------------------------------------------------------------------------

RulerView::RulerView(WaveEditorWindow& window) : window_(&window) {
  setObjectName("ruler");
  setFixedHeight(kRulerHeight);
}

void RulerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kStripBack);
  p.setPen(kRulerText);
  p.setFont(SmallFont());
  WaveViewModel& v = window_->View();
  if (v.N() < 1) return;
  // The ticks are laid out for the wave view's width and not the ruler's own, so that they stand
  // above the samples they name.
  const int w = window_->Wave(1)->width();
  const std::vector<RulerTick> ticks = v.Ruler(w);
  for (const RulerTick& t : ticks) {
    // A tick may carry only a text; the line is drawn just where the model asks for one.
    if (t.line) p.drawLine(QLineF(t.x, 0, t.x, height()));
    p.drawText(QPointF(t.x + 3, height() - 3), QString::fromStdString(t.text));
  }
}

// ---- MarkerStripView ------------------------------------------------------------------------

MarkerStripView::MarkerStripView(WaveEditorWindow& window) : window_(&window) {
  setObjectName("markerStrip");
  setFixedHeight(kStripHeight);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

void MarkerStripView::SetPicture(StripPicture picture) {
  picture_ = std::move(picture);
  update();
}

void MarkerStripView::SetHighlightDark(bool dark) {
  highlightYellow_ = !dark;
  update();
}

void MarkerStripView::SetPicked(int x, int width) {
  pickedX_ = x;
  pickedWidth_ = width;
  update();
}

// Draws from the back to the front: the current slide's band, the glyphs, the blinking highlight,
// then the dotted frame of a dragged marker. The positions come ready from strip_ by way of
// SetPicture.
void MarkerStripView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kStripBack);
  p.setFont(SmallFont());
  // A QRect made from two corners includes both, so equal ends still give a band one pixel wide.
  if (picture_.bandRight >= picture_.bandLeft)
    p.fillRect(QRect(QPoint(picture_.bandLeft, 0), QPoint(picture_.bandRight, height())), kSlideBand);
  for (const Glyph& g : picture_.glyphs) {
    const int x = g.x;
    const QColor face = MarkColour(g.kind);
    const QColor text = g.onCurrent ? kLight : kLabelText;
    if (g.kind == 0) {
      // A boundary at x 100 fills columns 98 to 103. Light lines at the left and top and grey ones
      // at the right and bottom make it look raised.
      p.fillRect(QRect(QPoint(x - 2, 2), QPoint(x + 3, 27)), face);
      p.setPen(kLight);
      p.drawLine(x - 2, 2, x - 2, 28);
      p.drawLine(x - 2, 2, x + 4, 2);
      p.setPen(kShadow);
      p.drawLine(x + 3, 3, x + 3, 27);
      p.drawLine(x - 1, 27, x + 4, 27);
      if (!g.label.empty()) {
        p.setPen(text);
        p.drawText(QPointF(x + 5, 11), QString::fromStdString(g.label));
      }
    } else {
      // Clicks and autos are narrower and start lower, at y 9, which leaves the boundary's label
      // room above them.
      p.fillRect(QRect(QPoint(x - 1, 9), QPoint(x + 2, 29)), face);
      p.setPen(kLight);
      p.drawLine(x - 1, 9, x - 1, 30);
      p.drawLine(x - 1, 9, x + 3, 9);
      p.setPen(kShadow);
      p.drawLine(x + 2, 10, x + 2, 29);
      p.drawLine(x, 29, x + 3, 29);
      p.setPen(text);
      p.drawText(QPointF(x + 4, 22), QString::fromStdString(g.label));
    }
  }
  if (picture_.highlightX >= 0) {
    p.setPen(highlightYellow_ ? QColor(255, 255, 0) : QColor(0, 0, 0));
    p.setBrush(Qt::NoBrush);
    // drawRect with a thin pen covers one pixel more than the size given, so 4 - 1 by 21 - 1
    // frames 4 by 21 pixels. The two frames below subtract 1 for the same reason.
    p.drawRect(picture_.highlightX, 9, 4 - 1, 21 - 1);
  }
  if (pickedX_ >= 0) {
    p.setPen(QPen(QColor(0, 0, 0), 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    // The width also tells the kind: StripMouseDown and StripMouseMove pass 7 for a boundary and 5
    // for other markers. A change of these widths must be made in all three places.
    const bool boundary = pickedWidth_ == 7;
    p.drawRect(pickedX_, boundary ? 2 : 9, pickedWidth_ - 1, (boundary ? 26 : 21) - 1);
  }
}

// The strip's picture is worked out for its width, so a new width needs a new picture; the wave
// itself is redrawn by the wave view's own resize.
void MarkerStripView::resizeEvent(QResizeEvent*) { window_->RefreshDrawMarkers(); }

void MarkerStripView::mousePressEvent(QMouseEvent* e) {
  window_->StripMouseDown(e->position().x(), e->position().y(), e->button(),
                          e->modifiers() & Qt::ShiftModifier, e->globalPosition().toPoint());
}

void MarkerStripView::mouseMoveEvent(QMouseEvent* e) {
  window_->StripMouseMove(e->position().x(), e->position().y(), e->modifiers() & Qt::ShiftModifier);
}

void MarkerStripView::mouseReleaseEvent(QMouseEvent* e) { window_->StripMouseUp(e->position().x()); }

void MarkerStripView::keyPressEvent(QKeyEvent* e) {
  if (!SpaceToPlay(*window_, e)) QWidget::keyPressEvent(e);
}

// ---- ProgressPanel ---------------------------------------------------------------------------

ProgressPanel::ProgressPanel(QWidget* parent) : QWidget(parent) {
  setObjectName("progressPanel");
  setFixedSize(260, 46);
  setAutoFillBackground(true);
  hide();
}

void ProgressPanel::SetVisible(bool visible) {
  // Placed before it shows, so that it does not appear at an old position first.
  if (visible && place) place();
  setVisible(visible);
  if (visible) {
    raise();
    // repaint draws at once. update would wait for the event loop, which a long command on this
    // thread holds up.
    repaint();
  }
}

void ProgressPanel::SetCurrentProgress(float value) {
  value_ = value;
  if (isVisible()) repaint();
}

void ProgressPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.drawText(QPoint(8, 16), tr("Current Progress:"));
  const QRect bar(8, 22, width() - 16, 16);
  p.fillRect(bar, Qt::white);
  p.setFont(font());
  // Exactly 0 shows the waiting text in place of a bar. Otherwise value_ is a fraction of the
  // bar's width: the bar is 260 - 16 = 244 pixels wide, so 0.25 fills 61.
  if (value_ != 0) {
    // The colour keeps red in its lowest byte, then green, then blue: 0xFF0000 is drawn as blue.
    const QColor c(colour_ & 0xFF, (colour_ >> 8) & 0xFF, (colour_ >> 16) & 0xFF);
    p.fillRect(QRect(bar.left(), bar.top(), static_cast<int>(std::lround(value_ * bar.width())), bar.height()), c);
  } else {
    p.drawText(bar.adjusted(2, 0, 0, 0), Qt::AlignVCenter, tr("Processing... Please wait..."));
  }
}

// ---- The window ---------------------------------------------------------------------------------

// ---- ForwardingProgress --------------------------------------------------------------------

audio::ProgressShower& Shown(audio::ProgressShower* target, audio::SilentProgress& kept) {
  // Without a target the silent kept_ takes the calls, so the core can report progress before the
  // window exists and after it has gone.
  return target ? *target : kept;
}
void ForwardingProgress::SetVisible(bool visible) { Shown(target_, kept_).SetVisible(visible); }
// The const getters choose for themselves, because Shown needs a kept_ that may be changed.
bool ForwardingProgress::IsVisible() const { return target_ ? target_->IsVisible() : kept_.IsVisible(); }
void ForwardingProgress::SetBarColor(std::uint32_t colour) { Shown(target_, kept_).SetBarColor(colour); }
std::uint32_t ForwardingProgress::BarColor() const { return target_ ? target_->BarColor() : kept_.BarColor(); }
void ForwardingProgress::SetCurrentProgress(float value) { Shown(target_, kept_).SetCurrentProgress(value); }
float ForwardingProgress::CurrentProgress() const {
  return target_ ? target_->CurrentProgress() : kept_.CurrentProgress();
}

// Builds the widgets from top to bottom, then the menus, commands and timers. The window keeps
// pointers into the session, to its document and prompter, so the session must outlive it.
WaveEditorWindow::WaveEditorWindow(EditorSession& session, QWidget* parent)
    : QMainWindow(parent),
      session_(&session),
      doc_(&session.Document()),
      prompter_(&session.Prompter()),
      view_(session),
      strip_(view_),
      playback_(view_, session.Prompter()) {
  audio::FileMemoClass& doc = *doc_;
  setObjectName("editorWindow");
  setWindowTitle(tr(std::string(audio::kEditorTitle).c_str()));
  setMinimumSize(400, 300);
  resize(800, 500);

  auto* central = new QWidget(this);
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* top = new QFrame(central);
  top->setObjectName("toolbarRow");
  top->setFixedHeight(37);
  BuildToolbars(top);
  column->addWidget(top);
  ruler_ = new RulerView(*this);
  column->addWidget(ruler_);
  strip_view_ = new MarkerStripView(*this);
  column->addWidget(strip_view_);
  wave_[0] = new WaveView(*this, 1);
  wave_[1] = new WaveView(*this, 2);
  column->addWidget(wave_[0], 1);
  column->addWidget(wave_[1], 1);
  // Hidden until Refresh_Wave_View finds a document with two channels.
  wave_[1]->hide();
  scroll_ = new QScrollBar(Qt::Horizontal, central);
  scroll_->setObjectName("scrollBar");
  scroll_->setRange(0, kScrollMaximum);
  scroll_->setSingleStep(kScrollSmallChange);
  scroll_->setFixedHeight(14);
  column->addWidget(scroll_);
  auto* bottom = new QFrame(central);
  bottom->setObjectName("timeBar");
  bottom->setFixedHeight(kBottomHeight);
  BuildBottomBar(bottom);
  column->addWidget(bottom);
  setCentralWidget(central);
  progress_ = new ProgressPanel(central);
  progress_->place = [this] { PlaceProgressPanel(); };
  // The list and the scroll bar take the focus and handle keys themselves; the filter lets the
  // window see the space bar first.
  slideList_->installEventFilter(this);
  scroll_->installEventFilter(this);
  BuildMenus();
  // Buttons and menu items look up core_ when they are triggered, so it may be filled after they
  // are built. Their key strings must match the ones bound here.
  BindCoreCommands();

  connect(scroll_, &QScrollBar::valueChanged, this, [this](int value) {
    // RefreshScrollScale sets the bar from the view, which also emits valueChanged. Without this
    // check that would set the view from the bar and start another redraw.
    if (scrollBeingSet_) return;
    view_.FromScroll(value);
    Refresh_Wave_View();
  });

  blinkCursorTimer_.setInterval(300);
  connect(&blinkCursorTimer_, &QTimer::timeout, this, [this] {
    cursorBlink_ = !cursorBlink_;
    // Only the colour changes here; a cursor hidden at a negative x stays hidden.
    for (WaveView* w : wave_) w->SetCursorMark(w->CursorMarkX(), !cursorBlink_);
  });
  blinkMarkerTimer_.setInterval(479);
  connect(&blinkMarkerTimer_, &QTimer::timeout, this, [this] {
    if (strip_view_->Picture().highlightX < 0) return;
    markerBlink_ = !markerBlink_;
    strip_view_->SetHighlightDark(!markerBlink_);
  });
  // Fires once, 70 ms after a press for which view_ asked for the wait; WaveMouseUp stops it if
  // the button is let go sooner.
  mouseMoveWaitTimer_.setInterval(70);
  mouseMoveWaitTimer_.setSingleShot(true);
  connect(&mouseMoveWaitTimer_, &QTimer::timeout, this, [this] { view_.SettleDone(); });
  // Ticks 25 times a second while ApplyPlayButtons keeps it running. Poll comes first, because the
  // buttons and the play mark show the state it leaves.
  playPosTimer_.setInterval(40);
  connect(&playPosTimer_, &QTimer::timeout, this, [this] {
    playback_.Poll();
    ApplyPlayButtons();
    PlayCursorPositioning();
  });

  if (audio::EditorState* st = doc.Editor()) {
    // The document calls this whenever the undo step changes, so the menu item and the button
    // follow without a redraw. It captures the window, so the destructor must take it back.
    st->undoMenu = [this](const std::string& caption, bool enabled) {
      if (QAction* a = Action("undoAction")) {
        a->setText(QString::fromStdString(caption));
        a->setEnabled(enabled);
      }
      if (QAction* b = Action("undoButton")) b->setEnabled(enabled);
    };
  }
  Action("undoAction")->setEnabled(false);
  Action("undoButton")->setEnabled(false);
  ApplyPlayButtons();
}

WaveEditorWindow::~WaveEditorWindow() {
  // The document lives on after the window; a hook left in place would call into a destroyed
  // object.
  if (audio::EditorState* st = doc_->Editor()) st->undoMenu = nullptr;
}

QAction* WaveEditorWindow::MakeAction(const QString& name, const QString& text, const QKeySequence& key) {
  // The window is the parent, which both owns the action and lets Action find it by name.
  auto* a = new QAction(text, this);
  a->setObjectName(name);
  if (!key.isEmpty()) a->setShortcut(key);
  return a;
}

// Gives nullptr for a name that does not exist. Most callers use the answer unchecked, so a
// renamed or removed action must be changed at its callers too.
QAction* WaveEditorWindow::Action(const QString& name) const { return findChild<QAction*>(name); }
QLabel* WaveEditorWindow::Label(const QString& name) const { return findChild<QLabel*>(name); }

void WaveEditorWindow::BuildToolbars(QWidget* top) {
  auto* row = new QHBoxLayout(top);
  row->setContentsMargins(8, 4, 4, 4);
  row->setSpacing(8);
  struct Button {
    const char* name;
    const char* icon;  // the key of its drawn picture
    const char* tip;
    const char* command = nullptr;  // the core command's key in core_, if it runs one
  };
  auto toolbar = [&](const QString& name, const std::vector<Button>& buttons) {
    auto* bar = new QToolBar(top);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    for (const Button& b : buttons) {
      const QString tip = tr(b.tip);
      QAction* a = MakeAction(b.name, tip);
      a->setIcon(DrawnIcon(b.icon));
      a->setToolTip(tip);
      bar->addAction(a);
      if (b.command) {
        const QString command = b.command;
        // The key is captured, not the command: core_ is still empty while the toolbars are built.
        connect(a, &QAction::triggered, this, [this, command] { RunCommand(core_[command]); });
      }
    }
    row->addWidget(bar);
    return bar;
  };
  // Save has no core key; it is connected below to commands_, which is filled only after
  // construction.
  toolbar("fileToolbar", {{"openButton", "Open", QT_TR_NOOP("Insert audio file"), "open"},
                          {"saveButton", "Save", QT_TR_NOOP("Save")}});
  toolbar("editToolbar", {{"undoButton", "Undo", QT_TR_NOOP("Undo"), "undo"},
                          {"cutButton", "Cut", QT_TR_NOOP("Cut"), "cut"},
                          {"copyButton", "Copy", QT_TR_NOOP("Copy"), "copy"},
                          {"pasteButton", "Paste", QT_TR_NOOP("Paste"), "paste"},
                          {"deleteButton", "Delete", QT_TR_NOOP("Delete"), "delete"}});
  toolbar("playToolbar", {{"playButton", "PlayNew", QT_TR_NOOP("Play")},
                          {"playSlideButton", "PlaySlid", QT_TR_NOOP("Play Slide")},
                          {"pauseButton", "Pause", QT_TR_NOOP("Pause/Continue")},
                          {"stopButton", "Stop", QT_TR_NOOP("Stop")},
                          {"loopButton", "Loop", QT_TR_NOOP("Loop")},
                          {"recordButton", "Record", QT_TR_NOOP("Record")}});
  toolbar("viewToolbar",
          {{"zoomInButton", "ZoomIn", QT_TR_NOOP("Zoom In (Shift+1)")},
           {"zoomOutButton", "ZoomOut", QT_TR_NOOP("Zoom Out (Shift+2)")},
           {"zoomSelectionButton", "ZoomSel", QT_TR_NOOP("View Selection (Shift+3)")},
           {"zoomSlideButton", "ZoomSlid", QT_TR_NOOP("View Current Slide (Shift+4)")},
           {"zoomAllButton", "ZoomAll", QT_TR_NOOP("View All (Shift+5)")}});
  auto* slideLabel = new QLabel(tr("Slide:"), top);
  slideLabel->setObjectName("slideListCaption");
  row->addWidget(slideLabel);
  slideList_ = new QComboBox(top);
  slideList_->setObjectName("slideList");
  slideList_->setMinimumWidth(120);
  row->addWidget(slideList_, 1);
  // activated is sent only when the user picks an item, so setCurrentIndex in UpdateSlideList and
  // ChooseSlide does not come back here.
  connect(slideList_, &QComboBox::activated, this, [this](int index) { ChooseSlide(index); });

  Action("loopButton")->setCheckable(true);
  connect(Action("saveButton"), &QAction::triggered, this, [this] { RunCommand(commands_.save); });
  // The play buttons: the playback's command, then the buttons it leaves.
  const std::pair<const char*, void (PlaybackControl::*)()> plays[] = {
      {"playButton", &PlaybackControl::PlayNewClick},
      {"playSlideButton", &PlaybackControl::PlaySlideClick},
      {"pauseButton", &PlaybackControl::PauseClick},
      {"stopButton", &PlaybackControl::StopClick}};
  for (const auto& [name, click] : plays) {
    // click = click makes a copy, because a structured binding cannot be captured by name in
    // C++17.
    connect(Action(name), &QAction::triggered, this, [this, click = click] {
      (playback_.*click)();
      ApplyPlayButtons();
    });
  }
  // on is the state the click has already given the button; SetLoopONOFF then shows the state that
  // playback holds.
  connect(Action("loopButton"), &QAction::triggered, this, [this](bool on) {
    playback_.SetLoop(on);
    SetLoopONOFF();
  });
  connect(Action("recordButton"), &QAction::triggered, this,
          [this] { RunCommand(commands_.insertRecording); });
  const std::vector<std::pair<QString, int>> zooms = {{"zoomInButton", kZoomIn},
                                                      {"zoomOutButton", kZoomOut},
                                                      {"zoomAllButton", kZoomAll},
                                                      {"zoomSelectionButton", kZoomSelection},
                                                      {"zoomSlideButton", kZoomSlide}};
  for (const auto& [key, mode] : zooms)
    connect(Action(key), &QAction::triggered, this, [this, mode = mode] { ZoomCommand(mode); });
}

void WaveEditorWindow::BuildMenus() {
  QMenuBar* bar = menuBar();
  QMenu* file = bar->addMenu(tr("&File"));
  file->setObjectName("fileMenu");
  QAction* imp = MakeAction("importAction", tr("&Import"));
  QAction* save = MakeAction("saveAction", tr("&Save"), QKeySequence("Ctrl+S"));
  QAction* exitA = MakeAction("exitAction", tr("E&xit"));
  file->addAction(imp);
  file->addAction(save);
  file->addSeparator();
  file->addAction(exitA);
  connect(imp, &QAction::triggered, this, [this] { RunCommand(core_["open"]); });
  connect(save, &QAction::triggered, this, [this] { RunCommand(commands_.save); });
  // close goes through closeEvent, so leaving by the menu asks the same question as the window's
  // close box.
  connect(exitA, &QAction::triggered, this, [this] { close(); });

  QMenu* edit = bar->addMenu(tr("&Edit"));
  edit->setObjectName("editMenu");
  struct Item {
    const char* name;
    const char* text;
    const char* key;
    const char* command;  // the core command's key in core_
  };
  const Item editItems[] = {
      {"undoAction", QT_TR_NOOP("&Undo"), "Ctrl+Z", "undo"},
      {"clearUndoAction", QT_TR_NOOP("C&lear Undo Data..."), "", "clearUndo"},
      {nullptr, nullptr, nullptr, nullptr},
      {"cutAction", QT_TR_NOOP("Cu&t"), "Ctrl+X", "cut"},
      {"copyAction", QT_TR_NOOP("&Copy"), "Ctrl+C", "copy"},
      {"pasteAction", QT_TR_NOOP("&Paste"), "Ctrl+V", "paste"},
      {nullptr, nullptr, nullptr, nullptr},
      {"deleteAction", QT_TR_NOOP("&Delete"), "Shift+Del", "delete"},
  };
  for (const Item& it : editItems) {
    // An entry without a name stands for a separator.
    if (!it.name) {
      edit->addSeparator();
      continue;
    }
    // An empty key string gives an empty sequence, for which MakeAction sets no shortcut.
    QAction* a = MakeAction(it.name, tr(it.text), QKeySequence(it.key));
    edit->addAction(a);
    const QString command = it.command;
    connect(a, &QAction::triggered, this, [this, command] { RunCommand(core_[command]); });
  }
  QAction* all = MakeAction("selectAllAction", tr("&Select All"), QKeySequence("Ctrl+A"));
  edit->addAction(all);
  connect(all, &QAction::triggered, this, [this] {
    view_.SelectAll();
    Refresh_Wave_View();
  });

  QMenu* volume = bar->addMenu(tr("&Volume"));
  volume->setObjectName("volumeMenu");
  const Item volumeItems[] = {
      {"maximizeAction", QT_TR_NOOP("&Maximize"), "", "maximize"},
      {"changeVolumeAction", QT_TR_NOOP("&Change"), "", "changeVolume"},
      {"dynamicBalanceAction", QT_TR_NOOP("&Dynamic Balance"), "", "dynamicBalance"},
  };
  for (const Item& it : volumeItems) {
    QAction* a = MakeAction(it.name, tr(it.text));
    volume->addAction(a);
    const QString command = it.command;
    connect(a, &QAction::triggered, this, [this, command] { RunCommand(core_[command]); });
  }

  QMenu* viewMenu = bar->addMenu(tr("&View"));
  viewMenu->setObjectName("viewMenu");
  // The number goes into the action's name and into ZoomModeForMenuIndex, and WaveKeyUp triggers
  // the items by it. The separator takes 3, so the items after it keep their numbers only while it
  // stays.
  const std::pair<int, const char*> zoomItems[] = {
      {1, QT_TR_NOOP("&Zoom In")},   {2, QT_TR_NOOP("Zoom &Out")}, {3, nullptr},
      {4, QT_TR_NOOP("&Selection")}, {5, QT_TR_NOOP("Sli&de")},    {6, QT_TR_NOOP("&All")}};
  for (const auto& [index, text] : zoomItems) {
    if (!text) {
      viewMenu->addSeparator();
      continue;
    }
    QAction* a = MakeAction(QString("zoomAction%1").arg(index), tr(text));
    viewMenu->addAction(a);
    connect(a, &QAction::triggered, this,
            [this, index = index] { ZoomCommand(WaveViewModel::ZoomModeForMenuIndex(index)); });
  }
  viewMenu->addSeparator();
  for (int index : {1, 2}) {
    QAction* a = index == 1 ? MakeAction("nextMarkerAction", tr("&Next Marker"))
                            : MakeAction("previousMarkerAction", tr("&Previous Marker"));
    viewMenu->addAction(a);
    connect(a, &QAction::triggered, this, [this, index] {
      // Going to another marker changes the strip alone, so the wave is not drawn again.
      if (strip_.NextMarker(index)) RefreshDrawMarkers();
    });
  }

  QMenu* insert = bar->addMenu(tr("&Insert"));
  insert->setObjectName("insertMenu");
  QAction* silence = MakeAction("insertSilenceAction", tr("&Silence"), QKeySequence("Ctrl+L"));
  QAction* recording =
      MakeAction("insertRecordingAction", tr("&Recording"), QKeySequence("Ctrl+R"));
  insert->addAction(silence);
  insert->addAction(recording);
  connect(silence, &QAction::triggered, this, [this] { RunCommand(core_["insertSilence"]); });
  connect(recording, &QAction::triggered, this, [this] { RunCommand(commands_.insertRecording); });

  markerMenu_ = new QMenu(this);
  markerMenu_->setObjectName("markerMenu");
  QAction* del = MakeAction("deleteMarkerAction", tr("Delete"));
  markerMenu_->addAction(del);
  // The action says nothing about which marker is meant; strip_ has to know it from the press that
  // opened the menu.
  connect(del, &QAction::triggered, this, [this] {
    if (strip_.DeletePopupMarker()) Refresh_Wave_View();
  });
  addMarkerMenu_ = new QMenu(this);
  addMarkerMenu_->setObjectName("addMarkerMenu");
  // The same kind numbers as in the marker table: 1 for a click, 2 for an auto.
  for (int kind : {1, 2}) {
    QAction* a = kind == 1 ? MakeAction("addClickAction", tr("Add Click"))
                           : MakeAction("addAutoAction", tr("Add Auto"));
    addMarkerMenu_->addAction(a);
    connect(a, &QAction::triggered, this, [this, kind] {
      if (strip_.AddMarker(kind)) Refresh_Wave_View();
    });
  }
}

void WaveEditorWindow::BuildBottomBar(QWidget* bottom) {
  auto* row = new QHBoxLayout(bottom);
  row->setContentsMargins(8, 1, 4, 1);
  row->setSpacing(4);
  // A caption (translated) or a value field with its tip (the text a
  // placeholder until the first redraw). A value field is as wide as the
  // longest text it shows, in its font, so no value is cut off.
  auto label = [&](const char* name, const char* text, const char* tip, bool bordered,
                   const char* longest) {
    auto* l = new QLabel(bordered ? QString(text) : tr(text), bottom);
    l->setObjectName(name);
    if (*tip) l->setToolTip(tr(tip));
    l->setFont(SmallFont());
    if (bordered) {
      l->setFrameStyle(QFrame::Box | QFrame::Plain);
      // Read after the frame is set, because the frame's width counts in these margins.
      const QMargins m = l->contentsMargins();
      l->setFixedWidth(l->fontMetrics().horizontalAdvance(QString::fromLatin1(longest)) + m.left() +
                       m.right() + 2 * l->margin() + 4);
    }
    row->addWidget(l);
  };
  // The longest time text: ten hours or more, negative, with hundredths.
  const char* const time = "-00:00:00.00";
  label("slideCaption", QT_TR_NOOP("Slide:"), "", false, "");
  label("slideNumberLabel", "00/00", QT_TR_NOOP("This Slide Number"), true, "0000/0000");
  label("slideDurationLabel", "00:00:00.000", QT_TR_NOOP("This Slide Duration"), true, time);
  label("totalCaption", QT_TR_NOOP("Total:"), "", false, "");
  label("totalDurationLabel", "00:00:00.000", QT_TR_NOOP("Total Audio Duration"), true, time);
  label("selectionCaption", QT_TR_NOOP("Selection:"), "", false, "");
  label("selectFromLabel", "00:00:00.000", QT_TR_NOOP("Select From"), true, time);
  label("selectToLabel", "00:00:00.000", QT_TR_NOOP("Select To"), true, time);
  label("selectTotalLabel", "00:00:00.000", QT_TR_NOOP("Selected Total"), true, time);
  label("markerCaption", QT_TR_NOOP("Marker:"), "", false, "");
  label("markerKindLabel", "Click", "", true, "Click");
  label("markerTimeLabel", "00:00:00.000", "", true, time);
  label("playCaption", QT_TR_NOOP("Play:"), "", false, "");
  label("playPositionDisplay", "00", QT_TR_NOOP("Play Position"), true, time);
  row->addStretch(1);
}

// ---- Redraw -------------------------------------------------------------------------------------

void WaveEditorWindow::Refresh_Wave_View() {
  // Showing or hiding the second view can resize the first, and its resizeEvent calls this again.
  // The flag stops that inner call, and the outer one goes on with the size reached by then.
  if (refreshing_) return;
  refreshing_ = true;
  const bool stereo = doc_->WavFmtChannel() >= 2;
  // A child of a hidden window reports itself as not visible, so the comparison has a meaning only
  // once the window shows. Before that the wish is simply set each time.
  if (wave_[1]->isVisible() != stereo && isVisible()) wave_[1]->setVisible(stereo);
  if (!isVisible()) wave_[1]->setVisible(stereo);
  WaveView* first = wave_[0];
  // The model is fitted to the first view's size before any drawing, since the pictures, markers,
  // scroll bar and labels below all read from it. The second channel is drawn with the same range
  // and middle.
  view_.Normalise(first->width(), first->height());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  first->SetImage(RenderWaveImage(view_, summary_, 1, first->size()));
  if (stereo) wave_[1]->SetImage(RenderWaveImage(view_, summary_, 2, wave_[1]->size()));
  RefreshDrawMarkers();
  RefreshScrollScale();
  PositionCursorMark();
  UpdateLabels(false);
  for (WaveView* w : wave_) {
    // A negative x hides a mark. The old pixel positions mean nothing in the new view; the next
    // mouse move and the next tick of the play timer set them again.
    w->SetMouseLine(-20);
    w->SetPlayMark(-20);
  }
  QApplication::restoreOverrideCursor();
  refreshing_ = false;
}

void WaveEditorWindow::RefreshDrawScale() { ruler_->update(); }

void WaveEditorWindow::RefreshDrawMarkers() {
  StripPicture pic = strip_.Picture(strip_view_->width());
  if (pic.highlightX >= 0) {
    // start on a running timer begins its interval anew, so frequent redraws would hold up the
    // blinking without this check.
    if (!blinkMarkerTimer_.isActive()) blinkMarkerTimer_.start();
  } else {
    blinkMarkerTimer_.stop();
  }
  // With no markers and no kind to show, both fields keep the text they had.
  if (!pic.markerKind.empty() || strip_.MarkerCount() > 0) {
    Label("markerKindLabel")->setText(QString::fromStdString(pic.markerKind));
    Label("markerTimeLabel")->setText(QString::fromStdString(pic.markerTime));
  }
  strip_view_->SetPicture(std::move(pic));
  RefreshDrawScale();
  // The slide fields are set here as well as in UpdateLabels, because choosing a slide may redraw
  // only the strip.
  const TimeLabels l = view_.Labels(false);
  Label("slideNumberLabel")->setText(QString::fromStdString(l.slideNo));
  Label("slideDurationLabel")->setText(QString::fromStdString(l.slideDuration));
}

void WaveEditorWindow::RefreshScrollScale() {
  const ScrollState s = view_.RefreshScrollScale();
  scrollBeingSet_ = true;
  scroll_->setEnabled(s.enabled);
  scroll_->setPageStep(s.largeChange);
  scroll_->setValue(s.value);
  scrollBeingSet_ = false;
}

void WaveEditorWindow::PositionCursorMark() {
  const int x = view_.PixelOf(view_.CursorPos);
  // A CursorPos of 0 means no cursor. One outside the view is hidden and its timer stopped, so
  // nothing is repainted for a mark that cannot be seen.
  if (view_.CursorPos == 0 || x < 1 || x > view_.ViewPixelWidth) {
    for (WaveView* w : wave_) w->SetCursorMark(-20, true);
    blinkCursorTimer_.stop();
  } else {
    for (WaveView* w : wave_) w->SetCursorMark(x, true);
    if (!blinkCursorTimer_.isActive()) blinkCursorTimer_.start();
  }
}

void WaveEditorWindow::UpdateLabels(bool dragging) {
  const TimeLabels l = view_.Labels(dragging);
  Label("selectFromLabel")->setText(QString::fromStdString(l.selectFrom));
  Label("selectToLabel")->setText(QString::fromStdString(l.selectTo));
  Label("selectTotalLabel")->setText(QString::fromStdString(l.selectTotal));
  // During a drag only the selection changes, and this runs on every mouse move, so the other
  // fields are left alone.
  if (!dragging) {
    Label("totalDurationLabel")->setText(QString::fromStdString(l.total));
    Label("slideNumberLabel")->setText(QString::fromStdString(l.slideNo));
    Label("slideDurationLabel")->setText(QString::fromStdString(l.slideDuration));
  }
}

void WaveEditorWindow::UpdateSlideList() {
  slideListFilling_ = true;
  slideList_->clear();
  const std::int32_t entries = view_.SlideEntryCount();
  if (entries != 0) {
    // The last entry is not a slide of its own, so 5 entries list slides 1 to 4. Slides count from
    // 1 and SlideTable from 0, hence i - 1.
    for (std::int32_t i = 1; i <= entries - 1; ++i)
      slideList_->addItem(
          QString::number(i) + ". " +
          QString::fromStdString(view_.State().SlideTable[static_cast<std::size_t>(i - 1)].Title));
    // The list may have become shorter, so the current slide is brought into range before it is
    // used as an index.
    view_.KeepCurrentSlideWithin(entries - 1);
    slideList_->setCurrentIndex(view_.CurrentSlide - 1);
  }
  slideListFilling_ = false;
}

void WaveEditorWindow::ChooseSlide(int index) {
  if (slideListFilling_) return;
  // A slide chosen on the wave or the strip is brought into the list here. index counts from 0 and
  // view_ from 1, so item 2 is slide 3.
  if (slideList_->currentIndex() != index) slideList_->setCurrentIndex(index);
  // True means that the visible stretch must be drawn again, which also renews the strip;
  // otherwise the strip is enough.
  if (view_.ChooseSlide(index + 1)) {
    Refresh_Wave_View();
  } else {
    RefreshDrawMarkers();
  }
}

void WaveEditorWindow::PlayCursorPositioning() {
  const PlayMark m = playback_.Mark();
  for (WaveView* w : wave_) w->SetPlayMark(m.x);
  Label("playPositionDisplay")->setText(QString::fromStdString(m.label));
}

void WaveEditorWindow::SetLoopONOFF() { Action("loopButton")->setChecked(playback_.Loop()); }

// Brings the buttons and the poll timer into line with the playback's state, so it must follow
// each call that may change that state. The timer's own tick calls it too, and so the timer stops
// itself when play ends.
void WaveEditorWindow::ApplyPlayButtons() {
  const PlayButtons& b = playback_.Buttons();
  Action("playButton")->setEnabled(b.playNew);
  Action("playSlideButton")->setEnabled(b.playSlid);
  Action("recordButton")->setEnabled(b.record);
  Action("pauseButton")->setEnabled(b.pause);
  Action("pauseButton")->setIcon(DrawnIcon(b.pauseShowsContinue ? "Continue" : "Pause"));
  Action("stopButton")->setEnabled(b.stop);
  if (b.pollTimer && !playPosTimer_.isActive()) playPosTimer_.start();
  if (!b.pollTimer) playPosTimer_.stop();
}

// ---- Handlers ------------------------------------------------------------------------------------

void WaveEditorWindow::WaveMouseDown(double x) {
  if (view_.N() < 1) return;
  if (view_.Press(x)) mouseMoveWaitTimer_.start();
  PositionCursorMark();
  // A press can move into another slide. 0 means it did not; otherwise the number counts from 1
  // and the list from 0.
  if (std::int32_t slide = view_.TakeFollowedSlide()) ChooseSlide(slide - 1);
}

void WaveEditorWindow::WaveMouseMove(double x) {
  const WaveMove m = view_.Move(x);
  if (m.mouseLineX >= 0)
    for (WaveView* w : wave_) w->SetMouseLine(m.mouseLineX);
  for (WaveView* w : wave_) w->setCursor(m.nearEdge ? Qt::SizeHorCursor : Qt::CrossCursor);
  if (m.dragging) {
    // The band is laid over the kept picture, so a drag needs no new wave drawing until the button
    // is let go.
    for (WaveView* w : wave_) w->SetBand(m.bandLeft, m.bandRight);
    UpdateLabels(true);
  }
}

void WaveEditorWindow::WaveMouseUp(double x) {
  mouseMoveWaitTimer_.stop();
  // The redraw gives each shown view a new picture, and that removes the drag band.
  if (view_.Release(x)) Refresh_Wave_View();
}

void WaveEditorWindow::WaveKeySpace() {
  // Pause is enabled while there is something to pause or continue. Going through the actions
  // keeps the buttons' rules: trigger on a disabled action does nothing.
  if (Action("pauseButton")->isEnabled())
    Action("pauseButton")->trigger();
  else
    Action("playButton")->trigger();
}

void WaveEditorWindow::WaveKeyUp(bool shiftOnly, int digit) {
  // 0 means that the key stands for no zoom item.
  const int index = WaveViewModel::ZoomMenuIndexForKey(shiftOnly, digit);
  if (index) Action(QString("zoomAction%1").arg(index))->trigger();
}

void WaveEditorWindow::ZoomCommand(int mode) {
  std::string message;
  // A zoom can be refused with a message; it is shown after the redraw, so the view behind the box
  // is up to date.
  if (view_.ZoomView(mode, &message)) Refresh_Wave_View();
  if (!message.empty()) ShowMessage(message, std::string(audio::kEditorTitle), 0x30);
}

void WaveEditorWindow::StripMouseDown(double x, double y, Qt::MouseButton button, bool shift, QPoint global) {
  const StripAction a =
      strip_.Press(x, y, button == Qt::LeftButton, button == Qt::RightButton, shift);
  switch (a) {
    case StripAction::ChooseSlide:
      ChooseSlide(strip_.ChosenSlide() - 1);
      break;
    case StripAction::Dragging: {
      const int px = strip_.Drag(x);
      const int width = strip_.DraggingBoundary() ? 7 : 5;
      // The frame is centred on the marker: at pixel 100 a boundary's frame starts at 100 - 7 / 2
      // = 97, another marker's at 100 - 5 / 2 = 98.
      strip_view_->SetPicked(px - width / 2, width);
      break;
    }
    case StripAction::MarkerMenu:
      // popup returns at once; the choice arrives later through the menu's action.
      markerMenu_->popup(global);
      break;
    case StripAction::AddMenu:
      addMarkerMenu_->popup(global);
      break;
    case StripAction::None:
      break;
  }
}

void WaveEditorWindow::StripMouseMove(double x, double y, bool shift) {
  // The pixel is turned into a position and back, so the line on the waves stands where the strip
  // places the position and not at the raw mouse x.
  const std::int32_t p = strip_.PositionOfPixel(x);
  const int px = view_.PixelOf(p);
  if (px >= 1 && px <= view_.ViewPixelWidth)
    for (WaveView* w : wave_) w->SetMouseLine(px);
  if (strip_.Dragging()) {
    const int dx = strip_.Drag(x);
    const int width = strip_.DraggingBoundary() ? 7 : 5;
    strip_view_->SetPicked(dx - width / 2, width);
  }
  switch (strip_.Hover(x, y, shift)) {
    case StripPointer::Marker: strip_view_->setCursor(Qt::PointingHandCursor); break;
    case StripPointer::Boundary: strip_view_->setCursor(Qt::SizeHorCursor); break;
    case StripPointer::Default: strip_view_->setCursor(Qt::ArrowCursor); break;
  }
}

void WaveEditorWindow::StripMouseUp(double x) {
  bool stripOnly = false;
  const bool changed = strip_.Release(x, &stripOnly);
  // A negative x removes the dotted frame, whether or not the drag changed anything.
  strip_view_->SetPicked(-1, 0);
  if (changed)
    Refresh_Wave_View();
  else if (stripOnly)
    RefreshDrawMarkers();
}

// The answer of each command tells RunCommand whether to redraw the wave. The lambdas hold the
// session by reference.
void WaveEditorWindow::BindCoreCommands() {
  EditorSession& s = *session_;
  core_["undo"] = [this, &s] {
    // The fixed view of the whole wave is switched off before the step is undone. The answer is
    // true whatever Undo did, so the wave is redrawn each time.
    view_.SetViewWholeWave(false);
    Undo(s);
    return true;
  };
  // Releasing undo steps changes no sample; the Undo item follows by itself.
  core_["clearUndo"] = [this, &s] {
    ClearUndoData(s, [this, &s](const std::vector<std::pair<std::string, std::int32_t>>& steps) {
      return AskUndoClear(this, s, steps);
    });
    return false;
  };
  core_["cut"] = [&s] { return Cut(s); };
  core_["copy"] = [&s] {
    Copy(s);
    // Copying changes nothing that is drawn.
    return false;
  };
  core_["paste"] = [&s] { return Paste(s); };
  core_["delete"] = [&s] { return Delete(s); };
  core_["insertSilence"] = [&s] { return InsertSilence(s); };
  core_["open"] = [this, &s] {
    return Inserted(ImportAudioFile(
        s, [this](const InsertPositionChoice& choice) { return AskInsertPosition(this, choice); }));
  };
  core_["maximize"] = [&s] { return Maximize(s); };
  core_["changeVolume"] = [this, &s] {
    const std::optional<std::int32_t> percent = AskChangeVolume(this, s.Settings());
    // Cancel gives no value, so the core is not called and nothing is redrawn.
    return percent && ChangeVolume(s, *percent);
  };
  core_["dynamicBalance"] = [this, &s] {
    // Without a selection (start 0), or with an empty one (start equal to end), the command ends
    // before the dialog asks for values.
    if (!view_.SelStartPos() || view_.SelStartPos() == view_.SelEndPos()) return false;
    const std::optional<DynamicBalanceParams> params = AskDynamicBalance(this, s.Settings(), s.Prompter());
    return params && DynamicBalance(s, *params);
  };
}

// Inserts a file whose name is already known, such as a recording; choosing the place and the
// steps after it are the same as for the open command.
bool WaveEditorWindow::InsertFile(const std::string& FileName) {
  return Inserted(InsertAudioFile(*session_, FileName, [this](const InsertPositionChoice& choice) {
    return AskInsertPosition(this, choice);
  }));
}

bool WaveEditorWindow::Inserted(const InsertResult& r) {
  if (!r.inserted) return false;
  // The inserted file's samples are read where they lie: the server may read
  // that folder from now on.
  playback_.AllowTrackFolder(std::filesystem::absolute(r.file).parent_path().string());
  const std::int64_t vs = view_.ViewStartPos(), ve = vs + view_.ViewLength();
  // When the new samples start inside the visible stretch, the view is asked to grow by their
  // length. A view of the whole wave needs no such step. The end is added up in 64 bits, so it
  // cannot overflow.
  if (!view_.ViewWholeWave && r.position >= vs && r.position <= ve) view_.GrowView(r.length);
  return true;
}

void WaveEditorWindow::RunCommand(const std::function<bool()>& command) {
  // An empty function, such as a command not yet set by SetCommands, is ignored.
  if (!command) return;
  if (command()) Refresh_Wave_View();
}

void WaveEditorWindow::ShowMessage(const std::string& text, const std::string& title, int icon) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = title;
  r.icon = static_cast<plx::MessageIcon>(icon);
  prompter_->MessageBox(r);
}

void WaveEditorWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (progress_->isVisible()) PlaceProgressPanel();
}

void WaveEditorWindow::PlaceProgressPanel() {
  // In the middle of the wave views as they are laid out now (also when it
  // shows before the first resize came).
  if (QLayout* layout = centralWidget()->layout()) layout->activate();
  QRect area = wave_[0]->geometry();
  // The second view counts only while it shows, so with one channel the panel is centred on the
  // first.
  if (wave_[1]->isVisible()) area = area.united(wave_[1]->geometry());
  // The panel is 260 by 46, so its corner lies 130 left of the centre and 23 above it.
  progress_->move(area.center() - QPoint(progress_->width() / 2, progress_->height() / 2));
}

bool WaveEditorWindow::eventFilter(QObject* watched, QEvent* e) {
  // The space bar plays (or pauses) from the slide list and the scroll bar
  // as from the wave views.
  if (e->type() == QEvent::KeyPress && (watched == slideList_ || watched == scroll_) &&
      SpaceToPlay(*this, static_cast<QKeyEvent*>(e)))
    return true;
  // Other keys and events go on to the list and the scroll bar as usual.
  return QMainWindow::eventFilter(watched, e);
}

void WaveEditorWindow::closeEvent(QCloseEvent* e) {
  // Once closing was agreed, a further close event is accepted without asking again.
  if (closingDone_) {
    e->accept();
    return;
  }
  // A no keeps the window open and leaves the timers running as they were.
  if (commands_.queryUnload && !commands_.queryUnload()) {
    e->ignore();
    return;
  }
  closingDone_ = true;
  // The timers' handlers use playback and the views, so none may tick after closing was agreed.
  blinkCursorTimer_.stop();
  blinkMarkerTimer_.stop();
  playPosTimer_.stop();
  e->accept();
}

}  // namespace audio::editor
