// The online document repository's client: the component the dialogs create
// by the ProgID "TessalyUploadService.WSUpload" for each call, and what its
// replies look like.
//
// A call: SetCredentials(user, password), errorstring := "", one method, read
// errorstring ("" when the call succeeded, else a plain-text message for the
// author) and the reply. Replies are XML texts:
//   GetRootFolder      <FolderInfo><FolderID/><Name/></FolderInfo>
//   GetChildFolders    <Folders><FolderInfo><FolderID/><Name/></FolderInfo>...</Folders>
//   GetChildDocuments  <Documents><DocumentInfo><DocumentID/><Title/><ContentType/>
//                      </DocumentInfo>...</Documents>
//   AuthenticateUser   "True" or "False"
//
// WsUpload speaks to the hosting server's StorageManagement and
// UserManagement services (SOAP, platform/soap); the server address and the
// services' namespace are settings (names::key::kRepositoryServer,
// kRepositoryNamespace). MemoryRepository is the double the dialog tests put
// in its place. Passwords are never traced.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"
#include "platform/settings/settings.h"

namespace plx::repository {

inline constexpr std::string_view kProgId = "TessalyUploadService.WSUpload";

// Endpoint paths appended to the server address.
inline constexpr std::string_view kStorageManagementPath =
    "/Portal/Services/Legacy/StorageManagement.asmx";
inline constexpr std::string_view kUserManagementPath =
    "/Portal/Services/Legacy/UserManagement.asmx";

struct Folder {
  std::string id, name;
};
struct Document {
  std::string id, title, contentType;
};

class RepositoryClient {
 public:
  virtual ~RepositoryClient() = default;
  virtual void SetCredentials(const std::string& user, const std::string& password) = 0;
  virtual std::string errorstring() const = 0;
  virtual void set_errorstring(const std::string& text) = 0;
  virtual std::string AuthenticateUser() = 0;
  virtual std::string GetRootFolder() = 0;
  virtual std::string GetChildFolders(const std::string& folderId) = 0;
  virtual std::string GetChildDocuments(const std::string& folderId) = 0;
};

// ---- Reply texts (built and read with pugixml) ---------------------------------------
std::string RootFolderXml(const Folder& root);
std::string FoldersXml(const std::vector<Folder>& folders);
std::string DocumentsXml(const std::vector<Document>& documents);

// The text of every element of that name in the reply, in document order,
// entities decoded once; at most `most` values. Empty for text that is not XML.
std::vector<std::string> ElementValues(std::string_view xml, std::string_view name,
                                       std::size_t most = static_cast<std::size_t>(-1));

// ---- The client over the hosting server's services -------------------------------------
struct ServiceSettings {
  std::string server;           // "https://host"
  std::string legacyNamespace;  // the StorageManagement and UserManagement namespace
};
ServiceSettings ReadServiceSettings(const plx::SettingsStore& settings);

class WsUpload final : public plx::ComObject, public RepositoryClient {
 public:
  WsUpload();  // reads the settings from plx::DefaultSettings()
  explicit WsUpload(ServiceSettings settings) : settings_(std::move(settings)) {}

  void SetCredentials(const std::string& user, const std::string& password) override;
  std::string errorstring() const override { return error_; }
  void set_errorstring(const std::string& text) override { error_ = text; }
  std::string AuthenticateUser() override;
  std::string GetRootFolder() override;
  std::string GetChildFolders(const std::string& folderId) override;
  std::string GetChildDocuments(const std::string& folderId) override;

 private:
  ServiceSettings settings_;
  std::string user_, password_, error_;
};

// ---- The in-memory double ---------------------------------------------------------------
class MemoryRepository {
 public:
  struct Data {
    std::string user, password;  // the login it accepts
    std::string refusal = "The user name or password is not valid.";
    Folder root{"root", "Repository"};
    std::map<std::string, std::vector<Folder>> folders;      // by parent id
    std::map<std::string, std::vector<Document>> documents;  // by folder id
    std::map<std::string, std::string> failures;             // method name -> errorstring it leaves
    std::vector<std::string> calls;                          // "GetChildFolders root", ...
  };

  MemoryRepository() : data_(std::make_shared<Data>()) {}
  Data& data() { return *data_; }
  // Puts the double in front of "TessalyUploadService.WSUpload" for the
  // object's life.
  std::unique_ptr<plx::ScopedClassOverride> Install();

 private:
  std::shared_ptr<Data> data_;
};

}  // namespace plx::repository
