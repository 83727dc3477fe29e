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
      if (error.empty()) error = "The movie could not be opened.";
    }
  });
  return error;
}

void CloseSlideMovie(PublishState& state, long slideIndex, const std::string& openError) {
  rendivex::IConversionModule& m = *state.ActiveConversionModule;
  const std::string S = std::to_string(slideIndex);
  bool closed = false;
  Guarded([&] {
    closed = m.CloseSwf() == rendivex::S_OK;
    plx::Trace("CreateSWF: Created swf");
  });
  std::string error;
  Guarded([&] { m.GetLastError(&error); });
  if (error.empty()) {
    plx::Trace("CreateSWF: " + S + ": Conversion complete");
  } else {
    plx::Trace("CreateSWF: " + S + ":" + error);
  }
  if (closed) return;
  if (openError.empty() && KeptIncomplete(state, slideIndex, SlideMovieName(slideIndex), error))
    return;
  std::string reason = !openError.empty() ? openError
                       : !error.empty()   ? error
                                          : "The movie was not written.";
  state.failures.push_back({SlideMovieName(slideIndex), std::move(reason)});
}

}  // namespace tsy
