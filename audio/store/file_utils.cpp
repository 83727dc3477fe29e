/*
 * Makes, moves and removes the private folder for temporary files, tests and deletes files, and
 * works out free disk space and the memory budget. TempRootFolder picks a root that
 * WorkFolder::Make can build under, and path_ is the ownership: the WorkFolder that holds a
 * non-empty path removes that folder. InitMemoryFigures feeds sysinfo's total into
 * MemoryBudgetFor.
 */
#include "audio/store/file_utils.h"

#include <stdlib.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include "audio/store/block_store.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace audio {
namespace fs = std::filesystem;

namespace {

bool IsFolder(const fs::path& p) {
  std::error_code ec;
  return !p.empty() && fs::is_directory(p, ec);
}

fs::path FromEnv(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset; the empty path then fails IsFolder.
  return value && *value ? fs::path(value) : fs::path();
}

}  // namespace

fs::path TempRootFolder(const fs::path& configured) {
  if (IsFolder(configured)) return configured;
  for (const fs::path& p : {FromEnv("TMPDIR"), fs::path("/tmp"), FromEnv("XDG_RUNTIME_DIR")})
    if (IsFolder(p)) return p;
  return fs::current_path();
}

plx::Result<WorkFolder> WorkFolder::Make(const fs::path& root) {
  // Absolute, so that the names made in it mean the same file whatever the
  // current folder is later.
  std::error_code ec;
  std::string pattern = (fs::absolute(root, ec).lexically_normal() / "fmXXXXXX").string();
  // mkdtemp overwrites the six X in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr)
    return plx::Failure{"cannot make a work folder under " + root.string() + ": " +
                        std::strerror(errno)};
  return WorkFolder(fs::path(buffer.data()));
}

WorkFolder::~WorkFolder() { Remove(); }

WorkFolder::WorkFolder(WorkFolder&& other) noexcept : path_(std::move(other.path_)) {
  // A moved-from path has no guaranteed value; unless cleared, the old object's destructor could
  // delete the folder now owned here.
  other.path_.clear();
}

WorkFolder& WorkFolder::operator=(WorkFolder&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

void WorkFolder::Remove() {
  if (path_.empty()) return;
  std::error_code ec;
  for (fs::directory_iterator it(path_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code ignored;
    // A link is removed itself, not its target. Subfolders are left, and the non-recursive remove
    // of path_ below then fails and leaves the folder.
    if (it->is_regular_file(ignored) || it->is_symlink(ignored)) fs::remove(it->path(), ignored);
  }
  fs::remove(path_, ec);
  path_.clear();
}

bool FileExists(const std::string& FileName) {
  if (plx::Trim(FileName).empty()) return false;
  std::error_code ec;
  return fs::is_regular_file(FileName, ec);
}

bool DeleteFileIfExists(const std::string& FileName) {
  if (FileName.empty() || !FileExists(FileName)) return true;
  std::error_code ec;
  fs::remove(FileName, ec);
  if (ec) return false;
  return !FileExists(FileName);
}

std::uint64_t GetFreeDiskSpace(const fs::path& folder) {
  struct statvfs s {};
  if (::statvfs(folder.c_str(), &s) != 0) return 0;
  return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

plx::Status CheckFreeDiskSpace(std::uint64_t Needed, const fs::path& folder) {
  // Strictly more: exactly Needed bytes free fails, and so does an unknown amount (0), even for
  // Needed 0.
  if (GetFreeDiskSpace(folder) > Needed) return {};
  return plx::Failure{"Free disk space for this is low."};
}

std::int64_t MemoryBudgetFor(std::uint64_t totalPhysical) {
  const double t = static_cast<double>(totalPhysical);
  double budget;
  // The share drops at each bound, so more memory can mean a smaller budget: 32,000,000 bytes give
  // 21,120,000, but 40,000,000 give 20,000,000.
  if (totalPhysical < 33'000'000) {
    budget = t * 0.66;
  } else if (totalPhysical < 66'500'000) {
    budget = t * 0.5;
  } else if (totalPhysical < 157'000'000) {
    budget = t * 0.33;
  } else {
    budget = std::min(t * 0.25, 67'108'864.0);
  }
  const auto rounded = static_cast<std::int64_t>(plx::RoundHalfEven(budget));
  return std::max<std::int64_t>(rounded, 10'000'000);
}

MemoryFigures InitMemoryFigures() {
  MemoryFigures figures;
  struct sysinfo info {};
  // If sysinfo fails the total stays 0, and the budget is its floor of 10,000,000.
  if (::sysinfo(&info) == 0) {
    const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
    figures.totalPhysical = static_cast<std::uint64_t>(info.totalram) * unit;
    const std::uint64_t free = static_cast<std::uint64_t>(info.freeram + info.bufferram) * unit;
    // Whole division rounds the free share down and so the load up: 3 free of 8 gives 37, load 63.
    if (figures.totalPhysical > 0)
      figures.loadPercent = static_cast<int>(100 - (free * 100 / figures.totalPhysical));
  }
  figures.memorySizeToUse = MemoryBudgetFor(figures.totalPhysical);
  return figures;
}

}  // namespace audio
