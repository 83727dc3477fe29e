/*
 * Opens and closes one slide's movie through the active conversion module and turns the writer's
 * answer into a trace line and, for a movie that was not written, an entry in state.failures. The
 * text that OpenSlideMovie returns has to be handed on to CloseSlideMovie, because that is how the
 * first failure reaches the record. With state.MoviesInParallel closing only queues the outcome,
 * so FinishPendingMovies must run after the last close or those outcomes are never told.
 */
#include "engine/slidemovie/slide_movie.h"

#include "engine/slidemovie/error_report.h"
#include "engine/slidemovie/movie_steps.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

std::string SlideMovieName(long slideIndex) {
  return "slide" + std::to_string(slideIndex) + ".swf";
}

std::string OpenSlideMovie(PublishState& state, long slideIndex, const SlideStage& stage) {
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  std::string error;
  Guarded([&] {
    const std::string file = (state.SWFPath / SlideMovieName(slideIndex)).string();
    if (m.OpenSwf(file, stage.width, stage.height, static_cast<double>(state.MovieFrameRate),
                  state.SwfCompression) != rendivex::S_OK) {
      m.GetLastError(&error);
      // An empty text means success to the caller, so a failure without a text of its own needs
      // this one.
      if (error.empty()) error = "The movie could not be opened.";
    }
  });
  return error;
}

namespace {

// What became of a closed slide movie: traced, and recorded in state.failures
// when it was not written.
void SlideMovieOutcome(PublishState& state, rendivex::IConversionModule& m, long slideIndex,
                       const std::string& openError, bool closed) {
  const std::string S = std::to_string(slideIndex);
  std::string error;
  Guarded([&] { m.GetLastError(&error); });
  if (error.empty()) {
    plx::Trace("CreateSWF: " + S + ": Conversion complete");
  } else {
    plx::Trace("CreateSWF: " + S + ":" + error);
  }
  if (closed) return;
  // KeptIncomplete is asked only about a movie that did open; when it answers true, the slide gets
  // no entry in state.failures.
  if (openError.empty() && KeptIncomplete(state, slideIndex, SlideMovieName(slideIndex), error))
    return;
  std::string reason = !openError.empty() ? openError
                       : !error.empty()   ? error
                                          : "The movie was not written.";
  state.failures.push_back({SlideMovieName(slideIndex), std::move(reason)});
}

}  // namespace

void CloseSlideMovie(PublishState& state, long slideIndex, const std::string& openError) {
  // This copy of the shared pointer goes into the queue and keeps the slide's writer alive there
  // after state.ActiveConversionModule is given another one.
  const std::shared_ptr<rendivex::IConversionModule> module = state.ActiveConversionModule;
  rendivex::IConversionModule& m = *module;
  bool closed = false;
  Guarded([&] {
    closed = m.CloseSwf() == rendivex::S_OK;
    plx::Trace("CreateSWF: Created swf");
  });
  if (state.MoviesInParallel) {
    // Told in slide order, once the movies before it are written.
    state.pendingMovies.push_back({module, slideIndex, openError, closed});
    return;
  }
  SlideMovieOutcome(state, m, slideIndex, openError, closed);
}

void FinishPendingMovies(PublishState& state) {
  // The list is taken over before the waiting starts, so a second call finds an empty queue and
  // reports no movie twice.
  std::vector<PublishState::PendingMovie> pending = std::move(state.pendingMovies);
  state.pendingMovies.clear();
  for (PublishState::PendingMovie& p : pending) {
    bool written = false;
    // A movie whose close failed is not waited for. Its written flag stays false, as it does when
    // the wait itself fails, and it goes on to be handled as not written.
    if (p.closed) Guarded([&] { written = p.writer->WaitForMovie() == rendivex::S_OK; });
    SlideMovieOutcome(state, *p.writer, p.slide, p.openError, written);
  }
}

}  // namespace tsy
