// The slide table and the marker table, and every change of them as one
// undoable step.
//
// Slides are numbered 1 .. SlideEntryCount() - 1; entry SlideEntryCount()
// is the closing entry, whose StartPos is just behind the last slide. Slide
// i is State().SlideTable[i - 1]. Markers are indexed 0 .. MarkerCount - 1
// in State().MarkerTable, kept sorted by Position; MarkerRec::SlideNo is the
// 1-based slide. Positions are 1-based document sample positions.
//
// Every change records its undo step in the document (names "Marker Drag",
// "Slide Drag", "Add Click", "Add Auto", "Delete Marker"), sorts the markers
// and marks the document changed. The window redraws afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "audio/store/editor_state.h"
#include "audio/store/wave_document.h"

namespace audio::editor {

class EditorSession;

inline constexpr std::int32_t kClickMarker = 1;
inline constexpr std::int32_t kAutoMarker = 2;

// Number of slides plus one (the closing entry); 0 before a project is loaded.
std::int32_t SlideEntryCount(const EditorState& state);
// StartPos of entry SlideNo (1-based); 0 outside 1 .. SlideEntryCount.
std::int32_t SlideStartPos(const EditorState& state, std::int32_t SlideNo);
// 0 outside 1 .. SlideEntryCount; the document's length + 1 for the closing
// entry; else the next entry's StartPos.
std::int32_t SlideEndPos(const EditorState& state, const FileMemoClass& doc, std::int32_t SlideNo);
// The slide i (1 .. SlideEntryCount - 1) with StartPos(i) <= Position <
// SlideEndPos(i); 0 when none (behind the last slide).
std::int32_t SlideAt(const EditorState& state, const FileMemoClass& doc, std::int32_t Position);
// Stable sort by Position (markers of equal position keep their order).
void SortMarkers(EditorState& state);

// The Click and Auto markers of a slide in position order: each one's kind
// and its position from the slide's start.
std::vector<std::pair<std::int32_t, std::int32_t>> SlideMarks(const EditorState& state,
                                                              std::int32_t SlideNo);

// The label number of each marker (parallel to MarkerTable): markers of one
// slide counted together from 1, Click and Auto alike.
std::vector<std::int32_t> MarkerRunningNumbers(const EditorState& state);
// Seconds from the start of the marker's slide; nullopt when the marker's
// slide is not in the table or the document has no rate.
std::optional<double> MarkerTimeInSlide(const EditorState& state, const FileMemoClass& doc,
                                        std::int32_t Marker);

// What lies under the mouse on the marker strip (30 pixels high): a marker
// (its glyph from y 9 to 29, x from its pixel - 2 to + 1) before a slide
// boundary (y 2 to 27, x from its pixel - 3 to + 2; the first slide's start is
// never hit, the closing entry is). Markers are searched from the last to the
// first, boundaries from the closing entry down, both the other way round
// while Shift is held. pixelOf gives a position's x on the strip.
struct StripHit {
  bool hit = false;
  std::int32_t slide = 0;    // the marker's slide, or the entry whose start it is
  std::int32_t marker = -1;  // the marker's index; -1 for a boundary
};
StripHit HitTestStrip(const EditorState& state,
                      const std::function<std::int32_t(std::int32_t)>& pixelOf, std::int32_t X,
                      std::int32_t Y, bool shift);

// Where a dragged item may be dropped, both ends included.
struct DragLimits {
  std::int32_t low = 0;
  std::int32_t high = 0;
};
// The start of entry Entry (2 .. SlideEntryCount; the first slide's start
// does not move): from the previous entry's start to the next entry's start
// (the document's length for the closing entry).
DragLimits BoundaryDragLimits(const EditorState& state, const FileMemoClass& doc,
                              std::int32_t Entry);
// A marker stays in its slide and does not pass its neighbours.
DragLimits MarkerDragLimits(const EditorState& state, std::int32_t Marker);

// Moves a marker to Position (clamped to its limits) as the step "Marker
// Drag"; it becomes SelectedMarker. False for an invalid marker.
bool MoveMarker(EditorSession& session, std::int32_t Marker, std::int32_t Position);
// Moves the start of entry Entry to Position (clamped) as the step "Slide
// Drag": markers that would end up in the wrong slide are deleted in the
// same step. False for an invalid entry.
bool MoveSlideBoundary(EditorSession& session, std::int32_t Entry, std::int32_t Position);
// Adds a Click (1) or Auto (2) marker at Position in the slide there, as the
// step "Add Click" / "Add Auto". False (nothing added) behind the last slide.
bool AddMarker(EditorSession& session, std::int32_t Kind, std::int32_t Position);
// Deletes a marker as the step "Delete Marker". False for an invalid index.
bool DeleteMarker(EditorSession& session, std::int32_t Marker);
// Next / previous marker: SelectedMarker moves on, wrapping around; nothing
// without markers.
void NextMarker(EditorSession& session);
void PreviousMarker(EditorSession& session);
// SelectedMarker back to the first marker when it lies outside the table.
void KeepSelectedMarkerValid(EditorSession& session);

}  // namespace audio::editor
