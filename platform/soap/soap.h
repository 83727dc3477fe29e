// SOAP 1.1 calls over HTTP(S) in the wrapped document/literal style: the body
// holds one element named after the operation in the service's namespace; the
// answer's body holds the operation's name followed by "Response".
//
// Envelopes are built and read with pugixml (no text concatenation). The
// transport is libcurl: POST with "Content-Type: text/xml; charset=utf-8",
// "Accept: text/xml" and the SOAPAction header; TLS peers and host names are
// verified; plain http:// is accepted only to the loopback interface (tests and
// local stand-ins); redirects are not followed; every call is bounded in time
// and in the bytes it reads.
//
// A failed call says why in one plain-text message for the author (server
// texts are quoted as text, never as markup) and keeps the SOAP Fault's
// faultstring and detail text when the server sent one.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace plx::soap {

inline constexpr std::string_view kEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

struct Limits {
  std::size_t maxResponseBytes = std::size_t{8} << 20;  // an answer above this is refused
  long timeoutMs = 30000;                               // the whole call
  long connectTimeoutMs = 10000;
  // A PEM file of the certificates trusted in place of the system's (a server
  // with a private authority, a test's own); "" trusts the system's.
  std::string caFile;
};

struct Call {
  std::string url;        // server address followed by the endpoint path
  std::string ns;         // the service's namespace
  std::string operation;  // "GetChildFolders"
  // Adds the operation element's children (they take the service's namespace
  // as the default one). Empty: the operation element stays empty.
  std::function<void(pugi::xml_node operation)> fill;
};

enum class FailureKind {
  None,
  Address,      // not an address this client may call
  Unreachable,  // could not connect, the secure connection failed, transfer broken
  Untrusted,    // the server's certificate is not trusted (or the trusted authorities unreadable)
  TimedOut,
  TooLarge,  // the answer passed Limits::maxResponseBytes
  Http,      // an HTTP status other than 2xx (and not a SOAP Fault)
  NotXml,
  NotSoap,  // XML, but not a SOAP envelope of the expected shape
  Fault,    // a SOAP Fault
};

struct Reply {
  FailureKind failure = FailureKind::None;
  std::string message;  // the failure for the author, plain text; "" on success
  long httpStatus = 0;
  std::string faultString;  // a Fault's faultstring
  std::string faultDetail;  // the character content of a Fault's detail ("" without one)

  // On success: the answer document and its element <operation>Response.
  std::shared_ptr<pugi::xml_document> document;
  pugi::xml_node response;

  bool Ok() const { return failure == FailureKind::None; }
  // The child <operation>Result of the response (empty node when absent).
  pugi::xml_node Result() const;
};

// The SOAPAction header's value: the namespace and the operation in double
// quotation marks, joined with "/" unless the namespace ends with one.
std::string SoapAction(std::string_view ns, std::string_view operation);

// The request envelope as UTF-8 text.
std::string BuildEnvelope(const Call& call);

// Why the address may not be called ("" when it may): only https://, or
// http:// to 127.0.0.0/8, ::1 or "localhost".
std::string AddressRefusal(std::string_view url);

// A transfer's failure of trust told in plain words, for libcurl's result
// curlCode on the address url with libcurl's own detail: the server's
// certificate not trusted (with its host), the file of authorities to trust
// unreadable, the secure connection failing; "" for any other result.
std::string CertificateFailure(int curlCode, std::string_view url, std::string_view detail);

// Makes the call and reads its answer; never throws.
Reply Perform(const Call& call, const Limits& limits = {});

// Reads an answer body (exposed for tests): status is the HTTP status.
Reply ReadAnswer(std::string_view body, long status, std::string_view operation);

// ---- Reading answers by local name (pugixml knows no namespaces) ------------------
std::string_view LocalName(pugi::xml_node node);
// The namespace URI of an element, from the xmlns declarations in scope.
std::string NamespaceOf(pugi::xml_node node);
// The first element child with that local name.
pugi::xml_node Child(pugi::xml_node parent, std::string_view localName);
// All character data under the node, in document order (any depth).
std::string TextContent(pugi::xml_node node);
// The text of the child element of that local name; "" when it is absent or nil.
std::string ChildText(pugi::xml_node parent, std::string_view localName);

}  // namespace plx::soap
