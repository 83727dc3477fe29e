// The "Color Schemes" dialog's model (schemesDialog and its large layout):
// the list of schemes (Default, the template's own, the library's), the
// player shell that shows the chosen one, the colour panel's edits, saving
// changed schemes under a name, "New...", OK and Cancel. Plain C++ over the
// settings, the prompter, the colour-scheme library and a PlayerPreview.
//
// The player is never asked what it holds: the model keeps the scheme it
// last gave it (with the panel's edits) and answers "colorXML" from that.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "authoring/core/library_folders.h"
#include "authoring/templateeditor/player_preview.h"
#include "authoring/templatemodel/color_scheme.h"
#include "authoring/templatemodel/color_scheme_library.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {

struct ColorSchemeDialogServices : DialogServices {
  PlayerPreview* preview = nullptr;  // null: no player; entries are shown at once
};

struct SchemeEntry {
  enum class Kind { Default, Assigned, Library };
  Kind kind = Kind::Library;
  std::string text;  // what the list shows
  // Default: "Default"; Assigned: the template scheme's name ("Default" when
  // it has none); Library: the file name less ".xml".
  std::string name;
};

class ColorSchemeDialogModel {
 public:
  // templateSchemeXML: the scheme the template editor hands over (gColorSchemeXML).
  ColorSchemeDialogModel(ColorSchemeDialogServices services, std::string templateSchemeXML);

  // Creation: the player is loaded, the list filled and the entry named by
  // the setting TemplateColorSchemeEdit selected (the assigned one when empty).
  void Start();

  const std::vector<SchemeEntry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  // The author picks an entry: the changes to the scheme shown may be saved
  // first; when that save fails the selection stays where it was.
  void Choose(int index);
  // "New...".
  void New();
  // OK: true when the dialog closes (confirmed); false keeps it open (a
  // failed save).
  bool Ok();
  void Cancel();
  bool Confirmed() const { return confirmed_; }
  // gColorSchemeXML as OK leaves it ("" for the Default scheme).
  const std::string& Result() const { return result_; }

  // What the player reports.
  void OnPlayerEvent(PlayerEvent event);
  // The colour panel: one value of the scheme shown; false (nothing sent)
  // for a value the scheme cannot hold.
  bool EditValue(std::string_view field, const std::string& value);

  // GetVariable("colorXML"): the scheme the player holds.
  const std::string& ColorXML() const { return shown_; }
  ColorSchemeValues ShownValues() const { return ReadColorScheme(shown_); }
  // The frame around the player: htmlBgColor of the scheme shown, as red +
  // 256 green + 65536 blue (black when unreadable).
  std::int32_t Background() const;
  // The large layout's label: the scheme shown, in a message box.
  void ShowColorXML();

  // Called after every change of what the dialog shows.
  std::function<void()> changed;

 private:
  enum class SaveOutcome { Saved, NotSaved, Failed };

  plx::SettingsStore& Settings() const;
  plx::Prompter& Prompter() const;
  ColorSchemeLibrary Library() const;
  void Changed();
  void Warn(const std::string& text, plx::MessageIcon icon = plx::MessageIcon::Exclamation);
  std::optional<std::string> AskName(const std::string& prompt);

  void LoadPresets(std::string_view name);
  void Select(int index);  // with bLoading set: no click handling
  // The list's click handling; false when a failed save kept the entry shown.
  bool ApplySelected();
  std::string SchemeTextOf(const SchemeEntry& entry) const;
  bool IsSchemaDirty(const std::optional<SchemeEntry>& entry) const;
  SaveOutcome SaveColorScheme(const SchemeEntry& entry, bool select);
  void Show(const std::string& previewText);

  ColorSchemeDialogServices services_;
  std::filesystem::path libraryFolder_;  // sLibraryFolder
  std::vector<SchemeEntry> entries_;
  int selected_ = -1;
  std::optional<SchemeEntry> current_;  // sCurrentScheme
  bool loading_ = false;                // bLoading
  bool started_ = false;                // the list was filled
  bool pendingPlay_ = false;            // a "TSY_slideplay" before the list
  std::string templateScheme_;          // sTemplateSchemeXML
  std::string previewScheme_;           // sPreviewSchemeXML
  std::string shown_;                   // the player's colorXML
  bool firstPlayDone_ = false;          // bFirstPlayDone
  bool confirmed_ = false;              // chkChoice
  std::string result_;                  // gColorSchemeXML
};

}  // namespace authoring
