#include "engine/support/classes/unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace tsy {
namespace fs = std::filesystem;
namespace rc = unzip_result;

namespace {

constexpr std::size_t kPasswordBytes = 254;
constexpr int kPasswordTries = 3;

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

std::int32_t Clamp32(zip_uint64_t v) {
  return static_cast<std::int32_t>(std::min<zip_uint64_t>(v, 0x7FFFFFFF));
}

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
    if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
    SplitName split = ApplySeparatorRule(st.name);
    if (split.name.empty()) continue;  // a folder entry
    UnzipEntry e;
    e.name = split.name;
    e.folder = split.folder;
    e.size = Clamp32(st.size);
    e.factor = st.size == 0 ? 0 : static_cast<std::int32_t>(std::min<zip_uint64_t>(st.comp_size * 100 / st.size, 0x7FFFFFFF));
    e.method = MethodName(st.comp_method);
    e.date = DateOf(st.mtime);
    e.crc = static_cast<std::int32_t>(st.crc);
    e.encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
    e.stored_name = st.name;
    out.push_back(std::move(e));
  }
  return out;
}

plx::ClassRegistrar registrar{cUnzip::kProgId, cUnzip::kClsid, [] { return std::make_shared<cUnzip>(); }};

// One extraction run: the archive, the answers given so far and the result.
class Run {
 public:
  Run(cUnzip& owner, zip_t* za, plx::EventSource<cUnzipEvents>& events)
      : owner_(owner), za_(za), events_(events) {}

  std::int32_t result = rc::kOk;

  void Raise(std::int32_t code) { result = std::max(result, code); }

  // A message of the run; problems are shown unless messages are off.
  void Message(const std::string& text, bool problem = false) {
    EUZMsgLevel level = owner_.MessageLevel();
    if (level == euzNoMessages || (level == euzPartialMessages && !problem)) return;
    std::string shown = ApplySeparatorRule(text).shown;
    events_.Raise([&](cUnzipEvents& l) { l.Progress(1, shown); });
  }

  bool Cancelled(const std::string& shown) {
    bool cancel = false;
    events_.Raise([&](cUnzipEvents& l) { l.Cancel(shown, cancel); });
    return cancel;
  }

  // Whether an existing target may be replaced.
  bool MayOverwrite(const std::string& shown) {
    if (owner_.OverwriteExisting() || overwrite_all_) return true;
    if (overwrite_none_ || !owner_.PromptToOverwrite()) return false;
    EUZOverWriteResponse response = euzDoNotOverwrite;
    events_.Raise([&](cUnzipEvents& l) { l.OverwritePrompt(shown, response); });
    switch (response) {
      case euzOverwriteThisFile: return true;
      case euzOverwriteAllFiles: overwrite_all_ = true; return true;
      case euzOverwriteNone: overwrite_none_ = true; return false;
      default: return false;
    }
  }

  // Opens an entry for reading, asking for its password when it has one.
  ZipFilePtr Open(zip_uint64_t index, bool encrypted) {
    if (!encrypted) return ZipFilePtr(zip_fopen_index(za_, index, 0));
    if (password_) {
      if (zip_file_t* f = zip_fopen_index_encrypted(za_, index, 0, password_->c_str())) return ZipFilePtr(f);
    }
    for (int attempt = 0; attempt < kPasswordTries && !password_cancelled_; ++attempt) {
      std::string answer;
      bool cancel = false;
      events_.Raise([&](cUnzipEvents& l) { l.PasswordRequest(answer, cancel); });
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

 private:
  cUnzip& owner_;
  zip_t* za_;
  plx::EventSource<cUnzipEvents>& events_;
  bool overwrite_all_ = false, overwrite_none_ = false, password_cancelled_ = false;
  std::optional<std::string> password_;
};

// True when no folder between root (excluded) and target's folder is a
// symbolic link, so that writing target stays inside root.
bool NoLinkOnTheWay(const fs::path& root, const fs::path& target) {
  fs::path at = root;
  fs::path rel = target.parent_path().lexically_relative(root);
  for (const fs::path& part : rel) {
    if (part == ".") continue;
    at /= part;
    std::error_code ec;
    fs::file_status st = fs::symlink_status(at, ec);
    if (fs::is_symlink(st)) return false;
    if (!fs::exists(st)) return true;  // the rest is made by us
  }
  return true;
}

// Copies an entry into a new file beside target and renames it over target
// (replacing a link rather than writing through it). Returns a result code.
std::int32_t WriteEntry(zip_file_t* file, const fs::path& target, time_t mtime) {
  std::string templ = (target.parent_path() / ".tsyunzip-XXXXXX").string();
  int fd = mkstemp(templ.data());
  if (fd < 0) return errno == ENOSPC ? rc::kDiskFull : rc::kError;
  bool keep = false;
  auto cleanup = plx::ScopeExit([&] {
    if (fd >= 0) close(fd);
    if (!keep) unlink(templ.c_str());
  });
  std::array<char, 65536> buf;
  zip_int64_t n;
  while ((n = zip_fread(file, buf.data(), buf.size())) > 0) {
    for (zip_int64_t done = 0; done < n;) {
      ssize_t w = write(fd, buf.data() + done, static_cast<std::size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno == ENOSPC ? rc::kDiskFull : rc::kError;
      }
      done += w;
    }
  }
  if (n < 0) return rc::kError;  // bad data, wrong CRC or password
  fchmod(fd, 0644);
  timespec times[2] = {{mtime, 0}, {mtime, 0}};
  futimens(fd, times);
  if (close(fd) != 0) {
    fd = -1;
    return rc::kError;
  }
  fd = -1;
  if (rename(templ.c_str(), target.c_str()) != 0) return rc::kError;
  keep = true;
  return rc::kOk;
}

// Reads an entry through to its end (which checks its CRC).
bool TestEntry(zip_file_t* file) {
  std::array<char, 65536> buf;
  zip_int64_t n;
  while ((n = zip_fread(file, buf.data(), buf.size())) > 0) {
  }
  return n == 0;
}

}  // namespace

std::optional<std::vector<UnzipEntry>> ListZipBytes(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (!src) return std::nullopt;
  zip_error_init(&error);
  ZipPtr za(zip_open_from_source(src, ZIP_RDONLY, &error));
  zip_error_fini(&error);
  if (!za) {
    zip_source_free(src);
    return std::nullopt;
  }
  return List(za.get());
}

// ---- cUnzip -----------------------------------------------------------------

const UnzipEntry* cUnzip::At(std::int32_t index) const {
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
  std::int64_t packed = static_cast<std::int64_t>(e->size) * e->factor / 100;
  return static_cast<std::int32_t>(std::min<std::int64_t>(packed, 0x7FFFFFFF));
}

void cUnzip::ZipFile(std::string path) {
  zip_file_ = std::move(path);
  entries_.clear();
}

std::int32_t cUnzip::Directory() {
  try {
    if (zip_file_.empty()) return rc::kNoZip;
    int error = 0;
    ZipPtr za(zip_open(zip_file_.c_str(), ZIP_RDONLY, &error));
    if (!za) return rc::kNoZip;
    std::vector<UnzipEntry> listed = List(za.get());
    entries_.insert(entries_.end(), listed.begin(), listed.end());
    return rc::kOk;
  } catch (...) {
    return rc::kError;
  }
}

bool cUnzip::Unzip() {
  if (zip_file_.empty()) return false;
  try {
    std::vector<std::string> names;
    std::size_t selected = 0;
    for (const UnzipEntry& e : entries_) {
      if (!e.selected) continue;
      ++selected;
      names.push_back(e.stored_name);
    }
    if (!entries_.empty() && selected == 0) {
      last_result_ = rc::kOk;  // nothing asked for
      return true;
    }
    if (selected == entries_.size()) names.clear();  // the whole archive
    last_result_ = Extract(names);
  } catch (...) {
    last_result_ = rc::kError;
  }
  return last_result_ == rc::kOk;
}

std::int32_t cUnzip::Extract(const std::vector<std::string>& names) {
  int error = 0;
  ZipPtr za(zip_open(zip_file_.c_str(), ZIP_RDONLY, &error));
  if (!za) return rc::kNoZip;
  Run run(*this, za.get(), events_);

  // Which entries: every one, or those named (each name must be found).
  std::vector<zip_uint64_t> indices;
  zip_int64_t count = zip_get_num_entries(za.get(), 0);
  if (names.empty()) {
    for (zip_int64_t i = 0; i < count; ++i) indices.push_back(static_cast<zip_uint64_t>(i));
  } else {
    for (const std::string& name : names) {
      zip_int64_t i = zip_name_locate(za.get(), name.c_str(), case_sensitive_ ? 0 : ZIP_FL_NOCASE);
      if (i < 0) {
        run.Message("caution: filename not matched:  " + name, true);
        run.Raise(rc::kNoMatch);
      } else {
        indices.push_back(static_cast<zip_uint64_t>(i));
      }
    }
  }

  std::error_code ec;
  fs::path root = unzip_folder_.empty() ? fs::current_path(ec) : fs::path(unzip_folder_);
  if (!test_zip_) {
    fs::create_directories(root, ec);
    if (!fs::is_directory(root)) {
      run.Message("error: cannot create extraction folder " + root.string(), true);
      return rc::kError;
    }
  }

  for (zip_uint64_t index : indices) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za.get(), index, 0, &st) != 0) {
      run.Raise(rc::kError);
      continue;
    }
    std::string raw = st.name;
    std::string shown = ApplySeparatorRule(raw).shown;
    if (run.Cancelled(shown)) {
      run.Raise(rc::kCancelled);
      break;
    }
    bool folder = !raw.empty() && (raw.back() == '/' || raw.back() == '\\');
    std::string rel = raw;
    if (!use_folder_names_) {
      std::size_t cut = rel.find_last_of("/\\");
      rel = folder ? std::string() : cut == std::string::npos ? rel : rel.substr(cut + 1);
    }
    if (space_to_underscore_) std::replace(rel.begin(), rel.end(), ' ', '_');
    std::optional<fs::path> target = plx::SafeJoin(root, rel);
    if (!target || IsSymlinkEntry(za.get(), index) || !NoLinkOnTheWay(root, *target) ||
        (!folder && *target == root)) {
      if (folder && !use_folder_names_) continue;  // folders are not made without folder names
      run.Message("refused: " + shown + " (absolute path, \"..\" or symbolic link)", true);
      run.Raise(rc::kWarning);
      continue;
    }
    bool encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;

    if (folder) {
      if (!test_zip_) fs::create_directories(*target, ec);
      continue;
    }
    if (test_zip_) {
      ZipFilePtr f = run.Open(index, encrypted);
      bool ok = f && TestEntry(f.get());
      run.Message(std::string("    testing: ") + shown + (ok ? "   OK" : "   bad"), !ok);
      if (!ok) run.Raise(f || !encrypted ? rc::kError : rc::kBadPassword);
      continue;
    }
    fs::file_status existing = fs::symlink_status(*target, ec);
    if (fs::exists(existing)) {
      if (fs::is_directory(existing)) {
        run.Message("error: a folder is in the way of " + shown, true);
        run.Raise(rc::kError);
        continue;
      }
      if (extract_only_newer_) {
        struct stat have {};
        if (lstat(target->c_str(), &have) == 0 && have.st_mtime >= st.mtime) continue;
      }
      if (!run.MayOverwrite(shown)) {
        run.Message("skipping: " + shown);
        continue;
      }
    }
    ZipFilePtr f = run.Open(index, encrypted);
    if (!f) {
      run.Message("skipping: " + shown + (encrypted ? " (no password)" : " (cannot read)"), true);
      run.Raise(encrypted ? rc::kBadPassword : rc::kError);
      continue;
    }
    fs::create_directories(target->parent_path(), ec);
    std::int32_t written = WriteEntry(f.get(), *target, st.mtime);
    if (written != rc::kOk) {
      run.Message("error: cannot write " + shown, true);
      run.Raise(written);
      continue;
    }
    run.Message((st.comp_method == ZIP_CM_STORE ? " extracting: " : "  inflating: ") + shown);
  }
  return run.result;
}

void cUnzip::GetVersion(std::int32_t& lMajor, std::int32_t& lMinor, std::int32_t& lRevision,
                        plx::LocalDateTime& dDate, std::string& sExtraInfo) const {
  (void)dDate;
  int major = 0, minor = 0, revision = 0;
  std::sscanf(zip_libzip_version(), "%d.%d.%d", &major, &minor, &revision);
  lMajor = major;
  lMinor = minor;
  lRevision = revision;
  sExtraInfo = "libzip";
}

}  // namespace tsy
