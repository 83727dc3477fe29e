// The picture that stands for a replaced slide (a quiz package, a learning
// game) while the author works: a rounded box with a few lines of text drawn
// on the slide, the slide exported as a PNG, that picture made the slide's
// own background (the master's background and shapes switched off), and the
// box deleted. The picture is made in a private folder of its own, which is
// removed once the slide holds the picture.
#pragma once

#include <vector>

#include "authoring/wizards/slide_objects.h"
#include "platform/base/result.h"
#include "platform/ppt/ppt.h"

namespace authoring::wizards {

// Draws the box over the whole slide with the lines (WritePlaceholderText),
// their sizes given for a 720 x 540 slide and scaled as the slide is (by the
// smaller of its width's and height's ratios), exports the slide, sets the background from
// the picture and deletes the box whatever happened. A failure (nothing
// drawn, no picture made or read) leaves the slide's background as it was
// and says why; the box is gone either way.
plx::Status PutPlaceholderPicture(ppt::Slide& slide, const std::vector<PlaceholderLine>& lines);

}  // namespace authoring::wizards
