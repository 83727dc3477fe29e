// A shape's text as text objects of the slide movie: every piece (a line of
// a paragraph of a run) at the place the presentation lays it out, in its
// face, size and colour, with bullets, font-shadow and shape-shadow copies
// and invisible buttons over hyperlinked text.
//
// Two object-model generations share one walk and differ where their
// builders differ (TextPath): 2002 and later make one top-level sprite per
// paragraph "<sprite name>paragraph<k>" and end the last one; 97 and 2000
// put the text into the caller's open sprite and, for the paragraphs that
// build on their own, open sprites "Shape<depth>" and leave the last open.
//
// The presentation is left as it was found: the grey marks and symbol fonts
// set to split the runs are put back when the walk ends, on every path. A
// step that fails is passed over (traced on the 2002 path while the engine's
// trace log is on); a condition that cannot be evaluated is not met.
#pragma once

#include <string>

#include "engine/sprites/sprite_build.h"

namespace tsy {

enum class TextPath { kTimeline, kLegacy };

// The largest font size the writer's text records hold (20 x size in 16 bits).
inline constexpr int kMaxTextFontSize = 3276;

void ConvertShapeText(SpriteBuild& build, ppt::Shape& shape, const TextPlace& place, TextPath path);

// The paragraph sprite's turn, degrees: the shape's and its text box's, the
// group item's text box counted twice.
float ParagraphRotation(const PublishState& state, float shapeRotation);

}  // namespace tsy
