// Two preparations of a slide before its shapes are converted: the picture of
// the slide's own background, and the master's slide-number, footer and date
// items made ordinary shapes of the slide.
//
// Both work on the author's presentation and leave it as they found it: the
// duplicate slide of the background picture is removed on every path, and a
// pasted item is either handed to the caller (who deletes it once the slide's
// movie is written) or deleted again. A step that fails is traced and
// skipped; a condition that cannot be evaluated counts as not met.
#pragma once

#include <filesystem>

#include "engine/slidemovie/neighbours.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Writes file (a PNG, written fast: it is read back at once) showing the
// slide's background alone: a duplicate of the slide without the master's
// shapes and with its own shapes hidden is exported and removed again. A null
// slide, a failed duplicate or a failed export leave no file.
void CreateSlideBGJPEG(ppt::Slide* slide, const std::filesystem::path& file);

// Pastes onto the slide the master's items that the slide shows, from the
// master behind the slide (GetMasterObject: the title master's for a
// title-layout slide when there is one, else the slide master's; nothing
// when the master cannot be read):
//   - the slide number: a master slide-number placeholder when the slide
//     shows slide numbers, any other shape holding the slide-number field
//     always; sent to the back (one step forward when the slide has a
//     background of its own), a "*" in its text replaced by the slide number;
//     a slide-number field in it shows the slide's number;
//   - the footer when the slide shows it;
//   - the date when the slide shows it: an updating date always (kept behind
//     the slide's shapes, deleted when it has no text), a fixed date when the
//     master's item or the slide's fixed text has text.
// A master placeholder is not pasted where the slide holds its own
// placeholder of that type (as slides read from a file do): the slide shows
// the item there, once.
// A pasted footer or fixed date is deleted when its trimmed text is empty or
// a lone "?", sent to the back when it is one other character, and left on
// top when it is longer.
MasterItems CopyMasterHeadersFooters(ppt::Presentation& presentation, ppt::Slide& slide);

}  // namespace tsy
