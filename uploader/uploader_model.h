// The uploader's main dialog ("Upload Content") without a screen: the saved
// accounts of the server kind the program was started for, the server list,
// user name and password, the Publish To list of an online server's
// customers, the OK procedure (folder choice, the overwrite question, the
// upload on a worker thread with its progress) and the end of an upload
// (the default account remembered, the portal's page opened through a
// sign-in token, the accounts saved).
//
// Views show State() and forward the user's acts; the account, account-list
// and folder dialogs come through UploaderDialogs, questions and messages
// through the prompter, and the worker's reports through the UiThread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/form_fields.h"
#include "platform/ui/prompter.h"
#include "platform/ui/services.h"
#include "uploader/accounts.h"
#include "uploader/command_line.h"
#include "uploader/hosting_client.h"
#include "uploader/ui_thread.h"
#include "uploader/upload.h"

namespace uploader {

// The dialogs the main dialog opens modally.
class UploaderDialogs {
 public:
  virtual ~UploaderDialogs() = default;
  // "Account Information" preset with an account; nullopt when cancelled.
  virtual std::optional<SavedAccount> EditAccount(const SavedAccount& preset) = 0;
  // "Manage Accounts" on a copy of the list; the edited list, nullopt when cancelled.
  virtual std::optional<AccountList> ManageAccounts(const AccountList& accounts) = 0;
  // The folder browser of a portal server; the chosen folder's ID, nullopt
  // when cancelled (also after a failed root call).
  virtual std::optional<std::string> BrowseFolders(const std::string& server,
                                                   const std::string& user,
                                                   const std::string& password,
                                                   ServerKind kind) = 0;
};

// The platform's part of the dialogs' services (settings, secrets, prompter;
// the uploader has no presentation and no library) and the uploader's own.
struct UploaderServices : plx::ui::Services {
  AccountStore* accounts = nullptr;
  const HostingClient* client = nullptr;
  UploaderDialogs* dialogs = nullptr;
  UiThread* ui = nullptr;
  UploadOptions upload;
  // Opens an address in the user's browser; empty: the platform's browser
  // opener for an address with a secret (plx::OpenSecretAddressOnDesktop).
  std::function<bool(const std::string&)> openUrl;
  // An item of the package's name in the chosen folder is replaced without
  // asking ("--replace"); otherwise the overwrite question is asked, its
  // default answer No.
  bool replaceExisting = false;
  // No window can be shown: after No to the overwrite question the run ends
  // (no other folder can be chosen), with nothing uploaded.
  bool windowless = false;
};

// How a run of the uploader ended.
enum class Ending { kNone, kUploaded, kFailed, kCancelled, kNothingUploaded };

// The program's exit code for an ending (plx::names::uploader_exit).
int ExitCode(Ending ending);

// What the view does for the model.
struct UploaderView {
  std::function<void()> changed;                // the state changed: show it again
  std::function<void(std::string_view)> focus;  // a control's name (below)
  std::function<void(bool accepted)> close;     // the dialog ends (OK or Cancel)
};

// Control names for focus: "okButton", the password edit's rule name
// (UploaderModel::kPassword), "manageAccountsLink".
struct MainState {
  std::vector<std::string> servers;  // the server list
  int serverIndex = -1;
  bool serverRowVisible = false;
  std::string user, password;
  bool warningVisible = false;  // the server's kind is unknown
  std::vector<std::string> publishTo;
  int publishToIndex = -1;
  bool publishToVisible = false;
  bool fieldsEnabled = true;  // server list, user name, password, Publish To
  bool okEnabled = true;
  int progressMax = 0, progressValue = 0;  // kibibytes
  std::string status;
};

enum class Phase { Idle, Checking, Uploading, Cancelling, Ended };

// The status text while uploading: elapsed and estimated minutes and seconds
// and the percentage sent, "Uploading content to server... 0:30/2:00 (25%)".
std::string ProgressText(std::uint64_t sent, std::uint64_t total, std::int64_t elapsedMs);
// The package's name as uploaded: its file name without its last extension
// (a leading dot is no extension).
std::string PackageName(const std::filesystem::path& file);
// The portal's sign-in page that leads to the uploaded document, every query
// value percent-encoded.
std::string TokenLoginUrl(std::string_view server, std::string_view token,
                          std::string_view documentId);
// Percent-encodes every byte but the unreserved characters of a URI.
std::string QueryValue(std::string_view text);
// "https://" put before an address without a scheme; other addresses as
// written, trimmed.
std::string ServerAddress(std::string_view text);

class UploaderModel {
 public:
  UploaderModel(CommandLine commandLine, UploaderServices services);
  ~UploaderModel();  // a running upload is cancelled and waited for
  UploaderModel(const UploaderModel&) = delete;
  UploaderModel& operator=(const UploaderModel&) = delete;

  void SetView(UploaderView view) { view_ = std::move(view); }

  // The dialog's set-up: accounts loaded, the list filled, the default
  // account selected; with no account yet, the account dialog first.
  void Init();
  void SelectServer(int index);
  static constexpr plx::ui::TextRule kUser{PLX_FIELD("userEdit", "Username:")};
  static constexpr plx::ui::TextRule kPassword{PLX_FIELD("passwordEdit", "Password:")};
  void SetUser(std::string text) { state_.user = kUser.Apply(text); }
  void SetPassword(std::string text) { state_.password = kPassword.Apply(text); }
  // The user name edit lost the focus: the server's kind and, for an online
  // server, its customers are looked up again.
  void UserFocusLost() { OnServerChanged(); }
  void SelectPublishTo(int index);
  // The OK button.
  void Ok();
  // The "Manage Accounts" link.
  void ManageAccounts();
  // Cancel, Escape or the close box: ends the dialog; a running upload is
  // cancelled first and the dialog ends once it has stopped.
  void Cancel();

  const MainState& State() const { return state_; }
  Phase phase() const { return phase_; }
  bool Ended() const { return phase_ == Phase::Ended; }
  bool Accepted() const { return accepted_; }
  // How the run ended and the outcome in words ("Upload successful", "Upload
  // failed: ...", the reason nothing was uploaded); kNone while it runs.
  Ending ending() const { return ending_; }
  const std::string& Said() const { return said_; }
  // A run that ends without an upload (without windows: no account, no
  // folder, an item kept): the reason ("": the last message shown), unless
  // the ending was told already.
  void NothingUploaded(std::string why);
  ServerKind mode() const { return commandLine_.mode; }
  AccountList& portalAccounts() { return portal_; }

 private:
  AccountList* ListInUse();
  std::optional<SavedAccount> AccountByText(const std::string& text);
  void FillServerCombo();
  void ShowServerRow();
  void OnAccountSelected();
  void OnServerChanged();
  void EnableUploadControls(bool on);
  void StartUpload(UploadJob job);
  void OnUploadProgress(const UploadProgress& p);
  void OnUploadEnded(const UploadOutcome& outcome);
  void OnUploadDone(const std::string& documentId);
  void SaveAccounts();
  void End(bool accepted);
  void Ends(Ending ending, std::string said);
  void Message(const std::string& text, const std::string& title);
  bool AskOverwrite(const std::string& name);
  std::string ServerText() const;
  void Changed();
  void Focus(std::string_view control);

  CommandLine commandLine_;
  UploaderServices services_;
  UploaderView view_;
  MainState state_;
  Phase phase_ = Phase::Idle;
  bool accepted_ = false;
  Ending ending_ = Ending::kNone;
  std::string said_;
  std::string lastMessage_;
  bool autoStartPending_ = false;
  AccountList portal_, online_;
  std::vector<std::int32_t> customerIds_;
  std::unique_ptr<UploadWorker> worker_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace uploader
