// Opening and closing one slide's movie "slide<SlideIndex>.swf" in the
// publish's swf folder, with the values every slide movie shares.
#pragma once

#include <string>

#include "engine/support/publish_state.h"

namespace tsy {

// The slide movie's stage: the slide size in points × 16, in twips.
struct SlideStage {
  int width = 0, height = 0;
};

std::string SlideMovieName(long slideIndex);

// OpenSwf on state.SWFPath/slide<S>.swf with the stage, MovieFrameRate and
// SwfCompression. Returns the writer's text when the movie could not be
// opened, else "".
std::string OpenSlideMovie(PublishState& state, long slideIndex, const SlideStage& stage);

// CloseSwf, then the writer's last error, traced as "CreateSWF: S:" + text
// (a call that failed on the way leaves its text even when the movie was
// written), or "CreateSWF: S: Conversion complete". A movie that was not
// written is recorded in state.failures with the text of its first failure
// (openError when it never opened).
// With state.MoviesInParallel a movie closed in memory is left to the
// writer's workers and waits in state.pendingMovies; FinishPendingMovies
// waits for them in slide order and then traces and records each as above.
void CloseSlideMovie(PublishState& state, long slideIndex, const std::string& openError);
void FinishPendingMovies(PublishState& state);

}  // namespace tsy
