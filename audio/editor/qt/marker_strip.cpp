/*
 * Turns slide entries and markers into pixels for drawing, and mouse pixels back into sample
 * positions. Hover leaves the result of the hit test in the hover fields; a left Press copies it
 * into the drag fields and fixes the limits, Drag answers the clamped pixel, and Release is what
 * edits the session. A right Press instead stores a position or a marker for AddMarker and
 * DeletePopupMarker, which run once the menu has been answered.
 */
#include "audio/editor/qt/marker_strip.h"

#include <algorithm>
#include <cmath>

#include "audio/editor/core/marks.h"
#include "audio/editor/core/session.h"
#include "audio/editor/qt/view_model.h"
#include "audio/store/wave_document.h"
#include "platform/base/numbers.h"

namespace audio::editor {

MarkerStripModel::MarkerStripModel(WaveViewModel& view) : view_(&view) {}

std::int32_t MarkerStripModel::MarkerCount() const {
  return static_cast<std::int32_t>(view_->State().MarkerTable.size());
}

const audio::MarkerRec& MarkerStripModel::Marker(std::int32_t m) const {
  // m must lie in 1 .. MarkerCount(); the index is not checked here.
  return view_->State().MarkerTable[static_cast<std::size_t>(m - 1)];
}

// The session's index starts at 0, so a stored -1 comes out as 0, a number no marker has.
std::int32_t MarkerStripModel::SelectedMarker() const { return view_->Session().SelectedMarker + 1; }

std::int32_t MarkerStripModel::PositionOfPixel(double x) const {
  // A scale of zero or less falls back to 1, which keeps the division below defined.
  const double pps = view_->PixelPerSample > 0 ? view_->PixelPerSample : 1.0;
  const std::int64_t p = plx::CLngLong(x / pps + view_->ViewStartPos());
  // Clamped in 64 bits before narrowing, to 1 .. N, or 1 for an empty document. At 0.5 pixels per
  // sample with the view starting at 1001, x = 100 gives 100 / 0.5 + 1001 = 1201.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(p, 1, std::max(view_->N(), 1)));
}

StripPicture MarkerStripModel::Picture(int width) {
  StripPicture pic;
  // The glyphs may have moved, so an earlier hit no longer counts; Press repeats the test itself.
  hover_ = false;
  auto& v = *view_;
  if (v.Document().WavFmtFreq() == 0) return pic;
  const std::int32_t entries = v.SlideEntryCount();
  const std::int32_t cur = v.CurrentSlide;
  if (cur >= 1 && cur <= entries) {
    const std::int64_t s = v.StartPos(cur), e = v.SlideEndPos(cur);
    const std::int64_t vs = v.ViewStartPos(), ve = vs + v.ViewLength();
    // A slide covering the view fills the width, and a partial overlap is cut to the view: with
    // view 1000 .. 2000 and slide 1500 .. 3000 the band runs from the pixel of 1500 to that of
    // 2000. Without overlap the defaults stand and no band is drawn.
    if (s <= vs && e >= ve) {
      pic.bandLeft = 0;
      pic.bandRight = width;
    } else if (e > vs && s < ve) {
      pic.bandLeft = v.PixelOf(static_cast<double>(std::max(s, vs)));
      pic.bandRight = v.PixelOf(static_cast<double>(std::min(e, ve)));
    }
  }
  for (std::int32_t i = 1; i <= entries; ++i) {
    Glyph g;
    g.x = v.PixelOf(v.StartPos(i));
    g.kind = 0;
    if (i != entries) g.label = "Slide " + std::to_string(i);
    g.onCurrent = i == cur;
    if (g.x >= 0) pic.glyphs.push_back(g);
  }
  // Has to come before the loop, which compares each marker with SelectedMarker().
  KeepSelectedMarkerValid(v.Session());
  if (MarkerCount() == 0) return pic;
  const std::vector<std::int32_t> running = MarkerRunningNumbers(v.State());
  for (std::int32_t m = 1; m <= MarkerCount(); ++m) {
    const audio::MarkerRec& r = Marker(m);
    const int x = v.PixelOf(r.Position);
    const bool visible = x >= 0 && x <= width;
    if (visible && (r.Kind == 1 || r.Kind == 2))
      pic.glyphs.push_back({x, r.Kind,
                            (r.Kind == 1 ? "C" : "A") + std::to_string(running[static_cast<std::size_t>(m - 1)]),
                            r.SlideNo == cur});
    if (m == SelectedMarker()) {
      // A selected marker out of view loses its highlight, but its kind and time are still filled
      // in.
      pic.highlightX = visible ? x - 1 : -1;
      pic.markerKind = r.Kind == 1 ? "Click" : "Auto";
      const std::optional<double> t = MarkerTimeInSlide(v.State(), v.Document(), m - 1);
      pic.markerTime = t ? SecondsToTimeText(*t) : "";
    }
  }
  return pic;
}

bool MarkerStripModel::HitMarker(double x, double y, bool shift) {
  auto& v = *view_;
  // Markers are tested before boundaries, so in the rows both share, 9 .. 27, a marker wins.
  if (y >= 9 && y <= 29) {
    const std::int32_t n = MarkerCount();
    for (std::int32_t k = 0; k < n; ++k) {
      // Decides which of several overlapping markers is hit: of three, the order is 3, 2, 1, and
      // with Shift 1, 2, 3.
      const std::int32_t m = shift ? k + 1 : n - k;
      const int px = v.PixelOf(Marker(m).Position);
      if (px - 2 <= x && x <= px + 1) {
        hover_ = true;
        hoverMarker_ = m;
        hoverSlide_ = Marker(m).SlideNo;
        return true;
      }
    }
  }
  if (y >= 2 && y <= 27) {
    const std::int32_t entries = v.SlideEntryCount();
    // The first entry is left out, so the start of slide 1 cannot be dragged; four entries are
    // tried as 4, 3, 2.
    for (std::int32_t k = 0; k + 2 <= entries; ++k) {
      const std::int32_t s = shift ? 2 + k : entries - k;
      const int bx = v.PixelOf(v.StartPos(s));
      if (bx - 3 <= x && x <= bx + 2) {
        hover_ = true;
        hoverMarker_ = 0;
        hoverSlide_ = s;
        return true;
      }
    }
  }
  return false;
}

StripPointer MarkerStripModel::Hover(double x, double y, bool shift) {
  if (dragging_) return dragMarker_ ? StripPointer::Marker : StripPointer::Boundary;
  hover_ = false;
  if (!HitMarker(x, y, shift)) return StripPointer::Default;
  return hoverMarker_ ? StripPointer::Marker : StripPointer::Boundary;
}

StripAction MarkerStripModel::Press(double x, double y, bool left, bool right, bool shift) {
  auto& v = *view_;
  chosenSlide_ = 0;
  if (v.N() < 1) return StripAction::None;
  Hover(x, y, shift);
  const std::int32_t p = PositionOfPixel(x);
  if (left && !hover_) {
    std::int32_t found = 0;
    for (std::int32_t i = 1; i <= v.SlideEntryCount(); ++i)
      if (v.StartPos(i) <= p && p < v.SlideEndPos(i)) {
        found = i;
        break;
      }
    // The last entry closes the list and is no slide to choose.
    if (found == 0 || found == v.SlideEntryCount() || found == v.CurrentSlide) return StripAction::None;
    chosenSlide_ = found;
    return StripAction::ChooseSlide;
  }
  if (left) {
    dragging_ = true;
    dragMoved_ = false;
    dragSlide_ = hoverSlide_;
    dragMarker_ = hoverMarker_;
    hover_ = false;
    // The limits are taken once, at the press, so Drag and Release clamp to the same range.
    const DragLimits limits = dragMarker_ == 0
                                  ? BoundaryDragLimits(v.State(), v.Document(), dragSlide_)
                                  : MarkerDragLimits(v.State(), dragMarker_ - 1);
    lowLimit_ = limits.low;
    highLimit_ = limits.high;
    return StripAction::Dragging;
  }
  if (right) {
    if (p >= v.SlideEndPos(v.SlideEntryCount() - 1)) return StripAction::None;
    // Kept because the menu's command comes after Press has returned.
    popupPos_ = p;
    if (hover_ && hoverMarker_ > 0) {
      popupMarker_ = hoverMarker_;
      return StripAction::MarkerMenu;
    }
    return StripAction::AddMenu;
  }
  return StripAction::None;
}

int MarkerStripModel::Drag(double x) {
  if (!dragging_) return -1;
  dragMoved_ = true;
  const std::int32_t t = std::clamp(PositionOfPixel(x), lowLimit_, highLimit_);
  return view_->PixelOf(t);
}

bool MarkerStripModel::Release(double x, bool* stripOnly) {
  if (stripOnly) *stripOnly = false;
  bool changed = false;
  if (dragging_) {
    const std::int32_t t = std::clamp(PositionOfPixel(x), lowLimit_, highLimit_);
    // A press and release with no Drag between them is a plain click: it selects a marker and
    // leaves a boundary alone.
    if (!dragMoved_) {
      if (dragMarker_ > 0) {
        view_->Session().SelectedMarker = dragMarker_ - 1;
        if (stripOnly) *stripOnly = true;
      }
    } else if (dragMarker_ > 0) {
      changed = MoveMarker(view_->Session(), dragMarker_ - 1, t);
    } else {
      changed = MoveSlideBoundary(view_->Session(), dragSlide_, t);
    }
  }
  dragging_ = dragMoved_ = false;
  return changed;
}

bool MarkerStripModel::AddMarkerAt(int kind, std::int32_t position) {
  return editor::AddMarker(view_->Session(), kind, position);
}

bool MarkerStripModel::AddMarker(int kind) { return AddMarkerAt(kind, popupPos_); }

bool MarkerStripModel::DeletePopupMarker() {
  // The table may have changed since the menu was opened, so the stored number is checked again.
  if (popupMarker_ < 1 || popupMarker_ > MarkerCount()) return false;
  return DeleteMarker(view_->Session(), popupMarker_ - 1);
}

bool MarkerStripModel::NextMarker(int index) {
  if (MarkerCount() == 0) return false;
  if (index == 1) editor::NextMarker(view_->Session());
  if (index == 2) PreviousMarker(view_->Session());
  return true;
}

}  // namespace audio::editor
