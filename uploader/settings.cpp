/*
 * Lays the registry's text values over the defaults an UploaderSettings starts with. A value that
 * is missing, of another type or blank leaves its default standing.
 */
#include "uploader/settings.h"

#include "platform/base/text.h"

namespace uploader {

std::string ReadText(const plx::Registry& registry, std::string_view key, std::string_view name) {
  const auto v = registry.GetValue(plx::kHKeyCurrentUser, key, name);
  if (!v || (v->type != plx::kRegSz && v->type != plx::kRegExpandSz)) return "";
  return v->text;
}

UploaderSettings ReadSettings(const plx::Registry& registry) {
  UploaderSettings s;
  auto read = [&](std::string_view name, std::string& into) {
    // Trimmed before the emptiness test, so a value of nothing but spaces keeps the default and a
    // stray blank around a namespace or path does no harm.
    const std::string v(plx::TrimWhitespace(ReadText(registry, kSettingsKey, name)));
    if (!v.empty()) into = v;
  };
  read("RootNamespace", s.namespaces.root);
  read("LegacyNamespace", s.namespaces.legacy);
  read("StorageNamespace", s.namespaces.storage);
  read("DefaultNamespace", s.namespaces.defaultNs);
  // Key halves are taken as written: a blank is a key byte like any other.
  if (std::string v = ReadText(registry, kSettingsKey, "PasswordKeyFiller"); !v.empty())
    s.keyFiller = v;
  if (std::string v = ReadText(registry, kSettingsKey, "PasswordKeySecondHalf"); !v.empty())
    s.keySecondHalf = v;
  read("CAFile", s.caFile);
  return s;
}

}  // namespace uploader
