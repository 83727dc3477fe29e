// The main dialog's three dialogs without a screen: "Account Information"
// (one account), "Manage Accounts" (the list of the current server kind) and
// the folder browser of a portal server.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/form_fields.h"
#include "platform/ui/prompter.h"
#include "uploader/accounts.h"
#include "uploader/hosting_client.h"

namespace uploader {

// "Account Information": server address, user name and password.
class EditAccountModel {
 public:
  EditAccountModel(SavedAccount preset, plx::Prompter& prompter);
  // The three edits.
  static constexpr plx::ui::TextRule kServer{PLX_FIELD("serverEdit", "Server URL:")};
  static constexpr plx::ui::TextRule kUser{PLX_FIELD("userEdit", "Username:")};
  static constexpr plx::ui::TextRule kPassword{PLX_FIELD("passwordEdit", "Password:")};
  const std::string& Server() const { return server_; }
  const std::string& User() const { return user_; }
  const std::string& Password() const { return password_; }
  void SetServer(std::string text) { server_ = kServer.Apply(text); }
  void SetUser(std::string text) { user_ = kUser.Apply(text); }
  void SetPassword(std::string text) { password_ = kPassword.Apply(text); }
  // OK: an empty server address, or one that cannot be used (plain http://
  // to another computer, a scheme other than https://), is refused with a
  // message and the dialog stays open (false). An address without a scheme
  // gets "https://" in front, shown in the edit. True: account holds the
  // result.
  bool Ok();
  SavedAccount account;

 private:
  std::string server_, user_, password_;
  plx::Prompter& prompter_;
};

// "Manage Accounts": the list box shows the accounts' display texts sorted
// (ignoring letter case); entries are matched to accounts by their text.
class EditAccountsModel {
 public:
  using EditFn = std::function<std::optional<SavedAccount>(const SavedAccount&)>;
  EditAccountsModel(AccountList accounts, EditFn editAccount);

  void Open();  // the list filled, its first entry selected
  void Select(int entry);
  void Add();
  void Edit();  // also a double click
  void Delete();

  AccountList accounts;
  std::vector<std::string> entries;
  int selected = -1;

 private:
  void Fill();
  int SelectedAccount();
  EditFn edit_;
};

// The folder browser: the portal's root folder and, loaded each time a
// folder is expanded, its child folders.
class FolderBrowserModel {
 public:
  struct Item {
    std::string text;
    std::optional<FolderInfo> folder;  // none for the "..." placeholder
    int parent = -1;
    std::vector<int> children;
    bool expanded = false;
    int image = 0;  // 0 a closed folder, 1 an open one
  };

  FolderBrowserModel(const HostingClient& client, std::string server, std::string user,
                     std::string password, plx::Prompter& prompter);

  // Loads the root folder; false after a failed call (a message was shown
  // and the browser closes as cancelled).
  bool Open();
  // The item was expanded (its children are loaded anew) or collapsed.
  void Expanded(int item);
  void Collapsed(int item);
  void Select(int item);
  // False (with a message) while no folder is selected.
  bool Ok();

  const std::vector<Item>& items() const { return items_; }
  int root() const { return root_; }
  std::string selectedFolderId;
  // Child folder calls made (tests count them).
  int childCalls = 0;

 private:
  int Add(int parent, std::string text, std::optional<FolderInfo> folder);
  void LoadChildFolders(int item);

  const HostingClient& client_;
  std::string server_, user_, password_;
  plx::Prompter& prompter_;
  std::vector<Item> items_;
  int root_ = -1;
};

// The folder at path under the browser's root, opening folders on the way:
// components separated by "/", the first naming the root itself or one of
// its children, each matched by name (exactly, else ignoring letter case).
// The chosen folder's ID, or nullopt with why in *why.
std::optional<std::string> FolderByPath(FolderBrowserModel& browser, const std::string& path,
                                        std::string* why);

}  // namespace uploader
