// The marker strip above the wave views, without Qt: the slide boundaries and
// the Click and Auto markers as glyphs, the hover test, dragging a boundary or
// a marker (each drop one undo step of the document), the pop-up menus' Add
// Click / Add Auto / Delete, Next and Previous Marker, and choosing a slide by
// clicking its span.
//
// Slide entries and markers are numbered from 1 here, as the author sees
// them; the document's undo records take the marker table's 0-based index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/store/editor_state.h"

namespace audio::editor {

class WaveViewModel;

// Drawn at pixel x of the strip: kind 0 a slide boundary, 1 Click, 2 Auto.
struct Glyph {
  int x = 0;
  int kind = 0;
  std::string label;   // "Slide 2", "C1", "A3"; empty for the closing entry
  bool onCurrent = false;  // label in the light colour over the current slide's band
};

struct StripPicture {
  int bandLeft = 0, bandRight = -1;  // the current slide's band; right < left: none
  std::vector<Glyph> glyphs;
  int highlightX = -1;  // the selected marker's highlight; -1 hidden
  std::string markerKind;  // "Click" / "Auto"
  std::string markerTime;  // the selected marker's time in its slide
};

enum class StripPointer { Default, Marker, Boundary };

// What a press asks of the window.
enum class StripAction {
  None,
  ChooseSlide,   // the slide list is to show ChosenSlide()
  MarkerMenu,    // the pop-up with "Delete"
  AddMenu,       // the pop-up with "Add Click" and "Add Auto"
  Dragging,
};

class MarkerStripModel {
 public:
  explicit MarkerStripModel(WaveViewModel& view);

  // The marker the bottom bar shows (1-based; the session keeps it).
  std::int32_t SelectedMarker() const;

  std::int32_t MarkerCount() const;
  const audio::MarkerRec& Marker(std::int32_t m) const;
  std::int32_t PositionOfPixel(double x) const;

  StripPicture Picture(int width);

  // Mouse: left is the left button; right the right one.
  StripPointer Hover(double x, double y, bool shift);
  StripAction Press(double x, double y, bool left, bool right, bool shift);
  // The dragged item's pixel while dragging, -1 otherwise.
  int Drag(double x);
  // True when the tables changed (a full redraw follows); false when only the
  // strip needs redrawing (a marker was selected) or nothing happened.
  bool Release(double x, bool* stripOnly = nullptr);
  bool Dragging() const { return dragging_; }
  bool DraggingBoundary() const { return dragging_ && dragMarker_ == 0; }
  std::int32_t ChosenSlide() const { return chosenSlide_; }

  // The pop-up menus. kind 1 Click, 2 Auto; true when a marker was added.
  bool AddMarker(int kind);
  bool AddMarkerAt(int kind, std::int32_t position);
  bool DeletePopupMarker();
  // Next (1) and Previous (2) Marker.
  bool NextMarker(int index);

 private:
  bool HitMarker(double x, double y, bool shift);

  WaveViewModel* view_;
  bool hover_ = false;
  std::int32_t hoverSlide_ = 0, hoverMarker_ = 0;
  bool dragging_ = false, dragMoved_ = false;
  std::int32_t dragSlide_ = 0, dragMarker_ = 0;
  std::int32_t lowLimit_ = 0, highLimit_ = 0;
  std::int32_t popupPos_ = 0, popupMarker_ = 0;
  std::int32_t chosenSlide_ = 0;
};

}  // namespace audio::editor
