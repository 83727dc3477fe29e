// The platform's part of the dialogs' services: the settings, the secret
// store and the prompter, each falling back to the process-wide default. The
// author's dialogs extend it with the presentation and the library
// (authoring::DialogServices); a program without presentations (the
// uploader) derives its own services from it directly.
#pragma once

#include <string_view>

#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace plx::ui {

struct Services {
  plx::SettingsStore* settings = nullptr;  // nullptr: plx::DefaultSettings()
  plx::SecretStore* secrets = nullptr;     // nullptr: plx::DefaultSecretStore()
  plx::Prompter* prompter = nullptr;       // nullptr: plx::DefaultPrompter()

  plx::SettingsStore& Settings() const { return settings ? *settings : plx::DefaultSettings(); }
  plx::SecretStore& Secrets() const { return secrets ? *secrets : plx::DefaultSecretStore(); }
  plx::Prompter& Prompter() const { return prompter ? *prompter : plx::DefaultPrompter(); }
};

// Where no secret service runs, the secret store keeps passwords in its 0600
// file: after `what` ("the FTP password") was stored there, the author is
// told which file, once for that file (the setting PasswordFileTold keeps
// it). Nothing is said for the other backends.
void TellWherePasswordIsKept(std::string_view what, plx::SecretStore& secrets,
                             plx::SettingsStore& settings, plx::Prompter& prompter);

}  // namespace plx::ui
