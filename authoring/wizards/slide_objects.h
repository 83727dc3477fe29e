// What the slide-object wizards share around the presentation: their
// services, the slide and the shape they work on, the author's messages, the
// copies into the project folder and the placeholder's text.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/core/dialog_services.h"
#include "platform/base/result.h"
#include "platform/ppt/ppt.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/prompter.h"

namespace authoring {
struct Host;
class MainWindow;
}  // namespace authoring

namespace authoring::wizards {

// What a wizard works with, from the host's globals.
struct WizardServices : DialogServices {
  std::filesystem::path addinFolder;  // the placeholder pictures' folder
  bool editMode = false;              // gWizardEditMode
  MainWindow* window = nullptr;       // locked while the control starts
};

WizardServices ServicesFromHost(const Host& host);

// The wizards' number boxes (sizes, buffer, timing): the author types at most
// this many characters; a longer value the wizard sets itself (a measured
// 12000) is shown whole and can be shortened.
inline constexpr int kNumberBoxTypedChars = 4;

inline constexpr std::string_view kNoSlideMessage =
    "Unable to get reference to the active slide. Please ensure that a slide is selected and "
    "then repeat this operation.";

// The slide of the active window (a master or no slide: nullptr).
std::shared_ptr<ppt::Slide> ActiveSlide(ppt::Application& app);

// The first shape of the active window's selection; nullptr when none.
ppt::ShapePtr SelectedShape(ppt::Application& app);

// The object a wizard edits: the selected shape when its marker tag is "YES";
// else the group holding the selected shape when the group carries it (a
// corner picture selected inside its placeholder group); else nullptr, and
// the wizard then inserts a new object and deletes nothing.
ppt::ShapePtr MarkedSelection(ppt::Application& app, std::string_view markerTag);

// The slide's width and height in points.
std::pair<double, double> SlideSize(ppt::Application& app);

// Copies a file the author chose (or the deck names, in edit mode) to its
// place in the deck's project folder, through the publish's one guard for
// files a deck names (no hidden or system file, within "TagCopyMaxBytes"):
// streamed to a temporary name beside the target and renamed, so a failed
// copy leaves an earlier copy whole. A file that already is that copy is
// left as it is. The copy is one of the deck's unsaved files until it is saved.
plx::Status CopyIntoProject(ppt::Presentation& deck, const std::filesystem::path& source,
                            const std::filesystem::path& target, plx::SettingsStore& settings);

// The name the copy of source takes in the project folder: its own file name
// unless another object of the deck already uses that name for another file
// (a Flash movie by SWF_MOVIE_COPY or the file name of SWF_MOVIE_PATH, a
// quiz package by EXZ_COPY or the file name of EXZ_URL, an attached file by
// its file name); then stem + "-2", "-3" … + extension. An object naming the
// same file shares its copy. The objects in except (shapes or slides being
// replaced) are left out. "" when source has no usable file name.
std::string ProjectCopyName(ppt::Presentation& deck, const std::filesystem::path& source,
                            const std::vector<const void*>& except = {});

// Replaces the folder target with a copy of source (its regular files and
// plain folders): copied beside the target first and put in its place only
// once complete. Refuses a source that holds the target's folder, lies
// inside it, or that the engine's copy rules refuse.
plx::Status ReplaceFolderCopy(ppt::Presentation& deck, const std::filesystem::path& source,
                              const std::filesystem::path& target);

// One line of a placeholder's text, formatted as it is appended.
struct PlaceholderLine {
  std::string text;
  double size = 18;
  bool coloured = false;  // the colour below applies
  std::int32_t rgb = 0;   // RGB(r, g, b) as r + 256 g + 65536 b
};

// Word wrap on, then each line appended and formatted bold at its size.
void WritePlaceholderText(ppt::Shape& shape, const std::vector<PlaceholderLine>& lines);

// A Flash control on a slide: an OLE control, or an OLE object of the Flash class.
inline constexpr std::string_view kFlashClassName = "ShockwaveFlash.ShockwaveFlash.1";
bool IsFlashControl(ppt::Shape& shape);

}  // namespace authoring::wizards
