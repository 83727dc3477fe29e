/*
 * Keeps lists of accounts as numbered registry values, with their passwords in a secret store
 * under names built from server and user. Load reads the values up to the first empty server and
 * looks up each password; an older "Hash" value is deciphered, decoded from Base64 and then from
 * UTF-16, and moved to the store. Save has to read the old section before clearing it, since it
 * carries unmoved hashes over to their new indexes and erases the secrets of accounts that are
 * gone. The display-name functions work on the list in memory and change its server texts while
 * comparing them.
 */
#include "uploader/accounts.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "uploader/settings.h"

namespace uploader {

namespace {

std::string Normalised(std::string_view server) {
  return plx::ToLowerAscii(plx::TrimWhitespace(server));
}

// Longer text is cut at eight bytes and shorter text leaves zeros at the end.
std::array<unsigned char, 8> EightBytes(std::string_view text) {
  const std::string ansi = plx::ToAnsi(text);
  std::array<unsigned char, 8> out{};
  for (std::size_t i = 0; i < out.size() && i < ansi.size(); ++i)
    out[i] = static_cast<unsigned char>(ansi[i]);
  return out;
}

// The 6-bit value of a Base64 character, or -1. "=" gives -1 as well, so the caller has to deal
// with padding first.
int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The bytes of Base64 text in lines of at most 76 characters separated by
// CR LF, "=" padding at its end only; nullopt for any other text.
std::optional<std::string> DecodeBase64Lines(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  std::size_t line = 0, letters = 0, padding = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      // A line break is accepted only after exactly 76 characters and only as CR LF. A lone LF
      // gets as far as Sextet and is refused there.
      if (i + 1 >= text.size() || text[i + 1] != '\n' || line != 76) return std::nullopt;
      ++i;
      line = 0;
      continue;
    }
    if (++line > 76) return std::nullopt;
    ++letters;
    if (c == '=') {
      ++padding;
      continue;
    }
    const int v = Sextet(c);
    if (v < 0 || padding > 0) return std::nullopt;
    // Old bits are never masked out: they run off the top of the unsigned buffer, and only the
    // lowest bits, counted by bits, are still to be written. For "QQA=" the first two letters give
    // 12 bits, of which 0x41 is written and 4 stay; the third makes 10, which writes 0x00 and
    // leaves 2 that are dropped.
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  // letters includes the padding, so the whole text must come in groups of four.
  if (letters % 4 != 0 || padding > 2) return std::nullopt;
  return out;
}

// UTF-16LE bytes as UTF-8; nullopt for an odd count or a broken surrogate pair.
std::optional<std::string> FromUtf16Le(std::string_view bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
    const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
    // A low surrogate seen here has no high one before it, because the second half of a good pair
    // is skipped below. A zero unit is refused too, so the result never holds an embedded NUL.
    if (low || units[i] == 0) return std::nullopt;
    if (high && (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF))
      return std::nullopt;
    if (high) ++i;
  }
  return plx::Utf16ToUtf8(units);
}

// Two-key triple DES in CBC mode, deciphered without padding; "" on failure.
std::string DecipherBlocks(const std::array<unsigned char, 16>& key, const unsigned char* iv,
                           const unsigned char* data, std::size_t size) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr, key.data(), iv) != 1)
    return "";
  // The caller checks and removes the padding itself. With this off, size must be a multiple of 8
  // or the final call fails.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // OpenSSL may need room for one block more than the input; the string is cut to the bytes really
  // written at the end.
  std::string out(size + 8, '\0');
  int n = 0, tail = 0;
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_DecryptUpdate(ctx.get(), o, &n, data, static_cast<int>(size)) != 1) return "";
  if (EVP_DecryptFinal_ex(ctx.get(), o + n, &tail) != 1) return "";
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

}  // namespace

std::string AccountDisplayName(AccountList& list, std::size_t index) {
  if (index >= list.size()) return "";
  SavedAccount& a = list[index];
  for (std::size_t j = 0; j < list.size(); ++j) {
    if (j == index) continue;
    a.server = Normalised(a.server);
    list[j].server = Normalised(list[j].server);
    if (a.server == list[j].server) return a.server + " : " + a.user;
  }
  return a.server;
}

// Each comparison builds the display text anew, so the search also normalises servers in the list,
// even when nothing is found.
int FindAccount(AccountList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (AccountDisplayName(list, i) == text) return static_cast<int>(i);
  return -1;
}

std::u16string CurrentUserName() {
  std::string name;
  // The name is copied at once because getpwuid returns storage that a later call may overwrite.
  // USER is asked only when the password database gives no name.
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) name = pw->pw_name;
  if (name.empty())
    if (const char* user = std::getenv("USER")) name = user;
  return plx::Utf8ToUtf16(name);
}

std::array<unsigned char, 16> LegacyKeyBytes(const LegacyKey& key) {
  std::array<unsigned char, 16> out{};
  const auto k1 = EightBytes(key.filler);
  const auto k2 = EightBytes(key.secondHalf);
  const std::size_t length = key.userName.size() + 1;  // with its terminating 0
  for (std::size_t p = 0; p < 8; ++p) {
    out[p] = k1[p];
    // For the user "bob" bytes 0 to 2 are the name, byte 3 is 0 and bytes 4 to 7 stay filler. A
    // name of eight or more units replaces the whole filler, and its terminating 0 no longer fits.
    if (p < length) out[p] = p < key.userName.size() ? key.userName[p] & 0xFF : 0;
    out[8 + p] = k2[p];
  }
  return out;
}

std::optional<std::string> DecryptLegacyPassword(std::string_view stored, const LegacyKey& key) {
  const std::string bytes = plx::ToAnsi(stored);
  if (bytes.size() == 8) return "";  // the first block alone holds nothing
  if (bytes.size() < 16 || bytes.size() % 8 != 0) return std::nullopt;
  // The first 8 bytes are the chaining block and carry no text: 24 stored bytes hold 2 blocks of
  // cipher text.
  const std::size_t blocks = (bytes.size() - 8) / 8;
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string plain = DecipherBlocks(LegacyKeyBytes(key), raw, raw + 8, blocks * 8);
  // At least one block went in, and without padding removal a success gives as many bytes back, so
  // empty can only mean failure.
  if (plain.empty()) return std::nullopt;
  // The padding: n bytes of the value n, 1 to 8.
  const unsigned n = static_cast<unsigned char>(plain.back());
  if (n < 1 || n > 8 || plain.size() < n) return std::nullopt;
  for (std::size_t i = plain.size() - n; i < plain.size(); ++i)
    if (static_cast<unsigned char>(plain[i]) != n) return std::nullopt;
  plain.resize(plain.size() - n);
  // For the password "A" the deciphered block is "QQA=" and four bytes of value 4. The four are
  // gone by now, and the text left decodes to 41 00, the UTF-16LE form of "A".
  const std::optional<std::string> utf16 = DecodeBase64Lines(plain);
  if (!utf16) return std::nullopt;
  return FromUtf16Le(*utf16);
}

// ---- AccountStore ---------------------------------------------------------------------

AccountStore::AccountStore(plx::Registry& registry, plx::SecretStore& secrets, LegacyKey key)
    : registry_(registry), secrets_(secrets), key_(std::move(key)) {}

std::string AccountStore::Key(ServerKind kind) const {
  return std::string(kUploaderKey) + "\\" + std::string(SectionOf(kind));
}

std::string AccountStore::SecretService(ServerKind kind) {
  return "Uploader/" + std::string(SectionOf(kind));
}

// The server is used exactly as spelled, so a changed spelling names a different secret: Save then
// stores under the new name and erases the old one.
std::string AccountStore::SecretAccount(const SavedAccount& account) {
  return account.server + "|" + account.user;
}

AccountList AccountStore::Load(ServerKind kind) {
  AccountList list;
  if (kind == ServerKind::None) return list;
  const std::string key = Key(kind);
  const std::string service = SecretService(kind);
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    SavedAccount a;
    a.server = ReadText(registry_, key, "Server" + n);
    if (a.server.empty()) break;
    a.user = ReadText(registry_, key, "User" + n);
    const std::optional<std::string> kept = secrets_.Lookup(service, SecretAccount(a));
    a.password = kept.value_or("");
    const std::string hash = ReadText(registry_, key, "Hash" + n);
    if (!hash.empty()) {
      // The older form, read once: moved into the secret store, then removed;
      // it stays while the store has not taken it, and a value that does not
      // decipher stays too (the account asks for its password).
      bool moved = kept.has_value();
      // A password already in the store wins, and the older value is then deleted without being
      // deciphered.
      if (!moved) {
        a.password = DecryptLegacyPassword(hash, key_).value_or("");
        // Store has to succeed before the older value may go. If it fails, the deciphered password
        // is still returned in the list, and the next Load tries again.
        moved = !a.password.empty() && secrets_.Store(service, SecretAccount(a), a.password);
      }
      if (moved) {
        registry_.DeleteValue(plx::kHKeyCurrentUser, key, "Hash" + n);
        plx::Trace("Uploader: a stored password moved to the secret store, account", i);
      } else {
        plx::Trace("Uploader: a stored password stays in the older form, account", i);
      }
    }
    list.push_back(std::move(a));
  }
  return list;
}

// Leaves the secret store alone; Save works out for itself which secrets to erase.
void AccountStore::Clear(ServerKind kind) {
  if (kind == ServerKind::None) return;
  const std::string key = Key(kind);
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    if (ReadText(registry_, key, "Server" + n).empty()) break;
    for (const char* name : {"Server", "User", "Hash"})
      registry_.DeleteValue(plx::kHKeyCurrentUser, key, name + n);
  }
}

bool AccountStore::Save(ServerKind kind, AccountList accounts) {
  if (kind == ServerKind::None) return true;
  const std::string key = Key(kind);
  const std::string service = SecretService(kind);
  // The accounts saved before, with their passwords in the older form (those
  // the secret store has not taken yet).
  std::set<std::string> before;
  // Keyed by account and not by index, because the new list may have another order: an account
  // moving from 1 to 0 takes its Hash1 value along as Hash0.
  std::map<std::string, std::string> hashes;
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    SavedAccount a{ReadText(registry_, key, "Server" + n), ReadText(registry_, key, "User" + n),
                   ""};
    if (a.server.empty()) break;
    before.insert(SecretAccount(a));
    if (std::string hash = ReadText(registry_, key, "Hash" + n); !hash.empty())
      hashes.emplace(SecretAccount(a), std::move(hash));
  }
  // Must come after the loop above, since it deletes the values just read. Without it, a shorter
  // new list would leave old accounts behind its end.
  Clear(kind);
  bool ok = true;
  std::set<std::string> now;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const SavedAccount& a = accounts[i];
    const std::string n = std::to_string(i);
    // Servers in the list must not be empty: Load stops at the first empty one and would not read
    // the accounts after it.
    registry_.SetValue(plx::kHKeyCurrentUser, key, "Server" + n,
                       plx::RegistryValue::Text(a.server));
    registry_.SetValue(plx::kHKeyCurrentUser, key, "User" + n, plx::RegistryValue::Text(a.user));
    const std::string account = SecretAccount(a);
    now.insert(account);
    // An empty password means that none is to be kept, so any secret under that name is erased.
    // kept then reports the erasing, which is why the test for the older value below also looks at
    // the password.
    const bool kept = a.password.empty() ? secrets_.Erase(service, account)
                                         : secrets_.Store(service, account, a.password);
    ok = ok && kept;
    // An older stored password stays until the secret store holds one.
    const auto hash = hashes.find(account);
    if (hash != hashes.end() && !(kept && !a.password.empty()))
      registry_.SetValue(plx::kHKeyCurrentUser, key, "Hash" + n,
                         plx::RegistryValue::Text(hash->second));
  }
  // Erase stands before ok in the condition so that it runs for each account that is gone, even
  // after an earlier failure.
  for (const std::string& gone : before)
    if (!now.count(gone)) ok = secrets_.Erase(service, gone) && ok;
  if (!ok) plx::Trace("Uploader: the secret store could not keep every password");
  return ok;
}

std::string AccountStore::Default(ServerKind kind) const {
  if (kind == ServerKind::None) return "";
  return ReadText(registry_, Key(kind), "Default");
}

// Written at once and apart from Save, so the default can change without the accounts being
// rewritten.
void AccountStore::SetDefault(ServerKind kind, const std::string& text) {
  if (kind == ServerKind::None) return;
  registry_.SetValue(plx::kHKeyCurrentUser, Key(kind), "Default", plx::RegistryValue::Text(text));
}

}  // namespace uploader
