// The folder server on libmicrohttpd: one internal thread polls, each request
// is answered at once from the file (sent with sendfile) or with a short
// refusal.
#include "platform/http/folder_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/text.h"

namespace plx {

namespace fs = std::filesystem;

// The daemon's thread gets a plain pointer to this through Answer, so it must stay at one address
// until the daemon has stopped. lastRequest is atomic because that thread writes it while
// LastRequest may read it from another.
struct FolderServer::State {
  // Held open for the server's life: files are opened relative to this descriptor, so renaming the
  // folder does not change what is served.
  int rootFd = -1;
  MHD_Daemon* daemon = nullptr;
  int port = 0;
  std::string startAddress;  // where "/" leads: "/" and the start page, encoded; "" none
  FolderServer::Unchanging unchanging;  // files a browser may keep for good
  std::atomic<std::chrono::steady_clock::rep> lastRequest{0};
};

namespace {

using SteadyClock = std::chrono::steady_clock;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a request as the parts of a file's path under the folder, or
// nothing when it names no such file. The raw path is split at "/" first and
// each part decoded once, so an encoded "/" or "." never makes a separator or
// a "..".
std::optional<std::vector<std::string>> FileParts(std::string_view raw) {
  if (raw.empty() || raw.front() != '/') return std::nullopt;
  raw.remove_prefix(1);
  std::vector<std::string> parts;
  size_t start = 0;
  // The bound includes the end, so the text after a final slash counts as a part. That part is
  // empty and refused, which makes "/" and "/a/" name no file.
  while (start <= raw.size()) {
    size_t end = raw.find('/', start);
    if (end == std::string_view::npos) end = raw.size();
    std::string part;
    for (size_t i = start; i < end; ++i) {
      if (raw[i] != '%') {
        part += raw[i];
        continue;
      }
      // Both digits must lie inside the same part: "%4" at the end of a part is refused, while
      // "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= end) return std::nullopt;
      const int hi = HexDigit(raw[i + 1]), lo = HexDigit(raw[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      part += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so "%2e%2e" is caught as well as "..". A leading dot also rules out
    // hidden files, and a zero byte would cut the name short when it reaches openat as a C string.
    if (part.empty() || part.front() == '.' || part.find('\0') != std::string::npos ||
        part.find('/') != std::string::npos)
      return std::nullopt;
    parts.push_back(std::move(part));
    start = end + 1;
  }
  // Holds at least one part here, which OpenBeneath and the uses of back() in Answer count on.
  return parts;
}

// Opens the file beneath the folder, no symbolic link followed on the way;
// -1 unless it is a regular file. st receives its status.
int OpenBeneath(int rootFd, const std::vector<std::string>& parts, struct stat& st) {
  // Goes down one directory per part, holding one descriptor at a time besides rootFd. With no
  // parts dir would still be rootFd and could be closed below, so parts must not be empty.
  int dir = rootFd;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // O_NOFOLLOW looks only at the last component of a path; opening one part at a time makes it
    // hold for each of them. O_NONBLOCK keeps the open from waiting on a named pipe, which the
    // S_ISREG test then turns away.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (last ? O_NONBLOCK : O_DIRECTORY);
    const int fd = ::openat(dir, parts[i].c_str(), flags);
    // Closed before fd is tested, so a failed step leaves nothing open; rootFd belongs to the
    // state and stays.
    if (dir != rootFd) ::close(dir);
    if (fd < 0) return -1;
    dir = fd;
  }
  // Asks the open descriptor rather than the name, so size and time describe the very file that
  // will be sent.
  if (::fstat(dir, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(dir);
    return -1;
  }
  // The caller now owns the descriptor.
  return dir;
}

MHD_Result Send(MHD_Connection* c, unsigned status, std::string_view text,
                const char* allow = nullptr, const char* location = nullptr) {
  // The text is copied, so it need not outlive this call.
  MHD_Response* r = MHD_create_response_from_buffer(text.size(), const_cast<char*>(text.data()),
                                                    MHD_RESPMEM_MUST_COPY);
  if (!r) return MHD_NO;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  if (allow) MHD_add_response_header(r, MHD_HTTP_HEADER_ALLOW, allow);
  if (location) MHD_add_response_header(r, MHD_HTTP_HEADER_LOCATION, location);
  const MHD_Result ok = MHD_queue_response(c, status, r);
  // Gives up only our own reference; a queued response is held by the connection until it is sent.
  MHD_destroy_response(r);
  return ok;
}

// Only addresses of this machine's loopback server: a page elsewhere that
// makes its own name point to 127.0.0.1 still sends its own name here.
bool HostIsOurs(MHD_Connection* c, int port) {
  const char* host = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  if (!host) return false;
  const std::string p = ":" + std::to_string(port);
  return host == "127.0.0.1" + p || host == "localhost" + p;
}

// The validator of what is sent: the file's change time and size (and the
// coding of a twin), so a file written again gets a new one.
std::string EntityTag(const struct stat& st, const char* coding) {
  // The longest tag, with three 16-digit numbers and "-gzip", takes 58 bytes with its closing
  // zero. A gzip twin of 4096 bytes changed at second 255 gets "ff.0-1000-gzip", quotes included.
  char tag[80];
  std::snprintf(
      tag, sizeof tag, "\"%llx.%lx-%llx%s%s\"", static_cast<unsigned long long>(st.st_mtim.tv_sec),
      static_cast<unsigned long>(st.st_mtim.tv_nsec), static_cast<unsigned long long>(st.st_size),
      coding ? "-" : "", coding ? coding : "");
  return tag;
}

// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), whatever the locale.
std::string HttpDate(time_t when) {
  // Starts with Sunday because tm_wday counts from there; the names are spelled out since strftime
  // would follow the locale.
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  struct tm t {};
  ::gmtime_r(&when, &t);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[t.tm_wday % 7],
                t.tm_mday, kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// Whether an If-None-Match header value names the tag ("*" names any).
bool NamesTag(std::string_view header, std::string_view tag) {
  // Splitting at commas is enough because the tags made by EntityTag contain none.
  size_t start = 0;
  while (start <= header.size()) {
    size_t end = header.find(',', start);
    if (end == std::string_view::npos) end = header.size();
    std::string_view item = TrimWhitespace(header.substr(start, end - start));
    // The weak mark is dropped, so a tag that a cache on the way has weakened still matches.
    if (item.starts_with("W/")) item.remove_prefix(2);
    if (item == "*" || item == tag) return true;
    start = end + 1;
  }
  return false;
}

// The compressed twins a file may have beside it, in the order preferred.
constexpr std::pair<const char*, const char*> kCompressedTwins[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Runs on the daemon's thread. The checks go from cheap to costly: method, host, start page, then
// the file and its twins. From a successful OpenBeneath on, each way out either closes fd or hands
// it to a response.
MHD_Result Answer(void* cls, MHD_Connection* c, const char* url, const char* method,
                  const char* /*version*/, const char* /*upload*/, size_t* uploadSize,
                  void** /*perRequest*/) {
  auto* state = static_cast<FolderServer::State*>(cls);
  // Stored before the checks, so refused requests count as activity too.
  state->lastRequest.store(DefaultClock().Steady().time_since_epoch().count());
  const std::string_view m(method);
  if (m != MHD_HTTP_METHOD_GET && m != MHD_HTTP_METHOD_HEAD) {
    *uploadSize = 0;
    return Send(c, MHD_HTTP_METHOD_NOT_ALLOWED, "only GET and HEAD\n", "GET, HEAD");
  }
  if (!HostIsOurs(c, state->port)) return Send(c, MHD_HTTP_FORBIDDEN, "not this server\n");
  const std::string_view path(url);
  if (path == "/" && !state->startAddress.empty())
    return Send(c, MHD_HTTP_FOUND, "", nullptr, state->startAddress.c_str());
  const auto parts = FileParts(url);
  struct stat st {};
  // A malformed path and a file that is not there both end as -1, so they get the same answer.
  int fd = parts ? OpenBeneath(state->rootFd, *parts, st) : -1;
  // Browsers ask for this icon unprompted; an empty answer is given only when the folder has none
  // of its own.
  if (fd < 0 && path == "/favicon.ico") return Send(c, MHD_HTTP_NO_CONTENT, "");
  if (fd < 0) return Send(c, MHD_HTTP_NOT_FOUND, "not found\n");
  // The compressed twin, when there is one the browser takes.
  const char* encoding = nullptr;
  const char* accepted =
      MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT_ENCODING);
  // Runs only once the plain file has been opened, so a twin without its plain file is not served.
  for (const auto& [coding, suffix] : kCompressedTwins) {
    if (!accepted || !AcceptsEncoding(accepted, coding)) continue;
    // A copy, because the untouched parts are still needed for the content type and the caller's
    // question: "app.js" may be sent from "app.js.br" and is still text/javascript.
    std::vector<std::string> twin = *parts;
    twin.back() += suffix;
    struct stat twinSt {};
    const int twinFd = OpenBeneath(state->rootFd, twin, twinSt);
    if (twinFd < 0) continue;
    ::close(fd);
    fd = twinFd;
    // The status must change along with the descriptor, since the length, the tag and the date
    // below are taken from it.
    st = twinSt;
    encoding = coding;
    break;
  }
  // A browser keeps what it got: for good when the caller says the file
  // never changes under its name, else until the file's tag changes.
  std::string relative;
  // Decoded names joined by slashes, without one in front: "/js/my%20app.js" is asked about as
  // "js/my app.js".
  for (const std::string& part : *parts) relative += (relative.empty() ? "" : "/") + part;
  const bool unchanging = state->unchanging && state->unchanging(relative);
  // Made after the twin is chosen, so a browser holding the gzip form does not get a match for the
  // plain one.
  const std::string tag = EntityTag(st, encoding);
  const char* inm = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_IF_NONE_MATCH);
  const bool notModified = inm && NamesTag(inm, tag);
  MHD_Response* r = nullptr;
  if (notModified) {
    ::close(fd);
    r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
  } else {
    // On success the response owns fd and closes it when it is destroyed; only on failure is it
    // still ours to close.
    r = MHD_create_response_from_fd64(static_cast<uint64_t>(st.st_size), fd);
    if (!r) ::close(fd);
  }
  if (!r) return MHD_NO;
  if (!notModified) {
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE,
                            std::string(ContentTypeFor(parts->back())).c_str());
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    if (encoding) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_ENCODING, encoding);
  }
  // 31536000 seconds are 365 days. With no-cache a browser may keep its copy but must ask before
  // using it, and the tag then lets the answer be a short 304.
  MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL,
                          unchanging ? "public, max-age=31536000, immutable" : "no-cache");
  // Sent with the plain form too, so that a cache does not give one browser's coding to another
  // that cannot read it.
  MHD_add_response_header(r, MHD_HTTP_HEADER_VARY, MHD_HTTP_HEADER_ACCEPT_ENCODING);
  MHD_add_response_header(r, MHD_HTTP_HEADER_ETAG, tag.c_str());
  MHD_add_response_header(r, MHD_HTTP_HEADER_LAST_MODIFIED, HttpDate(st.st_mtim.tv_sec).c_str());
  const MHD_Result ok = MHD_queue_response(c, notModified ? MHD_HTTP_NOT_MODIFIED : MHD_HTTP_OK, r);
  MHD_destroy_response(r);
  return ok;
}

// Keeps the raw path: FileParts decodes it part by part.
size_t KeepRaw(void* /*cls*/, MHD_Connection* /*c*/, char* s) { return std::strlen(s); }

std::string PercentEncoded(std::string_view part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Works on bytes, not characters: a space becomes %20, and a two-byte UTF-8 letter becomes two
  // escapes. The unsigned type keeps bytes above 127 valid for isalnum and for indexing kHex.
  for (const unsigned char ch : part) {
    if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += kHex[ch >> 4];
      out += kHex[ch & 15];
    }
  }
  return out;
}

// A relative path with each part percent-encoded.
std::string EncodedPath(std::string_view relativePath) {
  // Slashes stay as separators: "my deck/a.html" becomes "my%20deck/a.html". A single slash at the
  // front or the end is dropped, so callers add the leading one.
  std::string path;
  size_t start = 0;
  while (start < relativePath.size()) {
    size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    if (!path.empty()) path += '/';
    path += PercentEncoded(relativePath.substr(start, end - start));
    start = end + 1;
  }
  return path;
}

}  // namespace

std::string_view ContentTypeFor(std::string_view fileName) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".wasm", "application/wasm"},
      {".swf", "application/x-shockwave-flash"},
      {".xml", "text/xml"},
      {".css", "text/css"},
      {".txt", "text/plain"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".svg", "image/svg+xml"},
      {".ico", "image/vnd.microsoft.icon"},
      {".mp3", "audio/mpeg"},
      {".flv", "video/x-flv"},
      {".mp4", "video/mp4"},
      {".zip", "application/zip"},
      {".pdf", "application/pdf"},
  };
  // The name must be longer than the ending, so a file called just ".html" gets the general type.
  // The returned view points to a literal and stays valid.
  const std::string lower = ToLowerAscii(fileName);
  for (const auto& [ext, type] : kTypes)
    if (lower.size() > ext.size() && lower.ends_with(ext)) return type;
  return "application/octet-stream";
}

// The first item that names the coding, or is "*", decides. The coding must be passed in lower
// case, since only the header's names are lowered here.
bool AcceptsEncoding(std::string_view acceptEncoding, std::string_view coding) {
  size_t start = 0;
  while (start <= acceptEncoding.size()) {
    size_t end = acceptEncoding.find(',', start);
    if (end == std::string_view::npos) end = acceptEncoding.size();
    std::string_view item = acceptEncoding.substr(start, end - start);
    // Moved on before any continue, so a skipped item cannot be read again.
    start = end + 1;
    const size_t semi = item.find(';');
    const std::string name = ToLowerAscii(TrimWhitespace(item.substr(0, semi)));
    if (name != coding && name != "*") continue;
    if (semi == std::string_view::npos) return true;
    // "q=0", "q=0.0", "q=0.000": refused.
    std::string q = ToLowerAscii(TrimWhitespace(item.substr(semi + 1)));
    q.erase(std::remove(q.begin(), q.end(), ' '), q.end());
    if (!q.starts_with("q=")) return true;
    const std::string value = q.substr(2);
    // A weight made only of zeros and dots refuses the coding, so "0.000" refuses and "0.5"
    // accepts. A missing number counts as acceptance.
    return value.find_first_not_of("0.") != std::string::npos || value.empty();
  }
  return false;
}

Result<std::unique_ptr<FolderServer>> FolderServer::Start(const fs::path& folder,
                                                          std::string_view startPage,
                                                          Unchanging unchanging) {
  auto state = std::make_unique<State>();
  state->unchanging = std::move(unchanging);
  state->rootFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (state->rootFd < 0)
    return Failure{"cannot open the folder " + folder.string() + ": " + std::strerror(errno)};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the system pick a free one; the number is read back once the daemon is bound.
  address.sin_port = 0;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Starts the idle time at now; left at zero it would look as if the last request were as old as
  // the clock's epoch.
  state->lastRequest.store(DefaultClock().Steady().time_since_epoch().count());
  if (!startPage.empty()) state->startAddress = "/" + EncodedPath(startPage);
  // The daemon keeps the raw state pointer. Moving the unique_ptr into the FolderServer later
  // leaves the object where it is, so the pointer stays good. KeepRaw turns off the library's own
  // decoding, which would turn "%2F" into a separator before FileParts sees it.
  state->daemon = MHD_start_daemon(
      MHD_USE_AUTO_INTERNAL_THREAD, 0, nullptr, nullptr, &Answer, state.get(), MHD_OPTION_SOCK_ADDR,
      reinterpret_cast<sockaddr*>(&address), MHD_OPTION_UNESCAPE_CALLBACK, &KeepRaw, nullptr,
      MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_CONNECTION_LIMIT, 64u, MHD_OPTION_END);
  // State does not close its descriptor itself, so this way out has to.
  if (!state->daemon) {
    ::close(state->rootFd);
    return Failure{"cannot listen on 127.0.0.1"};
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(state->daemon, MHD_DAEMON_INFO_BIND_PORT);
  state->port = info ? info->port : 0;
  return std::unique_ptr<FolderServer>(new FolderServer(std::move(state)));
}

FolderServer::FolderServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

FolderServer::~FolderServer() {
  // Stopping comes first: it waits for the daemon's thread, after which no Answer can still use
  // rootFd or the state.
  if (state_->daemon) MHD_stop_daemon(state_->daemon);
  if (state_->rootFd >= 0) ::close(state_->rootFd);
}

int FolderServer::Port() const { return state_->port; }

std::string FolderServer::Address(std::string_view relativePath) const {
  // An empty path gives the server's root, ending in a slash, which leads to the start page if one
  // was set.
  return "http://127.0.0.1:" + std::to_string(state_->port) + "/" + EncodedPath(relativePath);
}

std::chrono::steady_clock::time_point FolderServer::LastRequest() const {
  // Turns the stored tick count back into a time point of the same steady clock; before any
  // request it is the time of Start.
  return SteadyClock::time_point(SteadyClock::duration(state_->lastRequest.load()));
}

}  // namespace plx
