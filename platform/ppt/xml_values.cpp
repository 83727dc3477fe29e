/*
 * Pulls element values out of text by searching for literal tags, and cuts a short identifier from
 * a GUID. Both readers convert to UTF-16 and share Scan, differing in how far it skips after a
 * closing tag and in what they do with each value.
 */
#include "platform/ppt/xml_values.h"

#include "platform/base/text.h"

namespace ppt {

namespace {

// The scan shared by both readers; skip is the number of characters dropped
// after each closing tag. Calls found(value) for every closing tag.
template <class Found>
void Scan(std::u16string_view open, std::u16string_view close, std::u16string_view text,
          std::size_t skip, Found found) {
  if (open.empty() || close.empty()) return;
  std::size_t rest = 0;  // start of the rest in text
  // The skip can carry rest past the end of the text; this test ends the walk before find and
  // substr see such a position.
  while (rest < text.size()) {
    const std::size_t p = text.find(close, rest);
    if (p == std::u16string_view::npos) return;
    const std::u16string_view piece = text.substr(rest, p - rest);
    const std::size_t q = piece.find(open);
    // With skip 1, the "<" of an adjacent "<a>2" is gone and the piece is "a>2": no tag is found,
    // and cutting 3 - 1 = 2 units leaves "2".
    const std::size_t from = q == std::u16string_view::npos ? open.size() - 1 : q + open.size();
    found(from < piece.size() ? piece.substr(from) : std::u16string_view{});
    rest = p + close.size() + skip;
  }
}

}  // namespace

std::string GetXMLValue(std::string_view open, std::string_view close, std::string_view text) {
  const std::u16string o = plx::Utf8ToUtf16(open);
  const std::u16string c = plx::Utf8ToUtf16(close);
  const std::u16string t = plx::Utf8ToUtf16(text);
  // A view into t, so t must live until the conversion below.
  std::u16string_view last;
  Scan(o, c, t, 2, [&](std::u16string_view v) { last = v; });
  return plx::Utf16ToUtf8(last);
}

void GetXMLValues(std::string_view open, std::string_view close, std::vector<std::string>& values,
                  std::string_view text) {
  const std::u16string o = plx::Utf8ToUtf16(open);
  const std::u16string c = plx::Utf8ToUtf16(close);
  const std::u16string t = plx::Utf8ToUtf16(text);
  Scan(o, c, t, 1, [&](std::u16string_view v) { values.push_back(plx::Utf16ToUtf8(v)); });
}

std::string NewShortGUID(plx::RandomSource& random) {
  try {
    const std::string text = plx::FormatGuid(plx::NewGuid(random));  // {8-4-4-4-12}
    // The text has 38 characters: from 38 - 13 = 25, twelve digits are taken and the closing brace
    // is left out.
    return text.substr(text.size() - 13, 12);
  } catch (...) {
    return {};
  }
}

}  // namespace ppt
