#include "engine/templates/scan.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tsy::templates
