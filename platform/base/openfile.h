// Opening a file that must be a regular file.
//
// A FIFO in a file's place blocks a plain open() until some writer comes, and
// a device such as /dev/zero never ends. Readers of files named by users,
// settings or archives open them with OpenRegularFile instead: the open does
// not wait, and anything but a regular file is refused before a byte is read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>

namespace plx {

// An open file descriptor, closed when the object goes away.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up to the caller, who closes it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held (if any) and holds fd instead.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

// A regular file opened by OpenRegularFile, or why there is none.
struct OpenedFile {
  UniqueFd fd;        // open when the file was opened
  struct stat st {};  // the opened file's status (fstat)
  int error = 0;      // errno of the failure; EISDIR for a folder, EINVAL for
                      // a FIFO, device or socket
  std::string reason;  // the failure in words, for messages

  explicit operator bool() const { return static_cast<bool>(fd); }
};

// Opens path with flags (O_RDONLY by default; O_NOFOLLOW and the like may be
// added; not for creating files) plus O_NONBLOCK, O_CLOEXEC and O_NOCTTY, so
// that neither a FIFO nor a device can make the open wait. Checks with fstat
// that what was opened is a regular file and closes it otherwise; then clears
// O_NONBLOCK, so reads behave as on any file.
OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags = O_RDONLY);

}  // namespace plx
