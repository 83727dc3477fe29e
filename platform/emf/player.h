// Metafile pictures (EMF and WMF, as presentations embed them) played onto
// pixels with Cairo: the records such pictures commonly use (polygons,
// polylines, Béziers, rectangles, ellipses, arcs, paths, text, bitmaps,
// pens and brushes, window and viewport mapping, the world transform, clip
// rectangles). What a record asks that is drawn simplified or left out is
// named in the result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace plx::emf {

struct Played {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;       // straight alpha, rows top to bottom
  std::vector<std::string> simplified;  // one short text per kind of record, once each
};

// Whether the bytes start as an EMF or a WMF (placeable or plain).
bool IsMetafile(std::string_view bytes);

// Plays the metafile onto a transparent picture of its frame at 96 dots per
// inch times scale, at most max_side pixels a side (the aspect kept). Fails
// for bytes that are no metafile or whose frame is empty; a record that runs
// past the data ends the playback with what was drawn.
plx::Result<Played> PlayMetafile(std::string_view bytes, double scale = 1, int max_side = 2048);

}  // namespace plx::emf
