#include "authoring/templateeditor/color_page_model.h"

#include "authoring/templatemodel/color_schemes.h"
#include "engine/templates/scan.h"
#include "platform/base/names.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace authoring {

bool IsLargeSchemeDialogScreen(ColorSchemeDialogOpener::ScreenSize screen) {
  return screen.width > 1023 && screen.height > 767;
}

ColorPageModel::ColorPageModel(TemplateEditorModel& editor, ColorSchemeDialogOpener& opener,
                               plx::SettingsStore* settings)
    : editor_(editor), opener_(opener), settings_(settings) {}

std::int32_t ColorPageModel::Background() const {
  return HexToRGB(tsy::templates::ValueOf("htmlBgColor", editor_.ShownSchemeXML()));
}

void ColorPageModel::EditSchemes() {
  // The scheme the player shows goes to the dialog.
  std::string handed = editor_.ShownSchemeXML();
  const std::string before = handed;
  // The dialog opens on the library entry shown here, or on the template's own.
  const int index = editor_.PresetIndex();
  const std::vector<std::string>& entries = editor_.Presets();
  std::string entry =
      index >= 0 && static_cast<std::size_t>(index) < entries.size() ? entries[index] : "";
  if (plx::ToLowerAscii(entry).find("assigned:") != std::string::npos) entry.clear();
  plx::SettingsStore& settings = settings_ ? *settings_ : plx::DefaultSettings();
  if (!settings.SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                            "TemplateColorSchemeEdit", entry))
    plx::Trace("Colors: the setting TemplateColorSchemeEdit could not be stored");
  std::string defaultCopy;
  if (handed.empty()) {
    handed = defaultCopy = editor_.SchemeLibrary().Read("default");
  }
  // The preview folder the dialog's player plays: the editor's settings, the
  // shown scheme and the colour editor.
  editor_.Preview(PreviewKind::ColorEdit);

  SchemeDialogRequest request;
  request.large = IsLargeSchemeDialogScreen(opener_.Screen());
  request.schemeXML = handed;
  const SchemeDialogResult result = opener_.Open(request);
  if (!result.confirmed) return;
  const bool changed =
      result.schemeXML != before && (!before.empty() || result.schemeXML != defaultCopy);
  if (changed) editor_.SchemeEdited(result.schemeXML);
  // Changed or not, the list is refilled and the template's own scheme shown.
  editor_.LoadPresets("");
  editor_.SelectPreset(!editor_.Presets().empty() && editor_.Presets().front() == "Default" ? 1
                                                                                            : 0);
}

}  // namespace authoring
