// The section writers against texts typed from the layout's description.
#include "engine/templates/sections.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/settings/settings.h"

namespace tsy::templates {
namespace {

// The table holds a callable instead of finished text, so a writer runs only when the test calls
// write, inside that row's trace. expected is a std::string because the module rows join literals
// with kAuthor at run time.
struct Row {
  const char* name;
  std::function<std::string()> write;
  std::string expected;
};

// The spaces just inside both elements are part of the expected text. All four module rows share
// this block, so a change to it shows up in each of them.
const std::string kAuthor =
    "<author> Tessaly </author><authorlink> http://www.tessaly.example </authorlink>";

// Nearly every text field below gets a value of its own, so a writer that swaps two labels fails
// the comparison. Only one row uses outline, and its lambda captures a copy, which keeps the row
// valid after this function returns.
std::vector<Row> Rows() {
  OutlinePanelSection outline;
  outline.enabled = true;
  outline.outlineTitle = "Out";
  outline.slidesTitle = "Thumbs";
  outline.searchTitle = "Find";
  outline.notesTitle = "N";
  outline.searchFor = "f";
  outline.searchIn = "i";
  outline.searchSlideText = "st";
  outline.searchSlideNotes = "sn";
  outline.searchBtnReset = "r";
  outline.searchBtnSubmit = "s";
  outline.searchResults = "res";
  // The element has the opposite sense to the field: showing is false here, so the expected text
  // has hideslidenumbers true.
  outline.showSlideNumbers = false;
  outline.defaultTab = "search";
  outline.expandMode = "ExpandOn";
  outline.lockMode = "free";
  outline.tooltips = 1;
  // The delay is given as text in seconds and written in milliseconds, so "1.5" becomes 1500.
  outline.tooltipDelay = "1.5";
  // Turning wrapping off does not drop the limit: the row still expects maxchar 80 beside enabled
  // false.
  outline.wrap = 0;
  outline.wrapMaxChars = "80";
  // Only listed tabs are written, in list order, so the titles "Out" and "N" appear nowhere in the
  // expected text. The unknown name "bogus" still takes its place, as an empty tab element between
  // slides and search.
  outline.tabs = {"slides", "bogus", "search"};

  return {
      {"header",
       [] {
         // The expected text leaves playerproperties and builtins open. Later lines of the
         // composed template close them, so this section is not well-formed XML by itself.
         return GetHeaderXML({true, false, true, false, "<colorscheme/>"});
       },
       "<?xml version=\"1.0\" encoding=\"UTF-16\"?><playerproperties version=\"1.06\">"
       "<skin>vozavarova</skin><usedevicefont>true</usedevicefont><builtins><colorscheme/>"
       "<settings><loop>false</loop><presentationtime>true</presentationtime>"
       "<keyboardshortcuts><enabled>false</enabled></keyboardshortcuts></settings>"},
      {"logo, width first",
       [] {
         // The size elements change places between this row and the next: true, true puts width
         // before height, while false, false puts height first. The enabled value changes along
         // with them.
         return GetLogoPanelXML({true, true});
       },
       "<logopanel><enabled>true</enabled><file>logopanel.swf</file><width>222</width>"
       "<height>37</height></logopanel>"},
      {"logo, height first",
       [] {
         return GetLogoPanelXML({false, false});
       },
       "<logopanel><enabled>false</enabled><file>logopanel.swf</file><height>37</height>"
       "<width>222</width></logopanel>"},
      {"info panel",
       [] {
         return GetInfoPanelXML({true, false, "Bio & me", true, "Mail", "Hi <you>", true});
       },
       "<infopanel><enabled>true</enabled><file>infopanel_standard.swf</file>"
       "<height>100</height><params><enablebio>false</enablebio>"
       "<biotextlabel>Bio & me</biotextlabel><enableemail>true</enableemail>"
       "<emailtextlabel>Mail</emailtextlabel><emailtextmessage>Hi <you></emailtextmessage>"
       "<enablephoto>true</enablephoto></params></infopanel>"},
      {"outline panel, delay 1.5", [outline] { return GetOutlinePanelXML(outline); },
       "<outlinepanel><enabled>true</enabled><expandmode>ExpandOn</expandmode>"
       "<lockmode>free</lockmode><hideslidenumbers>true</hideslidenumbers><tabs>"
       "<tab><title><![CDATA[Thumbs]]></title><id>slides</id></tab><tab></tab>"
       "<tab><title><![CDATA[Find]]></title><id>search</id></tab>"
       "<defaulttab>search</defaulttab></tabs><messages><searchfor>f</searchfor>"
       "<searchin>i</searchin><searchslidetext>st</searchslidetext>"
       "<searchslidenotes>sn</searchslidenotes><searchbtnreset>r</searchbtnreset>"
       "<searchbtnsubmit>s</searchbtnsubmit><searchresults>res</searchresults></messages>"
       "<tooltips><enabled>true</enabled><delay>1500</delay></tooltips>"
       "<wraptext><enabled>false</enabled><maxchar>80</maxchar></wraptext></outlinepanel>"},
      {"auto-scroll", [] { return GetAutoScrollXML(true); },
       "<autoscroll><enabled>true</enabled></autoscroll>"},
      {"resume",
       [] {
         // One flag goes in, and both UseSharedObj and UseSuspendData come out true.
         return GetResumeXML({true, "T", "B ]]> x"});
       },
       "<resume><UseSharedObj>true</UseSharedObj><UseSuspendData>true</UseSuspendData>"
       "<messages><Title><![CDATA[T]]></Title><Body><![CDATA[B ]]> x]]></Body></messages>"
       "</resume>"},
      {"flow control",
       [] {
         // Five title and body pairs follow the mode, in the order backonly, locked, QMTry,
         // QMPass, QMTrap. The letters a to j are all different, so a pair in the wrong element,
         // or a title swapped with its body, is caught.
         return GetFlowControlXML(
             {"backonly", {"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}});
       },
       "<flowcontrol><mode>backonly</mode><messages>"
       "<backonly><Title><![CDATA[a]]></Title><Body><![CDATA[b]]></Body></backonly>"
       "<locked><Title><![CDATA[c]]></Title><Body><![CDATA[d]]></Body></locked>"
       "<QMTry><Title><![CDATA[e]]></Title><Body><![CDATA[f]]></Body></QMTry>"
       "<QMPass><Title><![CDATA[g]]></Title><Body><![CDATA[h]]></Body></QMPass>"
       "<QMTrap><Title><![CDATA[i]]></Title><Body><![CDATA[j]]></Body></QMTrap>"
       "</messages></flowcontrol>"},
      {"browser settings",
       [] {
         // The three flags go in as true, false, true and come out as true, true, false, so inputs
         // and elements cannot be matched by position alone.
         return GetBrowserSettingsXML({2, -1, true, false, true});
       },
       "<browsersettings><size>2</size><scale>-1</scale><LaunchNewWindow>true</LaunchNewWindow>"
       "<AllowResize>true</AllowResize><NoControls>false</NoControls></browsersettings>"},
      {"powered by, fixed identifier",
       [] {
         // The second flag picks the file element: false gives the fixed identifier, true in the
         // next row gives poweredby.swf. The first flag only sets enabled.
         return GetPoweredByPanelXML({false, false});
       },
       "<poweredbypanel><enabled>false</enabled>"
       "<file>7C1E5A93-4B2D-4E68-A0F7-3D95B61C28E4</file></poweredbypanel>"},
      {"powered by, custom file",
       [] {
         return GetPoweredByPanelXML({true, true});
       },
       "<poweredbypanel><enabled>true</enabled><file>poweredby.swf</file></poweredbypanel>"},
      {"display modes written False",
       [] {
         // Here false is written with a capital F while true stays lower case. The other sections
         // write both in lower case, so a shared boolean formatter would break this row.
         return GetDisplayModesXML({2, false, true, false});
       },
       "<displaymodes><defaultmode>2</defaultmode><mode1>False</mode1><mode2>true</mode2>"
       "<mode3>False</mode3></displaymodes>"},
      {"slide notes",
       [] {
         return GetSlideNotesXML({true, "Notes", false});
       },
       "<slidenotes><enabled>true</enabled><labeltext>Notes</labeltext>"
       "<activated>false</activated></slidenotes>"},
      {"player bar",
       [] {
         // seekingAllowed is written inverted: false here becomes disableseekbarctrl true.
         // Designated initializers must follow the declaration order of the struct, so reordering
         // its fields stops this from compiling.
         return GetPlayerBarXML({.slide = "S",
                                 .of = "of",
                                 .complete = "C",
                                 .playing = "P",
                                 .paused = "Pa",
                                 .seeking = "Se",
                                 .clickToAdvance = "Click",
                                 .audioControl = false,
                                 .playControl = true,
                                 .seekBar = true,
                                 .seekingAllowed = false});
       },
       "<playerbar><settings><enableaudiocontrol>false</enableaudiocontrol>"
       "<enableplaycontrol>true</enableplaycontrol><enableseekbar>true</enableseekbar>"
       "<disableseekbarctrl>true</disableseekbarctrl></settings><messages>"
       "<slideslide>S</slideslide><slideof>of</slideof><complete>C</complete>"
       "<playing>P</playing><paused>Pa</paused><seeking>Se</seeking>"
       "<clicktoadvance>Click</clicktoadvance></messages></playerbar>"},
      {"exit module",
       [] {
         // This module writes enabled before id, while the other three write id first. The values
         // also go in as submit then cancel, "ok", "no", but btncancel is written before
         // btnsubmit.
         return GetExitModuleXML({true, "t", "l", "mt", "in", "body", "ok", "no"});
       },
       "<item><enabled>true</enabled><id> 6000 </id><title>t</title>" + kAuthor +
           "<file>mod_exit.swf</file><labeltext>l</labeltext><messages><title>mt</title>"
           "<introtext>in</introtext><bodytext>body</bodytext><btncancel>no</btncancel>"
           "<btnsubmit>ok</btnsubmit></messages></item>"},
      {"send-link module",
       [] {
         // The emailfooter element has no matching input: its text is fixed by the writer and
         // comes after thankyou.
         return GetForwardModuleXML({.enabled = false,
                                     .title = "t",
                                     .labelText = "l",
                                     .msgTitle = "mt",
                                     .introText = "in",
                                     .forwardPresentation = "fp",
                                     .forwardSlide = "fs",
                                     .btnCancel = "no",
                                     .btnSubmit = "ok",
                                     .thankYou = "ty"});
       },
       "<item><id> 5000 </id><enabled>false</enabled><title>t</title>" + kAuthor +
           "<file>mod_forward.swf</file><labeltext>l</labeltext><messages><title>mt</title>"
           "<introtext>in</introtext><forwardpresentation>fp</forwardpresentation>"
           "<forwardslide>fs</forwardslide><btncancel>no</btncancel><btnsubmit>ok</btnsubmit>"
           "<thankyou>ty</thankyou>"
           "<emailfooter>Powered by Tessaly - http://www.tessaly.example</emailfooter>"
           "</messages></item>"},
      {"bookmark module",
       [] {
         return GetBookmarkModuleXML({.enabled = true,
                                      .title = "t",
                                      .labelText = "l",
                                      .msgTitle = "mt",
                                      .introText = "in",
                                      .radio1Text = "r1",
                                      .radio2Text = "r2",
                                      .btnCancel = "no",
                                      .btnSubmit = "ok",
                                      .thankYou = "ty"});
       },
       "<item><id> 4000 </id><enabled>true</enabled><title>t</title>" + kAuthor +
           "<file>mod_bookmark.swf</file><labeltext>l</labeltext><messages><title>mt</title>"
           "<introtext>in</introtext><radio1text>r1</radio1text><radio2text>r2</radio2text>"
           "<btncancel>no</btncancel><btnsubmit>ok</btnsubmit><thankyou>ty</thankyou>"
           "</messages></item>"},
      {"attachments module",
       [] {
         return GetReferenceModuleXML({true, "t", "l", "mt", "in", "ok"});
       },
       "<item><id> 3000 </id><enabled>true</enabled><title>t</title>" + kAuthor +
           "<file>mod_reference.swf</file><labeltext>l</labeltext><messages><title>mt</title>"
           "<introtext>in</introtext><btnsubmit>ok</btnsubmit></messages></item>"},
  };
}

// The comparison is exact, so spacing, letter case and element order all count. EXPECT_EQ lets the
// loop go on after a mismatch, and the trace tells which row failed.
TEST(SectionWriters, WriteTheirSectionsByteForByte) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.write(), row.expected);
  }
}

// Text without a leading number, empty included, gives 0. "0.0025" is 2.5 ms and must give 2, not
// 3. In "1,5" the comma is no decimal mark, so only the 1 counts and the result is 1000.
TEST(SectionWriters, DelayIsMillisecondsWithAFullStopWhateverTheLocale) {
  struct Case {
    const char* seconds;
    const char* ms;
  } cases[] = {{"1.5", "1500"}, {"3", "3000"},   {"", "0"},
               {"abc", "0"},    {"0.0025", "2"}, {"1,5", "1000"}};
  for (const Case& c : cases) EXPECT_EQ(DelayMilliseconds(c.seconds), c.ms) << c.seconds;
}

// Of the four combinations only setting "0" with the box ticked leaves the panel out. A clear box
// is written as enabled false under either setting, and a ticked box is written only when the
// setting is "1".
TEST(SectionWriters, PoweredByRuleFollowsTheSettingAndTheBox) {
  struct Case {
    const char* setting;
    bool ticked;
    bool written;
  } cases[] = {{"0", true, false}, {"0", false, true}, {"1", true, true}, {"1", false, true}};
  for (const Case& c : cases) {
    // A new store for each case keeps one case's setting from reaching the next. The setting has
    // to be saved before PoweredByCustomFile reads it.
    plx::MemorySettingsStore settings;
    settings.SaveSetting("Tessaly Plexivo", "Options", "PoweredByCustomGUID", c.setting);
    TemplateDocument d;
    d.poweredBy = {c.ticked, PoweredByCustomFile(settings)};
    const std::string text = ComposeTemplate(d);
    SCOPED_TRACE(std::string(c.setting) + (c.ticked ? " ticked" : " clear"));
    EXPECT_EQ(text.find("<poweredbypanel>") != std::string::npos, c.written);
    if (c.written) {
      // Other sections have enabled elements too, so the search text runs on into the file name to
      // hit this panel. Wrapping "1" in std::string makes the comparison look at the characters;
      // two plain const char pointers would compare addresses.
      EXPECT_NE(
          text.find(std::string("<enabled>") + (c.ticked ? "true" : "false") + "</enabled><file>" +
                    (c.setting == std::string("1") ? "poweredby.swf"
                                                   : "7C1E5A93-4B2D-4E68-A0F7-3D95B61C28E4")),
          std::string::npos);
    }
  }
  // A store without the setting must behave as if it held "0".
  plx::MemorySettingsStore unset;
  EXPECT_FALSE(PoweredByCustomFile(unset));
}

TEST(SectionWriters, ComposedTemplateHasSixteenLinesAndNoBreakAtTheEnd) {
  TemplateDocument d;
  // A clear box is written under either setting, so the panel is sure to be there for the checks
  // on lines[6].
  d.poweredBy.enabled = false;  // written
  const std::string text = ComposeTemplate(d);
  std::vector<std::string> lines;
  std::size_t from = 0;
  // Each piece runs up to a CR LF pair, and from then skips both characters. For "a\r\nb" the
  // break is at 1, "a" is stored and from becomes 3; the next find fails and leaves "b" for after
  // the loop.
  for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(text.substr(from, at - from));
  }
  // The rest is stored even when empty, so a break at the end of the template would add a
  // seventeenth, empty line and fail the count.
  lines.push_back(text.substr(from));
  // ASSERT ends the test here on a wrong count, since the checks below index up to lines[15].
  ASSERT_EQ(lines.size(), 16u);
  EXPECT_TRUE(lines[0].starts_with("<?xml"));
  EXPECT_TRUE(lines[4].starts_with("<autoscroll>"));
  // Some sections share a line: resume follows autoscroll directly, and lines[6] holds
  // browsersettings, poweredbypanel and displaymodes without a break between them.
  EXPECT_NE(lines[4].find("</autoscroll><resume>"), std::string::npos);
  EXPECT_TRUE(lines[6].starts_with("<browsersettings>"));
  EXPECT_NE(lines[6].find("</browsersettings><poweredbypanel>"), std::string::npos);
  EXPECT_NE(lines[6].find("</poweredbypanel><displaymodes>"), std::string::npos);
  // This closes the builtins element the header opened. The modules start on the next line, with
  // 6000 at index 10 and 3000 at index 13.
  EXPECT_EQ(lines[9], "</builtins><modules>");
  EXPECT_NE(lines[10].find("<id> 6000 </id>"), std::string::npos);
  EXPECT_NE(lines[13].find("<id> 3000 </id>"), std::string::npos);
  EXPECT_EQ(lines[14], "</modules>");
  EXPECT_EQ(lines[15], "</playerproperties>");
}

}  // namespace
}  // namespace tsy::templates
