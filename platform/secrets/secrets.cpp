/*
 * Keeps passwords by service and account, in an ini file or in memory, and picks the backend for
 * the session. In the file a service is a section and an account is a key. Changes first pass
 * PrivateFolder and then go through UpdateIniFile, which reads, changes and rewrites the file
 * under a lock; lookups just read it. DefaultSecretStore returns the installed override if there
 * is one, else a single store that MakeSecretStore chose from the environment.
 */
#include "platform/secrets/secrets.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "platform/settings/ini.h"

namespace plx {
namespace {

// Written without comment marks because Serialize puts "; " before each line. Parse drops
// comments, so this text has to be supplied again at every rewrite.
constexpr std::string_view kFileHeader =
    "Tessaly Plexivo stored passwords.\n"
    "They are kept in this file, in clear text, because no Secret Service answered\n"
    "on the session bus. Keep it readable only by you (mode 0600); do not share it.\n"
    "One [service] section per service, then account=password lines.";

bool Usable(std::string_view service, std::string_view account) { return !service.empty() && !account.empty(); }

// The passwords' folder is the user's own: made 0700 when missing, and made
// 0700 before a password is written when something else made it first with a
// wider mode (the author's library shares it). False when others could still
// enter it.
bool PrivateFolder(const std::filesystem::path& folder) {
  if (!MakePrivateFolder(folder)) return false;
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  // The mask covers the group and other bits: 0700 leaves 0 and passes, 0755 leaves 055 and goes
  // on to the chmod.
  if ((st.st_mode & 077) == 0) return true;
  // A folder of another user is refused even where chmod would work, as for root, because its
  // owner could open it again. The mask turns 0755 into 0700 and leaves the owner's bits alone.
  if (st.st_uid != ::geteuid() || ::chmod(folder.c_str(), st.st_mode & 07700) != 0) {
    Trace("Secrets: the folder of the passwords file is open to others: ", folder);
    return false;
  }
  return true;
}

// Not owned: whoever installs a store must keep it alive until it is replaced.
std::atomic<SecretStore*> gDefaultSecrets{nullptr};

}  // namespace

// ---- FileSecretStore ------------------------------------------------------------

FileSecretStore::FileSecretStore(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path FileSecretStore::DefaultFile() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // Only an absolute path counts; an unset, empty or relative value falls through to HOME.
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "tessaly-plexivo" / "secrets";
}

bool FileSecretStore::Store(std::string_view service, std::string_view account, std::string_view secret) {
  // The folder is closed to others before the secret is written, not after.
  if (!Usable(service, account) || !PrivateFolder(file_.parent_path())) return false;
  // Set answers false when the same secret is already there; UpdateIniFile then skips the rewrite
  // and still reports success.
  return UpdateIniFile(
      file_, kFileHeader, 0600, [&](IniDocument& doc) { return doc.Set(service, account, secret); },
      /*forceMode=*/true);
}

std::optional<std::string> FileSecretStore::Lookup(std::string_view service, std::string_view account) {
  if (!Usable(service, account)) return std::nullopt;
  IniDocument doc;
  // A missing file reads as an empty document, so that case ends at the Find below.
  if (!ReadIniFile(file_, doc)) return std::nullopt;
  const std::string* secret = doc.Find(service, account);
  if (!secret) return std::nullopt;
  // Copied, because the pointer leads into the local document.
  return *secret;
}

bool FileSecretStore::Erase(std::string_view service, std::string_view account) {
  if (!Usable(service, account) || !PrivateFolder(file_.parent_path())) return false;
  return UpdateIniFile(
      file_, kFileHeader, 0600,
      [&](IniDocument& doc) {
        bool erased = doc.Erase(service, account);
        const IniDocument::Section* section = doc.FindSection(service);
        // The last account takes its section with it, so no empty "[service]" line stays behind.
        // The section pointer is dangling after this call.
        if (section && section->entries.empty()) doc.EraseSection(service);
        // False, when there was nothing to erase, only skips the rewrite; the outer call still
        // answers true.
        return erased;
      },
      /*forceMode=*/true);
}

// ---- MemorySecretStore --------------------------------------------------------------

bool MemorySecretStore::Store(std::string_view service, std::string_view account, std::string_view secret) {
  if (!Usable(service, account)) return false;
  std::lock_guard lock(mutex_);
  secrets_[{std::string(service), std::string(account)}] = secret;
  return true;
}

std::optional<std::string> MemorySecretStore::Lookup(std::string_view service, std::string_view account) {
  // Empty names need no check here: Store refuses them, so they are never found.
  std::lock_guard lock(mutex_);
  auto it = secrets_.find({std::string(service), std::string(account)});
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

bool MemorySecretStore::Erase(std::string_view service, std::string_view account) {
  if (!Usable(service, account)) return false;
  std::lock_guard lock(mutex_);
  secrets_.erase({std::string(service), std::string(account)});
  return true;
}

// ---- Selection ------------------------------------------------------------------

bool SessionBusConfigured() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Only the presence of an address is tested; nothing connects to it here.
  if (address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || *runtime != '/') return false;
  struct stat st;
  std::string bus = std::string(runtime) + "/bus";
  return ::stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

std::unique_ptr<SecretStore> MakeSecretStore() {
  const char* forced = std::getenv("PLX_SECRET_STORE");
  // Any other value of the variable has no effect.
  bool fileForced = forced && std::string_view(forced) == "file";
  // The order matters: the service is asked only when the file is not forced and a bus is
  // configured.
  if (!fileForced && SessionBusConfigured() && SecretServiceStore::Available()) {
    return std::make_unique<SecretServiceStore>();
  }
  Trace("Secrets: no Secret Service, passwords are kept in ", FileSecretStore::DefaultFile());
  return std::make_unique<FileSecretStore>(FileSecretStore::DefaultFile());
}

SecretStore& DefaultSecretStore() {
  if (SecretStore* store = gDefaultSecrets.load()) return *store;
  // Made at the first call that finds no override, then kept. Clearing an override later leads
  // back to this same store.
  static std::unique_ptr<SecretStore> made = MakeSecretStore();
  return *made;
}

SecretStore* SetDefaultSecretStore(SecretStore* store) { return gDefaultSecrets.exchange(store); }

}  // namespace plx
