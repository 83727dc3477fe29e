// The services the publishing outputs use besides the presentation and the
// run's progress sink: the platform defaults unless a caller (a test) hands
// in others.
#pragma once

#include <filesystem>

#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace tsy {

struct OutputServices {
  plx::SettingsStore* settings = &plx::DefaultSettings();
  plx::Prompter* prompter = &plx::DefaultPrompter();
  // Runs the desktop's opener (xdg-open); the compressor goes through the
  // default runner (RunCompressor).
  plx::ProcessRunner* runner = &plx::DefaultProcessRunner();
  // Where e-mail drafts go; empty: plx::mail::DraftsFolder().
  std::filesystem::path drafts_folder{};
  // Filled with the file an output delivered (the document, its zip or the
  // e-mail draft), for the caller to tell the author; null: not asked.
  std::filesystem::path* delivered = nullptr;
};

}  // namespace tsy
