/*
 * Keeps which stretch of the wave is shown and at what scale, and turns zooms, scrolling and mouse
 * gestures into changes of that range or of the selection. Range, selection, cursor and current
 * slide live in the session, so a write here reaches the edit commands too. Zooms and scrolling
 * may leave a rough range; Normalise brings it into bounds and derives PixelPerSample, so it has
 * to run before pixels are converted or the ruler is built. A gesture goes through Press, Move and
 * Release, and writes the selection only in Release.
 */
#include "audio/editor/qt/view_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/editor/core/edit_commands.h"
#include "audio/editor/core/marks.h"
#include "audio/editor/core/selection.h"
#include "audio/editor/core/session.h"
#include "audio/store/wave_document.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace audio::editor {
namespace {

std::int32_t Round(double v) { return plx::CLng(v); }

std::string TwoDigits(long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", v);
  return buf;
}

}  // namespace

// Rounding to hundredths comes before the split, so a carry reaches the minutes: 59.999 becomes
// 60.00 and prints as 01:00. The limit of 1e12 also keeps the conversions to whole numbers in
// range.
std::string SecondsToTimeText(double seconds) {
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e12) return "Error";
  bool negative = seconds < 0;
  double v = plx::RoundHalfEven(std::fabs(seconds) * 100.0) / 100.0;
  long long hours = static_cast<long long>(std::floor(v / 3600));
  double r = v - static_cast<double>(hours) * 3600;
  long long minutes = static_cast<long long>(std::floor(r / 60));
  double secs = r - static_cast<double>(minutes) * 60;
  std::string text = negative ? "-" : "";
  if (hours >= 1) text += std::to_string(hours) + ":";
  if (minutes > 0 || hours > 0) text += TwoDigits(minutes) + ":";
  // Hundredths as a whole number, so that 5.5 never prints 05.49.
  long long hundredths = std::llround(secs * 100.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld.%02lld", hundredths / 100, hundredths % 100);
  std::string part = buf;
  if (part.size() >= 3 && part.compare(part.size() - 3, 3, ".00") == 0) part = part.substr(0, 2);
  return text + part;
}

// Ruler walks this list from the front and stops at the first step that is too narrow, so the
// order must stay descending.
const std::vector<float>& TimeScaleSteps() {
  static const std::vector<float> steps = {
      5400, 3600, 2400, 1800, 1200, 900,  600,   480,  300,  180,  120,   90,
      60,   40,   30,   20,   15,   10,   8,     5,    3,    2,    1.5f,  1,
      0.75f, 0.5f, 0.3f, 0.2f, 0.15f, 0.1f, 0.075f, 0.05f, 0.03f, 0.02f, 0.015f, 0.01f};
  return steps;
}

// CursorPos and CurrentSlide are bound to the session's own fields and the pointers are borrowed,
// so the session must outlive the model.
WaveViewModel::WaveViewModel(EditorSession& session)
    : CursorPos(session.CursorPos),
      CurrentSlide(session.CurrentSlide),
      session_(&session),
      doc_(&session.Document()),
      state_(&session.State()) {}

std::int32_t WaveViewModel::N() const { return doc_->WavWaveINos(); }

// The flag has to be cleared, or Normalise would replace this range with the whole wave.
void WaveViewModel::ShowRange(std::int32_t start, std::int32_t length) {
  ViewWholeWave = false;
  state_->ViewStartPos = start;
  state_->ViewLength = length;
}

void WaveViewModel::GrowView(std::int32_t length) { state_->ViewLength += length; }

void WaveViewModel::KeepCurrentSlideWithin(std::int32_t slides) {
  if (CurrentSlide < 1 || CurrentSlide > slides) CurrentSlide = 1;
}

std::int32_t WaveViewModel::ViewEnd() const {
  return std::min<std::int64_t>(static_cast<std::int64_t>(ViewStartPos()) + ViewLength(), N());
}

void WaveViewModel::Normalise(int viewPixelWidth, int viewHeight) {
  const std::int32_t n = N();
  ViewPixelWidth = viewPixelWidth;
  WaveMidY = viewHeight / 2.0;
  // 240 pixels and 16 bits give 239 / 65536, about 0.0036 pixels per level. The lower bound keeps
  // the scale positive for a view without height.
  AmpScale = std::max(0.000001, (viewHeight - 1) / (doc_->WavFmtBits() == 8 ? 256.0 : 65536.0));
  if (n < 1) {
    state_->ViewStartPos = 1;
    PixelPerSample = 1.0;
    return;
  }
  auto& start = state_->ViewStartPos;
  auto& length = state_->ViewLength;
  if (ViewWholeWave) {
    start = 1;
    length = n;
  }
  if (length >= n) {
    start = 1;
    length = n;
  } else if (length < 10) {
    length = 10;
  }
  // A range running over the end moves back and keeps its length: with n = 1000, start 950 and
  // length 100, it starts at 901 and ends on 1000.
  if (static_cast<std::int64_t>(start) + length > n) start = n - length + 1;
  if (start < 1) start = 1;
  if (length == n && start == 1) ViewWholeWave = true;
  // Position start + length falls on the last pixel column: 1200 pixels and a length of 1199 give
  // one pixel per sample.
  PixelPerSample = (ViewPixelWidth - 1) / static_cast<double>(std::max(length, 1));
}

int WaveViewModel::PixelOf(double position) const { return Round(XOf(position)); }

// Inverse of XOf. The clamp lets a mouse outside the view still give a position of the wave; an
// empty document gives 1.
std::int32_t WaveViewModel::PositionAt(double x) const {
  const double pps = PixelPerSample > 0 ? PixelPerSample : 1.0;
  std::int64_t p = plx::CLngLong(x / pps + ViewStartPos());
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, 1, std::max(N(), 1)));
}

// Changes only the range or the flag; the scale follows in Normalise. ViewWholeWave is cleared
// even when the command then refuses, and Normalise sets it again if the range still covers the
// whole wave.
bool WaveViewModel::ZoomView(int mode, std::string* message) {
  const std::int32_t n = N();
  ViewWholeWave = false;
  auto& start = state_->ViewStartPos;
  auto& length = state_->ViewLength;
  auto clamp = [&] {
    if (start < 1) start = 1;
    if (static_cast<std::int64_t>(start) + length > n) {
      if (start == 1) {
        length = n;
      } else {
        start = n - length;
        if (start < 1) {
          start = 1;
          length = n;
        }
      }
    }
  };
  switch (mode) {
    case kZoomIn:
      // Zooming in keeps the middle 60 percent: start 1 and length 1000 become 201 and 600. With
      // 21 as the least length accepted, the shortest result is 13, above Normalise's minimum of
      // 10.
      if (length < 21) return false;
      start = Round(length * 0.2 + start);
      length = Round(length * 0.6);
      clamp();
      return true;
    case kZoomOut:
      if (length >= n) return false;
      // Reverses a zoom in: 201 and 600 go back to 1 and 1000. The start is computed first because
      // it needs the old length.
      start = Round(start - length / 3.0);
      length = Round(length / 0.6);
      clamp();
      return true;
    case kZoomAll:
      if (length >= n) return false;
      ViewWholeWave = true;
      return true;
    case kZoomSelection:
      if (state_->SelStartPos == 0) {
        if (message) *message = "No selection found";
        return false;
      }
      start = state_->SelStartPos;
      // No + 1, since the view also shows position start + length: selection 101 .. 200 gives
      // length 99 and ends on 200. A point selection shows everything from the point to the end.
      length = state_->SelEndPos != state_->SelStartPos ? state_->SelEndPos - state_->SelStartPos
                                                         : n - state_->SelStartPos;
      return true;
    case kZoomSlide: {
      if (CurrentSlide < 1 || CurrentSlide > SlideEntryCount()) return false;
      std::int32_t s = StartPos(CurrentSlide), e = SlideEndPos(CurrentSlide);
      // A slide reaching the end of the wave ends at n + 1, which is pulled back to n. An end of 0
      // fails the s >= e test below.
      if (e == n + 1) e = n;
      if (e > n || s < 1 || s >= e) return false;
      start = s;
      length = e - s;
      return true;
    }
    default:
      return false;
  }
}

// Maps the start onto the samples out of view: with n = 10000, length 2000 and start 4000, rest is
// 8000, value 5000 and largeChange 2500. When everything is shown the bar stays disabled and rest,
// then 0, is not divided by.
ScrollState WaveViewModel::RefreshScrollScale() const {
  ScrollState s;
  const std::int32_t n = N();
  if (ViewLength() < n) {
    s.enabled = true;
    const double rest = static_cast<double>(n) - ViewLength();
    s.largeChange = n / 2.0 <= ViewLength()
                        ? kScrollMaximum
                        : std::clamp(Round(ViewLength() / rest * kScrollMaximum), 1, kScrollMaximum);
    s.value = std::clamp(Round(ViewStartPos() / rest * kScrollMaximum), 0, kScrollMaximum);
  }
  return s;
}

// Reverses RefreshScrollScale: 5000 of 10000 over 8000 hidden samples is start 4000. Value 0 gives
// start 0, which Normalise raises to 1.
void WaveViewModel::FromScroll(int value) {
  state_->ViewStartPos =
      Round(static_cast<double>(value) / kScrollMaximum * (static_cast<double>(N()) - ViewLength()));
}

std::vector<RulerTick> WaveViewModel::Ruler(int width) const {
  std::vector<RulerTick> ticks;
  const std::int32_t f = doc_->WavFmtFreq();
  if (N() < 1 || f <= 0) return ticks;
  const int slots = std::max(1, width / 65);
  const double raw = (static_cast<double>(ViewLength()) / f) / slots;
  const auto& steps = TimeScaleSteps();
  double d = steps[0];
  // Takes the narrowest step still wider than raw, so that labels do not crowd. 1800 seconds over
  // 1200 pixels make 18 slots of 100 seconds: 120 is taken, 90 is refused.
  for (std::size_t i = 1; i < steps.size() && raw < steps[i]; ++i) d = steps[i];
  double t = std::floor((static_cast<double>(ViewStartPos()) / f) / d) * d;
  const double end = (static_cast<double>(ViewLength()) + ViewStartPos()) / f;
  for (int guard = 0; guard < 10000; ++guard) {
    double x = (plx::RoundHalfEven(t * f) - ViewStartPos()) * PixelPerSample;
    if (x > -5 && x < width - 30) ticks.push_back({x, SecondsToTimeText(t)});
    t += d;
    if (t > end) break;
  }
  if (ticks.empty()) ticks.push_back({0, SecondsToTimeText(static_cast<double>(ViewStartPos()) / f), false});
  return ticks;
}

TimeLabels WaveViewModel::Labels(bool dragging) const {
  TimeLabels l;
  const double f = doc_->WavFmtFreq();
  if (f > 0) {
    // A running drag has not written the selection yet, so its own ends are shown; total stays
    // empty.
    if (dragging) {
      l.selectFrom = SecondsToTimeText(dragFrom_ / f);
      l.selectTo = SecondsToTimeText(dragTo_ / f);
      // Both ends count, hence the + 1: 1 .. 44100 at 44100 Hz is one second.
      l.selectTotal = SecondsToTimeText((static_cast<double>(dragTo_) - dragFrom_ + 1) / f);
    } else {
      l.total = SecondsToTimeText(N() / f);
      l.selectFrom = SecondsToTimeText(SelStartPos() / f);
      l.selectTo = SecondsToTimeText(SelEndPos() / f);
      l.selectTotal = SecondsToTimeText((static_cast<double>(SelEndPos()) - SelStartPos() + 1) / f);
    }
  }
  if (CurrentSlide >= 1 && CurrentSlide <= SlideEntryCount()) {
    l.slideNo = std::to_string(CurrentSlide) + "/" + std::to_string(SlideEntryCount() - 1);
    if (f > 0)
      l.slideDuration =
          SecondsToTimeText((static_cast<double>(SlideEndPos(CurrentSlide)) - StartPos(CurrentSlide)) / f);
  }
  return l;
}

bool WaveViewModel::GetSelectionRange(std::int32_t& from, std::int32_t& to,
                                      std::int32_t& channelMode, std::int32_t kind) const {
  channelMode = doc_->WavFmtChannel() == 2 ? 0 : 1;
  const std::optional<SelectionRange> r = editor::GetSelectionRange(
      *state_, doc_->WavFmtChannel(), static_cast<SelectionKind>(kind));
  if (!r) return false;
  from = r->from;
  to = r->to;
  return true;
}

void WaveViewModel::SelectAll() { editor::SelectAll(*session_); }

bool WaveViewModel::EdgesInView() const {
  if (SelStartPos() == 0) return false;
  auto in = [&](std::int32_t e) {
    return e >= ViewStartPos() && static_cast<std::int64_t>(e) <= static_cast<std::int64_t>(ViewStartPos()) + ViewLength();
  };
  return in(SelStartPos()) || in(SelEndPos());
}

// The bounds are strict: an edge on pixel 100 is caught at pixels 99, 100 and 101.
bool WaveViewModel::NearEdge(double x, std::int32_t edge) const {
  const int xe = PixelOf(edge);
  return xe - 2 < x && x < xe + 2;
}

// A press on a selection edge anchors the opposite edge, so a drag resizes the selection. Anywhere
// else it anchors the pressed position and starts the settling time, in which Move does nothing.
bool WaveViewModel::Press(double x) {
  if (N() < 1) return false;
  const std::int32_t p = PositionAt(x);
  plx::Trace("Wave_Pic_MouseDown:", p, "- ", ViewStartPos());
  CursorPos = p;
  bool settle = false;
  const bool edges = EdgesInView();
  if (edges && NearEdge(x, SelStartPos())) {
    selAnchor_ = SelEndPos();
    dragFrom_ = SelStartPos();
    dragTo_ = SelEndPos();
  } else if (edges && NearEdge(x, SelEndPos())) {
    selAnchor_ = SelStartPos();
    dragFrom_ = SelStartPos();
    dragTo_ = SelEndPos();
  } else {
    selAnchor_ = dragFrom_ = dragTo_ = p;
    clickSettling_ = true;
    settle = true;
  }
  mouseIsDown_ = true;
  dragMoved_ = false;
  const std::int32_t slide = SlideAt(p);
  // Only noted for TakeFollowedSlide; CurrentSlide itself is not changed here. The closing entry
  // is not followed.
  if (slide > 0 && slide < SlideEntryCount() && slide != CurrentSlide) followedSlide_ = slide;
  return settle;
}

// While a click settles, dragMoved_ stays false, so a small slip of the mouse remains a click and
// Release selects the pressed point, not the one it ends on.
WaveMove WaveViewModel::Move(double x) {
  WaveMove m;
  if (N() < 1 || clickSettling_) return m;
  const std::int32_t p = PositionAt(x);
  const int px = PixelOf(p);
  if (px >= 1 && px <= ViewPixelWidth) m.mouseLineX = px;
  const bool edges = EdgesInView();
  m.nearEdge = edges && (NearEdge(x, SelStartPos()) || NearEdge(x, SelEndPos()));
  if (!mouseIsDown_) return m;
  dragMoved_ = true;
  const int xa = PixelOf(selAnchor_);
  m.dragging = true;
  m.bandLeft = std::min(xa, px);
  m.bandRight = std::max(xa, px);
  dragFrom_ = selAnchor_;
  dragTo_ = std::clamp(p, 1, N());
  if (dragTo_ < dragFrom_) std::swap(dragFrom_, dragTo_);
  return m;
}

bool WaveViewModel::Release(double x) {
  plx::Trace("Wave_Pic_MouseUp: Enter");
  bool redraw = false;
  if (N() >= 1 && mouseIsDown_) {
    const std::int32_t p = PositionAt(x);
    // A drag that ends on its anchor keeps the old selection. Otherwise the ends are put in order:
    // anchor 500 and release at 300 select 300 .. 500.
    if (dragMoved_) {
      if (p != selAnchor_) {
        std::int32_t a = selAnchor_, b = std::clamp(p, 1, N());
        if (b < a) std::swap(a, b);
        state_->SelStartPos = a;
        state_->SelEndPos = b;
        CursorPos = p;
      }
    } else {
      // Without a drag, a plain click selects the single point pressed, while a click on an edge
      // writes back the selection it found.
      state_->SelStartPos = std::min(dragFrom_, dragTo_);
      state_->SelEndPos = std::max(dragFrom_, dragTo_);
    }
    plx::Trace("Wave_Pic_MouseUp: Refresh");
    redraw = true;
  }
  mouseIsDown_ = clickSettling_ = dragMoved_ = false;
  return redraw;
}

int WaveViewModel::ZoomMenuIndexForKey(bool shiftOnly, int digit) {
  if (!shiftOnly) return 0;
  switch (digit) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    default: return 0;
  }
}

// Menu indices are not zoom modes: index 4 is mode 5, 5 is 6 and 6 is 4, so Shift+5 gives index 6
// and shows the whole wave. The 0 for other indices is refused by ZoomView.
int WaveViewModel::ZoomModeForMenuIndex(int index) {
  switch (index) {
    case 1: return kZoomIn;
    case 2: return kZoomOut;
    case 4: return kZoomSelection;
    case 5: return kZoomSlide;
    case 6: return kZoomAll;
    default: return 0;
  }
}

std::int32_t WaveViewModel::SlideEntryCount() const { return editor::SlideEntryCount(*state_); }

std::int32_t WaveViewModel::StartPos(std::int32_t slide) const {
  return SlideStartPos(*state_, slide);
}

std::int32_t WaveViewModel::SlideEndPos(std::int32_t slide) const {
  return editor::SlideEndPos(*state_, *doc_, slide);
}

std::int32_t WaveViewModel::SlideAt(std::int32_t p) const { return editor::SlideAt(*state_, *doc_, p); }

// CurrentSlide is set either way, but any overlap with the view leaves the range alone. As e lies
// just behind the slide, e equal to ViewStartPos means out of view.
bool WaveViewModel::ChooseSlide(std::int32_t slide) {
  CurrentSlide = slide;
  const std::int32_t s = StartPos(slide), e = SlideEndPos(slide);
  if (static_cast<std::int64_t>(s) < static_cast<std::int64_t>(ViewStartPos()) + ViewLength() &&
      e > ViewStartPos())
    return false;
  state_->ViewStartPos = s;
  state_->ViewLength = e - s;
  ViewWholeWave = false;
  return true;
}

}  // namespace audio::editor
