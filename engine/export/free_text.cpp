/*
 * Prepares free text for the XML, either by blanking characters or by dropping and escaping them.
 */
#include "engine/export/free_text.h"

#include "engine/support/xml_text.h"
#include "platform/base/escape.h"
#include "platform/base/text.h"

namespace tsy {

std::string CleanedText(std::string_view text) {
  std::string out = plx::ReplaceSpecialChars(text);
  for (char& c : out) {
    const auto code = static_cast<unsigned char>(c);
    // "&" is code 38 and so blanked too: "R&D [x]" becomes "R D  x ".
    const bool blanked = (code >= 1 && code <= 38 && c != '"') || c == '[' || c == ']' ||
                         (code >= 123 && code <= 127);
    if (blanked) c = ' ';
  }
  return out;
}

std::string EscapedText(std::string_view text) {
  return plx::Compression(XmlCharactersOnly(text), false);
}

}  // namespace tsy
