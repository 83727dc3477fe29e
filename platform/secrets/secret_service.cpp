// The Secret Service backend through its library, loaded when first asked
// for; without it (not built for want of libsecret, or
// not found) the backend reports itself unavailable and every call fails.
#include <dlfcn.h>

#include "platform/base/own_library.h"
#include "platform/secrets/secret_service.h"
#include "platform/secrets/secrets.h"

namespace plx {

namespace {

// The types are taken from the declarations in the header, so a changed signature there carries
// over to these pointers.
struct Library {
  decltype(&plx_secret_service_available) available = nullptr;
  decltype(&plx_secret_service_store) store = nullptr;
  decltype(&plx_secret_service_lookup) lookup = nullptr;
  decltype(&plx_secret_service_erase) erase = nullptr;
};

// The static is initialised once, even with several threads, and a failed load is remembered too,
// so later calls do not try again. The library handle is never closed, which keeps the pointers
// valid.
const Library& Loaded() {
  static const Library backend = [] {
    Library b;
    void* lib = OpenOwnLibrary("libplx_secret_service.so");
    if (!lib) return b;
    b.available = reinterpret_cast<decltype(b.available)>(dlsym(lib, "plx_secret_service_available"));
    b.store = reinterpret_cast<decltype(b.store)>(dlsym(lib, "plx_secret_service_store"));
    b.lookup = reinterpret_cast<decltype(b.lookup)>(dlsym(lib, "plx_secret_service_lookup"));
    b.erase = reinterpret_cast<decltype(b.erase)>(dlsym(lib, "plx_secret_service_erase"));
    // All four functions or none: a partly matching library is treated as absent.
    if (!b.available || !b.store || !b.lookup || !b.erase) b = {};
    return b;
  }();
  return backend;
}

// Attribute values go to D-Bus as C strings.
bool UsableAttributes(std::string_view service, std::string_view account) {
  // A NUL would cut the name short, so "a\0b" would reach the library as "a" and address a
  // different entry.
  return !service.empty() && !account.empty() && service.find('\0') == std::string_view::npos &&
         account.find('\0') == std::string_view::npos;
}

}  // namespace

bool SecretServiceStore::Available() {
  const Library& b = Loaded();
  return b.available && b.available();
}

bool SecretServiceStore::Store(std::string_view service, std::string_view account,
                               std::string_view secret) {
  const Library& b = Loaded();
  if (!b.store || !UsableAttributes(service, account)) return false;
  // The views need not end in NUL, hence the string copies, which live until the call returns. The
  // secret goes with its size and may contain NULs.
  return b.store(std::string(service).c_str(), std::string(account).c_str(), secret.data(),
                 secret.size());
}

std::optional<std::string> SecretServiceStore::Lookup(std::string_view service,
                                                      std::string_view account) {
  const Library& b = Loaded();
  if (!b.lookup || !UsableAttributes(service, account)) return std::nullopt;
  std::string secret;
  // Without captures the lambda converts to a plain function pointer, so the target string travels
  // through the void pointer. The bytes are copied during the callback.
  const auto take = [](void* to, const char* data, std::size_t size) {
    static_cast<std::string*>(to)->assign(data, size);
  };
  if (!b.lookup(std::string(service).c_str(), std::string(account).c_str(), take, &secret))
    return std::nullopt;
  // An empty secret that was found comes back as an empty string, distinct from nullopt.
  return secret;
}

bool SecretServiceStore::Erase(std::string_view service, std::string_view account) {
  const Library& b = Loaded();
  if (!b.erase || !UsableAttributes(service, account)) return false;
  return b.erase(std::string(service).c_str(), std::string(account).c_str());
}

}  // namespace plx
