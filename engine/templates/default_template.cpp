/*
 * Fills a TemplateDocument with fixed English texts and switches, turns it into template text and
 * writes that text to a path. The three functions form a chain: writing asks for the text, and the
 * text asks for the document. The options pass through unchanged and decide just three values: the
 * device font switch, the colour scheme block and the powered-by customFile value. No state is
 * kept between calls, so equal options and an equal Default scheme start from equal section
 * values.
 */
#include "engine/templates/default_template.h"

#include "engine/templates/presets.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"

namespace tsy::templates {

TemplateDocument DefaultTemplateDocument(const DefaultTemplateOptions& options) {
  TemplateDocument d;
  d.header.useDeviceFont = options.useDeviceFont;
  // An empty scheme falls back on the Default preset with the whitespace around it trimmed. A
  // scheme the caller supplies goes in as it is, untrimmed.
  d.header.afterBuiltins = options.colorScheme.empty()
                               ? std::string(plx::TrimWhitespace(cPresets().GetDefaultScheme()))
                               : options.colorScheme;
  d.logo.enabled = true;
  d.info = {.enabled = true,
            .bio = true,
            .bioLabel = "Bio",
            .email = true,
            .emailLabel = "E-mail",
            .emailMessage = "Please send me more information about this presentation.",
            .photo = true};
  OutlinePanelSection& o = d.outline;
  o.enabled = true;
  o.outlineTitle = "Outline";
  o.slidesTitle = "Thumbnails";
  o.searchTitle = "Search";
  o.notesTitle = "Notes";
  o.searchFor = "Search for:";
  o.searchIn = "Search in:";
  o.searchSlideText = "Slide text";
  o.searchSlideNotes = "Slide notes";
  o.searchBtnReset = "Reset";
  o.searchBtnSubmit = "Search";
  o.searchResults = "Results";
  o.defaultTab = kTabOutline;
  o.expandMode = "ExpandOn";
  o.lockMode = "free";
  // Tooltips on and wrapping off is the pair that LongTitlesRule in the template model sets for
  // its second option. The wrap limit is filled in even though wrapping is off.
  o.tooltips = 1;
  o.tooltipDelay = "1";
  o.wrap = 0;
  o.wrapMaxChars = "100";
  o.tabs = {kTabOutline, kTabSlides, kTabSearch, kTabNotes};
  d.autoScroll = true;
  // This section and several below are filled by position, so the values must follow the member
  // order in sections.h. Two swapped strings would still compile and put the wrong label in the
  // player.
  d.resume = {false, "Resume presentation",
              "Would you like to resume your presentation where you left off?"};
  d.flow = DefaultFlowMessages();
  d.browser = {.size = 1, .scale = 1};
  d.poweredBy = {.enabled = true, .customFile = options.customPoweredBy};
  // The view number is 1-based, so 1 goes with mode1, which has to stay on for the starting view
  // to be offered.
  d.modes = {.defaultMode = 1, .mode1 = true, .mode2 = true, .mode3 = true};
  d.notes = {.enabled = true, .labelText = "Notes", .activated = false};
  d.bar = {"Slide", "of", "Complete", "Playing", "Paused", "Seeking", "Click to advance",
           true,    true, true,       true};
  // The exit tool is off, yet its texts are filled so that switching it on needs no further
  // wording.
  d.exit = {false,
            "Close Window",
            "EXIT",
            "EXIT PRESENTATION",
            "Use this tool to exit the presentation",
            "Click 'Exit now' to end and close this presentation.",
            "Exit now",
            "Cancel"};
  d.forward = {true,
               "Send Link",
               "SEND LINK",
               "SEND A LINK",
               "Send a link to this presentation by e-mail.",
               "Link to the presentation",
               "Link to this slide",
               "Cancel",
               "Send",
               "Thank you. Your message is ready to send."};
  d.bookmark = {true,
                "Bookmark",
                "BOOKMARK",
                "BOOKMARK",
                "Bookmark this presentation in your browser.",
                "Bookmark the presentation",
                "Bookmark this slide",
                "Cancel",
                "Bookmark",
                "Thank you. The bookmark has been made."};
  d.reference = {true,
                 "Attachments",
                 "ATTACHMENTS",
                 "ATTACHMENTS",
                 "Open or save the files that come with this presentation.",
                 "Close"};
  return d;
}

std::string DefaultTemplateText(const DefaultTemplateOptions& options) {
  return ComposeTemplate(DefaultTemplateDocument(options));
}

plx::Status WriteDefaultTemplate(const std::filesystem::path& path,
                                 const DefaultTemplateOptions& options) {
  return plx::WriteFileAtomic(
      path, plx::EncodeTextBytes(DefaultTemplateText(options), plx::TextEncoding::Utf16LE));
}

}  // namespace tsy::templates
