#include "uploader/accounts.h"

#include <openssl/evp.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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

std::array<unsigned char, 8> EightBytes(std::string_view text) {
  const std::string ansi = plx::ToAnsi(text);
  std::array<unsigned char, 8> out{};
  for (std::size_t i = 0; i < out.size() && i < ansi.size(); ++i)
    out[i] = static_cast<unsigned char>(ansi[i]);
  return out;
}

int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64, every character outside the alphabet skipped.
std::string DecodeBase64Lenient(std::string_view text) {
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (unsigned char c : text) {
    const int v = Sextet(c);
    if (v < 0) continue;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

std::string FromUtf16Le(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return plx::Utf16ToUtf8(units);
}

// Two-key triple DES in CBC mode, deciphered without padding; "" on failure.
std::string DecipherBlocks(const std::array<unsigned char, 16>& key, const unsigned char* iv,
                           const unsigned char* data, std::size_t size) {
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                      &EVP_CIPHER_CTX_free);
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_des_ede_cbc(), nullptr, key.data(), iv) != 1)
    return "";
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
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

int FindAccount(AccountList& list, std::string_view text) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (AccountDisplayName(list, i) == text) return static_cast<int>(i);
  return -1;
}

std::u16string CurrentUserName() {
  std::string name;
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
    if (p < length) out[p] = p < key.userName.size() ? key.userName[p] & 0xFF : 0;
    out[8 + p] = k2[p];
  }
  return out;
}

std::string DecryptLegacyPassword(std::string_view stored, const LegacyKey& key) {
  const std::string bytes = plx::ToAnsi(stored);
  if (bytes.size() < 8) return "";
  const std::size_t blocks = (bytes.size() - 8) / 8;
  if (blocks == 0) return "";
  const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
  std::string plain = DecipherBlocks(LegacyKeyBytes(key), raw, raw + 8, blocks * 8);
  if (plain.empty()) return "";
  const unsigned n = static_cast<unsigned char>(plain.back());
  if (n >= 1 && n <= 8 && plain.size() >= n) {
    bool padded = true;
    for (std::size_t i = plain.size() - n; i + 1 < plain.size(); ++i)
      padded = padded && static_cast<unsigned char>(plain[i]) == n;
    if (padded) plain.resize(plain.size() - n);
  }
  return FromUtf16Le(DecodeBase64Lenient(plain));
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
      // The older form, read once: moved into the secret store, then removed.
      bool moved = kept.has_value();
      if (!moved) {
        a.password = DecryptLegacyPassword(hash, key_);
        moved = a.password.empty() || secrets_.Store(service, SecretAccount(a), a.password);
      }
      if (moved) {
        registry_.DeleteValue(plx::kHKeyCurrentUser, key, "Hash" + n);
        plx::Trace("Uploader: a stored password moved to the secret store, account", i);
      } else {
        plx::Trace("Uploader: the secret store did not take a stored password, account", i);
      }
    }
    list.push_back(std::move(a));
  }
  return list;
}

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
  std::set<std::string> before;
  for (int i = 0;; ++i) {
    const std::string n = std::to_string(i);
    SavedAccount a{ReadText(registry_, key, "Server" + n), ReadText(registry_, key, "User" + n),
                   ""};
    if (a.server.empty()) break;
    before.insert(SecretAccount(a));
  }
  Clear(kind);
  bool ok = true;
  std::set<std::string> now;
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    const SavedAccount& a = accounts[i];
    const std::string n = std::to_string(i);
    registry_.SetValue(plx::kHKeyCurrentUser, key, "Server" + n,
                       plx::RegistryValue::Text(a.server));
    registry_.SetValue(plx::kHKeyCurrentUser, key, "User" + n, plx::RegistryValue::Text(a.user));
    const std::string account = SecretAccount(a);
    now.insert(account);
    const bool kept = a.password.empty() ? secrets_.Erase(service, account)
                                         : secrets_.Store(service, account, a.password);
    ok = ok && kept;
  }
  for (const std::string& gone : before)
    if (!now.count(gone)) ok = secrets_.Erase(service, gone) && ok;
  if (!ok) plx::Trace("Uploader: the secret store could not keep every password");
  return ok;
}

std::string AccountStore::Default(ServerKind kind) const {
  if (kind == ServerKind::None) return "";
  return ReadText(registry_, Key(kind), "Default");
}

void AccountStore::SetDefault(ServerKind kind, const std::string& text) {
  if (kind == ServerKind::None) return;
  registry_.SetValue(plx::kHKeyCurrentUser, Key(kind), "Default", plx::RegistryValue::Text(text));
}

}  // namespace uploader
