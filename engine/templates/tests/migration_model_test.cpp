// The migration model: its rules, its reader and its writer, as tables of
// template text in and choices, texts or lines out.
#include "engine/templates/migration_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/templates/scan.h"
#include "platform/base/paths.h"

namespace tsy::templates {
namespace {

using M = MigrationModel;

// Renders a row as its tick and its text, so one comparison covers order, ticks and starting mark:
// a ticked "Search tab" becomes "+Search tab", an unticked one "-Search tab".
std::vector<std::string> Entries(const CheckList& l) {
  std::vector<std::string> out;
  for (const ListEntry& e : l.entries) out.push_back((e.ticked ? "+" : "-") + e.text);
  return out;
}

// Parses into a fresh model, so nothing read by one case can reach the next.
M Read(std::string_view text) {
  M m;
  m.ParseTemplateText(text);
  return m;
}

// The settings store is new on each call, so two calls share no stored settings. TemplateText is
// called on a non-const model, hence the plain reference.
std::string Written(M& m) {
  plx::MemorySettingsStore settings;
  return m.TemplateText(settings);
}

// ---- Rules ---------------------------------------------------------------------

TEST(MigrationRules, InitialStateIsTheLoadersOwn) {
  M m;
  EXPECT_EQ(m.Value(Check::EnableShortcuts), 1);
  EXPECT_EQ(m.Value(Check::ShowSlideNumber), 1);
  // Each of these three boxes waits for another one: Resize and NoCtrls for Launch, PControls3 for
  // PControls2.
  EXPECT_FALSE(m.Enabled(Check::Resize));
  EXPECT_FALSE(m.Enabled(Check::NoCtrls));
  EXPECT_FALSE(m.Enabled(Check::PControls3));
  // A box keeps its text while it is disabled. The "3" belongs to a model that has read nothing;
  // parsing an empty text gives "1" instead.
  EXPECT_EQ(m.Text(TextBox::TooltipDelay), "3");
  EXPECT_FALSE(m.TextEnabled(TextBox::TooltipDelay));
  EXPECT_EQ(m.ComboIndex(Combo::BrowserSize), 1);
  EXPECT_EQ(m.ComboIndex(Combo::Scale), 1);
  EXPECT_EQ(m.ComboIndex(Combo::Flow), 0);
  EXPECT_EQ(Entries(m.GetList(List::Display)),
            (std::vector<std::string>{"-Standard view", "-No sidebar view", "-Slide only view"}));
  // 0 means that no starting view is chosen; 1, 2 and 3 stand for Standard, No sidebar and Slide
  // only, one more than the row in the display list.
  EXPECT_EQ(m.GetDefaultMode(), 0);
  EXPECT_FALSE(m.bDirty);
}

TEST(MigrationRules, LaunchTicksNoControlsEveryTime) {
  M m;
  // Cleared first, so that the 1 seen below must come from ticking Launch and not from an earlier
  // value.
  m.SetCheck(Check::NoCtrls, 0);
  m.SetCheck(Check::Launch, 1);
  EXPECT_EQ(m.Value(Check::NoCtrls), 1);
  EXPECT_TRUE(m.Enabled(Check::Resize));
  m.SetCheck(Check::Resize, 1);
  // Clearing Launch undoes what depended on it, including Resize, which was ticked by hand.
  m.SetCheck(Check::Launch, 0);
  EXPECT_EQ(m.Value(Check::NoCtrls), 0);
  EXPECT_EQ(m.Value(Check::Resize), 0);
  EXPECT_FALSE(m.Enabled(Check::NoCtrls));
}

TEST(MigrationRules, ClearingThePresenterPanelClearsAndDisablesItsOptions) {
  M m;
  m.SetCheck(Check::Panel1, 1);
  // The model's own rule enables the options without ticking them.
  EXPECT_EQ(m.Value(Check::Panel2), 0);
  EXPECT_TRUE(m.Enabled(Check::Panel2));
  // The options are ticked so that clearing Panel1 has values to reset; checking the enabled state
  // alone would not show that they are cleared.
  for (int i : {2, 3, 4}) m.SetCheck(PanelCheck(i), 1);
  m.SetCheck(Check::Panel1, 0);
  for (int i : {2, 3, 4}) {
    EXPECT_EQ(m.Value(PanelCheck(i)), 0) << i;
    EXPECT_FALSE(m.Enabled(PanelCheck(i))) << i;
  }
}

TEST(MigrationRules, ASideBarPanelOffersTheStandardViewAndTheLastOneWithdrawsIt) {
  M m;
  m.SetCheck(Check::Panel0, 1);
  EXPECT_EQ(m.Value(Check::Modes0), 1);
  EXPECT_EQ(m.ModeDefaultEntries(), std::vector<std::string>{"Standard"});
  // Offering Standard anew ticks the navigation panel.
  EXPECT_EQ(m.Value(Check::Panel5), 1);
  m.SetCheck(Check::Modes2, 1);
  EXPECT_EQ(m.ModeDefaultEntries(), (std::vector<std::string>{"Standard", "Slide only"}));
  // Panel5 was ticked by a rule, not by the test, and counts as a side-bar panel all the same. It
  // has to go before Panel0 can be the last one.
  m.SetCheck(Check::Panel5, 0);
  EXPECT_EQ(m.Value(Check::Modes0), 1);  // the logo panel is still on
  m.SetCheck(Check::Panel0, 0);
  EXPECT_EQ(m.Value(Check::Modes0), 0);
  EXPECT_EQ(m.ModeDefaultEntries(), std::vector<std::string>{"Slide only"});
  // Withdrawing Standard also disables its start-mode option, so a view that is not offered cannot
  // be picked there.
  EXPECT_FALSE(m.OptionEnabled(Options::StartMode, 0));
}

TEST(MigrationRules, ClearingTheOnlyOfferedModeLeavesItListed) {
  M m;
  m.SetCheck(Check::Modes2, 1);
  // The starting-view list keeps its last entry even when that mode is cleared, so an entry in the
  // list does not prove that its mode is ticked. In the side-bar test Standard could leave because
  // "Slide only" remained.
  m.SetCheck(Check::Modes2, 0);
  EXPECT_EQ(m.ModeDefaultEntries(), std::vector<std::string>{"Slide only"});
  EXPECT_EQ(m.Value(Check::Modes2), 0);
}

TEST(MigrationRules, NoSidebarIsInsertedInOrder) {
  M a;
  // Slide only is ticked before No sidebar on purpose: the place in the list follows the order of
  // the views, not the order of the ticks. Model b repeats this with an entry on both sides of the
  // inserted one.
  a.SetCheck(Check::Modes2, 1);
  a.SetCheck(Check::Modes1, 1);
  EXPECT_EQ(a.ModeDefaultEntries(), (std::vector<std::string>{"No sidebar", "Slide only"}));
  M b;
  b.SetCheck(Check::Modes0, 1);
  b.SetCheck(Check::Modes2, 1);
  b.SetCheck(Check::Modes1, 1);
  EXPECT_EQ(b.ModeDefaultEntries(),
            (std::vector<std::string>{"Standard", "No sidebar", "Slide only"}));
}

TEST(MigrationRules, WithdrawingTheStartingViewMovesIt) {
  M m;
  for (int k : {0, 1, 2}) m.SetCheck(ModeCheck(k), 1);
  m.ChooseModeDefault("Standard");
  EXPECT_EQ(m.GetDefaultMode(), 1);
  // The mark is part of the row's text, so moving the starting view rewrites two rows: the old one
  // loses the suffix and the new one gains it.
  EXPECT_EQ(m.GetList(List::Display).entries[0].text, "Standard view (Starting view)");
  m.SetCheck(Check::Modes0, 0);
  // The later assignment wins: "Slide only", then "No sidebar".
  EXPECT_EQ(m.ModeDefaultText(), "No sidebar");
  EXPECT_EQ(m.GetDefaultMode(), 2);
  EXPECT_EQ(m.GetList(List::Display).entries[1].text, "No sidebar view (Starting view)");
  EXPECT_EQ(m.GetList(List::Display).entries[0].text, "Standard view");
}

TEST(MigrationRules, SetAsStartingViewOnAnUntickedEntryOffersIt) {
  M m;
  m.SetCheck(Check::Modes0, 1);
  m.ChooseModeDefault("Standard");
  // PressDisplayDefault works on the current row, so the row must be chosen first. Row 2 is still
  // unticked here, and the press has to tick it, offer the mode and mark it in one go.
  m.SetListCurrent(List::Display, 2);
  m.PressDisplayDefault();
  EXPECT_EQ(m.Value(Check::Modes2), 1);
  EXPECT_EQ(m.GetDefaultMode(), 3);
  EXPECT_EQ(Entries(m.GetList(List::Display)),
            (std::vector<std::string>{"+Standard view", "-No sidebar view",
                                      "+Slide only view (Starting view)"}));
  // The flag must be down again once the press has been handled.
  EXPECT_FALSE(m.bSkipListClick);
}

TEST(MigrationRules, LongTitlesChooseOneOfTheTwoBoxes) {
  M m;
  // Option 0 is wrapping and option 1 is tooltips. Each choice sets one box and clears the other,
  // and the matching text box is enabled with it.
  m.SelectOption(Options::LongTitles, 0);
  EXPECT_EQ(m.Value(Check::WrapText), 1);
  EXPECT_EQ(m.Value(Check::ShowTooltips), 0);
  EXPECT_TRUE(m.TextEnabled(TextBox::WrapTextMaxChars));
  EXPECT_FALSE(m.TextEnabled(TextBox::TooltipDelay));
  m.SelectOption(Options::LongTitles, 1);
  EXPECT_EQ(m.Value(Check::WrapText), 0);
  EXPECT_EQ(m.Value(Check::ShowTooltips), 1);
  EXPECT_TRUE(m.TextEnabled(TextBox::TooltipDelay));
  // A change shows as an asterisk at the end of the caption, which a successful save takes off
  // again.
  EXPECT_TRUE(m.caption.ends_with('*'));
}

TEST(MigrationRules, UntickingTheStartingTabMovesTheMark) {
  // The text names two tabs, which become ticked rows 0 and 1. The reader adds Thumbnails and
  // Notes as unticked rows 2 and 3, which is why four rows are compared below.
  M m = Read(
      "<outlinepanel><tabs><tab><title><![CDATA[O]]></title><id>outline</id></tab>"
      "<tab><title><![CDATA[S]]></title><id>search</id></tab><defaulttab>outline</defaulttab>"
      "</tabs></outlinepanel>");
  m.SetListCurrent(List::Tabs, 0);
  // Row 0 holds the mark. Once it is unticked, the mark passes to row 1, the one row still ticked.
  m.SetListTick(List::Tabs, 0, false);
  EXPECT_EQ(Entries(m.GetList(List::Tabs)),
            (std::vector<std::string>{"-Outline tab", "+Search tab (Starting tab)",
                                      "-Thumbnails tab", "-Notes tab"}));
  // Row 3 is unticked, so making it the default must tick it as well as take the mark from row 1.
  m.SetListCurrent(List::Tabs, 3);
  m.PressMakeDefault();
  EXPECT_EQ(Entries(m.GetList(List::Tabs)),
            (std::vector<std::string>{"-Outline tab", "+Search tab", "-Thumbnails tab",
                                      "+Notes tab (Starting tab)"}));
}

TEST(MigrationRules, SeekBarGovernsSeeking) {
  M m;
  m.SetCheck(Check::PControls2, 1);
  EXPECT_TRUE(m.Enabled(Check::PControls3));
  m.SetCheck(Check::PControls3, 1);
  // Clearing the governing box resets the dependent value as well as disabling it, so a disabled
  // PControls3 is not left at 1.
  m.SetCheck(Check::PControls2, 0);
  EXPECT_EQ(m.Value(Check::PControls3), 0);
  EXPECT_FALSE(m.Enabled(Check::PControls3));
}

TEST(MigrationRules, NavigationOptionsSetTheirListsWithoutMarking) {
  M m;
  m.SelectOption(Options::Nav, 1);
  m.SelectOption(Options::Expand, 2);
  m.SelectOption(Options::Lock, 0);
  // The option's number becomes the list's index: Nav 1 gives Flow 1, and Expand 2 gives
  // ExpandMode 2.
  EXPECT_EQ(m.ComboIndex(Combo::Flow), 1);
  EXPECT_EQ(m.ComboIndex(Combo::ExpandMode), 2);
  // Unlike the long-title options, these three leave bDirty alone, so the flag does not tell
  // whether they were used.
  EXPECT_FALSE(m.bDirty);
  const std::string text = Written(m);
  // The choices still reach the written text, each index as its own word: Flow 1 as backonly,
  // ExpandMode 2 as free, lock option 0 as LockIn.
  EXPECT_NE(text.find("<mode>backonly</mode>"), std::string::npos);
  EXPECT_NE(text.find("<expandmode>free</expandmode><lockmode>LockIn</lockmode>"),
            std::string::npos);
}

// ---- Reader ---------------------------------------------------------------------

TEST(MigrationReader, MissingPathOrFileLeavesTheInitialState) {
  plx::TempDir dir;
  // An empty path and a file that does not exist must both leave the model untouched. That differs
  // from parsing an empty text, which sets BrowserSize to 0 and fills the tab list.
  for (const std::filesystem::path& p : {std::filesystem::path(), dir.path() / "none.xml"}) {
    M m;
    m.ParseTemplateXML(p);
    EXPECT_EQ(m.Value(Check::EnableShortcuts), 1);
    EXPECT_EQ(m.ComboIndex(Combo::BrowserSize), 1);
    EXPECT_TRUE(m.GetList(List::Tabs).entries.empty());
    EXPECT_EQ(m.texts.gExitTitle, "");
    EXPECT_FALSE(m.bDirty);
  }
}

// One reader case: the name labels a failure, the text is parsed, and the check gets the model as
// const, so it can look but not change anything.
struct ReadCase {
  const char* name;
  std::string text;
  std::function<void(const M&)> check;
};

// Left without its closing tag, so that a case can add a default tab or tab flags before closing
// it. The filled taboutline element is what makes the reader take the older layout; an empty one
// reads as 1.06.
const char* kOlderOutline =
    "<outlinepanel><enabled>true</enabled><messages><taboutline>Contents</taboutline>"
    "<tabthumbnails>Pictures</tabthumbnails><tabsearch>Find</tabsearch></messages>";

TEST(MigrationReader, EdgeCases) {
  const std::vector<ReadCase> cases = {
      {"older layout without tab flags or default tab",
       std::string(kOlderOutline) + "</outlinepanel>",
       [](const M& m) {
         // In the older layout a tab without a flag counts as ticked, and without a default tab
         // the first row gets the mark.
         EXPECT_EQ(Entries(m.GetList(List::Tabs)),
                   (std::vector<std::string>{"+Outline tab (Starting tab)", "+Thumbnails tab",
                                             "+Search tab", "+Notes tab"}));
         // The messages hold no title for notes, so the built-in one is used, while the outline
         // title comes from taboutline.
         EXPECT_EQ(m.texts.gNotesTabTitle, "Notes");
         EXPECT_EQ(m.texts.gOutlineTabTitle, "Contents");
         EXPECT_EQ(m.ComboIndex(Combo::ExpandMode), 1);
         EXPECT_EQ(m.ComboIndex(Combo::LockedMode), 2);
         EXPECT_EQ(m.ComboIndex(Combo::Flow), 2);
         EXPECT_EQ(m.texts.flow.locked.body,
                   "You must progress through the presentation as it was designed.");
         EXPECT_EQ(m.Value(Check::Resume), 0);
         EXPECT_EQ(m.texts.gResumeTitle, "Resume presentation");
       }},
      {"older layout, default tab 3 with tab3 false",
       std::string(kOlderOutline) + "<defaulttab>3</defaulttab><tab3>false</tab3></outlinepanel>",
       [](const M& m) {
         // The older default tab is a number counted from 1, so 3 means row 2, Search. The tab3
         // flag unticks that same row without removing the mark: tick and mark are read
         // separately.
         EXPECT_EQ(m.GetList(List::Tabs).entries[2],
                   (ListEntry{"Search tab (Starting tab)", false}));
       }},
      {"older layout, default tab not a number",
       std::string(kOlderOutline) + "<defaulttab>two</defaulttab></outlinepanel>",
       [](const M& m) {
         // A value that is not a number marks no row at all, unlike a missing default tab, which
         // marks the first.
         for (const ListEntry& e : m.GetList(List::Tabs).entries) {
           EXPECT_EQ(e.text.find("Starting"), std::string::npos);
         }
       }},
      {"older layout clears loop", std::string(kOlderOutline) + "</outlinepanel><loop>true</loop>",
       [](const M& m) { EXPECT_EQ(m.Value(Check::Loop), 0); }},
      {"empty taboutline reads as 1.06",
       "<outlinepanel><enabled>true</enabled><messages><taboutline></taboutline></messages>"
       "</outlinepanel>",
       [](const M& m) {
         // With neither older titles nor a tabs element there is nothing to tick, yet all four
         // rows are still listed.
         EXPECT_EQ(Entries(m.GetList(List::Tabs)),
                   (std::vector<std::string>{"-Outline tab", "-Thumbnails tab", "-Search tab",
                                             "-Notes tab"}));
         EXPECT_EQ(m.texts.flow.locked.body, "");  // no flowcontrol: empty texts
       }},
      {"1.06 tabs slides then notes, default NOTES",
       "<outlinepanel><tabs><tab><title><![CDATA[Pics]]></title><id>slides</id></tab>"
       "<tab><title><![CDATA[N]]></title><id> notes </id></tab><defaulttab>NOTES</defaulttab>"
       "</tabs></outlinepanel>",
       [](const M& m) {
         // Rows named in the text come first and keep its order; the rest follow unticked. The id
         // "slides" is the Thumbnails tab, the spaces around " notes " do not matter, and NOTES
         // matches it in another case.
         EXPECT_EQ(Entries(m.GetList(List::Tabs)),
                   (std::vector<std::string>{"+Thumbnails tab", "+Notes tab (Starting tab)",
                                             "-Outline tab", "-Search tab"}));
         EXPECT_EQ(m.texts.gThumbnailsTabTitle, "Pics");
       }},
      {"loop TRUE, mode1 True", "<loop>TRUE</loop><displaymodes><mode1>True</mode1></displaymodes>",
       [](const M& m) {
         // The two flags are read differently: loop accepts TRUE, while mode1 spelled True leaves
         // Modes0 at 0.
         EXPECT_EQ(m.Value(Check::Loop), 1);
         EXPECT_EQ(m.Value(Check::Modes0), 0);
       }},
      {"shortcuts without true", "<keyboardshortcuts><enabled>yes</enabled></keyboardshortcuts>",
       [](const M& m) { EXPECT_EQ(m.Value(Check::EnableShortcuts), 0); }},
      {"delay 1500", "<tooltips><enabled>true</enabled><delay>1500</delay></tooltips>",
       [](const M& m) {
         // The text holds a thousand times the number in the box: 1500 / 1000 = 1.5. The 100
         // beside it is the fallback when there is no wraptext element.
         EXPECT_EQ(m.Text(TextBox::TooltipDelay), "1.5");
         EXPECT_EQ(m.Text(TextBox::WrapTextMaxChars), "100");
         EXPECT_EQ(m.Selected(Options::LongTitles), 1);
       }},
      {"no tooltips", "",
       [](const M& m) {
         // Parsing an empty text is not the same as reading nothing: the delay becomes "1", where
         // a fresh model holds "3".
         EXPECT_EQ(m.Text(TextBox::TooltipDelay), "1");
         EXPECT_EQ(m.Value(Check::ShowTooltips), 1);  // tooltip when wrapping is off
       }},
      {"wrap and tooltip both true",
       "<tooltips><enabled>true</enabled></tooltips><wraptext><enabled>true</enabled>"
       "<maxchar>40</maxchar></wraptext>",
       [](const M& m) {
         // The boxes exclude each other, and when the text turns both on, wrapping wins.
         EXPECT_EQ(m.Value(Check::ShowTooltips), 0);
         EXPECT_EQ(m.Value(Check::WrapText), 1);
         EXPECT_EQ(m.Text(TextBox::WrapTextMaxChars), "40");
       }},
      {"launch ticks no-controls",
       "<browsersettings><LaunchNewWindow>true</LaunchNewWindow><NoControls>false</NoControls>"
       "</browsersettings>",
       [](const M& m) {
         EXPECT_EQ(m.Value(Check::Launch), 1);
         // NoControls is false in the text, but ticking Launch sets the box, just as it does
         // through SetCheck.
         EXPECT_EQ(m.Value(Check::NoCtrls), 1);
       }},
      {"no browser settings", "",
       [](const M& m) {
         // Without the section both lists go to 0, although a new model starts them at 1.
         EXPECT_EQ(m.ComboIndex(Combo::BrowserSize), 0);
         EXPECT_EQ(m.ComboIndex(Combo::Scale), 0);
       }},
      {"size 7", "<browsersettings><size>7</size><scale>0</scale></browsersettings>",
       [](const M& m) {
         // A size of 7 gives index 1, while a missing size gives 0; the two cases must not be
         // merged.
         EXPECT_EQ(m.ComboIndex(Combo::BrowserSize), 1);
         EXPECT_EQ(m.ComboIndex(Combo::Scale), 0);
       }},
      {"no powered-by panel", "", [](const M& m) { EXPECT_EQ(m.Value(Check::PanelPoweredBy), 1); }},
      {"unknown expand mode stays at 0",
       "<outlinepanel><expandmode>sometimes</expandmode></outlinepanel>",
       [](const M& m) { EXPECT_EQ(m.ComboIndex(Combo::ExpandMode), 0); }},
      {"no mode3 offers Slide only",
       "<displaymodes><mode1>true</mode1><mode2>False</mode2>"
       "</displaymodes>",
       [](const M& m) { EXPECT_EQ(m.Value(Check::Modes2), 1); }},
      {"default mode 3 with mode3 false",
       "<displaymodes><defaultmode>3</defaultmode><mode1>true</mode1><mode2>true</mode2>"
       "<mode3>false</mode3></displaymodes>",
       [](const M& m) {
         // The default mode outranks the mode's own flag: making Slide only the starting view
         // offers it, although mode3 says false.
         EXPECT_EQ(m.Value(Check::Modes2), 1);
         EXPECT_EQ(m.GetDefaultMode(), 3);
       }},
      {"Standard offered with every panel off ends with navigation on",
       "<logopanel><enabled>false</enabled></logopanel><infopanel><enabled>false</enabled>"
       "</infopanel><outlinepanel><enabled>false</enabled><expandmode>free</expandmode>"
       "</outlinepanel><displaymodes><defaultmode>1</defaultmode></displaymodes>",
       [](const M& m) { EXPECT_EQ(m.Value(Check::Panel5), 1); }},
      {"Standard not offered clears the side-bar panels",
       "<logopanel><enabled>true</enabled></logopanel><infopanel><enabled>true</enabled>"
       "<params><enablebio>true</enablebio></params></infopanel><displaymodes>"
       "<defaultmode>2</defaultmode><mode1>False</mode1><mode2>true</mode2><mode3>true</mode3>"
       "</displaymodes>",
       [](const M& m) {
         // The text turns on the logo and info panels, but without Standard the side-bar panels
         // are cleared. Panel2 goes with Panel1, whose option it is, and the tab list is disabled.
         EXPECT_EQ(m.Value(Check::Panel0), 0);
         EXPECT_EQ(m.Value(Check::Panel1), 0);
         EXPECT_EQ(m.Value(Check::Panel5), 0);
         EXPECT_EQ(m.Value(Check::Panel2), 0);
         EXPECT_FALSE(m.GetList(List::Tabs).enabled);
         EXPECT_EQ(m.GetDefaultMode(), 2);
       }},
      {"no exit module: defaults",
       "<modules><item><id> 5000 </id><enabled>true</enabled><title>Send</title>"
       "<author> Tessaly </author></item></modules>",
       [](const M& m) {
         // A missing exit item leaves its box clear, yet the exit text gets built-in wording and
         // does not stay empty.
         EXPECT_EQ(m.Value(Check::Toolbars3), 0);
         EXPECT_EQ(m.texts.gExitBodyText, "Click 'Exit now' to end and close this presentation.");
         EXPECT_EQ(m.Value(Check::Toolbars2), 1);
         EXPECT_EQ(m.texts.gForwardTitle, "Send");
         EXPECT_EQ(m.texts.gForwardMsgTitle, "Send");  // the only title is both
       }},
      {"photo true, e-mail false",
       "<infopanel><params><enableemail>false</enableemail><enablephoto>true</enablephoto>"
       "</params></infopanel>",
       [](const M& m) {
         // The photo and e-mail flags are looked up separately, so a false one does not affect the
         // true one after it.
         EXPECT_EQ(m.Value(Check::Panel4), 1);
         EXPECT_EQ(m.Value(Check::Panel3), 0);
       }},
      {"colour scheme copied with attributes",
       "<builtins><colorscheme subversion=\"x\"><htmlBgColor>0x1</htmlBgColor></colorscheme>"
       "<colorscheme>second</colorscheme>",
       [](const M& m) {
         // The first scheme is kept character for character, with its tags and attributes, and the
         // second is ignored.
         EXPECT_EQ(m.gColorSchemeText,
                   "<colorscheme subversion=\"x\"><htmlBgColor>0x1</htmlBgColor></colorscheme>");
       }},
      {"colour scheme without its end", "<colorscheme subversion=\"x\">",
       [](const M& m) { EXPECT_EQ(m.gColorSchemeText, ""); }},
      {"not a template at all", "\x01\x02 hello <<<>>> ]]>",
       [](const M& m) {
         // With no known tag in the text, each setting checked here takes its value for a missing
         // element. Shortcuts therefore stay on, although an enabled element without "true" turns
         // them off.
         EXPECT_EQ(m.Value(Check::EnableShortcuts), 1);
         EXPECT_EQ(m.GetDefaultMode(), 1);  // every mode offered, Standard chosen last
         EXPECT_EQ(m.texts.gSearchFor, "");
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const M m = Read(c.text);
    c.check(m);
    // One change can set off others, as a panel tick offers a view that ticks another panel. Each
    // text must therefore also keep this nesting within the limit.
    EXPECT_LE(m.MaxRuleDepth(), kRuleDepthLimit);
    EXPECT_FALSE(m.RuleDepthExceeded());
  }
}

TEST(MigrationReader, ValuesPastCharacter32767ReadLikeAnyOther) {
  // 40000 characters push the closing tag and the whole modules part past 32767, the largest
  // signed 16-bit number. A position kept in such a type would lose the reference item.
  const std::string pad(40000, 'x');
  const M m = Read("<outlinepanel><messages><searchfor>" + pad + "</searchfor></messages>" +
                   "</outlinepanel><modules><item><id> 3000 </id><enabled>true</enabled>"
                   "<title>Files</title><author> Tessaly </author></item></modules>");
  EXPECT_EQ(m.texts.gSearchFor.size(), pad.size());
  EXPECT_EQ(m.Value(Check::Toolbars0), 1);
  EXPECT_EQ(m.texts.gReferenceTitle, "Files");
}

// ---- Writer ---------------------------------------------------------------------

std::string Between(const std::string& text, const std::string& a, const std::string& b) {
  const std::size_t from = text.find(a);
  if (from == std::string::npos) return "<none>";
  const std::size_t to = text.find(b, from + a.size());
  return text.substr(from + a.size(), to - from - a.size());
}

TEST(MigrationWriter, TabListEdgeCases) {
  struct Case {
    const char* name;
    std::vector<ListEntry> entries;
    std::string tabs;  // the ids written, then the default tab
  };
  // An unticked or unknown row is not written, and the default must be one of the ids written. If
  // the marked row is unticked, the first written id takes over, as in "notes,search|notes".
  const Case cases[] = {
      {"no entry ticked: entry 0",
       {{"Search tab", false}, {"Outline tab", false}},
       "search|search"},
      {"suffix on an unticked entry ignored",
       {{"Outline tab (Starting tab)", false}, {"Notes tab", true}, {"Search tab", true}},
       "notes,search|notes"},
      {"thumbnails written as slides",
       {{"Thumbnails tab", true}, {"Nothing", true}, {"Search tab (Starting tab)", true}},
       "slides,search|search"},
      {"no tab can be named: the outline tab alone", {{"Nothing", false}}, "outline|outline"},
      {"empty list: the outline tab alone", {}, "outline|outline"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M w;
    // The parse comes first because it fills the tab list itself; FillTabs then puts the case's
    // rows in its place.
    w.ParseTemplateText("");
    w.FillTabs(c.entries);
    const std::string text = Written(w);
    std::string ids;
    const std::string tabs = Between(text, "<tabs>", "</tabs>");
    std::size_t at = 0;
    // at stands on an opening tag, whose four characters are skipped. Moving it to the closing tag
    // makes the next search start behind this id, so ids notes and search are joined as
    // "notes,search".
    while ((at = tabs.find("<id>", at)) != std::string::npos) {
      const std::size_t end = tabs.find("</id>", at);
      if (!ids.empty()) ids += ",";
      ids += tabs.substr(at + 4, end - at - 4);
      at = end;
    }
    EXPECT_EQ(ids + "|" + Between(text, "<defaulttab>", "</defaulttab>"), c.tabs);
  }
}

TEST(MigrationWriter, DelayAndModesAsWritten) {
  M m = Read(
      "<tooltips><enabled>true</enabled><delay>3000</delay></tooltips>"
      "<displaymodes><defaultmode>2</defaultmode><mode1>False</mode1><mode2>true</mode2>"
      "<mode3>False</mode3></displaymodes>");
  const std::string text = Written(m);
  // The delay makes the round trip through the box: 3000 is shown as 3 and multiplied by 1000
  // again.
  EXPECT_NE(text.find("<delay>3000</delay>"), std::string::npos);
  // The spelling is compared exactly: False with a capital, true without.
  EXPECT_NE(text.find("<displaymodes><defaultmode>2</defaultmode><mode1>False</mode1>"
                      "<mode2>true</mode2><mode3>False</mode3></displaymodes>"),
            std::string::npos);
  // The device font and the size are not in the text that was read, so the writer supplies them
  // itself.
  EXPECT_NE(text.find("<usedevicefont>true</usedevicefont>"), std::string::npos);
  EXPECT_NE(text.find("<width>222</width><height>37</height>"), std::string::npos);
}

TEST(MigrationWriter, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  plx::TempDir dir;
  M m;
  // Gives the model an unsaved change, so that bDirty has something to keep or lose.
  m.SetCheck(Check::Loop, 1);
  plx::MemorySettingsStore settings;
  // The parent folder does not exist, so the write must fail. The model stays dirty, because
  // clearing the flag here would pass the change off as saved.
  const plx::Status s = m.SaveTemplate(dir.path() / "missing-folder" / "t.xml", settings);
  EXPECT_FALSE(s);
  EXPECT_NE(s.Reason().find("missing-folder"), std::string::npos);
  EXPECT_TRUE(m.bDirty);
  // The same model saved to a usable path clears both signs of a change, the flag and the
  // asterisk.
  ASSERT_TRUE(m.SaveTemplate(dir.path() / "t.xml", settings));
  EXPECT_FALSE(m.bDirty);
  EXPECT_FALSE(m.caption.ends_with('*'));
}

}  // namespace
}  // namespace tsy::templates
