#include "engine/support/xml_text.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

namespace tsy {
namespace {

using namespace std::string_literals;

// The text of a parsed element line; fails the test when the line is
// not well-formed XML.
std::string ParsedText(const std::string& line, std::string_view name) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer(line.data(), line.size(), pugi::parse_default, pugi::encoding_utf8);
  EXPECT_TRUE(parsed) << parsed.description() << " in: " << line;
  EXPECT_EQ(std::string_view(doc.first_child().name()), name);
  std::string text;  // "]]>" spans two CDATA sections
  for (const pugi::xml_node part : doc.first_child().children()) text += part.value();
  return text;
}

TEST(XmlTextTest, CdataElements) {
  const struct {
    std::string text;
    std::string line;
    std::string parsed;  // what a reader gets back
  } cases[] = {
      {"", "<Notes><![CDATA[]]></Notes>", ""},
      {"Plain & <b>bold</b>", "<Notes><![CDATA[Plain & <b>bold</b>]]></Notes>",
       "Plain & <b>bold</b>"},
      {"a]]>b", "<Notes><![CDATA[a]]]]><![CDATA[>b]]></Notes>", "a]]>b"},
      {"]]>]]>x]]>", "<Notes><![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>x]]]]><![CDATA[>]]></Notes>",
       "]]>]]>x]]>"},
      {"]]]>", "<Notes><![CDATA[]]]]]><![CDATA[>]]></Notes>", "]]]>"},
      {"tab\there\nline", "<Notes><![CDATA[tab\there\nline]]></Notes>", "tab\there\nline"},
      {"bell\a nul\0 esc\x1b vt\v ff\f end"s, "<Notes><![CDATA[bell nul esc vt ff end]]></Notes>",
       "bell nul esc vt ff end"},
      {"Smile \U0001F600 \u4E2D \u00e9",
       "<Notes><![CDATA[Smile \U0001F600 \u4E2D \u00e9]]></Notes>",
       "Smile \U0001F600 \u4E2D \u00e9"},
      {"no\uFFFE\uFFFFt\uFFFDhis", "<Notes><![CDATA[not\uFFFDhis]]></Notes>", "not\uFFFDhis"},
  };
  for (const auto& c : cases) {
    const std::string line = CdataElement("Notes", c.text);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(ParsedText(line, "Notes"), c.parsed);
  }
}

TEST(XmlTextTest, TextElements) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"", "<SlideText></SlideText>"},
      {"a < b && c > d", "<SlideText>a &lt; b &amp;&amp; c &gt; d</SlideText>"},
      {"x]]>y", "<SlideText>x]]&gt;y</SlideText>"},
      {"\x01\x02\x7F", "<SlideText>\x7F</SlideText>"},
      {"\U0001F44D", "<SlideText>\U0001F44D</SlideText>"},
  };
  for (const auto& c : cases) {
    const std::string line = TextElement("SlideText", c.text);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(ParsedText(line, "SlideText"), XmlCharactersOnly(c.text));
  }
}

// Bytes that are not UTF-8 never reach the document.
TEST(XmlTextTest, OnlyValidUtf8Passes) {
  const struct {
    std::string text;
    std::string kept;
  } cases[] = {
      {"a\xFF"
       "b",
       "ab"},  // never a UTF-8 byte
      {"a\x80"
       "b",
       "ab"},                                    // continuation without a lead
      {"a\xC3", "a"},                            // cut short at the end
      {"\xC3(x", "(x"},                          // lead followed by no continuation
      {"\xC0\xAF", ""},                          // overlong "/"
      {"\xE0\x80\xAF", ""},                      // overlong, three bytes
      {"\xED\xA0\xBD\xED\xB8\x80", ""},          // a surrogate pair encoded one half at a time
      {"\xF4\x90\x80\x80", ""},                  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // U+1F600 as it should be
      {"\xEF\xBF\xBE|\xEF\xBF\xBD", "|\xEF\xBF\xBD"},  // U+FFFE goes, U+FFFD stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(XmlCharactersOnly(c.text), c.kept);
    EXPECT_EQ(ParsedText(CdataElement("Title", c.text), "Title"), c.kept);
  }
}

TEST(XmlTextTest, SlideEntryCleaning) {
  const struct {
    const char* text;
    const char* clean;
  } cases[] = {
      {"", ""},
      {"one\vtwo", "onetwo"},
      {"line\r\nnext", "line next"},
      {"para\rnext\nlast", "para\rnext\nlast"},
      {"a\r\v\nb", "a b"},
      {"\r\n\r\n", "  "},
      {"keep <&> ]]>", "keep <&> ]]>"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanSlideEntryText(c.text), c.clean) << c.text;
}

}  // namespace
}  // namespace tsy
