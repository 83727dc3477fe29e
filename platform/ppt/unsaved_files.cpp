/*
 * Keeps an undo list for writes on disk. Record copies what stands at a target into one temporary
 * folder before the caller writes there; Keep drops list and folder, while TakeBack restores the
 * targets and then calls Keep itself.
 */
#include "platform/ppt/unsaved_files.h"

#include <algorithm>
#include <system_error>

#include "platform/base/trace.h"

namespace ppt {

namespace fs = std::filesystem;

namespace {

constexpr fs::copy_options kAsIs = fs::copy_options::recursive | fs::copy_options::copy_symlinks;

// Asks about the link itself, so a link that points nowhere still counts as standing there.
bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

}  // namespace

UnsavedFiles::~UnsavedFiles() = default;

plx::Status UnsavedFiles::Record(const fs::path& target) {
  if (!refused_.empty())
    return plx::Failure{target.string() +
                        " was not written: the presentation is open read-only here (" + refused_ +
                        ")"};
  const auto same = [&](const Entry& e) { return e.target == target; };
  if (std::any_of(entries_.begin(), entries_.end(), same)) return {};
  Entry entry{target, {}};
  if (Exists(target)) {
    try {
      if (!aside_) aside_ = std::make_unique<plx::TempDir>("unsaved");
      // Named by index, not by file name: a/x.png and b/x.png become 0 and 1 and cannot collide.
      entry.keptAside = aside_->path() / std::to_string(entries_.size());
      std::error_code ec;
      fs::copy(target, entry.keptAside, kAsIs, ec);
      if (ec) {
        fs::remove_all(entry.keptAside, ec);
        return plx::Failure{target.string() + " could not be kept aside: " + ec.message()};
      }
    } catch (const std::exception& e) {
      return plx::Failure{target.string() + " could not be kept aside: " + e.what()};
    }
  }
  entries_.push_back(std::move(entry));
  return {};
}

void UnsavedFiles::Keep() {
  entries_.clear();
  aside_.reset();
}

std::vector<std::string> UnsavedFiles::TakeBack() {
  std::vector<std::string> left;
  // Backwards, because a folder m may be recorded first and m/a after m was written: going
  // forwards would restore m and then put the later m/a into it.
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    std::error_code ec;
    fs::remove_all(e->target, ec);
    if (!ec && !e->keptAside.empty()) fs::copy(e->keptAside, e->target, kAsIs, ec);
    if (ec) {
      plx::Trace("Unsaved files: " + e->target.string() + ": " + ec.message());
      left.push_back(e->target.string() + ": " + ec.message());
    }
  }
  Keep();
  return left;
}

}  // namespace ppt
