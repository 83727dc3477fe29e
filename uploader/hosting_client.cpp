/*
 * Turns each operation of the hosting server into one SOAP call and its reply into plain structs.
 * A method builds the address with Endpoint, adds the request's elements in a callback, and
 * returns an Answer holding either the value or a CallFailure. The storage calls send credentials
 * with a TargetID, the storage and user management calls a name and password only. ServerError and
 * FailureCode turn a failure into text or a number for the user. The client keeps no session:
 * calls that need credentials send them each time.
 */
#include "uploader/hosting_client.h"

#include <charconv>
#include <functional>

#include "platform/base/text.h"

namespace uploader {

namespace soap = plx::soap;

namespace {

CallFailure FailureOf(const soap::Reply& r) {
  return {r.failure, r.message, r.faultDetail, r.httpStatus};
}

// For a reply that arrived as a success but lacks something required, hence the status 200. The
// detail is left empty, so ServerError shows its general advice with this message below it.
CallFailure Malformed(std::string_view operation) {
  return {soap::FailureKind::NotSoap,
          "The server's answer to " + std::string(operation) + " is not of the expected shape.", "",
          200};
}

// T appears only in the result and cannot be deduced, so callers name it, as in
// Failed<FolderInfo>(...). value is left unset.
template <class T>
Answer<T> Failed(CallFailure f) {
  Answer<T> a;
  a.failure = std::move(f);
  return a;
}

template <class T>
Answer<T> Succeeded(T value) {
  Answer<T> a;
  a.value = std::move(value);
  return a;
}

// Every element child of parent with that local name, in document order.
std::vector<pugi::xml_node> Children(pugi::xml_node parent, std::string_view name) {
  std::vector<pugi::xml_node> out;
  // In pugixml a null node has no children, so a reply without the list element gives an empty
  // list, just like one whose list is empty. Text and comment nodes between the elements are
  // skipped.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && soap::LocalName(c) == name) out.push_back(c);
  return out;
}

// Accepts the two spellings of true in XML Schema. Any other text, "TRUE" and the empty text
// included, is false.
bool Boolean(std::string_view text) {
  const std::string_view t = plx::TrimWhitespace(text);
  return t == "true" || t == "1";
}

// The element is added even for an empty value. The text goes in unescaped because pugixml escapes
// characters such as "&" when it writes the tree; escaping here would do it twice.
void AddText(pugi::xml_node parent, const char* name, const std::string& value) {
  parent.append_child(name).text() = value.c_str();
}

// The credentials without a TargetID. Callers add them before their own elements, so Credentials
// comes first in the request.
void LegacyCredentials(pugi::xml_node request, const std::string& user,
                       const std::string& password) {
  pugi::xml_node c = request.append_child("Credentials");
  AddText(c, "Username", user);
  AddText(c, "Password", password);
}

// Shared by the storage and the storage management calls, whose replies describe a folder with the
// same element names.
FolderInfo ReadFolder(pugi::xml_node n) {
  FolderInfo f;
  f.folderId = soap::ChildText(n, "FolderID");
  f.parentFolderId = soap::ChildText(n, "ParentFolderID");
  f.name = soap::ChildText(n, "Name");
  f.canUserModify = Boolean(soap::ChildText(n, "CanUserModify"));
  return f;
}

DocumentInfo ReadDocument(pugi::xml_node n) {
  DocumentInfo d;
  d.documentId = soap::ChildText(n, "DocumentID");
  d.name = soap::ChildText(n, "Name");
  d.title = soap::ChildText(n, "Title");
  d.contentType = soap::ChildText(n, "ContentType");
  d.filename = soap::ChildText(n, "Filename");
  return d;
}

}  // namespace

std::string Endpoint(std::string_view server, std::string_view path) {
  std::string_view s = plx::TrimWhitespace(server);
  while (s.ends_with('/')) s.remove_suffix(1);
  return std::string(s) + std::string(path);
}

// A fault's detail is the server's own explanation and is shown alone. Otherwise the user gets
// general advice, with the failure's message below it unless the failure is a fault; a fault
// without detail shows the advice only.
ErrorBox ServerError(const CallFailure& failure) {
  if (!failure.faultDetail.empty()) return {failure.faultDetail, "Error communicating with server"};
  std::string text = "Verify your server url and make sure you are connected to the internet.";
  if (failure.kind != soap::FailureKind::Fault && !failure.message.empty())
    text += "\n\n" + failure.message;
  return {text, "Invalid server url"};
}

std::uint32_t FailureCode(const CallFailure& failure) {
  switch (failure.kind) {
    case soap::FailureKind::Address:
      return 0x80070057;  // an argument that cannot be used
    case soap::FailureKind::Unreachable:
      return 0x800704C9;  // the connection was refused
    case soap::FailureKind::Untrusted:
      return 0x800B0109;  // the certificate's authority is not trusted
    case soap::FailureKind::TimedOut:
      return 0x800705B4;  // timed out
    case soap::FailureKind::TooLarge:
      return 0x8007000E;  // more than may be read
    case soap::FailureKind::Http:
      // The status fills the low 16 bits: 404 is 0x194, so the code is 0x80190194. The mask keeps
      // a larger or negative value out of the upper half.
      return 0x80190000u | (static_cast<std::uint32_t>(failure.httpStatus) & 0xFFFF);
    default:
      // Faults and malformed answers end up here, so this number alone does not tell them apart.
      return 0x80004005;
  }
}

HostingClient::HostingClient(Namespaces namespaces, soap::Limits limits)
    : ns_(std::move(namespaces)), limits_(std::move(limits)) {}

namespace {

// One call; fill adds the operation's children.
soap::Reply Perform(const soap::Limits& limits, std::string url, const std::string& ns,
                    const char* operation, std::function<void(pugi::xml_node)> fill) {
  // The callbacks capture their caller's arguments by reference, so fill must not be kept after
  // the call returns. GetServerInfo passes an empty function, as its operation has no children.
  return soap::Perform({std::move(url), ns, operation, std::move(fill)}, limits);
}

}  // namespace

// Takes a full endpoint instead of a server address, because GetServerType tries two paths. The
// texts are not checked here; judging the type is left to the caller.
Answer<ServerInfo> HostingClient::GetServerInfo(const std::string& endpoint) const {
  const soap::Reply r = Perform(limits_, endpoint, ns_.root, "GetServerInfo", {});
  if (!r.Ok()) return Failed<ServerInfo>(FailureOf(r));
  const pugi::xml_node result = r.Result();
  return Succeeded(ServerInfo{soap::ChildText(result, "ServerName"),
                              soap::ChildText(result, "ServerType"),
                              soap::ChildText(result, "ServerVersion")});
}

// Two probes judged differently. At the first path any successful answer settles the kind: "LT" is
// Online and everything else, even an empty type, is Portal. The second path is tried only when
// the first call failed, and there the type must be exactly "LT" or "QVN". None therefore covers
// both an unreachable server and an unknown type, and an unreachable one costs two attempts.
ServerKind HostingClient::GetServerType(std::string_view server) const {
  if (const auto first = GetServerInfo(Endpoint(server, kServerPath)); first.Ok())
    return first.value->serverType == "LT" ? ServerKind::Online : ServerKind::Portal;
  const auto second = GetServerInfo(Endpoint(server, kPortalServerPath));
  if (!second.Ok()) return ServerKind::None;
  if (second.value->serverType == "LT") return ServerKind::Online;
  if (second.value->serverType == "QVN") return ServerKind::Portal;
  return ServerKind::None;
}

// Asks by user name alone; no password is sent.
Answer<std::vector<CustomerInfo>> HostingClient::GetCustomersForUser(
    std::string_view server, const std::string& user) const {
  const soap::Reply r =
      Perform(limits_, Endpoint(server, kAccountsPath), ns_.defaultNs, "GetCustomersForUser",
              [&](pugi::xml_node op) { AddText(op.append_child("request"), "Username", user); });
  if (!r.Ok()) return Failed<std::vector<CustomerInfo>>(FailureOf(r));
  std::vector<CustomerInfo> out;
  for (pugi::xml_node c : Children(soap::Child(r.Result(), "Customers"), "CustomerInfo")) {
    CustomerInfo info;
    info.accountName = soap::ChildText(c, "AccountName");
    // from_chars accepts no leading spaces, hence the trim. The result is copied into a string at
    // once, since the trimmed view may point into a temporary.
    const std::string id(plx::TrimWhitespace(soap::ChildText(c, "CustomerAccountID")));
    const auto [end, ec] =
        std::from_chars(id.data(), id.data() + id.size(), info.customerAccountId);
    // The whole text must be a number that fits: "42" passes, while "42a" stops early, "" has no
    // digits and too long a number sets ec. One bad ID fails the whole call, so callers never get
    // a shortened list.
    if (id.empty() || ec != std::errc() || end != id.data() + id.size())
      return Failed<std::vector<CustomerInfo>>(Malformed("GetCustomersForUser"));
    out.push_back(std::move(info));
  }
  return Succeeded(std::move(out));
}

// A reply without folders is a success with an empty vector, so callers must test Ok() to tell it
// from a failure.
Answer<std::vector<FolderInfo>> HostingClient::GetFolders(std::string_view server,
                                                          const Credentials& c,
                                                          const std::string& parentFolderId) const {
  const soap::Reply r = Perform(limits_, Endpoint(server, kStoragePath), ns_.storage, "GetFolders",
                                [&](pugi::xml_node op) {
                                  pugi::xml_node request = op.append_child("request");
                                  pugi::xml_node cred = request.append_child("Credentials");
                                  AddText(cred, "Username", c.user);
                                  AddText(cred, "Password", c.password);
                                  AddText(cred, "TargetID", c.targetId);
                                  // Belongs to the request, beside Credentials and not inside it.
                                  AddText(request, "ParentFolderID", parentFolderId);
                                });
  if (!r.Ok()) return Failed<std::vector<FolderInfo>>(FailureOf(r));
  std::vector<FolderInfo> out;
  for (pugi::xml_node f : Children(soap::Child(r.Result(), "Folders"), "FolderInfo"))
    out.push_back(ReadFolder(f));
  return Succeeded(std::move(out));
}

// Looks a name up in one folder and returns every entry of the reply. The names are not compared
// here, so the matching is the server's; an empty vector is still a success.
Answer<std::vector<DocumentInfo>> HostingClient::GetDocument(std::string_view server,
                                                             const Credentials& c,
                                                             const std::string& name,
                                                             const std::string& folderId) const {
  const soap::Reply r = Perform(limits_, Endpoint(server, kStoragePath), ns_.storage, "GetDocument",
                                [&](pugi::xml_node op) {
                                  pugi::xml_node request = op.append_child("request");
                                  pugi::xml_node cred = request.append_child("Credentials");
                                  AddText(cred, "Username", c.user);
                                  AddText(cred, "Password", c.password);
                                  AddText(cred, "TargetID", c.targetId);
                                  AddText(request, "Name", name);
                                  AddText(request, "FolderID", folderId);
                                });
  if (!r.Ok()) return Failed<std::vector<DocumentInfo>>(FailureOf(r));
  std::vector<DocumentInfo> out;
  for (pugi::xml_node d : Children(soap::Child(r.Result(), "Documents"), "DocumentInfo"))
    out.push_back(ReadDocument(d));
  return Succeeded(std::move(out));
}

// Unlike the list calls, this one needs its element: a null node would be read as a folder with
// empty fields, so a missing FolderInfo is reported as malformed. FolderBrowserModel::Open uses
// the value as the root of its tree.
Answer<FolderInfo> HostingClient::GetRootFolderInfo(std::string_view server,
                                                    const std::string& user,
                                                    const std::string& password) const {
  const soap::Reply r = Perform(
      limits_, Endpoint(server, kStorageManagementPath), ns_.legacy, "GetRootFolderInfo",
      [&](pugi::xml_node op) { LegacyCredentials(op.append_child("request"), user, password); });
  if (!r.Ok()) return Failed<FolderInfo>(FailureOf(r));
  const pugi::xml_node folder = soap::Child(r.Result(), "FolderInfo");
  if (!folder) return Failed<FolderInfo>(Malformed("GetRootFolderInfo"));
  return Succeeded(ReadFolder(folder));
}

// Called by the folder browser on every expansion with the ID of the expanded folder. Nothing is
// cached here, so a repeated call asks the server again.
Answer<std::vector<FolderInfo>> HostingClient::GetChildFolders(std::string_view server,
                                                               const std::string& user,
                                                               const std::string& password,
                                                               const std::string& folderId) const {
  const soap::Reply r = Perform(limits_, Endpoint(server, kStorageManagementPath), ns_.legacy,
                                "GetChildFolders", [&](pugi::xml_node op) {
                                  pugi::xml_node request = op.append_child("request");
                                  LegacyCredentials(request, user, password);
                                  AddText(request, "FolderID", folderId);
                                });
  if (!r.Ok()) return Failed<std::vector<FolderInfo>>(FailureOf(r));
  std::vector<FolderInfo> out;
  for (pugi::xml_node f : Children(soap::Child(r.Result(), "Folders"), "FolderInfo"))
    out.push_back(ReadFolder(f));
  return Succeeded(std::move(out));
}

// The counterpart of GetChildFolders for documents: the same request under another operation name,
// with the reply read from Documents instead of Folders.
Answer<std::vector<DocumentInfo>> HostingClient::GetChildDocuments(
    std::string_view server, const std::string& user, const std::string& password,
    const std::string& folderId) const {
  const soap::Reply r = Perform(limits_, Endpoint(server, kStorageManagementPath), ns_.legacy,
                                "GetChildDocuments", [&](pugi::xml_node op) {
                                  pugi::xml_node request = op.append_child("request");
                                  LegacyCredentials(request, user, password);
                                  AddText(request, "FolderID", folderId);
                                });
  if (!r.Ok()) return Failed<std::vector<DocumentInfo>>(FailureOf(r));
  std::vector<DocumentInfo> out;
  for (pugi::xml_node d : Children(soap::Child(r.Result(), "Documents"), "DocumentInfo"))
    out.push_back(ReadDocument(d));
  return Succeeded(std::move(out));
}

Answer<std::string> HostingClient::GetAuthenticationToken(std::string_view server,
                                                          const std::string& user,
                                                          const std::string& password) const {
  const soap::Reply r = Perform(
      limits_, Endpoint(server, kUserManagementPath), ns_.legacy, "GetAuthenticationToken",
      [&](pugi::xml_node op) { LegacyCredentials(op.append_child("request"), user, password); });
  if (!r.Ok()) return Failed<std::string>(FailureOf(r));
  std::string token = soap::ChildText(r.Result(), "Token");
  // A successful answer thus carries a token that is not empty, and callers need no check of their
  // own beyond Ok().
  if (token.empty()) return Failed<std::string>(Malformed("GetAuthenticationToken"));
  return Succeeded(std::move(token));
}

}  // namespace uploader
