// Tests only: an HTTP server on 127.0.0.1 (a free port) that answers every
// POST with what the test's handler returns, and keeps the requests it saw.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plx::soap::testing {

struct Request {
  std::string method;
  std::string path;
  std::string soapAction;  // the SOAPAction header as sent
  std::string contentType;
  std::string accept;
  std::string body;
};

struct Response {
  unsigned status = 200;
  std::string contentType = "text/xml; charset=utf-8";
  std::string body;
  int delayMs = 0;              // wait before answering
  std::size_t fillerBytes = 0;  // after body, this many "x" streamed (large answers)
};

class FakeServer {
 public:
  using Handler = std::function<Response(const Request&)>;
  explicit FakeServer(Handler handler);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  // "http://127.0.0.1:<port>"; empty when the server could not start.
  std::string Url() const;
  std::vector<Request> Requests() const;
  void SetHandler(Handler handler);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// A SOAP 1.1 envelope around the given body content (test answers are written
// as text on purpose: malformed and hostile answers are what they test).
std::string Envelope(std::string_view bodyContent);
// A SOAP Fault envelope; detail "" leaves the detail element out.
std::string FaultEnvelope(std::string_view faultString, std::string_view detail);

}  // namespace plx::soap::testing
