/*
 * Makes a SOAP call over HTTP and turns the outcome into a Reply that holds either the answer's
 * XML or a failure kind with a sentence to show. Perform checks the address, builds the envelope,
 * runs the libcurl transfer into a limited buffer and sorts out transport failures; ReadAnswer
 * then sorts out HTTP, XML and SOAP ones. Elements are found by local name, because a server picks
 * its own prefixes. Nodes in a Reply point into the document it holds, so they are valid only
 * while that document lives.
 */
#include "platform/soap/soap.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace plx::soap {

namespace {

constexpr std::string_view kXsi = "http://www.w3.org/2001/XMLSchema-instance";
constexpr std::string_view kXsd = "http://www.w3.org/2001/XMLSchema";

// curl_global_init is not thread-safe in every libcurl build, so simultaneous first calls wait
// here for a single run.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool IsLoopbackHost(std::string host) {
  // Brackets belong to the URL form of an IPv6 host and inet_pton does not accept them: [::1]
  // becomes ::1.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  if (plx::ToLowerAscii(host) == "localhost") return true;
  in_addr v4{};
  // The top byte decides, so the whole 127 block counts: 0x7F000001 shifted right by 24 gives 127.
  // Names other than localhost are not resolved and so do not count as loopback.
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

struct Sink {
  std::string body;
  std::size_t limit = 0;
  // Tells a transfer stopped for size from other failures, which libcurl's result code alone would
  // not.
  bool over = false;
};

size_t Collect(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Counts bytes as they arrive, so it works without an announced length. With a limit of 10 and 6
  // bytes held, a chunk of 4 is kept and a chunk of 5 is refused whole.
  if (sink->body.size() + n > sink->limit) {
    sink->over = true;
    return 0;  // ends the transfer
  }
  sink->body.append(data, n);
  return n;
}

// All character data under node, in document order. Iterative: an answer may
// nest elements deeper than the stack would take.
std::string TextOf(pugi::xml_node node) {
  std::string out;
  for (pugi::xml_node n = node.first_child(); n;) {
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
    // An element without children is not entered; it falls through to the step that looks for the
    // next sibling.
    if (n.type() == pugi::node_element && n.first_child()) {
      n = n.first_child();
      continue;
    }
    while (n != node && !n.next_sibling()) n = n.parent();
    // The climb stops at node, so text beside it is left out. For a node holding x, an element
    // with y, then z, the walk takes x, goes down to y, climbs to the element, moves on to z and
    // gives xyz.
    if (n == node) break;
    n = n.next_sibling();
  }
  return out;
}

bool IsNil(pugi::xml_node node) {
  for (pugi::xml_attribute a : node.attributes()) {
    const std::string_view name = a.name();
    const size_t colon = name.find(':');
    // Any prefix is accepted, since the server may bind the instance namespace to one other than
    // xsi.
    if (name.substr(colon == std::string_view::npos ? 0 : colon + 1) == "nil")
      return std::string_view(a.value()) == "true" || std::string_view(a.value()) == "1";
  }
  return false;
}

// A status of 0 stands for a failure before any HTTP answer. response stays null, so Result on
// such a reply gives a null node.
Reply Failed(FailureKind kind, std::string message, long status = 0) {
  Reply r;
  r.failure = kind;
  r.message = std::move(message);
  r.httpStatus = status;
  return r;
}

std::string Megabytes(std::size_t bytes) {
  std::ostringstream s;
  // Rounds up, so a small limit does not read as 0: 1 byte gives 1, and 1048577 bytes give 2.
  s << (bytes + (1 << 20) - 1) / (1 << 20);
  return s.str();
}

}  // namespace

pugi::xml_node Reply::Result() const {
  if (!response) return {};
  std::string_view name = LocalName(response);
  // Relies on the naming pattern of such services: GetListResponse leads to its child
  // GetListResult. An answer without that child gives a null node.
  if (name.ends_with("Response")) name.remove_suffix(std::string_view("Response").size());
  return Child(response, std::string(name) + "Result");
}

std::string SoapAction(std::string_view ns, std::string_view operation) {
  std::string action = "\"" + std::string(ns);
  // Puts exactly one slash between the parts when ns ends in one or none: urn:x and urn:x/ with
  // Get both give urn:x/Get, in the quotes the header value needs.
  if (!ns.ends_with('/')) action += "/";
  return action + std::string(operation) + "\"";
}

std::string BuildEnvelope(const Call& call) {
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node envelope = doc.append_child("soap:Envelope");
  // The copy supplies the terminating NUL that a string_view does not promise.
  envelope.append_attribute("xmlns:xsi") = std::string(kXsi).c_str();
  envelope.append_attribute("xmlns:xsd") = std::string(kXsd).c_str();
  envelope.append_attribute("xmlns:soap") = std::string(kEnvelopeNamespace).c_str();
  pugi::xml_node body = envelope.append_child("soap:Body");
  pugi::xml_node op = body.append_child(call.operation.c_str());
  // As a default namespace it also covers the parameters that fill adds without a prefix.
  op.append_attribute("xmlns") = call.ns.c_str();
  // The node belongs to the local doc, so fill must not keep it after it returns.
  if (call.fill) call.fill(op);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
  return out.str();
}

namespace {

// The scheme (in lower case) and host of an address; nullopt when it cannot be read.
std::optional<std::pair<std::string, std::string>> SchemeAndHost(std::string_view url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  struct Free {
    CURLU* u;
    ~Free() { curl_url_cleanup(u); }
  } free{u};
  // Without flags libcurl guesses no scheme and accepts just those it supports, so a bare host
  // name ends as nullopt here.
  if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* scheme = nullptr;
  char* host = nullptr;
  // A part that cannot be fetched leaves its pointer null and becomes an empty string below; the
  // strings are copied before curl_free releases them.
  curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
  curl_url_get(u, CURLUPART_HOST, &host, 0);
  std::pair<std::string, std::string> out{scheme ? plx::ToLowerAscii(scheme) : "",
                                          host ? host : ""};
  curl_free(scheme);
  curl_free(host);
  return out;
}

}  // namespace

std::string CertificateFailure(int curlCode, std::string_view url, std::string_view detail) {
  const auto parts = SchemeAndHost(url);
  const std::string host = parts && !parts->second.empty() ? parts->second : std::string(url);
  // libcurl's message for this very transfer is preferred; the general text for the code serves
  // when there is none.
  const std::string why =
      detail.empty() ? curl_easy_strerror(static_cast<CURLcode>(curlCode)) : std::string(detail);
  switch (curlCode) {
    case CURLE_PEER_FAILED_VERIFICATION:
      return "The server's certificate is not trusted: " + host + " (" + why + ").";
    case CURLE_SSL_CACERT_BADFILE:
      return "The certificates of the authorities to trust cannot be read (" + why +
             "); the certificate of " + host + " could not be checked.";
    case CURLE_SSL_CONNECT_ERROR:
      return "The secure connection to " + host + " could not be made (" + why + ").";
    default:
      // An empty result tells Perform that the code belongs to none of these cases and has to be
      // reported in another way.
      return "";
  }
}

// Empty means the address can be used; otherwise the result is a reason that Perform sets in
// parentheses in its message.
std::string AddressRefusal(std::string_view url) {
  const auto parts = SchemeAndHost(url);
  if (!parts) return "the address cannot be read: " + std::string(url);
  const auto& [s, h] = *parts;
  if (s == "https" && !h.empty()) return "";
  // Plain HTTP is accepted for loopback alone, where the traffic does not leave the computer.
  if (s == "http" && IsLoopbackHost(h)) return "";
  if (s == "http") return "plain http:// is used only on this computer; use an https:// address";
  return "only https:// addresses can be used: " + std::string(url);
}

Reply ReadAnswer(std::string_view body, long status, std::string_view operation) {
  pugi::xml_document* raw = new pugi::xml_document;
  std::shared_ptr<pugi::xml_document> doc(raw);
  const pugi::xml_parse_result parsed =
      doc->load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_auto);
  // Not acted on yet: SOAP faults usually come with status 500, so the body is examined first and
  // a fault's own words take the place of the bare status.
  const bool httpOk = status >= 200 && status < 300;
  if (!parsed) {
    if (!httpOk)
      return Failed(FailureKind::Http,
                    "The server answered with HTTP status " + std::to_string(status) + ".", status);
    return Failed(FailureKind::NotXml, "The server's answer is not XML.", status);
  }
  pugi::xml_node envelope = doc->document_element();
  pugi::xml_node soapBody = Child(envelope, "Body");
  // The namespace is compared as well as the name, so other XML that happens to have an Envelope
  // root is turned away.
  if (LocalName(envelope) != "Envelope" || NamespaceOf(envelope) != kEnvelopeNamespace ||
      !soapBody) {
    if (!httpOk)
      return Failed(FailureKind::Http,
                    "The server answered with HTTP status " + std::to_string(status) + ".", status);
    return Failed(FailureKind::NotSoap, "The server's answer is not a SOAP message.", status);
  }
  if (pugi::xml_node fault = Child(soapBody, "Fault")) {
    Reply r = Failed(FailureKind::Fault, "", status);
    r.faultString = std::string(plx::Trim(TextOf(Child(fault, "faultstring"))));
    r.faultDetail = std::string(plx::Trim(TextOf(Child(fault, "detail"))));
    // The detail is preferred, with faultstring as the fallback. said refers into r, so the
    // message has to be built while r stays where it is.
    const std::string& said = !r.faultDetail.empty() ? r.faultDetail : r.faultString;
    r.message =
        said.empty() ? "The server reported an error." : "The server reported an error: " + said;
    return r;
  }
  if (!httpOk)
    return Failed(FailureKind::Http,
                  "The server answered with HTTP status " + std::to_string(status) + ".", status);
  // Must match the operation called: for GetList just GetListResponse will do, so an answer to
  // something else is reported and not read as empty.
  pugi::xml_node response = Child(soapBody, std::string(operation) + "Response");
  if (!response)
    return Failed(
        FailureKind::NotSoap,
        "The server's answer is not the expected answer to " + std::string(operation) + ".",
        status);
  Reply r;
  r.httpStatus = status;
  // Moving the pointer hands over ownership without moving the tree, so the response node stays
  // valid.
  r.document = std::move(doc);
  r.response = response;
  return r;
}

Reply Perform(const Call& call, const Limits& limits) {
  if (const std::string why = AddressRefusal(call.url); !why.empty())
    return Failed(FailureKind::Address, "The server address cannot be used (" + why + ").");
  GlobalInit();
  CURL* curl = curl_easy_init();
  if (!curl) return Failed(FailureKind::Unreachable, "The connection could not be started.");
  // libcurl writes here until the handle is closed. Being declared before cleanup, the buffer is
  // still there when the handle goes.
  char errorText[CURL_ERROR_SIZE] = {};  // libcurl's words on a failure
  curl_slist* headers = nullptr;
  struct Cleanup {
    CURL* c;
    // A reference, because the list is still empty when cleanup is built; a copy would stay null
    // and the headers would leak.
    curl_slist*& h;
    ~Cleanup() {
      curl_slist_free_all(h);
      curl_easy_cleanup(c);
    }
  } cleanup{curl, headers};

  const std::string envelope = BuildEnvelope(call);
  headers = curl_slist_append(headers, "Content-Type: text/xml; charset=utf-8");
  headers = curl_slist_append(headers, "Accept: text/xml");
  headers =
      curl_slist_append(headers, ("SOAPAction: " + SoapAction(call.ns, call.operation)).c_str());
  // A header name with nothing after the colon removes the one libcurl would add, so a larger
  // request does not wait for a "100 Continue".
  headers = curl_slist_append(headers, "Expect:");
  Sink sink;
  sink.limit = limits.maxResponseBytes;

  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_URL, call.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address that AddressRefusal has not seen, so it is not followed
  // and its status is reported.
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to name the host; the option above checks who issued it.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!limits.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits.caFile.c_str());
  // Keeps libcurl from using signals for its timeouts, which a program with several threads needs.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.timeoutMs);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  // Refuses at once when the server announces too great a length; Collect catches the answers that
  // announce none.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                   static_cast<curl_off_t>(limits.maxResponseBytes));
  if (call.url.starts_with("http://")) curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  // libcurl keeps this pointer and makes no copy, so envelope has to live until the transfer is
  // over.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  plx::Trace("SOAP " + call.operation + ": " + curl_easy_strerror(code), std::to_string(status));
  // Comes before the other checks, because a transfer stopped by Collect ends with a write error
  // and would otherwise be reported as an unreachable server.
  if (sink.over || code == CURLE_FILESIZE_EXCEEDED)
    return Failed(FailureKind::TooLarge,
                  "The server's answer is larger than " + Megabytes(limits.maxResponseBytes) +
                      " MB and was not read.",
                  status);
  if (code == CURLE_OPERATION_TIMEDOUT)
    return Failed(FailureKind::TimedOut, "The server did not answer in time.", status);
  if (const std::string untrusted = CertificateFailure(code, call.url, errorText);
      !untrusted.empty()) {
    // A failed handshake need not be about trust, so it counts as Unreachable, while the other two
    // cases count as Untrusted.
    return Failed(
        code == CURLE_SSL_CONNECT_ERROR ? FailureKind::Unreachable : FailureKind::Untrusted,
        untrusted, status);
  }
  if (code != CURLE_OK)
    return Failed(
        FailureKind::Unreachable,
        std::string("The server could not be reached (") + curl_easy_strerror(code) + ").", status);
  return ReadAnswer(sink.body, status, call.operation);
}

std::string_view LocalName(pugi::xml_node node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  // soap:Body gives Body. The view points into the node's own name and is valid as long as the
  // document is.
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string NamespaceOf(pugi::xml_node node) {
  const std::string_view name = node.name();
  const size_t colon = name.find(':');
  const std::string attr =
      colon == std::string_view::npos ? "xmlns" : "xmlns:" + std::string(name.substr(0, colon));
  // Walks outwards, so the nearest declaration wins, as XML scoping demands. For soap:Envelope it
  // looks for xmlns:soap on the element and then on its ancestors.
  for (pugi::xml_node n = node; n && n.type() == pugi::node_element; n = n.parent())
    if (pugi::xml_attribute a = n.attribute(attr.c_str())) return a.value();
  return "";
}

pugi::xml_node Child(pugi::xml_node parent, std::string_view localName) {
  // Looks at direct children and returns the first match. A null parent has no children and gives
  // a null node, so lookups can be chained without checks in between.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && LocalName(c) == localName) return c;
  return {};
}

std::string TextContent(pugi::xml_node node) { return TextOf(node); }

std::string ChildText(pugi::xml_node parent, std::string_view localName) {
  pugi::xml_node c = Child(parent, localName);
  // A missing element, one marked nil and an empty one all read as an empty string; callers who
  // must tell them apart need Child.
  if (!c || IsNil(c)) return "";
  return TextOf(c);
}

}  // namespace plx::soap
