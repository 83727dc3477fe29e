// The hosting server's services as the uploader calls them: SOAP 1.1 in the
// wrapped document/literal style (platform/soap), each operation at its
// service's endpoint path under the server's address, in its namespace (the
// namespaces are settings, uploader/settings.h).
//
//   Server             /Server.asmx, else /Portal/Services/Legacy/Server.asmx
//                      GetServerInfo
//   Accounts           /Services/Legacy/Accounts.asmx             GetCustomersForUser
//   Storage            /Services/Legacy/Storage.asmx              GetFolders, GetDocument
//   StorageManagement  /Portal/Services/Legacy/StorageManagement.asmx
//                      GetRootFolderInfo, GetChildFolders, GetChildDocuments
//   UserManagement     /Portal/Services/Legacy/UserManagement.asmx GetAuthenticationToken
//
// Every call blocks its thread until the answer, a failure or its time
// limit; answers are bounded in size; https is verified, plain http goes
// only to this computer. Credentials travel in the request bodies and are
// never traced.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/soap/soap.h"
#include "uploader/command_line.h"
#include "uploader/settings.h"

namespace uploader {

inline constexpr std::string_view kServerPath = "/Server.asmx";
inline constexpr std::string_view kPortalServerPath = "/Portal/Services/Legacy/Server.asmx";
inline constexpr std::string_view kAccountsPath = "/Services/Legacy/Accounts.asmx";
inline constexpr std::string_view kStoragePath = "/Services/Legacy/Storage.asmx";
inline constexpr std::string_view kStorageManagementPath =
    "/Portal/Services/Legacy/StorageManagement.asmx";
inline constexpr std::string_view kUserManagementPath =
    "/Portal/Services/Legacy/UserManagement.asmx";

struct ServerInfo {
  std::string serverName, serverType, serverVersion;
};
struct CustomerInfo {
  std::string accountName;
  std::int32_t customerAccountId = 0;
};
// A folder; the storage form has only the ID and the name.
struct FolderInfo {
  std::string folderId, parentFolderId, name;
  bool canUserModify = false;
};
// A document; the storage form names it by Name, the legacy form by Title.
struct DocumentInfo {
  std::string documentId, name, title, contentType, filename;
};
// Credentials of the storage form; TargetID is the customer account number.
struct Credentials {
  std::string user, password, targetId;
};

// Why a call failed: the transport's or server's message for the author, and
// a SOAP Fault's detail text ("" without one).
struct CallFailure {
  plx::soap::FailureKind kind = plx::soap::FailureKind::None;
  std::string message;
  std::string faultDetail;
  long httpStatus = 0;
};

template <class T>
struct Answer {
  std::optional<T> value;  // set on success
  CallFailure failure;
  bool Ok() const { return value.has_value(); }
};

// The message box after a failed call: the Fault's detail under "Error
// communicating with server" when there is one; else "Verify your server url
// and make sure you are connected to the internet." under "Invalid server
// url", followed by what went wrong.
struct ErrorBox {
  std::string text, title;
};
ErrorBox ServerError(const CallFailure& failure);

// A failed call as one 32-bit code, shown in hexadecimal in the folder
// browser's title: 0x8019xxxx with the HTTP status for an HTTP error, a
// code per kind of transport failure, 0x80004005 for a SOAP Fault and an
// answer of the wrong shape.
std::uint32_t FailureCode(const CallFailure& failure);

// The server's address followed by the path, without a doubled "/".
std::string Endpoint(std::string_view server, std::string_view path);

class HostingClient {
 public:
  explicit HostingClient(Namespaces namespaces, plx::soap::Limits limits = {});

  Answer<ServerInfo> GetServerInfo(const std::string& endpoint) const;
  // Online for type "LT" at /Server.asmx, portal for any other type there;
  // when that call fails, the second path decides: "LT" online, "QVN" portal,
  // anything else or a failure none.
  ServerKind GetServerType(std::string_view server) const;

  Answer<std::vector<CustomerInfo>> GetCustomersForUser(std::string_view server,
                                                        const std::string& user) const;
  Answer<std::vector<FolderInfo>> GetFolders(std::string_view server, const Credentials& c,
                                             const std::string& parentFolderId) const;
  Answer<std::vector<DocumentInfo>> GetDocument(std::string_view server, const Credentials& c,
                                                const std::string& name,
                                                const std::string& folderId) const;
  Answer<FolderInfo> GetRootFolderInfo(std::string_view server, const std::string& user,
                                       const std::string& password) const;
  Answer<std::vector<FolderInfo>> GetChildFolders(std::string_view server, const std::string& user,
                                                  const std::string& password,
                                                  const std::string& folderId) const;
  Answer<std::vector<DocumentInfo>> GetChildDocuments(std::string_view server,
                                                      const std::string& user,
                                                      const std::string& password,
                                                      const std::string& folderId) const;
  Answer<std::string> GetAuthenticationToken(std::string_view server, const std::string& user,
                                             const std::string& password) const;

  const Namespaces& namespaces() const { return ns_; }

 private:
  Namespaces ns_;
  plx::soap::Limits limits_;
};

}  // namespace uploader
