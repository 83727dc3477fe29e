#include "uploader/headless.h"

#include <cstdlib>
#include <ostream>

#include "uploader/dialog_models.h"

namespace uploader {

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
  err_ << "plexivo-uploader: no account is saved for this kind of server; add one in the "
          "uploader's window\n";
  return std::nullopt;
}

std::optional<AccountList> HeadlessDialogs::ManageAccounts(const AccountList&) {
  return std::nullopt;
}

std::optional<std::string> HeadlessDialogs::BrowseFolders(const std::string& server,
                                                          const std::string& user,
                                                          const std::string& password, ServerKind) {
  FolderBrowserModel browser(client_, server, user, password, prompter_);
  if (!browser.Open()) return std::nullopt;
  plx::FolderDialogRequest r;
  r.title = "Upload your content to the selected folder:";
  r.initialFolder = "/" + browser.items()[browser.root()].text;
  const std::optional<std::filesystem::path> chosen = prompter_.ChooseFolder(r);
  if (!chosen) return std::nullopt;
  std::string why;
  std::optional<std::string> id = FolderByPath(browser, chosen->string(), &why);
  if (!id) {
    err_ << "plexivo-uploader: " << why << "\n";
    return std::nullopt;
  }
  if (!browser.Ok()) return std::nullopt;
  return id;
}

int RunHeadless(const CommandLine& commandLine, UploaderServices services, std::ostream& err) {
  plx::Prompter& prompter = services.Prompter();
  EventQueue queue;
  HeadlessDialogs dialogs(*services.client, prompter, err);
  if (!services.ui) services.ui = &queue;
  if (!services.dialogs) services.dialogs = &dialogs;
  UploaderModel model(commandLine, services);
  std::string shown;
  UploaderView view;
  view.changed = [&] {
    const std::string& status = model.State().status;
    if (!status.empty() && status != shown) err << "plexivo-uploader: " << status << "\n";
    shown = status;
  };
  model.SetView(view);
  model.Init();
  if (model.phase() == Phase::Idle) model.Ok();
  for (;;) {
    if (queue.RunPending() > 0) continue;
    if (model.Ended() || model.phase() == Phase::Idle) break;
    queue.RunUntil([&] { return model.Ended() || model.phase() == Phase::Idle; });
  }
  if (!model.Ended()) {
    err << "plexivo-uploader: nothing was uploaded\n";
    return 1;
  }
  return model.Accepted() ? 0 : 1;
}

}  // namespace uploader
