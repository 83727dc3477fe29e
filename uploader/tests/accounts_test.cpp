/*
 * Checks how saved accounts travel between a registry and a secret store, both held in memory, and
 * how passwords in an older enciphered form are read. Most store tests seed numbered Server, User
 * and Hash values or call Save, then look at both stores, so a password's move from one to the
 * other shows on both sides. The older values come from a separate cipher routine, which keeps the
 * deciphering from being tested against itself. The last test covers the names accounts are shown
 * under.
 */
#include "uploader/accounts.h"

#include <gcrypt.h>
#include <gtest/gtest.h>

#include "platform/base/text.h"
#include "platform/settings/settings.h"

namespace uploader {
namespace {

// The Portal kind uses this section and the secret service "Uploader/QVN"; the Online kind uses
// the one below and "Uploader/LT".
constexpr const char* kQvn = "Software\\Tessaly\\Uploader\\QVN";
constexpr const char* kLt = "Software\\Tessaly\\Uploader\\LT";

// Members are built in the order they are declared, so the stores and the key must stay above the
// account store made from them.
struct World {
  plx::MemorySettingsStore store;
  plx::Registry registry{store};
  plx::MemorySecretStore secrets;
  LegacyKey key{"FillrKey", "Second2!", u"pat"};
  AccountStore accounts{registry, secrets, key};

  // Writes past the account store, so a test can lay out states such as a gap in the numbering or
  // a Hash value.
  void Set(const char* section, const std::string& name, const std::string& value) {
    registry.SetValue(plx::kHKeyCurrentUser, section, name, plx::RegistryValue::Text(value));
  }
  // An absent value gives nullopt, which lets a test tell a deleted entry from one with empty
  // text.
  std::optional<std::string> Get(const char* section, const std::string& name) {
    auto v = registry.GetValue(plx::kHKeyCurrentUser, section, name);
    if (!v) return std::nullopt;
    return v->text;
  }
};

// The older form, made here with libgcrypt (not the code under test): the
// Base64 text of the UTF-16LE password in lines of 76, padded, two-key
// triple DES in CBC mode after an 8-byte first block, one Windows-1252
// character per byte.
std::string LegacyForm(const std::u16string& password, const std::array<unsigned char, 16>& key,
                       const std::string& iv) {
  // Low byte first: "x" becomes 78 00 and the euro sign, U+20AC, becomes AC 20.
  std::string bytes;
  for (char16_t u : password) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string b64;
  // Three bytes make four characters, and missing bytes count as zero bits and show as "=". For
  // "x" the bytes 78 00 give "eAA=".
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    b64 += kAlphabet[v >> 18];
    b64 += kAlphabet[(v >> 12) & 63];
    b64 += i + 1 < bytes.size() ? kAlphabet[(v >> 6) & 63] : '=';
    b64 += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  std::string plain;
  // The break goes in front of every line but the first, so none trails. Forty characters are 80
  // bytes, thus 108 Base64 characters, thus 76 + 2 + 32 = 110.
  for (std::size_t at = 0; at < b64.size(); at += 76) {
    if (at) plain += "\r\n";
    plain += b64.substr(at, 76);
  }
  // Between one and eight bytes are added, each holding the count. A length of 110 gets two; 16,
  // as for "secret", gets a whole block of eight, so the last byte can be read as a count whatever
  // the length.
  const std::size_t n = 8 - plain.size() % 8;
  plain.append(n, static_cast<char>(n));
  unsigned char k24[24];
  std::copy(key.begin(), key.end(), k24);
  // The cipher wants 24 key bytes, so the first eight serve again as the third part.
  std::copy(key.begin(), key.begin() + 8, k24 + 16);
  gcry_cipher_hd_t h;
  EXPECT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_CBC, 0), 0u);
  gcry_cipher_setkey(h, k24, 24);
  // Eight bytes are read from iv, so callers must pass a string of that length.
  gcry_cipher_setiv(h, iv.data(), 8);
  std::string cipher(plain.size(), '\0');
  gcry_cipher_encrypt(h, cipher.data(), cipher.size(), plain.data(), plain.size());
  gcry_cipher_close(h);
  // The first block goes in front unenciphered, so a reader can take the starting vector from the
  // value itself.
  return plx::FromAnsi(iv + cipher);
}

TEST(LegacyKey, LoginNameOverwritesTheFillerWithItsTerminator) {
  // A 3-character name: its 3 low bytes, a 0, then the filler's last 4 bytes.
  const auto k = LegacyKeyBytes({"ABCDEFGH", "12345678", u"p\u0141t"});
  // U+0141 is cut to its low byte, 41, which is "A". The 0 behind the name replaces "D". The
  // length is given because the expected text holds a zero.
  EXPECT_EQ(std::string(k.begin(), k.begin() + 8), std::string("p\x41t\0EFGH", 8));
  EXPECT_EQ(std::string(k.begin() + 8, k.end()), "12345678");
  // Eight characters or more fill K1 whole.
  const auto full = LegacyKeyBytes({"ABCDEFGH", "12345678", u"longusername"});
  // Of twelve characters the first eight are kept, and the terminator no longer fits.
  EXPECT_EQ(std::string(full.begin(), full.begin() + 8), "longuser");
  // A short filler is filled up with zeros.
  const auto shortFiller = LegacyKeyBytes({"AB", "1", u""});
  // An empty name still writes its terminator, which replaces the "A". The literal is split before
  // "1" because "\01" would be read as a single character.
  EXPECT_EQ(std::string(shortFiller.begin(), shortFiller.end()), std::string("\0B\0\0\0\0\0\0"
                                                                             "1\0\0\0\0\0\0\0",
                                                                             16));
}

// The passwords cover characters outside ASCII, a text longer than one Base64 line and a single
// character.
TEST(LegacyPassword, DeciphersWhatAnIndependentCipherMade) {
  const LegacyKey key{"FillrKey", "Second2!", u"pat"};
  for (const std::u16string& pw :
       {std::u16string(u"secret"), std::u16string(u"p\u00e4ss w\u00f6rd \u20ac"),
        std::u16string(u"a-password-of-forty-characters-long-0123"), std::u16string(u"x")}) {
    // Bytes such as 82 and 94 become characters whose code differs from the byte in Windows-1252,
    // so a plain byte copy would not read this first block back.
    const std::string stored =
        LegacyForm(pw, LegacyKeyBytes(key), "\x01\x82\x03\x94\x05\x06\xA7\x08");
    EXPECT_EQ(DecryptLegacyPassword(stored, key), plx::Utf16ToUtf8(pw));
  }
}

// Only a value in the older form with this key is a password: one that is
// cut, made with another key or of other text is none, never deciphered
// into a wrong password; the first block alone holds an empty one.
TEST(LegacyPassword, ValuesNotInTheOlderFormAreNoPassword) {
  const LegacyKey key{"FillrKey", "Second2!", u"pat"};
  const std::string stored = LegacyForm(u"secret", LegacyKeyBytes(key), "ABCDEFGH");
  // This has whole blocks and well-formed padding, 24 bytes in all, so neither length nor padding
  // of the raw text gives it away.
  const std::string plainText =
      std::string("ABCDEFGH") + "c2VjcmV0\x08\x08\x08\x08\x08\x08\x08\x08";
  struct Case {
    const char* name;
    std::string stored;
    LegacyKey key;
    std::optional<std::string> password;
  };
  // DES ignores the lowest bit of each key byte, so a wrong key has to differ in another bit: "!"
  // is 21 and "?" is 3F. An empty password and no password are different results here.
  const Case cases[] = {
      {"the older form", stored, key, "secret"},
      {"the first block alone", "12345678", key, ""},
      {"empty", "", key, std::nullopt},
      {"shorter than a block", "1234567", key, std::nullopt},
      {"not whole blocks", stored.substr(0, stored.size() - 3), key, std::nullopt},
      {"another key", stored, {"FillrKey", "Second2?", u"pat"}, std::nullopt},
      {"another login name", stored, {"FillrKey", "Second2!", u"sam"}, std::nullopt},
      {"protected by the other platform's service", "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA", key,
       std::nullopt},
      {"not enciphered", plx::FromAnsi(plainText), key, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecryptLegacyPassword(c.stored, c.key), c.password) << c.name;
  }
}

// Index 2 has no Server value, so reading ends there and Server3 is out of reach.
TEST(AccountStore, LoadsUpToTheFirstEmptyServerAndSavesOverIt) {
  World w;
  w.Set(kQvn, "Server0", "https://a.example");
  w.Set(kQvn, "User0", "ann");
  w.Set(kQvn, "Server1", "https://b.example");
  w.Set(kQvn, "User1", "bob");
  w.Set(kQvn, "Server3", "https://d.example");
  w.Set(kQvn, "User3", "dan");
  // Secrets are filed under the address and the user joined by "|". The account without one still
  // loads, with an empty password.
  ASSERT_TRUE(w.secrets.Store("Uploader/QVN", "https://b.example|bob", "pw-b"));
  AccountList list = w.accounts.Load(ServerKind::Portal);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (SavedAccount{"https://a.example", "ann", ""}));
  EXPECT_EQ(list[1], (SavedAccount{"https://b.example", "bob", "pw-b"}));

  list[0].password = "pw-a";
  EXPECT_TRUE(w.accounts.Save(ServerKind::Portal, list));
  EXPECT_EQ(w.secrets.Lookup("Uploader/QVN", "https://a.example|ann"), "pw-a");
  // Server3 was not part of the list: still there, still ignored.
  EXPECT_EQ(w.Get(kQvn, "Server3"), "https://d.example");
  // Saving two entries fills indexes 0 and 1 and leaves 2 empty, so the gap still ends the list.
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal).size(), 2u);
  // No password reaches the registry.
  const auto names = w.registry.ValueNames(plx::kHKeyCurrentUser, kQvn);
  ASSERT_TRUE(names);
  for (const auto& name : *names) EXPECT_FALSE(name.starts_with("Hash")) << name;
}

// Save closes the gap: the third account moves from index 2 to 1, and its old values must go, or
// the next Load would return it twice.
TEST(AccountStore, DeletingAnAccountLeavesTheOthersAndForgetsItsPassword) {
  World w;
  AccountList list = {{"https://a.example", "ann", "1"},
                      {"https://b.example", "bob", "2"},
                      {"https://c.example", "cid", "3"}};
  ASSERT_TRUE(w.accounts.Save(ServerKind::Online, list));
  list.erase(list.begin() + 1);
  ASSERT_TRUE(w.accounts.Save(ServerKind::Online, list));
  EXPECT_EQ(w.Get(kLt, "Server0"), "https://a.example");
  EXPECT_EQ(w.Get(kLt, "Server1"), "https://c.example");
  EXPECT_EQ(w.Get(kLt, "User1"), "cid");
  EXPECT_FALSE(w.Get(kLt, "Server2"));
  EXPECT_FALSE(w.Get(kLt, "User2"));
  // Save is handed just the shortened list, yet the secret of the account missing from it must be
  // gone afterwards.
  EXPECT_FALSE(w.secrets.Lookup("Uploader/LT", "https://b.example|bob"));
  EXPECT_EQ(w.accounts.Load(ServerKind::Online), list);
  // The portal's section was not touched.
  EXPECT_TRUE(w.accounts.Load(ServerKind::Portal).empty());
}

// A fresh world for each kind keeps the first round's values out of the second.
TEST(AccountStore, EmptyPasswordsAreNotStoredInEitherSection) {
  for (ServerKind kind : {ServerKind::Portal, ServerKind::Online}) {
    World w;
    ASSERT_TRUE(w.accounts.Save(kind, {{"https://a.example", "ann", ""}}));
    EXPECT_FALSE(w.secrets.Lookup(AccountStore::SecretService(kind), "https://a.example|ann"));
    EXPECT_EQ(w.accounts.Load(kind), (AccountList{{"https://a.example", "ann", ""}}));
  }
}

TEST(AccountStore, AnOlderStoredPasswordIsMovedToTheSecretStoreOnce) {
  World w;
  w.Set(kQvn, "Server0", "https://a.example");
  w.Set(kQvn, "User0", "ann");
  w.Set(kQvn, "Hash0", LegacyForm(u"old-secret", LegacyKeyBytes(w.key), "IVIVIVIV"));
  const AccountList list = w.accounts.Load(ServerKind::Portal);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].password, "old-secret");
  EXPECT_EQ(w.secrets.Lookup("Uploader/QVN", "https://a.example|ann"), "old-secret");
  EXPECT_FALSE(w.Get(kQvn, "Hash0"));
  // Hash0 is gone by now, so this second Load has to take the password from the secret store.
  EXPECT_EQ(w.accounts.Load(ServerKind::Portal)[0].password, "old-secret");
}

// A secret store that refuses to keep anything.
class RefusingStore final : public plx::SecretStore {
 public:
  // False reports that nothing was kept; Save passes such a failure on to its caller.
  bool Store(std::string_view, std::string_view, std::string_view) override { return false; }
  // Nothing is ever found here, so a password that a Load returns over this store must come from a
  // Hash value.
  std::optional<std::string> Lookup(std::string_view, std::string_view) override { return {}; }
  bool Erase(std::string_view, std::string_view) override { return false; }
  std::string_view Backend() const override { return "refusing"; }
};

// The older form stays where it is until the secret store has taken a
// password for the account: through a Load, and through a Save (at the
// account's new index) while the store refuses.
TEST(AccountStore, AnOlderPasswordStaysWhileTheSecretStoreCannotTakeIt) {
  World w;
  RefusingStore refusing;
  // It shares the registry with w.accounts but not the secrets, so the last step can carry on with
  // the same values and a working store.
  AccountStore store(w.registry, refusing, w.key);
  w.Set(kQvn, "Server0", "https://gone.example");
  w.Set(kQvn, "User0", "gil");
  w.Set(kQvn, "Server1", "https://a.example");
  w.Set(kQvn, "User1", "ann");
  const std::string hash = LegacyForm(u"old-secret", LegacyKeyBytes(w.key), "IVIVIVIV");
  w.Set(kQvn, "Hash1", hash);
  AccountList list = store.Load(ServerKind::Portal);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].password, "old-secret");
  EXPECT_EQ(w.Get(kQvn, "Hash1"), hash);
  // Without the first account, the second moves from index 1 to 0, and its Hash value has to move
  // along unchanged.
  list.erase(list.begin());
  EXPECT_FALSE(store.Save(ServerKind::Portal, list));
  EXPECT_EQ(w.Get(kQvn, "Server0"), "https://a.example");
  EXPECT_EQ(w.Get(kQvn, "Hash0"), hash);
  EXPECT_FALSE(w.Get(kQvn, "Hash1"));
  EXPECT_EQ(store.Load(ServerKind::Portal),
            (AccountList{{"https://a.example", "ann", "old-secret"}}));
  // Once the store takes the password, the older form goes.
  EXPECT_TRUE(w.accounts.Save(ServerKind::Portal, store.Load(ServerKind::Portal)));
  EXPECT_FALSE(w.Get(kQvn, "Hash0"));
  EXPECT_EQ(w.secrets.Lookup("Uploader/QVN", "https://a.example|ann"), "old-secret");
}

// A value the older form does not read is no password: the account asks
// for its password again, and the value stays until one is given.
TEST(AccountStore, AStoredValueThatDoesNotDecipherAsksForThePasswordAgain) {
  World w;
  w.Set(kLt, "Server0", "https://a.example");
  w.Set(kLt, "User0", "ann");
  const std::string foreign = "AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA";
  w.Set(kLt, "Hash0", foreign);
  AccountList list = w.accounts.Load(ServerKind::Online);
  EXPECT_EQ(list, (AccountList{{"https://a.example", "ann", ""}}));
  EXPECT_EQ(w.Get(kLt, "Hash0"), foreign);
  // An empty password counts as none given: the Save succeeds and leaves Hash0 alone.
  ASSERT_TRUE(w.accounts.Save(ServerKind::Online, list));
  EXPECT_EQ(w.Get(kLt, "Hash0"), foreign);
  list[0].password = "typed-again";
  ASSERT_TRUE(w.accounts.Save(ServerKind::Online, list));
  EXPECT_FALSE(w.Get(kLt, "Hash0"));
  EXPECT_EQ(w.accounts.Load(ServerKind::Online)[0].password, "typed-again");
}

// The default is kept for each kind separately and need not name an account in the saved list.
TEST(AccountStore, DefaultIsNeitherClearedNorWrittenBySave) {
  World w;
  w.accounts.SetDefault(ServerKind::Portal, "https://a.example");
  ASSERT_TRUE(w.accounts.Save(ServerKind::Portal, {{"https://b.example", "bob", "x"}}));
  EXPECT_EQ(w.accounts.Default(ServerKind::Portal), "https://a.example");
  EXPECT_EQ(w.accounts.Default(ServerKind::Online), "");
  EXPECT_TRUE(w.accounts.Load(ServerKind::None).empty());
}

TEST(AccountDisplayName, SameServersShowTheUserAndAreNormalised) {
  AccountList list = {{"HTTPS://Portal.Example ", "ann", ""},
                      {"https://portal.example", "bob", ""},
                      {"https://other.example", "cid", ""}};
  // The call also rewrites the entry in the list, trimmed and in small letters, which the next
  // check relies on. The first two entries then name one server, so the user is added to tell them
  // apart.
  EXPECT_EQ(AccountDisplayName(list, 0), "https://portal.example : ann");
  EXPECT_EQ(list[0].server, "https://portal.example");
  EXPECT_EQ(AccountDisplayName(list, 1), "https://portal.example : bob");
  EXPECT_EQ(AccountDisplayName(list, 2), "https://other.example");
  // The text looked up is the display name, and the result is an index into the list, or -1.
  EXPECT_EQ(FindAccount(list, "https://portal.example : bob"), 1);
  EXPECT_EQ(FindAccount(list, "https://nowhere.example"), -1);
  // A list of one compares with nothing and keeps the text as written.
  AccountList one = {{" HTTPS://A.example", "ann", ""}};
  EXPECT_EQ(AccountDisplayName(one, 0), " HTTPS://A.example");
}

}  // namespace
}  // namespace uploader
