/*
 * Turns section values into the template's text by appending tags and values to a string. Every
 * section writer fills its own Tags buffer and moves the result out, so the writers share no state
 * and can be called in any order. ComposeTemplate fixes the order: it takes one TemplateDocument,
 * calls the writers one after another and adds the line breaks. The header's text is not balanced
 * by itself, because it leaves two elements open that ComposeTemplate closes near the end. Tag
 * spelling and the adjacency of some tags are part of the format, since the template reader finds
 * values by exact text search.
 */
#include "engine/templates/sections.h"

#include <string_view>

#include "platform/base/names.h"
#include "platform/base/numbers.h"

namespace tsy::templates {

namespace {

// One section's text, tag by tag. Values go in unchanged (see the header).
class Tags {
 public:
  // Nothing records which elements are open, so the caller must pair each Open with a Close of the
  // same name, in nesting order.
  Tags& Open(std::string_view name) {
    out_ += '<';
    out_ += name;
    out_ += '>';
    return *this;
  }
  Tags& Close(std::string_view name) {
    out_ += "</";
    out_ += name;
    out_ += '>';
    return *this;
  }
  // The value is appended as it stands, so a "<" or "&" in a custom text reaches the template
  // unescaped.
  Tags& Text(std::string_view name, std::string_view value) {
    Open(name);
    out_ += value;
    return Close(name);
  }
  Tags& Bool(std::string_view name, bool value) { return Text(name, value ? "true" : "false"); }
  Tags& Number(std::string_view name, std::int64_t value) {
    return Text(name, plx::IntToText(value));
  }
  // The markers touch the tags on both sides. The reader searches for texts such as
  // "<title><![CDATA[" as one piece, so a blank or line break between them would make the value
  // read as empty.
  Tags& CData(std::string_view name, std::string_view value) {
    Open(name);
    out_ += "<![CDATA[";
    out_ += value;
    out_ += "]]>";
    return Close(name);
  }
  Tags& Raw(std::string_view text) {
    out_ += text;
    return *this;
  }
  // Moves the buffer out, so it has to be the last call on the object. Returning by value also
  // lets GetAutoScrollXML use a temporary Tags.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// The author data every tool item carries after its title.
void AuthorData(Tags& t) {
  // Has to follow the item's title directly: the reader recognises a module's own title by the
  // text "</title><author>".
  t.Raw("<author> Tessaly </author>");
  t.Raw("<authorlink> ").Raw(plx::names::kMakerWebAddress).Raw(" </authorlink>");
}

void FlowMessageXML(Tags& t, std::string_view name, const FlowMessage& m) {
  t.Open(name).CData("Title", m.title).CData("Body", m.body).Close(name);
}

// Any identifier that is not one of the first three gets the notes title, so callers test with
// IsTabId first.
std::string_view TabTitle(const OutlinePanelSection& s, std::string_view id) {
  if (id == kTabOutline) return s.outlineTitle;
  if (id == kTabSlides) return s.slidesTitle;
  if (id == kTabSearch) return s.searchTitle;
  return s.notesTitle;
}

// The comparison is exact, so "Outline" with a capital is not an identifier.
bool IsTabId(std::string_view id) {
  return id == kTabOutline || id == kTabSlides || id == kTabSearch || id == kTabNotes;
}

}  // namespace

// Leaves playerproperties and builtins open, because the other panels belong inside them.
// ComposeTemplate writes both closing tags.
std::string GetHeaderXML(const HeaderSection& s) {
  Tags t;
  t.Raw("<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  t.Raw("<playerproperties version=\"1.06\">");
  t.Text("skin", "vozavarova").Bool("usedevicefont", s.useDeviceFont);
  // The block arrives complete with its own tags, as the reader carries it over, and is therefore
  // inserted raw. An empty string adds nothing.
  t.Open("builtins").Raw(s.afterBuiltins);
  t.Open("settings").Bool("loop", s.loop).Bool("presentationtime", s.presentationTime);
  t.Open("keyboardshortcuts").Bool("enabled", s.keyboardShortcuts).Close("keyboardshortcuts");
  t.Close("settings");
  return t.Take();
}

std::string GetLogoPanelXML(const LogoPanelSection& s) {
  Tags t;
  // The enabled element has to stay first: the reader tests the stretch from "<logopanel>" to the
  // first "</enabled>".
  t.Open("logopanel").Bool("enabled", s.enabled).Text("file", "logopanel.swf");
  if (s.widthFirst) {
    t.Text("width", "222").Text("height", "37");
  } else {
    t.Text("height", "37").Text("width", "222");
  }
  return t.Close("logopanel").Take();
}

std::string GetInfoPanelXML(const InfoPanelSection& s) {
  Tags t;
  t.Open("infopanel").Bool("enabled", s.enabled);
  t.Text("file", "infopanel_standard.swf").Text("height", "100");
  t.Open("params").Bool("enablebio", s.bio).Text("biotextlabel", s.bioLabel);
  t.Bool("enableemail", s.email).Text("emailtextlabel", s.emailLabel);
  t.Text("emailtextmessage", s.emailMessage).Bool("enablephoto", s.photo);
  return t.Close("params").Close("infopanel").Take();
}

// "2.5" gives "2500". A half goes to the even neighbour: "0.0625" is 62.5 and gives "62", while
// "0.1875" is 187.5 and gives "188".
std::string DelayMilliseconds(std::string_view seconds) {
  return plx::IntToText(plx::CLngLong(plx::Val(seconds) * 1000.0));
}

std::string GetOutlinePanelXML(const OutlinePanelSection& s) {
  Tags t;
  // The reader finds the panel's own flag by "</enabled><expandmode>", so nothing may come between
  // these two elements. The tooltips and wraptext elements further down have enabled flags too,
  // and a plain search for the last one would hit those.
  t.Open("outlinepanel").Bool("enabled", s.enabled);
  t.Text("expandmode", s.expandMode).Text("lockmode", s.lockMode);
  t.Bool("hideslidenumbers", !s.showSlideNumbers);
  t.Open("tabs");
  for (const std::string& id : s.tabs) {
    t.Open("tab");
    // An unknown identifier still produces "<tab></tab>". The reader finds no id in it and skips
    // it.
    if (IsTabId(id)) t.CData("title", TabTitle(s, id)).Text("id", id);
    t.Close("tab");
  }
  t.Text("defaulttab", s.defaultTab).Close("tabs");
  t.Open("messages").Text("searchfor", s.searchFor).Text("searchin", s.searchIn);
  t.Text("searchslidetext", s.searchSlideText).Text("searchslidenotes", s.searchSlideNotes);
  t.Text("searchbtnreset", s.searchBtnReset).Text("searchbtnsubmit", s.searchBtnSubmit);
  t.Text("searchresults", s.searchResults).Close("messages");
  // The check-box number becomes a flag here: 1 writes "true", while 0 and negative values write
  // "false".
  t.Open("tooltips").Bool("enabled", s.tooltips > 0);
  t.Text("delay", DelayMilliseconds(s.tooltipDelay)).Close("tooltips");
  t.Open("wraptext").Bool("enabled", s.wrap > 0).Text("maxchar", s.wrapMaxChars);
  return t.Close("wraptext").Close("outlinepanel").Take();
}

std::string GetAutoScrollXML(bool enabled) {
  return Tags().Open("autoscroll").Bool("enabled", enabled).Close("autoscroll").Take();
}

std::string GetResumeXML(const ResumeSection& s) {
  Tags t;
  // One value feeds both flags. The reader needs both to be "true" before it ticks resume.
  t.Open("resume").Bool("UseSharedObj", s.enabled).Bool("UseSuspendData", s.enabled);
  t.Open("messages").CData("Title", s.title).CData("Body", s.body).Close("messages");
  return t.Close("resume").Take();
}

FlowControlSection DefaultFlowMessages() {
  FlowControlSection f;
  f.mode = "free";
  f.backOnly = {"Back Only", "You may only view slides that you have already viewed."};
  f.locked = {"Navigation is locked",
              "You must progress through the presentation as it was designed."};
  // %slidenumber% is written to the template literally; nothing here replaces it.
  f.quizTry = {"Quiz Control", "You must attempt the quiz at slide %slidenumber% to advance."};
  f.quizPass = {"Quiz Control", "You must pass the quiz at slide %slidenumber% to advance."};
  f.quizTrap = {"Quiz Trapped", "You must complete the quiz in order to continue."};
  return f;
}

std::string GetFlowControlXML(const FlowControlSection& s) {
  Tags t;
  t.Open("flowcontrol").Text("mode", s.mode).Open("messages");
  // The mixed case of these element names is deliberate data, not style: ReadFlowControl looks for
  // exactly the same spellings.
  FlowMessageXML(t, "backonly", s.backOnly);
  FlowMessageXML(t, "locked", s.locked);
  FlowMessageXML(t, "QMTry", s.quizTry);
  FlowMessageXML(t, "QMPass", s.quizPass);
  FlowMessageXML(t, "QMTrap", s.quizTrap);
  return t.Close("messages").Close("flowcontrol").Take();
}

std::string GetBrowserSettingsXML(const BrowserSettingsSection& s) {
  Tags t;
  t.Open("browsersettings").Number("size", s.size).Number("scale", s.scale);
  t.Bool("LaunchNewWindow", s.launchNewWindow).Bool("AllowResize", s.allowResize);
  return t.Bool("NoControls", s.noControls).Close("browsersettings").Take();
}

bool PoweredByCustomFile(const plx::SettingsStore& settings) {
  namespace n = plx::names;
  return settings.GetSetting(n::kApp, n::section::kOptions, n::key::kPoweredByCustomGUID, "0") ==
         "1";
}

// Just one of the four combinations leaves the section out: no custom file and the panel enabled.
// Reading stays consistent with that, as a template without the section is read as enabled.
bool WritesPoweredBySection(bool customFile, bool enabled) { return customFile || !enabled; }

std::string GetPoweredByPanelXML(const PoweredByPanelSection& s) {
  const std::string_view file = s.customFile ? "poweredby.swf" : plx::names::kPoweredByGuid;
  Tags t;
  t.Open("poweredbypanel").Bool("enabled", s.enabled).Text("file", file);
  return t.Close("poweredbypanel").Take();
}

std::string GetDisplayModesXML(const DisplayModesSection& s) {
  // The reader compares these values with "true" in exact case, so "False" counts as a mode that
  // is not offered.
  auto mode = [](bool on) { return on ? "true" : "False"; };
  Tags t;
  t.Open("displaymodes").Number("defaultmode", s.defaultMode);
  t.Text("mode1", mode(s.mode1)).Text("mode2", mode(s.mode2)).Text("mode3", mode(s.mode3));
  return t.Close("displaymodes").Take();
}

std::string GetSlideNotesXML(const SlideNotesSection& s) {
  Tags t;
  t.Open("slidenotes").Bool("enabled", s.enabled).Text("labeltext", s.labelText);
  return t.Bool("activated", s.activated).Close("slidenotes").Take();
}

std::string GetPlayerBarXML(const PlayerBarSection& s) {
  Tags t;
  t.Open("playerbar").Open("settings");
  t.Bool("enableaudiocontrol", s.audioControl).Bool("enableplaycontrol", s.playControl);
  // Written inverted: seekingAllowed true gives disableseekbarctrl "false".
  t.Bool("enableseekbar", s.seekBar).Bool("disableseekbarctrl", !s.seekingAllowed);
  t.Close("settings").Open("messages");
  t.Text("slideslide", s.slide).Text("slideof", s.of).Text("complete", s.complete);
  t.Text("playing", s.playing).Text("paused", s.paused).Text("seeking", s.seeking);
  t.Text("clicktoadvance", s.clickToAdvance).Close("messages");
  return t.Close("playerbar").Take();
}

std::string GetExitModuleXML(const ExitModule& m) {
  Tags t;
  // The blanks around the number are part of the text; the reader trims them before it compares.
  // This item puts enabled before id and the other three put it after, which makes no difference
  // to a search by element name.
  t.Open("item").Bool("enabled", m.enabled).Raw("<id> 6000 </id>").Text("title", m.title);
  AuthorData(t);
  t.Text("file", "mod_exit.swf").Text("labeltext", m.labelText);
  // This is the item's second title. The reader takes the last title pair as the message title, so
  // messages must come after the module's own title.
  t.Open("messages").Text("title", m.msgTitle).Text("introtext", m.introText);
  t.Text("bodytext", m.bodyText).Text("btncancel", m.btnCancel).Text("btnsubmit", m.btnSubmit);
  return t.Close("messages").Close("item").Take();
}

std::string GetForwardModuleXML(const ForwardModule& m) {
  Tags t;
  t.Open("item").Raw("<id> 5000 </id>").Bool("enabled", m.enabled).Text("title", m.title);
  AuthorData(t);
  t.Text("file", "mod_forward.swf").Text("labeltext", m.labelText);
  t.Open("messages").Text("title", m.msgTitle).Text("introtext", m.introText);
  t.Text("forwardpresentation", m.forwardPresentation).Text("forwardslide", m.forwardSlide);
  t.Text("btncancel", m.btnCancel).Text("btnsubmit", m.btnSubmit).Text("thankyou", m.thankYou);
  // The footer is fixed text and the maker's address; no field of ForwardModule changes it.
  t.Open("emailfooter").Raw("Powered by Tessaly - ").Raw(plx::names::kMakerWebAddress);
  t.Close("emailfooter");
  return t.Close("messages").Close("item").Take();
}

std::string GetBookmarkModuleXML(const BookmarkModule& m) {
  Tags t;
  t.Open("item").Raw("<id> 4000 </id>").Bool("enabled", m.enabled).Text("title", m.title);
  AuthorData(t);
  t.Text("file", "mod_bookmark.swf").Text("labeltext", m.labelText);
  t.Open("messages").Text("title", m.msgTitle).Text("introtext", m.introText);
  t.Text("radio1text", m.radio1Text).Text("radio2text", m.radio2Text);
  t.Text("btncancel", m.btnCancel).Text("btnsubmit", m.btnSubmit).Text("thankyou", m.thankYou);
  return t.Close("messages").Close("item").Take();
}

std::string GetReferenceModuleXML(const ReferenceModule& m) {
  Tags t;
  t.Open("item").Raw("<id> 3000 </id>").Bool("enabled", m.enabled).Text("title", m.title);
  AuthorData(t);
  t.Text("file", "mod_reference.swf").Text("labeltext", m.labelText);
  t.Open("messages").Text("title", m.msgTitle).Text("introtext", m.introText);
  t.Text("btnsubmit", m.btnSubmit);
  return t.Close("messages").Close("item").Take();
}

std::string ComposeTemplate(const TemplateDocument& d) {
  constexpr std::string_view kLine = "\r\n";
  std::string out;
  // The flag says whether the piece ends its line. Auto scroll shares a line with resume, and the
  // browser settings share one with the powered-by section and the display modes.
  auto piece = [&](const std::string& text, bool lineBreak) {
    out += text;
    if (lineBreak) out += kLine;
  };
  piece(GetHeaderXML(d.header), true);
  piece(GetLogoPanelXML(d.logo), true);
  piece(GetInfoPanelXML(d.info), true);
  piece(GetOutlinePanelXML(d.outline), true);
  piece(GetAutoScrollXML(d.autoScroll), false);
  piece(GetResumeXML(d.resume), true);
  piece(GetFlowControlXML(d.flow), true);
  piece(GetBrowserSettingsXML(d.browser), false);
  // Leaving this section out does not change the number of lines, because it is written without a
  // line break of its own.
  if (WritesPoweredBySection(d.poweredBy.customFile, d.poweredBy.enabled)) {
    piece(GetPoweredByPanelXML(d.poweredBy), false);
  }
  piece(GetDisplayModesXML(d.modes), true);
  piece(GetSlideNotesXML(d.notes), true);
  piece(GetPlayerBarXML(d.bar), true);
  // Closes the builtins element that GetHeaderXML opened; the last piece below does the same for
  // playerproperties.
  piece("</builtins>", false);
  piece("<modules>", true);
  piece(GetExitModuleXML(d.exit), true);
  piece(GetForwardModuleXML(d.forward), true);
  piece(GetBookmarkModuleXML(d.bookmark), true);
  piece(GetReferenceModuleXML(d.reference), true);
  piece("</modules>", true);
  piece("</playerproperties>", false);
  return out;
}

}  // namespace tsy::templates
