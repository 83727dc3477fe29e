// The Secret Service backend's library, loaded by SecretServiceStore when a
// program first asks for stored passwords: libsecret and the libraries it
// brings are not loaded by a program that asks for none.
#include <libsecret/secret.h>

#include <cstddef>
#include <string>

#include "platform/base/trace.h"
#include "platform/secrets/secret_service.h"

namespace plx {
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.tessaly.plexivo.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    // These two names must match the attribute names given in the calls below. The zeroed rest of
    // the array ends the list, since libsecret stops at the first entry without a name.
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Reports a failure without the secret: the messages name the operation only.
bool Failed(GError* error, const char* what) {
  if (!error) return false;
  Trace("Secrets: Secret Service ", what, " failed: ", error->message);
  // The error is consumed here, so a caller must not use its pointer after a true answer.
  g_error_free(error);
  return true;
}

}  // namespace
}  // namespace plx

using plx::Failed;
using plx::Schema;

extern "C" bool plx_secret_service_available() {
  // The probe runs once, at the first call, and its answer holds for the rest of the process, even
  // if a service starts or stops later.
  static const bool available = [] {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
      Failed(error, "connect");
      return false;
    }
    g_object_unref(service);
    // A lookup that finds nothing proves that the service answers.
    SecretValue* value = secret_password_lookup_binary_sync(
        Schema(), nullptr, &error, "service", "tessaly-plexivo-probe", "account", "probe", nullptr);
    if (value) secret_value_unref(value);
    // A null value without an error still counts as available; only an error means no.
    return !Failed(error, "probe");
  }();
  return available;
}

extern "C" bool plx_secret_service_store(const char* service, const char* account,
                                         const char* secret, std::size_t size) {
  const std::string s(service), a(account);
  const std::string label = "Tessaly Plexivo: " + s + " (" + a + ")";
  // The size is passed along, so a secret with zero bytes inside is stored whole.
  SecretValue* value = secret_value_new(secret, static_cast<gssize>(size), "text/plain");
  GError* error = nullptr;
  // The label is only for display, for example "Tessaly Plexivo: svc (acct)"; lookup and erase go
  // by the two attributes. The trailing nullptr ends the attribute list.
  gboolean ok = secret_password_store_binary_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                  nullptr, &error, "service", s.c_str(), "account",
                                                  a.c_str(), nullptr);
  secret_value_unref(value);
  return !Failed(error, "store") && ok;
}

extern "C" bool plx_secret_service_lookup(const char* service, const char* account,
                                          void (*take)(void* to, const char* secret,
                                                       std::size_t size),
                                          void* to) {
  const std::string s(service), a(account);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(Schema(), nullptr, &error, "service", s.c_str(),
                                                          "account", a.c_str(), nullptr);
  // Failed comes first so that an error is reported and freed; a null value without one just means
  // nothing is stored.
  if (Failed(error, "lookup") || !value) return false;
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  // The bytes belong to value and are released right after this call, so take must copy what it
  // wants to keep.
  take(to, data, length);
  secret_value_unref(value);
  return true;
}

extern "C" bool plx_secret_service_erase(const char* service, const char* account) {
  const std::string s(service), a(account);
  GError* error = nullptr;
  // The returned flag is ignored because it is also false when nothing matched. Success is judged
  // by the error alone, so erasing a missing secret answers true.
  secret_password_clear_sync(Schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  return !Failed(error, "erase");
}

