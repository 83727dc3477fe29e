// CreateSWF: the slide movie loop of a publish. It has the head of
// presentation.xml written, then walks the active presentation's slides and,
// for each, either hands a quiz or learning-game slide to its exporter (with
// a movie of the slide's narration when it has one) or writes the slide's
// movie "slide<SlideIndex>.swf" through a new ConversionModule while it
// gathers the slide's entry of presentation.xml; after the last slide it has
// the document written.
//
// Per normal slide, in order: background picture (the slide's own
// background, with the master's artwork pasted as a group when the slide
// shows it), narration, the entry's head, OpenSwf, the background sprite
// "BGSlide", the master's slide-number, date and footer items, the player
// scripts, every shape through the sprite builders, the animation steps, the
// timing sprites and the "finish" event, CloseSwf, the entry's tail.
//
// The publish run sets state (MovieFrameRate, SwfCompression, PresenterType,
// settings, prompter, progress; staging through BeginStaging) and hands the
// loop its neighbours. Movies are written only through the class registry's
// "ConversionModule.ConversionModule".
//
// Failures: every step is guarded; one that fails is traced ("Create Error#
// …") and costs that step only: a condition that cannot be evaluated counts
// as not met, a line that cannot be made is left empty or out while the
// slide's element stays well nested, and the next slide is always reached. A
// movie that was not written is recorded in state.failures with the writer's
// text. What the loop changes in the presentation for a slide (the pasted
// master artwork and items, hidden shapes shown, vertical text turned) is
// undone before the slide ends, whatever failed.
#pragma once

#include "engine/slidemovie/neighbours.h"
#include "engine/support/publish_state.h"

namespace tsy {

void CreateSWF(PublishState& state, const SlideLoopNeighbours& neighbours,
               const ImageQualitySettings& quality);

}  // namespace tsy
