/*
 * Turns the presentation's properties, the settings and the run's temporary folder into project,
 * narration, publish and staging paths. Names read from outside pass through plx::SafeFileName,
 * and most getters end in Made, which creates the folder on the way out. The publish getters share
 * Engine().rememberedPublishFolder: BeginStaging or GetXML sets it, and GetSWFPath and GetJPEGPath
 * build on it through GetXML(true). A GetXML(false) call therefore also moves where later staging
 * calls write. An empty path means nothing could be named, so callers here test for it before they
 * append a component.
 */
#include "engine/support/folders.h"

#include <array>
#include <exception>
#include <system_error>
#include <variant>

#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/constants.h"
#include "platform/ppt/ppt.h"

namespace tsy {
namespace fs = std::filesystem;

namespace {

// The text of an exception for a trace line.
std::string Reason(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing. A path that
  // cannot be examined counts as absent, and ForceMKDir then tries to create it and traces the
  // failure.
  return fs::exists(fs::symlink_status(path, ec));
}

// A folder path with one "/" at its end; "" stays "".
std::string WithSeparator(std::string path) {
  // An empty path gets no separator, since "/" plus a name would point below the file system's
  // root instead of staying relative.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The path text without blanks at either end.
fs::path Trimmed(const std::string& path) { return fs::path(std::string(plx::Trim(path))); }

// The folder as it stands when it exists, else made first.
fs::path Made(fs::path folder) {
  if (!folder.empty() && !Exists(folder)) ForceMKDir(folder);
  return folder;
}

// The presentation's property "TessalyPath"; "" when it is missing or unreadable.
std::string ReadProjectName(ppt::Presentation& p) {
  try {
    auto& properties = p.CustomDocumentProperties();
    if (!properties.Has(plx::names::kTessalyPathProperty)) return {};
    return ppt::PropertyText(properties.Item(plx::names::kTessalyPathProperty).Value);
  } catch (...) {
    plx::Trace("GetBasePath: ", "cannot read TessalyPath", Reason(std::current_exception()));
    return {};
  }
}

// Adds "TessalyPath" from the file name; an existing property makes the
// addition fail, which is passed over.
void AddProjectName(ppt::Presentation& p) {
  try {
    const std::string full_name = p.FullName();
    const std::string value = ProjectNameFromFileName(fs::path(full_name).filename().string());
    // The name derived from the file is no change of the author's: the deck
    // keeps its saved mark (a later read derives the same name again).
    const bool saved = p.Saved();
    // The saved mark is read before this call because adding a property can mark the deck as
    // changed. When Add throws, SetSaved is skipped too.
    p.CustomDocumentProperties().Add(plx::names::kTessalyPathProperty, false,
                                     ppt::msoPropertyTypeString, value);
    p.SetSaved(saved);
  } catch (...) {
  }
}

// The presentation file's name up to its first dot.
std::string FileNameUpToDot(ppt::Presentation& p) {
  try {
    const std::string name = fs::path(p.FullName()).filename().string();
    // "Intro.v2.pptx" gives "Intro", and a name without a dot is kept whole because find returns
    // npos. A name that begins with a dot gives an empty text.
    return name.substr(0, name.find('.'));
  } catch (...) {
    return {};
  }
}

}  // namespace

ppt::PresentationPtr ActivePresentation() {
  try {
    if (auto app = Engine().application) return app->ActivePresentation();
  } catch (...) {
    plx::Trace("ActivePresentation: ", Reason(std::current_exception()));
  }
  return nullptr;
}

fs::path GetBasePath(ppt::Presentation* presentation) {
  // Owns the active presentation while the raw pointer below refers to it, so it must stay in
  // scope for the whole function.
  ppt::PresentationPtr active;
  if (presentation == nullptr) {
    active = ActivePresentation();
    presentation = active.get();
  }
  if (presentation == nullptr) {
    plx::Trace("GetBasePath: ", "no presentation");
    return {};
  }
  ppt::Presentation& p = *presentation;
  std::string value = ReadProjectName(p);
  if (value.empty()) {
    AddProjectName(p);
    // Reads the property back instead of using the derived name. When the addition failed, value
    // stays empty and the path falls back to the presentation's own folder.
    value = ReadProjectName(p);
  }
  const std::string name = plx::SafeFileName(value);
  // Tells a refused name from a blank one: ".." is traced here, while an empty or all-blank value
  // passes silently.
  if (name.empty() && !plx::Trim(value).empty())
    plx::Trace("GetBasePath: ", "refused project folder name", value);

  std::string folder;
  try {
    folder = p.Path();
  } catch (...) {
    // Without its folder the name would land in the current folder.
    plx::Trace("GetBasePath: ", "cannot read the presentation's folder",
               Reason(std::current_exception()));
    return {};
  }
  return Made(Trimmed(WithSeparator(folder) + name));
}

fs::path GetAudioPath(ppt::Presentation* presentation) {
  const fs::path base = GetBasePath(presentation);
  if (base.empty()) return {};
  return Made(base / "narration");
}

fs::path OutputPublishFolder(plx::SettingsStore& settings, ppt::Presentation* presentation) {
  namespace key = plx::names::key;
  const auto app = plx::names::kApp;
  const auto options = plx::names::section::kOptions;
  ppt::PresentationPtr active;
  if (presentation == nullptr) {
    active = ActivePresentation();
    presentation = active.get();
  }

  const bool server = settings.GetSetting(app, options, key::kLastPublishedType, "0") == "1";
  std::string folder = settings.GetSetting(
      app, options, server ? key::kLastPublishedFolderServer : key::kLastPublishedFolder, "");
  plx::Trace("GetXMLPath" + folder);
  folder = std::string(plx::Trim(folder));
  // Tested after the trim, so a setting that holds only blanks also falls back to the temporary
  // folder.
  if (folder.empty()) folder = GetTempFolder().string();
  if (folder.empty()) {
    plx::Trace("GetXML: ", "no folder for the output");
    return {};
  }

  const std::string default_title = presentation ? FileNameUpToDot(*presentation) : std::string();
  std::string title = settings.GetSetting(app, options, key::kPublishTitle, default_title);
  // The default passed to GetSetting serves a missing title; this line serves one that is stored
  // as an empty text.
  if (title.empty()) title = default_title;
  const std::string name = plx::SafeFileName(title);
  if (name.empty()) {
    plx::Trace("GetXML: ", "refused publish title", title);
    return {};
  }
  // Only names the folder. GetXML creates it later, as the missing parent of "data".
  return fs::path(WithSeparator(folder) + name);
}

fs::path GetXML(bool staging, plx::SettingsStore& settings) {
  // A reference, so the assignments below change the engine's state and last beyond this call.
  fs::path& remembered = Engine().rememberedPublishFolder;
  if (staging) {
    if (remembered.empty()) remembered = GetUniqueTempPath();
  } else {
    // Assigned even when the result is empty. A refused title thus clears the remembered folder,
    // and the next staging call starts from a fresh temporary path.
    remembered = OutputPublishFolder(settings);
    if (gTraceToFile && !remembered.empty())
      WriteTraceLog("GetXML: " + remembered.string() + " " + remembered.filename().string(), false);
  }
  if (remembered.empty()) return {};
  return Made(Trimmed(WithSeparator(remembered.string()) + "data"));
}

fs::path GetSWFPath() {
  const fs::path data = GetXML(true);
  return data.empty() ? fs::path() : Made(data / "swf");
}

fs::path GetJPEGPath() {
  const fs::path data = GetXML(true);
  return data.empty() ? fs::path() : Made(data / "slides");
}

bool BeginStaging(PublishState& state) {
  const fs::path staging = GetUniqueTempPath();
  // Both places are set before the test for empty, so a failed start cannot leave the previous
  // run's folder in use. The folder itself is made by the first GetXML(true).
  Engine().rememberedPublishFolder = staging;
  state.stagingFolder = staging;
  if (staging.empty()) plx::Trace("BeginStaging: ", "no staging folder");
  return !staging.empty();
}

void ForceMKDir(const fs::path& path) {
  std::string text = path.string();
  // Drops one trailing separator so that the check and the creation work on the plain name:
  // "/out/data/" becomes "/out/data". The length test keeps the root "/" whole.
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  if (text.empty() || Exists(text)) return;
  std::error_code ec;
  fs::create_directories(text, ec);
  if (ec) plx::Trace("ForceMKDir: ", "cannot create", text, ec.message());
}

fs::path GetUniqueTempPath() {
  const fs::path temp = GetTempFolder();
  if (temp.empty()) return {};
  try {
    const fs::path reserved = plx::MakeTempDir("px0", temp);
    std::error_code ec;
    // The error is ignored because a folder left behind does no harm: Made accepts an existing
    // one.
    fs::remove(reserved, ec);
    return reserved;
  } catch (...) {
    plx::Trace("GetUniqueTempPath: ", Reason(std::current_exception()));
    return {};
  }
}

fs::path GetAddInPath() { return plx::DataDir(); }

fs::path GetTempFolder() {
  try {
    return plx::RunTempDir();
  } catch (...) {
    plx::Trace("GetTempFolder: ", Reason(std::current_exception()));
    return {};
  }
}

fs::path GetSystemFolder() { return {}; }

}  // namespace tsy
