// Stored passwords: the FTP password, the repository login, the uploader's
// accounts. Kept by the desktop's Secret Service where a session bus exists and
// the service answers; otherwise in a file readable only by the user.
//
// Secrets are never traced, logged or shown by this module; callers must not
// either.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace plx {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // Stores (or replaces) the secret of service and account. False on failure.
  virtual bool Store(std::string_view service, std::string_view account, std::string_view secret) = 0;
  // The stored secret; nullopt when there is none or it cannot be read.
  virtual std::optional<std::string> Lookup(std::string_view service, std::string_view account) = 0;
  // Removes the secret. True when none is stored afterwards (also when there
  // was none); false when the store could not be changed.
  virtual bool Erase(std::string_view service, std::string_view account) = 0;
  // "secret-service", "file" or "memory".
  virtual std::string_view Backend() const = 0;
  // Where the secrets are kept, for telling the user: the file of the file
  // backend; empty for the others.
  virtual std::filesystem::path Location() const { return {}; }
};

// The file backend: one file, mode 0600, in a folder made with mode 0700,
// whose first lines say what it is. Secrets are stored as written (escaped,
// not encrypted): the file's protection is its permissions.
class FileSecretStore final : public SecretStore {
 public:
  explicit FileSecretStore(std::filesystem::path file);
  // $XDG_DATA_HOME/tessaly-plexivo/secrets, else ~/.local/share/tessaly-plexivo/secrets.
  static std::filesystem::path DefaultFile();

  bool Store(std::string_view service, std::string_view account, std::string_view secret) override;
  std::optional<std::string> Lookup(std::string_view service, std::string_view account) override;
  bool Erase(std::string_view service, std::string_view account) override;
  std::string_view Backend() const override { return "file"; }
  std::filesystem::path Location() const override { return file_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};

// The Secret Service backend (libsecret), items with the attributes "service"
// and "account" under the schema "org.tessaly.plexivo.Secret".
class SecretServiceStore final : public SecretStore {
 public:
  // True when a session bus is reachable and a Secret Service answers on it.
  static bool Available();

  bool Store(std::string_view service, std::string_view account, std::string_view secret) override;
  std::optional<std::string> Lookup(std::string_view service, std::string_view account) override;
  bool Erase(std::string_view service, std::string_view account) override;
  std::string_view Backend() const override { return "secret-service"; }
};

// The test double.
class MemorySecretStore final : public SecretStore {
 public:
  bool Store(std::string_view service, std::string_view account, std::string_view secret) override;
  std::optional<std::string> Lookup(std::string_view service, std::string_view account) override;
  bool Erase(std::string_view service, std::string_view account) override;
  std::string_view Backend() const override { return "memory"; }

 private:
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, std::string> secrets_;
};

// True when the environment names a session bus: DBUS_SESSION_BUS_ADDRESS is
// set, or $XDG_RUNTIME_DIR/bus is a socket.
bool SessionBusConfigured();

// The backend for this session: the Secret Service when a session bus is
// configured and the service answers, else the file at FileSecretStore::DefaultFile().
// PLX_SECRET_STORE=file forces the file backend.
std::unique_ptr<SecretStore> MakeSecretStore();

// The store code uses unless it was handed one: MakeSecretStore() at the first
// call, until SetDefaultSecretStore installs another. Returns the previous
// override (nullptr: none).
SecretStore& DefaultSecretStore();
SecretStore* SetDefaultSecretStore(SecretStore* store);

class ScopedDefaultSecretStore {
 public:
  explicit ScopedDefaultSecretStore(SecretStore& store) : previous_(SetDefaultSecretStore(&store)) {}
  ~ScopedDefaultSecretStore() { SetDefaultSecretStore(previous_); }
  ScopedDefaultSecretStore(const ScopedDefaultSecretStore&) = delete;
  ScopedDefaultSecretStore& operator=(const ScopedDefaultSecretStore&) = delete;

 private:
  SecretStore* previous_;
};

}  // namespace plx
