// Saved accounts: per server kind, the accounts a user has used, kept under
// the uploader's key of the registry stand-in
// (HKEY_CURRENT_USER\Software\Tessaly\Uploader\QVN and ...\LT): "Server%d"
// and "User%d" for i = 0, 1, 2, ... up to the first empty "Server%d", and
// "Default", the server list's text at the last successful upload.
//
// Passwords live in the secret store (service "Uploader/QVN" or
// "Uploader/LT", account "<server>|<user>"), never in the registry. A
// "Hash%d" value in the older protected form is read once: deciphered with
// the key the settings PasswordKeyFiller and PasswordKeySecondHalf give and
// moved into the secret store. It stays where it is (also through a Save,
// at the account's new index) until the secret store holds a password for
// that account; a value that does not decipher is no password (the account
// asks for its password again) and stays too.
//
// Passwords are never traced.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/secrets/secrets.h"
#include "uploader/command_line.h"

namespace uploader {

struct SavedAccount {
  std::string server;  // the server's address, "https://host"
  std::string user;
  std::string password;  // in clear, in memory only
  bool operator==(const SavedAccount&) const = default;
};
using AccountList = std::vector<SavedAccount>;

// The text shown for list[index] in the server list and the Manage Accounts
// list: its server, or, when another account of the list has the same
// server (compared trimmed and in lower case), the server, " : " and the user
// name. Comparing normalises the servers of both accounts compared in the
// list itself (trimmed, lower case), and they are saved so.
std::string AccountDisplayName(AccountList& list, std::size_t index);
// The index of the first account whose display text is text; -1 for none.
int FindAccount(AccountList& list, std::string_view text);

// The key of the older password form: an 8-byte filler whose first bytes the
// login name overwrites (its UTF-16 units' low bytes and a terminating 0),
// and an 8-byte second half.
struct LegacyKey {
  std::string filler;      // 8 Windows-1252 characters (PasswordKeyFiller)
  std::string secondHalf;  // 8 Windows-1252 characters (PasswordKeySecondHalf)
  std::u16string userName;
};
// The login name of the user running the program.
std::u16string CurrentUserName();
// K1 followed by K2.
std::array<unsigned char, 16> LegacyKeyBytes(const LegacyKey& key);
// A password stored in the older form (one Windows-1252 character per cipher
// byte: an 8-byte first chaining block, then two-key triple DES in CBC mode
// over the Base64 text of the password's UTF-16LE bytes, in lines of 76,
// padded). nullopt for a value that is not in that form with this key (its
// padding, its Base64 lines or its UTF-16 text do not hold), which is never
// read as a password; "" for a value of the first block only.
std::optional<std::string> DecryptLegacyPassword(std::string_view stored, const LegacyKey& key);

class AccountStore {
 public:
  AccountStore(plx::Registry& registry, plx::SecretStore& secrets, LegacyKey key);

  // The accounts of the kind's section, passwords from the secret store
  // (older stored passwords moved there on the way). None for ServerKind::None.
  AccountList Load(ServerKind kind);
  // Rewrites the section from the list: its accounts are cleared, then each
  // account written at its index and its password kept in the secret store
  // ("Default" is left alone). The passwords of accounts that are gone are
  // removed from the secret store. False when the secret store could not
  // keep or remove a password (the registry values are written still).
  bool Save(ServerKind kind, AccountList accounts);
  // Deletes Server, User and Hash values from index 0 up to the first empty
  // Server value.
  void Clear(ServerKind kind);

  std::string Default(ServerKind kind) const;
  void SetDefault(ServerKind kind, const std::string& text);

  // Where the passwords are kept.
  plx::SecretStore& Secrets() const { return secrets_; }

  static std::string SecretService(ServerKind kind);
  static std::string SecretAccount(const SavedAccount& account);

 private:
  std::string Key(ServerKind kind) const;
  plx::Registry& registry_;
  plx::SecretStore& secrets_;
  LegacyKey key_;
};

}  // namespace uploader
