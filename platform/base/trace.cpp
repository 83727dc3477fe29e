/*
 * Sends diagnostic lines to a Unix datagram socket and to an in-process tap, with one shared state
 * behind a mutex. The first check whether a line is wanted runs the viewer lookup, and atomics
 * keep its outcome so that later checks need no lock. Emit sends to the viewer while holding the
 * mutex and calls the tap after releasing it.
 */
#include "platform/base/trace.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/base/names.h"
#include "platform/base/paths.h"

namespace plx {

namespace {

// mu guards fd, program, program_set and tap. The atomics are also written under it but may be
// read without it.
struct TraceState {
  std::mutex mu;
  std::atomic<bool> searched{false};
  std::atomic<bool> viewer{false};
  std::atomic<bool> has_tap{false};
  int fd = -1;
  std::string program;
  bool program_set = false;
  std::shared_ptr<const TraceTap> tap;
};

// Not deleted, so a static object's destructor that traces during exit still finds a live mutex.
TraceState& State() {
  static TraceState* state = new TraceState;  // lives to the very end of the process
  return *state;
}

// A variable set to empty text counts as unset. An empty result makes ConnectViewer give up.
std::string SocketPath() {
  if (const char* env = std::getenv(std::string(names::kEnvTraceSocket).c_str());
      env != nullptr && *env != '\0') {
    return env;
  }
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != '\0') {
    return std::string(run) + "/" + std::string(names::kTraceSocketName);
  }
  return {};
}

// Connects to the viewer's socket; -1 when there is none.
int ConnectViewer() {
  const std::string path = SocketPath();
  sockaddr_un addr{};
  // Equal length is refused too, because the copy below needs one more byte for the NUL.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return -1;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  // Without a limit, a blocking send to a full receiver could hold the mutex, and every tracing
  // thread, indefinitely.
  timeval limit{};
  limit.tv_sec = 5;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  return fd;
}

void Search(TraceState& s) {
  std::lock_guard lock(s.mu);
  // Checked again under the lock: two threads may both have seen false, and only the first may
  // connect.
  if (s.searched.load()) return;
  s.fd = ConnectViewer();
  s.viewer.store(s.fd >= 0);
  // Stored last, so a thread that sees true without the lock also sees the settled viewer flag.
  s.searched.store(true);
}

}  // namespace

void SetTraceProgramName(std::string name) {
  TraceState& s = State();
  std::lock_guard lock(s.mu);
  s.program = std::move(name);
  s.program_set = true;
}

std::string TraceProgramName() {
  TraceState& s = State();
  std::lock_guard lock(s.mu);
  // A flag rather than a test for empty text, so a name deliberately set to "" is kept.
  if (!s.program_set) {
    s.program = ProgramName();
    s.program_set = true;
  }
  return s.program;
}

void SetTraceTap(TraceTap tap) {
  TraceState& s = State();
  std::lock_guard lock(s.mu);
  // Shared ownership keeps a tap alive while Emit runs it, even if another thread replaces it
  // meanwhile.
  s.tap = tap ? std::make_shared<const TraceTap>(std::move(tap)) : nullptr;
  s.has_tap.store(s.tap != nullptr);
}

bool IsTraceEnabled() {
  TraceState& s = State();
  if (!s.searched.load()) Search(s);
  return s.viewer.load();
}

void ResetTraceForTesting() {
  TraceState& s = State();
  std::lock_guard lock(s.mu);
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.viewer.store(false);
  s.searched.store(false);
}

void TraceCaught(std::string_view where) noexcept {
  if (!trace_detail::Wanted()) return;
  try {
    try {
      // Rethrows the exception being handled to learn its type; with none being handled this would
      // end the process.
      throw;
    } catch (const std::exception& e) {
      Trace(where, e.what());
    } catch (...) {
      Trace(where, "unknown exception");
    }
  } catch (...) {
  }
}

namespace trace_detail {

bool Wanted() {
  TraceState& s = State();
  if (!s.searched.load()) Search(s);
  return s.viewer.load() || s.has_tap.load();
}

void Emit(std::string_view program_name, std::string_view fields) noexcept {
  try {
    TraceState& s = State();
    // Must come before the lock below: TraceProgramName takes the same non-recursive mutex.
    const std::string program =
        program_name.empty() ? TraceProgramName() : std::string(program_name);
    std::shared_ptr<const TraceTap> tap;
    {
      std::lock_guard lock(s.mu);
      tap = s.tap;
      if (s.fd >= 0) {
        std::string line = program;
        line += ": ";
        line += fields;
        const std::string bytes = ToAnsi(line);
        // Result ignored: a viewer that went away or hangs costs at most 5 s.
        (void)::send(s.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
    if (tap) {
      try {
        (*tap)(program, fields);
      } catch (...) {
      }
    }
  } catch (...) {
  }
}

}  // namespace trace_detail

}  // namespace plx
