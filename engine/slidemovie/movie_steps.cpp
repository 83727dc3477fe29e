/*
 * Supplies the building blocks that the movie routines put together: a writer comes from
 * NewWriter, OpenMovie starts a file on it, AddHold places sprites, and CloseMovie finishes the
 * file and settles whether it counts as written. The caller carries the opening's error text from
 * OpenMovie to CloseMovie, which is to be called after a failed opening too. Outcomes gather in
 * the PublishState as failures or warnings.
 */
#include "engine/slidemovie/movie_steps.h"

#include <system_error>

#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/com/com.h"
#include "platform/ppt/errors.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"
#include "swfwriter/conversion_module.h"

namespace tsy {

namespace fs = std::filesystem;

void TraceFailedStep(std::string_view routine) noexcept {
  // The outer try keeps the noexcept promise: building the text can itself throw, and the trace
  // line is then dropped.
  try {
    std::string description;
    try {
      // Rethrows the exception in flight to sort it by type; with none being handled this would
      // end the program. ComError is caught first so that its number gets into the text.
      throw;
    } catch (const ppt::ComError& e) {
      description = std::to_string(e.number()) + " " + e.description();
    } catch (const std::exception& e) {
      description = e.what();
    } catch (...) {
      description = "unknown error";
    }
    plx::Trace(std::string(routine) + " > Error - " + description);
  } catch (...) {
  }
}

void StepBar(PublishState& state, std::string_view bar) {
  if (state.progress == nullptr) return;
  if (state.progress->Value(bar) < state.progress->Max(bar)) state.progress->Step(bar);
}

void ResetBar(PublishState& state, std::string_view bar, long long max) {
  if (state.progress == nullptr) return;
  // Value before maximum, so that an old value of 8 does not stand above a new maximum of 4.
  state.progress->SetValue(bar, 0);
  state.progress->SetMax(bar, max);
}

void SetBarValue(PublishState& state, std::string_view bar, long long value) {
  if (state.progress != nullptr) state.progress->SetValue(bar, value);
}

void SetLabel(PublishState& state, std::string_view label, std::string_view text) {
  if (state.progress != nullptr) state.progress->SetText(label, text);
}

std::shared_ptr<rendivex::IConversionModule> NewWriter(PublishState& state,
                                                       std::string_view failureMessage) {
  std::shared_ptr<rendivex::IConversionModule> module;
  if (plx::FAILED(plx::CreateObject(rendivex::registration::kVersionIndependentProgId, module)) ||
      !module) {
    // Needs state.prompter to be set; unlike state.progress it is not tested for null.
    state.prompter->MsgBox(std::string(failureMessage),
                           static_cast<int>(plx::MessageIcon::Critical),
                           std::string(plx::names::kMessageTitle));
    return nullptr;
  }
  UseRunWriteOptions(state, *module);
  return module;
}

void UseRunWriteOptions(const PublishState& state, rendivex::IConversionModule& module,
                        bool background) {
  rendivex::WriteOptions options;
  options.durable = state.stagingFolder.empty();
  options.background = background;
  options.keepJpeg = state.KeepJpegPictures;
  module.SetWriteOptions(options);
}

std::string OpenMovie(PublishState& state, rendivex::IConversionModule& module,
                      const fs::path& file, int width, int height) {
  if (module.OpenSwf(file.string(), width, height, static_cast<double>(state.MovieFrameRate),
                     state.SwfCompression) == rendivex::S_OK) {
    return {};
  }
  std::string error;
  module.GetLastError(&error);
  // Callers read an empty text as a successful opening, so a failure for which the writer has no
  // message gets a text of its own.
  return error.empty() ? "The movie could not be opened." : error;
}

void AddHold(rendivex::IConversionModule& module, const std::string& sprite) {
  module.Animate(sprite, rendivex::kPropX, 0, 0, 0, 1, 1);
}

bool CloseMovie(PublishState& state, rendivex::IConversionModule& module, const std::string& movie,
                const std::string& openError) {
  // CloseSwf stands first so that it runs even when opening failed; the other way round, && would
  // skip it.
  const bool closed = module.CloseSwf() == rendivex::S_OK && openError.empty();
  if (closed) return true;
  std::string reason = openError;
  if (reason.empty()) {
    // Reached only after a good opening, so the reason is the writer's own. A movie cut short by
    // too many characters still returns true.
    module.GetLastError(&reason);
    if (KeptIncomplete(state, 0, movie, reason)) return true;
  }
  RecordFailure(state, movie, reason.empty() ? "The movie was not written." : reason);
  return false;
}

bool KeptIncomplete(PublishState& state, long slide, const std::string& movie,
                   const std::string& closeError) {
  if (!closeError.starts_with(rendivex::kTooManyCharacters)) return false;
  Warn(state, {slide, movie, closeError});
  return true;
}

void RecordFailure(PublishState& state, std::string movie, std::string reason) {
  // Traced before the two strings are moved away.
  plx::Trace("Movie not written: " + movie + " - " + reason);
  state.failures.push_back({std::move(movie), std::move(reason)});
}

bool CopyIntoPlace(const fs::path& from, const fs::path& to) {
  // The source is read in full first, so an unreadable one neither creates the folder nor touches
  // the target.
  const std::optional<std::string> bytes = plx::ReadFileBytes(from);
  if (!bytes) return false;
  std::error_code ec;
  // The error code is not looked at; a folder that could not be made shows up as a failed write.
  fs::create_directories(to.parent_path(), ec);
  return static_cast<bool>(plx::WriteFileAtomic(to, *bytes));
}

}  // namespace tsy
