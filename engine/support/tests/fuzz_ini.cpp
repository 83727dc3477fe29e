// Feeds arbitrary text to the INI reader and one change of each kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/support/classes/inifile.h"

// Nothing is compared, so a run fails by crashing or tripping a sanitizer. Reads come before
// edits, and the edited text is parsed again at the end, so the writer's output also goes through
// the reader.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  tsy::IniText ini(text);
  for (const std::string& section : ini.SectionNames()) {
    if (auto keys = ini.KeyNames(section)) {
      for (const std::string& key : *keys) (void)ini.Get(section, key);
      if (!keys->empty()) ini.RemoveKey(section, keys->front());
    }
  }
  ini.Set("Project", "Slides", "3");
  ini.ReplaceSection("slide1", {"a=1"});
  // Calling front() on an empty list is undefined, hence the check.
  if (!ini.SectionNames().empty()) ini.RemoveSection(ini.SectionNames().front());
  (void)tsy::IniText(ini.Text()).Text();
  return 0;
}
