/*
 * Runs an HTTP or HTTPS server on the loopback address that plays the hosting server for tests.
 * libmicrohttpd calls Access several times for a request: first to set up a Request, then for each
 * piece of the body, and last to answer through Send, with SOAP calls going to Soap and form
 * uploads to UploadPage; Completed then frees the Request. Connection threads and the test's own
 * thread share the state in Impl under one mutex. The test changes that state with Configure, and
 * the condition variable wakes both its Wait calls and the uploads being held.
 */
#include "uploader/testing/fake_hosting_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <pugixml.hpp>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace uploader::testing {

namespace {

constexpr std::string_view kEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
// The largest upload body kept word for word, 1,048,576 bytes. Access stops copying at the piece
// that would pass it but goes on counting, so UploadPage can tell a whole copy from a cut one and
// leaves the cut one out.
constexpr std::uint64_t kKeepRaw = 1 << 20;

// "soap:Body" gives "Body"; a name without a colon comes back as it is.
std::string LocalName(const char* name) {
  std::string_view n = name;
  const auto colon = n.find(':');
  return std::string(colon == std::string_view::npos ? n : n.substr(colon + 1));
}

// Matches on the local name, so the client may choose its own prefixes. When nothing matches the
// result is a null node, which pugixml lets callers search and read as empty; that is why lookups
// can be chained without checks.
pugi::xml_node Child(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c.name()) == name) return c;
  return {};
}

std::string ChildText(pugi::xml_node parent, std::string_view name) {
  return Child(parent, name).text().as_string();
}

// Finds the namespace by climbing from the node to the nearest element that declares its prefix:
// for "s:Body" it looks for "xmlns:s", for "Body" for "xmlns". The climb ends at the document
// node, which is not an element, and an undeclared prefix gives "".
std::string NamespaceOf(pugi::xml_node node) {
  const std::string_view name = node.name();
  const auto colon = name.find(':');
  const std::string attr =
      colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  return "";
}

// Raw format adds no indentation or line breaks. For a document without a declaration, such as the
// one Fault builds, pugixml writes one itself.
std::string Save(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

// Handlers fill this by position in braces, so the order of the fields matters: status, type,
// body, filler.
struct Reply {
  unsigned status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  std::uint64_t filler = 0;  // this many "x" after the body
  bool close = false;
};

// A SOAP answer <op>Response/<op>Result with fill adding the result's children.
Reply Answer(const std::string& ns, const std::string& op,
             const std::function<void(pugi::xml_node)>& fill) {
  pugi::xml_document doc;
  pugi::xml_node d = doc.append_child(pugi::node_declaration);
  d.append_attribute("version") = "1.0";
  d.append_attribute("encoding") = "utf-8";
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = std::string(kEnvelopeNs).c_str();
  env.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  pugi::xml_node response = env.append_child("soap:Body").append_child((op + "Response").c_str());
  // The default namespace is declared here, so the result and the unprefixed elements that fill
  // adds below it belong to the service's namespace.
  response.append_attribute("xmlns") = ns.c_str();
  pugi::xml_node result = response.append_child((op + "Result").c_str());
  if (fill) fill(result);
  return {200, "text/xml; charset=utf-8", Save(doc)};
}

// A SOAP 1.1 fault travels with HTTP status 500, and its inner elements carry no prefix. An empty
// detail leaves the element out altogether.
Reply Fault(const std::string& text, const std::string& detail) {
  pugi::xml_document doc;
  pugi::xml_node env = doc.append_child("soap:Envelope");
  env.append_attribute("xmlns:soap") = std::string(kEnvelopeNs).c_str();
  pugi::xml_node fault = env.append_child("soap:Body").append_child("soap:Fault");
  fault.append_child("faultcode").text() = "soap:Server";
  fault.append_child("faultstring").text() = text.c_str();
  if (!detail.empty()) fault.append_child("detail").text() = detail.c_str();
  return {500, "text/xml; charset=utf-8", Save(doc)};
}

void Text(pugi::xml_node parent, const char* name, const std::string& value) {
  parent.append_child(name).text() = value.c_str();
}

// Undoes base64 that may be broken into lines. The line breaks go first, because EVP_DecodeBlock
// rejects them inside the text.
std::string Base64Decode(const std::string& text) {
  std::string clean;
  for (char c : text)
    if (c != '\r' && c != '\n') clean += c;
  if (clean.empty()) return "";
  std::string out(clean.size() / 4 * 3 + 3, '\0');
  const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(clean.data()),
                                static_cast<int>(clean.size()));
  // Text that is not base64 gives a marker instead of "", so a garbled field can't pass for an
  // empty one.
  if (n < 0) return "\x01invalid";
  out.resize(static_cast<std::size_t>(n));
  // EVP_DecodeBlock counts padding as zero bytes, so one byte is cut for each "=" at the end.
  // "QQA=" decodes to 3 bytes, loses 1 and leaves 41 00, which DecodeField reads as "A".
  std::size_t pad = 0;
  for (auto it = clean.rbegin(); it != clean.rend() && *it == '='; ++it) ++pad;
  out.resize(out.size() - std::min(pad, out.size()));
  return out;
}

}  // namespace

// Turns a form field, base64 over UTF-16 with the low byte first, into UTF-8. Bytes are taken in
// pairs, and an odd last byte is dropped.
std::string DecodeField(const std::string& value) {
  const std::string bytes = Base64Decode(value);
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  // UTF-16 to UTF-8, written out here so the test does not lean on the code under test.
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) {
      // Joins a surrogate pair and steps over its second half. D83D DE00 gives 10000 + (3D << 10)
      // + 200 = 1F600 in hex, written below as the four bytes F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes carry 5 and 6 bits: E9 becomes C3 A9. The longer forms below follow the same
      // scheme, so 20AC becomes E2 82 AC.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Makes a key and a certificate signed by that same key, which serves both as the server's
// certificate and as the authority a client is told to trust. If the key or certificate can't be
// allocated, certPem stays empty, and the constructor reports that as its problem.
Certificate MakeSelfSignedCertificate(const std::filesystem::path& folder) {
  Certificate c;
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* x = X509_new();
  if (!key || !x) return c;
  // The field counts from zero, so 2 means X.509 version 3, the version that allows the extensions
  // added below.
  X509_set_version(x, 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof serial);
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(x));
  BN_free(bn);
  // Starts an hour in the past, so the certificate is already valid when the first client
  // connects, and ends in seven days.
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
  X509_set_pubkey(x, key);
  X509_NAME* name = X509_get_subject_name(x);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate needs.
  X509_set_issuer_name(x, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate stands as both issuer and subject for the extension builder. The "hash"
  // identifier is computed from its public key, so the key must be set before this point.
  X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                            std::pair{NID_key_usage, "critical,digitalSignature,keyCertSign"},
                            std::pair{NID_subject_key_identifier, "hash"}}) {
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value)) {
      X509_add_ext(x, ext, -1);
      X509_EXTENSION_free(ext);
    }
  }
  // The signature covers the names, dates and extensions, so it has to come after them; a later
  // change would invalidate it.
  X509_sign(x, key, EVP_sha256());
  auto pem = [](auto write) {
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    // Copies the text out before the BIO is freed, since the memory behind data belongs to the
    // BIO.
    std::string out(data, static_cast<std::size_t>(n));
    BIO_free(bio);
    return out;
  };
  c.certPem = pem([&](BIO* b) { PEM_write_bio_X509(b, x); });
  c.keyPem =
      pem([&](BIO* b) { PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr); });
  X509_free(x);
  EVP_PKEY_free(key);
  c.file = folder / "fake-hosting-ca.pem";
  // Only the certificate goes to disk; the private key stays in memory. The temporary stream
  // closes at the end of the statement, so the file is complete before its path is handed out. The
  // name is fixed, so servers sharing a folder overwrite each other's.
  std::ofstream(c.file, std::ios::binary) << c.certPem;
  return c;
}

// ---- The server ------------------------------------------------------------------------------

struct FakeHostingServer::Impl {
  // The constructor sets the members down to problem and nothing changes them later, so handlers
  // read options without the lock.
  Options options;
  Certificate certificate;
  MHD_Daemon* daemon = nullptr;
  int port = 0;
  std::string problem;

  // Guards the members below it. It is mutable so that const getters can lock it, and it is not
  // recursive, so code holding it must not call a method that locks it again.
  mutable std::mutex mutex;
  std::condition_variable changed;
  HostingState state;
  std::vector<Upload> uploads;
  std::vector<Call> calls;
  std::vector<std::string> gets;
  std::uint64_t uploadBytes = 0;  // bytes of upload bodies received, all requests
  int broken = 0;
  int documentCounter = 0;
  int fileCounter = 0;
  bool stopping = false;

  // One request.
  struct Request {
    // Belongs to one request from its first Access call until Completed deletes it, and is reached
    // through the connection's pointer, not through Impl; it therefore needs no lock.
    std::string method, path, soapAction;
    std::string body;
    bool upload = false;
    MHD_PostProcessor* pp = nullptr;
    Upload received;
    std::string raw;
    std::uint64_t rawSize = 0;
    FILE* file = nullptr;
    bool complete = false;
  };

  // This and UploadPage take the mutex themselves, so the caller must not hold it.
  Reply Soap(Request& r);
  Reply UploadPage(Request& r);
};

namespace {

// The post processor calls this with pieces of form fields, and a long value comes in several
// calls; hence text is appended and file bytes are added up. The size of fiUpload is counted even
// when no file is being written.
MHD_Result Iterate(void* cls, MHD_ValueKind, const char* key, const char* filename, const char*,
                   const char*, const char* data, uint64_t, size_t size) {
  auto* r = static_cast<FakeHostingServer::Impl::Request*>(cls);
  const std::string k = key ? key : "";
  if (k == "fiUpload") {
    if (filename) r->received.fileName = filename;
    if (r->file && size) fwrite(data, 1, size, r->file);
    r->received.size += size;
  } else {
    r->received.fields[k].append(data, size);
  }
  return MHD_YES;
}

std::string Header(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? v : "";
}

// Produces the bytes from pos on: first the body, then "x" up to the total, so a huge answer never
// has to exist in memory. With the 8-byte body "SUCCESS:" and a filler of 1,048,576, the total is
// 1,048,584 and position 8 gives the first "x".
ssize_t Stream(void* cls, uint64_t pos, char* buf, size_t max) {
  auto* reply = static_cast<Reply*>(cls);
  const std::uint64_t total = reply->body.size() + reply->filler;
  if (pos >= total) return MHD_CONTENT_READER_END_OF_STREAM;
  size_t n = 0;
  for (; n < max && pos + n < total; ++n)
    buf[n] = pos + n < reply->body.size() ? reply->body[pos + n] : 'x';
  return static_cast<ssize_t>(n);
}

// libmicrohttpd calls this when it lets go of the streamed response, which owns the copy that Send
// made.
void FreeReply(void* cls) { delete static_cast<Reply*>(cls); }

MHD_Result Send(MHD_Connection* c, const Reply& reply) {
  // Returning MHD_NO makes libmicrohttpd close the connection without an answer.
  if (reply.close) return MHD_NO;
  MHD_Response* r = nullptr;
  if (reply.filler > 0) {
    // Streaming goes on after this function has returned and the caller's reply is gone, so the
    // callback gets its own copy on the heap. The plain branch below has libmicrohttpd copy the
    // buffer for the same reason.
    auto* copy = new Reply(reply);
    r = MHD_create_response_from_callback(copy->body.size() + copy->filler, 64 * 1024, &Stream,
                                          copy, &FreeReply);
  } else {
    r = MHD_create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()),
                                        MHD_RESPMEM_MUST_COPY);
  }
  if (!r) return MHD_NO;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  const MHD_Result ok = MHD_queue_response(c, reply.status, r);
  // Gives up this function's reference only; the queued response lives on until it has been sent.
  MHD_destroy_response(r);
  return ok;
}

bool IsUploadPage(std::string_view path) {
  return path == "/SimpleHttpFileUpload.aspx" || path == "/Portal/SimpleHttpFileUpload.aspx";
}

MHD_Result Access(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                  const char* data, size_t* size, void** conCls) {
  auto* impl = static_cast<FakeHostingServer::Impl*>(cls);
  using Request = FakeHostingServer::Impl::Request;
  // The first call comes with the headers alone. It stores a Request in the connection's pointer,
  // which later calls for the same request find again, and leaves the answer to the last call.
  if (*conCls == nullptr) {
    auto* r = new Request;
    r->method = method;
    r->path = url;
    r->soapAction = Header(c, "SOAPAction");
    r->upload = r->method == "POST" && IsUploadPage(r->path);
    r->received.path = r->path;
    if (r->upload) {
      // Gives null when the content type is not a form that libmicrohttpd can parse; the body is
      // then still counted and kept raw, but no fields are filled.
      r->pp = MHD_create_post_processor(c, 64 * 1024, &Iterate, r);
      // The lock is for fileCounter, which numbers the files across connections.
      std::lock_guard<std::mutex> lock(impl->mutex);
      if (impl->options.keepFiles) {
        r->received.file =
            impl->options.folder / ("upload-" + std::to_string(++impl->fileCounter) + ".bin");
        r->file = std::fopen(r->received.file.c_str(), "wb");
      }
    }
    *conCls = r;
    return MHD_YES;
  }
  auto* r = static_cast<Request*>(*conCls);
  // A piece of the body. Setting the size to 0 at the end reports it as taken; bytes left over
  // would be offered again.
  if (*size != 0) {
    if (r->upload) {
      {
        std::unique_lock<std::mutex> lock(impl->mutex);
        // Counted and announced before the hold, so a test in WaitForUploadBytes learns that an
        // upload has begun even while it is stalled here.
        impl->uploadBytes += *size;
        impl->changed.notify_all();
        // A held upload stops here: the client's sending stalls.
        impl->changed.wait(lock, [&] { return !impl->state.holdUploads || impl->stopping; });
      }
      if (r->rawSize + *size <= kKeepRaw) r->raw.append(data, *size);
      r->rawSize += *size;
      if (r->pp) MHD_post_process(r->pp, data, *size);
    } else {
      r->body.append(data, *size);
    }
    *size = 0;
    return MHD_YES;
  }
  // A call without data after the first one means the whole body has arrived. Completed uses this
  // flag to tell a finished upload from one cut short.
  r->complete = true;
  if (r->method == "GET") {
    const char* q = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "Token");
    const char* d = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "Destination");
    std::lock_guard<std::mutex> lock(impl->mutex);
    // Recorded in one fixed form, Token first; a missing argument shows as empty.
    impl->gets.push_back(r->path + "?Token=" + (q ? q : "") + "&Destination=" + (d ? d : ""));
    impl->changed.notify_all();
    return Send(c, {200, "text/html", "<html><body>signed in</body></html>"});
  }
  if (r->upload) {
    // Closed before UploadPage lists the upload, so a test woken by it finds the file fully
    // written.
    if (r->file) {
      std::fclose(r->file);
      r->file = nullptr;
    }
    return Send(c, impl->UploadPage(*r));
  }
  // Whatever is neither a GET nor a post to the upload page is treated as a SOAP call; a body that
  // isn't XML gets status 400.
  return Send(c, impl->Soap(*r));
}

// Runs when a request ends, however it ends, and releases what Access left open. The pointer is
// null if Access never set up a Request.
void Completed(void* cls, MHD_Connection*, void** conCls, MHD_RequestTerminationCode code) {
  auto* impl = static_cast<FakeHostingServer::Impl*>(cls);
  auto* r = static_cast<FakeHostingServer::Impl::Request*>(*conCls);
  if (!r) return;
  if (r->pp) MHD_destroy_post_processor(r->pp);
  if (r->file) std::fclose(r->file);
  // An upload is broken if the client left before the body was complete, or if the exchange did
  // not end normally afterwards. Its file is removed, and WaitForBrokenUploads is woken.
  if (r->upload && (code != MHD_REQUEST_TERMINATED_COMPLETED_OK || !r->complete)) {
    std::error_code ec;
    if (!r->received.file.empty()) std::filesystem::remove(r->received.file, ec);
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      ++impl->broken;
    }
    impl->changed.notify_all();
  }
  delete r;
  *conCls = nullptr;
}

}  // namespace

// Judges one finished upload in a fixed order: the misbehaviour set for "upload", then the login,
// then the folder. Only an upload that passes them changes the documents or the list of uploads.
Reply FakeHostingServer::Impl::UploadPage(Request& r) {
  Upload u = r.received;
  for (const auto& [k, v] : u.fields)
    if (k.starts_with("txt")) u.decoded[k] = DecodeField(v);
  if (r.rawSize <= kKeepRaw) u.fields["(raw)"] = r.raw;
  std::lock_guard<std::mutex> lock(mutex);
  const auto bad = state.misbehave.find("upload");
  const Misbehaviour m = bad == state.misbehave.end() ? Misbehaviour::None : bad->second;
  // Each refusal below calls this, so a rejected upload leaves no file behind.
  auto drop = [&] {
    std::error_code ec;
    if (!u.file.empty()) std::filesystem::remove(u.file, ec);
  };
  if (m == Misbehaviour::ServerError) {
    drop();
    return {500, "text/html", "<html><body>Server Error in '/' Application.</body></html>"};
  }
  if (m == Misbehaviour::Huge) {
    drop();
    // Starts like a success and runs on for 1 MiB, for a client that must limit how much of an
    // answer it reads.
    return {200, "text/plain", "SUCCESS:", std::uint64_t{1} << 20};
  }
  if (m == Misbehaviour::Refuse || m == Misbehaviour::Malformed) {
    drop();
    // A sign-in page with status 200: the client has to look at the text, as the status alone says
    // success.
    return {200, "text/html", "<html><body>Please sign in.</body></html>"};
  }
  // Indexing adds an absent field as "", so a form without a user name is compared like one that
  // left it blank.
  if (u.decoded["txtUsername"] != state.user || u.decoded["txtPassword"] != state.password) {
    drop();
    return {200, "text/plain", "ERROR: Invalid login."};
  }
  std::string folder = u.decoded["txtFolderID"];
  // An empty folder ID is accepted; any other must be among the folders of either service.
  bool known = folder.empty();
  for (const Folder& f : state.folders) known = known || f.id == folder;
  for (const Folder& f : state.storageFolders) known = known || f.id == folder;
  if (!known) {
    drop();
    return {200, "text/plain", "ERROR: No such folder."};
  }
  const std::string current = u.decoded["txtCurrentDocumentID"];
  // A given document ID is kept, which makes the upload a replacement; otherwise the counter gives
  // "doc-1", "doc-2" and so on. The entry with that ID is erased before the new one is added, so
  // an ID appears at most once among documents stored here.
  u.documentId = current.empty() ? "doc-" + std::to_string(++documentCounter) : current;
  std::erase_if(state.documents, [&](const Document& d) { return d.id == u.documentId; });
  state.documents.push_back({u.documentId, u.decoded["txtName"], folder});
  uploads.push_back(u);
  // The answer has not been sent yet, so a test may see the upload before the client knows it
  // succeeded.
  changed.notify_all();
  return {200, "text/plain", "SUCCESS:" + u.documentId};
}

// Answers a SOAP call by finding its route, checking action and namespace, applying any set
// misbehaviour, and then building the result from the state. Parsing needs no lock, since it
// touches this request alone.
Reply FakeHostingServer::Impl::Soap(Request& r) {
  pugi::xml_document doc;
  if (!doc.load_buffer(r.body.data(), r.body.size())) return {400, "text/plain", "not XML"};
  pugi::xml_node op;
  // Takes the first element in the body, passing over white space and comments. Without one the
  // name is empty, no route fits and the answer is 404.
  for (pugi::xml_node c = Child(doc.document_element(), "Body").first_child(); c;
       c = c.next_sibling())
    if (c.type() == pugi::node_element) {
      op = c;
      break;
    }
  const std::string name = op ? LocalName(op.name()) : "";
  const Namespaces& ns = options.namespaces;
  struct Route {
    std::string_view path, op;
    const std::string& ns;
  };
  // An operation is answered only at its own path and in its own namespace. The ns references
  // point into options, which outlives the call.
  const std::vector<Route> routes = {
      {"/Server.asmx", "GetServerInfo", ns.root},
      {"/Portal/Services/Legacy/Server.asmx", "GetServerInfo", ns.root},
      {"/Services/Legacy/Accounts.asmx", "GetCustomersForUser", ns.defaultNs},
      {"/Services/Legacy/Storage.asmx", "GetFolders", ns.storage},
      {"/Services/Legacy/Storage.asmx", "GetDocument", ns.storage},
      {"/Portal/Services/Legacy/StorageManagement.asmx", "GetRootFolderInfo", ns.legacy},
      {"/Portal/Services/Legacy/StorageManagement.asmx", "GetChildFolders", ns.legacy},
      {"/Portal/Services/Legacy/StorageManagement.asmx", "GetChildDocuments", ns.legacy},
      {"/Portal/Services/Legacy/UserManagement.asmx", "GetAuthenticationToken", ns.legacy},
  };
  const Route* route = nullptr;
  for (const Route& rt : routes)
    if (rt.path == r.path && rt.op == name) route = &rt;
  std::lock_guard<std::mutex> lock(mutex);
  // Recorded before the checks, so refused calls show up in Calls and Operations too.
  calls.push_back({r.path, r.soapAction, name, r.body});
  if (!route) return {404, "text/html", "<html><body>Not found</body></html>"};
  // The quotes are part of the expected header. A slash is added only where the namespace lacks
  // one: the default storage namespace ends in "Storage", so GetFolders expects
  // "Storage/GetFolders" at the end.
  const std::string action =
      "\"" + route->ns + (route->ns.ends_with('/') ? "" : "/") + std::string(route->op) + "\"";
  if (r.soapAction != action || NamespaceOf(op) != route->ns)
    return Fault("Server did not recognize the value of HTTP Header SOAPAction: " + r.soapAction,
                 "");
  // Lets a test hide this address, so that the server information is found only under /Portal.
  if (name == "GetServerInfo" && r.path == "/Server.asmx" && !state.answersAtServerPath)
    return {404, "text/html", "<html><body>Not found</body></html>"};
  // Looked up by operation name and applied before the login check, so it strikes whatever the
  // credentials are.
  if (const auto bad = state.misbehave.find(name); bad != state.misbehave.end()) {
    switch (bad->second) {
      case Misbehaviour::ServerError:
        return {500, "text/html", "<html><body>Server Error in '/' Application.</body></html>"};
      case Misbehaviour::Fault:
        return Fault("Server was unable to process request.", state.faultDetail);
      case Misbehaviour::Huge:
        return {200, "text/xml",
                "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"" + std::string(kEnvelopeNs) +
                    "\"><soap:Body><x>",
                std::uint64_t{24} << 20};
      case Misbehaviour::Malformed:
        return {200, "text/xml", "<soap:Envelope><soap:Body><unclosed>"};
      // None and Refuse end up here, and the call is answered as usual.
      default:
        break;
    }
  }
  const pugi::xml_node request = Child(op, "request");
  const pugi::xml_node credentials = Child(request, "Credentials");
  // A request without credentials reads as empty strings, which match only if the state's user and
  // password are empty.
  const bool loggedIn = ChildText(credentials, "Username") == state.user &&
                        ChildText(credentials, "Password") == state.password;
  const std::string& n = route->ns;
  if (name == "GetServerInfo")
    return Answer(n, name, [&](pugi::xml_node res) {
      Text(res, "ServerName", "Fake hosting server");
      Text(res, "ServerType", state.serverType);
      Text(res, "ServerVersion", "1.0");
    });
  if (name == "GetCustomersForUser") {
    // This operation and GetServerInfo answer without a login; the check after them covers the
    // rest. An unknown user gets an empty list, not a fault.
    const bool known = ChildText(request, "Username") == state.user;
    return Answer(n, name, [&](pugi::xml_node res) {
      pugi::xml_node list = res.append_child("Customers");
      if (!known) return;
      for (const auto& [account, id] : state.customers) {
        pugi::xml_node c = list.append_child("CustomerInfo");
        Text(c, "AccountName", account);
        Text(c, "CustomerAccountID", std::to_string(id));
      }
    });
  }
  if (!loggedIn) return Fault("Server was unable to process request.", state.faultDetail);
  // The legacy form adds the parent and the right to modify, which the Storage service's answers
  // leave out.
  auto folderXml = [](pugi::xml_node parent, const Folder& f, bool legacy) {
    pugi::xml_node x = parent.append_child("FolderInfo");
    Text(x, "FolderID", f.id);
    if (legacy) Text(x, "ParentFolderID", f.parent);
    Text(x, "Name", f.name);
    if (legacy) Text(x, "CanUserModify", "true");
  };
  if (name == "GetFolders")
    return Answer(n, name, [&](pugi::xml_node res) {
      pugi::xml_node list = res.append_child("Folders");
      // A missing parent reads as "", which selects the folders stored with an empty parent.
      const std::string parent = ChildText(request, "ParentFolderID");
      for (const Folder& f : state.storageFolders)
        if (f.parent == parent) folderXml(list, f, false);
    });
  if (name == "GetDocument")
    return Answer(n, name, [&](pugi::xml_node res) {
      pugi::xml_node list = res.append_child("Documents");
      // Folder and title must both match exactly; several documents may share a title, and each is
      // listed.
      for (const Document& d : state.documents)
        if (d.folder == ChildText(request, "FolderID") && d.title == ChildText(request, "Name")) {
          pugi::xml_node x = list.append_child("DocumentInfo");
          Text(x, "DocumentID", d.id);
          Text(x, "Name", d.title);
        }
    });
  if (name == "GetRootFolderInfo")
    return Answer(n, name,
                  [&](pugi::xml_node res) { folderXml(res, state.folders.front(), true); });
  if (name == "GetChildFolders")
    return Answer(n, name, [&](pugi::xml_node res) {
      pugi::xml_node list = res.append_child("Folders");
      // Folders without a parent are skipped, or a request lacking its FolderID would list the
      // root as a child.
      for (const Folder& f : state.folders)
        if (!f.parent.empty() && f.parent == ChildText(request, "FolderID"))
          folderXml(list, f, true);
    });
  if (name == "GetChildDocuments")
    return Answer(n, name, [&](pugi::xml_node res) {
      pugi::xml_node list = res.append_child("Documents");
      for (const Document& d : state.documents)
        if (d.folder == ChildText(request, "FolderID")) {
          pugi::xml_node x = list.append_child("DocumentInfo");
          Text(x, "DocumentID", d.id);
          Text(x, "Title", d.title);
          Text(x, "Version", "1");
          Text(x, "ContentLocation", "Internal");
          Text(x, "CanUserModify", "true");
        }
    });
  // GetAuthenticationToken is the one route left. A new route needs its own branch above, or it
  // would be answered with the token.
  return Answer(n, name, [&](pugi::xml_node res) { Text(res, "Token", state.token); });
}

// Starts the server, or leaves a reason in Problem and no daemon; Url is then empty, so a test
// should look at those before connecting.
FakeHostingServer::FakeHostingServer(Options options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  std::error_code ec;
  std::filesystem::create_directories(impl_->options.folder, ec);
  // One thread per connection lets a held upload block in Access while other requests are still
  // answered.
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION;
  if (impl_->options.tls) {
    if (MHD_is_feature_supported(MHD_FEATURE_TLS) != MHD_YES) {
      impl_->problem = "this libmicrohttpd has no TLS";
      return;
    }
    impl_->certificate = MakeSelfSignedCertificate(impl_->options.folder);
    if (impl_->certificate.certPem.empty()) {
      impl_->problem = "no certificate could be made";
      return;
    }
    flags |= MHD_USE_TLS;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Bound to loopback, with port 0 so that the system picks a free one; the real number is read
  // back after the start.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (impl_->options.tls) {
    // The options are variadic, so types must match exactly: the timeout is written 30u because an
    // unsigned int is read. Impl is passed as a plain pointer and must outlive the daemon.
    impl_->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Access, impl_.get(),
                                     MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                                     MHD_OPTION_NOTIFY_COMPLETED, &Completed, impl_.get(),
                                     MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_HTTPS_MEM_KEY,
                                     impl_->certificate.keyPem.c_str(), MHD_OPTION_HTTPS_MEM_CERT,
                                     impl_->certificate.certPem.c_str(), MHD_OPTION_END);
  } else {
    impl_->daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Access, impl_.get(),
                                     MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),
                                     MHD_OPTION_NOTIFY_COMPLETED, &Completed, impl_.get(),
                                     MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
  }
  if (!impl_->daemon) {
    impl_->problem = "the server could not start";
    return;
  }
  if (const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT))
    impl_->port = info->port;
}

// Held uploads must be released first, because stopping the daemon waits for the connection
// threads, and one still waiting in Access would block it for good. Impl is destroyed after that,
// when no handler uses it.
FakeHostingServer::~FakeHostingServer() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  if (impl_->daemon) MHD_stop_daemon(impl_->daemon);
}

std::string FakeHostingServer::Url() const {
  if (!impl_->daemon || impl_->port == 0) return "";
  return std::string(impl_->options.tls ? "https" : "http") +
         "://127.0.0.1:" + std::to_string(impl_->port);
}

std::filesystem::path FakeHostingServer::CaFile() const { return impl_->certificate.file; }
std::string FakeHostingServer::Problem() const { return impl_->problem; }

// The change runs under the lock, so it must not call this object's other methods. The wake-up
// afterwards lets held uploads go on once holdUploads is off.
void FakeHostingServer::Configure(const std::function<void(HostingState&)>& change) {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    change(impl_->state);
  }
  impl_->changed.notify_all();
}

// Returns a copy taken under the lock, as the getters below do, so the caller can read it while
// requests go on.
HostingState FakeHostingServer::State() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->state;
}

std::vector<Upload> FakeHostingServer::Uploads() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->uploads;
}

std::vector<Call> FakeHostingServer::Calls() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->calls;
}

std::vector<std::string> FakeHostingServer::Operations() const {
  std::vector<std::string> out;
  // Calls does the locking; taking the mutex here as well would deadlock. Uploads and GETs are not
  // among the operations.
  for (const Call& c : Calls()) out.push_back(c.operation);
  return out;
}

std::vector<std::string> FakeHostingServer::Gets() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->gets;
}

// Waits until count uploads have been accepted since the server started, not since this call, and
// returns the one with that number. The count starts at 1; a timeout gives nullopt.
std::optional<Upload> FakeHostingServer::WaitForUpload(std::size_t count,
                                                       std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  if (!impl_->changed.wait_for(lock, limit, [&] { return impl_->uploads.size() >= count; }))
    return std::nullopt;
  return impl_->uploads[count - 1];
}

// Counts whole request bodies, form overhead and refused uploads included, so the figure runs
// above the size of the files.
bool FakeHostingServer::WaitForUploadBytes(std::uint64_t bytes, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->uploadBytes >= bytes; });
}

bool FakeHostingServer::WaitForGets(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->gets.size() >= count; });
}

bool FakeHostingServer::WaitForBrokenUploads(int count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(impl_->mutex);
  return impl_->changed.wait_for(lock, limit, [&] { return impl_->broken >= count; });
}

}  // namespace uploader::testing
