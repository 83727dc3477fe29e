// The trace viewer: binds the trace socket and hands every datagram on as one
// printable line.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly_trace {

// The socket path the programs send to: $PLX_TRACE_SOCKET, else
// $XDG_RUNTIME_DIR/tessaly-trace.sock; "" when neither is set.
std::string DefaultSocketPath();

// One received datagram (Windows-1252 bytes) as one UTF-8 line: TAB shown as
// "\t", CR and LF as "\r" and "\n", other control characters as "\xNN", a
// backslash as "\\". raw: only converted to UTF-8, nothing escaped.
std::string FormatMessage(std::string_view datagram, bool raw);

// A bound datagram socket; removes its file when destroyed.
class ViewerSocket {
 public:
  // Binds path (mode 0600). A stale socket file is replaced; a live viewer on
  // the path, or any other kind of file, is an error (message in error()).
  explicit ViewerSocket(std::string path);
  ~ViewerSocket();
  ViewerSocket(const ViewerSocket&) = delete;
  ViewerSocket& operator=(const ViewerSocket&) = delete;

  bool ok() const { return fd_ >= 0; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  // Waits for the next datagram. nullopt when stop became true or on an error
  // other than an interrupted wait. Wakes up at least every 200 ms to look at stop.
  std::optional<std::string> Receive(const std::atomic<bool>& stop);

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
};

}  // namespace tessaly_trace
