// Files written beside a presentation for changes that are not saved yet:
// the copies the dialogs put into its project folder (attached files,
// inserted movies, quiz packages, web folders, narration tracks). Each write
// is recorded before it is made, with what stood at its place kept aside;
// saving the presentation keeps the writes (its file names them now), and
// closing it without saving takes them back, so the folder is as the saved
// file knows it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/result.h"

namespace ppt {

class UnsavedFiles {
 public:
  UnsavedFiles() = default;
  ~UnsavedFiles();  // what was kept aside goes
  UnsavedFiles(const UnsavedFiles&) = delete;
  UnsavedFiles& operator=(const UnsavedFiles&) = delete;

  // Before a file or folder is written at target: what stands there now (a
  // file, a folder with its contents, a link as a link) is kept aside, once
  // for each target until Keep or TakeBack. A failure says why nothing could
  // be kept aside; the target is not recorded then, and the caller writes
  // nothing there (what stands there would be lost for good).
  plx::Status Record(const std::filesystem::path& target);
  // While another run holds the deck, its project folder is that run's: every
  // Record fails, naming why, so nothing is written there (nor taken back
  // over what that run wrote since). An empty reason lets writes be recorded.
  void RefuseWrites(std::string why) { refused_ = std::move(why); }
  // The presentation was saved: the writes stay, what was kept aside goes.
  void Keep();
  // The presentation is closed without saving: every recorded target is
  // removed and what stood there put back, the latest write first. Returns
  // what could not be taken back, one line each.
  std::vector<std::string> TakeBack();
  bool Empty() const { return entries_.empty(); }

 private:
  struct Entry {
    std::filesystem::path target;
    std::filesystem::path keptAside;  // empty: nothing stood there
  };
  std::vector<Entry> entries_;
  std::unique_ptr<plx::TempDir> aside_;  // made when first needed
  std::string refused_;
};

}  // namespace ppt
