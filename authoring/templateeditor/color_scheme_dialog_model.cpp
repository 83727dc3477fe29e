/*
 * Keeps the state behind the colour-scheme dialog: the list of entries, the scheme text on show
 * and the text handed back at the end. The text on show is the working copy; choosing an entry or
 * editing a value replaces it and recolours the preview, and saving writes it to the library under
 * a name. Start fills the list, and play reports that come earlier are held until then. The first
 * play report, or the lack of a player, applies the selected entry. Ok builds the result from the
 * selected entry and the text on show, while Cancel leaves the result unconfirmed.
 */
#include "authoring/templateeditor/color_scheme_dialog_model.h"

#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAssignedPrefix = "Scheme currently assigned to template: ";
constexpr std::string_view kNewCaption = "New color scheme";
constexpr std::string_view kNamePrompt = "Enter the name for this color scheme.";
// SaveColorScheme also compares its current prompt with this text to tell whether the author has
// already been told, so it must stay different from kNamePrompt.
constexpr std::string_view kMasterPrompt =
    "Since you have edited a master color scheme, a new color scheme with your changes will be "
    "created.  Enter a name for your new color scheme.";
constexpr std::string_view kSaveQuestion =
    "Do you wish to save the changes made to the color scheme: ";
constexpr std::string_view kOverwrite =
    "A color scheme with this name already exists do you wish to overwrite it?";
constexpr std::string_view kMasterRefused = "You cannot overwrite a master color scheme!";
constexpr std::string_view kExists = "A color scheme with this name already exists!";

bool SameName(std::string_view a, std::string_view b) {
  return plx::ToLowerAscii(a) == plx::ToLowerAscii(b);
}

}  // namespace

// The parameter is moved from first, so shown_ and result_ copy the member instead;
// templateScheme_ must therefore be declared before both. Starting result_ as the template's
// scheme means a confirmation that builds no new result hands back the old one.
ColorSchemeDialogModel::ColorSchemeDialogModel(ColorSchemeDialogServices services,
                                               std::string templateSchemeXML)
    : services_(std::move(services)),
      templateScheme_(std::move(templateSchemeXML)),
      shown_(templateScheme_),
      result_(templateScheme_) {}

plx::SettingsStore& ColorSchemeDialogModel::Settings() const { return services_.Settings(); }

plx::Prompter& ColorSchemeDialogModel::Prompter() const { return services_.Prompter(); }

ColorSchemeLibrary ColorSchemeDialogModel::Library() const {
  return ColorSchemeLibrary(LibraryFolders(services_.library).GetColorSchemeLibrary());
}

void ColorSchemeDialogModel::Changed() {
  if (changed) changed();
}

void ColorSchemeDialogModel::Warn(const std::string& text, plx::MessageIcon icon) {
  plx::MessageBoxRequest request;
  request.text = text;
  request.icon = icon;
  Prompter().MessageBox(request);
}

// A cancelled prompt and a name of blanks alone both give nullopt, so callers treat them alike and
// never get an empty name.
std::optional<std::string> ColorSchemeDialogModel::AskName(const std::string& prompt) {
  plx::InputBoxRequest request;
  request.caption = std::string(kNewCaption);
  request.prompt = prompt;
  const std::optional<std::string> answer = Prompter().InputBox(request);
  if (!answer) return std::nullopt;
  std::string name(plx::Trim(*answer));
  if (name.empty()) return std::nullopt;
  return name;
}

// ---- Creation and the list ----------------------------------------------------

void ColorSchemeDialogModel::Start() {
  if (services_.preview) {
    // The player starts with the scheme the editor handed over.
    if (!shown_.empty()) services_.preview->SetColorXML(shown_);
    services_.preview->LoadPlayer(LibraryFolders(services_.library).GetTemplateLibrary() /
                                  "preview" / "player" / "playershell.swf");
  }
  // The list is filled from the entry name stored in the settings; with none stored, the
  // template's own scheme is selected.
  LoadPresets(Settings().GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                    "TemplateColorSchemeEdit", ""));
  // Must be set before the calls below, since OnPlayerEvent only parks a play report while this is
  // false.
  started_ = true;
  // With no player nothing will report playing: the entry is shown at once.
  // A report that came before the list was filled is handled now.
  if (!services_.preview) {
    OnPlayerEvent(PlayerEvent::CannotPlay);
  } else if (pendingPlay_) {
    // Either kind of early report sets this flag. Replaying it as SlidePlay is enough, because on
    // the first report both kinds take the same steps.
    pendingPlay_ = false;
    OnPlayerEvent(PlayerEvent::SlidePlay);
  }
  Changed();
}

// Moves the selection without showing the entry or checking the index; Choose is the way that also
// applies it.
void ColorSchemeDialogModel::Select(int index) {
  loading_ = true;
  selected_ = index;
  loading_ = false;
}

// Rebuilds the list as Default (if the library has one), the assigned scheme, then the library
// files. An empty name selects the assigned entry; a name that matches nothing selects index 0.
void ColorSchemeDialogModel::LoadPresets(std::string_view name) {
  const ColorSchemeLibrary library = Library();
  libraryFolder_ = library.Folder();
  entries_.clear();
  selected_ = -1;
  // A template scheme without a name is listed as Default, and Ok later relies on that name to
  // choose how the result is built.
  std::string assigned(plx::Trim(tsy::templates::ValueOf("schemename", templateScheme_)));
  if (assigned.empty()) assigned = "Default";
  entries_.push_back(
      {SchemeEntry::Kind::Assigned, std::string(kAssignedPrefix) + assigned, assigned});
  if (name.empty()) Select(0);
  if (!library.FolderExists()) return;
  const ColorSchemeLibrary::Listing listing = library.List();
  // Holds the name as the library spells it, so a setting of "ocean" still finds the entry "Ocean"
  // in the exact comparison below.
  std::optional<std::string> remembered;
  for (const std::string& file : listing.names) {
    entries_.push_back({SchemeEntry::Kind::Library, file, file});
    if (!name.empty() && SameName(file, name)) remembered = file;
  }
  if (listing.hasDefault) {
    entries_.insert(entries_.begin(), {SchemeEntry::Kind::Default, "Default", "Default"});
    if (!name.empty() && SameName("Default", name)) remembered = "Default";
    // Inserting Default at the front has moved the assigned entry from 0 to 1.
    if (name.empty()) Select(1);
  }
  if (name.empty()) return;
  // Searched only after the insertion above, which shifts every index. With Default, the assigned
  // entry, Ocean and Slate listed, "slate" gives 3.
  int index = 0;
  for (std::size_t i = 0; remembered && i < entries_.size(); ++i) {
    if (entries_[i].kind != SchemeEntry::Kind::Assigned && entries_[i].text == *remembered)
      index = static_cast<int>(i);
  }
  Select(index);
}

void ColorSchemeDialogModel::Choose(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return;
  // ApplySelected reads selected_, so the new index is set first and put back if saving the scheme
  // being left fails.
  const int before = selected_;
  selected_ = index;
  if (!ApplySelected()) selected_ = before;
  Changed();
}

std::string ColorSchemeDialogModel::SchemeTextOf(const SchemeEntry& entry) const {
  // A template without a scheme has no text of its own, so the text noted when the player reported
  // stands in for it.
  if (entry.kind == SchemeEntry::Kind::Assigned)
    return templateScheme_.empty() ? previewScheme_ : templateScheme_;
  return Library().Read(entry.name);
}

bool ColorSchemeDialogModel::ApplySelected() {
  if (selected_ < 0 || loading_) return true;
  // current_ is still the entry being left, while selected_ already names the new one. It is empty
  // on the first call, so nothing is asked then. If the author declines to save, the edits are
  // dropped when Show replaces the text.
  if (current_ && IsSchemaDirty(current_)) {
    // The changes to the scheme being left may be saved; a failed save keeps it.
    if (SaveColorScheme(*current_, false) == SaveOutcome::Failed) return false;
  }
  // Copied after the save, which may append to entries_; appending leaves selected_ on the same
  // entry.
  const SchemeEntry entry = entries_[static_cast<std::size_t>(selected_)];
  current_ = entry;
  Show(ColorSchemePreviewText(ReadColorScheme(SchemeTextOf(entry))));
  return true;
}

void ColorSchemeDialogModel::Show(const std::string& previewText) {
  shown_ = previewText;
  if (services_.preview) {
    services_.preview->SetColorXML(shown_);
    services_.preview->ReColorize();
  }
}

// Compares the text on show, so the answer is meaningful only for the entry being shown. A library
// entry whose file can no longer be found counts as unchanged, and no save is offered for it.
bool ColorSchemeDialogModel::IsSchemaDirty(const std::optional<SchemeEntry>& entry) const {
  if (!entry) return false;
  std::string stored;
  if (entry->kind == SchemeEntry::Kind::Assigned) {
    stored = templateScheme_.empty() ? previewScheme_ : templateScheme_;
  } else {
    const ColorSchemeLibrary library = Library();
    if (!library.Find(entry->name)) return false;
    stored = library.Read(entry->name);
  }
  return !ColorSchemesMatch(shown_, stored);
}

// ---- Saving ---------------------------------------------------------------------

ColorSchemeDialogModel::SaveOutcome ColorSchemeDialogModel::SaveColorScheme(
    const SchemeEntry& entry, bool select) {
  // Failed is returned only when the write fails; answering No or giving up at a name prompt is
  // NotSaved, which lets the caller carry on.
  std::string name = entry.name;
  const std::string saveText = shown_;
  plx::MessageBoxRequest question;
  question.text = std::string(kSaveQuestion) + name + "?";
  question.icon = plx::MessageIcon::Question;
  question.buttons = plx::MessageButtons::YesNo;
  if (Prompter().MessageBox(question).button != plx::MessageResult::Yes)
    return SaveOutcome::NotSaved;
  const ColorSchemeLibrary library = Library();
  std::string_view prompt = kNamePrompt;
  bool ask = name.empty();
  for (;;) {
    if (ask) {
      const std::optional<std::string> typed = AskName(std::string(prompt));
      if (!typed) return SaveOutcome::NotSaved;
      name = *typed;
    }
    // The first pass tries the entry's own name without asking; from here on, each rejected name
    // leads to a prompt.
    ask = true;
    // Every name, wherever it came from (the entry, the template's scheme,
    // either prompt), passes the same tests before it becomes a file name.
    if (IsMasterColorScheme(name)) {
      // The first master name only switches to the prompt that explains the situation; the refusal
      // is shown when a master name is typed in reply to that prompt.
      if (prompt == kMasterPrompt) Warn(std::string(kMasterRefused));
      prompt = kMasterPrompt;
      continue;
    }
    if (const std::string refused = ColorSchemeLibrary::RefusedName(name); !refused.empty()) {
      Warn(refused);
      continue;
    }
    // An edited library entry finds its own file here, so saving Ocean as Ocean asks this second
    // question too. Answering No leads to a prompt for another name.
    const std::optional<fs::path> existing = library.Find(name);
    if (existing) {
      plx::MessageBoxRequest overwrite;
      overwrite.text = std::string(kOverwrite);
      overwrite.icon = plx::MessageIcon::Question;
      overwrite.buttons = plx::MessageButtons::YesNo;
      if (Prompter().MessageBox(overwrite).button != plx::MessageResult::Yes) {
        prompt = kNamePrompt;
        continue;
      }
    }
    const plx::Status written = library.Write(name, InsertSchemeName(name, saveText));
    if (!written) {
      Warn("The color scheme \"" + name + "\" could not be saved: " + written.Reason(),
           plx::MessageIcon::Critical);
      return SaveOutcome::Failed;
    }
    if (existing) {
      // The file keeps its letter case; its entry is the one listed.
      const std::string stored = existing->stem().string();
      if (select) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
          if (entries_[i].kind != SchemeEntry::Kind::Assigned && SameName(entries_[i].text, stored))
            Select(static_cast<int>(i));
        }
      }
    } else {
      // A new name goes to the end of the list: with four entries before, it becomes index 4.
      entries_.push_back({SchemeEntry::Kind::Library, name, name});
      if (select) Select(static_cast<int>(entries_.size()) - 1);
    }
    return SaveOutcome::Saved;
  }
}

void ColorSchemeDialogModel::New() {
  const std::optional<SchemeEntry> selected =
      selected_ >= 0 ? std::optional<SchemeEntry>(entries_[static_cast<std::size_t>(selected_)])
                     : std::nullopt;
  // If the author declines to save, the edits stay on show and go into the new scheme.
  if (IsSchemaDirty(selected) && SaveColorScheme(*selected, false) == SaveOutcome::Failed)
    return Changed();
  const ColorSchemeLibrary library = Library();
  std::string name;
  for (;;) {
    const std::optional<std::string> typed = AskName(std::string(kNamePrompt));
    if (!typed) return Changed();
    name = *typed;
    if (const std::string refused = ColorSchemeLibrary::RefusedName(name); !refused.empty()) {
      Warn(refused);
      continue;
    }
    if (IsMasterColorScheme(name)) {
      Warn(std::string(kMasterRefused));
      continue;
    }
    bool listed = library.Find(name).has_value();
    // Also compares the listed texts, so a name taken in the list is refused even without a
    // matching file. Unlike saving, this offers no overwrite.
    for (const SchemeEntry& e : entries_) listed = listed || SameName(e.text, name);
    if (listed) {
      Warn(std::string(kExists));
      continue;
    }
    break;
  }
  const plx::Status written = library.Write(name, InsertSchemeName(name, shown_));
  if (!written) {
    Warn("The color scheme \"" + name + "\" could not be saved: " + written.Reason(),
         plx::MessageIcon::Critical);
    return Changed();
  }
  // The new entry is selected without being shown again: the player shows it.
  LoadPresets(name);
  Changed();
}

// ---- OK and Cancel ----------------------------------------------------------------

bool ColorSchemeDialogModel::Ok() {
  // Tells whether result_ is to be rebuilt, not whether the dialog may close. Declining the save
  // still confirms, with result_ left as it was.
  bool ok = false;
  if (selected_ >= 0) {
    const SchemeEntry entry = entries_[static_cast<std::size_t>(selected_)];
    // Edits to the assigned scheme need no library file, as they travel back in result_.
    if (entry.kind == SchemeEntry::Kind::Assigned || !IsSchemaDirty(entry)) {
      ok = true;
    } else {
      const SaveOutcome saved = SaveColorScheme(entry, true);
      // A failed save keeps the dialog open with the changes.
      if (saved == SaveOutcome::Failed) {
        Changed();
        return false;
      }
      ok = saved == SaveOutcome::Saved;
    }
  }
  if (ok) {
    // The entry selected now: a save under a new name selected its entry.
    const SchemeEntry& entry = entries_[static_cast<std::size_t>(selected_)];
    switch (entry.kind) {
      case SchemeEntry::Kind::Default:
        result_.clear();
        break;
      case SchemeEntry::Kind::Assigned:
        if (SameName(entry.name, "Default")) {
          // A template without a scheme stays without one when the colours still match those the
          // player reported with.
          if (!(ColorSchemesMatch(previewScheme_, shown_) && result_.empty()))
            result_ = InsertSchemeName("Default", shown_);
        } else {
          result_ = InsertSchemeName(entry.name, shown_);
        }
        break;
      case SchemeEntry::Kind::Library:
        result_ = InsertSchemeName(entry.name, shown_);
        break;
    }
  }
  confirmed_ = true;
  Changed();
  return true;
}

void ColorSchemeDialogModel::Cancel() {
  confirmed_ = false;
  Changed();
}

// ---- The player ----------------------------------------------------------------------

void ColorSchemeDialogModel::OnPlayerEvent(PlayerEvent event) {
  switch (event) {
    case PlayerEvent::SlidePlay:
      if (!started_) {
        // Too early: the list is not filled yet.
        pendingPlay_ = true;
        return;
      }
      previewScheme_ = shown_;
      // Only the first report applies the selection; doing so on later ones would reload the entry
      // over the author's edits.
      if (!firstPlayDone_) {
        firstPlayDone_ = true;
        ApplySelected();
      }
      break;
    case PlayerEvent::CannotPlay:
      if (!started_) {
        pendingPlay_ = true;
        return;
      }
      if (!firstPlayDone_) {
        previewScheme_ = shown_;
        firstPlayDone_ = true;
        ApplySelected();
      }
      break;
    case PlayerEvent::ColorizeLoaded:
      if (services_.preview) services_.preview->ShowRarodidez();
      break;
    case PlayerEvent::BackgroundChanged:
    case PlayerEvent::Other:
      break;
  }
  Changed();
}

// An invalid value changes nothing and returns false. A valid one is merged into the values read
// back from the text on show, keeping earlier edits; the library file is untouched until a save.
bool ColorSchemeDialogModel::EditValue(std::string_view field, const std::string& value) {
  if (!IsValidColorSchemeValue(field, value)) return false;
  ColorSchemeValues values = ReadColorScheme(shown_);
  values.Set(field, value);
  Show(ColorSchemePreviewText(values));
  Changed();
  return true;
}

std::int32_t ColorSchemeDialogModel::Background() const {
  return HexToRGB(tsy::templates::ValueOf("htmlBgColor", shown_));
}

void ColorSchemeDialogModel::ShowColorXML() {
  plx::MessageBoxRequest request;
  request.text = shown_;
  Prompter().MessageBox(request);
}

}  // namespace authoring
