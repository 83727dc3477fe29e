// Small helpers over pugixml for the package's parts: elements and attributes
// are found by their local name, whatever prefix a producer chose; new parts
// are built as pugixml documents and written by Serialize, which escapes what
// XML needs escaped.
#pragma once

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace pptx {

inline constexpr double kEmuPerPoint = 12700.0;

// The largest length taken from a file, in EMU (2^31 - 1, some 169,000
// points): far past any slide, and small enough that every later turn into
// pixels, twips or whole numbers stays in range.
inline constexpr double kMaxEmu = 2147483647.0;

// A number read from a part, bounded: not a number gives fallback; a value
// past ±limit (an infinity, 1e308, ±2^63) gives the nearest bound. Every
// number the reader takes from a file passes here.
inline double Bounded(double v, double limit, double fallback = 0) {
  return std::isnan(v) ? fallback : std::clamp(v, -limit, limit);
}
inline double Num(const pugi::xml_attribute& a, double limit, double fallback = 0) {
  return a ? Bounded(a.as_double(fallback), limit, fallback) : fallback;
}

inline std::string_view LocalName(std::string_view qualified) {
  const auto colon = qualified.find(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}
inline std::string_view Local(const pugi::xml_node& n) { return LocalName(n.name()); }

// The first child element with that local name.
inline pugi::xml_node Child(const pugi::xml_node& n, std::string_view local) {
  for (auto c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && Local(c) == local) return c;
  return {};
}
// A path of local names: Path(sp, {"nvSpPr", "nvPr", "ph"}).
inline pugi::xml_node Path(pugi::xml_node n, std::initializer_list<std::string_view> locals) {
  for (auto l : locals) {
    if (!n) break;
    n = Child(n, l);
  }
  return n;
}
// An attribute without a prefix ("id", "name").
inline pugi::xml_attribute Attr(const pugi::xml_node& n, const char* name) { return n.attribute(name); }
// An attribute of the relationships namespace ("r:id", "r:embed") by local name.
inline pugi::xml_attribute RelAttr(const pugi::xml_node& n, std::string_view local) {
  for (auto a = n.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (name.find(':') != std::string_view::npos && LocalName(name) == local &&
        !name.starts_with("xmlns"))
      return a;
  }
  return {};
}

inline bool BoolAttr(const pugi::xml_node& n, const char* name, bool fallback) {
  auto a = n.attribute(name);
  if (!a) return fallback;
  std::string_view v = a.value();
  return v == "1" || v == "true" || v == "on";
}

// The prefix bound to a namespace on the root element ("" when none).
inline std::string PrefixOf(const pugi::xml_node& root, std::string_view ns) {
  for (auto a = root.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (name.starts_with("xmlns:") && ns == a.value()) return std::string(name.substr(6));
  }
  return {};
}

inline constexpr const char* kNsRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsPml = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kNsDml = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kRelTypeBase =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// ---- Writing -----------------------------------------------------------------------

// Text an XML part can hold: control characters other than tab, line feed and
// carriage return are dropped (XML 1.0 has no way to write them).
inline std::string XmlText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
  return out;
}

// Appends an attribute with a value.
inline void SetAttr(pugi::xml_node n, const char* name, std::string_view value) {
  n.append_attribute(name).set_value(XmlText(value).c_str());
}

// Appends an element holding text.
inline pugi::xml_node AddText(pugi::xml_node parent, const char* name, std::string_view text) {
  auto el = parent.append_child(name);
  el.append_child(pugi::node_pcdata).set_value(XmlText(text).c_str());
  return el;
}

// Starts a new part: the declaration, then its root element.
inline pugi::xml_node StartPart(pugi::xml_document& doc, const char* root_name) {
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  return doc.append_child(root_name);
}

inline std::string Serialize(const pugi::xml_document& doc) {
  std::ostringstream os;
  doc.save(os, "", pugi::format_raw, pugi::encoding_utf8);
  return os.str();
}

}  // namespace pptx
