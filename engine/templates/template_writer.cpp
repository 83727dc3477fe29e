// Writing the migration model as a "1.06" template through the section writers.
#include "engine/templates/migration_model.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"

namespace tsy::templates {

namespace {

// The range check comes before the cast because a negative index cast to size_t would become a
// huge one. Index 1 of the expand names gives "ExpandOn", while -1 or 3 gives an empty string.
std::string ModeName(int index, const std::array<std::string_view, 3>& names) {
  return index >= 0 && index < 3 ? std::string(names[static_cast<std::size_t>(index)])
                                 : std::string();
}

}  // namespace

// The ticked tab entries, in list order, as tab identifiers, and the starting
// tab: the entry marked "(starting tab)", else the first identifier. When no
// ticked entry names a tab, entry 0 is ticked and the pass runs again; when
// that names none either, the outline tab is the only tab.
void TemplateModel::CollectTabs(std::vector<std::string>& ids, std::string& defaultTab) const {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kWords = {{
      {"outline", kTabOutline},
      {"thumbnails", kTabSlides},
      {"search", kTabSearch},
      {"notes", kTabNotes},
  }};
  // Declared outside the loop, so it carries the last matched tab from entry to entry. A ticked
  // entry marked as the start that holds no known word therefore takes the tab of an earlier
  // ticked entry, or none if there was none.
  std::string remembered;
  for (const ListEntry& e : tabs_.entries) {
    if (!e.ticked) continue;
    const std::string lower = plx::ToLowerAscii(e.text);
    // There is no break after a match. An entry reading "Notes and Search" adds the search tab and
    // then the notes tab, in the order of kWords, and the notes tab is remembered.
    for (const auto& [word, id] : kWords) {
      if (lower.find(word) != std::string::npos) {
        ids.emplace_back(id);
        remembered = id;
      }
    }
    // Tested after the word loop so that the entry's own tab is already remembered. If several
    // ticked entries carry the mark, the last one decides.
    if (lower.find("(starting tab)") != std::string::npos) defaultTab = remembered;
  }
}

// Not const, because the fallback ticks entry 0 of the tab list and that tick stays in the model
// after the call.
TemplateDocument TemplateModel::Document(const plx::SettingsStore& settings) {
  std::vector<std::string> tabIds;
  std::string defaultTab;
  CollectTabs(tabIds, defaultTab);
  // CollectTabs appends without clearing, so a second pass is right only while the list is empty.
  // An empty list also means that no starting tab was found.
  if (tabIds.empty()) {
    SetListTick(List::Tabs, 0, true);
    CollectTabs(tabIds, defaultTab);
  }
  if (tabIds.empty()) {
    tabIds = {kTabOutline};
    defaultTab = kTabOutline;
  }
  // The list holds at least one tab here, so front() is valid. This must come before tabIds is
  // moved into the outline section.
  if (defaultTab.empty()) defaultTab = plx::ToLowerAscii(tabIds.front());

  const MigrationTexts& x = texts;
  TemplateDocument d;
  // With the rule off, the device font is used without reading the setting. With it on, only a
  // setting of "0" selects it.
  d.header = {.useDeviceFont = !rules_.deviceFontFromSetting ||
                               settings.GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                                   plx::names::key::kDeviceFontType, "0") == "0",
              .keyboardShortcuts = Ticked(Check::EnableShortcuts),
              .presentationTime = Ticked(Check::ShowTime),
              .loop = Ticked(Check::Loop),
              .afterBuiltins = gColorSchemeText};
  d.logo = {.enabled = Ticked(Check::Panel0), .widthFirst = rules_.logoWidthFirst};
  // The brace lists from here on fill fields by position. Swapping two neighbouring flags or texts
  // still compiles, so any change to a section's field order must be repeated here.
  d.info = {Ticked(Check::Panel1), Ticked(Check::Panel2), x.gBioTextLabel,
            Ticked(Check::Panel3), x.gEmailTextLabel,     x.gEmailTextMessage,
            Ticked(Check::Panel4)};
  OutlinePanelSection& o = d.outline;
  o.enabled = Ticked(Check::Panel5);
  o.outlineTitle = x.gOutlineTabTitle;
  o.slidesTitle = x.gThumbnailsTabTitle;
  o.searchTitle = x.gSearchTabTitle;
  o.notesTitle = x.gNotesTabTitle;
  o.searchFor = x.gSearchFor;
  o.searchIn = x.gSearchIn;
  o.searchSlideText = x.gSearchSlideText;
  o.searchSlideNotes = x.gSearchSlideNotes;
  o.searchBtnReset = x.gSearchBtnReset;
  o.searchBtnSubmit = x.gSearchBtnSubmit;
  o.searchResults = x.gSearchResults;
  o.showSlideNumbers = Ticked(Check::ShowSlideNumber);
  o.defaultTab = defaultTab;
  o.expandMode = ModeName(ComboIndex(Combo::ExpandMode), {"ExpandIn", "ExpandOn", "free"});
  o.lockMode = ModeName(ComboIndex(Combo::LockedMode), {"LockIn", "LockOn", "free"});
  o.tooltips = Value(Check::ShowTooltips);
  // The box holds the delay as "1.5" where the template holds 1500; the conversion back happens
  // when the document is composed.
  o.tooltipDelay = Text(TextBox::TooltipDelay);
  o.wrap = Value(Check::WrapText);
  o.wrapMaxChars = Text(TextBox::WrapTextMaxChars);
  o.tabs = std::move(tabIds);
  d.autoScroll = Ticked(Check::AutoScroll);
  d.resume = {Ticked(Check::Resume), x.gResumeTitle, x.gResumeBody};
  d.flow = x.flow;
  // Must follow the copy of the flow texts, which would otherwise overwrite the mode chosen in the
  // combo.
  d.flow.mode = ModeName(ComboIndex(Combo::Flow), {"locked", "backonly", "free"});
  // Size and scale go over as plain combo indexes, without the range check that ModeName makes.
  d.browser = {ComboIndex(Combo::BrowserSize), ComboIndex(Combo::Scale), Ticked(Check::Resize),
               Ticked(Check::NoCtrls), Ticked(Check::Launch)};
  d.poweredBy = {Ticked(Check::PanelPoweredBy), PoweredByCustomFile(settings)};
  d.modes = {GetDefaultMode(), Ticked(Check::Modes0), Ticked(Check::Modes1), Ticked(Check::Modes2)};
  d.notes = {Ticked(Check::PanelSlideNotes), x.gNotesLabelText, Ticked(Check::NotesAutoOpen)};
  d.bar = {x.gBarSlideSlide,
           x.gBarSlideOf,
           x.gBarComplete,
           x.gBarPlaying,
           x.gBarPaused,
           x.gBarSeeking,
           x.gBarClickToAdvance,
           Ticked(Check::PControls0),
           Ticked(Check::PControls1),
           Ticked(Check::PControls2),
           Ticked(Check::PControls3)};
  d.exit = {Ticked(Check::Toolbars3), x.gExitTitle,    x.gExitLabelText, x.gExitMsgTitle,
            x.gExitIntroText,         x.gExitBodyText, x.gExitBtnSubmit, x.gExitBtnCancel};
  // The cancel text comes before the submit text here, the reverse of the exit section above.
  d.forward = {Ticked(Check::Toolbars2), x.gForwardTitle,     x.gForwardLabelText,
               x.gForwardMsgTitle,       x.gForwardIntroText, x.gForwardPresentation,
               x.gForwardSlide,          x.gForwardBtnCancel, x.gForwardBtnSubmit,
               x.gForwardThankYou};
  d.bookmark = {Ticked(Check::Toolbars1), x.gBookmarkTitle,     x.gBookmarkLabelText,
                x.gBookmarkMsgTitle,      x.gBookmarkIntroText, x.gBookmarkRadio1Text,
                x.gBookmarkRadio2Text,    x.gBookmarkBtnCancel, x.gBookmarkBtnSubmit,
                x.gBookmarkThankYou};
  d.reference = {Ticked(Check::Toolbars0), x.gReferenceTitle,     x.gReferenceLabelText,
                 x.gReferenceMsgTitle,     x.gReferenceIntroText, x.gReferenceBtnSubmit};
  return d;
}

std::string TemplateModel::TemplateText(const plx::SettingsStore& settings) {
  return ComposeTemplate(Document(settings));
}

plx::Status TemplateModel::SaveTemplate(const std::filesystem::path& TemplateName,
                                        const plx::SettingsStore& settings) {
  // UTF-16 matches the encoding named in the XML declaration at the head of the composed text.
  const std::string bytes =
      plx::EncodeTextBytes(TemplateText(settings), plx::TextEncoding::Utf16LE);
  plx::Status written = plx::WriteFileAtomic(TemplateName, bytes);
  // A failed write returns before the model is marked as saved, so the dirty flag and the
  // caption's asterisk stay.
  if (!written) return written;
  bDirty = false;
  // Removes one asterisk at most. The test also protects pop_back from an empty caption, since an
  // empty string ends with no character.
  if (caption.ends_with('*')) caption.pop_back();
  return written;
}

}  // namespace tsy::templates
