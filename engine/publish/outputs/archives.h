// Zip archives of publishing output, written by our zip program tsy-compress
// through the process runner: an argument vector and a working folder, so the
// process's current folder never changes and no name is read by a shell.
//
// Every archive is built under a temporary name in the run's temporary
// folder, outside the folder being zipped, and put in place only when the
// compressor succeeded: a failed run leaves an existing archive as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"
#include "platform/process/process.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace tsy {

// Exit codes of tsy-compress that callers tell apart.
inline constexpr int kCompressOk = 0;
inline constexpr int kCompressNothingToAdd = 12;

// The compressor: the one set by ScopedCompressor, else tsy-compress beside
// the running program, else the bare name (looked up in PATH).
std::filesystem::path CompressorPath();

// Makes path the compressor for the life of the scope (tests hand in the
// built program).
class ScopedCompressor {
 public:
  explicit ScopedCompressor(std::filesystem::path path);
  ~ScopedCompressor();
  ScopedCompressor(const ScopedCompressor&) = delete;
  ScopedCompressor& operator=(const ScopedCompressor&) = delete;

 private:
  std::filesystem::path previous_;
};

// True when a name holds "*" or "?": the compressor would take it for a
// pattern, so such a file cannot be named to it one by one.
bool HasWildcard(std::string_view name);

// Runs the compressor with args in working_dir through the default runner.
plx::ProcessResult RunCompressor(const std::vector<std::string>& args,
                                 const std::filesystem::path& working_dir);

// Moves a finished file over target: a rename, or across file systems a copy
// beside the target renamed over it. The target is replaced whole or not at
// all; from is gone on success.
plx::Status MoveFileOver(const std::filesystem::path& from, const std::filesystem::path& target);

// Zips the whole content of folder (entries relative to it, no enclosing
// folder) but the player runtime's compressed twins (runtime_files.h) into
// zip_path, replacing an archive there only on success. Progress:
// prgOverAll one step, prgMinor 0 of 4 then 2 of 4, lblMinor "Preparing for
// zip..." and then "". True when the archive is in place.
bool ZipOutputFolder(const std::filesystem::path& zip_path, const std::filesystem::path& folder,
                     plx::ProgressSink& progress);

// Zips one file (its name alone as the entry) into zip_path. An existing
// archive is replaced only when the author answers Yes; No gives false and
// leaves both files as they were. A file whose name holds "*" or "?" is
// refused (traced). True when the archive is in place.
bool ZipFile(const std::filesystem::path& zip_path, const std::filesystem::path& file_path,
             plx::Prompter& prompter = plx::DefaultPrompter());

}  // namespace tsy
