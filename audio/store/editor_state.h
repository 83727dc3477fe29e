// The part of the narration editor's state that the wave document keeps in
// step with its edits: the slide boundaries and markers (they move with
// inserts and deletes), the selection and view (saved and restored by undo),
// the unsaved-changes flag, the format copy, and the Undo menu.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace audio {

struct SlideRec {
  std::string Title;
  std::string Track;
  std::int32_t StartPos = 0;  // position of the slide's first sample
};

struct MarkerRec {
  std::int32_t Kind = 0;  // 1 Click, 2 Auto
  float Time = 0;         // seconds from its slide's start, filled on saving
  std::int32_t Position = 0;
  std::int32_t SlideNo = 0;
  bool operator==(const MarkerRec&) const = default;
};

struct EditorState {
  // Every slide in order, then the closing entry (SlideEntryCount = size).
  std::vector<SlideRec> SlideTable;
  // MarkerCount = size.
  std::vector<MarkerRec> MarkerTable;
  std::int32_t SelStartPos = 0;
  std::int32_t SelEndPos = 0;
  std::int32_t ViewStartPos = 0;
  std::int32_t ViewLength = 0;
  bool WaveChanged = false;
  std::int32_t CurFmtChannel = 0;
  std::int32_t CurFmtFreq = 0;
  std::int32_t CurFmtBits = 0;

  // The Undo menu item and toolbar button: caption ("Undo [Cut]") and whether
  // they are enabled.
  std::function<void(const std::string& caption, bool enabled)> undoMenu;
  // Undo restored a format (the window's SetMenu_To_DefaultFormat).
  std::function<void()> formatRestored;
};

}  // namespace audio
