// The main dialog's model against the fake hosting server: accounts in an
// in-memory registry and secret store, scripted dialogs and prompter, the
// worker's reports run from an event queue.
#pragma once

#include <deque>
#include <memory>

#include "platform/settings/settings.h"
#include "platform/ui/scripted_prompter.h"
#include "uploader/tests/test_world.h"
#include "uploader/uploader_model.h"

namespace uploader::testing {

// Stands in for the user at the model's dialogs: each call counts itself and takes the next answer
// from its queue. The arguments of the account and list dialogs are ignored, while the folder
// dialog keeps those of its latest call.
class ScriptedDialogs final : public UploaderDialogs {
 public:
  std::deque<std::optional<SavedAccount>> accountAnswers;
  std::deque<std::optional<AccountList>> listAnswers;
  std::deque<std::optional<std::string>> folderAnswers;
  int accountDialogs = 0, listDialogs = 0, folderDialogs = 0;
  std::string browsedServer, browsedUser, browsedPassword;

  std::optional<SavedAccount> EditAccount(const SavedAccount&) override {
    ++accountDialogs;
    return Next(accountAnswers);
  }
  std::optional<AccountList> ManageAccounts(const AccountList&) override {
    ++listDialogs;
    return Next(listAnswers);
  }
  std::optional<std::string> BrowseFolders(const std::string& server, const std::string& user,
                                           const std::string& password, ServerKind) override {
    ++folderDialogs;
    browsedServer = server;
    browsedUser = user;
    browsedPassword = password;
    return Next(folderAnswers);
  }

 private:
  // An empty queue answers like a scripted nullopt. With one account queued, the first EditAccount
  // returns it and the second returns nullopt, while accountDialogs still reaches 2.
  template <class T>
  static std::optional<T> Next(std::deque<std::optional<T>>& q) {
    if (q.empty()) return std::nullopt;
    auto v = std::move(q.front());
    q.pop_front();
    return v;
  }
};

// The order of the members matters: registry is built on store, and accounts on registry and
// secrets. The server belongs to the base, so it already exists when Client() asks for its
// certificate file.
struct ModelWorld : ServerWorld {
  explicit ModelWorld(bool tls = false) : ServerWorld(tls) {
    package = MakePackage(root.path() / "Fire Safety.tsy5", 200 * 1024 + 3);
  }
  plx::MemorySettingsStore store;
  plx::Registry registry{store};
  plx::MemorySecretStore secrets;
  AccountStore accounts{registry, secrets, LegacyKey{"FillrKey", "Second2!", u"pat"}};
  HostingClient client = Client();
  plx::ScriptedPrompter prompter;
  ScriptedDialogs dialogs;
  EventQueue queue;
  std::vector<std::string> opened;
  fs::path package;

  // The services hold pointers into this world and openUrl captures it, so the world must outlive
  // each model and stay where it is. Models made from one world share its accounts, prompter and
  // queue.
  UploaderServices Services() {
    UploaderServices s;
    s.accounts = &accounts;
    s.client = &client;
    s.prompter = &prompter;
    s.dialogs = &dialogs;
    s.ui = &queue;
    s.upload.caFile = server.CaFile().string();
    s.openUrl = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    return s;
  }
  std::unique_ptr<UploaderModel> Model(ServerKind mode) {
    CommandLine c;
    c.package = package;
    c.mode = mode;
    return std::make_unique<UploaderModel>(c, Services());
  }
  // A failed assertion leaves only this function; the calling test carries on.
  void Save(ServerKind kind, AccountList list) { ASSERT_TRUE(accounts.Save(kind, list)); }
  // Runs the worker's reports until the dialog has ended or waits for the user.
  bool Settle(UploaderModel& m) {
    // Reports already queued run before the condition is first looked at, since a model may be
    // Idle while some still wait.
    queue.RunPending();
    return queue.RunUntil([&] { return m.Ended() || m.phase() == Phase::Idle; }, kLimit.count());
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& q : prompter.Questions()) out.push_back(q.caption + ": " + q.text);
    return out;
  }
};

}  // namespace uploader::testing
