/*
 * Checks a login against the document repository, asks the author for one when needed, and keeps
 * the folder tree behind the browser dialog. Each question to the server goes through NewClient,
 * and a non-empty errorstring after the call counts as its failure. Activate puts the root folder
 * in the tree with a placeholder child, Expand swaps a placeholder for the folders and documents
 * it fetches, and Choose turns a selected document into a key and title. The nodes live in nodes_
 * by id; top_ and the children lists hold ids only.
 */
#include "authoring/repository/repository_browser.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "authoring/core/scramble.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/repository/repository.h"
#include "platform/ui/services.h"

namespace authoring {

namespace {

using plx::repository::RepositoryClient;

// Counts only the logins typed into the prompts; the check of a stored login comes on top of
// these.
constexpr int kMostLoginTries = 3;

// A fresh client with the login set and errorstring cleared; nullptr when
// none can be created.
std::shared_ptr<RepositoryClient> NewClient(const RepositoryLogin& login) {
  std::shared_ptr<RepositoryClient> client;
  if (plx::FAILED(plx::CreateObject(plx::repository::kProgId, client))) return nullptr;
  client->SetCredentials(login.user, login.password);
  // Callers read a non-empty errorstring after a call as that call's failure, so it has to start
  // empty.
  client->set_errorstring("");
  return client;
}

constexpr std::string_view kNoClient = "The repository service client is not available.";

// Converts the text as a Boolean does: "True"/"False" in any case, or a number.
std::optional<bool> AsBoolean(std::string_view text) {
  text = plx::Trim(text);
  const std::string lower = plx::ToLowerAscii(text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const std::string s(text);
  const double v = std::strtod(s.c_str(), &end);
  // The whole text has to be a number: "1x" stops strtod early and gives nullopt, while "-1" gives
  // true and "0.0" false.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v != 0;
}

RepositoryNode Item(std::string key, std::string text, int picture) {
  RepositoryNode n;
  n.key = std::move(key);
  n.text = std::move(text);
  n.picture = picture;
  return n;
}

// A placeholder has no key and carries the loader flag. Expand takes a lone child with that flag
// as the sign that a folder has not been fetched yet.
RepositoryNode Loader(std::string_view text) {
  RepositoryNode n;
  n.text = std::string(text);
  n.loader = true;
  return n;
}

std::string Option(const plx::SettingsStore& settings, std::string_view key) {
  return settings.GetSetting(plx::names::kApp, plx::names::section::kOptions, key, "");
}

}  // namespace

RepositoryCheck CheckRepositoryUser(const std::string& user, const std::string& password) {
  try {
    const auto client = NewClient({user, password});
    if (!client) return {false, std::string(kNoClient)};
    const std::string answer = client->AuthenticateUser();
    const std::string error = client->errorstring();
    const std::optional<bool> ok = AsBoolean(answer);
    // Acceptance needs both an empty errorstring and a true answer; an answer that is no Boolean
    // counts as false. The server's own error text, when there is one, takes precedence over the
    // general message below.
    if (error.empty() && ok.value_or(false)) return {true, ""};
    if (!error.empty()) return {false, error};
    return {false, "The repository did not accept the user name and password."};
  } catch (const std::exception& e) {
    plx::Trace("AuthenticateRepositoryUser:", e.what());
    return {false, "The repository could not be asked."};
  }
}

bool AuthenticateRepositoryUser(const std::string& user, const std::string& password) {
  return CheckRepositoryUser(user, password).accepted;
}

std::optional<RepositoryLogin> LogInToRepository(plx::SettingsStore& settings,
                                                 plx::SecretStore& secrets,
                                                 plx::Prompter& prompter) {
  RepositoryLogin login{Option(settings, plx::names::key::kRepositoryUsername),
                        ReadStoredPassword(StoredPassword::Repository, settings, secrets)};
  std::string reason;
  // The stored login is tried only when both parts are there. Otherwise reason stays empty, and
  // the first prompt appears without a refusal before it.
  if (!login.user.empty() && !login.password.empty()) {
    const RepositoryCheck check = CheckRepositoryUser(login.user, login.password);
    if (check.accepted) return login;
    reason = check.message;
  }
  const auto refused = [&] {
    plx::MessageBoxRequest box;
    box.text = std::string(kLoginRefused) + "\r\n\r\n" +
               (reason.empty() ? std::string(kLoginAdvice) : reason);
    box.icon = plx::MessageIcon::Exclamation;
    prompter.MessageBox(box);
  };
  for (int attempt = 0; attempt < kMostLoginTries; ++attempt) {
    // Tells of the previous refusal before asking again. With a refused stored login the author
    // sees up to four boxes, one before each of three prompts and one after the loop; with nothing
    // stored, up to three.
    if (attempt > 0 || !reason.empty()) refused();
    const auto user = prompter.InputBox(
        {"Repository user name:", std::string(plx::kDefaultCaption), login.user, false});
    if (!user) return std::nullopt;
    const auto password = prompter.InputBox(
        {"Repository password for " + *user + ":", std::string(plx::kDefaultCaption), "", true});
    if (!password) return std::nullopt;
    login = {std::string(plx::Trim(*user)), *password};
    const RepositoryCheck check = CheckRepositoryUser(login.user, login.password);
    if (check.accepted) {
      settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                           plx::names::key::kRepositoryUsername, login.user);
      if (!SaveStoredPassword(StoredPassword::Repository, login.password, settings, secrets)) {
        plx::Trace("LogInToRepository: the password could not be stored");
      } else if (!login.password.empty()) {
        plx::ui::TellWherePasswordIsKept("the repository password", secrets, settings, prompter);
      }
      return login;
    }
    reason = check.message;
  }
  // The loop shows a refusal only at the start of the next try, so the last one is shown here.
  refused();
  return std::nullopt;
}

// ---- Browser --------------------------------------------------------------------------

int DocumentPicture(std::string_view type, bool allTypes) {
  // Types are compared with case: "TEXT/HTML" is not listed. HTML comes before the mode check
  // because both modes list it.
  if (type == "text/html") return 3;
  if (!allTypes) return 0;
  static const std::map<std::string_view, int> kPictures = {
      {"application/rtf", 5},
      {"application/vnd.ms-excel", 6},
      {"application/x-zip-compressed", 7},
      {"image/jpeg", 8},
      {"image/gif", 9},
      {"image/tiff", 10},
      {"image/png", 11},
      {"audio/mpeg", 12},
      {"video/mpeg", 13},
      {"video/quicktime", 13},
      {"video/x-ms-wmv", 13},
      {"application/pdf", 14},
      {"video/x-ms-asf", 13},
      {"audio/x-wav", 12},
      {"audio/x-ms-wma", 12},
      {"application/pjpeg", 8},
      {"text/plain", 15},
      {"application/vnd.ms-powerpoint", 16},
      {"application/x-mswrite", 5},
      {"application/x-shockwave-flash", 17},
      {"application/x-stuffit", 7},
      {"audio/x-mpeg", 12},
      {"image/bmp", 11},
      {"video/msvideo", 13},
      {"application/x-gzip", 7},
      {"application/msword", 5},
  };
  const auto it = kPictures.find(type);
  return it == kPictures.end() ? 0 : it->second;
}

// The prompter is kept by reference and must outlive the model. Nothing is fetched until Activate.
RepositoryBrowserModel::RepositoryBrowserModel(RepositoryLogin login, bool allTypes,
                                               plx::Prompter& prompter)
    : login_(std::move(login)), allTypes_(allTypes), prompter_(prompter) {}

const RepositoryNode* RepositoryBrowserModel::Node(int id) const {
  const auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

// Gives the node the next id and appends that id to its parent's list, or to top_ for parent 0.
// The parent must already be in nodes_, since operator[] would otherwise create an empty one. Ids
// go on rising through Activate, so an id from an earlier tree finds nothing in a later one.
int RepositoryBrowserModel::Add(int parent, RepositoryNode node) {
  node.id = next_++;
  node.parent = parent;
  const int id = node.id;
  nodes_[id] = std::move(node);
  if (parent == 0)
    top_.push_back(id);
  else
    nodes_[parent].children.push_back(id);
  return id;
}

void RepositoryBrowserModel::Remove(int id) {
  const auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  // The recursion takes each child out of this very list, so the loop walks a copy.
  for (int child : std::vector<int>(it->second.children)) Remove(child);
  std::vector<int>& siblings = it->second.parent == 0 ? top_ : nodes_[it->second.parent].children;
  std::erase(siblings, id);
  nodes_.erase(id);
}

void RepositoryBrowserModel::Warn(const std::string& text) {
  plx::MessageBoxRequest box;
  box.text = text;
  box.icon = plx::MessageIcon::Exclamation;
  prompter_.MessageBox(box);
}

void RepositoryBrowserModel::Activate() {
  nodes_.clear();
  top_.clear();
  const int loader = Add(0, Loader(kRootLoader));
  const auto client = NewClient(login_);
  if (!client) {
    Warn(std::string(kNoClient));
  } else {
    const std::string reply = client->GetRootFolder();
    if (const std::string error = client->errorstring(); !error.empty()) {
      Warn(error);
    } else {
      const auto names = plx::repository::ElementValues(reply, "Name", 1);
      const auto ids = plx::repository::ElementValues(reply, "FolderID", 1);
      if (ids.empty() || ids[0].empty()) {
        Warn("The repository sent no root folder.");
      } else {
        const int root = Add(0, Item(ids[0], names.empty() ? "" : names[0], kFolderPicture));
        Add(root, Loader(kFolderLoader));
      }
    }
  }
  // The failing branches above fall through to this line, so the waiting text goes and the tree is
  // left empty.
  Remove(loader);
}

bool RepositoryBrowserModel::Expand(int id) {
  const RepositoryNode* node = Node(id);
  if (!node || node->children.size() != 1) return false;
  // The id is copied first because the loads append to the same children list and may move its
  // storage.
  const int placeholder = node->children[0];
  if (!Node(placeholder)->loader) return false;
  LoadItems(id);
  LoadChildItems(id);
  // The placeholder goes even when the fetches report an error. The folder then has no loader
  // child, so Expand does not ask again until Activate rebuilds the tree.
  Remove(placeholder);
  return true;
}

namespace {

// Positions 0..n-1 ordered by the lower-cased texts (ties keep the server's order).
std::vector<std::size_t> OrderByName(const std::vector<std::string>& names) {
  // Sorts positions rather than texts, so that the caller can use them on its parallel lists of
  // ids and types. "Banana", "apple", "<b>R&D</b>" gives 2, 1, 0, because '<' comes before the
  // letters.
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return plx::ToLowerAscii(names[a]) < plx::ToLowerAscii(names[b]);
  });
  return order;
}

std::string At(const std::vector<std::string>& v, std::size_t i) {
  return i < v.size() ? v[i] : "";
}

std::string MoreNote(std::size_t more, std::string_view what) {
  return "... and " + std::to_string(more) + " more " + std::string(what) + " not shown";
}

}  // namespace

void RepositoryBrowserModel::LoadItems(int id) {
  const auto client = NewClient(login_);
  if (!client) return Warn(std::string(kNoClient));
  const std::string reply = client->GetChildFolders(Node(id)->key);
  if (const std::string error = client->errorstring(); !error.empty()) return Warn(error);
  const auto names = plx::repository::ElementValues(reply, "Name");
  const auto ids = plx::repository::ElementValues(reply, "FolderID");
  std::vector<std::string> folderNames;
  // One name per id, padded with empty texts, so the sorted positions are valid for ids.
  for (std::size_t i = 0; i < ids.size(); ++i) folderNames.push_back(At(names, i));
  const std::vector<std::size_t> order = OrderByName(folderNames);
  std::size_t listed = 0;
  for (std::size_t i : order) {
    if (ids[i].empty()) continue;
    if (listed == kMostListed) break;
    const int folder = Add(id, Item(ids[i], At(names, i), kFolderPicture));
    Add(folder, Loader(kFolderLoader));
    ++listed;
  }
  if (ids.size() > kMostListed) {
    plx::Trace("Repository: folders listed", std::to_string(listed), std::to_string(ids.size()));
    Add(id, Item("", MoreNote(ids.size() - listed, "folders"), 0));
  }
}

void RepositoryBrowserModel::LoadChildItems(int id) {
  const auto client = NewClient(login_);
  if (!client) return Warn(std::string(kNoClient));
  const std::string reply = client->GetChildDocuments(Node(id)->key);
  if (const std::string error = client->errorstring(); !error.empty()) return Warn(error);
  const auto titles = plx::repository::ElementValues(reply, "Title");
  const auto ids = plx::repository::ElementValues(reply, "DocumentID");
  const auto types = plx::repository::ElementValues(reply, "ContentType");
  std::vector<std::string> shownTitles;
  std::vector<std::size_t> shown;  // positions of listed documents
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Filtering comes before sorting and counting, so the limit and the note below concern only
    // documents of a listed type.
    if (ids[i].empty() || DocumentPicture(At(types, i), allTypes_) == 0) continue;
    shown.push_back(i);
    shownTitles.push_back(At(titles, i));
  }
  std::size_t listed = 0;
  for (std::size_t k : OrderByName(shownTitles)) {
    if (listed == kMostListed) break;
    // k is a position in shown; shown[k] leads back to the position in the server's lists.
    const std::size_t i = shown[k];
    Add(id, Item(ids[i], At(titles, i), DocumentPicture(At(types, i), allTypes_)));
    ++listed;
  }
  // With 2500 listable documents, 2000 are added and the note says "... and 500 more documents not
  // shown".
  if (shown.size() > listed) {
    plx::Trace("Repository: documents listed", std::to_string(listed),
               std::to_string(shown.size()));
    Add(id, Item("", MoreNote(shown.size() - listed, "documents"), 0));
  }
}

std::optional<RepositoryChoice> RepositoryBrowserModel::Choose(std::optional<int> selected) {
  // An id no longer in the tree is treated like no selection.
  const RepositoryNode* node = selected ? Node(*selected) : nullptr;
  if (!node) {
    Warn("Please select an document to link to.");
    return std::nullopt;
  }
  // Placeholders and notes have no key. Folders do have one and are told apart by their picture,
  // which DocumentPicture never returns for a document.
  if (node->key.empty() || node->picture == kFolderPicture) {
    Warn("Please select a document to link to.");
    return std::nullopt;
  }
  return RepositoryChoice{node->key, node->text};
}

}  // namespace authoring
