/*
 * Checks names and relative paths, finds entries whatever their letter case, makes temporary
 * files, replaces and copies files, and locates programs and data. SafeJoin and
 * ResolveCaseInsensitive both pass their relative path through SafeComponents first. Temporary
 * items land in one folder per run unless the caller names another. WriteFileAtomic and
 * WriteScratchFileAtomic drive AtomicFileWriter in the order Make, Write, Finish, Commit; Commit
 * calls Finish itself if the file is still open. The makers of temporary items report failure by
 * throwing filesystem_error, while the writers and copiers return a Status.
 */
#include "platform/base/paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/names.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace plx {

namespace {

// Takes an unsigned char because plain char may be signed: a UTF-8 byte such as 0xC3 would then be
// negative and count as a control character.
bool IsControl(unsigned char c) { return c < 32 || c == 127; }

// Components of a data path, "/" and "\\" both separating; empty and "."
// components dropped. nullopt when the path is absolute, has a drive prefix,
// a ".." or a control character.
std::optional<std::vector<std::string>> SafeComponents(std::string_view relative) {
  // An empty path is allowed and has no components, so SafeJoin answers with the base itself.
  if (relative.empty()) return std::vector<std::string>{};
  if (relative.front() == '/' || relative.front() == '\\') return std::nullopt;
  if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;
  std::vector<std::string> parts;
  std::string current;
  // Ends the current component, at each separator and once more after the loop for the last one.
  // With a//./b the parts are a and b; a/../b is refused although it would stay inside the base.
  auto flush = [&]() -> bool {
    if (current == "..") return false;
    if (!current.empty() && current != ".") parts.push_back(current);
    current.clear();
    return true;
  };
  for (const char c : relative) {
    if (c == '/' || c == '\\') {
      if (!flush()) return std::nullopt;
    } else if (IsControl(static_cast<unsigned char>(c))) {
      return std::nullopt;
    } else {
      current += c;
    }
  }
  if (!flush()) return std::nullopt;
  return parts;
}

fs::path TempBase() {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored, since its meaning would change with the working folder.
  if (tmp != nullptr && *tmp == '/') return tmp;
  return "/tmp";
}

// Removes the per-run folder at exit, only in the process that made it (a
// forked child that exits must not take it away from its parent).
struct RunTempState {
  std::once_flag once;
  fs::path path;
  pid_t owner = 0;
  ~RunTempState() {
    if (!path.empty() && getpid() == owner) {
      // The error code keeps a failed removal from throwing out of a destructor.
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  }
};

RunTempState& RunTemp() {
  // Made at the first call and destroyed at normal process exit, which is when the folder is
  // removed.
  static RunTempState state;
  return state;
}

// The six X at the end are what mkstemps and mkdtemp replace with a unique string. SafeFileName
// can return an empty name, for example for "..", and tmp then stands in.
std::string TemplateName(std::string_view prefix) {
  std::string name = SafeFileName(prefix);
  if (name.empty()) name = "tmp";
  return name + "XXXXXX";
}

mode_t CurrentUmask() {
  // Reading the umask without changing it: /proc/self/status has it.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      // The six characters of the label are skipped and the rest is read as octal, the way the
      // kernel prints it.
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  return 022;
}

// Writes every byte, going on after interrupted writes.
bool WriteAll(int fd, std::string_view data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string ProjectNameFromFileName(std::string_view file_name) {
  static constexpr std::string_view kExtensions[] = {".ppt", ".pps", ".pptx", ".ppsx", ".pptm", ".ppsm"};
  for (std::string_view ext : kExtensions) {
    // The size test leaves a name that is nothing but an extension, such as .ppt, as it is. Only
    // one extension goes: a.ppt.pptx gives a.ppt.
    if (file_name.size() > ext.size() && EndsWithNoCase(file_name, ext))
      return std::string(file_name.substr(0, file_name.size() - ext.size()));
  }
  return std::string(file_name);
}

bool HasControlCharacters(std::string_view path) {
  return std::any_of(path.begin(), path.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Accepts a name that is exactly one path component, so that joining it to a folder cannot lead
// out of that folder or deeper into it.
bool IsSafeFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    return c == '/' || c == '\\' || IsControl(static_cast<unsigned char>(c));
  });
}

bool IsInvalidFileName(std::string_view name) {
  if (name.empty()) return true;
  // The length is given because the set ends with a NUL character that belongs to it; without the
  // 15 the view would stop before it.
  if (name.find_first_of(std::string_view("\"+/\\[]:;|=?*<>\0", 15)) != std::string_view::npos) {
    return true;
  }
  return name.find_first_not_of('.') == std::string_view::npos;
}

// Each refused character becomes one underscore, so " a/b:c. " turns into a_b_c. The result is
// empty when nothing usable remains, and callers must be ready for that.
std::string SafeFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    out += (c == '/' || c == '\\' || c == ':' || IsControl(static_cast<unsigned char>(c))) ? '_'
                                                                                           : c;
  }
  // Leading blanks, trailing blanks and dots go (as the name would lose them
  // on Windows); what is left must not be "." or "..".
  const auto b = out.find_first_not_of(' ');
  const auto e = out.find_last_not_of(" .");
  if (b == std::string::npos || e == std::string::npos || e < b) return {};
  out = out.substr(b, e - b + 1);
  return out.find_first_not_of('.') == std::string::npos ? std::string() : out;
}

std::optional<fs::path> SafeJoin(const fs::path& base, std::string_view relative) {
  const auto parts = SafeComponents(relative);
  if (!parts) return std::nullopt;
  fs::path out = base;
  // No component can be absolute here, which matters because /= with an absolute path would
  // replace the base. The disk is not consulted, so the result need not exist.
  for (const auto& p : *parts) out /= p;
  return out;
}

std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name) {
  if (!IsSafeFileName(name)) return std::nullopt;
  std::error_code ec;
  const fs::path exact = dir / std::string(name);
  // An exact match wins without listing the folder. symlink_status looks at the entry itself, so a
  // link whose target is gone still counts as found.
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  std::vector<std::string> matches;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (EqualsNoCase(entry, name)) matches.push_back(entry);
  }
  if (matches.empty()) return std::nullopt;
  // Names that differ only in case can stand side by side; taking the smallest makes the choice
  // independent of the order in which the folder is listed.
  return dir / *std::min_element(matches.begin(), matches.end());
}

std::optional<fs::path> ResolveCaseInsensitive(const fs::path& base, std::string_view relative) {
  const auto parts = SafeComponents(relative);
  if (!parts) return std::nullopt;
  fs::path current = base;
  std::error_code ec;
  if (parts->empty()) {
    return fs::exists(current, ec) ? std::optional<fs::path>(current) : std::nullopt;
  }
  // Each component is looked up in the folder found for the one before, so Media\Logo.PNG can find
  // media/logo.png. One component without a match ends the search.
  for (const auto& p : *parts) {
    auto found = FindCaseInsensitive(current, p);
    if (!found) return std::nullopt;
    current = std::move(*found);
  }
  return current;
}

const fs::path& RunTempDir() {
  RunTempState& state = RunTemp();
  // Concurrent first callers wait until one of them has made the folder. If the lambda throws, the
  // flag stays unset and the next call tries again.
  std::call_once(state.once, [&] {
    std::string tmpl = (TempBase() / "tessaly-XXXXXX").string();
    // mkdtemp writes the final name into the string and makes the folder with mode 0700.
    if (mkdtemp(tmpl.data()) == nullptr) {
      throw fs::filesystem_error("cannot make the run's temporary folder", TempBase(),
                                 std::error_code(errno, std::generic_category()));
    }
    state.owner = getpid();
    state.path = tmpl;
  });
  return state.path;
}

// The file is left in place, empty and closed, so that its name stays taken until the caller uses
// it. In the run's folder it goes away at exit; in a folder given by the caller, removing it is
// the caller's task.
fs::path MakeTempFile(std::string_view prefix, std::string_view suffix, const fs::path& dir) {
  const fs::path parent = dir.empty() ? RunTempDir() : dir;
  const std::string clean_suffix = suffix.empty() ? std::string() : SafeFileName(suffix);
  std::string tmpl = (parent / (TemplateName(prefix) + clean_suffix)).string();
  // mkstemps looks for the X characters just before the suffix, so it needs the length of the
  // cleaned suffix, not of the one passed in.
  const int fd = mkstemps(tmpl.data(), static_cast<int>(clean_suffix.size()));
  if (fd < 0) {
    throw fs::filesystem_error("cannot make a temporary file", parent,
                               std::error_code(errno, std::generic_category()));
  }
  ::close(fd);
  return tmpl;
}

fs::path MakeTempDir(std::string_view prefix, const fs::path& dir) {
  const fs::path parent = dir.empty() ? RunTempDir() : dir;
  std::string tmpl = (parent / TemplateName(prefix)).string();
  if (mkdtemp(tmpl.data()) == nullptr) {
    throw fs::filesystem_error("cannot make a temporary folder", parent,
                               std::error_code(errno, std::generic_category()));
  }
  return tmpl;
}

// Missing parents are made first, by recursion, and each new folder gets mode 0700. Folders that
// already exist keep their permissions.
bool MakePrivateFolder(const fs::path& folder) {
  std::error_code ec;
  if (folder.empty()) return false;
  if (fs::is_directory(folder, ec)) return true;
  const fs::path parent = folder.parent_path();
  // The root is its own parent, and the parent of a single relative name is empty; both end the
  // recursion.
  if (!parent.empty() && parent != folder && !MakePrivateFolder(parent)) return false;
  // EEXIST is not yet a failure, as another process may have made the folder since the check
  // above. The last line decides whether it really is a folder.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return fs::is_directory(folder, ec);
}

TempDir::TempDir(std::string_view prefix, const fs::path& parent)
    : path_(MakeTempDir(prefix, parent)) {}

// An empty path means there is nothing to remove, which is the state a move or Release leaves
// behind.
TempDir::~TempDir() {
  if (!path_.empty()) {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    // The folder held so far is removed before the other one is taken over; otherwise nothing
    // would remove it any more.
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove_all(path_, ec);
    }
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

// From here on removing the folder is the caller's task, because the destructor finds an empty
// path.
fs::path TempDir::Release() { return std::exchange(path_, {}); }

namespace {

// On each early return the writer is destroyed, which closes and deletes the temporary file and
// leaves the target as it was.
Status WriteByRename(const fs::path& path, std::string_view data, std::optional<mode_t> mode,
                     bool sync) {
  Result<AtomicFileWriter> writer =
      AtomicFileWriter::Make(path, sync ? Sync::kDurable : Sync::kScratch, mode);
  if (!writer) return Failure{writer.Reason()};
  if (Status s = writer->Write(data.data(), data.size()); !s) return s;
  if (Status s = writer->Finish(); !s) return s;
  return writer->Commit();
}

}  // namespace

namespace {
Failure StepFailed(const char* step, const fs::path& file, int error) {
  return Failure{std::string(step) + " " + file.string() + ": " + std::strerror(error)};
}
}  // namespace

Result<AtomicFileWriter> AtomicFileWriter::Make(const fs::path& path, Sync sync,
                                                std::optional<mode_t> mode) {
  std::error_code ec;
  // Made absolute once, so that a later change of the working folder cannot separate the temporary
  // file from its target.
  const fs::path target = path.is_relative() ? fs::absolute(path, ec) : path;
  if (ec) return Failure{"cannot resolve " + path.string() + ": " + ec.message()};
  std::string name = ".";
  name += target.filename().native();
  name += ".XXXXXX";
  // The temporary file lies in the target's own folder because rename cannot cross file systems.
  // For report.txt the name is .report.txt. followed by six random characters.
  std::string tmpl = (target.parent_path() / name).native();
  const int fd = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return StepFailed("cannot make a temporary file beside", target, errno);
  return AtomicFileWriter(fd, fs::path(tmpl), target, sync, mode);
}

AtomicFileWriter::AtomicFileWriter(int fd, fs::path aside, fs::path target, Sync sync,
                                   std::optional<mode_t> mode)
    : fd_(fd), aside_(std::move(aside)), target_(std::move(target)), sync_(sync), mode_(mode) {}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& o) noexcept
    : fd_(std::exchange(o.fd_, -1)),
      aside_(std::move(o.aside_)),
      target_(std::move(o.target_)),
      sync_(o.sync_),
      mode_(o.mode_) {
  // A moved-from path need not be empty, and the destructor deletes whatever aside_ names. Without
  // this line the old object would delete the new owner's file.
  o.aside_.clear();
}

AtomicFileWriter::~AtomicFileWriter() {
  if (fd_ >= 0) ::close(fd_);
  if (!aside_.empty()) ::unlink(aside_.c_str());
}

// May be called repeatedly, each call adding after the last, until Finish closes the descriptor.
Status AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return Failure{"cannot write " + target_.string() + ": already finished"};
  if (!WriteAll(fd_, std::string_view(static_cast<const char*>(data), size)))
    return StepFailed("cannot write", target_, errno);
  return {};
}

// Settles the permissions, flushes if asked and closes, all before the file gets its real name.
// The mode given by the caller comes first, then that of the file being replaced, then the usual
// default: with umask 022, 0666 becomes 0644. Setting it is needed because mkostemp makes files
// with 0600.
Status AtomicFileWriter::Finish() {
  if (fd_ < 0) return Failure{"cannot write " + target_.string() + ": already finished"};
  mode_t bits = 0;
  struct stat old {};
  if (mode_) {
    bits = *mode_;
  } else if (::stat(target_.c_str(), &old) == 0) {
    bits = old.st_mode & 07777;
  } else {
    bits = 0666 & ~CurrentUmask();
  }
  if (::fchmod(fd_, bits) != 0)
    return StepFailed("cannot set the permissions of the new", target_, errno);
  // The contents must reach the disk before the rename, or a crash could leave the real name on an
  // incomplete file.
  if (sync_ == Sync::kDurable && ::fsync(fd_) != 0)
    return StepFailed("cannot flush to disk", target_, errno);
  // The member is cleared before close is tried, so the destructor does not close the same number
  // again even when close fails.
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) return StepFailed("cannot write", target_, errno);
  return {};
}

Status AtomicFileWriter::Commit() {
  if (fd_ >= 0) {
    if (Status s = Finish(); !s) return s;
  }
  // rename swaps the name in one step: other processes see either the old file or the complete new
  // one.
  if (::rename(aside_.c_str(), target_.c_str()) != 0)
    return StepFailed("cannot put the new file in place of", target_, errno);
  // The temporary name is gone now, and an empty path tells the destructor that there is nothing
  // to delete.
  aside_.clear();
  if (sync_ == Sync::kScratch) return {};
  // Make the rename itself durable; a failure here no longer affects the file.
  const int dfd = ::open(target_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

Status WriteFileAtomic(const fs::path& path, std::string_view data, std::optional<mode_t> mode) {
  return WriteByRename(path, data, mode, true);
}

// Skips both flushes, so a reader still sees no half-written file, but the new contents may be
// lost in a power failure.
Status WriteScratchFileAtomic(const fs::path& path, std::string_view data) {
  return WriteByRename(path, data, std::nullopt, false);
}

// Tries three ways in turn: sharing the blocks, a copy inside the kernel, and a copy through a
// buffer. The target is truncated and written in place, so a failure on the way leaves it
// incomplete.
Status CopyFileShared(const fs::path& from, const fs::path& to) {
  auto failed = [](const char* step, const fs::path& file, int error) {
    return Failure{std::string(step) + " " + file.string() + ": " + std::strerror(error)};
  };
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return failed("cannot open", from, errno);
  auto close_in = ScopeExit([&] { ::close(in); });
  struct stat st {};
  if (::fstat(in, &st) != 0) return failed("cannot read", from, errno);
  if (!S_ISREG(st.st_mode)) return Failure{"cannot copy " + from.string() + ": not a regular file"};
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) return failed("cannot make", to, errno);
  auto close_out = ScopeExit([&] { ::close(out); });
  // The mode passed to open is cut by the umask and ignored for a file that already exists, so it
  // is set again here.
  if (::fchmod(out, st.st_mode & 07777) != 0) return failed("cannot set the permissions of", to, errno);
  if (st.st_size == 0 || ::ioctl(out, FICLONE, in) == 0) return {};
  // No shared blocks here: the kernel copies, else a buffer does.
  off_t done = 0;
  while (done < st.st_size) {
    // Null offsets make the call use and advance the positions of both descriptors. If it gives up
    // part-way, the output therefore stands at done, where the buffer copy below continues.
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr,
                                        static_cast<size_t>(st.st_size - done), 0);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    // These errors mean that the kernel or file system cannot do this kind of copy, so the buffer
    // takes over; other errors end the copy.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return failed("cannot copy to", to, errno);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t got = ::pread(in, buffer.data(), buffer.size(), done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return failed("cannot read", from, errno);
      if (got == 0) break;
      if (!WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(got))))
        return failed("cannot write", to, errno);
      done += got;
    }
    break;
  }
  // A source that shrank gives fewer bytes than fstat reported, and the buffer copy, which reads
  // to the end of the file, can give more.
  if (done != st.st_size) return Failure{"cannot copy " + from.string() + ": it changed while copied"};
  return {};
}

// Folders are made as they are met, before their contents, and even when empty. skip is asked only
// about entries that are not folders, and gets their path relative to from. The first failure ends
// the copy, with what was copied so far left in place.
Status CopyTreeShared(const fs::path& from, const fs::path& to,
                      const std::function<bool(const fs::path&)>& skip) {
  std::error_code ec;
  fs::create_directories(to, ec);
  if (ec) return Failure{"cannot make " + to.string() + ": " + ec.message()};
  for (auto it = fs::recursive_directory_iterator(from, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path relative = it->path().lexically_relative(from);
    const fs::path target = to / relative;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
      if (ec) return Failure{"cannot make " + target.string() + ": " + ec.message()};
    } else if (skip && skip(relative)) {
      continue;
    } else if (Status copied = CopyFileShared(it->path(), target); !copied) {
      return copied;
    }
  }
  if (ec) return Failure{"cannot list " + from.string() + ": " + ec.message()};
  return {};
}

bool AppendFileBytes(const fs::path& path, std::string_view data) {
  // With O_APPEND each write goes to the current end of the file, even if another process has
  // added to it meanwhile.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  auto close_fd = ScopeExit([&] { ::close(fd); });
  return WriteAll(fd, data);
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  // The largest possible limit serves as no limit.
  return ReadFileBytes(path, std::numeric_limits<std::uint64_t>::max());
}

std::optional<std::string> ReadFileBytes(const fs::path& path, std::uint64_t max_bytes) {
  // O_NONBLOCK: a FIFO in the file's place must not hang the reader.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  auto close_fd = ScopeExit([&] { ::close(fd); });
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // Refuses by the reported size before anything is read; a file of exactly max_bytes is accepted.
  // The loop below counts again, as the file may grow.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return std::nullopt;
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  // out stays within max_bytes on each round, so the subtraction below cannot wrap around.
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    // Counted as read: a size of 0 says nothing of a file under /proc.
    if (static_cast<std::uint64_t>(n) > max_bytes - out.size()) return std::nullopt;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

fs::path ProgramDir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

std::optional<fs::path> FindProgramOnPath(std::string_view name) {
  const char* path = std::getenv("PATH");
  if (path == nullptr || name.empty()) return std::nullopt;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // Empty and relative entries are passed over, so the program found does not depend on the
    // working folder.
    if (dir.empty() || dir.front() != '/') continue;
    const fs::path candidate = fs::path(dir) / name;
    std::error_code ec;
    // Folders usually carry the execute bit too, so access alone would accept them.
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::optional<fs::path> ResolveProgram(std::string_view program) {
  if (Trim(program).empty()) return std::nullopt;
  // A bare name is searched on PATH; a name with a slash is taken as a path, with a relative one
  // starting from the working folder.
  if (program.find('/') == std::string_view::npos) return FindProgramOnPath(program);
  const fs::path file(program);
  std::error_code ec;
  if (fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0) return file;
  return std::nullopt;
}

std::string ProgramName() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("program") : exe.stem().string();
}

// The environment variable wins, then the share folder beside the program's own folder, then the
// path fixed when the program was built. For a program in /usr/bin the second is
// /usr/share/tessaly-plexivo.
fs::path DataDir() {
  if (const char* env = std::getenv(std::string(names::kEnvDataDir).c_str());
      env != nullptr && *env != '\0') {
    return env;
  }
  std::error_code ec;
  const fs::path installed = (ProgramDir() / ".." / "share" / "tessaly-plexivo").lexically_normal();
  if (fs::is_directory(installed, ec)) return installed;
  return PLX_SOURCE_SHARE_DIR;
}

// Only computes the path; the folder may not exist yet. Relative values of either variable are
// ignored, and without a usable HOME the path starts at /tmp.
fs::path StateDir() {
  if (const char* env = std::getenv("XDG_STATE_HOME"); env != nullptr && *env == '/') {
    return fs::path(env) / "tessaly-plexivo";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home == '/' ? home : "/tmp") / ".local" / "state" /
         "tessaly-plexivo";
}

std::string ToPosixSeparators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace plx
