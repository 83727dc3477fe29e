// The publish run: one presentation through every step of the engine into a
// staging folder of its own, finished with the chosen output (folder, zip,
// e-mail, FTP), or one of the direct roads (project zip, storyboard, presenter
// notes). cPPTConversion (classes/ppt_conversion.h) is the public class over it.
//
// What this run mends in the steps it orders:
// - A step that fails (a slide, master or logo movie not written,
//   presentation.xml missing, player files missing, the move failing) ends
//   the run with a message naming it: never "published successfully", a
//   launch offer or the tag LastPublished.
// - The staging folder is made with mkdtemp and removed on every path; the
//   finished publication goes into the output folder only at the end, file
//   by file: files of the same name are replaced, the author's other files
//   stay, and when a move fails the old files come back.
// - The title becomes one path component through plx::SafeFileName; an
//   output folder equal to or above the user's home, the presentation's folder,
//   its project folder or the data folder is refused.
// - AutomationSecurity is given back the value it had before the engine
//   touched it, on every path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/publish/publish_steps.h"
#include "engine/slidemovie/logo_movie.h"
#include "engine/support/publish_state.h"
#include "engine/type_library.h"
#include "platform/base/result.h"
#include "platform/process/process.h"
#include "platform/secrets/secrets.h"
#include "platform/settings/settings.h"
#include "platform/ui/progress.h"
#include "platform/ui/prompter.h"

namespace tsy {

// The value the Publish dialog passes as NameTag; any other makes the run
// return at once.
inline constexpr std::int32_t kConversionCallerValue = 0x50545931;

// The arguments of ConversionProcess, in their order.
struct ConversionArguments {
  std::int32_t NameTag = 0;
  std::string PublishTitle;
  pxPublishType PublishType = pxPublishWeb;
  std::string PlayerTemplate;
  bool MakeZip = false;
  bool SendEmail = false;
  pxLMSPublishType LMS = pxLMSPublishNone;
  bool MakeAutorun = false;
  pxWordPublishType WordOutput = pxWordPublishNone;
  pxPresenterPublishType PresenterType = pxPresenterPublishNone;
  std::string PresenterGUID;
  std::string Logo;
  std::int32_t QualitySettings = pxQualitySettingsWeb;
  bool QVNOffline = false;
  // Accepted and not used.
  pxQVNPublishType QVNPublishType = pxQVNPublishNone;
  std::string QVNTitle, QVNUsername, QVNPassword, QVNSubject, QVNDescription, QVNGUID;
  bool FTP = false;
  std::string PresenterLib;  // empty: <data>/Objects/Presenters/
  std::string PlaylistLib;   // empty: <data>/Objects/Playlists/
  std::string TemplateLib;   // empty: <data>/templates/
  std::string QVNUploaderPath;
  bool PackWAVs = false;
};

// The calling dialog: its progress controls (prgOverAll, prgMinor,
// lblOverall, lblMinor on one sink; null: none), the picture control that
// measures a logo, its window state, and the owner of the run's questions.
class PublishForm {
 public:
  virtual ~PublishForm() = default;
  virtual plx::ProgressSink* Progress() { return nullptr; }
  // The logo picture's size as the dialog's picture control shows it;
  // nullopt when it is no picture.
  virtual std::optional<TwipsSize> MeasureLogo(const std::filesystem::path& picture) {
    return LogoSizeTwips(picture);
  }
  virtual void Hide() {}
  virtual void Enable() {}
};

// The services a run works with.
struct ConversionServices {
  plx::SettingsStore* settings = &plx::DefaultSettings();
  plx::Prompter* prompter = &plx::DefaultPrompter();
  plx::ProcessRunner* runner = &plx::DefaultProcessRunner();
  plx::SecretStore* secrets = nullptr;  // null: plx::DefaultSecretStore()
  std::function<std::unique_ptr<PublishSteps>(const PublishState&, const PublishStepsContext&)>
      makeSteps = MakePublishSteps;
  // The add-in folder; empty: GetAddInPath().
  std::filesystem::path addInFolder;
  // Whether the run opens what it made (the published page, the folder of a
  // zip, a document): by its questions, always, or never.
  ShowResult showResult = ShowResult::kAsk;
  // The hosting road: the uploader replaces an item of the package's name
  // without asking (its "--replace").
  bool replaceHostedItem = false;
};

// What became of a run.
struct ConversionOutcome {
  bool accepted = false;   // the caller value matched
  bool completed = false;  // the chosen output was produced
  bool cancelled = false;
  std::string failure;               // what failed, for the caller (also shown)
  std::filesystem::path launchPage;  // the tag LastPublished
  // The page that starts what was published, LaunchFile in the output folder:
  // index_lms.html (or launcher.html) for an LMS package, which the manifest
  // names, where LastPublished names player.html.
  std::filesystem::path startPage;
  std::filesystem::path output;      // the output folder or file
  // What the run made and where, for the author, when the output is not a
  // folder with its start page (an e-mail draft, an upload, a document).
  std::string made;
  std::vector<std::string> notes;    // messages shown on the way
  std::vector<PublishWarning> warnings;  // what was done otherwise than asked
  // The hosting road: what the uploader answered (its words are among the
  // warnings when it uploaded nothing); kNone when no upload was asked for.
  enum class Upload { kNone, kUploaded, kNotUploaded } upload = Upload::kNone;
  bool deckNotSaved = false;  // saving the publish's tags into the deck failed (a warning says why)
};

// Held while the finished publication is put into the output folder. A
// program that ends a run from outside (on a signal) takes it first, so that
// it never leaves an output folder half replaced.
std::mutex& OutputPlacementLock();

// What a program that ends a run from outside removes before it exits, with
// the run's temporary folder: the staging folders of the runs in progress that
// lie beside their output, and the folders made for them that hold nothing
// else. Call it holding OutputPlacementLock.
void RemoveStagingOfRunsInProgress();

// Raises AbortConversion; true when the run must stop.
using AbortCheck = std::function<bool()>;

// The folder a publish goes into, as the run will check it before anything is
// written: below LastPublishedFolder (LastPublishedFolderServer when
// LastPublishedType is "1"), named by PublishTitle; refused when the title
// cannot name one folder, or when the folder is or lies above the user's home,
// the add-in folder (addIn; empty: GetAddInPath()), the presentation's folder
// or its project folder.
plx::Result<std::filesystem::path> CheckPublishOutputFolder(
    plx::SettingsStore& settings, ppt::Presentation* presentation,
    const std::filesystem::path& addIn = {});

// The run. application: the engine's Application (its active presentation
// is published); automationSecurity: the value to give back at the end.
ConversionOutcome RunConversion(ConversionArguments& args, PublishForm& form,
                                const AbortCheck& abort, const ConversionServices& services,
                                int automationSecurity);

}  // namespace tsy
