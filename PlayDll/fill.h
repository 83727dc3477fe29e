// The play-stream fill: the one routine that puts sound into a segment of
// the play buffer, for both engines.
#pragma once

#include "PlayDll/play_state.h"

namespace playdll {

// Fills segment 1 or 2 of s.PlayBuffer with the next run of the loaded wave
// in the play direction (at most SegmentFrames samples per channel, 8-bit
// values widened to 16 bits, the rest of the segment silent) and advances
// StartPos. False when nothing was left (FilledFrames 0, EndMs 1). A block
// that cannot be read throws audio::StoreError naming its file.
bool FillPlaySegment(ServerPlayState& s, int Segment);

}  // namespace playdll
