// Small helpers over pugixml for the package's parts: elements and attributes
// are found by their local name, whatever prefix a producer chose.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace pptx {

inline constexpr double kEmuPerPoint = 12700.0;

// Text for an XML attribute or element; control characters XML cannot hold
// are dropped.
inline std::string Esc(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += c;
    }
  }
  return out;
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

}  // namespace pptx
