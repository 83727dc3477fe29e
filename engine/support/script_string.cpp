/*
 * Escapes text byte by byte for a quoted ActionScript string, in one pass, so added backslashes
 * are not escaped again.
 */
#include "engine/support/script_string.h"

namespace tsy {

std::string ScriptStringContent(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the
    // control-character test below.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          // High half first: 0x1B becomes \x1B.
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace tsy
