// Tests only: a hosting server on 127.0.0.1 (libmicrohttpd), over plain
// http or, with a throwaway self-signed certificate, https. It speaks the
// services the uploader calls (SOAP 1.1, checked against the namespaces
// and SOAPAction it expects), keeps a folder tree with documents, takes
// multipart uploads at the upload page (the file part streamed to disk),
// and misbehaves on request: server errors, faults, huge or malformed
// answers, uploads held mid-way.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "uploader/settings.h"

namespace uploader::testing {

// A self-signed certificate for 127.0.0.1 and localhost with its key (PEM),
// and the certificate written to a file a client can trust.
struct Certificate {
  std::string certPem, keyPem;
  std::filesystem::path file;
};
Certificate MakeSelfSignedCertificate(const std::filesystem::path& folder);

enum class Misbehaviour {
  None,
  ServerError,  // HTTP 500 with an HTML page
  Fault,        // a SOAP Fault whose detail is faultDetail
  Huge,         // a 200 answer far larger than any client limit
  Malformed,    // a 200 answer that is not XML
  Refuse,       // the upload page answers 200 without "SUCCESS:"
};

struct Folder {
  std::string id, name, parent;  // parent "" for the root
};
struct Document {
  std::string id, title, folder;
};

// What the server knows; tests change it through Configure.
struct HostingState {
  std::string serverType = "QVN";
  bool answersAtServerPath = true;  // GetServerInfo at /Server.asmx (else only the portal path)
  std::string user = "alice", password = "s3cret";
  std::string token = "tok/en+1&x";
  std::vector<Folder> folders{{"f-root", "Repository", ""}};
  std::vector<Document> documents;
  std::vector<std::pair<std::string, std::int32_t>> customers;
  std::vector<Folder> storageFolders{{"sf-1", "Published", ""}};  // the Storage service's
  // By operation name, or "upload" for the upload page.
  std::map<std::string, Misbehaviour> misbehave;
  std::string faultDetail = "The user name or password is not valid.";
  bool holdUploads = false;  // the upload page stops reading bodies until released
};

struct Upload {
  std::map<std::string, std::string> fields;   // as sent
  std::map<std::string, std::string> decoded;  // txt fields: Base64 of UTF-16LE, decoded
  std::string fileName;                        // of the file part
  std::filesystem::path file;                  // where the file part was stored
  std::uint64_t size = 0;
  std::string path;        // the page's path
  std::string documentId;  // given on success
};

struct Call {
  std::string path, soapAction, operation, body;
};

class FakeHostingServer {
 public:
  struct Options {
    bool tls = false;
    std::filesystem::path folder;  // uploads and the certificate go here
    bool keepFiles = true;         // false: file parts are counted, not stored
    Namespaces namespaces;
  };
  explicit FakeHostingServer(Options options);
  ~FakeHostingServer();
  FakeHostingServer(const FakeHostingServer&) = delete;
  FakeHostingServer& operator=(const FakeHostingServer&) = delete;

  // "http://127.0.0.1:<port>" or "https://..."; "" when it could not start.
  std::string Url() const;
  // The certificate a client must trust (https only).
  std::filesystem::path CaFile() const;
  // Why the server did not start ("" when it runs).
  std::string Problem() const;

  void Configure(const std::function<void(HostingState&)>& change);
  HostingState State() const;
  std::vector<Upload> Uploads() const;
  std::vector<Call> Calls() const;
  std::vector<std::string> Operations() const;  // the operations called, in order
  // GET requests: the path, "?Token=" and "&Destination=" with the values decoded.
  std::vector<std::string> Gets() const;

  // Wait for an event (limit is a safety bound, not a timing).
  std::optional<Upload> WaitForUpload(std::size_t count, std::chrono::milliseconds limit);
  bool WaitForUploadBytes(std::uint64_t bytes, std::chrono::milliseconds limit);
  bool WaitForBrokenUploads(int count, std::chrono::milliseconds limit);
  bool WaitForGets(std::size_t count, std::chrono::milliseconds limit);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Base64 of UTF-16LE, as the upload's fields travel, decoded (line breaks skipped).
std::string DecodeField(const std::string& value);

}  // namespace uploader::testing
