/*
 * Lists zip archives and extracts or tests their entries through libzip. A listing copies each
 * file entry with its archive index and stored name; extraction reopens the archive and checks
 * picked entries against those two before using them. One Run object lives for one extraction and
 * carries the overwrite and password answers, the remaining byte budget and the files and folders
 * made. Each entry passes a cancel question and path checks, then is read to its end for a test or
 * copied to a temporary file that is renamed into place. Passing a size bound stops the run and
 * removes the new files and folders.
 */
#include "engine/support/classes/unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>

#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/settings/settings.h"

namespace tsy {
namespace fs = std::filesystem;
namespace rc = unzip_result;

namespace {

constexpr std::size_t kPasswordBytes = 254;
constexpr int kPasswordTries = 3;

// zip_discard closes the archive without writing anything back, which suits the read-only opens
// used here.
struct ZipDiscard {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// Every "/" after the first character becomes "\"; the folder ends where the
// last replaced one stood.
struct SplitName {
  std::string shown;   // the whole name with the separators replaced
  std::string folder;  // before the last replaced separator
  std::string name;    // after it
};

// "a/b/c.txt" gives shown "a\b\c.txt", folder "a\b" and name "c.txt". "docs/" gives folder "docs"
// and an empty name, which is how List knows a folder entry. The loop starts at 1, so the slash of
// "/x" stays and is part of the name.
SplitName ApplySeparatorRule(std::string_view raw) {
  SplitName out;
  out.shown.assign(raw);
  std::size_t last = std::string::npos;
  for (std::size_t i = 1; i < out.shown.size(); ++i) {
    if (out.shown[i] == '/') {
      out.shown[i] = '\\';
      last = i;
    }
  }
  if (last == std::string::npos) {
    out.name = out.shown;
  } else {
    out.folder = out.shown.substr(0, last);
    out.name = out.shown.substr(last + 1);
  }
  return out;
}

// The time is converted to the machine's local zone. tm counts years from 1900 and months from 0,
// hence the additions. A time that cannot be converted gives the default date.
plx::LocalDateTime DateOf(time_t mtime) {
  plx::LocalDateTime d;
  std::tm tm{};
  if (localtime_r(&mtime, &tm) == nullptr) return d;
  d.year = tm.tm_year + 1900;
  d.month = tm.tm_mon + 1;
  d.day = tm.tm_mday;
  d.hour = tm.tm_hour;
  d.minute = tm.tm_min;
  d.weekday = tm.tm_wday;
  return d;
}

const char* MethodName(zip_uint16_t method) {
  switch (method) {
    case ZIP_CM_STORE: return "Stored";
    case ZIP_CM_DEFLATE: return "Deflated";
    case ZIP_CM_DEFLATE64: return "Deflate64";
    case ZIP_CM_BZIP2: return "BZip2";
    case ZIP_CM_LZMA: return "LZMA";
    case ZIP_CM_XZ: return "XZ";
    default: return "Unknown";
  }
}

// Sizes above the signed 32-bit range are held at its maximum: 3,000,000,000 is listed as
// 2147483647 instead of turning negative.
std::int32_t Clamp32(zip_uint64_t v) {
  return static_cast<std::int32_t>(std::min<zip_uint64_t>(v, 0x7FFFFFFF));
}

// Unix archivers keep the file mode in the upper 16 bits of the attributes: 0xA1FF0000 shifted is
// 0xA1FF, whose type bits 0xA000 mean a symbolic link. Attributes from other systems are not read
// this way, and an entry whose attributes cannot be read counts as no link.
bool IsSymlinkEntry(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
  return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

std::vector<UnzipEntry> List(zip_t* za) {
  std::vector<UnzipEntry> out;
  zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    // Skipped entries make a position in the result differ from the archive's own index, so the
    // index is kept in each UnzipEntry.
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    SplitName split = ApplySeparatorRule(st.name);
    if (split.name.empty()) continue;  // a folder entry
    UnzipEntry e;
    e.name = split.name;
    e.folder = split.folder;
    e.size = Clamp32(st.size);
    // Packed size as a whole percentage of the full size, rounded down: 250 packed bytes of 1000
    // give 25. The zero test avoids dividing by the size of an empty file.
    e.factor = st.size == 0 ? 0 : static_cast<std::int32_t>(std::min<zip_uint64_t>(st.comp_size * 100 / st.size, 0x7FFFFFFF));
    e.method = MethodName(st.comp_method);
    e.date = DateOf(st.mtime);
    // The cast keeps the 32 bits, so a CRC of 0x80000000 or more shows as a negative number.
    e.crc = static_cast<std::int32_t>(st.crc);
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    e.stored_name = st.name;
    e.index = static_cast<std::uint64_t>(i);
    out.push_back(std::move(e));
  }
  return out;
}

plx::ClassRegistrar registrar{cUnzip::kProgId, cUnzip::kClsid, [] { return std::make_shared<cUnzip>(); }};

// The most bytes one run may write: the setting, else the default.
std::uint64_t MaxOutputBytes() {
  std::string text = plx::DefaultSettings().GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                                       cUnzip::kMaxBytesSetting);
  std::string_view t = plx::Trim(text);
  std::uint64_t value = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole trimmed text must be a number above zero. "100 MB" stops at the space and so falls
  // back to the default, as do an empty setting, one too large for 64 bits, and 0.
  if (ec != std::errc() || ptr != t.data() + t.size() || value == 0) return cUnzip::kDefaultMaxBytes;
  return value;
}

// Which bound stopped an entry.
enum class Overrun { kNone, kTotal, kRatio };

// code says what went wrong; overrun is set only when a bound stopped the copy, and that is what
// makes Bounded end the run rather than go on to the next entry.
struct CopyResult {
  std::int32_t code = rc::kOk;
  Overrun overrun = Overrun::kNone;
};

// Reads an entry through to its end (which checks its CRC) and writes its
// bytes to fd, or nowhere when fd is -1. budget is what the run may still
// write; the copy stops before a byte that would pass it, or that would make
// the entry grow past kMaxRatio times its packed size.
CopyResult CopyEntry(zip_file_t* file, int fd, std::uint64_t packed, std::uint64_t& budget) {
  std::array<char, 65536> buf;
  std::uint64_t entry_bytes = 0;
  zip_int64_t n;
  while ((n = zip_fread(file, buf.data(), buf.size())) > 0) {
    auto got = static_cast<std::uint64_t>(n);
    // Tested before the subtraction below, since budget is unsigned and would wrap to a huge
    // allowance. The block that would pass it is not written even in part.
    if (got > budget) return {rc::kTooLarge, Overrun::kTotal};
    entry_bytes += got;
    // The ratio is tested only once the entry has passed kRatioFreeBytes, so small, highly packed
    // files are let through. The division keeps the product on the next line from overflowing.
    bool ratio_checked = entry_bytes > cUnzip::kRatioFreeBytes && packed <= UINT64_MAX / cUnzip::kMaxRatio;
    if (ratio_checked && entry_bytes > packed * cUnzip::kMaxRatio) return {rc::kTooLarge, Overrun::kRatio};
    budget -= got;
    // write may take fewer bytes than asked, so the loop continues from done. With fd -1 nothing
    // is written, yet the budget above is still spent, so a test run is bounded as an extraction
    // is.
    for (zip_int64_t done = 0; fd >= 0 && done < n;) {
      ssize_t w = write(fd, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return {errno == ENOSPC ? rc::kDiskFull : rc::kError};
      }
      done += w;
    }
  }
  // A negative count is a read failure, while 0 is the normal end of the entry.
  if (n < 0) return {rc::kError};  // bad data, wrong CRC or password
  return {};
}

// Copies an entry into a new file beside target and renames it over target
// (replacing a link rather than writing through it).
CopyResult WriteEntry(zip_file_t* file, const fs::path& target, const zip_stat_t& st, std::uint64_t& budget) {
  // The temporary file sits in the target's own folder because rename works only within one file
  // system. Until the rename, an existing target keeps its old content.
  std::string templ = (target.parent_path() / ".tsyunzip-XXXXXX").string();
  int fd = mkstemp(templ.data());
  if (fd < 0) return {errno == ENOSPC ? rc::kDiskFull : rc::kError};
  bool keep = false;
  // Runs on every return: an unfinished copy leaves no temporary file behind. fd is set to -1
  // after the close below so that it is not closed twice.
  auto cleanup = plx::ScopeExit([&] {
    if (fd >= 0) close(fd);
    if (!keep) unlink(templ.c_str());
  });
  CopyResult copied = CopyEntry(file, fd, st.comp_size, budget);
  if (copied.code != rc::kOk) return copied;
  // mkstemp creates the file readable by its owner only; this gives it ordinary permissions.
  fchmod(fd, 0644);
  // Set after the last write, which would otherwise replace the entry's date with the present
  // time. ExtractOnlyNewer compares against this date on a later run.
  timespec times[2] = {{st.mtime, 0}, {st.mtime, 0}};
  futimens(fd, times);
  // Some write errors are reported only by close, so its result decides whether the file may
  // replace the target.
  int closed = close(fd);
  fd = -1;
  if (closed != 0 || rename(templ.c_str(), target.c_str()) != 0) return {rc::kError};
  keep = true;
  return {};
}

// True when no folder between root (excluded) and target's folder is a
// symbolic link, so that writing target stays inside root.
bool NoLinkOnTheWay(const fs::path& root, const fs::path& target) {
  fs::path at = root;
  fs::path rel = target.parent_path().lexically_relative(root);
  for (const fs::path& part : rel) {
    // The relative path is "." when the target lies directly in root.
    if (part == ".") continue;
    at /= part;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st)) return false;
    if (!fs::exists(st)) return true;  // the rest is made by us
  }
  return true;
}

// encryption_method holds a value only when its valid bit is set, so the bit is tested first.
bool IsEncrypted(const zip_stat_t& st) {
  return (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
}

// One extraction run: the archive, the answers given so far, what it has
// written and the result.
class Run {
 public:
  Run(cUnzip& owner, zip_t* za, plx::EventSource<cUnzipEvents>& events)
      : owner_(owner), za_(za), events_(events), max_bytes_(MaxOutputBytes()), budget_(max_bytes_) {}

  std::int32_t result = rc::kOk;
  bool refused = false;  // a bound was passed

  // The numerically highest code wins, so a later, lower one cannot hide it.
  void Raise(std::int32_t code) { result = std::max(result, code); }

  // A message of the run; problems are shown unless messages are off.
  void Message(const std::string& text, bool problem = false) {
    EUZMsgLevel level = owner_.MessageLevel();
    if (level == euzNoMessages || (level == euzPartialMessages && !problem)) return;
    // The separator rule covers the whole message, so a path such as "/tmp/x" at its end is shown
    // as "\tmp\x".
    std::string shown = ApplySeparatorRule(text).shown;
    events_.Raise([&](cUnzipEvents& l) { l.Progress(1, shown); });
  }

  // The entries to extract: the picked ones that are still what the listing
  // saw (each once, in the order picked), or every entry.
  std::vector<zip_uint64_t> Choose(const std::vector<UnzipEntry>& picked) {
    std::vector<zip_uint64_t> indices;
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // number.
    auto count = static_cast<zip_uint64_t>(std::max<zip_int64_t>(zip_get_num_entries(za_, 0), 0));
    if (picked.empty()) {
      for (zip_uint64_t i = 0; i < count; ++i) indices.push_back(i);
      return indices;
    }
    std::set<zip_uint64_t> seen;
    for (const UnzipEntry& e : picked) {
      // The archive may have been replaced since the listing. The index must still exist and carry
      // the same raw stored name; otherwise the entry is dropped with kNoMatch and the others go
      // on.
      const char* name = e.index < count ? zip_get_name(za_, e.index, 0) : nullptr;
      if (name == nullptr || e.stored_name != name) {
        Message("caution: entry changed since it was listed:  " + e.stored_name, true);
        Raise(rc::kNoMatch);
      } else if (seen.insert(e.index).second) {
        indices.push_back(e.index);
      }
    }
    return indices;
  }

  // False (with a message) when the sizes the chosen entries list already
  // pass the bound; they may lie, so the bytes written are counted as well.
  bool ListedSizesFit(const std::vector<zip_uint64_t>& indices) {
    std::uint64_t listed = 0;
    for (zip_uint64_t index : indices) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) continue;
      // The sum stops at the 64-bit maximum. If it wrapped, enormous listed sizes could add up to
      // a small number and pass the test below.
      listed = st.size > UINT64_MAX - listed ? UINT64_MAX : listed + st.size;
    }
    if (listed <= budget_) return true;
    RefuseTotal();
    return false;
  }

  // Makes the extraction folder when it is missing. False when it cannot.
  bool MakeRoot(const fs::path& root) {
    // MakeFolders reports no errors, so the directory test that follows decides. It follows links,
    // so root itself may be a link to a folder.
    MakeFolders(root);
    if (fs::is_directory(root)) return true;
    Message("error: cannot create extraction folder " + root.string(), true);
    Raise(rc::kError);
    return false;
  }

  // Extracts (or tests) one entry into root. False when the run must stop.
  bool Entry(const fs::path& root, zip_uint64_t index) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za_, index, 0, &st) != 0) {
      Raise(rc::kError);
      return true;
    }
    std::string raw = st.name;
    std::string shown = ApplySeparatorRule(raw).shown;
    // Asked before each entry. Stopping here leaves refused unset, so files already extracted
    // stay.
    if (Cancelled(shown)) {
      Raise(rc::kCancelled);
      return false;
    }
    bool folder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    std::string rel = raw;
    if (!owner_.UseFolderNames()) {
      std::size_t cut = rel.find_last_of("/\\");
      // Without folder names "a/b/c.txt" becomes "c.txt", and a folder entry becomes empty because
      // there is nothing to make for it.
      rel = folder ? std::string() : cut == std::string::npos ? rel : rel.substr(cut + 1);
    }
    // Done before the join, so the path that is checked is the same one that is written.
    if (owner_.SpaceToUnderScore()) std::replace(rel.begin(), rel.end(), ' ', '_');
    std::optional<fs::path> target = plx::SafeJoin(root, rel);
    // The missing target is tested first because the later tests dereference it. The last test
    // refuses a file whose name leads to root itself. A refused entry is skipped with kWarning and
    // the run goes on.
    if (!target || IsSymlinkEntry(za_, index) || !NoLinkOnTheWay(root, *target) || (!folder && *target == root)) {
      if (folder && !owner_.UseFolderNames()) return true;  // folders are not made without folder names
      Message("refused: " + shown + " (absolute path, \"..\" or symbolic link)", true);
      Raise(rc::kWarning);
      return true;
    }
    if (folder) {
      if (!owner_.TestZip()) MakeFolders(*target);
      return true;
    }
    return owner_.TestZip() ? TestFile(index, st, shown) : WriteFile(index, st, shown, *target);
  }

  // Removes the files and folders this run made (newest first); folders
  // only when they are empty.
  void RemoveWhatWasMade() {
    std::error_code ec;
    // Files go first and folders from the newest back, so a folder is empty by the time its turn
    // comes. A folder that still holds something else makes remove fail, which ec takes without
    // throwing.
    for (auto it = made_files_.rbegin(); it != made_files_.rend(); ++it) fs::remove(*it, ec);
    for (auto it = made_folders_.rbegin(); it != made_folders_.rend(); ++it) fs::remove(*it, ec);
  }

 private:
  bool Cancelled(const std::string& shown) {
    // Stays false when no listener answers, so the run goes on.
    bool cancel = false;
    events_.Raise([&](cUnzipEvents& l) { l.Cancel(shown, cancel); });
    return cancel;
  }

  // Whether an existing target may be replaced.
  bool MayOverwrite(const std::string& shown) {
    if (owner_.OverwriteExisting() || overwrite_all_) return true;
    // With prompting off, or after an answer of none, existing files are kept.
    if (overwrite_none_ || !owner_.PromptToOverwrite()) return false;
    EUZOverWriteResponse response = euzDoNotOverwrite;
    events_.Raise([&](cUnzipEvents& l) { l.OverwritePrompt(shown, response); });
    switch (response) {
      case euzOverwriteThisFile: return true;
      // The all and none answers are remembered in the Run, so the listener is not asked again
      // during this extraction.
      case euzOverwriteAllFiles: overwrite_all_ = true; return true;
      case euzOverwriteNone: overwrite_none_ = true; return false;
      default: return false;
    }
  }

  // Opens an entry for reading, asking for its password when it has one.
  ZipFilePtr Open(zip_uint64_t index, bool encrypted) {
    if (!encrypted) return ZipFilePtr(zip_fopen_index(za_, index, 0));
    // The password that last opened an entry is tried first, so an archive with a single password
    // asks only once.
    if (password_) {
      if (zip_file_t* f = zip_fopen_index_encrypted(za_, index, 0, password_->c_str())) return ZipFilePtr(f);
    }
    // Each entry gets up to kPasswordTries questions. An empty or cancelled answer ends the asking
    // for the rest of the run; later entries can then be opened only with a remembered password.
    for (int attempt = 0; attempt < kPasswordTries && !password_cancelled_; ++attempt) {
      std::string answer;
      bool cancel = false;
      events_.Raise([&](cUnzipEvents& l) { l.PasswordRequest(answer, cancel); });
      // The limit counts bytes after the conversion to ANSI, not characters of the answer.
      std::string password = plx::ToAnsi(plx::Trim(answer)).substr(0, kPasswordBytes);
      if (password.empty() || cancel) {
        password_cancelled_ = true;
        break;
      }
      if (zip_file_t* f = zip_fopen_index_encrypted(za_, index, 0, password.c_str())) {
        password_ = password;
        return ZipFilePtr(f);
      }
    }
    return nullptr;
  }

  // Makes dir and its missing parents, remembering the ones it made.
  void MakeFolders(const fs::path& dir) {
    std::vector<fs::path> missing;
    std::error_code ec;
    // Walks up to the nearest path that exists; symlink_status makes even a dangling link count as
    // existing. The break below ends the walk at the file system root, which is its own parent.
    for (fs::path at = dir; !at.empty() && !fs::exists(fs::symlink_status(at, ec)); at = at.parent_path()) {
      missing.push_back(at);
      if (at == at.parent_path()) break;
    }
    fs::create_directories(dir, ec);
    // Parents are recorded before children: for "/out/a/b" with only "/out" present, "a" and then
    // "b". RemoveWhatWasMade goes backwards and so removes "b" first. Only folders that really
    // came into being are recorded.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
      if (fs::is_directory(fs::symlink_status(*it, ec))) made_folders_.push_back(*it);
  }

  void RefuseTotal() {
    Message("refused: the archive writes more than " + std::to_string(max_bytes_) +
                " bytes (setting " + std::string(cUnzip::kMaxBytesSetting) + ")",
            true);
    Raise(rc::kTooLarge);
    // Makes Extract undo the run. When ListedSizesFit gets here nothing has been made yet, and
    // Extract returns at once.
    refused = true;
  }

  // Handles a copy that stopped at a bound. False when the run must stop.
  bool Bounded(const CopyResult& copied, const std::string& shown) {
    // True means only that no bound was passed; the copy may still have failed, and the callers
    // check its code themselves.
    if (copied.overrun == Overrun::kNone) return true;
    if (copied.overrun == Overrun::kTotal) {
      RefuseTotal();
    } else {
      Message("refused: " + shown + " expands more than " + std::to_string(cUnzip::kMaxRatio) +
                  " times its packed size",
              true);
      Raise(rc::kTooLarge);
      refused = true;
    }
    return false;
  }

  bool TestFile(zip_uint64_t index, const zip_stat_t& st, const std::string& shown) {
    bool encrypted = IsEncrypted(st);
    ZipFilePtr f = Open(index, encrypted);
    // With fd -1 the entry is unpacked and its CRC checked without touching the disk.
    CopyResult copied = f ? CopyEntry(f.get(), -1, st.comp_size, budget_) : CopyResult{rc::kError};
    bool ok = copied.code == rc::kOk;
    if (!Bounded(copied, shown)) return false;
    Message(std::string("    testing: ") + shown + (ok ? "   OK" : "   bad"), !ok);
    // kBadPassword is meant for an encrypted entry that could not be opened. One that opened but
    // failed while being read gives kError.
    if (!ok) Raise(f || !encrypted ? rc::kError : rc::kBadPassword);
    return true;
  }

  bool WriteFile(zip_uint64_t index, const zip_stat_t& st, const std::string& shown, const fs::path& target) {
    std::error_code ec;
    // Looks at a link itself, not where it leads, so a link in the target's place counts as
    // existing and is replaced only if overwriting is allowed.
    fs::file_status existing = fs::symlink_status(target, ec);
    bool exists = fs::exists(existing);
    if (exists) {
      if (fs::is_directory(existing)) {
        Message("error: a folder is in the way of " + shown, true);
        Raise(rc::kError);
        return true;
      }
      if (owner_.ExtractOnlyNewer()) {
        struct stat have {};
        // A file on disk with the same or a later time is kept without a message. An older one
        // still has to pass MayOverwrite.
        if (lstat(target.c_str(), &have) == 0 && have.st_mtime >= st.mtime) return true;
      }
      // Decided before Open, so no password is asked for a file that will be skipped.
      if (!MayOverwrite(shown)) {
        Message("skipping: " + shown);
        return true;
      }
    }
    bool encrypted = IsEncrypted(st);
    ZipFilePtr f = Open(index, encrypted);
    if (!f) {
      Message("skipping: " + shown + (encrypted ? " (no password)" : " (cannot read)"), true);
      Raise(encrypted ? rc::kBadPassword : rc::kError);
      return true;
    }
    // Made only after the entry has opened, so an entry without a usable password leaves no empty
    // folders.
    MakeFolders(target.parent_path());
    CopyResult copied = WriteEntry(f.get(), target, st, budget_);
    if (!Bounded(copied, shown)) return false;
    if (copied.code != rc::kOk) {
      Message("error: cannot write " + shown, true);
      Raise(copied.code);
      return true;
    }
    // A file that replaced an existing one is not recorded, so undoing a run does not delete it;
    // its earlier content is not brought back.
    if (!exists) made_files_.push_back(target);
    Message((st.comp_method == ZIP_CM_STORE ? " extracting: " : "  inflating: ") + shown);
    return true;
  }

  cUnzip& owner_;
  // Borrowed: the ZipPtr in Extract owns the archive and outlives the Run.
  zip_t* za_;
  plx::EventSource<cUnzipEvents>& events_;
  bool overwrite_all_ = false, overwrite_none_ = false, password_cancelled_ = false;
  std::optional<std::string> password_;
  // Must stay declared before budget_, which is initialised from it; members are set up in the
  // order of declaration.
  const std::uint64_t max_bytes_;  // bytes the run may write
  std::uint64_t budget_;           // what is left of them
  std::vector<fs::path> made_files_, made_folders_;
};

}  // namespace

std::optional<std::vector<UnzipEntry>> ListZipBytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 tells libzip not to free the buffer, which stays the caller's. List copies what it
  // needs, so nothing refers to bytes after the return.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (!src) return std::nullopt;
  zip_error_init(&error);
  ZipPtr za(zip_open_from_source(src, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!za) {
    // A failed open leaves the source with the caller, to be freed here. After a successful open
    // the archive owns it, and freeing it as well would be a double release.
    zip_source_free(src);
    return std::nullopt;
  }
  return List(za.get());
}

// ---- cUnzip -----------------------------------------------------------------

const UnzipEntry* cUnzip::At(std::int32_t index) const {
  // Callers count from 1, so 1 is entries_[0]. The accessors below turn the null for an index out
  // of range into an empty or zero value.
  if (index < 1 || index > FileCount()) return nullptr;
  return &entries_[static_cast<std::size_t>(index - 1)];
}

std::string cUnzip::FileName(std::int32_t i) const { return At(i) ? At(i)->name : std::string(); }
std::string cUnzip::FileDirectory(std::int32_t i) const { return At(i) ? At(i)->folder : std::string(); }
std::int32_t cUnzip::FileSize(std::int32_t i) const { return At(i) ? At(i)->size : 0; }
std::int32_t cUnzip::FileCompressionRatio(std::int32_t i) const { return At(i) ? At(i)->factor : 0; }
plx::LocalDateTime cUnzip::FileDate(std::int32_t i) const { return At(i) ? At(i)->date : plx::LocalDateTime{}; }
std::int32_t cUnzip::FileCRC(std::int32_t i) const { return At(i) ? At(i)->crc : 0; }
std::string cUnzip::FileCompressionMethod(std::int32_t i) const { return At(i) ? At(i)->method : std::string(); }
bool cUnzip::FileEncrypted(std::int32_t i) const { return At(i) && At(i)->encrypted; }
bool cUnzip::FileSelected(std::int32_t i) const { return At(i) && At(i)->selected; }

void cUnzip::FileSelected(std::int32_t i, bool value) {
  if (At(i)) entries_[static_cast<std::size_t>(i - 1)].selected = value;
}

std::int32_t cUnzip::FilePackedSize(std::int32_t i) const {
  const UnzipEntry* e = At(i);
  if (!e) return 0;
  // Estimated from the rounded percentage, not the stored packed size: 333 of 1001 bytes is listed
  // as 33, which gives 330 here. The product is taken in 64 bits because size times factor can
  // pass 32.
  std::int64_t packed = static_cast<std::int64_t>(e->size) * e->factor / 100;
  return static_cast<std::int32_t>(std::min<std::int64_t>(packed, 0x7FFFFFFF));
}

void cUnzip::ZipFile(std::string path) {
  zip_file_ = std::move(path);
  // The listing belongs to the earlier path. Until Directory runs again there are no entries to
  // select, and Unzip takes the whole archive.
  entries_.clear();
}

std::int32_t cUnzip::Directory() {
  try {
    if (zip_file_.empty()) return rc::kNoZip;
    int error = 0;
    ZipPtr za(zip_open(zip_file_.c_str(), ZIP_RDONLY, &error));
    if (!za) return rc::kNoZip;
    std::vector<UnzipEntry> listed = List(za.get());
    // New entries go after those already there; setting ZipFile is what empties the list.
    entries_.insert(entries_.end(), listed.begin(), listed.end());
    return rc::kOk;
  } catch (...) {
    return rc::kError;
  }
}

bool cUnzip::Unzip() {
  if (zip_file_.empty()) return false;
  try {
    std::vector<UnzipEntry> picked;
    for (const UnzipEntry& e : entries_)
      if (e.selected) picked.push_back(e);
    // An existing listing with nothing selected means no work and counts as success, whereas no
    // listing at all means every entry.
    if (!entries_.empty() && picked.empty()) {
      last_result_ = rc::kOk;  // nothing asked for
      return true;
    }
    // An empty list tells Choose to take every entry, including the folder entries List leaves
    // out, so empty folders are made too. With two of three selected, just those two are passed
    // on.
    if (picked.size() == entries_.size()) picked.clear();  // the whole archive
    last_result_ = Extract(picked);
  } catch (...) {
    last_result_ = rc::kError;
  }
  // Any other code, even a warning about one refused entry, makes the answer false; last_result_
  // tells which it was.
  return last_result_ == rc::kOk;
}

std::int32_t cUnzip::Extract(const std::vector<UnzipEntry>& picked) {
  int error = 0;
  ZipPtr za(zip_open(zip_file_.c_str(), ZIP_RDONLY, &error));
  if (!za) return rc::kNoZip;
  Run run(*this, za.get(), events_);
  std::vector<zip_uint64_t> indices = run.Choose(picked);
  // Comes before MakeRoot, so an archive whose listed sizes are too large leaves nothing on disk.
  if (!run.ListedSizesFit(indices)) return run.result;

  std::error_code ec;
  // Without an extraction folder the current directory is used.
  fs::path root = unzip_folder_.empty() ? fs::current_path(ec) : fs::path(unzip_folder_);
  if (!test_zip_ && !run.MakeRoot(root)) return run.result;
  for (zip_uint64_t index : indices)
    if (!run.Entry(root, index)) break;
  // Only a passed bound undoes the run; after a cancel or an ordinary error the finished files
  // remain.
  if (run.refused) run.RemoveWhatWasMade();
  return run.result;
}

void cUnzip::GetVersion(std::int32_t& lMajor, std::int32_t& lMinor, std::int32_t& lRevision,
                        plx::LocalDateTime& dDate, std::string& sExtraInfo) const {
  (void)dDate;
  int major = 0, minor = 0, revision = 0;
  // Parts that cannot be read from the version text stay 0. dDate is left as the caller passed it.
  std::sscanf(zip_libzip_version(), "%d.%d.%d", &major, &minor, &revision);
  lMajor = major;
  lMinor = minor;
  lRevision = revision;
  sExtraInfo = "libzip";
}

}  // namespace tsy
