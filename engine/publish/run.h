// What the steps of one publish run share (private to engine/publish).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/publish/conversion.h"
#include "engine/publish/publish_steps.h"
#include "engine/support/publish_state.h"
#include "platform/ppt/ppt.h"

namespace tsy {

// Thrown by a step that ends the run: the abort ending follows (reason
// empty: a cancel or a silent end).
struct RunEnded {
  std::string reason;
};

struct Run {
  ConversionArguments& args;
  PublishForm& form;
  const AbortCheck& abort;
  const ConversionServices& services;
  ConversionOutcome& outcome;
  PublishState state;
  std::shared_ptr<ppt::Application> app;
  std::shared_ptr<ppt::Presentation> presentation;
  std::unique_ptr<PublishSteps> steps;
  std::unique_ptr<PlayerTemplateStates> templ;  // parsed template kept for the run
  std::string templateText;                     // the player template as read before the slides
  std::filesystem::path addIn;                  // the add-in (data) folder
  std::filesystem::path staging;                // this run's staging folder
  std::filesystem::path stagingRoot;            // what is removed at the end (holds staging)
  std::vector<std::filesystem::path> madeFolders;  // folders the run made for it, deepest last
  std::filesystem::path output;                 // the output folder
  std::string presentationId;
  std::string packageName;
  std::string launchFile = "launcher.html";
  std::filesystem::path templateLib, presenterLib, playlistLib;
  int scaleFactor = 125;
  bool hasChoices = false, hasWordQuiz = false, hasSequence = false, hasWebObjects = false;

  Run(ConversionArguments& a, PublishForm& f, const AbortCheck& ab, const ConversionServices& s,
      ConversionOutcome& o)
      : args(a), form(f), abort(ab), services(s), outcome(o) {}

  plx::SettingsStore& settings() const { return *services.settings; }
  std::string Setting(std::string_view key, std::string_view fallback) const;
  bool SaveSetting(std::string_view key, std::string_view value) const;

  // Progress controls; every call does nothing without them.
  void Label(std::string_view label, std::string_view text) const;
  void Bar(std::string_view bar, long long value, long long max = -1) const;
  void BarToMax(std::string_view bar) const;
  void StepOverall() const;  // by 1 while below its maximum
  void DoEvents() const;

  // A message to the user, kept in outcome.notes.
  plx::MessageResult Message(std::string text, plx::MessageButtons buttons,
                             plx::MessageIcon icon) const;
  plx::MessageBoxAnswer Ask(plx::MessageBoxRequest request) const;
  // The run's closing message: successText, as the system words it, when the
  // run left nothing out or changed; otherwise head, the list of what it left
  // out or changed, and question. The list counts as told.
  std::string Closing(std::string successText, std::string_view head, std::string_view question);
  // A closing question whether to open what the run made (Yes and No, the
  // texts as Closing takes them): asked, or answered by the services'
  // ShowResult without asking.
  bool OffersToShow(std::string successText, std::string_view head, std::string_view question);
  // The warnings no closing message has listed yet, as lines of a message.
  std::string UntoldWarnings() const;
  std::size_t warningsTold = 0;

  // Raises the abort event at an abort point; ends the run when cancelled.
  void AbortPoint(std::string_view point);
  // Ends the run with a failure named by reason (shown as an error).
  [[noreturn]] void Fail(std::string reason);

  bool Lms() const { return args.PublishType == pxPublishLMS; }
  bool NewWindow() const;  // the template launches in a new window (false without one)
  std::filesystem::path Data() const { return staging / "data"; }
};

// ---- the steps, by their file ---------------------------------------------------------

// player_files.cpp
void CheckPlayerCore(Run& run);     // the player files are there
void ReadPlayerTemplate(Run& run);  // checked and read before any slide is converted
// The launcher script every published folder carries (from the player core):
// it serves the folder on 127.0.0.1 and opens a page (tsyplexivo [OPEN] [page]).
inline constexpr const char* kLauncherScript = "tsyplexivo";
void CopyPlayerCore(Run& run);
void MakeLauncherExecutable(const std::filesystem::path& script);  // mode 0755
void PreparePlayerTemplate(Run& run);       // template (kept parsed), device fonts, thumbnails
void FillPlayerPage(Run& run);              // player.html
void FillLaunchPage(Run& run);              // launcher.html, LaunchFile, pruning
void CheckGameMovies(Run& run);             // each game slide's movie is in the player folder
void FillLmsPage(Run& run);                 // index_lms.html
void CheckLogo(Run& run);                   // the logo file, before any slide is converted
void PlaceLogo(Run& run);                   // logo movie and its size in the template

// lms_package.cpp
void CopyLmsTemplate(Run& run);
void FillLmsManifests(Run& run);

// finishing.cpp
std::string PackageName(const ConversionArguments& args, const ppt::Presentation* p);
// Whether the publication ends as a folder in the output's place (not only
// zipped and sent, mailed or uploaded).
bool PlacesOutputFolder(const ConversionArguments& args);
// Whether the staging folder itself ends as the output folder, merged into it
// file by file (a web or CD folder, not zipped, not uploaded).
bool MergesIntoOutputFolder(const ConversionArguments& args);
void WriteTrustFiles(Run& run);
void FinishOutput(Run& run);
void SetLastPublished(Run& run);

// thumbnails.cpp
void CreateThumbnails(PublishState& state, ppt::Presentation& p, const std::filesystem::path& addIn);

// ftp.cpp
void PublishToFTP(Run& run, const std::filesystem::path& source, bool folderMode);

}  // namespace tsy
