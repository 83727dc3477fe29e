// The template editor's Colors page: the scheme list of the editor's model
// (schemeBox), the frame around the player in the shown scheme's page
// background, and "Edit Color Schemes...", which hands the shown scheme to
// the colour-scheme dialog and makes what it confirms the template's scheme.
// Plain C++ over the editor's model, the settings and a dialog opener.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "authoring/templatemodel/template_editor_model.h"
#include "platform/settings/settings.h"

namespace authoring {

// What the page hands the colour-scheme dialog and what comes back.
struct SchemeDialogRequest {
  bool large = false;     // largeSchemesDialog
  std::string schemeXML;  // gColorSchemeXML in
};
struct SchemeDialogResult {
  bool confirmed = false;  // chkChoice
  std::string schemeXML;   // gColorSchemeXML out ("" for the Default scheme)
};

class ColorSchemeDialogOpener {
 public:
  virtual ~ColorSchemeDialogOpener() = default;
  struct ScreenSize {
    int width = 0;  // pixels
    int height = 0;
  };
  // The screen the editor shows on.
  virtual ScreenSize Screen() const = 0;
  // Shows the dialog modally; returns when it closed.
  virtual SchemeDialogResult Open(const SchemeDialogRequest& request) = 0;
};

// The large layout needs 1024 x 768 pixels or more.
bool IsLargeSchemeDialogScreen(ColorSchemeDialogOpener::ScreenSize screen);

class ColorPageModel {
 public:
  // settings: nullptr for plx::DefaultSettings().
  ColorPageModel(TemplateEditorModel& editor, ColorSchemeDialogOpener& opener,
                 plx::SettingsStore* settings = nullptr);

  const std::vector<std::string>& Entries() const { return editor_.Presets(); }
  int Selected() const { return editor_.PresetIndex(); }
  // The author picks an entry: the player shows it; a library entry is a change.
  void Choose(int index) { editor_.SelectPreset(index); }
  // The frame's colour: htmlBgColor of the scheme the player shows, as red +
  // 256 green + 65536 blue (black when unreadable).
  std::int32_t Background() const;
  // "Edit Color Schemes...".
  void EditSchemes();

 private:
  TemplateEditorModel& editor_;
  ColorSchemeDialogOpener& opener_;
  plx::SettingsStore* settings_;
};

}  // namespace authoring
