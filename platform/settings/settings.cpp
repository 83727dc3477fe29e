/*
 * Reduces the public calls to two primitives that a store implements: reads copy what they need
 * out of a shared const document from Load, and writes pass Update a callback that edits a
 * document and tells whether to keep it. The file store caches one parsed INI file per application
 * and checks the cache against the file's stat data; the memory store keeps documents in a map;
 * the snapshot forwards to another store and keeps what it read. Callbacks run while the store's
 * mutex is held, so they must not call back into the same store.
 */
#include "platform/settings/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/base/openfile.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

namespace plx {
namespace {

bool Usable(std::string_view app, std::string_view section) { return !app.empty() && !section.empty(); }

// One shared empty document stands in where there is nothing to read. It is const, so threads and
// stores can hold it at the same time.
std::shared_ptr<const IniDocument> EmptyDocument() {
  static const auto empty = std::make_shared<const IniDocument>();
  return empty;
}

// Null means no override. The pointer does not own the store, so an installed store must outlive
// its time as the default.
std::atomic<SettingsStore*> gDefaultSettings{nullptr};

}  // namespace

// ---- SettingsStore ----------------------------------------------------------------

std::optional<std::string> SettingsStore::FindSetting(std::string_view app, std::string_view section,
                                                      std::string_view key) const {
  if (!Usable(app, section)) return std::nullopt;
  // Holding doc keeps alive the string that value points to, even if another thread replaces the
  // stored document meanwhile; the return copies it out.
  auto doc = Load(app);
  const std::string* value = doc->Find(section, key);
  if (!value) return std::nullopt;
  return *value;
}

std::string SettingsStore::GetSetting(std::string_view app, std::string_view section,
                                      std::string_view key, std::string_view defaultValue) const {
  std::optional<std::string> value = FindSetting(app, section, key);
  // A saved empty value wins over the default, since only nullopt selects the default.
  return value ? std::move(*value) : std::string(defaultValue);
}

bool SettingsStore::SaveSetting(std::string_view app, std::string_view section, std::string_view key,
                                std::string_view value) {
  if (!Usable(app, section)) return false;
  return Update(app, [&](IniDocument& doc) { return doc.Set(section, key, value); });
}

bool SettingsStore::DeleteSetting(std::string_view app, std::string_view section, std::string_view key) {
  if (!Usable(app, section)) return false;
  bool existed = false;
  // The assignment tells Update whether to store and records whether the key existed. Both flags
  // count: a missing key can give stored true and existed false, a failed write existed true and
  // stored false, and either makes the result false.
  bool stored = Update(app, [&](IniDocument& doc) { return existed = doc.Erase(section, key); });
  return stored && existed;
}

bool SettingsStore::DeleteSetting(std::string_view app, std::string_view section) {
  if (!Usable(app, section)) return false;
  bool existed = false;
  bool stored = Update(app, [&](IniDocument& doc) { return existed = doc.EraseSection(section); });
  return stored && existed;
}

std::vector<SettingEntry> SettingsStore::GetAllSettings(std::string_view app,
                                                        std::string_view section) const {
  std::vector<SettingEntry> all;
  if (!Usable(app, section)) return all;
  auto doc = Load(app);
  if (const IniDocument::Section* s = doc->FindSection(section)) {
    for (const auto& [k, v] : s->entries) all.push_back({k, v});
  }
  return all;
}

std::vector<std::string> SettingsStore::GetSections(std::string_view app) const {
  std::vector<std::string> names;
  if (app.empty()) return names;
  for (const auto& s : Load(app)->sections()) names.push_back(s.name);
  return names;
}

bool SettingsStore::SectionExists(std::string_view app, std::string_view section) const {
  return Usable(app, section) && Load(app)->FindSection(section) != nullptr;
}

bool SettingsStore::CreateSection(std::string_view app, std::string_view section) {
  if (!Usable(app, section)) return false;
  return Update(app, [&](IniDocument& doc) { return doc.AddSection(section); });
}

// ---- FileSettingsStore ------------------------------------------------------------

struct FileSettingsStore::Cached {
  // Device and inode change when another file is renamed into place; size and times reveal an edit
  // of the same file.
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
  std::shared_ptr<const IniDocument> doc;

  // ctime is compared too, because a program can set mtime back to an old value but not ctime.
  bool Matches(const struct stat& st) const {
    return dev == st.st_dev && ino == st.st_ino && size == st.st_size &&
           mtime.tv_sec == st.st_mtim.tv_sec && mtime.tv_nsec == st.st_mtim.tv_nsec &&
           ctime.tv_sec == st.st_ctim.tv_sec && ctime.tv_nsec == st.st_ctim.tv_nsec;
  }
};

FileSettingsStore::FileSettingsStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::filesystem::path FileSettingsStore::DefaultFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME counts as unset, so the folder does not depend on the working
  // directory.
  if (config && *config == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/tmp") / ".config";
  }
  return base / "tessaly-plexivo";
}

std::filesystem::path FileSettingsStore::FileFor(std::string_view app) const {
  if (!IsSafeFileName(app)) return {};
  // Names that differ only in ASCII case share a file: "Tessaly Plexivo" gives "tessaly
  // plexivo.ini".
  return folder_ / (ToLowerAscii(app) + ".ini");
}

std::shared_ptr<const IniDocument> FileSettingsStore::Load(std::string_view app) const {
  std::filesystem::path file = FileFor(app);
  if (file.empty()) return EmptyDocument();
  // A FIFO or a device in the file's place reads as no settings, at once.
  OpenedFile opened = OpenRegularFile(file);
  if (!opened) return EmptyDocument();
  // opened still owns the descriptor and has to outlive the reads. Reading through it, not by
  // path, keeps to one file even if the path is replaced meanwhile.
  const int fd = opened.fd.get();
  const struct stat& st = opened.st;

  const std::string cacheKey = ToLowerAscii(app);
  // Held through parsing, so that Update cannot erase the slot while cached refers to it. If a
  // writer got in after the open, the older contents are cached with their older st, and the next
  // read finds a mismatch.
  std::lock_guard lock(mutex_);
  auto& cached = cache_[cacheKey];
  if (cached && cached->Matches(st)) return cached->doc;

  std::string bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t got = 0;
  // pread may deliver less than asked, so it is repeated from the offset reached. A file that
  // shrank ends the loop early: with 100 bytes expected and 60 present, the buffer is cut to 60.
  while (got < bytes.size()) {
    ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  auto doc = std::make_shared<const IniDocument>(IniDocument::Parse(bytes));
  cached = std::make_shared<Cached>(Cached{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, doc});
  return doc;
}

bool FileSettingsStore::Update(std::string_view app, const std::function<bool(IniDocument&)>& change) {
  std::filesystem::path file = FileFor(app);
  if (file.empty()) return false;
  std::string header = "Tessaly Plexivo settings of \"" + std::string(app) +
                       "\": [section] lines, then key=value lines.\n"
                       "Escapes: \\\\ \\n \\r \\t \\xHH.";
  // Covers both the write and the erase, so no Load of this store can fill the slot between them.
  std::lock_guard lock(mutex_);
  bool ok = UpdateIniFile(file, header, 0600, change);
  // Dropped even after a failed write, so the next Load goes by the file itself.
  cache_.erase(ToLowerAscii(app));
  return ok;
}

// ---- MemorySettingsStore ----------------------------------------------------------

std::shared_ptr<const IniDocument> MemorySettingsStore::Load(std::string_view app) const {
  std::lock_guard lock(mutex_);
  auto it = apps_.find(ToLowerAscii(app));
  return it == apps_.end() ? EmptyDocument() : it->second;
}

bool MemorySettingsStore::Update(std::string_view app, const std::function<bool(IniDocument&)>& change) {
  std::lock_guard lock(mutex_);
  auto& slot = apps_[ToLowerAscii(app)];
  // The edit is made on a copy, so a reader still holding the earlier document sees no change in
  // it.
  IniDocument doc = slot ? *slot : IniDocument();
  if (change(doc)) slot = std::make_shared<const IniDocument>(std::move(doc));
  return true;
}

// ---- SettingsSnapshot -------------------------------------------------------------

std::shared_ptr<const IniDocument> SettingsSnapshot::Load(std::string_view app) const {
  std::lock_guard lock(mutex_);
  auto& kept = apps_[ToLowerAscii(app)];
  // Loading under the lock makes two simultaneous first reads share one document. With a file
  // store below, a missing file is kept as the empty document and not looked up again.
  if (!kept) kept = under_.Load(app);
  return kept;
}

bool SettingsSnapshot::Update(std::string_view app, const std::function<bool(IniDocument&)>& change) {
  std::lock_guard lock(mutex_);
  const bool stored = under_.Update(app, change);
  // The next read fetches the document anew, and with it what other programs have changed since
  // the first read.
  apps_.erase(ToLowerAscii(app));
  return stored;
}

// ---- Default instance -------------------------------------------------------------

SettingsStore& DefaultSettings() {
  // The override is looked up at each call, so it can be installed after the file store exists.
  // The file store keeps the folder found when it was built, whatever the environment says later.
  if (SettingsStore* store = gDefaultSettings.load()) return *store;
  static FileSettingsStore fileStore(FileSettingsStore::DefaultFolder());
  return fileStore;
}

// Swapping and returning the old pointer in one step lets nested scopes restore their predecessors
// in reverse order.
SettingsStore* SetDefaultSettings(SettingsStore* store) { return gDefaultSettings.exchange(store); }

}  // namespace plx
