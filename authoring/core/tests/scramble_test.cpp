/*
 * Checks the scrambling of passwords and their move from the settings into a secret store.
 * Scrambling adds the code of a key character to each text character, in Windows-1252 and modulo
 * 256, and unscrambling subtracts it with the same key. The password tests plant scrambled
 * settings, call ReadStoredPassword or SaveStoredPassword, and then look at both stores: the plain
 * password belongs in the vault, and the old setting goes away only once the vault has taken it.
 */
#include "authoring/core/scramble.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/base/names.h"
#include "platform/base/text.h"

namespace authoring {
namespace {

namespace names = plx::names;

const std::string kFtpKey(names::kDefaultFtpScrambleKey);
const std::string kRepoKey(names::kDefaultRepositoryScrambleKey);

// Windows-1252 codes of a scrambled text.
std::string Codes(std::string_view utf8) { return plx::ToAnsi(utf8); }

// With key codes 1, 2, 3 the letters "AAA" (0x41 each) are raised by 2, 3 and 1, which gives 0x43,
// 0x44, 0x42.
TEST(AuthCoreScramble, PairsWithTheNextKeyCharacter) {
  // First character with the key's second, the m-th with the key's first.
  EXPECT_EQ(Codes(ScrambleText("AAA", "\x01\x02\x03")), "\x43\x44\x42");
  // A text of m + 1 characters uses the key's second character first and last.
  const std::string s = Codes(ScrambleText("AAAA", "\x01\x02\x03"));
  // Four letters use key codes 2, 3, 1 and 2 again, so both ends become 0x43.
  EXPECT_EQ(s.front(), s.back());
  // A one-character key pairs every character with it.
  EXPECT_EQ(Codes(ScrambleText("ab", "\x01")), "bc");
}

// The last check goes the other way: stored code 1 minus 122 for 'z' is -121, and adding 256 gives
// 135. Both keys repeat one character, so it does not matter which one is paired.
TEST(AuthCoreScramble, WrapsAroundModulo256) {
  // 'a' (97) + key code 159 = 256 -> code 0 in the stored form.
  const std::string key = plx::FromAnsi("\x9F\x9F");
  const std::string stored = ScrambleText("a", key);
  // Built by count because a plain literal with a null would compare as an empty string.
  EXPECT_EQ(stored, std::string(1, '\0'));
  EXPECT_EQ(UnscrambleText(stored, key), "a");
  // A stored code smaller than the key's wraps upward on unscrambling.
  EXPECT_EQ(Codes(UnscrambleText("\x01", "zz")), std::string(1, static_cast<char>(1 - 'z' + 256)));
}

TEST(AuthCoreScramble, EdgesAndRoundTrips) {
  EXPECT_EQ(ScrambleText("", kFtpKey), "");
  EXPECT_EQ(UnscrambleText("", kRepoKey), "");
  // An empty key has nothing to add, so the text passes through unchanged in both directions.
  EXPECT_EQ(ScrambleText("secret", ""), "secret");
  EXPECT_EQ(UnscrambleText("secret", ""), "secret");
  // The accented letter and the euro sign take several bytes in UTF-8 but have one Windows-1252
  // code each. That is why the length check below counts UTF-16 units instead of bytes.
  const std::string plains[] = {"p", "pass word", "Pr\xC3\xA9sident\xE2\x82\xAC!",
                                std::string(45, 'z'), "\x7F~"};
  for (const std::string& plain : plains) {
    for (const std::string& key : {kFtpKey, kRepoKey}) {
      const std::string stored = ScrambleText(plain, key);
      EXPECT_EQ(plx::LenU16(stored), plx::LenU16(plain));
      EXPECT_NE(stored, plain);
      EXPECT_EQ(UnscrambleText(stored, key), plain) << plain;
    }
  }
  // A character the code page lacks is taken as "?".
  EXPECT_EQ(UnscrambleText(ScrambleText("\xE2\x98\x83", kFtpKey), kFtpKey), "?");
}

// A secret store that can be told to refuse writes.
class FakeVault final : public plx::SecretStore {
 public:
  // A refusal returns false before inner is touched, so nothing is stored. Lookups and deletions
  // keep working while refuse is set.
  bool Store(std::string_view service, std::string_view account, std::string_view secret) override {
    return !refuse && inner.Store(service, account, secret);
  }
  std::optional<std::string> Lookup(std::string_view service, std::string_view account) override {
    return inner.Lookup(service, account);
  }
  bool Erase(std::string_view service, std::string_view account) override {
    return inner.Erase(service, account);
  }
  std::string_view Backend() const override { return "memory"; }
  // Looks straight into inner under the service name that the password code has to use, so an
  // entry filed under another service counts as missing.
  std::optional<std::string> Secret(std::string_view account) {
    return inner.Lookup(names::secret::kService, account);
  }
  plx::MemorySecretStore inner;
  bool refuse = false;
};

TEST(AuthCorePasswords, LegacySettingMovesIntoTheVaultOnce) {
  plx::MemorySettingsStore settings;
  FakeVault vault;
  const std::string stored = ScrambleText("ftp-pass", kFtpKey);
  ASSERT_TRUE(settings.SaveSetting(names::kApp, names::section::kOptions, "FTPPWD", stored));

  // The first read does three things: it returns the plain password, puts it in the vault and
  // deletes the setting. The second read below can therefore only be answered by the vault.
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Ftp, settings, vault), "ftp-pass");
  EXPECT_EQ(vault.Secret("FTPPWD"), "ftp-pass");
  EXPECT_FALSE(settings.FindSetting(names::kApp, names::section::kOptions, "FTPPWD"));
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Ftp, settings, vault), "ftp-pass");
  // The two passwords are kept apart, and one found in neither store reads as empty.
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Repository, settings, vault), "");
}

TEST(AuthCorePasswords, KeyComesFromSettings) {
  plx::MemorySettingsStore settings;
  FakeVault vault;
  EXPECT_EQ(ScrambleKeyFor(StoredPassword::Repository, settings), kRepoKey);
  settings.SaveSetting(names::kApp, names::section::kOptions, names::key::kRepositoryScrambleKey,
                       "otherkey");
  EXPECT_EQ(ScrambleKeyFor(StoredPassword::Repository, settings), "otherkey");
  // Scrambled with the changed key, so the right password comes back only if the read also takes
  // its key from the settings.
  settings.SaveSetting(names::kApp, names::section::kOptions, "Password",
                       ScrambleText("repo", "otherkey"));
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Repository, settings, vault), "repo");
}

TEST(AuthCorePasswords, RefusingVaultKeepsTheLegacySetting) {
  plx::MemorySettingsStore settings;
  FakeVault vault;
  vault.refuse = true;
  settings.SaveSetting(names::kApp, names::section::kOptions, "FTPPWD",
                       ScrambleText("keep", kFtpKey));
  // The password must still be returned although the move failed. The setting is its only copy at
  // this point, so deleting it would lose the password.
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Ftp, settings, vault), "keep");
  EXPECT_TRUE(settings.FindSetting(names::kApp, names::section::kOptions, "FTPPWD"));
  // A save that the vault refuses reports false and leaves the old setting as it was.
  EXPECT_FALSE(SaveStoredPassword(StoredPassword::Ftp, "new", settings, vault));
  EXPECT_TRUE(settings.FindSetting(names::kApp, names::section::kOptions, "FTPPWD"));
}

TEST(AuthCorePasswords, DefaultStores) {
  plx::MemorySettingsStore settings;
  plx::MemorySecretStore secrets;
  // The overloads without store arguments use the default stores, which these two objects replace
  // for the length of the test.
  plx::ScopedDefaultSettings use_settings(settings);
  plx::ScopedDefaultSecretStore use_secrets(secrets);
  settings.SaveSetting(names::kApp, names::section::kOptions, "Password",
                       ScrambleText("r3po", kRepoKey));
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Repository), "r3po");
  EXPECT_EQ(secrets.Lookup("Tessaly Plexivo", "Password"), "r3po");
  ASSERT_TRUE(SaveStoredPassword(StoredPassword::Ftp, ""));
  // An empty password is kept as an entry with empty text. An erased entry would give an empty
  // optional, which does not compare equal to "".
  EXPECT_EQ(secrets.Lookup("Tessaly Plexivo", "FTPPWD"), "");
}

TEST(AuthCorePasswords, SaveGoesToTheVaultOnly) {
  plx::MemorySettingsStore settings;
  FakeVault vault;
  settings.SaveSetting(names::kApp, names::section::kOptions, "FTPPWD", ScrambleText("old", kFtpKey));
  ASSERT_TRUE(SaveStoredPassword(StoredPassword::Ftp, "new", settings, vault));
  EXPECT_EQ(vault.Secret("FTPPWD"), "new");
  // Saving also clears the old setting, so the former password does not stay behind in the
  // settings.
  EXPECT_FALSE(settings.FindSetting(names::kApp, names::section::kOptions, "FTPPWD"));
  EXPECT_EQ(ReadStoredPassword(StoredPassword::Ftp, settings, vault), "new");
}

}  // namespace
}  // namespace authoring
