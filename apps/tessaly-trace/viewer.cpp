/*
 * Receives trace datagrams on a Unix socket and turns them into printable lines. DefaultSocketPath
 * picks the path, the ViewerSocket constructor claims it, Receive returns one datagram per call,
 * and FormatMessage makes it readable. The constructor doesn't throw for a path it can't use: it
 * leaves the descriptor at -1 and a text in error_. That descriptor also marks ownership of the
 * file, because the destructor unlinks the path only when it is set.
 */
#include "apps/tessaly-trace/viewer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/names.h"
#include "platform/base/text.h"

namespace tessaly_trace {

namespace {

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
  // The path needs room for its terminating zero, so one that fills sun_path exactly is already
  // too long.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when something receives on the socket at path.
bool SomeoneListens(const sockaddr_un& addr) {
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting a datagram socket sends nothing, so a live viewer doesn't notice the test. A file
  // whose owner is gone refuses the connection.
  const bool live = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return live;
}

}  // namespace

std::string DefaultSocketPath() {
  const std::string env_name(plx::names::kEnvTraceSocket);
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv(env_name.c_str()); env != nullptr && *env != '\0') return env;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
    return std::string(run) + "/" + std::string(plx::names::kTraceSocketName);
  }
  return {};
}

std::string FormatMessage(std::string_view datagram, bool raw) {
  // Converted before escaping: the bytes of a multi-byte UTF-8 character are all 128 or above and
  // pass through the loop unchanged.
  const std::string text = plx::FromAnsi(datagram);
  if (raw) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (const char c : text) {
    // Plain char may be signed; without the cast those bytes would be negative and be escaped as
    // control characters.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\\') {
      // Doubled so that a backslash followed by "t" in the message differs from a real TAB.
      out += "\\\\";
    } else if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

ViewerSocket::ViewerSocket(std::string path) : path_(std::move(path)) {
  sockaddr_un addr{};
  if (!MakeAddress(path_, addr)) {
    error_ = path_.empty() ? "no socket path: set PLX_TRACE_SOCKET or XDG_RUNTIME_DIR"
                           : "socket path too long: " + path_;
    return;
  }
  struct stat st {};
  // lstat doesn't follow links, so a symbolic link at the path is itself judged to be no socket
  // and left alone.
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      error_ = "not a socket, left alone: " + path_;
      return;
    }
    if (SomeoneListens(addr)) {
      error_ = "another viewer is already listening on " + path_;
      return;
    }
    ::unlink(path_.c_str());  // stale socket of a viewer that ended abruptly
  }
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return;
  }
  // bind creates the file with the permissions the umask leaves, so group and others get none from
  // the start. The umask belongs to the whole process and is put back right after.
  const mode_t old_mask = ::umask(077);
  const int rc = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  // Saved at once, because the calls that follow may change errno.
  const int bind_errno = errno;
  ::umask(old_mask);
  if (rc != 0) {
    error_ = "cannot bind " + path_ + ": " + std::strerror(bind_errno);
    ::close(fd);
    return;
  }
  // Room for bursts of lines while the terminal is slow.
  const int size = 1 << 20;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  // Set last, so that after any failure above the destructor won't remove a file this object
  // didn't create.
  fd_ = fd;
}

ViewerSocket::~ViewerSocket() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
}

std::optional<std::string> ViewerSocket::Receive(const std::atomic<bool>& stop) {
  if (fd_ < 0) return std::nullopt;
  while (!stop.load()) {
    pollfd p{fd_, POLLIN, 0};
    const int n = ::poll(&p, 1, 200);
    if (n < 0 && errno != EINTR) return std::nullopt;
    // Covers both the timeout and an interrupting signal; either way stop is looked at again.
    if (n <= 0) continue;
    // Size of the waiting datagram, then the datagram itself.
    const ssize_t size = ::recv(fd_, nullptr, 0, MSG_PEEK | MSG_TRUNC);
    // MSG_TRUNC makes recv return the full length of the datagram although no buffer was given,
    // and MSG_PEEK leaves it in the queue for the second call.
    if (size < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;
    }
    std::string buf(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::recv(fd_, buf.data(), buf.size(), 0);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;
    }
    buf.resize(static_cast<std::size_t>(got));
    // An empty datagram comes back as an empty string, which is not the same as nullopt.
    return buf;
  }
  return std::nullopt;
}

}  // namespace tessaly_trace
