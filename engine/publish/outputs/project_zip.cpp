/*
 * Packs a saved presentation, and on request its project folder, into one zip in the output
 * folder. PublishPPTToZip settles the names and folders and any overwrite question first, then
 * runs the compressor several times on the same temporary archive, each run adding to it. The runs
 * work in the presentation's folder, so entries are named relative to it. Only when every run has
 * passed is the archive moved to its place. ProjectName and ProjectFolder give the project folder
 * that belongs to a presentation.
 */
#include "engine/publish/outputs/project_zip.h"

#include <system_error>
#include <vector>

#include "engine/publish/outputs/archives.h"
#include "engine/support/folders.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

class Steps {
 public:
  explicit Steps(plx::ProgressSink& progress) : progress_(progress) {}
  void Step() {
    // Stops at the maximum, so an extra step does no harm to the bar.
    if (progress_.Value("prgMinor") < progress_.Max("prgMinor")) progress_.Step("prgMinor");
    progress_.DoEvents();
  }

 private:
  plx::ProgressSink& progress_;
};

// Takes the result by value, so what the caller has already filled in, such as the output folder,
// is kept in the failed result.
ProjectZipResult Failed(ProjectZipResult result, std::string reason) {
  result.outcome = ProjectZipResult::Outcome::kFailed;
  result.reason = std::move(reason);
  plx::Trace("PublishPPTToZip error:", result.reason);
  return result;
}

// One compressor run; the first run must add something, later ones may find nothing.
plx::Status Run(const std::vector<std::string>& args, const fs::path& folder, bool must_add) {
  const plx::ProcessResult run = RunCompressor(args, folder);
  if (run.Succeeded()) return {};
  // Only a normal exit with code 12 is excused; a compressor that did not exit normally is a
  // failure even where nothing need be added.
  if (!must_add && run.status == plx::ProcessStatus::Exited &&
      run.exitCode == kCompressNothingToAdd)
    return {};
  // Exit code 3 with "disk full" on the error stream reads "exit code 3: disk full"; a run that
  // did not exit gives its status and the runner's error instead.
  std::string why =
      run.status == plx::ProcessStatus::Exited
          ? "exit code " + std::to_string(run.exitCode) +
                (run.err.empty() ? "" : ": " + std::string(plx::TrimWhitespace(run.err)))
          : std::string(plx::ToString(run.status)) + (run.error.empty() ? "" : ": " + run.error);
  return plx::Failure{"the zip program failed (" + why + ")"};
}

}  // namespace

std::string ProjectName(const ppt::Presentation& presentation) {
  std::string file_name;
  std::string value;
  try {
    // An unsaved presentation has no path and gets an empty name, which ProjectFolder passes on as
    // an empty path.
    if (presentation.Path().empty()) return {};
    // Read before the properties, so if those throw the file name is still there to derive a name
    // from.
    file_name = fs::path(presentation.FullName()).filename().string();
    const auto& properties = presentation.CustomDocumentProperties();
    if (properties.Has(plx::names::kTessalyPathProperty)) {
      for (const auto& p : properties.items())
        if (p.Name == plx::names::kTessalyPathProperty) value = ppt::PropertyText(p.Value);
    }
  } catch (const std::exception& e) {
    plx::Trace("ProjectName:", e.what());
  }
  // The stored value becomes part of a path, so it is used only when IsSafeFileName accepts it;
  // otherwise the name comes from the file name.
  if (!value.empty() && plx::IsSafeFileName(value)) return value;
  if (!value.empty()) plx::Trace("Project folder name refused -", value);
  return ProjectNameFromFileName(file_name);
}

fs::path ProjectFolder(const ppt::Presentation& presentation) {
  const std::string name = ProjectName(presentation);
  if (name.empty()) return {};
  // For /work/Deck.pptx and the name "Deck" this is /work/Deck.
  return fs::path(presentation.FullName()).parent_path() / name;
}

ProjectZipResult PublishPPTToZip(ppt::Presentation& presentation, const ProjectZipRequest& request,
                                 plx::ProgressSink& progress, const OutputServices& services) {
  ProjectZipResult result;
  result.output_folder = request.output_folder;
  Steps steps(progress);
  if (progress.Value("prgOverAll") < progress.Max("prgOverAll")) progress.Step("prgOverAll");
  // Nine matches the steps of a full run: two before the archive is begun, six around the
  // compressor runs and one at the end. Without the project folder only five are taken. Change the
  // number when adding a run.
  progress.SetMax("prgMinor", 9);
  progress.SetValue("prgMinor", 0);
  steps.Step();

  fs::path file;
  try {
    if (!presentation.Path().empty()) file = presentation.FullName();
  } catch (const std::exception& e) {
    plx::Trace("PublishPPTToZip error:", e.what());
  }
  std::error_code ec;
  // A file that is missing or has been moved since gives false here and not an exception.
  if (file.empty() || !fs::is_regular_file(file, ec))
    return Failed(result,
                  "The presentation has not been saved to a file yet. Save it, then make the "
                  "project zip again.");
  const fs::path folder = file.parent_path();
  const std::string file_name = file.filename().string();
  if (HasWildcard(file_name))
    return Failed(result, "The presentation's file name " + file_name +
                              " holds \"*\" or \"?\", which the zip program takes for a pattern. "
                              "Save it under another name.");
  const std::string project = ProjectName(presentation);
  // Made up front so that the narration run below has a folder to name, even if it is empty.
  ForceMKDir(folder / project / "narration");

  std::string title = plx::SafeFileName(services.settings->GetSetting(
      plx::names::kApp, plx::names::section::kOptions, plx::names::key::kPublishTitle, file_name));
  // A title with nothing left after cleaning falls back to the file name, so Deck.pptx becomes
  // Deck.pptx.zip.
  if (title.empty()) title = file_name;
  steps.Step();

  if (result.output_folder.empty()) result.output_folder = folder;
  // The output folder is made when missing, as the web road makes its own.
  std::error_code made;
  fs::create_directories(result.output_folder, made);
  if (!fs::is_directory(result.output_folder, ec))
    return Failed(result, "The output folder " + result.output_folder.string() + " cannot be made" +
                              (made ? " (" + made.message() + ")" : "") + ".");
  const fs::path archive = result.output_folder / (title + ".zip");

  // Asks only when something is there, a dangling link included, and the stored setting is not
  // "1".
  if (fs::exists(fs::symlink_status(archive, ec)) &&
      services.settings->GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                    plx::names::key::kOverwriteZip, "0") != "1") {
    plx::MessageBoxRequest ask;
    ask.text = "The file " + title + ".zip already exists in the folder " +
               (result.output_folder / "").string() + ". Do you wish to overwrite this file?";
    ask.buttons = plx::MessageButtons::YesNo;
    ask.icon = plx::MessageIcon::Question;
    ask.checkBoxText = "Always overwrite zip.";
    const plx::MessageBoxAnswer answer = services.prompter->MessageBox(ask);
    // Stored before the button is looked at, so the tick is remembered whatever the answer.
    if (answer.checked)
      services.settings->SaveSetting(plx::names::kApp, plx::names::section::kOptions,
                                     plx::names::key::kOverwriteZip, "1");
    if (answer.button != plx::MessageResult::Yes) {
      result.outcome = ProjectZipResult::Outcome::kDeclined;
      return result;
    }
  }

  try {
    plx::TempDir scratch("projectzip");
    const std::string work = (scratch.path() / (title + ".zip")).string();
    steps.Step();

    // The presentation itself must go in, so here "nothing to add" counts as a failure.
    plx::Status status = Run({work, file_name}, folder, true);
    steps.Step();
    if (status && request.include_project) {
      // Leaves recordings out of the two recursive runs that follow. The pattern reaches the
      // compressor unexpanded, as no shell is involved.
      const std::vector<std::string> no_wavs =
          request.PackWAVs ? std::vector<std::string>{} : std::vector<std::string>{"-x", "*.wav"};
      std::vector<std::string> run2 = {"-r", work, project + "/narration"};
      run2.insert(run2.end(), no_wavs.begin(), no_wavs.end());
      status = Run(run2, folder, false);
      steps.Step();
      // The objects folder is optional; without it the run is skipped but the step is still taken,
      // so the bar keeps its count.
      if (status && fs::is_directory(folder / project / "objects", ec)) {
        std::vector<std::string> run3 = {"-r", work, project + "/objects"};
        run3.insert(run3.end(), no_wavs.begin(), no_wavs.end());
        status = Run(run3, folder, false);
      }
      steps.Step();
      // Without -r, unlike its neighbours. Each later run starts only if status is still good, so
      // the first failure is the one reported.
      if (status) status = Run({work, project + "/*.*"}, folder, false);
      steps.Step();
      if (status) status = Run({"-r", work, project + "/webobject_slide_*"}, folder, false);
      steps.Step();
    }
    if (!status)
      return Failed(result, "The project zip could not be made: " + status.Reason() + ".");
    plx::Trace("PublishPPTToZip:", archive.string());
    // Must happen while scratch is alive, since the folder and the work file in it go at the end
    // of this block.
    if (const plx::Status moved = MoveFileOver(work, archive); !moved)
      return Failed(result, "The project zip could not be saved: " + moved.Reason() + ".");
  } catch (const std::exception& e) {
    return Failed(result, std::string("The project zip could not be made: ") + e.what() + ".");
  }
  steps.Step();
  result.outcome = ProjectZipResult::Outcome::kZipped;
  result.archive = archive;
  return result;
}

}  // namespace tsy
