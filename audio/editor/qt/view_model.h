// The narration editor's view of its document, without Qt: which samples the
// wave views show (ViewStartPos, ViewLength) and at what scale
// (x = (p - ViewStartPos) * PixelPerSample), the zoom commands, the scroll
// bar's value, the time ruler's ticks, the time text of every label, the edit
// cursor and the selection with its mouse gestures, and the slide the view
// follows. The Qt window (editor_window.h) draws what this model says and
// hands it the mouse, keys and scroll bar.
//
// Positions are 1-based sample positions of the document; a range includes
// both ends. Rounding goes to the nearest integer, halves to even.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/store/editor_state.h"

namespace audio {
class FileMemoClass;
}

namespace audio::editor {

class EditorSession;

// "00", "05.50", "01:05", "1:02:05.25", "-03"; "Error" for what cannot be shown.
std::string SecondsToTimeText(double seconds);

// The spacings of the ruler's ticks in seconds, widest first.
const std::vector<float>& TimeScaleSteps();

// Zoom modes of ZoomView.
enum ZoomMode : int {
  kZoomIn = 1,
  kZoomOut = 2,
  kZoomAll = 4,
  kZoomSelection = 5,
  kZoomSlide = 6,
};

struct RulerTick {
  double x = 0;      // pixel of the tick line
  std::string text;  // printed at x + 3
  bool line = true;  // false: only the view's start time, no tick fitted
};

struct ScrollState {
  bool enabled = false;
  int value = 0;
  int largeChange = 10000;
};
inline constexpr int kScrollMaximum = 10000;
inline constexpr int kScrollSmallChange = 250;

// The bottom bar's time and slide labels.
struct TimeLabels {
  std::string selectFrom, selectTo, selectTotal, total;
  std::string slideNo, slideDuration;
};

// What a mouse move over a wave view asks the window to show.
struct WaveMove {
  int mouseLineX = -20;  // -20: leave the line where it is
  bool nearEdge = false;  // the double-arrow pointer
  bool dragging = false;  // draw the band between bandLeft and bandRight
  int bandLeft = 0, bandRight = 0;
};

class WaveViewModel {
 public:
  // The editing run: its document, and its state with the selection, the
  // view range and the slide and marker tables.
  explicit WaveViewModel(EditorSession& session);

  EditorSession& Session() const { return *session_; }
  audio::FileMemoClass& Document() const { return *doc_; }
  audio::EditorState& State() const { return *state_; }

  // ---- View state ------------------------------------------------------------
  // Set through the setters below; read freely.
  bool ViewWholeWave = true;
  double PixelPerSample = 1.0;
  std::int32_t ViewPixelWidth = 0;
  double AmpScale = 0.000001;
  double WaveMidY = 0;
  // The session's edit cursor and current slide, which the commands read.
  std::int32_t& CursorPos;
  std::int32_t& CurrentSlide;

  std::int32_t N() const;  // WavWaveINos
  std::int32_t ViewStartPos() const { return state_->ViewStartPos; }
  std::int32_t ViewLength() const { return state_->ViewLength; }
  std::int32_t SelStartPos() const { return state_->SelStartPos; }
  std::int32_t SelEndPos() const { return state_->SelEndPos; }
  // The last position shown: ViewStartPos + ViewLength, at most N.
  std::int32_t ViewEnd() const;

  // The whole wave shown (true) or the view range kept as it is (false).
  void SetViewWholeWave(bool whole) { ViewWholeWave = whole; }
  // Shows length samples from start (the next redraw normalises them).
  void ShowRange(std::int32_t start, std::int32_t length);
  // Samples inserted inside the shown range: the range grows by their length.
  void GrowView(std::int32_t length);
  // The current slide falls back to the first when it is not one of 1 .. slides.
  void KeepCurrentSlideWithin(std::int32_t slides);

  // The range and scales of a redraw (Refresh_Wave_View): the range
  // normalised, the scales from the first wave view's inner size.
  void Normalise(int viewPixelWidth, int viewHeight);
  double XOf(double position) const { return (position - ViewStartPos()) * PixelPerSample; }
  int PixelOf(double position) const;
  // The position under pixel x, within 1 .. N.
  std::int32_t PositionAt(double x) const;

  // ---- Commands --------------------------------------------------------------
  // ZoomView: true when the view changed and must be redrawn. Mode 5 without
  // a selection sets *message to the text the window shows.
  bool ZoomView(int mode, std::string* message = nullptr);
  ScrollState RefreshScrollScale() const;
  // The view from the scroll bar's value (a redraw follows).
  void FromScroll(int value);
  std::vector<RulerTick> Ruler(int width) const;
  TimeLabels Labels(bool dragging) const;

  // ---- Selection -------------------------------------------------------------
  // GetSelectionRange: kind 0 any, 1 a point, 2 a range, 3 a point or a range.
  bool GetSelectionRange(std::int32_t& from, std::int32_t& to, std::int32_t& channelMode,
                         std::int32_t kind) const;
  void SelectAll();
  // The mouse on a wave view. Press answers whether the click-settling timer
  // is to start; a plain press is settled by SettleDone. Release answers
  // whether the view is to be redrawn.
  bool Press(double x);
  void SettleDone() { clickSettling_ = false; }
  WaveMove Move(double x);
  bool Release(double x);
  bool ClickSettling() const { return clickSettling_; }
  // The slide a press at p made current, 0 when it changed none.
  std::int32_t TakeFollowedSlide() {
    std::int32_t s = followedSlide_;
    followedSlide_ = 0;
    return s;
  }
  // Shift+1..5 on a wave view: the view menu's index, 0 for any other key.
  static int ZoomMenuIndexForKey(bool shiftOnly, int digit);
  static int ZoomModeForMenuIndex(int index);

  // ---- Slides ------------------------------------------------------------------
  // SlideEntryCount: the slides and the closing entry.
  std::int32_t SlideEntryCount() const;
  std::int32_t StartPos(std::int32_t slide) const;
  // The position just behind slide `slide`; 0 outside 1 .. SlideEntryCount.
  std::int32_t SlideEndPos(std::int32_t slide) const;
  // The slide holding position p, 0 for none.
  std::int32_t SlideAt(std::int32_t p) const;
  // The slide list's choice: true when the view was moved to the slide (a
  // full redraw), false when only the strip needs redrawing.
  bool ChooseSlide(std::int32_t slide);

 private:
  bool NearEdge(double x, std::int32_t edge) const;
  bool EdgesInView() const;

  EditorSession* session_;
  audio::FileMemoClass* doc_;
  audio::EditorState* state_;
  bool mouseIsDown_ = false;
  bool clickSettling_ = false;
  bool dragMoved_ = false;
  std::int32_t selAnchor_ = 0;
  std::int32_t dragFrom_ = 0;
  std::int32_t dragTo_ = 0;
  std::int32_t followedSlide_ = 0;
};

}  // namespace audio::editor
