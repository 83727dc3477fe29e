// Stored passwords: the FTP password and the repository password.
//
// Passwords live in the secret store (plx::SecretStore, service
// names::secret::kService, accounts names::secret::kFtpPassword and
// kRepositoryPassword). Earlier versions kept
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

#include "platform/secrets/secrets.h"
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

enum class StoredPassword { Ftp, Repository };

// The password: from the secret store; else from a legacy scrambled setting
// (moved into the secret store; the setting is removed only once the store
// holds it); else "".
std::string ReadStoredPassword(StoredPassword which, plx::SettingsStore& settings,
                               plx::SecretStore& secrets);
std::string ReadStoredPassword(StoredPassword which);  // the default stores

// Stores the password in the secret store and removes any legacy setting.
// False when the secret store could not keep it (the legacy setting is then
// left alone). An empty password is stored as such.
bool SaveStoredPassword(StoredPassword which, std::string_view password,
                        plx::SettingsStore& settings, plx::SecretStore& secrets);
bool SaveStoredPassword(StoredPassword which, std::string_view password);

// The scrambling key for a password: its setting, else the earlier default.
std::string ScrambleKeyFor(StoredPassword which, const plx::SettingsStore& settings);

}  // namespace authoring
