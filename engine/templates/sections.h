// The section writers of the player template ("1.06" layout): each takes its
// section's values and returns the section as one line of text, byte for byte
// as the player and the template readers expect it.
//
// The template is a text format more than an XML document: custom texts stand
// unescaped between plain tags, and some sit inside CDATA markers that are
// fixed text of the writers. So these writers join tag texts themselves (a
// standard XML writer would escape the texts); a template whose texts hold
// no markup is still well-formed XML.
//
// Booleans are written "true"/"false"; the display modes alone write "False".
// The places where the engine's migration and the template editor differ are
// arguments (logo width first, device font, the colour-scheme block).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/settings.h"

namespace tsy::templates {

struct HeaderSection {
  bool useDeviceFont = true;
  bool keyboardShortcuts = true;
  bool presentationTime = false;
  bool loop = false;
  std::string afterBuiltins;  // the colour-scheme block, or ""
};
// The XML declaration, the root, skin, usedevicefont, "<builtins>", the text
// after it and the settings section.
std::string GetHeaderXML(const HeaderSection& s);

struct LogoPanelSection {
  bool enabled = false;
  bool widthFirst = true;  // the engine writes width before height, the editor height first
};
std::string GetLogoPanelXML(const LogoPanelSection& s);

struct InfoPanelSection {
  bool enabled = false;
  bool bio = false;
  std::string bioLabel;
  bool email = false;
  std::string emailLabel;
  std::string emailMessage;
  bool photo = false;
};
std::string GetInfoPanelXML(const InfoPanelSection& s);

// Tab identifiers of the outline panel.
inline constexpr const char* kTabOutline = "outline";
inline constexpr const char* kTabSlides = "slides";
inline constexpr const char* kTabSearch = "search";
inline constexpr const char* kTabNotes = "notes";

struct OutlinePanelSection {
  bool enabled = false;
  std::string outlineTitle, slidesTitle, searchTitle, notesTitle;
  std::string searchFor, searchIn, searchSlideText, searchSlideNotes, searchBtnReset,
      searchBtnSubmit, searchResults;
  bool showSlideNumbers = true;  // written inverted as hideslidenumbers
  std::string defaultTab;
  std::string expandMode;         // "ExpandIn", "ExpandOn", "free" or ""
  std::string lockMode;           // "LockIn", "LockOn", "free" or ""
  std::int32_t tooltips = 0;      // check-box value: enabled when above 0
  std::string tooltipDelay;       // seconds, "." as decimal point; written in milliseconds
  std::int32_t wrap = 0;          // check-box value: enabled when above 0
  std::string wrapMaxChars;       // written unchanged
  std::vector<std::string> tabs;  // identifiers in order; another text writes an empty tab
};
std::string GetOutlinePanelXML(const OutlinePanelSection& s);

// Milliseconds of a delay text in seconds: its leading number times 1000,
// rounded half to even, "." as the decimal point whatever the locale.
std::string DelayMilliseconds(std::string_view seconds);

std::string GetAutoScrollXML(bool enabled);

struct ResumeSection {
  bool enabled = false;  // both UseSharedObj and UseSuspendData
  std::string title, body;
};
std::string GetResumeXML(const ResumeSection& s);

struct FlowMessage {
  std::string title, body;
};
struct FlowControlSection {
  std::string mode;  // "locked", "backonly", "free" or ""
  FlowMessage backOnly, locked, quizTry, quizPass, quizTrap;
};
// The five messages a template of the older layout gets (and the default
// template ships).
FlowControlSection DefaultFlowMessages();
std::string GetFlowControlXML(const FlowControlSection& s);

struct BrowserSettingsSection {
  std::int32_t size = 1;
  std::int32_t scale = 1;
  bool allowResize = false;
  bool noControls = false;
  bool launchNewWindow = false;
};
std::string GetBrowserSettingsXML(const BrowserSettingsSection& s);

struct PoweredByPanelSection {
  bool enabled = true;
  bool customFile = false;  // setting PoweredByCustomGUID "1": poweredby.swf, else the fixed GUID
};
std::string GetPoweredByPanelXML(const PoweredByPanelSection& s);
// The setting PoweredByCustomGUID (section "Options", default "0") is "1".
bool PoweredByCustomFile(const plx::SettingsStore& settings);
// Whether a save writes the powered-by section: always with the custom file,
// otherwise only to say the logo is off.
bool WritesPoweredBySection(bool customFile, bool enabled);

struct DisplayModesSection {
  std::int32_t defaultMode = 1;  // 1 Standard, 2 No sidebar, 3 Slide only, 0 none
  bool mode1 = true, mode2 = true, mode3 = true;
};
std::string GetDisplayModesXML(const DisplayModesSection& s);

struct SlideNotesSection {
  bool enabled = false;
  std::string labelText;
  bool activated = false;
};
std::string GetSlideNotesXML(const SlideNotesSection& s);

struct PlayerBarSection {
  std::string slide, of, complete, playing, paused, seeking, clickToAdvance;
  bool audioControl = true, playControl = true, seekBar = true, seekingAllowed = true;
};
std::string GetPlayerBarXML(const PlayerBarSection& s);

// The four tool modules. Every item is written, on or off.
struct ExitModule {
  bool enabled = false;
  std::string title, labelText, msgTitle, introText, bodyText, btnSubmit, btnCancel;
};
struct ForwardModule {
  bool enabled = false;
  std::string title, labelText, msgTitle, introText, forwardPresentation, forwardSlide, btnCancel,
      btnSubmit, thankYou;
};
struct BookmarkModule {
  bool enabled = false;
  std::string title, labelText, msgTitle, introText, radio1Text, radio2Text, btnCancel, btnSubmit,
      thankYou;
};
struct ReferenceModule {
  bool enabled = false;
  std::string title, labelText, msgTitle, introText, btnSubmit;
};
std::string GetExitModuleXML(const ExitModule& m);            // item 6000
std::string GetForwardModuleXML(const ForwardModule& m);      // item 5000
std::string GetBookmarkModuleXML(const BookmarkModule& m);    // item 4000
std::string GetReferenceModuleXML(const ReferenceModule& m);  // item 3000

// A whole template: every section, in the values a save passes.
struct TemplateDocument {
  HeaderSection header;
  LogoPanelSection logo;
  InfoPanelSection info;
  OutlinePanelSection outline;
  bool autoScroll = true;
  ResumeSection resume;
  FlowControlSection flow;
  BrowserSettingsSection browser;
  PoweredByPanelSection poweredBy;
  DisplayModesSection modes;
  SlideNotesSection notes;
  PlayerBarSection bar;
  ExitModule exit;
  ForwardModule forward;
  BookmarkModule bookmark;
  ReferenceModule reference;
};

// The template's text: the sections in their order with the line breaks of
// the layout (sixteen lines, no line break at the end); the powered-by
// section only when WritesPoweredBySection says so.
std::string ComposeTemplate(const TemplateDocument& d);

}  // namespace tsy::templates
