// What every dialog's model works with: the one services struct of the
// dialogs. A dialog's own services derive from it and add only what is the
// dialog's own (a view callback, a test seam); the model reaches the
// platform's services through Settings(), Secrets() and Prompter(), whose
// fallbacks are the process-wide defaults.
#pragma once

#include <memory>

#include "authoring/core/library_folders.h"
#include "platform/ppt/ppt.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {

struct DialogServices {
  std::shared_ptr<ppt::Application> app;   // may be null where a dialog needs none
  plx::SettingsStore* settings = nullptr;  // nullptr: plx::DefaultSettings()
  plx::SecretStore* secrets = nullptr;     // nullptr: plx::DefaultSecretStore()
  plx::Prompter* prompter = nullptr;       // nullptr: plx::DefaultPrompter()
  LibraryServices library;                 // where the author's libraries are

  plx::SettingsStore& Settings() const { return settings ? *settings : plx::DefaultSettings(); }
  plx::SecretStore& Secrets() const { return secrets ? *secrets : plx::DefaultSecretStore(); }
  plx::Prompter& Prompter() const { return prompter ? *prompter : plx::DefaultPrompter(); }
  // The open deck of `app`; nullptr without an application or an open deck.
  ppt::Presentation* ActivePresentation() const;
};

}  // namespace authoring
