#include "engine/templates/scan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/templates/default_template.h"
#include "platform/ppt/xml_values.h"

namespace tsy::templates {
namespace {

TEST(TemplateScan, ValuesAndTheLastValueAsTheReadersFindThem) {
  using V = std::vector<std::string>;
  EXPECT_EQ(ValuesOf("tab", "<tab>a</tab><tab>b</tab>"), (V{"a", "b"}));
  EXPECT_EQ(ValuesOf("tab", "<tab>a</tab>\r\n<tab>b</tab>"), (V{"a", "b"}));
  // The last value skips the line break after a closing tag: elements
  // written back to back read as empty.
  EXPECT_EQ(ValueOf("tab", "<tab>a</tab>\r\n<tab>b</tab>"), "b");
  EXPECT_EQ(ValueOf("tab", "<tab>a</tab><tab>b</tab>"), "");
  // A stretch without the start tag: from the position of the tag's length.
  EXPECT_EQ(ValueOf("labeltext", "0123456789ABCDEF</labeltext>"), "ABCDEF");
  EXPECT_EQ(ValueOf("x", "no closing tag"), "");
  EXPECT_EQ(Between("<enabled>", "</enabled><expandmode>",
                    "<enabled>true</enabled><expandmode>free</expandmode><enabled>x</enabled>"),
            "true");
  EXPECT_TRUE(FlagOf("loop", "<loop>TRUE</loop>"));
  EXPECT_FALSE(FlagOf("loop", "<loop> true</loop>"));
  EXPECT_EQ(FirstOf("mode1", "<mode1>a</mode1><mode1>b</mode1>"), "a");
  EXPECT_TRUE(StretchHasTrue("<a>xx TrUe</b>", "<a>", "</b>"));
  EXPECT_FALSE(StretchHasTrue("<a>xx</b>true", "<a>", "</b>"));
  EXPECT_TRUE(StretchHasTrue("<a>xx true", "<a>", "</b>"));
}

TEST(TemplateScan, PositionsAreWide) {
  const std::string pad(70000, 'p');
  EXPECT_EQ(ValueOf("v", pad + "<v>far</v>"), "far");
  EXPECT_EQ(ValuesOf("v", "<v>" + pad + "</v>\r\n<v>b</v>").at(1), "b");
}

// The lookups hand the scanners only the part of the text their walk covers:
// the answers must be the scanners' own on the whole text.
TEST(TemplateScan, AnswersAreTheScannersOwnOnTheWholeText) {
  const std::string pieces[] = {"<a>", "</a>", "x", "\r\n", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                "<",   "a>"};
  std::mt19937 random(19);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int n = static_cast<int>(random() % 14);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    EXPECT_EQ(ValueOf("a", text), ppt::GetXMLValue("<a>", "</a>", text)) << text;
    std::vector<std::string> whole;
    ppt::GetXMLValues("<a>", "</a>", whole, text);
    EXPECT_EQ(ValuesOf("a", text), whole) << text;
  }
}

// A template is a document whose element is <playerproperties>, not a
// file holding that text: the outline is parsed, while the texts inside may
// hold markup of their own (the format keeps them unescaped).
TEST(TemplateScan, APlayerTemplateIsADocumentOfItsElement) {
  const char* root = std::getenv("PLX_SOURCE_DIR");
  const std::filesystem::path fixtures =
      std::filesystem::path(root ? root : ".") / "engine/templates/tests/fixtures";
  for (const char* name : {"old_markup.xml", "old_full.xml", "old_ansi.xml"}) {
    plx::Result<std::string> text = ReadTemplateText(fixtures / name);
    ASSERT_TRUE(text) << name;
    EXPECT_TRUE(CheckPlayerTemplateText(*text)) << name;
  }
  EXPECT_TRUE(CheckPlayerTemplateText(DefaultTemplateText()));
  struct Case {
    const char* text;
    const char* reason;  // "" when it is a template
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!-- a note -->\r\n<playerproperties "
       "version='1.06'><x>a < b & <c></x></playerproperties >\r\n<!-- end -->\r\n",
       ""},
      {"<playerproperties></playerproperties>", ""},
      {"Notes on the format: <playerproperties version=\"1.06\"> holds the panels.",
       "does not begin with a <playerproperties> element"},
      {"<notes><playerproperties></playerproperties></notes>",
       "does not begin with a <playerproperties> element"},
      {"<playerpropertiesX></playerpropertiesX>", "does not begin"},
      {"<playerproperties version=\"1.06\" />", "does not begin"},
      {"<playerproperties version=1.06></playerproperties>", "does not begin"},
      {"<playerproperties version=\"1.06\"><builtins><logopanel>",
       "does not end with </playerproperties>"},
      {"<playerproperties></playerproperties> and more", "does not end with"},
      {"<?xml version=\"1.0\"<playerproperties></playerproperties>", "is not closed"},
      {"", "does not begin"},
  };
  for (const Case& c : cases) {
    const plx::Status status = CheckPlayerTemplateText(c.text);
    EXPECT_EQ(static_cast<bool>(status), *c.reason == '\0') << c.text;
    if (!status) {
      EXPECT_NE(status.Reason().find(c.reason), std::string::npos) << status.Reason();
    }
  }
}

}  // namespace
}  // namespace tsy::templates
