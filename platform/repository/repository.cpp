/*
 * Fetches folders and documents from the hosting server and hands them on as small XML reply
 * texts. Each WsUpload method builds a SOAP call with LegacyCall, runs it through Call, picks the
 * wanted fields out of the result and rebuilds them with the same XML builders that MemoryClient
 * uses, so the dialogs read one format from both. Credentials go along with every request, so
 * SetCredentials must come first. A failure leaves its text in error_, which success does not
 * clear; the caller resets it between calls.
 */
#include "platform/repository/repository.h"

#include <pugixml.hpp>

#include <sstream>

#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/soap/soap.h"

namespace plx::repository {

namespace {

// Raw format adds no indentation or line breaks, and the XML declaration is left out, so the reply
// starts directly with its root element.
std::string Save(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

// The parent may be the document itself, which makes FolderInfo the root element, or a Folders
// list that holds many of them.
void AddFolder(pugi::xml_node parent, const Folder& f) {
  pugi::xml_node info = parent.append_child("FolderInfo");
  info.append_child("FolderID").text() = f.id.c_str();
  info.append_child("Name").text() = f.name.c_str();
}

// The text of every element of that local name under root, in document
// order, without looking inside a match; iterative (any depth).
void CollectValues(pugi::xml_node root, std::string_view name, std::size_t most,
                   std::vector<std::string>& out) {
  // Walks the tree with a single cursor instead of recursion, so nesting depth costs no stack. The
  // limit is tested before each step, so a most of 0 collects nothing.
  for (pugi::xml_node n = root.first_child(); n && out.size() < most;) {
    const bool element = n.type() == pugi::node_element;
    const bool match = element && soap::LocalName(n) == name;
    if (match) out.push_back(soap::TextContent(n));
    // Descends just into elements that did not match; a match is taken whole, so an element of the
    // same name nested inside it is not listed separately.
    if (element && !match && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != root && !n.next_sibling()) n = n.parent();
    // The climb above stops at root when no ancestor has a further sibling, which means the whole
    // tree has been visited. Without this test the walk would go on to root's own siblings.
    if (n == root) break;
    n = n.next_sibling();
  }
}

// The request's Credentials (legacy form) and further fields.
soap::Call LegacyCall(const ServiceSettings& s, std::string_view path, const char* operation,
                      const std::string& user, const std::string& password,
                      const std::string* folderId = nullptr) {
  // The lambda keeps references to the caller's user and password and a copy of the folderId
  // pointer, so the Call must be run while those strings still exist. The methods below do so by
  // building and running it in one expression. Setting values as pugixml text escapes characters
  // such as < and & on saving.
  return {s.server + std::string(path), s.legacyNamespace, operation,
          [&, folderId](pugi::xml_node op) {
            pugi::xml_node request = op.append_child("request");
            pugi::xml_node credentials = request.append_child("Credentials");
            credentials.append_child("Username").text() = user.c_str();
            credentials.append_child("Password").text() = password.c_str();
            if (folderId) request.append_child("FolderID").text() = folderId->c_str();
          }};
}

}  // namespace

std::string RootFolderXml(const Folder& root) {
  pugi::xml_document doc;
  AddFolder(doc, root);
  return Save(doc);
}

std::string FoldersXml(const std::vector<Folder>& folders) {
  pugi::xml_document doc;
  pugi::xml_node list = doc.append_child("Folders");
  for (const Folder& f : folders) AddFolder(list, f);
  return Save(doc);
}

std::string DocumentsXml(const std::vector<Document>& documents) {
  pugi::xml_document doc;
  pugi::xml_node list = doc.append_child("Documents");
  for (const Document& d : documents) {
    pugi::xml_node info = list.append_child("DocumentInfo");
    info.append_child("DocumentID").text() = d.id.c_str();
    info.append_child("Title").text() = d.title.c_str();
    info.append_child("ContentType").text() = d.contentType.c_str();
  }
  return Save(doc);
}

std::vector<std::string> ElementValues(std::string_view xml, std::string_view name,
                                       std::size_t most) {
  std::vector<std::string> out;
  pugi::xml_document doc;
  // pugixml can keep the part of a tree it parsed before an error; returning here means a broken
  // text gives no values instead of the first few.
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
    return out;
  CollectValues(doc, name, most, out);
  return out;
}

ServiceSettings ReadServiceSettings(const plx::SettingsStore& settings) {
  namespace n = plx::names;
  ServiceSettings s;
  s.server = std::string(
      plx::Trim(settings.GetSetting(n::kApp, n::section::kOptions, n::key::kRepositoryServer, "")));
  while (s.server.ends_with('/')) s.server.pop_back();
  s.legacyNamespace = std::string(
      plx::Trim(settings.GetSetting(n::kApp, n::section::kOptions, n::key::kRepositoryNamespace,
                                    n::kDefaultRepositoryNamespace)));
  return s;
}

// ---- WsUpload -----------------------------------------------------------------------------

WsUpload::WsUpload() : settings_(ReadServiceSettings(plx::DefaultSettings())) {}

void WsUpload::SetCredentials(const std::string& user, const std::string& password) {
  user_ = user;
  password_ = password;
}

namespace {

// The call's reply, or "" with errorstring set.
bool Call(const ServiceSettings& s, const soap::Call& call, std::string& error,
          soap::Reply& reply) {
  // Tested before anything is sent, since without a server the address would be a bare path. The
  // message names the setting so that the user knows what to fill in.
  if (s.server.empty()) {
    error = "No repository server is set (setting \"" +
            std::string(plx::names::key::kRepositoryServer) + "\").";
    return false;
  }
  reply = soap::Perform(call);
  if (!reply.Ok()) {
    // For a Fault the server's detail is preferred, then its fault string, as the detail tends to
    // say what went wrong; other failures use the message from the SOAP layer. A Fault with
    // neither text falls back to that message as well.
    error = reply.failure == soap::FailureKind::Fault
                ? (!reply.faultDetail.empty() ? reply.faultDetail : reply.faultString)
                : reply.message;
    if (error.empty()) error = reply.message;
    return false;
  }
  return true;
}

}  // namespace

std::string WsUpload::AuthenticateUser() {
  soap::Reply reply;
  if (!Call(settings_,
            LegacyCall(settings_, kUserManagementPath, "GetAuthenticationToken", user_, password_),
            error_, reply))
    return "False";
  // A reply that arrives without a token counts as a refused login. The token itself is not kept,
  // because later calls send the user name and password again.
  if (soap::ChildText(reply.Result(), "Token").empty()) {
    error_ = "The repository did not accept the user name and password.";
    return "False";
  }
  return "True";
}

std::string WsUpload::GetRootFolder() {
  soap::Reply reply;
  if (!Call(settings_,
            LegacyCall(settings_, kStorageManagementPath, "GetRootFolderInfo", user_, password_),
            error_, reply))
    return "";
  pugi::xml_node info = soap::Child(reply.Result(), "FolderInfo");
  return RootFolderXml({soap::ChildText(info, "FolderID"), soap::ChildText(info, "Name")});
}

std::string WsUpload::GetChildFolders(const std::string& folderId) {
  soap::Reply reply;
  if (!Call(settings_,
            LegacyCall(settings_, kStorageManagementPath, "GetChildFolders", user_, password_,
                       &folderId),
            error_, reply))
    return "";
  std::vector<Folder> folders;
  // Compares local names, so a namespace prefix on the server's elements does not matter, and
  // children with other names are skipped.
  for (pugi::xml_node f : soap::Child(reply.Result(), "Folders").children())
    if (soap::LocalName(f) == "FolderInfo")
      folders.push_back({soap::ChildText(f, "FolderID"), soap::ChildText(f, "Name")});
  return FoldersXml(folders);
}

std::string WsUpload::GetChildDocuments(const std::string& folderId) {
  soap::Reply reply;
  if (!Call(settings_,
            LegacyCall(settings_, kStorageManagementPath, "GetChildDocuments", user_, password_,
                       &folderId),
            error_, reply))
    return "";
  std::vector<Document> documents;
  for (pugi::xml_node d : soap::Child(reply.Result(), "Documents").children())
    if (soap::LocalName(d) == "DocumentInfo")
      documents.push_back({soap::ChildText(d, "DocumentID"), soap::ChildText(d, "Title"),
                           soap::ChildText(d, "ContentType")});
  return DocumentsXml(documents);
}

namespace {
// Constructing this object at program start registers the factory, so CreateObject with the ProgID
// yields a new WsUpload, which reads the settings at that moment.
const plx::ClassRegistrar kRegistrar{kProgId, "", [] { return std::make_shared<WsUpload>(); }};
}  // namespace

// ---- MemoryRepository -------------------------------------------------------------------

namespace {

// Stands in for WsUpload in tests. The clients share one Data with the test, so answers changed
// after Install take effect at the next call, while credentials and error text belong to each
// client.
class MemoryClient final : public plx::ComObject, public RepositoryClient {
 public:
  explicit MemoryClient(std::shared_ptr<MemoryRepository::Data> data) : data_(std::move(data)) {}
  void SetCredentials(const std::string& user, const std::string& password) override {
    user_ = user;
    password_ = password;
  }
  std::string errorstring() const override { return error_; }
  void set_errorstring(const std::string& text) override { error_ = text; }

  std::string AuthenticateUser() override {
    if (Failing("AuthenticateUser", "")) return "False";
    if (user_ != data_->user || password_ != data_->password) {
      error_ = data_->refusal;
      return "False";
    }
    return "True";
  }
  std::string GetRootFolder() override {
    // The order matters: Failing runs first, so the call is logged even when the login is wrong,
    // and a planned failure wins over the refusal text.
    if (Failing("GetRootFolder", "") || !LoggedIn()) return "";
    return RootFolderXml(data_->root);
  }
  std::string GetChildFolders(const std::string& id) override {
    if (Failing("GetChildFolders", id) || !LoggedIn()) return "";
    const auto it = data_->folders.find(id);
    // An unknown id gives an empty Folders list with no error, the same as a folder without
    // children.
    return FoldersXml(it == data_->folders.end() ? std::vector<Folder>{} : it->second);
  }
  std::string GetChildDocuments(const std::string& id) override {
    if (Failing("GetChildDocuments", id) || !LoggedIn()) return "";
    const auto it = data_->documents.find(id);
    return DocumentsXml(it == data_->documents.end() ? std::vector<Document>{} : it->second);
  }

 private:
  bool Failing(const std::string& method, const std::string& argument) {
    // Logged as "GetChildFolders root", or as the bare method name when the argument is empty. The
    // failure lookup uses the method name alone, so a planned failure applies to every id.
    data_->calls.push_back(argument.empty() ? method : method + " " + argument);
    const auto it = data_->failures.find(method);
    if (it == data_->failures.end()) return false;
    error_ = it->second;
    return true;
  }
  bool LoggedIn() {
    if (user_ == data_->user && password_ == data_->password) return true;
    error_ = data_->refusal;
    return false;
  }
  std::shared_ptr<MemoryRepository::Data> data_;
  std::string user_, password_, error_;
};

}  // namespace

std::unique_ptr<plx::ScopedClassOverride> MemoryRepository::Install() {
  // The factory holds its own shared pointer instead of this, so clients it creates remain usable
  // after the MemoryRepository is destroyed.
  auto data = data_;
  return std::make_unique<plx::ScopedClassOverride>(
      kProgId, "", [data] { return std::make_shared<MemoryClient>(data); });
}

}  // namespace plx::repository
