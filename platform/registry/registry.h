// The registry stand-in: a tree of keys under the predefined root keys, each
// key holding named values of one of six types.
//
//   plx::Registry reg(plx::DefaultRegistryStore());
//   reg.SetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "Path",
//   plx::RegistryValue::Text("x")); auto v = reg.GetValue(plx::kHKeyCurrentUser,
//   "Software\\Tessaly", "Path");
//
// Key paths are separated by "\" and compare ignoring ASCII letter case, like
// the names of values; the empty value name is a key's default value. Each
// root key is one application of a settings store (one INI file per root key
// in the file store, each write locked and atomic), each key one section. A
// key's ancestors exist as keys of their own once it was created.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/settings.h"

namespace plx {

inline constexpr std::uint32_t kHKeyClassesRoot = 0x80000000;
inline constexpr std::uint32_t kHKeyCurrentUser = 0x80000001;
inline constexpr std::uint32_t kHKeyLocalMachine = 0x80000002;
inline constexpr std::uint32_t kHKeyUsers = 0x80000003;
inline constexpr std::uint32_t kHKeyCurrentConfig = 0x80000005;

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegDwordBigEndian = 5;
inline constexpr std::uint32_t kRegMultiSz = 7;

// One stored value. Which field holds the data follows the type: text for
// kRegSz and kRegExpandSz (stored as written, expanded only by readers that
// ask), strings for kRegMultiSz, number for the two DWORD types (the number
// itself: the byte order is the type's business), bytes for kRegBinary.
struct RegistryValue {
  std::uint32_t type = kRegSz;
  std::string text;
  std::vector<std::string> strings;
  std::uint32_t number = 0;
  std::vector<std::uint8_t> bytes;

  static RegistryValue Text(std::string text, std::uint32_t type = kRegSz);
  static RegistryValue Strings(std::vector<std::string> strings);
  static RegistryValue Number(std::uint32_t number, std::uint32_t type = kRegDword);
  static RegistryValue Bytes(std::vector<std::uint8_t> bytes);
  bool operator==(const RegistryValue&) const = default;
};

// Expands %NAME% references from the environment; a reference to a variable
// that is not set stays as written, as does a lone "%".
std::string ExpandEnvironmentReferences(std::string_view text);

class Registry {
 public:
  explicit Registry(SettingsStore& store) : store_(store) {}

  // The name of a predefined root key ("HKEY_CLASSES_ROOT" …); "" for any
  // other handle, which every member below refuses.
  static std::string RootName(std::uint32_t root);

  bool KeyExists(std::uint32_t root, std::string_view path) const;
  // Creates the key and its missing ancestors (an existing key is success).
  bool CreateKey(std::uint32_t root, std::string_view path);
  // Deletes a key with its values; false when it does not exist, has sub-keys
  // or is the root itself.
  bool DeleteKey(std::uint32_t root, std::string_view path);

  // nullopt when the key or the value does not exist, or the stored text is
  // not a value of this store.
  std::optional<RegistryValue> GetValue(std::uint32_t root, std::string_view path,
                                        std::string_view name) const;
  // Creates the key as needed. False when the store could not be written or
  // the value's type is none of the six.
  bool SetValue(std::uint32_t root, std::string_view path, std::string_view name,
                const RegistryValue& value);
  // False when the key or the value does not exist.
  bool DeleteValue(std::uint32_t root, std::string_view path, std::string_view name);

  // Names in the order they were first written; nullopt when the key does not exist.
  std::optional<std::vector<std::string>> ValueNames(std::uint32_t root,
                                                     std::string_view path) const;
  std::optional<std::vector<std::string>> SubKeys(std::uint32_t root, std::string_view path) const;

 private:
  SettingsStore& store_;
};

// The file store behind the registry: $XDG_CONFIG_HOME/tessaly-plexivo/registry
// (default ~/.config/tessaly-plexivo/registry), made at the first call, until
// SetDefaultRegistryStore installs another (tests: a MemorySettingsStore).
SettingsStore& DefaultRegistryStore();
SettingsStore* SetDefaultRegistryStore(SettingsStore* store);

}  // namespace plx
