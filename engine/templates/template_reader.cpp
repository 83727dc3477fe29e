// Reading a template of either layout into the migration model. Every value
// is found by text search; every assignment goes through the model's setters,
// so the rules between the choices run while the values are set.
#include <charconv>
#include <optional>
#include <system_error>

#include "engine/templates/migration_model.h"
#include "engine/templates/scan.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy::templates {

namespace {

// The order counts: ReadTabs uses one index for these identifiers, the entries below, its title
// pointers and its seen flags. ReadOlderTabs maps tab1 to tab4 onto the entries in the same order.
// A change to one list has to be made in all of them.
constexpr std::array<std::string_view, 4> kTabIds = {kTabOutline, kTabSlides, kTabSearch,
                                                     kTabNotes};
constexpr std::array<std::string_view, 4> kTabEntries = {"Outline tab", "Thumbnails tab",
                                                         "Search tab", "Notes tab"};

int FromBool(bool ticked) { return ticked ? 1 : 0; }

// A whole number written as a number (blanks around allowed), rounded half
// to even; nullopt for a text that is not a number.
std::optional<double> StrictNumber(std::string_view text) {
  // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first. It
  // also ignores the locale, which keeps "." as the decimal point.
  text = plx::Trim(text);
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must have been consumed, so "2x" and an empty text give nullopt. "1.5" rounds
  // to 2 and so does "2.5", since halves go to the even neighbour.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return plx::RoundHalfEven(value);
}

// The index a mode word selects, or -1.
int WordIndex(std::string_view value, const std::array<std::string_view, 3>& words) {
  // Only the value is lower-cased, so callers must pass their words in lower case. With
  // {"expandin", "expandon", "free"}, "ExpandOn" gives 1 and an empty value gives -1.
  const std::string lower = plx::ToLowerAscii(value);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (lower == words[i]) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// An empty path or a file that does not exist returns early and leaves the model as it was, apart
// from the exit tool being switched off. A file that exists but cannot be read is treated
// differently: it is parsed as an empty text, so the model takes the values used for absent
// sections.
void TemplateModel::ParseTemplateXML(const std::filesystem::path& sTemplate) {
  SetCheck(Check::Toolbars3, 0);
  std::error_code ec;
  // With the error code argument, exists reports a file system error as false instead of throwing.
  if (sTemplate.empty() || !std::filesystem::exists(sTemplate, ec)) return;
  plx::Result<std::string> text = ReadTemplateText(sTemplate);
  if (!text) plx::Trace("ParseTemplateXML: ", text.Reason());
  ParseTemplateText(text ? *text : std::string());
}

// Reads the sections in a fixed order, because later steps override earlier ones. ReadGeneral puts
// in the default flow messages before ReadFlowControl may replace them, and ReadOlderTabs clears
// the loop tick that ReadGeneral has set. Elements that are missing get a default here or in the
// section readers.
void TemplateModel::ParseTemplateText(std::string_view t) {
  // ReadModules sets this tick only when it meets the exit item, so it has to start from off.
  SetCheck(Check::Toolbars3, 0);
  // AppendTab adds to the list, so entries left from a template read before would otherwise stay
  // in front of the new ones.
  tabs_.entries.clear();
  tabs_.current = -1;
  ReadGeneral(t);
  ReadInfoPanel(t);
  std::string outline;
  // The older layout takes no flow control from the text and keeps the default messages. The
  // section text found here is handed on to whichever tab reader follows.
  if (ReadOutlinePanel(t, outline)) {
    ReadOlderTabs(outline);
  } else {
    ReadTabs(outline);
    ReadFlowControl(t);
  }
  // Runs for both layouts, so a resume section in the text decides even after ReadOlderTabs has
  // cleared the tick.
  ReadResume(t);
  ReadPlayerBar(t);
  if (Contains(t, "<autoscroll>")) {
    SetCheck(Check::AutoScroll, FromBool(FlagOf("enabled", ValueOf("autoscroll", t))));
  } else {
    SetCheck(Check::AutoScroll, 1);
  }
  ReadLongTitles(t);
  ReadBrowser(t);
  const std::string poweredBy = ValueOf("poweredbypanel", t);
  // A missing section means on, which matches the writer: it leaves the section out when the panel
  // is enabled and no custom file is used.
  SetCheck(Check::PanelPoweredBy, poweredBy.empty() ? 1 : FromBool(FlagOf("enabled", poweredBy)));
  const std::string notes = ValueOf("slidenotes", t);
  texts.gNotesLabelText = ValueOf("labeltext", notes);
  SetCheck(Check::PanelSlideNotes, FromBool(FlagOf("enabled", notes)));
  SetCheck(Check::NotesAutoOpen,
           Contains(notes, "<activated>") ? FromBool(FlagOf("activated", notes)) : 0);
  ReadDisplayModes(t);
  ReadModules(t);
  // The colour-scheme block is carried over whole, attributes and all; one
  // without its closing tag is not carried.
  gColorSchemeText.clear();
  // The search text has no ">", so a start tag with attributes is found as well. The closing tag
  // is looked for from that position on, and the block ends with the first one.
  if (const std::size_t from = t.find("<colorscheme"); from != std::string_view::npos) {
    constexpr std::string_view kEnd = "</colorscheme>";
    const std::size_t end = t.find(kEnd, from);
    if (end != std::string_view::npos) {
      gColorSchemeText = std::string(t.substr(from, end + kEnd.size() - from));
    } else {
      plx::Trace("ParseTemplateXML: ", "colour scheme without its closing tag left out");
    }
  }
  // Done after the outline panel has been read, because it depends on the tick set there. It only
  // switches the list off and does not switch it back on.
  if (!Ticked(Check::Panel5)) tabs_.enabled = false;
  ClickMode(0);
}

void TemplateModel::ReadGeneral(std::string_view t) {
  texts.flow = DefaultFlowMessages();
  // The flag is a nested enabled element, so the test is limited to this stretch; a search of the
  // whole text would return the last enabled of the document. Without the section, shortcuts count
  // as on, while loop and presentation time below count as off.
  SetCheck(Check::EnableShortcuts,
           Contains(t, "<keyboardshortcuts>")
               ? FromBool(StretchHasTrue(t, "<keyboardshortcuts>", "</keyboardshortcuts>"))
               : 1);
  SetCheck(Check::Loop, FromBool(Contains(t, "<loop>") && FlagOf("loop", t)));
  SetCheck(Check::ShowTime,
           FromBool(Contains(t, "<presentationtime>") && FlagOf("presentationtime", t)));
  if (Contains(t, "<logopanel>")) {
    SetCheck(Check::Panel0, FromBool(StretchHasTrue(t, "<logopanel>", "</enabled>")));
  } else if (rules_.absentSectionsReset) {
    SetCheck(Check::Panel0, 0);
  }
}

void TemplateModel::ReadInfoPanel(std::string_view t) {
  // A missing panel gives an empty text here, and then all labels become empty and every flag
  // reads as false.
  const std::string info = ValueOf("infopanel", t);
  texts.gBioTextLabel = ValueOf("biotextlabel", info);
  texts.gEmailTextLabel = ValueOf("emailtextlabel", info);
  texts.gEmailTextMessage = ValueOf("emailtextmessage", info);
  auto options = [this, &info] {
    SetCheck(Check::Panel2, FromBool(FlagOf("enablebio", info)));
    SetCheck(Check::Panel4, FromBool(FlagOf("enablephoto", info)));
    SetCheck(Check::Panel3, FromBool(FlagOf("enableemail", info)));
  };
  // Where turning the panel on ticks its options, the options are read after
  // it, so that the document's values stand.
  if (rules_.presenterTicksOptions) {
    SetCheck(Check::Panel1, FromBool(FlagOf("enabled", info)));
    options();
    return;
  }
  options();
  SetCheck(Check::Panel1, FromBool(FlagOf("enabled", info)));
}

// The first part of the outline panel; true for the older layout.
bool TemplateModel::ReadOutlinePanel(std::string_view t, std::string& o) {
  o = ValueOf("outlinepanel", t);
  texts.gSearchFor = ValueOf("searchfor", o);
  texts.gSearchIn = ValueOf("searchin", o);
  texts.gSearchSlideText = ValueOf("searchslidetext", o);
  texts.gSearchSlideNotes = ValueOf("searchslidenotes", o);
  texts.gSearchBtnReset = ValueOf("searchbtnreset", o);
  texts.gSearchBtnSubmit = ValueOf("searchbtnsubmit", o);
  texts.gSearchResults = ValueOf("searchresults", o);
  // A non-empty taboutline element is what marks the older layout. A template with no outline
  // panel at all therefore counts as the newer one.
  const bool older = !ValueOf("taboutline", o).empty();
  olderLayoutRead = older;
  // The "1.06" panel's own enabled stands right before expandmode; its
  // tooltips and wraptext hold enabled elements of their own.
  SetCheck(Check::Panel5,
           FromBool(older ? FlagOf("enabled", o)
                          : IsTrue(Between("<enabled>", "</enabled><expandmode>", o))));
  // The element says "hide" and the check box says "show", so the value is inverted: "true" clears
  // the box. A missing element leaves the numbers shown.
  SetCheck(Check::ShowSlideNumber,
           Contains(o, "<hideslidenumbers>") ? FromBool(!FlagOf("hideslidenumbers", o)) : 1);
  // Starting values only. ReadOlderTabs replaces them all, while ReadTabs replaces just the titles
  // of tabs present in the document.
  texts.gOutlineTabTitle = "Outline";
  texts.gThumbnailsTabTitle = "Thumbnails";
  texts.gNotesTabTitle = "Notes";
  texts.gSearchTabTitle = "Search";
  return older;
}

// The entry is added unticked and then ticked through the setter, so that the model's rules for
// ticking run. The setter needs the entry's index, so the entry has to be in the list first. A
// starting tab is recognised by the suffix added to its text.
void TemplateModel::AppendTab(std::string_view entry, bool ticked, bool starting) {
  tabs_.entries.push_back(
      {std::string(entry) + (starting ? std::string(kStartingTab) : ""), false});
  if (ticked) SetListTick(List::Tabs, static_cast<int>(tabs_.entries.size()) - 1, true);
}

void TemplateModel::ReadOlderTabs(std::string_view o) {
  texts.gOutlineTabTitle = ValueOf("taboutline", o);
  texts.gThumbnailsTabTitle = ValueOf("tabthumbnails", o);
  texts.gSearchTabTitle = ValueOf("tabsearch", o);
  texts.gNotesTabTitle = "Notes";
  // A missing defaulttab means tab 1. One that is present but not a number gives nullopt, and then
  // no entry is marked as the starting tab.
  std::optional<double> starting = 1;
  if (Contains(o, "<defaulttab>")) starting = StrictNumber(ValueOf("defaulttab", o));
  tabs_.entries.clear();
  tabs_.current = -1;
  for (int k = 1; k <= 4; ++k) {
    const std::string tag = "tab" + std::to_string(k);
    // A missing element counts as ticked, so only a tab whose element holds something other than
    // "true" is left unticked.
    const bool ticked = !Contains(o, "<" + tag + ">") || FlagOf(tag, o);
    // The elements count from 1 and the entries from 0: a defaulttab of "2" marks the entry at
    // index 1, "Thumbnails tab".
    AppendTab(kTabEntries[static_cast<std::size_t>(k - 1)], ticked, starting && *starting == k);
  }
  // What the older layout does not hold.
  SelectOption(Options::Expand, 1);
  // The numbers are positions in the word lists of ReadTabs and ReadFlowControl: expand 1 is
  // "expandon", while lock 2 and navigation 2 are "free".
  SelectOption(Options::Lock, 2);
  SelectOption(Options::Nav, 2);
  SetCheck(Check::Loop, 0);
  SetCheck(Check::Resume, 0);
}

void TemplateModel::ReadTabs(std::string_view o) {
  // A missing element and an unknown word differ: without expandmode the option is 1, but an empty
  // or unknown word passes -1 to SelectOption. The lock mode below works the same way with 2 as
  // its default.
  SelectOption(Options::Expand,
               Contains(o, "<expandmode>")
                   ? WordIndex(ValueOf("expandmode", o), {"expandin", "expandon", "free"})
                   : 1);
  SelectOption(Options::Lock, Contains(o, "<lockmode>")
                                  ? WordIndex(ValueOf("lockmode", o), {"lockin", "lockon", "free"})
                                  : 2);
  // The starting tab is compared in lower case, whereas the id of a tab has to match exactly:
  // "Slides" works as defaulttab but not as id.
  const std::string starting = plx::ToLowerAscii(ValueOf("defaulttab", o));
  std::array<std::string*, 4> titles = {&texts.gOutlineTabTitle, &texts.gThumbnailsTabTitle,
                                        &texts.gSearchTabTitle, &texts.gNotesTabTitle};
  std::array<bool, 4> seen{};
  // Entries follow the document's order, which is the order the tabs are shown and saved in by
  // this list. Tabs with an unknown or empty id are skipped.
  for (const std::string& tab : ValuesOf("tab", ValueOf("tabs", o))) {
    const std::string id(plx::Trim(ValueOf("id", tab)));
    for (std::size_t k = 0; k < kTabIds.size(); ++k) {
      if (id != kTabIds[k]) continue;
      *titles[k] = Between("<title><![CDATA[", "]]></title>", tab);
      AppendTab(kTabEntries[k], true, starting == kTabIds[k]);
      seen[k] = true;
    }
  }
  // Tabs the document lacks go to the end, unticked, so the user can still choose them. A document
  // with search and then outline gives Search, Outline, Thumbnails, Notes.
  for (std::size_t k = 0; k < kTabIds.size(); ++k) {
    if (!seen[k]) AppendTab(kTabEntries[k], false, false);
  }
}

void TemplateModel::ReadFlowControl(std::string_view t) {
  const std::string f = ValueOf("flowcontrol", t);
  SelectOption(Options::Nav, Contains(f, "<mode>")
                                 ? WordIndex(ValueOf("mode", f), {"locked", "backonly", "free"})
                                 : 2);
  // The CDATA markers are part of the search text, so a title or body written without them reads
  // as empty. Such an empty text replaces the default message that ReadGeneral put in.
  auto message = [&f](std::string_view name, FlowMessage& m) {
    const std::string section = ValueOf(name, f);
    m.title = Between("<Title><![CDATA[", "]]></Title>", section);
    m.body = Between("<Body><![CDATA[", "]]></Body>", section);
  };
  message("backonly", texts.flow.backOnly);
  message("locked", texts.flow.locked);
  message("QMTry", texts.flow.quizTry);
  message("QMPass", texts.flow.quizPass);
  message("QMTrap", texts.flow.quizTrap);
}

void TemplateModel::ReadResume(std::string_view t) {
  // Without the section the model gets ready-made texts and resume is off. With it, the texts are
  // taken as found, even when they are empty.
  if (!Contains(t, "<resume>")) {
    SetCheck(Check::Resume, 0);
    texts.gResumeBody = "Would you like to resume your presentation where you left off?";
    texts.gResumeTitle = "Resume presentation";
    return;
  }
  const std::string r = ValueOf("resume", t);
  SetCheck(Check::Resume, FromBool(FlagOf("UseSharedObj", r) && FlagOf("UseSuspendData", r)));
  const std::string messages = ValueOf("messages", r);
  texts.gResumeTitle = Between("<Title><![CDATA[", "]]></Title>", messages);
  texts.gResumeBody = Between("<Body><![CDATA[", "]]></Body>", messages);
}

void TemplateModel::ReadPlayerBar(std::string_view t) {
  const std::string p = ValueOf("playerbar", t);
  texts.gBarSlideSlide = ValueOf("slideslide", p);
  texts.gBarSlideOf = ValueOf("slideof", p);
  texts.gBarComplete = ValueOf("complete", p);
  texts.gBarPlaying = ValueOf("playing", p);
  texts.gBarPaused = ValueOf("paused", p);
  texts.gBarSeeking = ValueOf("seeking", p);
  texts.gBarClickToAdvance = ValueOf("clicktoadvance", p);
  // A control counts as shown unless its element is present and not "true", so a template that
  // lacks these elements shows all three.
  auto flagOrTicked = [&p](std::string_view element) {
    return !Contains(p, "<" + std::string(element) + ">") || FlagOf(element, p);
  };
  SetCheck(Check::PControls1, FromBool(flagOrTicked("enableplaycontrol")));
  SetCheck(Check::PControls0, FromBool(flagOrTicked("enableaudiocontrol")));
  SetCheck(Check::PControls2, FromBool(flagOrTicked("enableseekbar")));
  // Inverted: the box means seeking is allowed, and only a disableseekbarctrl of "true" clears it.
  SetCheck(Check::PControls3,
           FromBool(!(Contains(p, "<disableseekbarctrl>") && FlagOf("disableseekbarctrl", p))));
}

void TemplateModel::ReadLongTitles(std::string_view t) {
  if (Contains(t, "<tooltips>")) {
    const std::string tt = ValueOf("tooltips", t);
    SetCheck(Check::ShowTooltips, FromBool(FlagOf("enabled", tt)));
    // The template holds milliseconds, the model seconds ("." whatever the locale).
    SetText(TextBox::TooltipDelay, plx::NumberToText(plx::Val(ValueOf("delay", tt)) / 1000.0));
  } else {
    SetCheck(Check::ShowTooltips, 0);
    SetText(TextBox::TooltipDelay, "1");
  }
  if (Contains(t, "<wraptext>")) {
    const std::string wt = ValueOf("wraptext", t);
    SetCheck(Check::WrapText, FromBool(FlagOf("enabled", wt)));
    // Passing through a number keeps just the leading numeric part of the text.
    SetText(TextBox::WrapTextMaxChars, plx::NumberToText(plx::Val(ValueOf("maxchar", wt))));
  } else {
    SetCheck(Check::WrapText, 0);
    SetText(TextBox::WrapTextMaxChars, "100");
  }
  // Wrapping and tooltips exclude each other in the model. If a template has both enabled,
  // wrapping wins and the tooltip tick set above is cleared. Option 1 is selected whenever
  // wrapping is off, even if tooltips are off too.
  if (Ticked(Check::WrapText)) {
    SelectOption(Options::LongTitles, 0);
    SetCheck(Check::ShowTooltips, 0);
  } else {
    SelectOption(Options::LongTitles, 1);
    SetCheck(Check::WrapText, 0);
  }
}

void TemplateModel::ReadBrowser(std::string_view t) {
  const std::string b = ValueOf("browsersettings", t);
  if (b.empty()) {
    // The indexes are stored directly in combos_, without a setter, both here and through the
    // lambda below.
    combos_[Index(Combo::BrowserSize)] = 0;
    combos_[Index(Combo::Scale)] = 0;
    SetCheck(Check::Resize, 0);
    SetCheck(Check::NoCtrls, 0);
    SetCheck(Check::Launch, 0);
    return;
  }
  // An index outside its list leaves the list as it was.
  auto index = [&b](std::string_view element, int count, int& target) {
    const double n = plx::RoundHalfEven(plx::Val(ValueOf(element, b)));
    if (n >= 0 && n < count) target = static_cast<int>(n);
  };
  // Sizes 0 to 2 and scales 0 to 1 are accepted. A size of 3 is out of range, so the earlier
  // choice stays.
  index("size", 3, combos_[Index(Combo::BrowserSize)]);
  index("scale", 2, combos_[Index(Combo::Scale)]);
  SetCheck(Check::Resize, FromBool(FlagOf("AllowResize", b)));
  SetCheck(Check::NoCtrls, FromBool(FlagOf("NoControls", b)));
  SetCheck(Check::Launch, FromBool(FlagOf("LaunchNewWindow", b)));
}

void TemplateModel::ReadDisplayModes(std::string_view t) {
  // Here the first occurrence is used, unlike most sections, which are read with ValueOf and its
  // last pair.
  const std::string d = FirstOf("displaymodes", t);
  for (int k = 0; k < 3; ++k) {
    // A missing element counts as offered; only "true" in exact case does otherwise.
    const std::vector<std::string> values = ValuesOf("mode" + std::to_string(k + 1), d);
    const bool offered = values.empty() || values.front() == "true";
    // The check box and the list row show the same choice, so both are set from the one value.
    SetCheck(ModeCheck(k), FromBool(offered));
    SetListTick(List::Display, k, offered);
  }
  // Goes from the highest mode down, so the lowest offered one is chosen last: with modes 1 and 3
  // offered, kModeNames[2] is chosen first and kModeNames[0] after it.
  if (Ticked(Check::Modes2)) ChooseModeDefault(kModeNames[2]);
  if (Ticked(Check::Modes1)) ChooseModeDefault(kModeNames[1]);
  if (Ticked(Check::Modes0)) ChooseModeDefault(kModeNames[0]);
  // Stays set while the list is changed from code and must be cleared again at the end, so an
  // early return must not be added in between.
  bSkipListClick = true;
  const std::string start = FirstOf("defaultmode", d);
  // The document counts modes from 1 and the model from 0, so "2" gives index 1. Any other text,
  // "0" included, selects nothing here.
  if (start == "1" || start == "2" || start == "3") {
    const int k = start[0] - '1';
    SelectOption(Options::StartMode, k);
    SetListCurrent(List::Display, k);
  }
  PressDisplayDefault();
  bSkipListClick = false;
}

namespace {

// Where one tool module's texts go.
struct ModuleFields {
  // Compared with the item's id after trimming, so it is kept here without blanks.
  std::string_view id;
  Check box;
  // Pointers to members name a field without tying the table to one object; ReadModules applies
  // them to its own texts.
  std::string MigrationTexts::*title;
  std::string MigrationTexts::*labelText;
  std::string MigrationTexts::*msgTitle;
  std::string MigrationTexts::*introText;
  // Pairs of element name and target field for the texts in which the modules differ.
  std::vector<std::pair<std::string_view, std::string MigrationTexts::*>> messages;
};

const std::array<ModuleFields, 4>& Modules() {
  using T = MigrationTexts;
  // Built once, on the first call, and shared by reference afterwards. The check boxes run
  // opposite to the ids' order from the top: 6000 uses Toolbars3 and 3000 uses Toolbars0.
  static const std::array<ModuleFields, 4> kModules = {{
      {"6000",
       Check::Toolbars3,
       &T::gExitTitle,
       &T::gExitLabelText,
       &T::gExitMsgTitle,
       &T::gExitIntroText,
       {{"bodytext", &T::gExitBodyText},
        {"btncancel", &T::gExitBtnCancel},
        {"btnsubmit", &T::gExitBtnSubmit}}},
      {"5000",
       Check::Toolbars2,
       &T::gForwardTitle,
       &T::gForwardLabelText,
       &T::gForwardMsgTitle,
       &T::gForwardIntroText,
       {{"forwardpresentation", &T::gForwardPresentation},
        {"forwardslide", &T::gForwardSlide},
        {"btncancel", &T::gForwardBtnCancel},
        {"btnsubmit", &T::gForwardBtnSubmit},
        {"thankyou", &T::gForwardThankYou}}},
      {"4000",
       Check::Toolbars1,
       &T::gBookmarkTitle,
       &T::gBookmarkLabelText,
       &T::gBookmarkMsgTitle,
       &T::gBookmarkIntroText,
       {{"radio1text", &T::gBookmarkRadio1Text},
        {"radio2text", &T::gBookmarkRadio2Text},
        {"btncancel", &T::gBookmarkBtnCancel},
        {"btnsubmit", &T::gBookmarkBtnSubmit},
        {"thankyou", &T::gBookmarkThankYou}}},
      {"3000",
       Check::Toolbars0,
       &T::gReferenceTitle,
       &T::gReferenceLabelText,
       &T::gReferenceMsgTitle,
       &T::gReferenceIntroText,
       {{"btnsubmit", &T::gReferenceBtnSubmit}}},
  }};
  return kModules;
}

}  // namespace

void TemplateModel::ReadModules(std::string_view t) {
  bool exitSeen = false;
  std::array<bool, 4> seen{};
  // Items are handled in document order, so a second item with the same id overwrites the values
  // of the first. Unknown ids match no row and are ignored.
  for (const std::string& item : ValuesOf("item", ValueOf("modules", t))) {
    const std::string id(plx::Trim(ValueOf("id", item)));
    for (std::size_t k = 0; k < Modules().size(); ++k) {
      const ModuleFields& m = Modules()[k];
      if (id != m.id) continue;
      seen[k] = true;
      // The exit tool is tracked separately because its absence is handled by the default texts at
      // the end, whatever the rules say.
      exitSeen = exitSeen || m.box == Check::Toolbars3;
      SetCheck(m.box, FromBool(FlagOf("enabled", item)));
      // The module's own title stands right before author; the last title
      // pair is the message title (or the module title when it is alone).
      texts.*m.title = Between("<title>", "</title><author>", item);
      texts.*m.labelText = ValueOf("labeltext", item);
      texts.*m.msgTitle = ValueOf("title", item);
      texts.*m.introText = ValueOf("introtext", item);
      // An element missing from the item gives an empty text, so nothing from an earlier template
      // survives in a module that is present.
      for (const auto& [element, field] : m.messages) texts.*field = ValueOf(element, item);
    }
  }
  // A tool the document does not hold is off with empty texts, rather than
  // keeping what the template read before left in the model.
  if (rules_.absentSectionsReset) {
    for (std::size_t k = 0; k < Modules().size(); ++k) {
      const ModuleFields& m = Modules()[k];
      // The exit tool is skipped because its tick was already cleared at the start of
      // ParseTemplateText and its texts are filled in below.
      if (seen[k] || m.box == Check::Toolbars3) continue;
      SetCheck(m.box, 0);
      for (std::string MigrationTexts::*field : {m.title, m.labelText, m.msgTitle, m.introText})
        (texts.*field).clear();
      for (const auto& message : m.messages) (texts.*message.second).clear();
    }
  }
  // Without an exit item the tool stays off but gets usable texts, so switching it on later does
  // not show empty labels.
  if (exitSeen) return;
  texts.gExitTitle = "Close Window";
  texts.gExitLabelText = "EXIT";
  texts.gExitMsgTitle = "EXIT PRESENTATION";
  texts.gExitIntroText = "Use this tool to exit the presentation";
  texts.gExitBodyText = "Click 'Exit now' to end and close this presentation.";
  texts.gExitBtnCancel = "Cancel";
  texts.gExitBtnSubmit = "Exit now";
}

}  // namespace tsy::templates
