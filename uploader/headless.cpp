/*
 * Runs the uploader's model to its end without windows. RunHeadless fills in its own event queue
 * and dialogs where none were given, presses OK once, then processes events until the model has
 * ended or is idle again. The dialogs answer from the prompter or not at all, and keep the reason
 * in why_, which becomes part of the closing message when nothing was uploaded.
 */
#include "uploader/headless.h"

#include <cstdlib>
#include <ostream>

#include "uploader/dialog_models.h"

namespace uploader {

// Qt's own variable decides first: "xcb" counts as a screen even without DISPLAY, and "offscreen:"
// with options does not. Variables set to an empty text count as unset.
bool ScreenAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string qpa = platform ? platform : "";
  if (qpa.starts_with("offscreen") || qpa.starts_with("minimal")) return false;
  if (!qpa.empty()) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

HeadlessDialogs::HeadlessDialogs(const HostingClient& client, plx::Prompter& prompter,
                                 std::ostream& err)
    : client_(client), prompter_(prompter), err_(err) {}

std::optional<SavedAccount> HeadlessDialogs::EditAccount(const SavedAccount&) {
  why_ = "no account is saved for this kind of server; add one in the uploader's window";
  err_ << "plexivo-uploader: " << why_ << "\n";
  return std::nullopt;
}

std::optional<AccountList> HeadlessDialogs::ManageAccounts(const AccountList&) {
  return std::nullopt;
}

std::optional<std::string> HeadlessDialogs::BrowseFolders(const std::string& server,
                                                          const std::string& user,
                                                          const std::string& password, ServerKind) {
  // Drops the reason of an earlier dialog, which would otherwise be reported for this one.
  why_.clear();
  FolderBrowserModel browser(client_, server, user, password, prompter_);
  if (!browser.Open()) {
    why_ = "the server's folders could not be read";
    return std::nullopt;
  }
  plx::FolderDialogRequest r;
  r.title = "Upload your content to the selected folder:";
  r.initialFolder = "/" + browser.items()[browser.root()].text;
  const std::optional<std::filesystem::path> chosen = prompter_.ChooseFolder(r);
  if (!chosen) {
    why_ = "no folder was chosen on the server (PLX_PROMPT_ANSWERS=\"path:/Root folder/Folder\")";
    return std::nullopt;
  }
  std::optional<std::string> id = FolderByPath(browser, chosen->string(), &why_);
  if (!id) {
    err_ << "plexivo-uploader: " << why_ << "\n";
    return std::nullopt;
  }
  // FolderByPath can succeed with a folder whose ID is empty; this catches it.
  if (!browser.Ok()) {
    why_ = "no folder was chosen on the server";
    return std::nullopt;
  }
  return id;
}

int RunHeadless(const CommandLine& commandLine, UploaderServices services, std::ostream& err) {
  plx::Prompter& prompter = services.Prompter();
  EventQueue queue;
  // Made even when the caller brings other dialogs, so services.client must be set. The queue and
  // the dialogs are declared before the model, and so outlive it.
  HeadlessDialogs dialogs(*services.client, prompter, err);
  if (!services.ui) services.ui = &queue;
  if (!services.dialogs) services.dialogs = &dialogs;
  services.windowless = true;
  services.replaceExisting = services.replaceExisting || commandLine.replace;
  UploaderModel model(commandLine, services);
  std::string shown;
  UploaderView view;
  // Prints a status only when it differs from the last one, since other changes call this too.
  view.changed = [&] {
    const std::string& status = model.State().status;
    if (!status.empty() && status != shown) err << "plexivo-uploader: " << status << "\n";
    shown = status;
  };
  model.SetView(view);
  model.Init();
  // If Init has already left the idle phase, OK is not pressed.
  if (model.phase() == Phase::Idle) model.Ok();
  for (;;) {
    // Pending events are drained before the phase is tested, as handling one may queue more or
    // change the phase.
    if (queue.RunPending() > 0) continue;
    if (model.Ended() || model.phase() == Phase::Idle) break;
    queue.RunUntil([&] { return model.Ended() || model.phase() == Phase::Idle; });
  }
  // Idle without an ending means that OK led to no upload, for example because a dialog gave no
  // answer.
  if (!model.Ended()) model.NothingUploaded(dialogs.why());
  err << "plexivo-uploader: " << model.Said() << "\n";
  return ExitCode(model.ending());
}

}  // namespace uploader
