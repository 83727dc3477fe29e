#include "engine/support/xml_text.h"

#include <pugixml.hpp>

#include <cstdint>

#include "platform/base/text.h"

namespace tsy {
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

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

// One element line: the element with the given child, printed without
// declaration, indentation or self-closing tags.
std::string ElementLine(std::string_view name, pugi::xml_node_type child, std::string_view text) {
  pugi::xml_document doc;
  pugi::xml_node element = doc.append_child(std::string(name).c_str());
  const std::string clean = XmlCharactersOnly(text);
  if (child == pugi::node_cdata || !clean.empty())
    element.append_child(child).set_value(clean.c_str());
  StringWriter out;
  doc.print(out, "",
            pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
            pugi::encoding_utf8);
  return out.text;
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

std::string CdataElement(std::string_view name, std::string_view text) {
  return ElementLine(name, pugi::node_cdata, text);
}

std::string TextElement(std::string_view name, std::string_view text) {
  return ElementLine(name, pugi::node_pcdata, text);
}

std::string CleanSlideEntryText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\v') out += c;
  return plx::ReplaceAll(out, "\r\n", " ");
}

}  // namespace tsy
