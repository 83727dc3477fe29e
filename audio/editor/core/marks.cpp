/*
 * Answers questions about the slide and marker tables in the editor's state and carries out the
 * edits made on them. Slide numbers count from 1, while marker indexes count from 0. Each edit
 * checks its index or position, limits or refuses it, tells the document about the change under a
 * step name, and leaves the markers sorted by position with WaveChanged set. The order of telling
 * and changing matters, because the document is given marker indexes that must still point at the
 * intended record.
 */
#include "audio/editor/core/marks.h"

#include <algorithm>

#include "audio/editor/core/session.h"

namespace audio::editor {

std::int32_t SlideEntryCount(const EditorState& state) {
  return static_cast<std::int32_t>(state.SlideTable.size());
}

// Numbers outside the table give 0 instead of an error, so callers that need to tell this from a
// real start must check the number themselves.
std::int32_t SlideStartPos(const EditorState& state, std::int32_t SlideNo) {
  if (SlideNo < 1 || SlideNo > SlideEntryCount(state)) return 0;
  return state.SlideTable[static_cast<std::size_t>(SlideNo - 1)].StartPos;
}

std::int32_t SlideEndPos(const EditorState& state, const FileMemoClass& doc, std::int32_t SlideNo) {
  const std::int32_t count = SlideEntryCount(state);
  if (SlideNo < 1 || SlideNo > count) return 0;
  // The end is exclusive, one past the last sample, so the final sample still belongs to the last
  // entry. For other entries it is the start of the next one.
  if (SlideNo == count) return doc.WavWaveINos() + 1;
  // SlideNo used unreduced as a 0-based index is the following entry.
  return state.SlideTable[static_cast<std::size_t>(SlideNo)].StartPos;
}

std::int32_t SlideAt(const EditorState& state, const FileMemoClass& doc, std::int32_t Position) {
  for (std::int32_t i = 1; i < SlideEntryCount(state); ++i)
    if (SlideStartPos(state, i) <= Position && Position < SlideEndPos(state, doc, i)) return i;
  return 0;
}

void SortMarkers(EditorState& state) {
  // Stable, so markers at the same position keep their order and their indexes do not swap on a
  // repeated sort.
  std::stable_sort(state.MarkerTable.begin(), state.MarkerTable.end(),
                   [](const MarkerRec& a, const MarkerRec& b) { return a.Position < b.Position; });
}

// Returns kind and offset from the slide's start, in table order; markers of other kinds are left
// out. A marker at 5000 in a slide starting at 4000 gives 1000.
std::vector<std::pair<std::int32_t, std::int32_t>> SlideMarks(const EditorState& state,
                                                              std::int32_t SlideNo) {
  std::vector<std::pair<std::int32_t, std::int32_t>> marks;
  const std::int32_t start = SlideStartPos(state, SlideNo);
  for (const MarkerRec& m : state.MarkerTable)
    if (m.SlideNo == SlideNo && (m.Kind == kClickMarker || m.Kind == kAutoMarker))
      marks.emplace_back(m.Kind, m.Position - start);
  return marks;
}

std::vector<std::int32_t> MarkerRunningNumbers(const EditorState& state) {
  std::vector<std::int32_t> numbers;
  numbers.reserve(state.MarkerTable.size());
  std::int32_t running = 0;
  std::int32_t slide = 0;
  for (std::size_t i = 0; i < state.MarkerTable.size(); ++i) {
    const MarkerRec& m = state.MarkerTable[i];
    // The count restarts whenever the slide number differs from the record before, so it relies on
    // a slide's markers standing together. Slides 1, 1, 2 give 1, 2, 1.
    if (i == 0 || m.SlideNo != slide) running = 0;
    slide = m.SlideNo;
    numbers.push_back(++running);
  }
  return numbers;
}

std::optional<double> MarkerTimeInSlide(const EditorState& state, const FileMemoClass& doc,
                                        std::int32_t Marker) {
  if (Marker < 0 || Marker >= static_cast<std::int32_t>(state.MarkerTable.size()))
    return std::nullopt;
  const MarkerRec& m = state.MarkerTable[static_cast<std::size_t>(Marker)];
  if (m.SlideNo < 1 || m.SlideNo > SlideEntryCount(state) || doc.WavFmtFreq() <= 0)
    return std::nullopt;
  // Converted to double before dividing to keep fractions of a second. With 44100 samples per
  // second, a marker 22050 samples after its slide's start gives 0.5.
  return static_cast<double>(m.Position - SlideStartPos(state, m.SlideNo)) / doc.WavFmtFreq();
}

// Markers are tried before slide boundaries, so a marker wins where the two overlap. Without shift
// the search runs from the last entry back, with shift from the first on, which lets the user
// reach either of two marks lying on top of each other.
StripHit HitTestStrip(const EditorState& state,
                      const std::function<std::int32_t(std::int32_t)>& pixelOf, std::int32_t X,
                      std::int32_t Y, bool shift) {
  StripHit found;
  const auto markers = static_cast<std::int32_t>(state.MarkerTable.size());
  if (Y >= 9 && Y <= 29) {
    for (std::int32_t k = 0; k < markers; ++k) {
      const std::int32_t i = shift ? k : markers - 1 - k;
      const MarkerRec& m = state.MarkerTable[static_cast<std::size_t>(i)];
      const std::int32_t x = pixelOf(m.Position);
      // Four pixels wide, from two left of the mark to one right of it; boundaries below get six.
      if (x - 2 <= X && X <= x + 1) {
        found.hit = true;
        found.marker = i;
        found.slide = m.SlideNo;
        return found;
      }
    }
  }
  if (Y >= 2 && Y <= 27) {
    const std::int32_t count = SlideEntryCount(state);
    for (std::int32_t k = 0; k + 2 <= count; ++k) {
      // Entry 1 is left out, as its start is not a boundary that can be dragged. With four entries
      // the order is 4, 3, 2, or 2, 3, 4 with shift.
      const std::int32_t entry = shift ? 2 + k : count - k;
      const std::int32_t x = pixelOf(SlideStartPos(state, entry));
      if (x - 3 <= X && X <= x + 2) {
        found.hit = true;
        found.slide = entry;
        return found;
      }
    }
  }
  return found;
}

// A boundary may move between the starts of its two neighbours; the last one may go up to the
// document's last sample.
DragLimits BoundaryDragLimits(const EditorState& state, const FileMemoClass& doc,
                              std::int32_t Entry) {
  DragLimits limits;
  limits.low = Entry <= 1 ? 0 : SlideStartPos(state, Entry - 1);
  limits.high =
      Entry == SlideEntryCount(state) ? doc.WavWaveINos() : SlideStartPos(state, Entry + 1);
  return limits;
}

// Starts from the marker's own slide and then narrows to the neighbouring markers, so a drag
// cannot change the order. In a slide from 1000 to 5000 with neighbours at 2000 and 3000, the
// limits are 2000 and 3000. An index outside the table gives the default limits.
DragLimits MarkerDragLimits(const EditorState& state, std::int32_t Marker) {
  DragLimits limits;
  const auto& table = state.MarkerTable;
  if (Marker < 0 || Marker >= static_cast<std::int32_t>(table.size())) return limits;
  const std::int32_t s = table[static_cast<std::size_t>(Marker)].SlideNo;
  limits.low = s <= 1 ? 0 : SlideStartPos(state, s);
  limits.high = SlideStartPos(state, s + 1);
  if (Marker > 0 && table[static_cast<std::size_t>(Marker - 1)].Position > limits.low)
    limits.low = table[static_cast<std::size_t>(Marker - 1)].Position;
  if (Marker + 1 < static_cast<std::int32_t>(table.size()) &&
      table[static_cast<std::size_t>(Marker + 1)].Position < limits.high)
    limits.high = table[static_cast<std::size_t>(Marker + 1)].Position;
  return limits;
}

namespace {

std::int32_t Clamp(std::int32_t p, const DragLimits& limits) {
  // The lower limit is applied last and wins if the two ever cross.
  return std::max(limits.low, std::min(p, limits.high));
}

// A removal as the table does it: the last record takes the slot.
void RemoveMarkerAt(EditorState& state, std::int32_t Marker) {
  auto& table = state.MarkerTable;
  table[static_cast<std::size_t>(Marker)] = table.back();
  table.pop_back();
}

}  // namespace

bool MoveMarker(EditorSession& session, std::int32_t Marker, std::int32_t Position) {
  EditorState& state = session.State();
  if (Marker < 0 || Marker >= static_cast<std::int32_t>(state.MarkerTable.size())) return false;
  const std::int32_t t = Clamp(Position, MarkerDragLimits(state, Marker));
  FileMemoClass& doc = session.Document();
  // The document is told twice under one step name: with 2 while the record still has its old
  // position, and with 1 once it has the new one. Only the second call passes true.
  doc.MarkerOneChanged(2, Marker, "Marker Drag", false);
  state.MarkerTable[static_cast<std::size_t>(Marker)].Position = t;
  doc.MarkerOneChanged(1, Marker, "Marker Drag", true);
  // The index stays right through the sort, because the clamped position lies between those of the
  // neighbouring markers.
  session.SelectedMarker = Marker;
  SortMarkers(state);
  state.WaveChanged = true;
  return true;
}

bool MoveSlideBoundary(EditorSession& session, std::int32_t Entry, std::int32_t Position) {
  EditorState& state = session.State();
  FileMemoClass& doc = session.Document();
  if (Entry < 2 || Entry > SlideEntryCount(state)) return false;
  const std::int32_t t = Clamp(Position, BoundaryDragLimits(state, doc, Entry));
  std::vector<std::int32_t> wrongSide;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(state.MarkerTable.size()); ++i) {
    const MarkerRec& m = state.MarkerTable[static_cast<std::size_t>(i)];
    // Markers that would end up on the other side of the boundary are removed, not moved to the
    // other slide. Moving the start of slide 3 from 1000 to 1500 drops its marker at 1200; moving
    // it to 800 drops slide 2's marker at 900.
    if ((m.SlideNo == Entry && m.Position < t) || (m.SlideNo == Entry - 1 && m.Position >= t))
      wrongSide.push_back(i);
  }
  // Highest index first. Removal fills the slot with the last record, and in this order that
  // record is never one still waiting to be removed.
  std::sort(wrongSide.rbegin(), wrongSide.rend());
  if (!wrongSide.empty()) {
    doc.MarkerManyChanged(2, wrongSide, "Slide Drag", false);
    for (std::int32_t i : wrongSide) RemoveMarkerAt(state, i);
  }
  // Called while the slide table still holds the old start.
  doc.SlidesBeingChanged("Slide Drag", true);
  state.SlideTable[static_cast<std::size_t>(Entry - 1)].StartPos = t;
  SortMarkers(state);
  state.WaveChanged = true;
  return true;
}

bool AddMarker(EditorSession& session, std::int32_t Kind, std::int32_t Position) {
  if (Kind != kClickMarker && Kind != kAutoMarker) return false;
  EditorState& state = session.State();
  const std::int32_t slide = SlideAt(state, session.Document(), Position);
  if (slide == 0) return false;
  MarkerRec m;
  m.Kind = Kind;
  m.Position = Position;
  m.SlideNo = slide;
  // Appended before the document is told, since the call passes the new record's index; sorting
  // first would make that index point elsewhere.
  state.MarkerTable.push_back(m);
  session.Document().MarkerOneChanged(1, static_cast<std::int32_t>(state.MarkerTable.size()) - 1,
                                      Kind == kClickMarker ? "Add Click" : "Add Auto", true);
  SortMarkers(state);
  state.WaveChanged = true;
  return true;
}

bool DeleteMarker(EditorSession& session, std::int32_t Marker) {
  EditorState& state = session.State();
  if (Marker < 0 || Marker >= static_cast<std::int32_t>(state.MarkerTable.size())) return false;
  // Told before the removal, while the index still refers to the marker being deleted.
  session.Document().MarkerOneChanged(2, Marker, "Delete Marker", true);
  RemoveMarkerAt(state, Marker);
  SortMarkers(state);
  state.WaveChanged = true;
  return true;
}

void NextMarker(EditorSession& session) {
  const auto count = static_cast<std::int32_t>(session.State().MarkerTable.size());
  if (count == 0) return;
  // The selection may be stale after markers were deleted, so it is brought into range before
  // stepping. Past the last marker it wraps to the first.
  KeepSelectedMarkerValid(session);
  session.SelectedMarker = session.SelectedMarker + 1 >= count ? 0 : session.SelectedMarker + 1;
}

void PreviousMarker(EditorSession& session) {
  const auto count = static_cast<std::int32_t>(session.State().MarkerTable.size());
  if (count == 0) return;
  KeepSelectedMarkerValid(session);
  session.SelectedMarker = session.SelectedMarker <= 0 ? count - 1 : session.SelectedMarker - 1;
}

// An index out of range becomes 0, also when the table is empty, so 0 alone does not prove that a
// marker exists.
void KeepSelectedMarkerValid(EditorSession& session) {
  const auto count = static_cast<std::int32_t>(session.State().MarkerTable.size());
  if (session.SelectedMarker < 0 || session.SelectedMarker >= count) session.SelectedMarker = 0;
}

}  // namespace audio::editor
