// The editor's file utilities and start-up figures the store depends on:
// the private work folder, file tests, free disk space and the memory budget.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/result.h"

namespace audio {

// The folder under which the work folder is made: configured when it names
// an existing folder (the editor's TmpDir0), else $TMPDIR, else /tmp, else
// $XDG_RUNTIME_DIR. Block files hold what the budget spills out of memory,
// so they go to the temporary folder rather than the runtime folder, which
// is usually small and held in memory itself.
std::filesystem::path TempRootFolder(const std::filesystem::path& configured = {});

// EditorWorkFolder: a new folder "fm" + six random characters under root,
// mode 0700, made with mkdtemp (two editors never share one). Removed with
// the files in it when the object goes away (RemoveEditorWorkFolder), unless
// Keep was called.
class WorkFolder {
 public:
  static plx::Result<WorkFolder> Make(const std::filesystem::path& root);
  WorkFolder() = default;
  ~WorkFolder();
  WorkFolder(WorkFolder&& other) noexcept;
  WorkFolder& operator=(WorkFolder&& other) noexcept;
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Deletes the folder's files and the folder; errors are ignored (a folder
  // that still holds something stays).
  void Remove();
  // The folder stays when the object goes away.
  void Keep() { path_.clear(); }

 private:
  explicit WorkFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

// True when the name, trimmed of blanks, is not empty and a regular file of
// that (untrimmed) name exists.
bool FileExists(const std::string& FileName);
// Deletes a regular file; true when no file of that name is left (an empty
// name or a missing file: true).
bool DeleteFileIfExists(const std::string& FileName);
// Bytes free to the user on the file system of folder; 0 when unknown.
std::uint64_t GetFreeDiskSpace(const std::filesystem::path& folder);
// Ok when more than Needed bytes are free under folder; otherwise a failure
// whose reason is "Free disk space for this is low.".
plx::Status CheckFreeDiskSpace(std::uint64_t Needed, const std::filesystem::path& folder);

// The memory figures of start-up.
struct MemoryFigures {
  std::uint64_t totalPhysical = 0;  // PhyMemorySz
  int loadPercent = 0;              // PhyMemoryLoad
  std::int64_t memorySizeToUse = 0;
};
// MemorySizeToUse from the machine's physical memory T in bytes, in 64-bit
// arithmetic: T x 0.66 below 33,000,000, x 0.5 below 66,500,000, x 0.33 below
// 157,000,000, else x 0.25 at most 67,108,864; rounded half to even, at least
// 10,000,000.
std::int64_t MemoryBudgetFor(std::uint64_t totalPhysical);
// The figures of this machine (sysinfo).
MemoryFigures InitMemoryFigures();

}  // namespace audio
