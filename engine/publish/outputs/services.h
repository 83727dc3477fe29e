// The services the publishing outputs use besides the presentation and the
// run's progress sink: the platform defaults unless a caller (a test) hands
// in others.
#pragma once

#include <filesystem>

#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace tsy {

// Whether a publish opens what it made for the author (the published page in
// a viewer, a document, the folder of a zip): by the questions and the
// setting the dialogs use, at once without asking, or never (nobody is
// there to look: a script, a build machine).
enum class ShowResult { kAsk, kAlways, kNever };

struct OutputServices {
  plx::SettingsStore* settings = &plx::DefaultSettings();
  plx::Prompter* prompter = &plx::DefaultPrompter();
  // Runs the desktop's opener (xdg-open); the compressor goes through the
  // default runner (RunCompressor).
  plx::ProcessRunner* runner = &plx::DefaultProcessRunner();
  // Where e-mail drafts go; empty: plx::mail::DraftsFolder().
  std::filesystem::path drafts_folder{};
  // Whether the document or the folder of its zip is opened at the end.
  ShowResult showResult = ShowResult::kAsk;
  // Filled with the file an output delivered (the document, its zip or the
  // e-mail draft), for the caller to tell the author; null: not asked.
  std::filesystem::path* delivered = nullptr;
};

}  // namespace tsy
