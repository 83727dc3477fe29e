// The template model: every choice and text a player template holds, as the
// values of the template controls, with the rules that keep the choices
// consistent with one another. One class serves the engine's migration and
// the template editor; where the two differ, a named rule set
// (TemplateRules::Migration() or TemplateRules::Editor()) says which way.
//
// Every change goes through a setter, and the setter runs the control's rule
// at once when the value really changes: a check box on a new value, an
// option when it becomes selected, a list when its current entry or a tick
// changes (unless bSkipListClick is set), the start-view list when its chosen
// entry changes, a button on every press. Rules set off rules synchronously.
// The model shows nothing: no focus moves, no message boxes, no validation of
// the text boxes. One model per migration; models share nothing.
//
// ParseTemplateXML fills the model from a template of either layout;
// SaveTemplate writes it as a "1.06" template.
#pragma once

#include <functional>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/templates/sections.h"
#include "platform/base/names.h"
#include "platform/base/result.h"
#include "platform/settings/settings.h"

namespace tsy::templates {

// The custom texts a template carries (each written into one element).
struct MigrationTexts {
  std::string gBioTextLabel, gEmailTextLabel, gEmailTextMessage;
  std::string gOutlineTabTitle, gThumbnailsTabTitle, gSearchTabTitle, gNotesTabTitle;
  std::string gSearchFor, gSearchIn, gSearchSlideText, gSearchSlideNotes, gSearchBtnReset,
      gSearchBtnSubmit, gSearchResults;
  std::string gNotesLabelText;
  std::string gBarSlideSlide, gBarSlideOf, gBarComplete, gBarPlaying, gBarPaused, gBarSeeking,
      gBarClickToAdvance;
  std::string gForwardTitle, gForwardLabelText, gForwardMsgTitle, gForwardIntroText,
      gForwardPresentation, gForwardSlide, gForwardBtnCancel, gForwardBtnSubmit, gForwardThankYou;
  std::string gBookmarkTitle, gBookmarkLabelText, gBookmarkMsgTitle, gBookmarkIntroText,
      gBookmarkRadio1Text, gBookmarkRadio2Text, gBookmarkBtnCancel, gBookmarkBtnSubmit,
      gBookmarkThankYou;
  std::string gReferenceTitle, gReferenceLabelText, gReferenceMsgTitle, gReferenceIntroText,
      gReferenceBtnSubmit;
  std::string gExitTitle, gExitLabelText, gExitMsgTitle, gExitIntroText, gExitBodyText,
      gExitBtnSubmit, gExitBtnCancel;
  std::string gResumeTitle, gResumeBody;
  FlowControlSection flow;  // the ten flow-control texts (its mode is not used)
};

// The check boxes, by the names the rules use.
enum class Check {
  EnableShortcuts,
  ShowTime,
  Loop,
  Panel0,  // logo panel
  Panel1,  // presenter panel
  Panel2,  // bio button
  Panel3,  // e-mail button
  Panel4,  // presenter photo
  Panel5,  // navigation panel
  ShowSlideNumber,
  ShowTooltips,
  WrapText,
  AutoScroll,
  Resume,
  Launch,
  Resize,
  NoCtrls,
  PanelPoweredBy,
  Modes0,  // Standard
  Modes1,  // No sidebar
  Modes2,  // Slide only
  PanelSlideNotes,
  NotesAutoOpen,
  PControls0,  // volume
  PControls1,  // forward / back / pause
  PControls2,  // seek bar
  PControls3,  // seeking allowed
  Toolbars0,   // attachments
  Toolbars1,   // bookmark
  Toolbars2,   // send link
  Toolbars3,   // exit
  kCount
};
Check PanelCheck(int index);  // chkPanels(index)
Check ModeCheck(int index);   // chkModes(index)

// Option arrays; their rules: OptNav/optExpand/OptLock set the index of
// cmbFlow/cmbExpandMode/cmbLockedMode.
enum class Options { LongTitles, Nav, Expand, Lock, StartMode, kCount };
enum class Combo { Flow, ExpandMode, LockedMode, BrowserSize, Scale, kCount };
enum class List { Display, Tabs };
enum class TextBox { TooltipDelay, WrapTextMaxChars };

struct ListEntry {
  std::string text;
  bool ticked = false;
  bool operator==(const ListEntry&) const = default;
};

struct CheckList {
  std::vector<ListEntry> entries;
  int current = -1;
  bool enabled = true;
};

inline constexpr std::string_view kStartingView = " (Starting view)";
inline constexpr std::string_view kStartingTab = " (Starting tab)";
inline constexpr const auto& kModeNames = plx::names::kViewModeNames;

// The deepest a cascade of rules may go; a rule past it is not run.
inline constexpr int kRuleDepthLimit = 16;

// The position of a control in its array.
template <class E>
constexpr std::size_t Index(E e) {
  return static_cast<std::size_t>(e);
}

// Where the migration and the editor differ. Each flag names one difference;
// the migration's values are the defaults.
struct TemplateRules {
  std::string_view name = "migration";
  // The logo panel section writes its width before its height.
  bool logoWidthFirst = true;
  // usedevicefont follows the setting DeviceFontType ("0": true); otherwise
  // it is always true.
  bool deviceFontFromSetting = false;
  // A document without a logo panel turns the logo panel off, and a module
  // item the document lacks turns its tool off with empty texts (otherwise
  // both keep what the previous template left).
  bool absentSectionsReset = false;
  // Every change of a control marks the model (the editor's pages), not only
  // the changes of the loader's marking rules.
  bool everyChangeMarks = false;
  // Turning the presenter panel on ticks its bio, e-mail and photo options.
  bool presenterTicksOptions = false;
  // Launching a new window ticks no-controls only once after a template was
  // opened (NoControlsOnNextLaunch), not every time.
  bool noControlsOnceAfterOpen = false;
  // The last offered view cannot be withdrawn while a template is open, and
  // an author's change that leaves no view ticked is refused with a message.
  bool keepOneView = false;

  static TemplateRules Migration() { return {}; }
  static TemplateRules Editor() {
    return {.name = "editor",
            .logoWidthFirst = false,
            .deviceFontFromSetting = true,
            .absentSectionsReset = true,
            .everyChangeMarks = true,
            .presenterTicksOptions = true,
            .noControlsOnceAfterOpen = true,
            .keepOneView = true};
  }
};

class TemplateModel {
 public:
  // The initial state: the lists filled, nothing read.
  explicit TemplateModel(TemplateRules rules = TemplateRules::Migration());
  const TemplateRules& Rules() const { return rules_; }

  // ---- Reading and writing ------------------------------------------------
  // Reads a template of either layout into the model. An empty path or a
  // missing file reads nothing; an unreadable file reads as empty text.
  void ParseTemplateXML(const std::filesystem::path& sTemplate);
  // The same on a text already in memory.
  void ParseTemplateText(std::string_view text);
  // The "1.06" text the model writes, and writing it (atomically, UTF-16LE).
  std::string TemplateText(const plx::SettingsStore& settings);
  // Every section in the values a save passes (the tab list gathered, the
  // first entry ticked when none is).
  TemplateDocument Document(const plx::SettingsStore& settings);
  plx::Status SaveTemplate(const std::filesystem::path& TemplateName,
                           const plx::SettingsStore& settings);
  // The starting view: 1 Standard, 2 No sidebar, 3 Slide only, 0 none.
  std::int32_t GetDefaultMode() const;

  // ---- Setters: each runs its control's rule on a real change -------------
  void SetCheck(Check box, int value);
  void SelectOption(Options group, int index);
  void SetListCurrent(List list, int index);
  void SetListTick(List list, int index, bool ticked);
  void SetText(TextBox box, std::string text);
  // Chooses an entry of a drop-down list (cmbBrowserSize, cmbScale, the
  // hidden lists); an index the list does not have changes nothing.
  void SelectCombo(Combo combo, int index);
  // Chooses an entry of cmbModeDefault by its text; a name it does not hold
  // changes nothing.
  void ChooseModeDefault(std::string_view name);
  // Fills the tab list as given, current entry none; no rule runs (the
  // reader fills it so, entry by entry).
  void FillTabs(std::vector<ListEntry> entries);
  void PressDisplayDefault();  // cmdDisplayDefault ("Set as starting view")
  void PressMakeDefault();     // cmdMakeDefault ("Set as starting tab")
  // The display-mode rule of chkModes(index), run as if the box were clicked.
  void ClickMode(int index);
  // cmdMoveUp / cmdMoveDown: the current tab swaps places with its neighbour,
  // each keeping its tick; false when there is none to swap with.
  bool MoveTab(bool up);

  // ---- State ---------------------------------------------------------------
  int Value(Check box) const { return checks_[Index(box)].value; }
  bool Ticked(Check box) const { return Value(box) != 0; }
  bool Enabled(Check box) const { return checks_[Index(box)].enabled; }
  int Selected(Options group) const { return options_[Index(group)].selected; }
  bool OptionEnabled(Options group, int index) const;
  int ComboIndex(Combo combo) const { return combos_[Index(combo)]; }
  const CheckList& GetList(List list) const { return list == List::Display ? display_ : tabs_; }
  const std::string& Text(TextBox box) const { return TextOf(box).text; }
  bool TextEnabled(TextBox box) const { return TextOf(box).enabled; }
  const std::vector<std::string>& ModeDefaultEntries() const { return modeDefault_; }
  // The chosen entry's text, or "".
  std::string ModeDefaultText() const;
  bool TabButtonsEnabled() const { return tabButtonsEnabled_; }

  MigrationTexts texts;
  std::string gColorSchemeText;
  bool bDirty = false;
  bool bSkipListClick = false;
  std::string caption = "Player templates";
  // The deepest cascade of rules seen so far, and whether the limit stopped one.
  int MaxRuleDepth() const { return maxDepth_; }
  bool RuleDepthExceeded() const { return depthExceeded_; }

  // Editor state the rules consult (TemplateRules::Editor()).
  bool LoadingTemplate = false;         // the reader is running
  bool templateOpen = false;            // a template is chosen in the list
  bool NoControlsOnNextLaunch = false;  // the next launch tick ticks no-controls
  bool olderLayoutRead = false;         // the last text read had the older layout
  // Shown to the author when a change is refused (keepOneView); none: not shown.
  std::function<void(const std::string&)> onRefused;

 private:
  struct Box {
    int value = 0;
    bool enabled = true;
  };
  struct OptionArray {
    int selected = -1;
    std::array<bool, 3> enabled{true, true, true};
  };
  struct Edit {
    std::string text;
    bool enabled = true;
  };
  const Edit& TextOf(TextBox box) const {
    return box == TextBox::TooltipDelay ? tooltipDelay_ : wrapMaxChars_;
  }
  CheckList& ListOf(List list) { return list == List::Display ? display_ : tabs_; }
  void Enable(Check box, bool enabled) { checks_[Index(box)].enabled = enabled; }
  void Mark();
  // Runs a rule one level deeper; false (and the rule skipped) past the limit.
  template <class Rule>
  void RunRule(Rule rule);

  void CheckRule(Check box);
  void OptionRule(Options group);
  void LogoPanelRule();
  void PresenterPanelRule();
  void NavigationPanelRule();
  void LongTitlesRule();
  void SetStandardEntry(bool ticked);
  bool NoneTicked(Check a, Check b) const;
  void LaunchRule();
  void SeekBarRule();
  void ModeRule(int index);
  void ModeTicked(int index);
  void ModeCleared(int index);
  void DisplayClick();
  void TabsClick();
  void ModeDefaultClick();
  void SetStartingEntry(List list, std::string_view suffix);

  // Reading, step by step.
  void ReadGeneral(std::string_view t);
  void ReadInfoPanel(std::string_view t);
  bool ReadOutlinePanel(std::string_view t, std::string& outline);
  void ReadOlderTabs(std::string_view o);
  void ReadTabs(std::string_view o);
  void ReadFlowControl(std::string_view t);
  void ReadResume(std::string_view t);
  void ReadPlayerBar(std::string_view t);
  void ReadLongTitles(std::string_view t);
  void ReadBrowser(std::string_view t);
  void ReadDisplayModes(std::string_view t);
  void ReadModules(std::string_view t);
  void AppendTab(std::string_view entry, bool ticked, bool starting);

  // Writing.
  void CollectTabs(std::vector<std::string>& ids, std::string& defaultTab) const;

  TemplateRules rules_;
  std::array<Box, Index(Check::kCount)> checks_{};
  std::array<OptionArray, Index(Options::kCount)> options_{};
  std::array<int, Index(Combo::kCount)> combos_{};
  CheckList display_;
  CheckList tabs_;
  std::vector<std::string> modeDefault_;
  int modeDefaultIndex_ = -1;
  Edit tooltipDelay_;
  Edit wrapMaxChars_;
  bool tabButtonsEnabled_ = true;
  int depth_ = 0;
  int maxDepth_ = 0;
  bool depthExceeded_ = false;
};

// The engine's migration uses the model with the migration's rules.
using MigrationModel = TemplateModel;

}  // namespace tsy::templates
