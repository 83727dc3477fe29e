/*
 * Shows the notice about the password file, with a saved setting as its memory of what was already
 * told.
 */
#include "platform/ui/services.h"

#include <exception>
#include <filesystem>
#include <string>

#include "platform/base/names.h"
#include "platform/base/trace.h"

namespace plx::ui {

void TellWherePasswordIsKept(std::string_view what, plx::SecretStore& secrets,
                             plx::SettingsStore& settings, plx::Prompter& prompter) {
  // A standard exception from the stores or the prompter ends in the trace, so a failed notice
  // does not reach the caller as an error.
  try {
    const std::filesystem::path file = secrets.Location();
    if (file.empty()) return;
    // Compares the path itself, not a yes/no flag, so a file at another place is announced again.
    if (settings.GetSetting(names::kApp, names::section::kOptions, names::key::kPasswordFileTold,
                            "") == file.string())
      return;
    plx::MessageBoxRequest r;
    r.text = "No secret service is running, so " + std::string(what) + " is kept in the file " +
             file.string() + ", which only you can read and write.";
    r.caption = std::string(names::kMessageTitle);
    r.icon = plx::MessageIcon::Information;
    prompter.MessageBox(r);
    // Saved after the box has returned: if showing it throws, the notice is due again next time.
    settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kPasswordFileTold,
                         file.string());
  } catch (const std::exception& e) {
    plx::Trace("TellWherePasswordIsKept: " + std::string(e.what()));
  }
}

}  // namespace plx::ui
