// Paths, temporary files and folders, atomic file writes, the data folder.
//
// Names that come from users, presentations, tags, zip entries or settings go
// through SafeFileName / SafeJoin before they reach a path. Files are written
// with WriteFileAtomic (temporary name in the same folder, fsync, rename).
// Temporary files and folders live under RunTempDir(), one folder per run,
// removed when the program exits normally.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/result.h"

namespace plx {

namespace fs = std::filesystem;

// ---- Untrusted names ---------------------------------------------------------

// The value the property "TessalyPath" gets when it is missing: the file name
// without the presentation file's extension (".ppt", ".pps" and their "x"
// and "m" forms, any letter case; other dots stay): "notes.final.ppt" gives
// "notes.final", "Show.ppsx" gives "Show".
std::string ProjectNameFromFileName(std::string_view file_name);

// True when the path holds a control character (0-31, 127): such a path
// never goes into a file read line by line (a line break would add a line).
bool HasControlCharacters(std::string_view path);

// True when name can be used as one path component as it stands: not empty,
// not "." or "..", no "/" or "\\", no control characters (0-31, 127), no NUL.
bool IsSafeFileName(std::string_view name);

// The stricter check of a name the author types (a title, a playlist or
// template name): true for the empty name, a name holding any of
// " + / \ [ ] : ; | = ? * < >, a name made only of dots ("." and ".." name
// folders, not files) and a name holding a NUL. Other characters (comma, full
// stop, blanks) are allowed.
bool IsInvalidFileName(std::string_view name);

// Cleans a name into one path component: "/", "\\", ":" and control
// characters become "_"; leading blanks and trailing blanks and dots are
// removed. Returns "" when nothing usable is left (empty, or only dots, which
// would mean "." or ".."): callers must treat "" as rejected.
std::string SafeFileName(std::string_view name);

// Joins a relative path that came from data (zip entry, tag, Windows-style
// "a\\b\\c.png") under base. Both "/" and "\\" separate components; empty and
// "." components are dropped. Rejects (nullopt) absolute paths, drive prefixes
// ("C:"), ".." components, and components with control characters.
std::optional<fs::path> SafeJoin(const fs::path& base, std::string_view relative);

// ---- Case-insensitive lookup -------------------------------------------------

// The entry of folder dir named name, matching exactly first, else the first
// entry (in sorted order) whose name equals it with ASCII case folding.
std::optional<fs::path> FindCaseInsensitive(const fs::path& dir, std::string_view name);

// Resolves a relative path ("/" or "\\" separated) under base one component at
// a time with FindCaseInsensitive. nullopt when a component is missing or the
// relative path is unsafe (see SafeJoin).
std::optional<fs::path> ResolveCaseInsensitive(const fs::path& base, std::string_view relative);

// ---- Temporary files and folders -----------------------------------------------

// The per-run temporary folder ($TMPDIR or /tmp, "tessaly-XXXXXX", mode 0700),
// made at the first call and removed with its contents when the process that
// made it exits normally. Throws std::filesystem::filesystem_error when it
// cannot be made.
const fs::path& RunTempDir();

// A new empty file (mkstemp, mode 0600) under dir (default RunTempDir()),
// named prefix + 6 random characters + suffix. Throws on failure.
fs::path MakeTempFile(std::string_view prefix = "tmp", std::string_view suffix = "",
                      const fs::path& dir = {});
// A new empty folder (mkdtemp, mode 0700) under dir (default RunTempDir()).
fs::path MakeTempDir(std::string_view prefix = "tmp", const fs::path& dir = {});

// Makes folder and the folders above it that are missing, each with mode
// 0700 from the moment it exists (mkdir with that mode): a folder for what is
// the user's own (stored passwords, settings, private pages). An existing
// folder is left as it is. True when folder is a folder afterwards.
bool MakePrivateFolder(const fs::path& folder);

// A temporary folder removed with its contents when the object goes away.
// The constructor throws std::filesystem::filesystem_error when the folder
// cannot be made.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "tmp", const fs::path& parent = {});
  ~TempDir();
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  // Keeps the folder: the destructor will not remove it.
  fs::path Release();

 private:
  fs::path path_;
};

// ---- Whole files ---------------------------------------------------------------

// Writes data to a temporary file in the target's folder, fsyncs it, renames it
// over path and fsyncs the folder. The old file stays untouched on any failure.
// A symbolic link at path is replaced by the new file, not followed.
// mode: the new file's permission bits; by default those of the file being
// replaced, else 0666 minus the umask. On failure the status says which step
// failed, on which file, and the system's reason.
Status WriteFileAtomic(const fs::path& path, std::string_view data,
                       std::optional<mode_t> mode = std::nullopt);

// As WriteFileAtomic, without waiting for the disk (no fsync): for files that
// need not survive a crash (the run's scratch pictures, read back at once; a
// publish's staged output, which the run replaces or removes as a whole).
// Readers still see the old file or the whole new one.
Status WriteScratchFileAtomic(const fs::path& path, std::string_view data);

// Whether a whole-file writer waits for the disk (WriteFileAtomic) or not
// (WriteScratchFileAtomic).
enum class Sync { kDurable, kScratch };

// The streaming form of WriteFileAtomic, for a file written piece by piece or
// by an outside program: a hidden temporary file beside the target
// (".NAME.XXXXXX"), written through Write or by name (AsidePath), then
// Finish (permission bits, fsync when kDurable, closed) and Commit (renamed
// over the target, the folder synced). Until Commit the target is untouched;
// a writer dropped before it removes its temporary file. Reasons name the
// target, the step and the system's reason.
class AtomicFileWriter {
 public:
  static Result<AtomicFileWriter> Make(const fs::path& target, Sync sync = Sync::kDurable,
                                       std::optional<mode_t> mode = std::nullopt);
  AtomicFileWriter(AtomicFileWriter&& other) noexcept;
  AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
  ~AtomicFileWriter();

  const fs::path& AsidePath() const { return aside_; }
  const fs::path& Target() const { return target_; }
  Status Write(const void* data, std::size_t size);
  // The bits of the file it replaces (else mode, else 0666 minus the umask),
  // the data on the disk when durable, the file closed.
  Status Finish();
  // Puts the file in the target's place.
  Status Commit();

 private:
  AtomicFileWriter(int fd, fs::path aside, fs::path target, Sync sync,
                   std::optional<mode_t> mode);
  int fd_ = -1;
  fs::path aside_;
  fs::path target_;
  Sync sync_;
  std::optional<mode_t> mode_;
};

// Copies the regular file from to to (replaced when it is there), sharing the
// file's blocks where the file system can (a reflink), else copying in the
// kernel (copy_file_range), else through a buffer; to gets from's permission
// bits. Nothing waits for the disk. The status names the file and the step.
Status CopyFileShared(const fs::path& from, const fs::path& to);
// Copies the folder from into the folder to (made when missing, as are its
// folders), every file with CopyFileShared; links are followed, as the files
// they name are copied. skip (when given) leaves out the files whose path
// relative to from it answers true for. Stops at the first failure.
Status CopyTreeShared(const fs::path& from, const fs::path& to,
                      const std::function<bool(const fs::path&)>& skip = {});

// Appends data to the end of the file, creating it (0666 minus the umask)
// when missing. For logs that grow line by line; false on failure.
bool AppendFileBytes(const fs::path& path, std::string_view data);

// The whole file as bytes; nullopt when it cannot be opened or read (or is not
// a regular file).
std::optional<std::string> ReadFileBytes(const fs::path& path);
// The same, reading at most max_bytes: nullopt too for a file that holds more
// (whatever size it reports: /proc files say 0 and never end).
std::optional<std::string> ReadFileBytes(const fs::path& path, std::uint64_t max_bytes);

// ---- Program and data folders ------------------------------------------------------

// Folder of the running program (from /proc/self/exe).
fs::path ProgramDir();
// The first executable regular file of that name in the folders of $PATH
// (absolute entries only: a relative one would depend on the current
// folder); nullopt when there is none.
std::optional<fs::path> FindProgramOnPath(std::string_view name);
// A program as a setting names it: a name with a "/" is its file (which must
// be an executable regular file), a bare name is looked up with
// FindProgramOnPath; nullopt for a blank name or no such program.
std::optional<fs::path> ResolveProgram(std::string_view program);
// File name of the running program without its extension.
std::string ProgramName();

// The "add-in folder": $PLX_DATA_DIR when set and not empty, else
// <program dir>/../share/tessaly-plexivo when it exists, else the source tree's
// share/tessaly-plexivo. Evaluated at every call (tests change the variable).
fs::path DataDir();

// The user's state folder for this system: $XDG_STATE_HOME/tessaly-plexivo,
// else ~/.local/state/tessaly-plexivo (not created here). For files such as
// logs when the data folder is not writable.
fs::path StateDir();

// Converts a Windows-style relative path from data ("a\\b.txt") to "/"
// separators; nothing else is changed.
std::string ToPosixSeparators(std::string_view path);

}  // namespace plx
