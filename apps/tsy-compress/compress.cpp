/*
 * Packs files and folders into a zip archive, creating it or updating an existing one. Run parses
 * the arguments, lets a Collector turn the items into a sorted list of stored names with their
 * sources, checks that the files can be opened, and only then touches the archive. Changes are
 * queued in libzip and written by zip_close at the end. An earlier return discards them, so a
 * failed run leaves an existing archive as it was.
 */
#include "apps/tsy-compress/compress.h"

#include <zip.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>

#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace tsycompress {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsageText =
    "usage: tsy-compress [-r] ARCHIVE ITEM... [-x PATTERN...]\n";

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// The stored form of a relative path: "/" separated, without ".", "..", empty
// or leading root components.
std::string StoredPrefix(std::string_view item) {
  std::string out;
  for (const std::string& part : plx::Split(plx::ToPosixSeparators(item), "/")) {
    // ".." is dropped, not resolved: "a/../b" is stored under "a/b/", and "../x" under "x/".
    if (part.empty() || part == "." || part == "..") continue;
    out += part;
    out += '/';
  }
  return out;  // ends in "/" unless empty
}

// Gathers entries under their stored names, so two items that lead to the same name give one
// entry. It keeps a reference to the options, which must outlive it.
class Collector {
 public:
  Collector(const Options& options, const fs::path& archive, std::ostream* err)
      : options_(options), err_(err) {
    std::error_code ec;
    // weakly_canonical also works for an archive that doesn't exist yet. On an error the path
    // stays empty and AddFile skips its comparison.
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
    // A directory is listed in no particular order; sorting makes the order of adding repeatable.
    std::sort(names.begin(), names.end());
    bool any = false;
    for (const std::string& name : names) {
      if (WildcardMatch(last, name)) any |= AddPath(dir / name, StoredPrefix(dir_part + name), false);
    }
    return any;
  }

  // The map is sorted by name, so a folder such as "a/" comes before its content "a/b".
  std::vector<Entry> Take() {
    std::vector<Entry> out;
    out.reserve(entries_.size());
    for (auto& [name, e] : entries_) out.push_back({name, e.first, e.second});
    return out;
  }

  bool unreadable() const { return unreadable_; }

 private:
  // path: where the item lies; stored: its stored name with a trailing "/";
  // is_root: "." (the folder's content goes in without an entry of its own).
  bool AddPath(const fs::path& path, const std::string& stored, bool is_root) {
    std::error_code ec;
    // status follows links: a link to a file is packed as that file, and a link to nothing counts
    // as not found.
    fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) return false;
    if (!fs::is_directory(st)) {
      // Cuts the "/" that StoredPrefix put at the end, since only folders are stored with one.
      AddFile(path, stored.substr(0, stored.size() - 1));
      return true;
    }
    if (!is_root && !stored.empty()) AddFolder(path, stored);
    // A linked folder gets its own entry but is not walked. The iterator below doesn't follow
    // links to folders either, which keeps a link to a parent from causing an endless walk.
    bool descend = options_.recurse && !fs::is_symlink(fs::symlink_status(path, ec));
    if (!descend) return true;
    for (fs::recursive_directory_iterator it(path, ec), end; it != end; it.increment(ec)) {
      if (ec) break;
      // With path "w/docs" and stored "docs/", the file "w/docs/a/b.txt" becomes "docs/a/b.txt".
      std::string rel = stored + it->path().lexically_relative(path).generic_string();
      // A separate error code, so that a failed look at one entry isn't taken for an error of the
      // walk, which ec holds.
      std::error_code e2;
      if (it->is_directory(e2)) {
        AddFolder(it->path(), rel + "/");
      } else {
        AddFile(it->path(), rel);
      }
    }
    if (ec && err_) *err_ << "tsy-compress: cannot read folder " << path.string() << ": " << ec.message() << "\n";
    // If the folder can't be opened at all, the loop body never runs and ec still holds the error
    // here. The item counts as matched all the same; Run asks for this flag afterwards.
    if (ec) unreadable_ = true;
    return true;
  }

  void AddFolder(const fs::path& path, const std::string& name) {
    if (!Excluded(name)) entries_.emplace(name, std::make_pair(path, true));
  }

  void AddFile(const fs::path& path, const std::string& name) {
    if (name.empty() || Excluded(name)) return;
    std::error_code ec;
    // Keeps an archive that lies inside a packed folder from being added to itself. Both paths are
    // made canonical, so a different spelling or a link is recognized too.
    if (!archive_.empty() && fs::weakly_canonical(path, ec) == archive_) return;
    // For files the last source wins: with the items "x" and "../x", both stored as "x", the
    // second is packed.
    entries_[name] = {path, false};
  }

  bool Excluded(const std::string& name) const {
    return std::any_of(options_.exclude.begin(), options_.exclude.end(),
                       [&](const std::string& p) { return WildcardMatch(p, name); });
  }

  const Options& options_;
  // May be null, as it is for CollectEntries; messages are then dropped.
  std::ostream* err_;
  fs::path archive_;
  std::map<std::string, std::pair<fs::path, bool>> entries_;  // name -> source, folder
  bool unreadable_ = false;
};

struct ZipCloser {
  // Frees the archive without writing the queued changes.
  void operator()(zip_t* z) const { zip_discard(z); }
};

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
      // Takes every word up to the next option, so items must come before -x or they would be read
      // as patterns. "-x *.tmp *.bak -r" gives two patterns and then the option. A lone "-" counts
      // as a pattern.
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
  // The first plain word is the archive, and at least one item must follow it.
  if (plain.size() < 2) {
    err << kUsageText;
    return std::nullopt;
  }
  options.archive = plain.front();
  options.items.assign(plain.begin() + 1, plain.end());
  return options;
}

// Matches the whole name, ignoring ASCII case. "/" has no special role, so a "*" can reach across
// folders; "?" stands for one byte.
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
        // On a mismatch the last "*" takes in one more character and matching resumes behind it.
        // For "*.txt" and "a.b.txt" the dot first matches at position 1, "t" fails against "b",
        // and the star grows until the dot at position 3 fits. Only the last star needs to be
        // remembered.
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
  // "out" becomes "out.zip" and "out.tar" becomes "out.tar.zip", while "out.ZIP" stays. An
  // absolute archive path replaces working_dir when the two are joined.
  if (!plx::EndsWithNoCase(name, ".zip")) name += ".zip";
  return working_dir / name;
}

std::vector<Entry> CollectEntries(const Options& options, const fs::path& working_dir,
                                  const fs::path& archive) {
  // Without an error stream, items that match nothing and folders that can't be read pass without
  // a message here.
  Collector collector(options, archive, nullptr);
  for (const std::string& item : options.items) collector.AddItem(working_dir, item);
  return collector.Take();
}

int Run(const std::vector<std::string>& args, const fs::path& working_dir, std::ostream& out,
        std::ostream& err) {
  std::optional<Options> options = ParseArguments(args, err);
  if (!options) return kUsage;
  fs::path archive = ArchivePath(options->archive, working_dir);

  Collector collector(*options, archive, &err);
  for (const std::string& item : options->items) {
    // Only a warning: the run goes on with the other items, and fails below only if nothing at all
    // was collected.
    if (!collector.AddItem(working_dir, item)) err << "tsy-compress: name not matched: " << item << "\n";
  }
  if (collector.unreadable()) return kInputUnreadable;
  std::vector<Entry> entries = collector.Take();
  if (entries.empty()) {
    err << "tsy-compress: nothing to do for " << archive.string() << "\n";
    return kNothingToDo;
  }
  for (const Entry& e : entries) {
    // libzip reads the sources only when the archive is written, so opening each file here finds
    // an unreadable one before anything is queued and names it.
    if (!e.folder && !std::ifstream(e.source, std::ios::binary)) {
      err << "tsy-compress: cannot read " << e.source.string() << "\n";
      return kInputUnreadable;
    }
  }

  int zip_error = 0;
  // ZIP_CREATE makes a missing archive and opens an existing one, whose other entries are kept.
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(archive.c_str(), ZIP_CREATE, &zip_error));
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, zip_error);
    err << "tsy-compress: cannot open archive " << archive.string() << ": " << zip_error_strerror(&ze) << "\n";
    zip_error_fini(&ze);
    return kArchiveFailed;
  }
  for (const Entry& e : entries) {
    zip_int64_t index;
    if (e.folder) {
      // A folder the archive already has keeps its entry and only gets a new time; adding the same
      // name again would fail.
      index = zip_name_locate(za.get(), e.name.c_str(), 0);
      if (index < 0) index = zip_dir_add(za.get(), e.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* src = zip_source_file(za.get(), e.source.c_str(), 0, -1);
      index = src ? zip_file_add(za.get(), e.name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
      // A successful zip_file_add takes over the source; after a failure it still belongs to this
      // code and must be freed.
      if (src && index < 0) zip_source_free(src);
    }
    if (index < 0) {
      err << "tsy-compress: cannot add " << e.name << ": " << zip_strerror(za.get()) << "\n";
      return kArchiveFailed;
    }
    std::error_code ec;
    auto stamp = fs::last_write_time(e.source, ec);
    if (!ec) {
      // The file clock may count from another epoch than time_t, so the stamp is converted to
      // system time first. A file whose time can't be read is still packed.
      auto secs = std::chrono::duration_cast<std::chrono::seconds>(
          std::chrono::file_clock::to_sys(stamp).time_since_epoch());
      zip_file_set_mtime(za.get(), static_cast<zip_uint64_t>(index), static_cast<time_t>(secs.count()), 0);
    }
    out << "  adding: " << e.name << "\n";
  }
  // The data is read and written here, so "adding" lines may already have been printed when this
  // fails. After a failure the handle is still valid for the message, and ZipCloser discards it.
  if (zip_close(za.get()) != 0) {
    err << "tsy-compress: cannot write archive " << archive.string() << ": " << zip_strerror(za.get()) << "\n";
    return kArchiveFailed;
  }
  // A successful zip_close has freed the archive; without the release, ZipCloser would free it a
  // second time.
  za.release();
  return kOk;
}

}  // namespace tsycompress
