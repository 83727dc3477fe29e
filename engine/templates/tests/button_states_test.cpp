/*
 * Checks how template text becomes the flags, browser numbers and background colour that
 * TemplateButtonStates answers with. Most tests load a fragment with LoadPlayerTemplateXML and
 * read the fields and getters; one goes through files and one through an object made by its
 * ProgID. Several load twice into the same object, because the order of loads matters: the
 * outline, info and mode flags go back to false on empty text, while the logo and module flags
 * keep their earlier values. Numbers that don't fit are likewise left at what the previous load
 * gave.
 */
#include "engine/templates/button_states.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/templates/default_template.h"
#include "platform/base/paths.h"
#include "platform/com/com.h"

namespace tsy {
namespace {

// Holds just the flags that an empty text must clear. The logo and module flags are left out
// because they survive such a load and are checked on their own.
struct Flags {
  bool shortcuts, info, outline, hideNumbers, outlineTab, slidesTab, searchTab, m1, m2, m3;
};

// Copies the fields and getter answers by value, so a later load into the same object doesn't
// alter a result already taken.
Flags Read(TemplateButtonStates& s) {
  return {.shortcuts = s.EnableShortcuts,
          .info = s.IsInfoPanelEnabled(),
          .outline = s.IsOutlinePanelEnabled(),
          .hideNumbers = s.HideSlideNumbers,
          .outlineTab = s.EnableOutlineTab,
          .slidesTab = s.EnableThumbnailsTab,
          .searchTab = s.EnableSearchTab,
          .m1 = s.IsDisplayMode1Enabled(),
          .m2 = s.IsDisplayMode2Enabled(),
          .m3 = s.IsDisplayMode3Enabled()};
}

TEST(TemplateButtonStates, EmptyTextGivesTheDefaultsAndKeepsLogoAndModules) {
  TemplateButtonStates s;
  s.LoadPlayerTemplateXML(templates::DefaultTemplateText());
  // Stops here if the first load didn't switch these on, so that a failure further down can only
  // mean the second load lost them.
  ASSERT_TRUE(s.IsLogoEnabled());
  ASSERT_TRUE(s.IsSendLinkPanelEnabled());
  // Set by the caller and not by the text; 3 only has to be a value the load would visibly disturb
  // if it wrote to this field.
  s.StartingTab = 3;
  s.LoadPlayerTemplateXML("");
  const Flags f = Read(s);
  // One true flag is enough to fail this, though the message won't say which one it was.
  EXPECT_FALSE(f.shortcuts || f.info || f.outline || f.hideNumbers || f.outlineTab || f.slidesTab ||
               f.searchTab || f.m1 || f.m2 || f.m3);
  EXPECT_EQ(s.GetTemplateBGColor(), "6c6c6c");
  EXPECT_EQ(s.SizeBrowser(), 0);
  EXPECT_EQ(s.ScaleBrowser(), 0);
  EXPECT_FALSE(s.AllowResize() || s.NoControls() || s.LaunchNewWindow());
  // Kept from the first load, and the caller's own value.
  EXPECT_TRUE(s.IsLogoEnabled());
  EXPECT_TRUE(s.IsSendLinkPanelEnabled());
  EXPECT_TRUE(s.IsBookmarkPanelEnabled());
  EXPECT_TRUE(s.IsAttachmentsPanelEnabled());
  EXPECT_EQ(s.StartingTab, 3);
}

TEST(TemplateButtonStates, DefaultTemplateReadsAsWritten) {
  TemplateButtonStates s;
  s.LoadPlayerTemplateXML(templates::DefaultTemplateText());
  const Flags f = Read(s);
  EXPECT_TRUE(f.shortcuts && f.info && f.outline && f.outlineTab && f.slidesTab && f.searchTab &&
              f.m1 && f.m2 && f.m3);
  EXPECT_FALSE(f.hideNumbers);
  EXPECT_EQ(s.SizeBrowser(), 1);
  EXPECT_EQ(s.ScaleBrowser(), 1);
  EXPECT_EQ(s.GetTemplateBGColor(), "6c6c6c");
}

TEST(TemplateButtonStates, EdgeCasesOfTheText) {
  struct Case {
    const char* name;
    const char* text;
    // Takes the object by non-const reference; the generic lambdas in the table bind their auto&
    // to the same type.
    std::function<bool(TemplateButtonStates&)> check;
  };
  // Trimming differs from element to element: " true " doesn't switch the info panel on, yet the
  // ids " 4000 " and " search " match once trimmed. Case differs too: TRUE counts as true for the
  // shortcuts, but the tab id "Outline" isn't recognised.
  const Case cases[] = {
      {"shortcuts TRUE", "<keyboardshortcuts><enabled>TRUE</enabled></keyboardshortcuts>",
       [](auto& s) { return s.EnableShortcuts; }},
      {"shortcuts empty", "<keyboardshortcuts></keyboardshortcuts>",
       [](auto& s) { return !s.EnableShortcuts; }},
      {"shortcuts unclosed reads to the end", "<keyboardshortcuts><enabled>true",
       [](auto& s) { return s.EnableShortcuts; }},
      {"info enabled not trimmed", "<infopanel><enabled> true </enabled></infopanel>",
       [](auto& s) { return !s.IsInfoPanelEnabled(); }},
      {"module id trimmed",
       "<modules><item><id> 4000 </id><enabled>true</enabled></item></modules>",
       [](auto& s) { return s.IsBookmarkPanelEnabled() && !s.IsSendLinkPanelEnabled(); }},
      {"last item of an id wins",
       "<modules><item><id>3000</id><enabled>true</enabled></item>\r\n"
       "<item><id>3000</id><enabled>false</enabled></item></modules>",
       [](auto& s) { return !s.IsAttachmentsPanelEnabled(); }},
      {"tab id case-sensitive",
       "<outlinepanel><tabs><tab><id>Outline</id></tab><tab><id> search </id></tab>"
       "</tabs></outlinepanel>",
       [](auto& s) { return !s.EnableOutlineTab && s.EnableSearchTab; }},
      {"outline panel's own enabled only",
       "<outlinepanel><enabled>false</enabled><expandmode>free</expandmode>"
       "<wraptext><enabled>true</enabled></wraptext></outlinepanel>",
       [](auto& s) { return !s.IsOutlinePanelEnabled(); }},
      {"empty browser settings reset", "<browsersettings></browsersettings>",
       [](auto& s) { return s.SizeBrowser() == 0 && !s.LaunchNewWindow(); }},
      {"size 2, size 2.5 rounds to 2",
       "<browsersettings><size>2.5</size><scale> 1</scale><LaunchNewWindow>True</LaunchNewWindow>"
       "</browsersettings>",
       [](auto& s) {
         // A size of 2.5 gives 2 and not 3. The leading space in the scale and the capital in
         // "True" do no harm.
         return s.SizeBrowser() == 2 && s.ScaleBrowser() == 1 && s.LaunchNewWindow();
       }},
      {"size beginning with a letter", "<browsersettings><size>x2</size></browsersettings>",
       [](auto& s) { return s.SizeBrowser() == 0; }},
      {"modes exact but lower-cased",
       "<displaymodes><mode1>TRUE</mode1><mode2>False</mode2>"
       "<mode3>true</mode3></displaymodes>",
       [](auto& s) {
         // The values are compared after lower-casing, so TRUE in mode1 counts as on.
         return s.IsDisplayMode1Enabled() && !s.IsDisplayMode2Enabled() &&
                s.IsDisplayMode3Enabled();
       }},
      {"hide slide numbers",
       "<outlinepanel><hideslidenumbers>true</hideslidenumbers></outlinepanel>",
       [](auto& s) { return s.HideSlideNumbers; }},
  };
  for (const Case& c : cases) {
    // A fresh object for each case, since flags kept from an earlier text would hide a wrong
    // answer.
    TemplateButtonStates s;
    s.LoadPlayerTemplateXML(c.text);
    EXPECT_TRUE(c.check(s)) << c.name;
  }
}

TEST(TemplateButtonStates, NumbersBeyondSixteenBitsKeepTheEarlierValue) {
  TemplateButtonStates s;
  // Gives both numbers a value other than 0, so that keeping them can be told apart from a reset.
  s.LoadPlayerTemplateXML("<browsersettings><size>2</size><scale>1</scale></browsersettings>");
  // A signed 16-bit number runs from -32768 to 32767, so neither 40000 nor -99999 fits and the
  // earlier 2 and 1 stay.
  s.LoadPlayerTemplateXML(
      "<browsersettings><size>40000</size><scale>-99999</scale><NoControls>true</NoControls>"
      "</browsersettings>");
  EXPECT_EQ(s.SizeBrowser(), 2);
  EXPECT_EQ(s.ScaleBrowser(), 1);
  EXPECT_TRUE(s.NoControls());  // the next value still read
}

TEST(TemplateButtonStates, LogoFlagKeptWhenTheNextTemplateHasNoLogoPanel) {
  TemplateButtonStates s;
  s.LoadPlayerTemplateXML("<logopanel><enabled>True</enabled></logopanel>");
  EXPECT_TRUE(s.IsLogoEnabled());
  // A text with no logo panel leaves the flag alone; the load after it shows that a panel saying
  // false does clear it.
  s.LoadPlayerTemplateXML("<infopanel></infopanel>");
  EXPECT_TRUE(s.IsLogoEnabled());
  s.LoadPlayerTemplateXML("<logopanel><enabled>false</enabled></logopanel>");
  EXPECT_FALSE(s.IsLogoEnabled());
}

// The prefix 0x or 0X is dropped and a single leading # stays. If nothing is left, or a quote, a
// space or a second # turns up, the answer is the default 6c6c6c. Six digits aren't required:
// "abc" passes as it is.
TEST(TemplateButtonStates, BackgroundColourIsNeverEmptyNorPrefixed) {
  struct Case {
    const char* stored;
    const char* read;
  } cases[] = {
      {"0x6c6c6c", "6c6c6c"}, {"0XCFC6B4", "CFC6B4"}, {"#ff00ff", "#ff00ff"},
      {"", "6c6c6c"},         {"0x", "6c6c6c"},       {"red\" onload=\"x", "6c6c6c"},
      {"##ff", "6c6c6c"},     {"abc", "abc"},         {"0x12 34", "6c6c6c"},
  };
  for (const Case& c : cases) {
    TemplateButtonStates s;
    s.LoadPlayerTemplateXML(std::string("<htmlBgColor>") + c.stored + "</htmlBgColor>");
    EXPECT_EQ(s.GetTemplateBGColor(), c.read) << c.stored;
    // The second read catches a getter that alters the stored colour while preparing its answer.
    EXPECT_EQ(s.GetTemplateBGColor(), c.read) << c.stored << " (read twice)";
  }
}

TEST(TemplateButtonStates, MissingFolderAndOversizedFilesReadAsEmptyText) {
  plx::TempDir dir;
  TemplateButtonStates s;
  s.LoadPlayerTemplateXML("<keyboardshortcuts>true</keyboardshortcuts>");
  s.LoadPlayerTemplate(dir.path() / "missing.xml");
  EXPECT_FALSE(s.EnableShortcuts);
  s.LoadPlayerTemplateXML("<keyboardshortcuts>true</keyboardshortcuts>");
  // Passes the folder itself where a file is expected.
  s.LoadPlayerTemplate(dir.path());
  EXPECT_FALSE(s.EnableShortcuts);
  const auto big = dir.path() / "big.xml";
  std::string text = "<keyboardshortcuts>true</keyboardshortcuts>";
  // Pads with spaces to 16,777,217 bytes, one more than 16 MB. The element stands at the very
  // front, so a reader that merely cut the file short would still meet it.
  text.resize((16u << 20) + 1, ' ');
  ASSERT_TRUE(plx::WriteFileAtomic(big, text));
  s.LoadPlayerTemplateXML("<keyboardshortcuts>true</keyboardshortcuts>");
  s.LoadPlayerTemplate(big);
  EXPECT_FALSE(s.EnableShortcuts);
}

TEST(TemplateButtonStates, CreatedByItsProgId) {
  auto s = plx::CreateObject<TemplateButtonStates>("TsyPPTConvXP.TemplateButtonStates");
  ASSERT_NE(s, nullptr);
  // Nothing has been loaded yet, so the default colour must already hold in a new object.
  EXPECT_EQ(s->GetTemplateBGColor(), "6c6c6c");
}

}  // namespace
}  // namespace tsy
