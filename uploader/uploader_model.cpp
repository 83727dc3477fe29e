/*
 * Holds the state and decisions of the upload dialog, apart from any window: views are told
 * through callbacks, and dialogs, accounts and server requests come in as services. Selecting an
 * account fills in the credentials and asks the server what kind it is. Ok then checks the input,
 * finds the folder, asks about an existing item and hands a job to an UploadWorker. The worker's
 * reports are posted back to the UI thread, where the model shows progress and closes. The phase
 * decides which actions are accepted, and Ends records the first ending for the exit code and last
 * line.
 */
#include "uploader/uploader_model.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/process/desktop.h"

namespace uploader {

namespace {

constexpr const char* kTitle = "Uploader";

}  // namespace

// The second time is the estimated whole duration, not what remains: 256 of 1024 bytes after 30000
// ms show "0:30/2:00 (25%)". With nothing sent or no known total there is no ratio to work from,
// so the text is empty.
std::string ProgressText(std::uint64_t sent, std::uint64_t total, std::int64_t elapsedMs) {
  if (sent == 0 || total == 0) return "";
  const double elapsed = static_cast<double>(std::max<std::int64_t>(0, elapsedMs));
  const double estimate = static_cast<double>(total) / static_cast<double>(sent) * elapsed;
  const auto elapsedS = static_cast<long long>(elapsed / 1000.0);
  const auto estimateS = static_cast<long long>(estimate / 1000.0);
  const auto percent =
      static_cast<long long>(static_cast<double>(sent) / static_cast<double>(total) * 100.0);
  char text[128];
  std::snprintf(text, sizeof text,
                "Uploading content to server... %lld:%02lld/%lld:%02lld (%lld%%)", elapsedS / 60,
                elapsedS % 60, estimateS / 60, estimateS % 60, percent);
  return text;
}

// "a.b.zip" gives "a.b". A name whose only dot comes first, such as ".zip", is kept whole rather
// than becoming empty.
std::string PackageName(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Encodes byte by byte, so a UTF-8 letter becomes one escape for each of its bytes; a space gives
// "%20" and a slash "%2F".
std::string QueryValue(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[u >> 4];
      out += kHex[u & 15];
    }
  }
  return out;
}

// The document ID is encoded twice on purpose: once as a value inside the destination, and again
// when the destination becomes a value itself. An ID of "a b" travels as "a%2520b", and its own
// "&" or "=" cannot break either query.
std::string TokenLoginUrl(std::string_view server, std::string_view token,
                          std::string_view documentId) {
  const std::string destination =
      "/Portal/Storage/EditDocument.aspx?DocumentID=" + QueryValue(documentId) + "&EditOnly=true";
  return Endpoint(server, "/Portal/TokenLogin.aspx") + "?Token=" + QueryValue(token) +
         "&Destination=" + QueryValue(destination);
}

// Text that already names a scheme keeps it, http included. Empty text stays empty, so that Ok can
// still tell that the server is missing.
std::string ServerAddress(std::string_view text) {
  const std::string_view t = plx::TrimWhitespace(text);
  if (t.empty() || t.find("://") != std::string_view::npos) return std::string(t);
  return "https://" + std::string(t);
}

// A run that recorded no ending counts as nothing uploaded.
int ExitCode(Ending ending) {
  namespace code = plx::names::uploader_exit;
  switch (ending) {
    case Ending::kUploaded:
      return code::kUploaded;
    case Ending::kCancelled:
      return code::kCancelled;
    case Ending::kNothingUploaded:
    case Ending::kNone:
      return code::kNothingUploaded;
    case Ending::kFailed:
      break;
  }
  return code::kFailed;
}

// ---- The model ---------------------------------------------------------------------------

UploaderModel::UploaderModel(CommandLine commandLine, UploaderServices services)
    : commandLine_(std::move(commandLine)), services_(std::move(services)) {}

UploaderModel::~UploaderModel() {
  *alive_ = false;
  // Joins the worker's thread, which may still post calls meanwhile; they find alive_ false or
  // gone and do nothing. Clearing the flag therefore comes first.
  worker_.reset();
}

void UploaderModel::Changed() {
  if (view_.changed) view_.changed();
}

void UploaderModel::Focus(std::string_view control) {
  if (view_.focus) view_.focus(control);
}

// The text is kept because NothingUploaded falls back on it as the reason.
void UploaderModel::Message(const std::string& text, const std::string& title) {
  lastMessage_ = text;
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = title;
  r.buttons = plx::MessageButtons::OK;
  services_.Prompter().MessageBox(r);
}

// Null when the command line named no kind of server, so callers have to test it. The pointer
// leads to the model's own list, and changes through it are what SaveAccounts writes.
AccountList* UploaderModel::ListInUse() {
  switch (commandLine_.mode) {
    case ServerKind::Portal:
      return &portal_;
    case ServerKind::Online:
      return &online_;
    case ServerKind::None:
      break;
  }
  return nullptr;
}

std::string UploaderModel::ServerText() const {
  const int i = state_.serverIndex;
  return i >= 0 && i < static_cast<int>(state_.servers.size()) ? state_.servers[i] : "";
}

// Takes the display name from the combo and looks through the portal accounts first. The result is
// a copy, so it stays valid when the lists are edited.
std::optional<SavedAccount> UploaderModel::AccountByText(const std::string& text) {
  if (text.empty()) return std::nullopt;
  if (const int i = FindAccount(portal_, text); i >= 0) return portal_[i];
  if (const int i = FindAccount(online_, text); i >= 0) return online_[i];
  return std::nullopt;
}

void UploaderModel::EnableUploadControls(bool on) {
  state_.fieldsEnabled = on;
  state_.okEnabled = on;
  Changed();
}

void UploaderModel::Init() {
  const ServerKind mode = commandLine_.mode;
  // Addresses saved without a scheme are taken as https.
  auto load = [&](ServerKind kind, AccountList& into) {
    into = services_.accounts->Load(kind);
    for (SavedAccount& a : into) a.server = ServerAddress(a.server);
  };
  if (mode != ServerKind::Portal) load(ServerKind::Online, online_);
  if (mode != ServerKind::Online) load(ServerKind::Portal, portal_);
  // This already selects the first account; the block below then puts the saved default in its
  // place.
  FillServerCombo();
  if (!state_.servers.empty()) {
    const std::string def = mode == ServerKind::None ? "" : services_.accounts->Default(mode);
    // Without a saved default the first server is chosen. With one that matches no entry the
    // selection stays at -1, leaving the choice to the user.
    state_.serverIndex = def.empty() ? 0 : -1;
    if (!def.empty())
      for (std::size_t i = 0; i < state_.servers.size(); ++i)
        if (plx::StartsWithNoCase(state_.servers[i], def)) {
          state_.serverIndex = static_cast<int>(i);
          break;
        }
    OnAccountSelected();
  }
  ShowServerRow();
  Changed();
  if (state_.servers.empty()) {
    if (const std::optional<SavedAccount> a = services_.dialogs->EditAccount({})) {
      // Has to be set before FillServerCombo, which selects the new account and through
      // OnAccountSelected may start the upload at once.
      autoStartPending_ = true;
      if (AccountList* list = ListInUse()) list->push_back(*a);
      FillServerCombo();
    }
  }
}

// Entries are added in the list's order, so a combo index is also an index into the account list.
// The first entry becomes selected, whatever was selected before.
void UploaderModel::FillServerCombo() {
  AccountList* list = ListInUse();
  state_.servers.clear();
  state_.serverIndex = -1;
  if (list)
    for (std::size_t i = 0; i < list->size(); ++i)
      state_.servers.push_back(AccountDisplayName(*list, i));
  if (!state_.servers.empty()) {
    state_.serverIndex = 0;
    OnAccountSelected();
  }
  ShowServerRow();
  Changed();
}

// With a single online account there is nothing to choose, so the row is hidden.
void UploaderModel::ShowServerRow() {
  state_.serverRowVisible =
      !(state_.servers.size() == 1 && commandLine_.mode == ServerKind::Online);
}

void UploaderModel::SelectServer(int index) {
  // -1 is allowed and means no selection.
  if (index < -1 || index >= static_cast<int>(state_.servers.size())) return;
  state_.serverIndex = index;
  OnAccountSelected();
  Changed();
}

// A portal account brings its saved password, and the focus goes to OK when there is one. An
// online account brings only the user name, so the focus goes to the password field. The user name
// must be set before OnServerChanged, which asks for the customers of that user.
void UploaderModel::OnAccountSelected() {
  const std::string text = ServerText();
  if (const int i = FindAccount(portal_, text); i >= 0 && !text.empty()) {
    state_.user = portal_[i].user;
    state_.password = portal_[i].password;
    Changed();
    Focus(state_.password.empty() ? kPassword.name : "okButton");
    if (autoStartPending_) Ok();
  } else if (const int j = FindAccount(online_, text); j >= 0 && !text.empty()) {
    state_.user = online_[j].user;
    Changed();
    Focus(kPassword.name);
  }
  OnServerChanged();
}

// Asks the server for its kind each time, and for an online server also for the customers the user
// may publish to. Text that matches no account leaves the state as it was.
void UploaderModel::OnServerChanged() {
  const std::optional<SavedAccount> account = AccountByText(ServerText());
  if (!account) return;
  const std::string& server = account->server;
  const ServerKind kind = services_.client->GetServerType(server);
  state_.warningVisible = kind == ServerKind::None;
  state_.okEnabled = true;
  if (kind == ServerKind::Online) {
    state_.publishTo.clear();
    state_.publishToIndex = -1;
    const auto customers = services_.client->GetCustomersForUser(server, state_.user);
    // Without a list of customers there is no target to publish to, so OK is disabled; an empty
    // list has the same effect below.
    if (!customers.Ok()) {
      state_.okEnabled = false;
    } else {
      // customerIds_ runs parallel to state_.publishTo: Ok uses publishToIndex to look up the ID,
      // so both must be filled together and in the same order.
      customerIds_.clear();
      for (const CustomerInfo& c : *customers.value) {
        state_.publishTo.push_back(c.accountName);
        customerIds_.push_back(c.customerAccountId);
      }
      if (!state_.publishTo.empty()) state_.publishToIndex = 0;
      if (customers.value->empty()) state_.okEnabled = false;
    }
    // One customer is simply preselected; the choice is shown from two upwards.
    state_.publishToVisible = state_.publishTo.size() >= 2;
  } else {
    state_.publishToVisible = false;
  }
  Changed();
}

void UploaderModel::SelectPublishTo(int index) {
  if (index < -1 || index >= static_cast<int>(state_.publishTo.size())) return;
  state_.publishToIndex = index;
  Changed();
}

bool UploaderModel::AskOverwrite(const std::string& name) {
  if (services_.replaceExisting) {
    plx::Trace("Uploader: an item of the package's name is replaced (--replace)");
    return true;
  }
  plx::MessageBoxRequest r;
  r.text = "An item named \"" + name +
           "\" already exists in this folder. Would you like your upload to overwrite the "
           "existing item?";
  r.caption = "Warning";
  r.buttons = plx::MessageButtons::YesNo;
  r.icon = plx::MessageIcon::Exclamation;
  // Replacing is the user's answer, never the question's default.
  r.defaultButton = 1;
  if (services_.Prompter().MessageBox(r).button == plx::MessageResult::Yes) return true;
  // Without a window nobody can pick another folder, so a refusal is final and its reason is
  // recorded here, ahead of any more general one.
  if (services_.windowless)
    NothingUploaded("an item named \"" + name + "\" already exists in the folder and was kept (" +
                    std::string(plx::names::kUploaderReplaceSwitch) + " replaces it)");
  return false;
}

void UploaderModel::Ok() {
  // A second call while the checks, their dialogs or an upload are under way is ignored.
  if (phase_ != Phase::Idle) return;
  phase_ = Phase::Checking;
  Focus("manageAccountsLink");
  EnableUploadControls(false);
  // Each early return goes through this, or the phase would stay at Checking and block further
  // attempts. Controls stay disabled only when the package is missing, since its path comes from
  // the command line and cannot be corrected in the dialog.
  auto stop = [&](bool enable) {
    if (enable) EnableUploadControls(true);
    phase_ = Phase::Idle;
  };
  std::error_code ec;
  // The error_code form does not throw, so a path that cannot be examined counts as not found.
  if (!std::filesystem::is_regular_file(commandLine_.package, ec)) {
    Message("File to upload was not found.", kTitle);
    return stop(false);
  }
  const std::string name = PackageName(commandLine_.package);
  const std::string user = state_.user, password = state_.password;
  const std::optional<SavedAccount> account = AccountByText(ServerText());
  const std::string server = account ? account->server : "";
  if (server.empty()) {
    Message("Server url is required", "Error");
    return stop(true);
  }
  if (user.empty() || password.empty()) {
    Message("Username and password are required", "Error");
    return stop(true);
  }
  const ServerKind kind = services_.client->GetServerType(server);
  std::string target, folderId;
  if (kind == ServerKind::Online) {
    const int i = state_.publishToIndex;
    if (i >= 0 && i < static_cast<int>(customerIds_.size()))
      target = std::to_string(customerIds_[i]);
    // An online server offers no choice of folder: the first one listed is taken.
    const auto folders = services_.client->GetFolders(server, {user, password, target}, "");
    if (folders.Ok() && !folders.value->empty()) folderId = folders.value->front().folderId;
  } else {
    const std::optional<std::string> chosen =
        services_.dialogs->BrowseFolders(server, user, password, kind);
    // No value means that no folder was chosen, and the dialog becomes usable again.
    if (!chosen) return stop(true);
    Focus("manageAccountsLink");
    folderId = *chosen;
  }
  UploadJob job;
  job.file = commandLine_.package;
  job.user = user;
  job.password = password;
  job.baseAddress = kind == ServerKind::Online ? Endpoint(server, "") : Endpoint(server, "/Portal");
  job.name = name;
  job.folderId = folderId;
  job.targetId = kind == ServerKind::Online ? target : "";
  if (kind == ServerKind::Online) {
    const auto documents =
        services_.client->GetDocument(server, {user, password, target}, name, folderId);
    if (!documents.Ok()) {
      const ErrorBox box = ServerError(documents.failure);
      Message(box.text, box.title);
      return stop(true);
    }
    if (!documents.value->empty()) {
      // The folder is not the user's choice here: No goes back to the dialog.
      if (!AskOverwrite(name)) return stop(true);
      Focus("manageAccountsLink");
      // This ID makes the upload overwrite the existing document; without it the field is left out
      // of the form.
      job.currentDocumentId = documents.value->front().documentId;
    }
  } else {
    const auto documents = services_.client->GetChildDocuments(server, user, password, folderId);
    if (!documents.Ok()) {
      const ErrorBox box = ServerError(documents.failure);
      Message(box.text, box.title);
      return stop(true);
    }
    // Portal titles are compared without regard to case, so "Report" meets "report". The search
    // stops at the first match, so the user is asked once, and no document ID is added to the job.
    for (const DocumentInfo& d : *documents.value) {
      if (!plx::EqualsNoCase(d.title, name)) continue;
      if (!AskOverwrite(name)) {
        // Must come before the posted Ok, which does nothing unless the phase is back at Idle.
        stop(true);
        if (services_.windowless) return;
        // Once this run has returned, the OK procedure starts over: the
        // folder browser comes back for another folder.
        std::weak_ptr<bool> alive = alive_;
        services_.ui->Post([this, alive] {
          if (auto a = alive.lock(); a && *a) Ok();
        });
        return;
      }
      Focus("manageAccountsLink");
      break;
    }
  }
  StartUpload(std::move(job));
}

// Both callbacks run on the worker's thread and so only post; the model is touched on the UI
// thread, after the alive check. The ui pointer is taken beforehand so that the worker's thread
// need not read the model, and ui has to outlive the worker.
void UploaderModel::StartUpload(UploadJob job) {
  phase_ = Phase::Uploading;
  state_.status = "Uploading content to server...";
  Changed();
  std::weak_ptr<bool> alive = alive_;
  UiThread* ui = services_.ui;
  worker_ = std::make_unique<UploadWorker>(
      std::move(job), services_.upload,
      [this, alive, ui](const UploadProgress& p) {
        // The report is captured by value, because the reference ends with the callback while the
        // posted call runs later.
        ui->Post([this, alive, p] {
          if (auto a = alive.lock(); a && *a) OnUploadProgress(p);
        });
      },
      [this, alive, ui](const UploadOutcome& o) {
        ui->Post([this, alive, o] {
          if (auto a = alive.lock(); a && *a) OnUploadEnded(o);
        });
      });
}

void UploaderModel::OnUploadProgress(const UploadProgress& p) {
  // Reports already posted when the user cancels would otherwise overwrite the "Cancelling" text.
  if (phase_ != Phase::Uploading) return;
  // Counting in kilobytes keeps large packages within an int: 5 GB gives 5242880.
  state_.progressMax = static_cast<int>(p.total / 1024);
  state_.progressValue = static_cast<int>(p.sent / 1024);
  if (p.sent > 0) state_.status = ProgressText(p.sent, p.total, p.elapsedMs);
  Changed();
}

void UploaderModel::OnUploadEnded(const UploadOutcome& outcome) {
  worker_.reset();  // its thread has ended its work: this only joins it
  switch (outcome.end) {
    case UploadEnd::Done:
      OnUploadDone(outcome.documentId);
      return;
    case UploadEnd::Failed:
      state_.status = "Upload failed";
      Changed();
      Message("Upload failed\n\n" + outcome.message, kTitle);
      // Recorded before End, so that the ending is known by the time the view is told to close.
      Ends(Ending::kFailed, "Upload failed: " + outcome.message);
      return End(false);
    case UploadEnd::Cancelled:
      state_.status = "The upload was cancelled.";
      Changed();
      Message(state_.status, kTitle);
      Ends(Ending::kCancelled, state_.status);
      return End(false);
  }
}

void UploaderModel::OnUploadDone(const std::string& documentId) {
  const std::string text = ServerText();
  services_.accounts->SetDefault(commandLine_.mode, text);
  const std::optional<SavedAccount> account = AccountByText(text);
  const std::string server = account ? account->server : "";
  const ServerKind kind =
      server.empty() ? ServerKind::None : services_.client->GetServerType(server);
  state_.status = "Upload successful";
  Changed();
  if (kind == ServerKind::Online) {
    Message("Upload successful", kTitle);
  } else if (kind == ServerKind::Portal) {
    const auto token =
        services_.client->GetAuthenticationToken(server, state_.user, state_.password);
    // The package has arrived by now, so a missing token only costs the opening of the browser;
    // the run still ends as uploaded.
    if (!token.Ok()) {
      const ErrorBox box = ServerError(token.failure);
      Message(box.text, box.title);
    } else {
      // The address holds the sign-in token: it reaches the browser through a
      // private page, never a command line, and is never traced.
      const std::string url = TokenLoginUrl(server, *token.value, documentId);
      const bool opened =
          services_.openUrl ? services_.openUrl(url) : plx::OpenSecretAddressOnDesktop(url);
      if (!opened) plx::Trace("Uploader: the browser could not be started");
    }
  }
  SaveAccounts();
  Ends(Ending::kUploaded, "Upload successful");
  End(true);
}

void UploaderModel::SaveAccounts() {
  const ServerKind mode = commandLine_.mode;
  AccountList* list = ListInUse();
  if (!list) return;
  const bool kept = services_.accounts->Save(mode, *list);
  // The user is told where passwords are kept only if the list was really saved and holds at least
  // one.
  const bool passwords = std::any_of(list->begin(), list->end(),
                                     [](const SavedAccount& a) { return !a.password.empty(); });
  if (kept && passwords)
    plx::ui::TellWherePasswordIsKept("the password of your uploader account",
                                     services_.accounts->Secrets(), services_.Settings(),
                                     services_.Prompter());
}

// The dialog works on a copy, and no result leaves everything untouched. Accounts cannot be edited
// while an upload is being checked or sent.
void UploaderModel::ManageAccounts() {
  if (phase_ != Phase::Idle) return;
  AccountList* list = ListInUse();
  const std::optional<AccountList> edited =
      services_.dialogs->ManageAccounts(list ? *list : AccountList{});
  if (!edited) return;
  if (list) {
    *list = *edited;
    FillServerCombo();
  }
  SaveAccounts();
}

// A running upload is only asked to stop; the model closes later, when OnUploadEnded receives the
// outcome. Once cancelling or ended, further calls do nothing.
void UploaderModel::Cancel() {
  if (phase_ == Phase::Uploading && worker_) {
    phase_ = Phase::Cancelling;
    state_.status = "Cancelling the upload...";
    Changed();
    worker_->Cancel();
    return;
  }
  if (phase_ == Phase::Cancelling || phase_ == Phase::Ended) return;
  Ends(Ending::kCancelled, "The upload was cancelled before it started.");
  End(false);
}

void UploaderModel::Ends(Ending ending, std::string said) {
  // The first ending wins, so a precise reason recorded earlier is not replaced by a later general
  // cancel.
  if (ending_ != Ending::kNone) return;
  ending_ = ending;
  // One line, as the program's last line says it.
  said_ = plx::ReplaceAll(plx::ReplaceAll(said, "\r\n", " "), "\n", " ");
}

// Picks the most telling reason at hand: the one given, else the last message shown, else a fixed
// phrase.
void UploaderModel::NothingUploaded(std::string why) {
  if (why.empty()) why = lastMessage_.empty() ? "the upload was not started" : lastMessage_;
  Ends(Ending::kNothingUploaded, "nothing was uploaded: " + why);
}

// Ended is final: Ok, ManageAccounts and Cancel all do nothing from here on.
void UploaderModel::End(bool accepted) {
  phase_ = Phase::Ended;
  accepted_ = accepted;
  if (view_.close) view_.close(accepted);
}

}  // namespace uploader
