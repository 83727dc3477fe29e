// The uploader's settings: values of the key
// HKEY_CURRENT_USER\Software\Tessaly\Uploader\Settings of the registry
// stand-in, each with its default.
//
//   RootNamespace, LegacyNamespace, StorageNamespace, DefaultNamespace
//       the namespaces the hosting server's services declare
//   PasswordKeyFiller, PasswordKeySecondHalf
//       the two halves of the key of the older stored-password form (read
//       once and moved to the secret store)
//   CAFile
//       a PEM file of certificates trusted in place of the system's (a
//       server with a private authority; the tests' own); "" the system's
#pragma once

#include <string>
#include <string_view>

#include "platform/base/names.h"
#include "platform/registry/registry.h"

namespace uploader {

// The uploader's key; accounts live in its sub-keys "QVN" and "LT".
inline constexpr std::string_view kUploaderKey = "Software\\Tessaly\\Uploader";
inline constexpr std::string_view kSettingsKey = "Software\\Tessaly\\Uploader\\Settings";

inline constexpr std::string_view kDefaultRootNamespace = "http://www.tessaly.example/";
inline constexpr std::string_view kDefaultLegacyNamespace = plx::names::kDefaultRepositoryNamespace;
inline constexpr std::string_view kDefaultStorageNamespace =
    "http://www.tessaly.example/Lumentide/Services/Legacy/Storage";
// The namespace the services' framework gives a service that declares none.
inline constexpr std::string_view kDefaultDefaultNamespace = "http://tempuri.org/";
inline constexpr std::string_view kDefaultKeyFiller = "Tsy7Upld";
inline constexpr std::string_view kDefaultKeySecondHalf = "Lmt9Host";

struct Namespaces {
  std::string root{kDefaultRootNamespace};          // Server
  std::string legacy{kDefaultLegacyNamespace};      // UserManagement, StorageManagement
  std::string storage{kDefaultStorageNamespace};    // Storage
  std::string defaultNs{kDefaultDefaultNamespace};  // Accounts
};

struct UploaderSettings {
  Namespaces namespaces;
  std::string keyFiller{kDefaultKeyFiller};
  std::string keySecondHalf{kDefaultKeySecondHalf};
  std::string caFile;
};

// The settings as stored; a value that is missing or blank gives its default.
UploaderSettings ReadSettings(const plx::Registry& registry);

// One text value of a key of HKEY_CURRENT_USER; "" when it is missing.
std::string ReadText(const plx::Registry& registry, std::string_view key, std::string_view name);

}  // namespace uploader
