/*
 * Reads and saves the two stored passwords, with the secret store as their home and a scrambled
 * setting as the older source. NamesOf turns the password kind into its setting, key and secret
 * names, so reading and saving share one path for both kinds. Transform does the arithmetic for
 * scrambling and unscrambling, which differ only in sign. The read and save functions catch every
 * exception and answer with an empty password or false.
 */
#include "authoring/core/scramble.h"

#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {

namespace names = plx::names;

namespace {

// Because i starts at 1, pairing begins at the key's second character: with key "abc", text
// characters 1, 2 and 3 meet "b", "c" and "a". Scrambling "A" (65) with "b" (98) gives 163, and
// unscrambling takes 98 off again.
std::string Transform(std::string_view text, std::string_view key, int sign) {
  if (key.empty()) return std::string(text);
  const std::u16string t = plx::Utf8ToUtf16(text);
  const std::u16string k = plx::Utf8ToUtf16(key);
  auto code = [](char16_t u) {
    const int c = plx::AnsiCodeOf(u);
    return c < 0 ? int{'?'} : c;
  };
  std::u16string out;
  out.reserve(t.size());
  for (std::size_t i = 1; i <= t.size(); ++i) {
    const int tc = code(t[i - 1]);
    const int kc = code(k[i % k.size()]);
    // The mask wraps both ways: 200 + 98 = 298 becomes 42, and back, 42 - 98 = -56 becomes 200.
    out += plx::UnitOfAnsi(static_cast<unsigned char>((tc + sign * kc) & 0xFF));
  }
  return plx::Utf16ToUtf8(out);
}

struct Names {
  std::string_view setting;
  std::string_view key_setting;
  std::string_view default_key;
  std::string_view secret;
};

Names NamesOf(StoredPassword which) {
  if (which == StoredPassword::Ftp) {
    return {names::key::kFtpPassword, names::key::kFtpScrambleKey, names::kDefaultFtpScrambleKey,
            names::secret::kFtpPassword};
  }
  return {names::key::kRepositoryPassword, names::key::kRepositoryScrambleKey,
          names::kDefaultRepositoryScrambleKey, names::secret::kRepositoryPassword};
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key) {
  return Transform(text, key, +1);
}

std::string UnscrambleText(std::string_view stored, std::string_view key) {
  return Transform(stored, key, -1);
}

std::string ScrambleKeyFor(StoredPassword which, const plx::SettingsStore& settings) {
  const Names n = NamesOf(which);
  return settings.GetSetting(names::kApp, names::section::kOptions, n.key_setting, n.default_key);
}

std::string ReadStoredPassword(StoredPassword which, plx::SettingsStore& settings,
                               plx::SecretStore& secrets) {
  try {
    const Names n = NamesOf(which);
    // A secret that is found wins even when it is empty, and the old setting is then not looked
    // at.
    if (auto secret = secrets.Lookup(names::secret::kService, n.secret)) return *secret;
    const auto legacy = settings.FindSetting(names::kApp, names::section::kOptions, n.setting);
    if (!legacy || legacy->empty()) return {};
    std::string password = UnscrambleText(*legacy, ScrambleKeyFor(which, settings));
    // The setting is deleted only after the store has accepted the password, so it is never
    // missing from both places. After a refusal the caller still gets the password, and the next
    // read tries the move again.
    if (secrets.Store(names::secret::kService, n.secret, password)) {
      settings.DeleteSetting(names::kApp, names::section::kOptions, n.setting);
      plx::Trace("ReadStoredPassword: moved a stored password to the secret store: ", n.setting);
    } else {
      plx::Trace("ReadStoredPassword: the secret store refused a password; setting kept: ",
                 n.setting);
    }
    return password;
  } catch (...) {
    return {};
  }
}

bool SaveStoredPassword(StoredPassword which, std::string_view password,
                        plx::SettingsStore& settings, plx::SecretStore& secrets) {
  try {
    const Names n = NamesOf(which);
    if (!secrets.Store(names::secret::kService, n.secret, password)) return false;
    if (settings.FindSetting(names::kApp, names::section::kOptions, n.setting)) {
      settings.DeleteSetting(names::kApp, names::section::kOptions, n.setting);
    }
    return true;
  } catch (...) {
    return false;
  }
}

// The default stores are fetched outside the inner function's try block, so this one is needed to
// catch a failure to get them.
std::string ReadStoredPassword(StoredPassword which) {
  try {
    return ReadStoredPassword(which, plx::DefaultSettings(), plx::DefaultSecretStore());
  } catch (...) {
    return {};
  }
}

bool SaveStoredPassword(StoredPassword which, std::string_view password) {
  try {
    return SaveStoredPassword(which, password, plx::DefaultSettings(), plx::DefaultSecretStore());
  } catch (...) {
    return false;
  }
}

}  // namespace authoring
