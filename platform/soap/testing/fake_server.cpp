/*
 * Runs a libmicrohttpd daemon on a loopback port and answers its requests through the test's
 * handler. The library calls Answer repeatedly for one request: the body gathers in an Upload,
 * then the request is recorded, the handler runs and its Response goes out as a copied buffer or a
 * generated stream. Connection threads and the test's thread share State, whose mutex guards the
 * handler and the recorded requests.
 */
#include "platform/soap/testing/fake_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

namespace plx::soap::testing {

struct FakeServer::State {
  MHD_Daemon* daemon = nullptr;
  int port = 0;
  mutable std::mutex mutex;
  FakeServer::Handler handler;
  std::vector<Request> requests;
};

namespace {

struct Upload {
  std::string body;
};

struct Stream {
  std::string head;
  std::size_t total = 0;
};

// Computes bytes from their offset alone, so no read position is kept: with head "<a>" and total
// 5, offsets 0 to 4 give "<a>xx".
ssize_t StreamOut(void* cls, uint64_t pos, char* buf, size_t max) {
  auto* s = static_cast<Stream*>(cls);
  if (pos >= s->total) return MHD_CONTENT_READER_END_OF_STREAM;
  size_t n = 0;
  for (; n < max && pos + n < s->total; ++n) {
    const uint64_t at = pos + n;
    buf[n] = at < s->head.size() ? s->head[at] : 'x';
  }
  return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) { delete static_cast<Stream*>(cls); }

std::string Header(MHD_Connection* c, const char* name) {
  const char* v = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
  return v ? v : "";
}

MHD_Result Answer(void* cls, MHD_Connection* c, const char* url, const char* method,
                  const char* /*version*/, const char* data, size_t* size, void** conCls) {
  auto* state = static_cast<FakeServer::State*>(cls);
  // The first call for a request brings no body data; the Upload set here comes back through
  // conCls on the later calls.
  if (*conCls == nullptr) {
    *conCls = new Upload;
    return MHD_YES;
  }
  auto* upload = static_cast<Upload*>(*conCls);
  if (*size != 0) {
    // Zeroing *size afterwards reports the whole chunk as consumed; a later call with size 0 marks
    // the end of the body.
    upload->body.append(data, *size);
    *size = 0;
    return MHD_YES;
  }
  Request request{
      method,      url, Header(c, "SOAPAction"), Header(c, "Content-Type"), Header(c, "Accept"),
      upload->body};
  FakeServer::Handler handler;
  {
    std::lock_guard<std::mutex> lock(state->mutex);
    state->requests.push_back(request);
    // Copied so that it runs without the lock: a handler may be slow or call Requests() without
    // blocking anyone.
    handler = state->handler;
  }
  const Response response = handler ? handler(request) : Response{404, "text/plain", "none", 0, 0};
  if (response.delayMs > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
  MHD_Response* r = nullptr;
  if (response.fillerBytes > 0) {
    auto* s = new Stream{response.body, response.body.size() + response.fillerBytes};
    r = MHD_create_response_from_callback(s->total, 64 * 1024, &StreamOut, s, &FreeStream);
  } else {
    // The library has to copy the body, because response is gone once this function returns, while
    // sending may still go on.
    r = MHD_create_response_from_buffer(
        response.body.size(), const_cast<char*>(response.body.data()), MHD_RESPMEM_MUST_COPY);
  }
  if (!r) return MHD_NO;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, response.contentType.c_str());
  const MHD_Result ok = MHD_queue_response(c, response.status, r);
  MHD_destroy_response(r);
  return ok;
}

// Runs when a request ends, also one broken off before Answer could reply, so the Upload is freed
// either way.
void Completed(void* /*cls*/, MHD_Connection* /*c*/, void** conCls,
               MHD_RequestTerminationCode /*code*/) {
  delete static_cast<Upload*>(*conCls);
  *conCls = nullptr;
}

}  // namespace

FakeServer::FakeServer(Handler handler) : state_(std::make_unique<State>()) {
  // Set before the daemon starts, so no connection thread can be reading it yet.
  state_->handler = std::move(handler);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port; the number is read back below for Url().
  address.sin_port = 0;
  state_->daemon =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr,
                       nullptr, &Answer, state_.get(), MHD_OPTION_SOCK_ADDR,
                       reinterpret_cast<sockaddr*>(&address), MHD_OPTION_NOTIFY_COMPLETED,
                       &Completed, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 10u, MHD_OPTION_END);
  if (!state_->daemon) return;
  if (const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon, MHD_DAEMON_INFO_BIND_PORT))
    state_->port = info->port;
}

FakeServer::~FakeServer() {
  // Stopping waits for the connection threads, so State is destroyed after their last use of it.
  if (state_->daemon) MHD_stop_daemon(state_->daemon);
}

std::string FakeServer::Url() const {
  if (!state_->daemon || state_->port == 0) return "";
  return "http://127.0.0.1:" + std::to_string(state_->port);
}

std::vector<Request> FakeServer::Requests() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->requests;
}

void FakeServer::SetHandler(Handler handler) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->handler = std::move(handler);
}

// Inserts bodyContent unescaped, and declares the xsi prefix for bodies that use xsi:nil.
std::string Envelope(std::string_view bodyContent) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>" +
         std::string(bodyContent) + "</soap:Body></soap:Envelope>";
}

std::string FaultEnvelope(std::string_view faultString, std::string_view detail) {
  std::string fault = "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>" +
                      std::string(faultString) + "</faultstring>";
  if (!detail.empty()) fault += "<detail>" + std::string(detail) + "</detail>";
  return Envelope(fault + "</soap:Fault>");
}

}  // namespace plx::soap::testing
