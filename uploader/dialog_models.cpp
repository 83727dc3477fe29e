/*
 * Holds the state and decisions of three dialogs, so that a window or a scripted run can drive
 * them by plain calls. The account editor checks its address on OK; the account list leaves
 * editing to a callback and rebuilds its sorted texts after a change. The folder browser keeps its
 * tree as one flat vector linked by index and asks the hosting client for a folder's children
 * whenever it is expanded. FolderByPath walks that same tree by name and needs a browser whose
 * Open has succeeded.
 */
#include "uploader/dialog_models.h"

#include <algorithm>
#include <cstdio>

#include "platform/base/text.h"
#include "platform/soap/soap.h"
#include "uploader/uploader_model.h"

namespace uploader {

namespace {

constexpr const char* kTitle = "Uploader";

void Say(plx::Prompter& prompter, const std::string& text, const std::string& title) {
  plx::MessageBoxRequest r;
  r.text = text;
  r.caption = title;
  r.buttons = plx::MessageButtons::OK;
  prompter.MessageBox(r);
}

}  // namespace

// ---- Account Information ---------------------------------------------------------------

EditAccountModel::EditAccountModel(SavedAccount preset, plx::Prompter& prompter)
    : server_(std::move(preset.server)),
      user_(std::move(preset.user)),
      password_(std::move(preset.password)),
      prompter_(prompter) {}

// The address is completed before it is checked, so the edit keeps the completed form even when it
// is refused. account is written on success only.
bool EditAccountModel::Ok() {
  if (plx::TrimWhitespace(server_).empty()) {
    Say(prompter_, "Server URL is required", kTitle);
    return false;
  }
  server_ = ServerAddress(server_);
  if (const std::string why = plx::soap::AddressRefusal(server_); !why.empty()) {
    Say(prompter_, "This server address cannot be used: " + why + ".", kTitle);
    return false;
  }
  account = {server_, user_, password_};
  return true;
}

// ---- Manage Accounts -------------------------------------------------------------------

EditAccountsModel::EditAccountsModel(AccountList list, EditFn editAccount)
    : accounts(std::move(list)), edit_(std::move(editAccount)) {}

// Sorting separates the order of the entries from that of the accounts, so an entry's index must
// not be used on accounts. The selection is dropped as well; callers that want one set it
// afterwards.
void EditAccountsModel::Fill() {
  entries.clear();
  for (std::size_t i = 0; i < accounts.size(); ++i)
    entries.push_back(AccountDisplayName(accounts, i));
  std::stable_sort(entries.begin(), entries.end(), plx::LessNoCase{});
  selected = -1;
}

void EditAccountsModel::Open() {
  Fill();
  if (!entries.empty()) selected = 0;
}

// -1 clears the selection; an index outside the list leaves it as it was.
void EditAccountsModel::Select(int entry) {
  if (entry >= -1 && entry < static_cast<int>(entries.size())) selected = entry;
}

// Goes by text, not position: with accounts shown as "b" and "a", entry 0 is "a", which is account
// 1.
int EditAccountsModel::SelectedAccount() {
  if (selected < 0 || selected >= static_cast<int>(entries.size())) return -1;
  return FindAccount(accounts, entries[selected]);
}

void EditAccountsModel::Edit() {
  const int i = SelectedAccount();
  if (i < 0) return;
  const std::optional<SavedAccount> edited = edit_(accounts[i]);
  if (!edited) return;
  // Fill clears selected, so the row is remembered first. The row is restored, not the account,
  // whose new text may sort elsewhere.
  const int position = selected;
  accounts[i] = *edited;
  Fill();
  if (position < static_cast<int>(entries.size())) selected = position;
}

// Leaves nothing selected, so a second Delete does nothing until an entry is selected again.
void EditAccountsModel::Delete() {
  const int i = SelectedAccount();
  if (i < 0) return;
  accounts.erase(accounts.begin() + i);
  Fill();
}

void EditAccountsModel::Add() {
  const std::optional<SavedAccount> added = edit_({});
  if (!added) return;
  accounts.push_back(*added);
  const std::string text = AccountDisplayName(accounts, accounts.size() - 1);
  Fill();
  // The new account's row is known only by its text after sorting. A text sorts before longer ones
  // that begin with it, so "ann" is met before "anna".
  for (std::size_t e = 0; e < entries.size(); ++e)
    if (plx::StartsWithNoCase(entries[e], text)) {
      selected = static_cast<int>(e);
      break;
    }
}

// ---- Folder browser ------------------------------------------------------------------------

FolderBrowserModel::FolderBrowserModel(const HostingClient& client, std::string server,
                                       std::string user, std::string password,
                                       plx::Prompter& prompter)
    : client_(client),
      server_(std::move(server)),
      user_(std::move(user)),
      password_(std::move(password)),
      prompter_(prompter) {}

// Returns the item's index, which serves as its id. Items are only appended until Open clears
// them, so an id stays valid when a folder is reloaded; the replaced children remain in the
// vector, unlinked. push_back may move the items, so no reference to one may be held across this
// call.
int FolderBrowserModel::Add(int parent, std::string text, std::optional<FolderInfo> folder) {
  Item item;
  item.text = std::move(text);
  item.folder = std::move(folder);
  item.parent = parent;
  items_.push_back(std::move(item));
  const int id = static_cast<int>(items_.size()) - 1;
  if (parent >= 0) items_[parent].children.push_back(id);
  return id;
}

bool FolderBrowserModel::Open() {
  selectedFolderId.clear();
  items_.clear();
  root_ = -1;
  const auto root = client_.GetRootFolderInfo(server_, user_, password_);
  if (!root.Ok()) {
    char title[64];
    // HTTP status 404, for example, gives "Upload Content (80190194)".
    std::snprintf(title, sizeof title, "Upload Content (%x)", FailureCode(root.failure));
    const bool fault = root.failure.kind == plx::soap::FailureKind::Fault;
    Say(prompter_,
        fault ? "Invalid login information. Check your login credentials or contact your "
                "administrator."
              : root.failure.message,
        title);
    return false;
  }
  root_ = Add(-1, root.value->name, *root.value);
  Add(root_, "...", std::nullopt);
  // Replaces the placeholder just added. If this call fails a message is shown, but Open still
  // returns true, with a root that has no children.
  Expanded(root_);
  return true;
}

void FolderBrowserModel::LoadChildFolders(int item) {
  // Cleared before the call, so a failed one leaves the folder with neither old children nor a
  // placeholder.
  items_[item].children.clear();
  ++childCalls;
  const auto folders =
      client_.GetChildFolders(server_, user_, password_, items_[item].folder->folderId);
  if (!folders.Ok()) {
    const std::string& why = folders.failure.message;
    Say(prompter_,
        why.empty() ? "Error contacting web service" : "Error contacting web service\n\n" + why,
        kTitle);
    return;
  }
  for (const FolderInfo& f : *folders.value) {
    const int child = Add(item, f.name, f);
    // Gives the child something to expand before its own folders have been asked for.
    Add(child, "...", std::nullopt);
  }
}

void FolderBrowserModel::Expanded(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size()) || !items_[item].folder) return;
  items_[item].expanded = true;
  items_[item].image = 1;
  LoadChildFolders(item);
}

void FolderBrowserModel::Collapsed(int item) {
  if (item < 0 || item >= static_cast<int>(items_.size())) return;
  items_[item].expanded = false;
  items_[item].image = 0;
}

void FolderBrowserModel::Select(int item) {
  selectedFolderId.clear();
  if (item >= 0 && item < static_cast<int>(items_.size()) && items_[item].folder)
    selectedFolderId = items_[item].folder->folderId;
}

bool FolderBrowserModel::Ok() {
  if (selectedFolderId.empty()) {
    Say(prompter_, "You must select a folder.", kTitle);
    return false;
  }
  return true;
}

std::optional<std::string> FolderByPath(FolderBrowserModel& browser, const std::string& path,
                                        std::string* why) {
  std::vector<std::string> parts;
  // Empty parts are dropped: "/Root//Docs/" becomes Root, Docs, and "/" alone selects the root.
  for (const std::string& p : plx::Split(path, "/"))
    if (!p.empty()) parts.push_back(p);
  int at = browser.root();
  if (at < 0) return std::nullopt;
  auto find = [&](int parent, const std::string& name) {
    const auto& items = browser.items();
    // Two passes, so an exact match anywhere beats an earlier child that differs only in letter
    // case. Placeholders have no folder and are passed over.
    for (bool exact : {true, false})
      for (int c : items[parent].children)
        if (items[c].folder &&
            (exact ? items[c].text == name : plx::EqualsNoCase(items[c].text, name)))
          return c;
    return -1;
  };
  std::size_t i = 0;
  // The first part is skipped as the root's name only if no child bears it too. This looks at the
  // root's children, which Open has already asked for.
  if (!parts.empty() && plx::EqualsNoCase(parts[0], browser.items()[at].text) &&
      find(at, parts[0]) < 0)
    i = 1;
  for (; i < parts.size(); ++i) {
    // Folders already open are not asked for again.
    if (!browser.items()[at].expanded) browser.Expanded(at);
    const int next = find(at, parts[i]);
    if (next < 0) {
      if (why) *why = "no folder \"" + parts[i] + "\" in \"" + browser.items()[at].text + "\"";
      return std::nullopt;
    }
    at = next;
  }
  browser.Select(at);
  return browser.selectedFolderId;
}

}  // namespace uploader
