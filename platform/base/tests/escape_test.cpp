/*
 * Checks both modes of Compression against tables of UTF-8 input and expected output: false
 * escapes selected characters, true turns each UTF-16 unit into a decimal reference.
 */
#include "platform/base/escape.h"

#include <gtest/gtest.h>

namespace plx {
namespace {

TEST(PlxBaseEscape, Selective) {
  // Escaping is not idempotent: an ampersand that already starts an entity is escaped again. The
  // NUL case passes its length, since a plain literal would end at the NUL.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a<b & 'c'", "a&lt;b &amp; &apos;c&apos;"},
      {"[x]", "&#91;x&#93;"},
      {"100%", "100&#37;"},
      {"\xC3\xA9 \xE2\x82\xAC", "\xC3\xA9 \xE2\x82\xAC"},  // é and € stay
      {"a  b", "a  b"},
      {"&amp;", "&amp;amp;"},
      {"\"q\"", "&quot;q&quot;"},
      {"!#$%", "&#33;&#35;&#36;&#37;"},
      {"a\tb\r\nc", "a&#9;b&#13;&#10;c"},
      {"\x01\x1F", "&#1;&#31;"},
      {"{|}~", "{|}~"},
      {"a>b", "a&gt;b"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},     // NUL stays
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},              // surrogate pair stays whole
      {"x\xEF\xBF\xBF", "x\xEF\xBF\xBF"},                    // U+FFFF
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Compression(in, false), out) << in;
}

TEST(PlxBaseEscape, AllNumeric) {
  // U+1F600 splits into 0xD83D and 0xDE00, hence 55357 and 56832. U+8000 must come out as 32768,
  // not as a negative 16-bit number.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Ab 1", "&#65;&#98;&#32;&#49;"},
      {"\xE8\x80\x80", "&#32768;"},         // U+8000
      {"\xEF\xBF\xBD", "&#65533;"},         // U+FFFD
      {"\xF0\x9F\x98\x80", "&#55357;&#56832;"},  // one reference per surrogate
      {std::string("\0", 1), "&#0;"},
      {"\xC3\xA9", "&#233;"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Compression(in, true), out) << in;
}

}  // namespace
}  // namespace plx
