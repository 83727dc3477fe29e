// What the publish's small movies (master backgrounds, logo, presenter photos)
// share: steps that are traced and skipped when they fail, the progress bars,
// the writer, the movie's opening and closing, and copies put in place.
//
// The routines that write these movies go on past a failing step: a step that
// throws is traced as "<routine> > Error - <description>" and skipped, and a
// condition that cannot be evaluated counts as not met. A movie that was not
// written is recorded in PublishState::failures.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/support/publish_state.h"

namespace rendivex {
class IConversionModule;
struct WriteOptions;
}

namespace tsy {

// Traces "<routine> > Error - <description>" for the exception being handled.
// Call inside a catch.
void TraceFailedStep(std::string_view routine) noexcept;

// Runs one step; what it throws is traced and the step is skipped. True when
// it ran through.
template <class Step>
bool RunStep(std::string_view routine, Step&& step) noexcept {
  try {
    std::forward<Step>(step)();
    return true;
  } catch (...) {
    TraceFailedStep(routine);
    return false;
  }
}

// Evaluates a condition; one that throws is traced and is not met.
template <class Test>
bool Holds(std::string_view routine, Test&& test) noexcept {
  try {
    return static_cast<bool>(std::forward<Test>(test)());
  } catch (...) {
    TraceFailedStep(routine);
    return false;
  }
}

// ---- Progress (state.progress may be null: then nothing is shown) ---------------

// Raises the bar by one unless it is at its maximum.
void StepBar(PublishState& state, std::string_view bar);
// Starts the bar again at 0 of max.
void ResetBar(PublishState& state, std::string_view bar, long long max);
void SetBarValue(PublishState& state, std::string_view bar, long long value);
void SetLabel(PublishState& state, std::string_view label, std::string_view text);

// ---- The writer -------------------------------------------------------------------

// A new SWF writer ("ConversionModule.ConversionModule") with the run's
// write options (UseRunWriteOptions); null when it cannot be created, after
// the critical message box with failureMessage.
std::shared_ptr<rendivex::IConversionModule> NewWriter(PublishState& state,
                                                       std::string_view failureMessage);

// Gives the writer the run's write options: a movie of the staging folder is
// not flushed to disk, a JPEG is kept as stored with KeepJpegPictures, and
// the writer's workers finish the movie with background (the caller then
// waits for it: FinishPendingMovies).
void UseRunWriteOptions(const PublishState& state, rendivex::IConversionModule& module,
                        bool background = false);

// Opens file as the writer's movie at the run's frame rate and compression;
// the writer's error text ("" when it opened).
std::string OpenMovie(PublishState& state, rendivex::IConversionModule& module,
                      const std::filesystem::path& file, int width, int height);

// The hold record that places a top-level sprite in frame 0 and moves nothing.
void AddHold(rendivex::IConversionModule& module, const std::string& sprite);

// Closes the movie; true when it was written. A movie that was not written is
// recorded in state.failures under its file name with the writer's reason
// (openError when opening had failed).
bool CloseMovie(PublishState& state, rendivex::IConversionModule& module, const std::string& movie,
                const std::string& openError);

// A movie that ran out of character ids is written with what it could hold:
// when the close's error says so, the author is warned once (slide 0 when it
// is no slide's) and the movie counts as written.
bool KeptIncomplete(PublishState& state, long slide, const std::string& movie,
                   const std::string& closeError);

// Records a movie that was not written.
void RecordFailure(PublishState& state, std::string movie, std::string reason);

// ---- Files ------------------------------------------------------------------------

// Copies from into to, making to's folder when missing; the target is written
// atomically (a failed copy leaves the old file as it was). False on failure.
bool CopyIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tsy
