// The Secret Service backend. Without libsecret at build time it reports
// itself unavailable and every call fails.
#include "platform/secrets/secrets.h"

#include "platform/base/trace.h"

#ifdef PLX_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace plx {

#ifdef PLX_HAVE_LIBSECRET
namespace {

const SecretSchema* Schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.tessaly.plexivo.Secret";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

// Attribute values go to D-Bus as C strings.
bool UsableAttributes(std::string_view service, std::string_view account) {
  return !service.empty() && !account.empty() && service.find('\0') == std::string_view::npos &&
         account.find('\0') == std::string_view::npos;
}

// Reports a failure without the secret: the messages name the operation only.
bool Failed(GError* error, const char* what) {
  if (!error) return false;
  Trace("Secrets: Secret Service ", what, " failed: ", error->message);
  g_error_free(error);
  return true;
}

}  // namespace

bool SecretServiceStore::Available() {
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
    return !Failed(error, "probe");
  }();
  return available;
}

bool SecretServiceStore::Store(std::string_view service, std::string_view account, std::string_view secret) {
  if (!UsableAttributes(service, account)) return false;
  const std::string s(service), a(account);
  const std::string label = "Tessaly Plexivo: " + s + " (" + a + ")";
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain");
  GError* error = nullptr;
  gboolean ok = secret_password_store_binary_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value,
                                                  nullptr, &error, "service", s.c_str(), "account",
                                                  a.c_str(), nullptr);
  secret_value_unref(value);
  return !Failed(error, "store") && ok;
}

std::optional<std::string> SecretServiceStore::Lookup(std::string_view service, std::string_view account) {
  if (!UsableAttributes(service, account)) return std::nullopt;
  const std::string s(service), a(account);
  GError* error = nullptr;
  SecretValue* value = secret_password_lookup_binary_sync(Schema(), nullptr, &error, "service", s.c_str(),
                                                          "account", a.c_str(), nullptr);
  if (Failed(error, "lookup") || !value) return std::nullopt;
  gsize length = 0;
  const gchar* data = secret_value_get(value, &length);
  std::string secret(data, length);
  secret_value_unref(value);
  return secret;
}

bool SecretServiceStore::Erase(std::string_view service, std::string_view account) {
  if (!UsableAttributes(service, account)) return false;
  const std::string s(service), a(account);
  GError* error = nullptr;
  secret_password_clear_sync(Schema(), nullptr, &error, "service", s.c_str(), "account", a.c_str(), nullptr);
  return !Failed(error, "erase");
}

#else

bool SecretServiceStore::Available() { return false; }
bool SecretServiceStore::Store(std::string_view, std::string_view, std::string_view) { return false; }
std::optional<std::string> SecretServiceStore::Lookup(std::string_view, std::string_view) { return std::nullopt; }
bool SecretServiceStore::Erase(std::string_view, std::string_view) { return false; }

#endif

}  // namespace plx
