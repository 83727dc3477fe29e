#include "platform/base/escape.h"

#include "platform/base/text.h"

namespace plx {

std::string Compression(std::string_view text, bool all_numeric) {
  const std::u16string units = Utf8ToUtf16(text);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  auto numeric = [&out](char16_t u) {
    out += "&#";
    out += std::to_string(static_cast<unsigned>(u));
    out += ';';
  };
  if (all_numeric) {
    for (const char16_t u : units) numeric(u);
    return out;
  }
  // Units that stay as they are are copied in runs, so that surrogate pairs
  // (which always stay) come back as the same UTF-8.
  std::u16string run;
  auto flush = [&] {
    if (!run.empty()) {
      out += Utf16ToUtf8(run);
      run.clear();
    }
  };
  for (const char16_t u : units) {
    switch (u) {
      case u'&':
        flush();
        out += "&amp;";
        continue;
      case u' ':
        run += u;
        continue;
      case u'"':
        flush();
        out += "&quot;";
        continue;
      case u'\'':
        flush();
        out += "&apos;";
        continue;
      case u'<':
        flush();
        out += "&lt;";
        continue;
      case u'>':
        flush();
        out += "&gt;";
        continue;
      case u'[':
      case u']':
        flush();
        numeric(u);
        continue;
      default:
        break;
    }
    if (u >= 1 && u <= 37) {
      flush();
      numeric(u);
    } else {
      run += u;
    }
  }
  flush();
  return out;
}

namespace {

// Length of the valid UTF-8 sequence at the start of s and its code point, or
// 0 when s does not start with one.
std::size_t DecodeUtf8(std::string_view s, char32_t& code) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(0);
  std::size_t length;
  char32_t min;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsXmlCharacter(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

}  // namespace

std::string XmlCharactersOnly(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    char32_t code = 0;
    const std::size_t length = DecodeUtf8(text, code);
    if (length == 0) {
      text.remove_prefix(1);  // not UTF-8: dropped, and the next byte tried
      continue;
    }
    if (IsXmlCharacter(code)) out.append(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

}  // namespace plx
