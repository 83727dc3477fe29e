/*
 * Opens a path without waiting and only then judges, through fstat on the descriptor, what was
 * opened, so the check and later reads concern the same file. The result owns the descriptor; a
 * refusal yields a fresh OpenedFile with only the error and reason set.
 */
#include "platform/base/openfile.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace plx {
namespace {

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

OpenedFile Failed(int error, std::string reason) {
  OpenedFile out;
  out.error = error;
  out.reason = std::move(reason);
  return out;
}

}  // namespace

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

OpenedFile OpenRegularFile(const std::filesystem::path& path, int flags) {
  UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd) return Failed(errno, std::generic_category().message(errno));
  OpenedFile out;
  if (::fstat(fd.get(), &out.st) != 0) return Failed(errno, std::generic_category().message(errno));
  if (!S_ISREG(out.st.st_mode)) {
    return Failed(S_ISDIR(out.st.st_mode) ? EISDIR : EINVAL,
                  std::string("not a regular file (") + KindOf(out.st.st_mode) + ")");
  }
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0)
    return Failed(errno, std::generic_category().message(errno));
  // Handed over last: on the earlier returns the local fd closes the file itself and the result
  // tests false.
  out.fd = std::move(fd);
  return out;
}

}  // namespace plx
