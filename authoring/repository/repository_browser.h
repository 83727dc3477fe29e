// The online document repository as the dialogs use it: the login check
// (AuthenticateRepositoryUser), the login that asks for the user name and
// password when the stored ones are missing or refused, and the model of the
// repository browser ("Browse for Web Object" / "Browse for Attachment"): a
// tree of folders and documents fetched folder by folder as the author
// expands it. The Qt view (authoring/publish/qt) only binds it.
//
// Every server call creates its own client by "TessalyUploadService.WSUpload".
// Server texts reach the author as plain text; passwords are never traced.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"
#include "platform/ui/translation.h"

namespace authoring {

struct RepositoryLogin {
  std::string user, password;
};

struct RepositoryCheck {
  bool accepted = false;
  std::string message;  // why not, plain text ("" when accepted)
};

// Asks the repository whether it accepts the login; every failure (no
// client, a failed call, an answer that is no Boolean) is a refusal.
RepositoryCheck CheckRepositoryUser(const std::string& user, const std::string& password);
bool AuthenticateRepositoryUser(const std::string& user, const std::string& password);

inline constexpr std::string_view kLoginRefused = "Unable to authenticate user login.";
inline constexpr std::string_view kLoginAdvice =
    "Please double check your login information and your connection to the Internet.";

// The login for the browser: the stored user name (setting "Username") and
// password (secret store) when the repository accepts them; otherwise the
// author is told why and asked (user name, then password) up to three times;
// an accepted login is stored. nullopt when the author cancels or every try is
// refused: the browser is not opened then.
std::optional<RepositoryLogin> LogInToRepository(plx::SettingsStore& settings,
                                                 plx::SecretStore& secrets,
                                                 plx::Prompter& prompter);

// ---- The browser --------------------------------------------------------------------

inline constexpr int kFolderPicture = 1;
inline constexpr std::string_view kAllTypes = "All Types";
inline constexpr std::string_view kRootLoader = PLX_TRANSLATE_NOOP(
    "authoring::RepositoryBrowserDialog", "Please wait. Retrieving repository information...");
inline constexpr std::string_view kFolderLoader = "Please wait. Retrieving subfolders...";
// The most folders and the most documents one expansion lists; the rest is
// named by one note node.
inline constexpr std::size_t kMostListed = 2000;

// The picture of a document of this content type: 3 for "text/html", the
// table's picture in all-types mode, 0 when the document is not listed.
int DocumentPicture(std::string_view contentType, bool allTypes);

struct RepositoryNode {
  int id = 0;
  int parent = 0;       // 0: top level
  std::string key;      // the repository's identifier; "" for placeholders and notes
  std::string text;     // the name or title as the server gave it (plain text)
  int picture = 0;      // 1 folder, 3 and 5 to 17 documents, 0 none
  bool loader = false;  // a "Please wait" placeholder
  std::vector<int> children;
};

struct RepositoryChoice {
  std::string key, title;
};

class RepositoryBrowserModel {
 public:
  RepositoryBrowserModel(RepositoryLogin login, bool allTypes, plx::Prompter& prompter);

  // Activation: the tree rebuilt from the server's root folder (a message when
  // the call fails; the tree then stays empty).
  void Activate();
  // Expanding a node: a folder whose one child is its placeholder is fetched
  // (folders, then documents, each sorted by name without regard to case) and
  // the placeholder removed. True when something was fetched.
  bool Expand(int id);
  // OK on the selection (nullopt: none): the choice, or a message and nullopt.
  std::optional<RepositoryChoice> Choose(std::optional<int> selected);

  const RepositoryNode* Node(int id) const;
  std::vector<int> TopLevel() const { return top_; }

 private:
  int Add(int parent, RepositoryNode node);
  void Remove(int id);
  void Warn(const std::string& text);
  void LoadItems(int id);
  void LoadChildItems(int id);

  RepositoryLogin login_;
  bool allTypes_;
  plx::Prompter& prompter_;
  std::map<int, RepositoryNode> nodes_;
  std::vector<int> top_;
  int next_ = 1;
};

}  // namespace authoring
