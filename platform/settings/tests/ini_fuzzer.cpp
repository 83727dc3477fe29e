// Any text parses; a parsed document survives writing and reading back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plx::IniDocument doc = plx::IniDocument::Parse(text);
  std::string once = doc.Serialize("header");
  std::string twice = plx::IniDocument::Parse(once).Serialize("header");
  if (once != twice) std::abort();
  // Every value and name written raw comes back unchanged.
  plx::IniDocument raw;
  raw.Set(text, text, text);
  plx::IniDocument reread = plx::IniDocument::Parse(raw.Serialize());
  const std::string* back = reread.Find(text, text);
  if (!text.empty() && (!back || *back != text)) std::abort();
  return 0;
}
