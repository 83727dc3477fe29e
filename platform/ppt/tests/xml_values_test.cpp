/*
 * Pins down how the XML value helpers cut pieces out by plain tag matching, and that short ids are
 * well formed. A table runs the same inputs through the single-value and the list helper, because
 * the two differ when elements repeat: one ends up with the last piece, the other appends what it
 * finds. Further cases cover UTF-16 counting, nested lookups, long input, empty tags and seeded
 * ids.
 */
#include "platform/ppt/xml_values.h"

#include <gtest/gtest.h>

#include <set>

namespace ppt {
namespace {

using V = std::vector<std::string>;

// The two expected results can differ for one text. With two adjacent elements the single-value
// helper skips two characters of the second opening tag, the five left before the closing tag are
// cut at 6 - 1 = 5, and the result is empty, while the list holds both.
struct Case {
  const char* name;
  std::string text;
  std::string value;  // GetXMLValue
  V values;           // GetXMLValues
};

TEST(AuthCoreXmlValues, Table) {
  const Case cases[] = {
      {"once with text around", "x<a><Name>Bob</Name>\r\n</a>", "Bob", {"Bob"}},
      {"no closing tag", "<Name>Bob", "", {}},
      {"empty element", "<Name></Name>", "", {""}},
      {"two separated by a line break", "<Name>A</Name>\n<Name>B</Name>\n", "B", {"A", "B"}},
      {"two adjacent", "<Name>A</Name><Name>B</Name>", "", {"A", "B"}},
      {"nested in itself", "<Name>a<Name>b</Name></Name>", "a<Name>b", {"a<Name>b"}},
      {"other case not found", "<name>A</name>", "", {}},
      {"CDATA and blanks kept", "<Name><![CDATA[ x ]]></Name>", "<![CDATA[ x ]]>",
       {"<![CDATA[ x ]]>"}},
      // Without its attribute the opening tag is not found: the piece is cut
      // at the opening tag's length minus one.
      {"attribute must be passed", "<Name id=\"1\">A</Name>", " id=\"1\">A", {" id=\"1\">A"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetXMLValue("<Name>", "</Name>", c.text), c.value) << c.name;
    // The first entry shows that the helper appends to the caller's list and does not clear it.
    V values{"kept"};
    GetXMLValues("<Name>", "</Name>", values, c.text);
    V expected{"kept"};
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(values, expected) << c.name;
  }
}

TEST(AuthCoreXmlValues, WithAttributePassedWhole) {
  EXPECT_EQ(GetXMLValue("<item id=\"6000\">", "</item>", "<item id=\"6000\">T</item>"), "T");
}

TEST(AuthCoreXmlValues, CountsUtf16Units) {
  // The two characters skipped after a closing tag are UTF-16 units: an emoji
  // (two units) is all that is skipped, and the piece "1234" is cut at 2.
  EXPECT_EQ(GetXMLValue("<a>", "</a>", "<a>1</a>\xF0\x9F\x98\x80" "1234</a>"), "34");
  // The accented letter is one unit, so the digit 1 is skipped with it; the piece 234 is cut at 2
  // and leaves 4.
  EXPECT_EQ(GetXMLValue("<a>", "</a>", "<a>1</a>\xC3\xA9" "1234</a>"), "4");
  V values;
  GetXMLValues("<v>", "</v>", values, "<v>\xC3\xA9</v>\xC3\xA9<v>\xE2\x82\xAC</v>");
  EXPECT_EQ(values, (V{"\xC3\xA9", "\xE2\x82\xAC"}));
}

TEST(AuthCoreXmlValues, SectionThenElements) {
  const std::string doc =
      "<playerproperties>\r\n<outlinepanel>\r\n<tabs>\r\n<defaulttab>notes</defaulttab>\r\n"
      "</tabs>\r\n</outlinepanel>\r\n</playerproperties>";
  const std::string tabs = GetXMLValue("<tabs>", "</tabs>", doc);
  EXPECT_EQ(GetXMLValue("<defaulttab>", "</defaulttab>", tabs), "notes");
}

TEST(AuthCoreXmlValues, LongTextsHaveNoLimit) {
  const std::string text = std::string(40000, 'x') + "<a>far</a>";
  EXPECT_EQ(GetXMLValue("<a>", "</a>", text), "far");
}

TEST(AuthCoreXmlValues, EmptyTagsGiveNothing) {
  EXPECT_EQ(GetXMLValue("", "</a>", "<a>x</a>"), "");
  EXPECT_EQ(GetXMLValue("<a>", "", "<a>x</a>"), "");
  V values;
  GetXMLValues("<a>", "", values, "<a>x</a>");
  EXPECT_TRUE(values.empty());
}

TEST(AuthCoreShortGuid, TwelveHexDigitsAndFresh) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = NewShortGUID();
    ASSERT_EQ(id.size(), 12u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
  // Equal seeds must give equal ids.
  plx::SeededRandom a(3), b(3);
  EXPECT_EQ(NewShortGUID(a), NewShortGUID(b));
}

}  // namespace
}  // namespace ppt
