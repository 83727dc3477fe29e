// The player template editor's model: one per editor window. It holds the
// open template (tsy::templates::TemplateModel with the editor's rules), the
// template library list, the colour-scheme list, and the operations of the
// window: start and close, opening a template, Save, Save As, the
// master-template dialogue, New, New from existing, Delete, the hand-off from
// the Publish dialog and the previews. Plain C++ over interfaces (settings,
// prompter, presentation, library folders, process runner, preview sink); the
// Qt window only binds it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "authoring/core/library_folders.h"
#include "authoring/templatemodel/color_scheme_library.h"
#include "engine/templates/migration_model.h"
#include "platform/base/clock.h"
#include "platform/ppt/ppt.h"
#include "platform/process/process.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {

// The embedded player preview as the model drives it. The view loads the
// movie asynchronously; nothing is ever read back from the movie.
class TemplatePreview {
 public:
  virtual ~TemplatePreview() = default;
  // Plays the player over the preview folder (the movie and its folder).
  virtual void LoadPlayer(const std::filesystem::path& movie) = 0;
  // Flash variable "colorXML" of the player.
  virtual void SetColorXML(const std::string& xml) = 0;
  // Frame label "ReColorize" of the player's root.
  virtual void ReColorize() = 0;
};

// What a preview press builds.
enum class PreviewKind {
  Browser,    // the author's Preview button: pages, template, the browser opened
  Embedded,   // opening a template: the template's scheme, no resume prompt, colour editor
  ColorEdit,  // the colour-scheme dialog: the shown scheme, no resume prompt, colour editor
};

struct TemplateEditorServices : DialogServices {
  // The add-in folder (players, default template); empty: plx::DataDir().
  std::filesystem::path addInFolder;
  // The active presentation (tagged by a save, read at start); may be null.
  std::shared_ptr<ppt::Presentation> presentation;
  plx::ProcessRunner* runner = nullptr;  // nullptr: plx::DefaultProcessRunner()
  plx::RandomSource* random = nullptr;   // nullptr: plx::DefaultRandom()
  TemplatePreview* preview = nullptr;    // may be null (no embedded preview)
};

struct ProfileEntry {
  std::string name;
  bool master = false;  // shown blue
};

class TemplateEditorModel {
 public:
  explicit TemplateEditorModel(TemplateEditorServices services = {});

  // ---- Window life --------------------------------------------------------
  // Form_Initialize: DefaultSchemeXML, the list, and the first template (the
  // presentation's tag, else LastUsedTemplate, else the first entry).
  void Start();
  // The close request: asks about unsaved changes; false when the author
  // cancelled (the window stays open). Stores LastTemplatePage, and in
  // publish mode LastUsedTemplate.
  bool Close(int currentPage);
  // chkPublishMode: the Publish dialog hands over a template name.
  void OpenForPublish(std::string_view name);
  // The end of the Publish dialog's hand-off, once the window's modal display
  // ended. Closed by Close (the window hidden), a template with unsaved
  // changes ("*" in the caption) is saved, as the Publish dialog presses
  // cmdSave, and the close request runs: it stores LastUsedTemplate, which
  // the Publish dialog then selects. Closed by the close box, the close
  // request has run already (with its question): nothing more happens.
  void FinishPublishMode(bool closedByClose, int currentPage);
  bool PublishMode() const { return publishMode_; }
  // The page the window shows first: LastTemplatePage read as a leading
  // number and rounded to a 16-bit whole number; no range check (a page that
  // does not exist shows none). A value past 16 bits switches to no page: -1.
  int StartPage() const;

  // ---- The template list (profileBox) -------------------------------------
  void LoadTemplates(std::string_view caption);
  const std::vector<ProfileEntry>& Profiles() const { return profiles_; }
  int SelectedIndex() const { return selected_; }
  bool ListEnabled() const { return listEnabled_; }
  // Selecting an entry opens it (after the save question for unsaved
  // changes). False when nothing was opened: Cancel in the question (the
  // selection stays where it was), an index out of range, an unreadable file.
  bool Select(int index);
  // Selects the entry of that name (any letter case); false when none.
  bool SelectByName(std::string_view name);

  // ---- The File menu -------------------------------------------------------
  struct FileMenuState {
    bool save = true;
    bool del = true;
    std::vector<std::string> fromExisting;  // "New from existing"; empty: the placeholder
  };
  FileMenuState FileMenu() const;
  void New();
  void NewFromExisting(std::size_t index);  // index into FileMenu().fromExisting
  void Save();
  void SaveAs();
  void Delete();
  // The save question: 6 saved, 7 not saved, 2 cancel, 0 nothing to save.
  int SaveChangesToLastProfile(bool noPrompt);

  // ---- The colour-scheme list (schemeBox) --------------------------------
  void LoadPresets(std::string_view caption);
  const std::vector<std::string>& Presets() const { return presets_; }
  int PresetIndex() const { return presetIndex_; }
  void SelectPreset(int index);
  // A scheme that came back from the colour-scheme dialog becomes the
  // template's own ("" for the Default scheme) and is shown; a change.
  void SchemeEdited(const std::string& xml);
  // The colour-scheme library (GetColorSchemeLibrary).
  ColorSchemeLibrary SchemeLibrary() const;

  // ---- The number boxes (tooltipDelayEdit, wrapLengthEdit) ------------
  // The text the box shows. The template holds the last whole number the box
  // accepted, so a save never writes what is being typed.
  const std::string& NumberText(tsy::templates::TextBox box) const;
  // An edit of the box: a text that reads as a number becomes the whole
  // absolute value of its floor (2.7 -> 2, -2.5 -> 3); a whole number of at
  // least 1 goes into the template. Every edit marks a change.
  void TypeNumber(tsy::templates::TextBox box, std::string_view text);
  // The box is about to lose the focus: its leading whole number must be at
  // least 1, else the author is told why and false comes back (the focus
  // stays). An accepted number is what the box shows from then on.
  bool LeaveNumberBox(tsy::templates::TextBox box);
  // viewModeList is about to lose the focus: false, with the message, while no
  // view is ticked.
  bool LeaveDisplayList();

  // ---- Preview --------------------------------------------------------------
  // Writes the preview folder's pages and template; the author's preview
  // (Browser) then opens the page in the browser through a loopback server
  // of the folder (kept for the program's life), never as a file:// page.
  void Preview(PreviewKind kind);
  // The embedded preview follows the open template: when the template it
  // would show differs from the one it was last given (an unsaved change of
  // an option or a label), the preview's template is written again and the
  // player reloaded; true then. The window calls it when the preview comes
  // into view.
  bool RefreshEmbeddedPreview();
  // The preview's template text (SavePreviewTemplate without the write).
  std::string PreviewTemplateText(PreviewKind kind);

  // ---- State ---------------------------------------------------------------
  tsy::templates::TemplateModel& Template() { return model_; }
  const tsy::templates::TemplateModel& Template() const { return model_; }
  // Marks a change made on a page (bDirty, "*").
  void MarkChanged();
  bool Dirty() const { return model_.bDirty; }
  const std::string& Caption() const { return model_.caption; }
  const std::string& LastProfile() const { return lastProfile_; }
  std::filesystem::path TemplateLibraryPath() const { return templateLibrary_; }
  std::filesystem::path PreviewPlayer() const;
  const std::string& gColorSchemeXML() const { return colorSchemeXML_; }
  const std::string& AssignedSchemeXML() const { return assignedSchemeXML_; }
  const std::string& DefaultSchemeXML() const { return defaultSchemeXML_; }
  // The scheme the model last showed in the embedded preview.
  const std::string& ShownSchemeXML() const { return shownSchemeXML_; }

  // Called after every operation that changes what the window shows.
  std::function<void()> changed;
  // Called before a save or preview reads the custom texts (CommitLabels).
  std::function<void()> commitLabels;

 private:
  plx::SettingsStore& Settings() const;
  plx::Prompter& Prompter() const;
  std::string Setting(std::string_view key, std::string_view fallback = {}) const;
  void SaveSettingValue(std::string_view key, std::string_view value);
  void Updatecaption();
  void Changed();
  void Warn(const std::string& text, plx::MessageIcon icon = plx::MessageIcon::Exclamation);

  // Opening (cmbProfiles_Click) after the question was settled.
  bool OpenSelected(int index);
  void ClosingSteps();
  // The file of a template name in the library, found in any letter case.
  std::filesystem::path TemplateFile(std::string_view name) const;
  std::optional<std::filesystem::path> ExistingTemplateFile(std::string_view name) const;
  // Names typed by the author: trimmed; "" when cancelled or blank.
  std::optional<std::string> AskName(const std::string& caption, const std::string& prompt);
  // Why a typed name cannot be a template's name, or "".
  std::string RefusedName(std::string_view name) const;
  // A name for a new template (New, New from existing): asked, checked.
  std::optional<std::string> AskNewTemplateName();
  // Writes the open template under a name; on failure says why and keeps "*".
  bool SaveTemplate(const std::string& name);
  // Save As / the master dialogue after the name was asked; 6, or 2 when
  // the author gave up.
  int SaveUnderNewName(const std::string& caption, const std::string& prompt);
  std::string SchemeForSave() const;
  std::string CustomTextRefusal() const;
  void ShowScheme(const std::string& xml);
  std::string ReadSchemeFile(std::string_view name) const;
  // The custom-text page's open cell and grid go into the template's texts.
  void CommitLabels();
  // The number boxes show what the template just read (whole seconds).
  void ReadNumberBoxes();

  TemplateEditorServices services_;
  tsy::templates::TemplateModel model_;
  std::vector<ProfileEntry> profiles_;
  int selected_ = -1;
  bool listEnabled_ = true;
  bool publishMode_ = false;
  std::string lastProfile_;
  std::filesystem::path templateLibrary_;
  std::vector<std::string> presets_;
  int presetIndex_ = -1;
  std::string colorSchemeXML_;     // gColorSchemeXML
  std::string assignedSchemeXML_;  // AssignedSchemeXML
  std::string defaultSchemeXML_;   // DefaultSchemeXML
  std::string shownSchemeXML_;
  std::string embeddedText_;  // the template the embedded preview was last given
  std::array<std::string, 2> numberTexts_{"3", "3"};
};

}  // namespace authoring
