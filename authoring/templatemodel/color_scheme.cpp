/*
 * Holds a colour scheme as an array of strings whose positions follow the shared field order, so a
 * name is turned into an index before a value is read or stored. Reading fills that array from a
 * scheme text, and the preview writer turns it back into text. Naming a scheme works on the text
 * alone and leaves the rest of it as it was. Values are checked for form only when a caller asks
 * for it.
 */
#include "authoring/templatemodel/color_scheme.h"

#include <algorithm>

#include "engine/templates/scan.h"
#include "platform/base/trace.h"

namespace authoring {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// The preview text's lines: the fields in their order, tab-indented, then
// the plain ones unindented.
bool IsPlainField(std::string_view field) {
  // A name that is no field gives a null pointer and counts as not plain.
  const tsy::templates::ColorSchemeField* f = tsy::templates::FindColorSchemeField(field);
  return f && f->plain;
}

// Get returns a reference, so its answer for an unknown name must be an object that outlives the
// call.
const std::string kEmpty;

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

bool IsColorSchemeFlag(std::string_view field) {
  const tsy::templates::ColorSchemeField* f = tsy::templates::FindColorSchemeField(field);
  return f && f->kind == tsy::templates::FieldKind::kFlag;
}

std::optional<std::size_t> ColorSchemeFieldIndex(std::string_view field) {
  for (std::size_t i = 0; i < kColorSchemeFields.size(); ++i) {
    if (kColorSchemeFields[i] == field) return i;
  }
  return std::nullopt;
}

const std::string& ColorSchemeValues::Get(std::string_view field) const {
  const auto i = ColorSchemeFieldIndex(field);
  return i ? values[*i] : kEmpty;
}

bool ColorSchemeValues::Set(std::string_view field, std::string value) {
  const auto i = ColorSchemeFieldIndex(field);
  if (!i) return false;
  values[*i] = std::move(value);
  return true;
}

ColorSchemeValues ReadColorScheme(std::string_view text) {
  ColorSchemeValues scheme;
  for (std::size_t i = 0; i < kColorSchemeFields.size(); ++i) {
    std::string value = tsy::templates::ValueOf(kColorSchemeFields[i], text);
    // One "<" or "&" anywhere drops the whole value, not just that character: "a&b" reads as
    // empty.
    if (value.find_first_of("<&") != std::string::npos) {
      plx::Trace("Color scheme: the value of ", kColorSchemeFields[i],
                 " holds markup and reads as empty");
      value.clear();
    }
    scheme.values[i] = std::move(value);
  }
  return scheme;
}

std::string ColorSchemePreviewText(const ColorSchemeValues& values) {
  std::string text = "<colorscheme>";
  text += kCrLf;
  auto line = [&](std::string_view indent, std::string_view element, std::string_view value) {
    text.append(indent).append("<").append(element).append(">").append(value);
    text.append("</").append(element).append(">").append(kCrLf);
  };
  // Written as a constant, not taken from the values. The line comes out as a tab,
  // "<enabled>true</enabled>" and CR LF.
  line("\t", "enabled", "true");
  // Two passes over the same order put the plain fields last while each group keeps its own
  // sequence.
  for (const std::string_view field : kColorSchemeFields)
    if (!IsPlainField(field)) line("\t", field, values.Get(field));
  for (const std::string_view field : kColorSchemeFields)
    if (IsPlainField(field)) line("", field, values.Get(field));
  text += "</colorscheme>";
  text += kCrLf;
  return text;
}

std::string InsertSchemeName(std::string_view name, std::string_view text) {
  constexpr std::string_view kOpen = "<schemename>", kClose = "</schemename>";
  const std::size_t open = text.find(kOpen);
  // A missing opening tag makes close npos too, so the single test below covers both cases. The
  // search starts behind the opening tag, so a stray closing tag before it is not matched.
  const std::size_t close =
      open == std::string_view::npos ? open : text.find(kClose, open + kOpen.size());
  if (close != std::string_view::npos) {
    // Both tags are kept and only what lies between them is replaced: with the name "Sky",
    // "<schemename>Old</schemename>" becomes "<schemename>Sky</schemename>".
    std::string out(text.substr(0, open + kOpen.size()));
    out.append(name).append(text.substr(close));
    return out;
  }
  // No element to fill: one is added after the root's opening tag.
  const std::string element = std::string(kOpen) + std::string(name) + std::string(kClose);
  std::size_t at = 0;
  // The search leaves out the ">" so that a root with attributes matches too. For a text starting
  // "<colorscheme>" at becomes 13; it stays 0 when there is no root or its tag never ends.
  if (const std::size_t root = text.find("<colorscheme"); root != std::string_view::npos) {
    const std::size_t end = text.find('>', root);
    if (end != std::string_view::npos) at = end + 1;
  }
  std::string out(text.substr(0, at));
  // Behind the root the element opens a tabbed line of its own and the text that follows supplies
  // the line end. At the start of the text it needs its own CR LF instead.
  if (at > 0) out.append(kCrLf).append("\t");
  out.append(element);
  if (at == 0) out.append(kCrLf);
  out.append(text.substr(at));
  return out;
}

bool IsValidColorSchemeValue(std::string_view field, std::string_view value) {
  if (IsColorSchemeFlag(field)) return value == "true" || value == "false";
  // The scheme's name is a field but neither a colour nor a flag, so it is refused here along with
  // unknown names.
  if (!ColorSchemeFieldIndex(field) || field == "schemename") return false;
  // "0xff8800" passes with 2 + 6 characters; "0xFF8800" fails in the loop below on its capitals.
  if (value.size() != 8 || value.substr(0, 2) != "0x") return false;
  for (const char c : value.substr(2)) {
    if (!IsLowerHex(c)) return false;
  }
  return true;
}

}  // namespace authoring
