// The narration editor's own settings (its EditorSettingsIni): one file in
// the user's configuration folder, $XDG_CONFIG_HOME/tessaly-plexivo/
// tessalyaudio.ini, through the settings store, never beside the program
// (which is read-only once installed).
//
// Every key the editor reads or writes is named here. Values are text; an
// empty section means "General", an empty key "END"; a value read comes back
// cut to 99 characters, as the editor has always read them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plx {
class SettingsStore;
}

namespace audio::editor {

// The settings store's application name of the editor's settings file.
inline constexpr std::string_view kEditorSettingsApp = "TessalyAudio";

namespace key {
// section "General"
inline constexpr std::string_view kInstalledPath = "InstalledPath";  // written at every start
inline constexpr std::string_view kTmpDir0 = "TmpDir0";              // root of the work folder
inline constexpr std::string_view kFreeHardDisk = "FreeHardDisk";    // written at every start
inline constexpr std::string_view kPhyMemorySz = "PhyMemorySz";      // written at every start
inline constexpr std::string_view kPhyMemoryLoad = "PhyMemoryLoad";  // written at every start
inline constexpr std::string_view kChangeVol = "ChangeVol";          // default "150"
inline constexpr std::string_view kSilceDur = "SilceDur";            // default "1"
// section "Setting"
inline constexpr std::string_view kLoopOn = "LoopOn";  // default "0"
// section "Effects"
inline constexpr std::string_view kDynamicCE = "DynamicCE";  // default "0.3,100,3"
// section "Path"
inline constexpr std::string_view kLastWaveDir = "Last Wave Dir";  // written at close
}  // namespace key

namespace section {
inline constexpr std::string_view kGeneral = "General";
inline constexpr std::string_view kSetting = "Setting";
inline constexpr std::string_view kEffects = "Effects";
inline constexpr std::string_view kPath = "Path";
}  // namespace section

class EditorSettings {
 public:
  // store: where the file lives; nullptr: the process's default store
  // (plx::DefaultSettings(), the user's configuration folder).
  explicit EditorSettings(plx::SettingsStore* store = nullptr);

  // ReadAppSetting.
  std::string Read(std::string_view section, std::string_view key,
                   std::string_view defaultValue) const;
  // WriteAppSetting; false when the file could not be written.
  bool Write(std::string_view section, std::string_view key, std::string_view value);

  // The loop switch: [Setting] LoopOn read as a number, on only when it is 1.
  bool LoopOn() const;
  void SetLoopOn(bool on);

  plx::SettingsStore& Store() const { return *store_; }

 private:
  plx::SettingsStore* store_;
};

}  // namespace audio::editor
