/*
 * Maps registry keys and typed values onto a SettingsStore. The root handle becomes the
 * application name and the path becomes a section starting with "\"; an unknown root or a path
 * with an empty part is refused before the store is touched. Values are stored as text, kind then
 * ":" then data, written by Encode and read back by Decode. SetValue goes through CreateKey so
 * that each ancestor has a section of its own, which SubKeys relies on to list direct children.
 */
#include "platform/registry/registry.h"

#include <atomic>
#include <charconv>
#include <cstdlib>

#include "platform/base/text.h"

namespace plx {

namespace {

// Null means that DefaultRegistryStore falls back to the file store.
std::atomic<SettingsStore*> gDefaultRegistryStore{nullptr};

// The section of a key: "\" and the path without outer separators; nullopt
// for a path with an empty part ("a\\b").
std::optional<std::string> SectionOf(std::string_view path) {
  while (!path.empty() && path.front() == '\\') path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (path.find("\\\\") != std::string_view::npos) return std::nullopt;
  // Both "" and "\" end up as "\", the form IsRoot tests for.
  return "\\" + std::string(path);
}

bool IsRoot(const std::string& section) { return section == "\\"; }

// Kinds as they stand in the file, before the ":" of each value.
struct Kind {
  std::uint32_t type;
  std::string_view name;
};
// These names are part of the stored format: renaming one makes values already saved under it
// unreadable.
constexpr Kind kKinds[] = {
    {kRegSz, "sz"},       {kRegExpandSz, "expand_sz"},      {kRegBinary, "hex"},
    {kRegDword, "dword"}, {kRegDwordBigEndian, "dword_be"}, {kRegMultiSz, "multi_sz"}};

std::string_view KindName(std::uint32_t type) {
  for (const Kind& k : kKinds)
    if (k.type == type) return k.name;
  return {};
}

// Gives nullopt for a type missing from kKinds, which is how SetValue comes to refuse it.
std::optional<std::string> Encode(const RegistryValue& v) {
  const std::string_view kind = KindName(v.type);
  if (kind.empty()) return std::nullopt;
  std::string out = std::string(kind) + ":";
  switch (v.type) {
    case kRegSz:
    case kRegExpandSz:
      out += v.text;
      break;
    case kRegMultiSz:
      // Each string is closed by a NUL, so {"a", "bc"} is stored as "multi_sz:a\0bc\0" and an
      // empty list as just "multi_sz:".
      for (const std::string& s : v.strings) {
        out += s;
        out += '\0';
      }
      break;
    case kRegDword:
    case kRegDwordBigEndian:
      out += std::to_string(v.number);
      break;
    case kRegBinary: {
      static constexpr char kDigits[] = "0123456789abcdef";
      for (std::uint8_t b : v.bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
      }
      break;
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at the first ":" only, so text with colons of its own survives: "sz:C:\x" gives the text
// "C:\x".
std::optional<RegistryValue> Decode(std::string_view stored) {
  const std::size_t colon = stored.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view kind = stored.substr(0, colon);
  const std::string_view data = stored.substr(colon + 1);
  RegistryValue v;
  // A new RegistryValue starts as kRegSz; without this reset an unknown kind would be taken for
  // text instead of reaching the default case.
  v.type = 0;
  for (const Kind& k : kKinds)
    if (k.name == kind) v.type = k.type;
  switch (v.type) {
    case kRegSz:
    case kRegExpandSz:
      v.text = std::string(data);
      return v;
    case kRegMultiSz: {
      std::size_t start = 0;
      for (std::size_t nul = data.find('\0'); nul != std::string_view::npos;
           nul = data.find('\0', start)) {
        v.strings.emplace_back(data.substr(start, nul - start));
        start = nul + 1;
      }
      // A last string without its closing NUL is still accepted.
      if (start != data.size()) v.strings.emplace_back(data.substr(start));
      return v;
    }
    case kRegDword:
    case kRegDwordBigEndian: {
      const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), v.number);
      // The whole text must be one number that fits 32 bits: "12x" stops early, and "4294967296"
      // is out of range.
      if (ec != std::errc() || end != data.data() + data.size()) return std::nullopt;
      return v;
    }
    case kRegBinary:
      if (data.size() % 2) return std::nullopt;
      for (std::size_t i = 0; i < data.size(); i += 2) {
        const int hi = HexDigit(data[i]), lo = HexDigit(data[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // "af" gives 10 * 16 + 15 = 175.
        v.bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
      }
      return v;
    default:
      return std::nullopt;
  }
}

}  // namespace

RegistryValue RegistryValue::Text(std::string text, std::uint32_t type) {
  RegistryValue v;
  v.type = type;
  v.text = std::move(text);
  return v;
}

RegistryValue RegistryValue::Strings(std::vector<std::string> strings) {
  RegistryValue v;
  v.type = kRegMultiSz;
  v.strings = std::move(strings);
  return v;
}

RegistryValue RegistryValue::Number(std::uint32_t number, std::uint32_t type) {
  RegistryValue v;
  v.type = type;
  v.number = number;
  return v;
}

RegistryValue RegistryValue::Bytes(std::vector<std::uint8_t> bytes) {
  RegistryValue v;
  v.type = kRegBinary;
  v.bytes = std::move(bytes);
  return v;
}

// Scans from one "%" to the next and copies what lies between references. With HOME set to "/h",
// "50%%HOME%" first meets an empty name, keeps one "%" and resumes at the second, giving "50%/h".
// Inserted values are not scanned again.
std::string ExpandEnvironmentReferences(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(i, open - i));
    const std::string name(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) {
      out += value;
      i = close + 1;
    } else {
      // Not a reference: keep the first "%" and look again from the second.
      out += '%';
      out += name;
      // The second "%" is left unread because it may open the next reference.
      i = close;
    }
  }
  out.append(text.substr(i));
  return out;
}

std::string Registry::RootName(std::uint32_t root) {
  switch (root) {
    case kHKeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case kHKeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case kHKeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case kHKeyUsers:
      return "HKEY_USERS";
    case kHKeyCurrentConfig:
      return "HKEY_CURRENT_CONFIG";
    default:
      return {};
  }
}

bool Registry::KeyExists(std::uint32_t root, std::string_view path) const {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  if (app.empty() || !section) return false;
  // A root key exists without having a section in the store.
  return IsRoot(*section) || store_.SectionExists(app, *section);
}

bool Registry::CreateKey(std::uint32_t root, std::string_view path) {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  if (app.empty() || !section) return false;
  if (IsRoot(*section)) return true;
  // The search starts at 1 to pass the leading separator. For "\A\B\C" the loop creates "\A" and
  // "\A\B", and the call after it creates the full path. A failure part way leaves the ancestors
  // made so far.
  for (std::size_t sep = section->find('\\', 1); sep != std::string::npos;
       sep = section->find('\\', sep + 1)) {
    if (!store_.CreateSection(app, section->substr(0, sep))) return false;
  }
  return store_.CreateSection(app, *section);
}

bool Registry::DeleteKey(std::uint32_t root, std::string_view path) {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  if (app.empty() || !section || IsRoot(*section)) return false;
  const auto children = SubKeys(root, path);
  // SubKeys gives nullopt for a missing key, so this one test refuses both missing keys and keys
  // with children.
  if (!children || !children->empty()) return false;
  return store_.DeleteSetting(app, *section);
}

std::optional<RegistryValue> Registry::GetValue(std::uint32_t root, std::string_view path,
                                                std::string_view name) const {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  if (app.empty() || !section) return std::nullopt;
  const auto stored = store_.FindSetting(app, *section, name);
  if (!stored) return std::nullopt;
  return Decode(*stored);
}

bool Registry::SetValue(std::uint32_t root, std::string_view path, std::string_view name,
                        const RegistryValue& value) {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  // Encoded before CreateKey runs, so a value of an unsupported type leaves no new key behind.
  const auto encoded = Encode(value);
  if (app.empty() || !section || !encoded) return false;
  if (!CreateKey(root, path)) return false;
  return store_.SaveSetting(app, *section, name, *encoded);
}

bool Registry::DeleteValue(std::uint32_t root, std::string_view path, std::string_view name) {
  const std::string app = RootName(root);
  const auto section = SectionOf(path);
  if (app.empty() || !section) return false;
  return store_.DeleteSetting(app, *section, name);
}

std::optional<std::vector<std::string>> Registry::ValueNames(std::uint32_t root,
                                                             std::string_view path) const {
  // Also guards the dereference of SectionOf below: KeyExists is false for a path that has no
  // section.
  if (!KeyExists(root, path)) return std::nullopt;
  std::vector<std::string> names;
  for (const SettingEntry& e : store_.GetAllSettings(RootName(root), *SectionOf(path)))
    names.push_back(e.key);
  return names;
}

std::optional<std::vector<std::string>> Registry::SubKeys(std::uint32_t root,
                                                          std::string_view path) const {
  if (!KeyExists(root, path)) return std::nullopt;
  const std::string section = *SectionOf(path);
  // The closing separator keeps "\AB" from counting as a child of "\A"; the root's section already
  // ends in one.
  const std::string prefix = IsRoot(section) ? section : section + "\\";
  std::vector<std::string> names;
  for (const std::string& s : store_.GetSections(RootName(root))) {
    if (s.size() <= prefix.size() || !StartsWithNoCase(s, prefix)) continue;
    const std::string_view rest = std::string_view(s).substr(prefix.size());
    // Under "\A", "\A\B" leaves "B" and is listed, while "\A\B\C" leaves "B\C" and is skipped as a
    // deeper descendant.
    if (rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

SettingsStore& DefaultRegistryStore() {
  if (SettingsStore* store = gDefaultRegistryStore.load()) return *store;
  // Built once, at the first call that finds no store installed.
  static FileSettingsStore fileStore(FileSettingsStore::DefaultFolder() / "registry");
  return fileStore;
}

// Returns the store installed before, null if none, so a caller can put it back. Only the pointer
// is kept: the store must outlive its use here.
SettingsStore* SetDefaultRegistryStore(SettingsStore* store) {
  return gDefaultRegistryStore.exchange(store);
}

}  // namespace plx
