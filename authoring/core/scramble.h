// Stored passwords: the FTP password and the repository password.
//
// Passwords live in the secret store (PasswordVault). Earlier versions kept
// them in the settings store in a scrambled form (ScrambleText with a key);
// ReadStoredPassword still reads such a legacy value once, unscrambles it,
// moves it into the secret store and removes the setting. The keys are
// settings (names::key::kFtpScrambleKey, kRepositoryScrambleKey) whose
// defaults are the keys the earlier versions used.
//
// Never trace or log a password, scrambled or not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

namespace authoring {

// The scrambling itself. Text and key are taken as Windows-1252 codes, one
// per UTF-16 unit (a character the code page lacks counts as "?"). Character
// i (from 1) is paired with the key's character (i mod m) + 1, where m is the
// key's length; scrambling adds the two codes modulo 256, unscrambling
// subtracts them. The result has the text's length; an empty key returns the
// text unchanged. Results are UTF-8 of the code page's characters (NUL and
// other control characters included).
std::string ScrambleText(std::string_view text, std::string_view key);
std::string UnscrambleText(std::string_view stored, std::string_view key);

// Where secrets are kept. The real one is the platform's secret store; tests
// use an in-memory double.
class PasswordVault {
 public:
  virtual ~PasswordVault() = default;
  // nullopt when nothing is stored under name (or the store cannot be read).
  virtual std::optional<std::string> Lookup(std::string_view name) = 0;
  virtual bool Store(std::string_view name, std::string_view secret) = 0;
};

enum class StoredPassword { Ftp, Repository };

// The password: from the vault; else from a legacy scrambled setting (moved
// into the vault; the setting is removed only once the vault holds it); else "".
std::string ReadStoredPassword(StoredPassword which, plx::SettingsStore& settings,
                               PasswordVault& vault);

// Stores the password in the vault and removes any legacy setting. False when
// the vault could not store it (the legacy setting is then left alone).
bool SaveStoredPassword(StoredPassword which, std::string_view password,
                        plx::SettingsStore& settings, PasswordVault& vault);

// The scrambling key for a password: its setting, else the earlier default.
std::string ScrambleKeyFor(StoredPassword which, const plx::SettingsStore& settings);

}  // namespace authoring
