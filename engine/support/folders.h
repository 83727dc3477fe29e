// The engine's standard folders: the presentation's project folder and its
// narration folder, the publish folder with its data, movie and picture
// folders, the add-in and temporary folders, and folder creation.
//
// Paths are native POSIX paths. The getters make the folder they name when
// nothing of that name exists yet, so a caller may write into it at once; a
// folder that cannot be made is traced and its path still returned. An empty
// path means the folder could not be named (no presentation, a refused name,
// no temporary folder); nothing is made then.
//
// Names taken from the presentation (the custom document property
// "TessalyPath") and from the settings ("PublishTitle") become one path
// component through plx::SafeFileName: separators and control characters are
// cleaned, and a name that leaves nothing usable ("..", ".") is refused and
// traced, so no folder outside the intended parent is ever made or returned.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/support/publish_state.h"
#include "platform/base/paths.h"
#include "platform/settings/settings.h"

namespace ppt {
class Presentation;
}

namespace tsy {

// The active presentation of Engine().application; null when there is no
// application or no presentation is active (traced).
std::shared_ptr<ppt::Presentation> ActivePresentation();

// ---- Project and narration folders --------------------------------------------------

// The value the property "TessalyPath" gets when it is missing: the
// platform's routine (platform/base/paths.h), shared with the dialogs.
using plx::ProjectNameFromFileName;

// The presentation's project folder: its folder and the property
// "TessalyPath" (added from the file name when missing). With an empty or
// refused value, the presentation's folder itself (ending in "/"); for a
// presentation never saved, the bare value (relative to the current folder).
// presentation null: the active presentation of Engine().application.
std::filesystem::path GetBasePath(ppt::Presentation* presentation = nullptr);

// The project folder's "narration" folder, where the slides' narration tracks live.
std::filesystem::path GetAudioPath(ppt::Presentation* presentation = nullptr);

// ---- Publish folders ------------------------------------------------------------------

// The finished output's publish folder: the setting "LastPublishedFolderServer"
// (when "LastPublishedType" is "1") or "LastPublishedFolder", else the
// temporary folder, then the publish title: the setting "PublishTitle", or
// when that is empty the presentation's file name up to its first dot. Empty
// when the title is refused. The publish run names its output with this too.
std::filesystem::path OutputPublishFolder(plx::SettingsStore& settings = plx::DefaultSettings(),
                                          ppt::Presentation* presentation = nullptr);

// The publish folder's "data" folder. staging true: of the remembered publish
// folder (Engine().rememberedPublishFolder), which becomes a fresh unique
// temporary path when it is empty; staging false: of OutputPublishFolder,
// which becomes the remembered folder. Empty when there is no publish folder.
std::filesystem::path GetXML(bool staging, plx::SettingsStore& settings = plx::DefaultSettings());

// The staging data folder's "swf" (movies) and "slides" (pictures) folders.
std::filesystem::path GetSWFPath();
std::filesystem::path GetJPEGPath();

// Called by the publish run at its start: a fresh staging folder, remembered
// for GetXML and kept in state.stagingFolder, so a run never writes into the
// output of the run before it. False (both cleared) when no unique temporary
// path could be made.
bool BeginStaging(PublishState& state);

// ---- Folders of the system --------------------------------------------------------------

// Makes the folder and every missing parent, from the top down. Does nothing
// when anything of that name exists already (a file included) or the path is
// empty; a folder that cannot be made is traced, never reported.
void ForceMKDir(const std::filesystem::path& path);

// A unique name "px0…" in the temporary folder, reserved with mkdtemp and
// removed again: the caller uses it as a folder. Empty when it cannot be made.
std::filesystem::path GetUniqueTempPath();

// The add-in folder: the installed data folder (plx::DataDir()).
std::filesystem::path GetAddInPath();

// The run's temporary folder (plx::RunTempDir()); empty when it cannot be made.
std::filesystem::path GetTempFolder();

// There is no system folder of the presentation program's platform here: the
// empty text, as when asking for it fails.
std::filesystem::path GetSystemFolder();

}  // namespace tsy
