// The text format of the settings store (and of the secrets file): UTF-8, one
// "[section]" line per section, then "key=value" lines. Lines starting with
// ";" or "#" are comments. Nothing is trimmed. Names and values are escaped so
// that any byte string round-trips:
//   "\\" backslash, "\n" "\r" "\t", "\xHH" for any other control character,
//   for bytes that are not valid UTF-8, for blanks at either end, and for the
//   characters that would end a name ("=" in keys, "]" in section names, a
//   leading "[", ";" or "#" in keys).
// Section and key names compare with ASCII case folding and keep the spelling
// they were first written with; order is the order of first writing.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plx {

class IniDocument {
 public:
  using Entry = std::pair<std::string, std::string>;
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  // nullptr when the section or key is missing.
  const std::string* Find(std::string_view section, std::string_view key) const;
  const Section* FindSection(std::string_view section) const;
  // Creates the section and key as needed. True when the document changed.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Creates an empty section. True when it did not exist.
  bool AddSection(std::string_view section);
  // True when the key (or the whole section) existed and was removed.
  bool Erase(std::string_view section, std::string_view key);
  bool EraseSection(std::string_view section);

  const std::vector<Section>& sections() const { return sections_; }
  bool empty() const { return sections_.empty(); }

  // Reading never fails: lines it cannot read are skipped; a key that occurs
  // twice in a section keeps its last value.
  static IniDocument Parse(std::string_view text);
  // header: comment text put first, each of its lines prefixed with "; ".
  std::string Serialize(std::string_view header = {}) const;

 private:
  Section* MutableSection(std::string_view section);
  std::vector<Section> sections_;
};

enum class IniPart { SectionName, Key, Value };
std::string EscapeIni(std::string_view raw, IniPart part);
std::string UnescapeIni(std::string_view escaped);

// The document stored in file; an empty document when the file does not exist.
// False when it exists but cannot be read.
bool ReadIniFile(const std::filesystem::path& file, IniDocument& doc);

// Read-modify-write of file under an exclusive lock of its folder (flock), so
// that processes updating the same folder do not lose each other's changes.
// change returns whether it changed the document; only then is the file
// rewritten, atomically. The folder is created (mode 0700) when missing. A new
// file gets mode; an existing one keeps its own unless forceMode is set.
bool UpdateIniFile(const std::filesystem::path& file, std::string_view header, mode_t mode,
                   const std::function<bool(IniDocument&)>& change, bool forceMode = false);

}  // namespace plx
