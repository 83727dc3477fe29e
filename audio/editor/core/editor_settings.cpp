/*
 * Passes the editor's text settings to and from a settings store under the one application name.
 * Reads and writes both go through SectionOrGeneral, so an empty section means the same place in
 * either direction; the loop switch is built on the same two calls.
 */
#include "audio/editor/core/editor_settings.h"

#include "platform/base/numbers.h"
#include "platform/base/text.h"
#include "platform/settings/settings.h"

namespace audio::editor {

namespace {
constexpr std::size_t kValueChars = 99;

std::string_view SectionOrGeneral(std::string_view section) {
  return section.empty() ? section::kGeneral : section;
}
}  // namespace

// The store is held by pointer and not owned, so one passed in must outlive this object.
EditorSettings::EditorSettings(plx::SettingsStore* store)
    : store_(store ? store : &plx::DefaultSettings()) {}

std::string EditorSettings::Read(std::string_view section, std::string_view key,
                                 std::string_view defaultValue) const {
  const std::string value = store_->GetSetting(kEditorSettingsApp, SectionOrGeneral(section),
                                               key.empty() ? "END" : key, defaultValue);
  // The cut comes last, so it shortens stored text and a returned default alike.
  return plx::LeftU16(value, kValueChars);
}

bool EditorSettings::Write(std::string_view section, std::string_view key, std::string_view value) {
  return store_->SaveSetting(kEditorSettingsApp, SectionOrGeneral(section), key, value);
}

bool EditorSettings::LoopOn() const {
  return plx::Val(Read(section::kSetting, key::kLoopOn, "0")) == 1.0;
}

void EditorSettings::SetLoopOn(bool on) { Write(section::kSetting, key::kLoopOn, on ? "1" : "0"); }

}  // namespace audio::editor
