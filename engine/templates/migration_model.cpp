// The migration model's state and the rules between its choices.
#include "engine/templates/migration_model.h"

#include <algorithm>

#include "platform/base/scope.h"
#include "platform/base/text.h"

namespace tsy::templates {

namespace {

// The marks have no leading space and serve for searching. kStartingView and kStartingTab include
// the space and are what gets appended or cut, so each pair must keep the same wording.
constexpr std::string_view kStartingViewMark = "(Starting view)";
constexpr std::string_view kStartingTabMark = "(Starting tab)";

bool Has(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Cuts the length of suffix off the end of text (whatever those characters are).
void CutSuffixLength(std::string& text, std::string_view suffix) {
  // For example, "Standard view (Starting view)" has 29 characters and the suffix 16, which leaves
  // the 13 of "Standard view". A text no longer than the suffix becomes empty.
  text.resize(text.size() > suffix.size() ? text.size() - suffix.size() : 0);
}

bool ValidEntry(const CheckList& list, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < list.entries.size();
}

}  // namespace

// Both conversions rely on Panel0 to Panel5 and Modes0 to Modes2 standing in unbroken order in the
// enum. The index is not checked here.
Check PanelCheck(int index) { return static_cast<Check>(static_cast<int>(Check::Panel0) + index); }
Check ModeCheck(int index) { return static_cast<Check>(static_cast<int>(Check::Modes0) + index); }

// The starting values are stored directly, not through the setters, so no rule runs and the new
// model is not marked as changed. Resize, NoCtrls and PControls3 start disabled because the boxes
// that open them, Launch and PControls2, start clear.
TemplateModel::TemplateModel(TemplateRules rules) : rules_(rules) {
  checks_[Index(Check::EnableShortcuts)].value = 1;
  checks_[Index(Check::ShowSlideNumber)].value = 1;
  Enable(Check::Resize, false);
  Enable(Check::NoCtrls, false);
  Enable(Check::PControls3, false);
  tooltipDelay_ = {"3", false};
  wrapMaxChars_ = {"3", false};
  combos_[Index(Combo::Flow)] = 0;
  combos_[Index(Combo::ExpandMode)] = 0;
  combos_[Index(Combo::LockedMode)] = 0;
  combos_[Index(Combo::BrowserSize)] = 1;
  combos_[Index(Combo::Scale)] = 1;
  // The row order is fixed: row k belongs to ModeCheck(k), to kModeNames[k] and to start option k,
  // and the rules use one index for all of them.
  display_.entries = {{"Standard view"}, {"No sidebar view"}, {"Slide only view"}};
}

bool TemplateModel::OptionEnabled(Options group, int index) const {
  return index >= 0 && index < 3 && options_[Index(group)].enabled[static_cast<std::size_t>(index)];
}

std::string TemplateModel::ModeDefaultText() const {
  return modeDefaultIndex_ >= 0 ? modeDefault_[static_cast<std::size_t>(modeDefaultIndex_)]
                                : std::string();
}

std::int32_t TemplateModel::GetDefaultMode() const {
  const int selected = Selected(Options::StartMode);
  // Turns the 0-based option into the 1-based view number: option 2 gives 3, and -1, nothing
  // selected, gives 0.
  return selected >= 0 && selected < 3 ? selected + 1 : 0;
}

void TemplateModel::Mark() {
  bDirty = true;
  // Updatecaption: a trailing "*" while the model holds unsaved changes.
  if (bDirty && !caption.ends_with('*')) caption += '*';
}

template <class Rule>
void TemplateModel::RunRule(Rule rule) {
  // At a limit of 16, sixteen nested rules run and a seventeenth is dropped. The setter has stored
  // its value by then, so the change stays while its consequences are skipped, and depthExceeded_
  // records it.
  if (depth_ >= kRuleDepthLimit) {
    depthExceeded_ = true;
    return;
  }
  ++depth_;
  maxDepth_ = std::max(maxDepth_, depth_);
  // Lowers the depth on every way out of the rule, an exception included; otherwise later cascades
  // would reach the limit too early.
  plx::ScopeExit leave([this] { --depth_; });
  rule();
}

// ---- Setters ------------------------------------------------------------------

void TemplateModel::SetCheck(Check box, int value) {
  Box& b = checks_[Index(box)];
  // Returning on an equal value is what ends circular rules. With the migration's rules on a new
  // model, ticking Panel0 ticks the Standard row, which ticks Modes0, which ticks Panel5; that
  // rule asks for the Standard row again, finds it ticked, and the cascade stops. The value is
  // stored before the rule runs because the rules read it back.
  if (b.value == value) return;
  b.value = value;
  RunRule([this, box] { CheckRule(box); });
}

void TemplateModel::SelectOption(Options group, int index) {
  const int count = group == Options::LongTitles ? 2 : 3;
  OptionArray& o = options_[Index(group)];
  if (index < 0 || index >= count || o.selected == index) return;
  o.selected = index;
  RunRule([this, group] { OptionRule(group); });
}

void TemplateModel::SetListCurrent(List list, int index) {
  CheckList& l = ListOf(list);
  // Here -1 is accepted and means no current entry; other indexes must exist in the list.
  if ((index != -1 && !ValidEntry(l, index)) || l.current == index) return;
  l.current = index;
  RunRule([this, list] { list == List::Display ? DisplayClick() : TabsClick(); });
}

void TemplateModel::SetListTick(List list, int index, bool ticked) {
  CheckList& l = ListOf(list);
  if (!ValidEntry(l, index)) return;
  ListEntry& e = l.entries[static_cast<std::size_t>(index)];
  if (e.ticked == ticked) return;
  e.ticked = ticked;
  // The click rules look at the list's current entry, not at the index ticked here. A caller that
  // wants the tick to reach the mode box must make the entry current first, as SetStandardEntry
  // does.
  RunRule([this, list] { list == List::Display ? DisplayClick() : TabsClick(); });
}

void TemplateModel::SetText(TextBox box, std::string text) {
  Edit& e = box == TextBox::TooltipDelay ? tooltipDelay_ : wrapMaxChars_;
  if (e.text == text) return;
  e.text = std::move(text);
  RunRule([this] { Mark(); });
}

void TemplateModel::SelectCombo(Combo combo, int index) {
  const int count = combo == Combo::Scale ? 2 : 3;
  int& selected = combos_[Index(combo)];
  if (index < 0 || index >= count || selected == index) return;
  selected = index;
  // Under the migration's rules a combo choice is stored without marking the model as changed.
  if (rules_.everyChangeMarks) RunRule([this] { Mark(); });
}

void TemplateModel::ChooseModeDefault(std::string_view name) {
  const auto at = std::find(modeDefault_.begin(), modeDefault_.end(), name);
  if (at == modeDefault_.end()) return;
  const int index = static_cast<int>(at - modeDefault_.begin());
  // The comparison is by position in the list, not by name, so ModeCleared must reset
  // modeDefaultIndex_ when it removes the chosen name.
  if (index == modeDefaultIndex_) return;
  modeDefaultIndex_ = index;
  RunRule([this] { ModeDefaultClick(); });
}

void TemplateModel::FillTabs(std::vector<ListEntry> entries) {
  tabs_.entries = std::move(entries);
  tabs_.current = -1;
}

void TemplateModel::PressDisplayDefault() {
  RunRule([this] {
    // Mutes DisplayClick while the mark and the tick are moved, so the steps below carry the
    // change to the mode box and the start-view list themselves.
    bSkipListClick = true;
    const int current = display_.current;
    if (ValidEntry(display_, current) &&
        !Has(display_.entries[static_cast<std::size_t>(current)].text, kStartingViewMark)) {
      SetStartingEntry(List::Display, kStartingView);
      // Must come before the choice below: ticking the box puts the mode's name into modeDefault_,
      // and ChooseModeDefault ignores a name that is not listed there.
      SetCheck(ModeCheck(current), 1);
      if (!modeDefault_.empty()) ChooseModeDefault(kModeNames[static_cast<std::size_t>(current)]);
    }
    bSkipListClick = false;
    Mark();
  });
}

void TemplateModel::PressMakeDefault() {
  RunRule([this] {
    bSkipListClick = true;
    const int current = tabs_.current;
    if (ValidEntry(tabs_, current) &&
        !Has(tabs_.entries[static_cast<std::size_t>(current)].text, kStartingTabMark)) {
      SetStartingEntry(List::Tabs, kStartingTab);
    }
    bSkipListClick = false;
    // Runs on a press that moves nothing too, so pressing the button marks the model even when the
    // current tab is already the starting one.
    Mark();
  });
}

void TemplateModel::ClickMode(int index) {
  // Runs the rule without a change of value. On a mode that is ticked and already listed it does
  // no more than mark the model.
  RunRule([this, index] { ModeRule(index); });
}

bool TemplateModel::MoveTab(bool up) {
  const int current = tabs_.current;
  const int other = up ? current - 1 : current + 1;
  if (!ValidEntry(tabs_, current) || !ValidEntry(tabs_, other)) return false;
  std::swap(tabs_.entries[static_cast<std::size_t>(current)],
            tabs_.entries[static_cast<std::size_t>(other)]);
  // The selection follows the moved tab. It is assigned directly because SetListCurrent would run
  // TabsClick; text, tick and starting mark travel together in the swapped entry.
  tabs_.current = other;
  Mark();
  return true;
}

// Moves the starting mark to the current entry and ticks it: the entry
// nearest the end that carries the mark loses it (keeping its tick).
void TemplateModel::SetStartingEntry(List list, std::string_view suffix) {
  // The current entry must be valid, since it is indexed below without a check; both button
  // handlers test it first.
  CheckList& l = ListOf(list);
  const std::string_view mark = suffix.substr(1);
  for (auto e = l.entries.rbegin(); e != l.entries.rend(); ++e) {
    if (Has(e->text, mark)) {
      e->text = plx::ReplaceAll(e->text, suffix, "");
      break;
    }
  }
  const int current = l.current;
  l.entries[static_cast<std::size_t>(current)].text += suffix;
  SetListCurrent(list, current);
  SetListTick(list, current, true);
}

// ---- Rules -----------------------------------------------------------------------

void TemplateModel::CheckRule(Check box) {
  switch (box) {
    // Cases that return here have done their own marking. Those that break go on to the last line,
    // where the editor's rules alone add the mark.
    case Check::EnableShortcuts:
    case Check::Loop:
    case Check::AutoScroll:
    case Check::NoCtrls:
    case Check::NotesAutoOpen:
    case Check::PanelPoweredBy:
    case Check::Panel2:
    case Check::Panel3:
    case Check::Panel4:
      return Mark();
    case Check::Panel0:
      return LogoPanelRule();
    case Check::Panel1:
      return PresenterPanelRule();
    case Check::Panel5:
      return NavigationPanelRule();
    case Check::Modes0:
    case Check::Modes1:
    case Check::Modes2:
      return ModeRule(static_cast<int>(box) - static_cast<int>(Check::Modes0));
    case Check::Launch:
      LaunchRule();
      break;
    case Check::PControls2:
      SeekBarRule();
      break;
    case Check::ShowTooltips:
      // The delay box opens on a value of exactly 1, while the wrap limit below opens on any
      // nonzero value.
      tooltipDelay_.enabled = Value(Check::ShowTooltips) == 1;
      break;
    case Check::WrapText:
      wrapMaxChars_.enabled = Value(Check::WrapText) != 0;
      break;
    default:
      break;  // no rule of the loader's
  }
  // The editor's pages mark every change, the launch box's included.
  if (rules_.everyChangeMarks) Mark();
}

void TemplateModel::OptionRule(Options group) {
  const int selected = Selected(group);
  // The option passes its choice to its list; the editor's list marks a change.
  auto setCombo = [this, selected](Combo combo) {
    int& index = combos_[Index(combo)];
    if (index == selected) return;
    index = selected;
    if (rules_.everyChangeMarks) Mark();
  };
  switch (group) {
    case Options::Nav:
      return setCombo(Combo::Flow);
    case Options::Expand:
      return setCombo(Combo::ExpandMode);
    case Options::Lock:
      return setCombo(Combo::LockedMode);
    case Options::StartMode:
      return Mark();
    case Options::LongTitles:
      return LongTitlesRule();
    default:
      return;
  }
}

void TemplateModel::SeekBarRule() {
  // Turning the seek bar on makes PControls3 available without ticking it. Turning it off also
  // clears it, so it is not left ticked while disabled.
  if (Ticked(Check::PControls2)) {
    Enable(Check::PControls3, true);
  } else {
    SetCheck(Check::PControls3, 0);
    Enable(Check::PControls3, false);
  }
}

void TemplateModel::LaunchRule() {
  if (Ticked(Check::Launch)) {
    Enable(Check::Resize, true);
    Enable(Check::NoCtrls, true);
    // The migration ticks NoCtrls each time Launch goes on. The editor does so if
    // NoControlsOnNextLaunch is set and then uses the flag up, so a later launch tick leaves the
    // author's choice alone.
    if (!rules_.noControlsOnceAfterOpen) {
      SetCheck(Check::NoCtrls, 1);
    } else if (NoControlsOnNextLaunch) {
      SetCheck(Check::NoCtrls, 1);
      NoControlsOnNextLaunch = false;
    }
  } else {
    SetCheck(Check::Resize, 0);
    SetCheck(Check::NoCtrls, 0);
    Enable(Check::Resize, false);
    Enable(Check::NoCtrls, false);
  }
}

// The side-bar panels: the Standard view is offered as soon as one is on and
// withdrawn when the last goes off.
void TemplateModel::SetStandardEntry(bool ticked) {
  // The order matters: DisplayClick copies the current row's tick to its mode box, so row 0 must
  // be current before its tick changes. Reversed, the rule would look at whichever row was current
  // before.
  SetListCurrent(List::Display, 0);
  SetListTick(List::Display, 0, ticked);
}

bool TemplateModel::NoneTicked(Check a, Check b) const { return !Ticked(a) && !Ticked(b); }

void TemplateModel::LogoPanelRule() {
  Mark();
  if (Ticked(Check::Panel0)) {
    // Going on always asks for the Standard view; going off withdraws it only if the presenter and
    // navigation panels are off too and the view is still offered.
    SetStandardEntry(true);
  } else if (NoneTicked(Check::Panel1, Check::Panel5) && Ticked(Check::Modes0)) {
    SetStandardEntry(false);
  }
}

// The presenter panel enables its options without ticking them.
void TemplateModel::PresenterPanelRule() {
  Mark();
  if (Value(Check::Panel1) == 1) {
    for (int i : {2, 3, 4}) Enable(PanelCheck(i), true);
    if (rules_.presenterTicksOptions) {
      for (int i : {2, 3, 4}) SetCheck(PanelCheck(i), 1);
    }
    if (!Ticked(Check::Modes0)) SetStandardEntry(true);
    return;
  }
  // SetCheck does not look at the enabled state, so the options can still be cleared after being
  // disabled.
  for (int i : {2, 3, 4}) {
    Enable(PanelCheck(i), false);
    SetCheck(PanelCheck(i), 0);
  }
  if (NoneTicked(Check::Panel0, Check::Panel5) && Ticked(Check::Modes0)) SetStandardEntry(false);
}

void TemplateModel::NavigationPanelRule() {
  Mark();
  // The tab list and its buttons are usable just while the navigation panel is on.
  tabs_.enabled = tabButtonsEnabled_ = Ticked(Check::Panel5);
  if (Ticked(Check::Panel5)) {
    SetStandardEntry(true);
  } else if (NoneTicked(Check::Panel1, Check::Panel0) && Ticked(Check::Modes0)) {
    SetStandardEntry(false);
  }
}

void TemplateModel::LongTitlesRule() {
  Mark();
  if (Selected(Options::LongTitles) == 0) {
    // The enabled states are set here as well as in CheckRule because SetCheck skips the rule when
    // the value is unchanged. On a new model ShowTooltips is already 0, so clearing it would not
    // reach that rule.
    tooltipDelay_.enabled = false;
    wrapMaxChars_.enabled = true;
    SetCheck(Check::ShowTooltips, 0);
    SetCheck(Check::WrapText, 1);
  } else {
    tooltipDelay_.enabled = true;
    SetCheck(Check::ShowTooltips, 1);
    SetCheck(Check::WrapText, 0);
    wrapMaxChars_.enabled = false;
  }
}

void TemplateModel::DisplayClick() {
  if (bSkipListClick) return;
  Mark();
  const int current = display_.current;
  // This comes before the mode box is touched, so a refused change leaves the mode itself as it
  // was. While a template is being read an empty selection is let through.
  if (rules_.keepOneView && !LoadingTemplate &&
      std::none_of(display_.entries.begin(), display_.entries.end(),
                   [](const ListEntry& e) { return e.ticked; })) {
    if (onRefused) onRefused("You need to select at least one display mode.");
    // Ticking the row again re-enters this rule, which now finds a ticked view and brings the row
    // and its mode box back into agreement.
    if (ValidEntry(display_, current)) SetListTick(List::Display, current, true);
    return;
  }
  if (!ValidEntry(display_, current)) return;
  ListEntry& e = display_.entries[static_cast<std::size_t>(current)];
  if (!e.ticked && Has(e.text, kStartingViewMark)) CutSuffixLength(e.text, kStartingView);
  SetCheck(ModeCheck(current), e.ticked ? 1 : 0);
}

void TemplateModel::TabsClick() {
  if (bSkipListClick) return;
  Mark();
  const int current = tabs_.current;
  if (!ValidEntry(tabs_, current)) return;
  ListEntry& e = tabs_.entries[static_cast<std::size_t>(current)];
  // Past this point the current tab has just lost its tick while holding the starting mark, so the
  // mark needs a new owner.
  if (e.ticked || !Has(e.text, kStartingTabMark)) return;
  CutSuffixLength(e.text, kStartingTab);
  // The first ticked tab among the first four takes the mark: with tabs 0 and 1 clear and tab 2
  // ticked, tab 2 gets it. If none is ticked, no tab is marked.
  const std::size_t first = std::min<std::size_t>(4, tabs_.entries.size());
  for (std::size_t i = 0; i < first; ++i) {
    if (tabs_.entries[i].ticked) {
      tabs_.entries[i].text += kStartingTab;
      return;
    }
  }
}

void TemplateModel::ModeDefaultClick() {
  Mark();
  // Strips the mark from all rows first, so that a single row carries it afterwards. The matching
  // row then gets it, and the start option with the same index is selected.
  for (ListEntry& e : display_.entries) {
    if (Has(e.text, kStartingViewMark)) CutSuffixLength(e.text, kStartingView);
  }
  const std::string chosen = ModeDefaultText();
  for (std::size_t k = 0; k < kModeNames.size(); ++k) {
    if (chosen == kModeNames[k]) {
      SelectOption(Options::StartMode, static_cast<int>(k));
      display_.entries[k].text += kStartingView;
    }
  }
}

// The display-mode rule: cmbModeDefault lists exactly the offered modes in
// the order Standard, No sidebar, Slide only.
void TemplateModel::ModeRule(int index) {
  Mark();
  if (Ticked(ModeCheck(index))) {
    ModeTicked(index);
  } else {
    ModeCleared(index);
  }
}

void TemplateModel::ModeTicked(int index) {
  const std::string name(kModeNames[static_cast<std::size_t>(index)]);
  if (std::find(modeDefault_.begin(), modeDefault_.end(), name) != modeDefault_.end()) return;
  auto insertAt = [this, &name](std::size_t at) {
    if (at > modeDefault_.size()) return;  // no such place: the insertion is skipped
    modeDefault_.insert(modeDefault_.begin() + static_cast<std::ptrdiff_t>(at), name);
    // Keeps the same mode chosen when a name goes in at or before it: chosen 0 becomes 1 after an
    // insertion at 0. With nothing chosen, -1 stays as it is.
    if (modeDefaultIndex_ >= static_cast<int>(at)) ++modeDefaultIndex_;
  };
  OptionArray& start = options_[Index(Options::StartMode)];
  switch (index) {
    case 0:
      insertAt(0);
      start.enabled[0] = true;
      // The Standard view brings the navigation panel with it. The name is already listed, so a
      // nested request for this mode adds nothing.
      SetCheck(Check::Panel5, 1);
      return;
    case 1:
      if (Ticked(Check::Modes0)) {
        insertAt(1);
        start.enabled[1] = true;
      } else if (Ticked(Check::Modes2)) {
        insertAt(0);
        start.enabled[1] = true;
      } else {
        insertAt(modeDefault_.size());
      }
      return;
    default:
      insertAt(modeDefault_.size());
      start.enabled[2] = true;
      return;
  }
}

void TemplateModel::ModeCleared(int index) {
  // The last listed mode cannot be withdrawn. The loader has no chosen
  // template, so nothing happens there; the editor ticks the mode again,
  // except while it reads a template, whose own modes stand.
  if (modeDefault_.size() == 1 && !(rules_.keepOneView && LoadingTemplate)) {
    const bool itsOwn = modeDefault_.front() == kModeNames[static_cast<std::size_t>(index)];
    if (!rules_.keepOneView || !itsOwn || !templateOpen) return;
    // The name is still in modeDefault_, so the nested ModeTicked returns at once. The list rule
    // is muted for the next step because it would act on the current row, which may be another
    // one.
    SetCheck(ModeCheck(index), 1);
    bSkipListClick = true;
    SetListTick(List::Display, index, true);
    bSkipListClick = false;
    return;
  }
  if (index == 0) {
    // Modes0 already reads 0 here, so the panel rules find the Standard view gone and do not try
    // to withdraw it a second time.
    SetCheck(Check::Panel1, 0);
    SetCheck(Check::Panel0, 0);
    SetCheck(Check::Panel5, 0);
  }
  const std::string_view name = kModeNames[static_cast<std::size_t>(index)];
  const auto at = std::find(modeDefault_.begin(), modeDefault_.end(), name);
  if (at == modeDefault_.end()) return;
  const int removed = static_cast<int>(at - modeDefault_.begin());
  const bool wasChosen = removed == modeDefaultIndex_;
  modeDefault_.erase(at);
  if (wasChosen) {
    // Clearing the index lets the next choice count as a change. If entry 0 was chosen and
    // removed, its neighbour slides to 0, and ChooseModeDefault would otherwise see an equal index
    // and do nothing.
    modeDefaultIndex_ = -1;
  } else if (removed < modeDefaultIndex_) {
    // A name removed before the chosen one shifts it down: with 2 chosen and 0 removed, the chosen
    // index becomes 1.
    --modeDefaultIndex_;
  }
  // The starting view moves to another offered mode.
  auto moveStart = [this](int to) {
    if (Ticked(ModeCheck(to))) SelectOption(Options::StartMode, to);
  };
  if (index == 1 && Selected(Options::StartMode) == 1) {
    // Both candidates are tried and the last ticked one stands, so Standard is preferred over
    // Slide only.
    moveStart(2);
    moveStart(0);
  }
  if (index == 2 && Selected(Options::StartMode) == 2) {
    moveStart(1);
    moveStart(0);
  }
  options_[Index(Options::StartMode)].enabled[static_cast<std::size_t>(index)] = false;
  if (!wasChosen) return;
  // The later choice wins.
  static constexpr std::array<std::array<int, 2>, 3> kNext = {{{2, 1}, {2, 0}, {1, 0}}};
  for (const int next : kNext[static_cast<std::size_t>(index)]) {
    if (Ticked(ModeCheck(next))) ChooseModeDefault(kModeNames[static_cast<std::size_t>(next)]);
  }
}

}  // namespace tsy::templates
