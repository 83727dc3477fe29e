// The uploader without windows, for a session without a screen (no
// DISPLAY or WAYLAND_DISPLAY, QT_QPA_PLATFORM "offscreen" or "minimal") or
// when started with "--headless": the same dialog model, OK pressed at once
// with the default saved account, questions asked through the headless
// prompter (PLX_PROMPT_ANSWERS scripts them; the portal folder is a chooser
// answered "path:/Root folder/Child folder"), progress and outcome printed on
// standard error.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "platform/ui/prompter.h"
#include "uploader/command_line.h"
#include "uploader/uploader_model.h"

namespace uploader {

// True when the session has a screen Qt can show windows on.
bool ScreenAvailable();

// The dialogs without windows: no account can be added or edited; the
// folder is asked for as a path.
class HeadlessDialogs final : public UploaderDialogs {
 public:
  HeadlessDialogs(const HostingClient& client, plx::Prompter& prompter, std::ostream& err);
  std::optional<SavedAccount> EditAccount(const SavedAccount& preset) override;
  std::optional<AccountList> ManageAccounts(const AccountList& accounts) override;
  std::optional<std::string> BrowseFolders(const std::string& server, const std::string& user,
                                           const std::string& password, ServerKind kind) override;

  // Why the last dialog gave no answer ("" when it was not asked or answered).
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  const HostingClient& client_;
  plx::Prompter& prompter_;
  std::ostream& err_;
};

// Runs one upload to its end. services.ui and services.dialogs are set here
// (left as given when set). Its last line says how it ended ("plexivo-uploader:
// Upload successful", "...: nothing was uploaded: no account is saved ..."),
// and so does the result, the program's exit code (ExitCode).

int RunHeadless(const CommandLine& commandLine, UploaderServices services, std::ostream& err);

}  // namespace uploader
