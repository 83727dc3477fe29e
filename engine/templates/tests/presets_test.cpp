/*
 * Checks the built-in colour schemes, which are handed out as the text of one colorscheme element
 * each. A table fixes each text's length, outer line breaks, name and page colour, and a loop
 * fetches the text by method pointer and again by method name. The text also goes through
 * TemplateButtonStates, which must give back the same page colour. The table has to keep the order
 * of cPresets::Schemes(), since both are walked with one index. Two smaller tests cover single
 * elements and creation by ProgID.
 */
#include "engine/templates/presets.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/templates/button_states.h"
#include "platform/com/com.h"

namespace tsy {
namespace {

// The member pointer lets one loop call every getter. leading and trailing say whether the text
// begins or ends with a line break, which differs between schemes and counts towards length.
struct Row {
  std::string (cPresets::*method)() const;
  const char* name;
  std::size_t length;
  bool leading, trailing;
  const char* firstLine;  // the first element line
  const char* html;       // htmlBgColor without 0x
};

TEST(Presets, OneRowPerScheme) {
  const Row rows[] = {
      {&cPresets::GetDefaultScheme, "default", 1980, true, false, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetBlueDeepScheme, "blue deep", 1985, false, true, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetBlueLightScheme, "blue light", 1983, false, false, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetCharcoalScheme, "charcoal", 1983, false, true, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetCreamyScheme, "creamy", 1979, true, false, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetGreenPharmaScheme, "green pharma", 1985, true, false,
       "<enabled>true</enabled>", "6c6c6c"},
      {&cPresets::GetGreenScifiScheme, "green sci-fi", 1990, true, true, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetGunshipGreyScheme, "gunship grey", 1987, true, true, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetMochaBeanScheme, "mocha bean", 1986, false, true, "<enabled>true</enabled>",
       "cfc6b4"},
      {&cPresets::GetRedDawgScheme, "red dawg", 1984, false, true, "<enabled>true</enabled>",
       "6c6c6c"},
      {&cPresets::GetSouthWesternScheme, "southwestern", 1990, true, true,
       "<enabled>true</enabled>", "6c6c6c"},
  };
  const cPresets presets;
  // The wide pattern finds the candidates and the strict one judges them: 0xFFF is found by the
  // first and fails the second, where the strict one alone would miss it.
  const std::regex color("0x[0-9a-f]{6}");
  const std::regex anyHex("0x[0-9A-Fa-f]+");
  std::size_t i = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string text = (presets.*r.method)();
    EXPECT_EQ(text, (presets.*r.method)());  // the same every call
    // Counted in UTF-16 units: every character is ASCII.
    EXPECT_EQ(text.size(), r.length);
    EXPECT_EQ(text.starts_with("\r\n"), r.leading);
    EXPECT_EQ(text.ends_with("\r\n"), r.trailing);
    const std::size_t open = text.find("<colorscheme subversion=\"J (generated)\">\r\n    ");
    // A leading line break is two characters, so the element starts at 2, otherwise at 0.
    EXPECT_EQ(open, r.leading ? 2u : 0u);
    EXPECT_NE(text.find(std::string("\r\n    ") + r.firstLine + "\r\n    <schemename>" + r.name +
                        "</schemename>"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n    <htmlBgColor>0x" + std::string(r.html) +
                        "</htmlBgColor>\r\n</colorscheme>"),
              std::string::npos);
    EXPECT_EQ(text.find('\t'), std::string::npos);
    // Every colour is lower-case hexadecimal.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), anyHex);
         it != std::sregex_iterator(); ++it) {
      EXPECT_TRUE(std::regex_match(it->str(), color)) << it->str();
    }
    // The publish reader takes the page colour from it.
    TemplateButtonStates s;
    s.LoadPlayerTemplateXML(text);
    EXPECT_EQ(s.GetTemplateBGColor(), r.html);
    // Late binding by name, in the order of the methods.
    ASSERT_LT(i, cPresets::Schemes().size());
    EXPECT_EQ(presets.Scheme(cPresets::Schemes()[i].method), text);
    ++i;
  }
  // Catches a scheme listed without a row here; the bound check in the loop catches the reverse.
  EXPECT_EQ(i, cPresets::Schemes().size());
  EXPECT_EQ(presets.Scheme("GetNoSuchScheme"), std::nullopt);
  EXPECT_EQ(cPresets::Schemes()[1].listEntry, "Blue deep");
}

TEST(Presets, EveryElementOnceWithTheSeparatorSpelledAsStored) {
  const std::string text = cPresets().GetGreenScifiScheme();
  for (const char* e : {"<outlineSeperatorColor>", "</outlineSeperatorColor>", "<enabled>",
                        "<gradColor3b>", "</ttBorderColor>"}) {
    // The second search starts one character further on, so a repeated tag would be found.
    const std::size_t first = text.find(e);
    ASSERT_NE(first, std::string::npos) << e;
    EXPECT_EQ(text.find(e, first + 1), std::string::npos) << e;
  }
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 42);  // 39 elements, 2 ends, 1 leading
}

TEST(Presets, CreatedByItsProgId) {
  auto p = plx::CreateObject<cPresets>("TsyPPTConvXP.cPresets");
  ASSERT_NE(p, nullptr);
  // Blue light has no line break at either end, so its tags can be compared directly.
  EXPECT_TRUE(p->GetBlueLightScheme().starts_with("<colorscheme"));
  EXPECT_TRUE(p->GetBlueLightScheme().ends_with("</colorscheme>"));
}

}  // namespace
}  // namespace tsy
