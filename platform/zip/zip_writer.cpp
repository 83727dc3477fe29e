#include "platform/zip/zip_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <system_error>

#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace plx::zip {
namespace fs = std::filesystem;

namespace {

// One item of the archive, as collected.
struct Entry {
  enum class Kind { File, Folder, Link };
  std::string name;  // stored path, "/" separated; folders end in "/"
  fs::path source;   // where it lies
  Kind kind = Kind::File;
  struct stat st {};        // its lstat when it was collected
  std::string link_target;  // a link's target text
};

constexpr std::string_view kUsageText =
    "usage: tsy-compress [-r] ARCHIVE ITEM... [-x PATTERN...]\n";

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The stored form of a relative path: "/" separated, without ".", empty or
// leading root components. ".." stays, for StorableName to refuse.
std::string StoredPrefix(std::string_view item) {
  std::string out;
  for (const std::string& part : plx::Split(plx::ToPosixSeparators(item), "/")) {
    if (part.empty() || part == ".") continue;
    out += part;
    out += '/';
  }
  return out;  // ends in "/" unless empty
}

// False when a name would reach outside the folder it is extracted to: a ".."
// component, or a "\" that some extractors take for a separator.
bool StorableName(std::string_view name) {
  if (name.find('\\') != std::string_view::npos) return false;
  for (const std::string& part : plx::Split(name, "/")) {
    if (part == "..") return false;
  }
  return true;
}

std::optional<struct stat> LinkStatus(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

class Collector {
 public:
  Collector(const Options& options, const fs::path& archive, std::ostream* err)
      : options_(options), err_(err) {
    std::error_code ec;
    archive_ = fs::weakly_canonical(archive, ec);
  }

  // Adds what one item names; false when it names nothing.
  bool AddItem(const fs::path& working_dir, std::string_view raw) {
    std::string item = plx::ToPosixSeparators(raw);
    while (item.size() > 1 && item.back() == '/') item.pop_back();
    std::size_t slash = item.rfind('/');
    std::string last = slash == std::string::npos ? item : item.substr(slash + 1);
    if (!HasWildcard(last)) return AddPath(working_dir / item, StoredPrefix(item), item == ".");

    std::string dir_part = slash == std::string::npos ? "" : item.substr(0, slash + 1);
    fs::path dir = working_dir / (dir_part.empty() ? "." : dir_part);
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    bool any = false;
    for (const std::string& name : names) {
      // The name as it is on disk: a "\" in it is no separator.
      if (WildcardMatch(last, name)) any |= AddPath(dir / name, StoredPrefix(dir_part) + name + "/", false);
    }
    return any;
  }

  std::vector<Entry> Take() {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (auto& [name, e] : entries_) out.push_back(std::move(e));
    return out;
  }

  bool unreadable() const { return unreadable_; }

 private:
  // path: where the item lies; stored: its stored name with a trailing "/";
  // is_root: "." (the folder's content goes in without an entry of its own).
  // Links are entries of their own: never followed, never descended into.
  bool AddPath(const fs::path& path, const std::string& stored, bool is_root) {
    std::optional<struct stat> st = LinkStatus(path);
    if (!st) return false;
    if (!S_ISDIR(st->st_mode)) {
      Add(path, stored.substr(0, stored.size() - 1), *st);
      return true;
    }
    if (!is_root && !stored.empty()) Add(path, stored, *st);
    if (!options_.recurse) return true;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; it != end; it.increment(ec)) {
      if (ec) break;
      std::string rel = stored + it->path().lexically_relative(path).generic_string();
      std::optional<struct stat> child = LinkStatus(it->path());
      if (!child) continue;  // gone since it was listed
      Add(it->path(), S_ISDIR(child->st_mode) ? rel + "/" : rel, *child);
    }
    if (ec) Fail("cannot read folder " + path.string() + ": " + ec.message());
    return true;
  }

  void Add(const fs::path& path, const std::string& name, const struct stat& st) {
    if (name.empty() || Excluded(name)) return;
    if (!StorableName(name)) {
      Fail("refusing " + path.string() + ": a stored name may hold neither \"\\\" nor \"..\"");
      return;
    }
    Entry::Kind kind = Entry::Kind::File;
    if (S_ISDIR(st.st_mode)) {
      kind = Entry::Kind::Folder;
    } else if (S_ISLNK(st.st_mode)) {
      kind = Entry::Kind::Link;
    } else {
      std::error_code ec;
      if (!archive_.empty() && fs::weakly_canonical(path, ec) == archive_) return;
    }
    // A folder reached twice keeps its first entry; a file, its last.
    if (kind == Entry::Kind::Folder && entries_.count(name)) return;
    Entry entry{name, path, kind, st, {}};
    if (kind == Entry::Kind::Link) {
      std::error_code ec;
      entry.link_target = fs::read_symlink(path, ec).string();
      if (ec) {
        Fail("cannot read link " + path.string() + ": " + ec.message());
        return;
      }
    }
    entries_[name] = std::move(entry);
  }

  void Fail(const std::string& message) {
    if (err_) *err_ << "tsy-compress: " << message << "\n";
    unreadable_ = true;
  }

  bool Excluded(const std::string& name) const {
    return std::any_of(options_.exclude.begin(), options_.exclude.end(),
                       [&](const std::string& p) { return WildcardMatch(p, name); });
  }

  const Options& options_;
  std::ostream* err_;
  fs::path archive_;
  std::map<std::string, Entry> entries_;
  bool unreadable_ = false;
};

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};

// Reads the file of one entry while the archive is written: opened again as a
// regular file without following a link, and read only while it is still the
// file that was collected (same device and inode), so nothing swapped in
// meanwhile is read.
class FileSource {
 public:
  static zip_source_t* Create(zip_t* za, const Entry& entry) {
    auto* self = new FileSource(entry);
    zip_source_t* src = zip_source_function(za, &FileSource::Callback, self);
    if (!src) delete self;
    return src;
  }

 private:
  explicit FileSource(const Entry& entry) : path_(entry.source), st_(entry.st) { zip_error_init(&error_); }
  ~FileSource() { zip_error_fini(&error_); }

  zip_int64_t Fail(int zip_code, int sys_code) {
    zip_error_set(&error_, zip_code, sys_code);
    return -1;
  }

  static zip_int64_t Callback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* self = static_cast<FileSource*>(userdata);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: return self->Stat(data, len);
      case ZIP_SOURCE_OPEN: return self->Open();
      case ZIP_SOURCE_READ: return self->Read(data, len);
      case ZIP_SOURCE_CLOSE: self->fd_.reset(); return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&self->error_, data, len);
      case ZIP_SOURCE_FREE: delete self; return 0;
      default: return self->Fail(ZIP_ER_OPNOTSUPP, 0);
    }
  }

  zip_int64_t Stat(void* data, zip_uint64_t len) {
    if (len < sizeof(zip_stat_t)) return Fail(ZIP_ER_INVAL, 0);
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->size = static_cast<zip_uint64_t>(st_.st_size);
    st->mtime = st_.st_mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }

  zip_int64_t Open() {
    plx::OpenedFile file = plx::OpenRegularFile(path_, O_RDONLY | O_NOFOLLOW);
    if (!file) return Fail(ZIP_ER_OPEN, file.error);
    if (file.st.st_dev != st_.st_dev || file.st.st_ino != st_.st_ino) return Fail(ZIP_ER_CHANGED, 0);
    fd_ = std::move(file.fd);
    return 0;
  }

  zip_int64_t Read(void* data, zip_uint64_t len) {
    for (;;) {
      ssize_t n = ::read(fd_.get(), data, static_cast<std::size_t>(std::min<zip_uint64_t>(len, 1u << 30)));
      if (n >= 0) return n;
      if (errno != EINTR) return Fail(ZIP_ER_READ, errno);
    }
  }

  fs::path path_;
  struct stat st_;
  plx::UniqueFd fd_;
  zip_error_t error_;
};

// Adds one entry (or, for a folder already in the archive, finds it); -1 on failure.
zip_int64_t AddEntry(zip_t* za, const Entry& e) {
  zip_int64_t index = -1;
  switch (e.kind) {
    case Entry::Kind::Folder:
      index = zip_name_locate(za, e.name.c_str(), 0);
      if (index < 0) index = zip_dir_add(za, e.name.c_str(), ZIP_FL_ENC_UTF_8);
      break;
    case Entry::Kind::Link: {
      // The link's target text as the entry's data, as zip -y stores it.
      zip_source_t* src = zip_source_buffer(za, e.link_target.data(), e.link_target.size(), 0);
      index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
      if (src && index < 0) zip_source_free(src);
      if (index >= 0 && zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
        return -1;
      break;
    }
    case Entry::Kind::File: {
      zip_source_t* src = FileSource::Create(za, e);
      index = src ? zip_file_add(za, e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
      if (src && index < 0) zip_source_free(src);
      break;
    }
  }
  if (index < 0) return -1;
  const auto at = static_cast<zip_uint64_t>(index);
  // Unix mode in the high 16 bits; the MS-DOS folder bit for folders.
  zip_uint32_t attributes = static_cast<zip_uint32_t>(e.st.st_mode & (S_IFMT | 07777)) << 16;
  if (e.kind == Entry::Kind::Folder) attributes |= 0x10;
  if (zip_file_set_external_attributes(za, at, 0, ZIP_OPSYS_UNIX, attributes) != 0 ||
      zip_file_set_mtime(za, at, e.st.st_mtime, 0) != 0)
    return -1;
  return index;
}

}  // namespace

std::optional<Options> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
  Options options;
  std::vector<std::string> plain;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-r") {
      options.recurse = true;
    } else if (a == "-x") {
      std::size_t before = options.exclude.size();
      while (i + 1 < args.size() && !(args[i + 1].size() > 1 && args[i + 1][0] == '-'))
        options.exclude.push_back(plx::ToPosixSeparators(args[++i]));
      if (options.exclude.size() == before) {
        err << "tsy-compress: -x needs a pattern\n" << kUsageText;
        return std::nullopt;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      err << "tsy-compress: unknown option " << a << "\n" << kUsageText;
      return std::nullopt;
    } else {
      plain.push_back(a);
    }
  }
  if (plain.size() < 2) {
    err << kUsageText;
    return std::nullopt;
  }
  options.archive = plain.front();
  options.items.assign(plain.begin() + 1, plain.end());
  return options;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  auto match = [](std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == '?' || plx::ToLowerAscii(p[pi]) == plx::ToLowerAscii(n[ni]))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == '*') {
        star = pi++;
        mark = ni;
      } else if (star != std::string_view::npos) {
        pi = star + 1;
        ni = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
  };
  if (match(pattern, name)) return true;
  // "name.*" also matches a name without an extension.
  return plx::EndsWith(pattern, ".*") && name.find('.') == std::string_view::npos &&
         match(pattern.substr(0, pattern.size() - 2), name);
}

fs::path ArchivePath(std::string_view archive, const fs::path& working_dir) {
  std::string name = plx::ToPosixSeparators(archive);
  if (!plx::EndsWithNoCase(name, ".zip")) name += ".zip";
  return working_dir / name;
}

int Run(const std::vector<std::string>& args, const fs::path& working_dir, std::ostream& out,
        std::ostream& err) {
  std::optional<Options> options = ParseArguments(args, err);
  if (!options) return kUsage;
  fs::path archive = ArchivePath(options->archive, working_dir);

  Collector collector(*options, archive, &err);
  for (const std::string& item : options->items) {
    if (!collector.AddItem(working_dir, item)) err << "tsy-compress: name not matched: " << item << "\n";
  }
  if (collector.unreadable()) return kInputUnreadable;
  std::vector<Entry> entries = collector.Take();
  if (entries.empty()) {
    err << "tsy-compress: nothing to do for " << archive.string() << "\n";
    return kNothingToDo;
  }
  for (const Entry& e : entries) {
    if (e.kind != Entry::Kind::File) continue;
    plx::OpenedFile file = plx::OpenRegularFile(e.source, O_RDONLY | O_NOFOLLOW);
    if (!file) {
      err << "tsy-compress: cannot read " << e.source.string() << ": " << file.reason << "\n";
      return kInputUnreadable;
    }
  }

  int zip_error = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(archive.c_str(), ZIP_CREATE, &zip_error));
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, zip_error);
    err << "tsy-compress: cannot open archive " << archive.string() << ": " << zip_error_strerror(&ze) << "\n";
    zip_error_fini(&ze);
    return kArchiveFailed;
  }
  for (const Entry& e : entries) {
    if (AddEntry(za.get(), e) < 0) {
      err << "tsy-compress: cannot add " << e.name << ": " << zip_strerror(za.get()) << "\n";
      return kArchiveFailed;
    }
    out << "  adding: " << e.name << "\n";
  }
  if (zip_close(za.get()) != 0) {
    err << "tsy-compress: cannot write archive " << archive.string() << ": " << zip_strerror(za.get()) << "\n";
    return kArchiveFailed;
  }
  za.release();
  return kOk;
}

}  // namespace plx::zip
