/*
 * Makes one-line XML elements out of arbitrary text and cleans the text of slide entries.
 * CdataElement and TextElement differ only in the node type they pass to ElementLine, which
 * filters the text, builds a one-element pugixml document and prints it; escaping and the
 * splitting of "]]>" are left to pugixml.
 */
#include "engine/support/xml_text.h"

#include <pugixml.hpp>

#include <cstdint>

#include "platform/base/text.h"

namespace tsy {
namespace {

// pugixml may deliver its output in several pieces, so write appends.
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
  // Filtered before it is passed on as a C string, where an embedded NUL would cut the text short.
  const std::string clean = XmlCharactersOnly(text);
  // An empty CDATA section still needs its node to be printed; empty plain text gets no child.
  if (child == pugi::node_cdata || !clean.empty())
    element.append_child(child).set_value(clean.c_str());
  StringWriter out;
  doc.print(out, "",
            pugi::format_raw | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
            pugi::encoding_utf8);
  return out.text;
}

}  // namespace

std::string CdataElement(std::string_view name, std::string_view text) {
  return ElementLine(name, pugi::node_cdata, text);
}

std::string TextElement(std::string_view name, std::string_view text) {
  return ElementLine(name, pugi::node_pcdata, text);
}

std::string CleanSlideEntryText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Vertical tabs go first, so that CR, VT, LF closes up to a CR LF pair and becomes one blank:
  // "a\r\v\nb" gives "a b".
  for (char c : text)
    if (c != '\v') out += c;
  return plx::ReplaceAll(out, "\r\n", " ");
}

}  // namespace tsy
