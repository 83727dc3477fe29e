/*
 * Carries one publish from the caller's arguments to an outcome. RunConversion builds the Run that
 * the steps share, then takes one road: a project zip, a Word document or the full conversion. The
 * conversion checks the output folder, player, template and logo first, opens a staging folder,
 * writes slide and master movies, fills the pages and finishes the output. A step ends the run by
 * throwing RunEnded, with a reason for a failure and without one for a cancel. After the road the
 * deck is saved and the warnings are told, and scope guards then clear the staging.
 */
#include "engine/publish/conversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "engine/publish/run.h"
#include "engine/slidemovie/master_movie.h"
#include "engine/slidemovie/slide_loop.h"
#include "engine/support/folders.h"
#include "engine/support/browser.h"
#include "engine/support/trace_log.h"
#include "platform/base/names.h"
#include "platform/base/numbers.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

// ---- Run's helpers ------------------------------------------------------------------------

std::string Run::Setting(std::string_view key, std::string_view fallback) const {
  // A store that throws is treated like a missing value: the run goes on with the fallback, and
  // only the trace tells.
  try {
    return settings().GetSetting(plx::names::kApp, plx::names::section::kOptions, key, fallback);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: setting " + std::string(key) + " unreadable: " + e.what());
    return std::string(fallback);
  }
}

bool Run::SaveSetting(std::string_view key, std::string_view value) const {
  try {
    return settings().SaveSetting(plx::names::kApp, plx::names::section::kOptions, key, value);
  } catch (const std::exception&) {
    return false;
  }
}

void Run::Label(std::string_view label, std::string_view text) const {
  if (auto* p = state.progress) p->SetText(label, text);
}

// A negative max keeps the bar's present range and moves only the value. Otherwise the range goes
// in first, so the value is set against the range it belongs to.
void Run::Bar(std::string_view bar, long long value, long long max) const {
  if (auto* p = state.progress) {
    if (max >= 0) p->SetMax(bar, max);
    p->SetValue(bar, value);
  }
}

void Run::BarToMax(std::string_view bar) const {
  if (auto* p = state.progress) p->SetValue(bar, p->Max(bar));
}

// Steps past the end are dropped, so a run that makes more steps than the range holds leaves the
// bar full.
void Run::StepOverall() const {
  if (auto* p = state.progress; p && p->Value("prgOverAll") < p->Max("prgOverAll"))
    p->Step("prgOverAll");
}

void Run::DoEvents() const {
  if (auto* p = state.progress) p->DoEvents();
}

// The text goes into the outcome's notes before the prompter is called, so it is kept even when
// the message cannot be shown. In that case the caller gets a default-constructed answer.
plx::MessageBoxAnswer Run::Ask(plx::MessageBoxRequest request) const {
  outcome.notes.push_back(request.text);
  try {
    return services.prompter->MessageBox(request);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: message not shown: " + std::string(e.what()));
    return {};
  }
}

// True when the result should be opened. kNever only traces the text and kAlways only notes it, so
// neither asks anything or marks warnings as told; kAsk puts the question with any untold warnings
// in it, and an answer other than Yes counts as no.
bool Run::OffersToShow(std::string successText, std::string_view head, std::string_view question) {
  switch (services.showResult) {
    case ShowResult::kNever:
      plx::Trace("ConversionProcess: not shown: " + successText);
      return false;
    case ShowResult::kAlways:
      outcome.notes.push_back(std::move(successText));
      return true;
    case ShowResult::kAsk:
      break;
  }
  return Message(Closing(std::move(successText), head, question), plx::MessageButtons::YesNo,
                 plx::MessageIcon::Question) == plx::MessageResult::Yes;
}

namespace {

// A message lists at most this many warnings; the rest are counted.
constexpr std::size_t kMostListedWarnings = 15;

}  // namespace

// Starts at warningsTold, the count of warnings already shown. With 17 untold ones, the first 15
// are listed and the sixteenth turn ends the list with "and 2 more". It does not move
// warningsTold; Closing does that.
std::string Run::UntoldWarnings() const {
  const std::vector<PublishWarning>& all = state.warnings;
  std::string lines;
  for (std::size_t i = warningsTold; i < all.size(); ++i) {
    if (i - warningsTold == kMostListedWarnings) {
      lines += "\r\n- and " + std::to_string(all.size() - i) + " more";
      break;
    }
    lines += "\r\n- " + DescribeWarning(all[i]);
  }
  return lines;
}

// Without untold warnings the success text is used as it stands; otherwise head, list and question
// take its place. The list must be built before warningsTold moves to the end, or it would come
// out empty.
std::string Run::Closing(std::string successText, std::string_view head,
                         std::string_view question) {
  if (warningsTold >= state.warnings.size()) return successText;
  std::string text = std::string(head) + "\r\n\r\nWhat was left out or changed:" + UntoldWarnings();
  if (!question.empty()) text += "\r\n\r\n" + std::string(question);
  warningsTold = state.warnings.size();
  return text;
}

plx::MessageResult Run::Message(std::string text, plx::MessageButtons buttons,
                                plx::MessageIcon icon) const {
  plx::MessageBoxRequest request;
  request.text = std::move(text);
  request.buttons = buttons;
  request.icon = icon;
  return Ask(std::move(request)).button;
}

// Throws the empty RunEnded when the caller's check says stop, so cancelled is set but no failure
// text is given. Code after an abort point may rely on the run not having been cancelled there.
void Run::AbortPoint(std::string_view point) {
  plx::Trace("ConversionProcess: abort point " + std::string(point));
  if (abort && abort()) {
    outcome.cancelled = true;
    throw RunEnded{};
  }
}

// Does not return: the author sees the reason first, then RunEnded carries it to RunConversion,
// which stores it as the outcome's failure.
void Run::Fail(std::string reason) {
  plx::Trace("ConversionProcess: failed: " + reason);
  Message("The presentation was not published: " + reason, plx::MessageButtons::OK,
          plx::MessageIcon::Critical);
  throw RunEnded{std::move(reason)};
}

bool Run::NewWindow() const {
  try {
    return templ && templ->LaunchNewWindow();
  } catch (const std::exception&) {
    return false;
  }
}

namespace {

// ---- set-up ------------------------------------------------------------------------------

int FrameRateSetting(const Run& run) {
  // The sign is dropped, so "-24" gives 24. Text that yields 0, a rate of 1 or less and a value
  // above a million all give 30; the size is tested before CLng so that a huge number is never
  // converted.
  const double value = std::fabs(plx::Val(run.Setting(plx::names::key::kDefaultFrameRate, "30")));
  const long rate = value > 1e6 ? 30 : plx::CLng(value);
  return rate <= 1 ? 30 : static_cast<int>(rate);
}

int ScaleFactorSetting(const Run& run) {
  // Unlike the frame rate, a negative scale is not turned round: "-80" gives 125, as do 0 and
  // values beyond a million either way.
  const double value = plx::Val(run.Setting("ScaleFactor", "125"));
  const long scale = std::fabs(value) > 1e6 ? 125 : plx::CLng(value);
  return scale < 1 ? 125 : static_cast<int>(scale);
}

// A text that is a number as a whole (blanks around it allowed).
bool IsNumber(std::string_view text) {
  const std::string t(plx::Trim(text));
  if (t.empty()) return false;
  char* end = nullptr;
  std::strtod(t.c_str(), &end);
  // The number must reach the end of the trimmed text: "75" passes, "75%" does not. Empty text is
  // refused earlier, because strtod would stop at its start, which is also its end.
  return end == t.c_str() + t.size();
}

struct Qualities {
  ImageQualitySettings slides, masters;
};

// The picture-quality values of the slide and master movies by the quality
// choice; a choice outside the table takes the default (web), and the author
// is told.
std::optional<Qualities> QualitiesFor(Run& run) {
  const int s = run.scaleFactor;
  switch (run.args.QualitySettings) {
    // The default label stands first so that an unknown choice can warn and then fall through to
    // the web values. Each branch returns a value, so the optional comes back filled.
    default:
      Warn(run.state, {0, "",
                       "the quality setting " + std::to_string(run.args.QualitySettings) +
                           " is not known; the slides were published in web quality"});
      [[fallthrough]];
    case pxQualitySettingsWeb:
      return Qualities{{s, 75, 1, s, 75, 1}, {s, 75, 1, s, 75, 1}};
    case pxQualitySettingsCD:
      return Qualities{{s, 100, 0, s, 100, 0}, {s, 100, 0, s, 100, 0}};
    // The author's quality and type go only into the first half of each set. With scale 125,
    // quality "90" and a no-loss setting of "0", the slides get 125, 90, 1, 125, 75, 1 and the
    // masters 125, 90, 1, 125, 100, 0.
    case pxQualitySettingsCustom: {
      const std::string q = run.Setting(plx::names::key::kImgQualityFactor, "75");
      const bool numeric = IsNumber(q);
      double value = numeric ? plx::Val(q) : 75;
      // Text that is not a number has already become 75; numbers below 1 or above a million join
      // it here, before the conversion to int.
      if (value < 1 || value > 1e6) value = 75;
      const int quality = static_cast<int>(plx::CLng(value));
      // The setting is compared as text: exactly "-1", which is also the fallback, gives type 0,
      // and other text gives 1.
      const int type = run.Setting(plx::names::key::kImgNoLoss, "-1") == "-1" ? 0 : 1;
      return Qualities{{s, quality, type, s, 75, 1}, {s, quality, type, s, 100, 0}};
    }
  }
}

std::string EngineVersion() { return "5.4d.4"; }

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%m/%d/%Y %H:%M:%S", &tm);
  return text;
}

fs::path WithDefault(const std::string& given, const fs::path& fallback) {
  return plx::Trim(given).empty() ? fallback : fs::path(plx::ToPosixSeparators(given));
}

// The staging folders of the runs in progress outside the run's temporary
// folder: each with the folders made for it, deepest last.
std::mutex gStagingMutex;
// The key is the Run's address, which stays unique because the cleanup erases the entry before the
// Run is destroyed. Read and change the map only under gStagingMutex.
std::map<const Run*, std::vector<fs::path>> gStagingInProgress;

// The first entry is the staging root and goes with its contents. The rest are walked backwards,
// deepest first, with fs::remove, which refuses a folder that is not empty, so folders that now
// hold a publication stay. An empty first entry means no root was made, but the folders made for
// it are still removed. Errors are ignored, so a second call does no harm.
void RemoveStaging(const std::vector<fs::path>& staging) {
  std::error_code ec;
  if (staging.empty()) return;
  if (!staging.front().empty()) fs::remove_all(staging.front(), ec);
  for (auto it = staging.rbegin(); it + 1 != staging.rend(); ++it) fs::remove(*it, ec);
}

// The staging folder: a folder of its own (mkdtemp), remembered by GetXML. A
// publication that ends as a folder is staged beside it, in a hidden folder
// of the output's parent, so it is put in place by renames alone; one that is
// only zipped and sent, mailed or uploaded is staged in the temporary folder.
void BeginRunStaging(Run& run) {
  if (PlacesOutputFolder(run.args)) {
    const fs::path parent = run.output.parent_path();
    // Notes the missing folders before create_directories makes them, so the cleanup knows them
    // even if that call fails halfway. For a parent /srv/out/decks where only /srv exists,
    // inserting at the front gives /srv/out, then /srv/out/decks. symlink_status counts a dangling
    // link as existing, so a link is not taken for a folder made here.
    for (fs::path at = parent; !at.empty() && at != at.parent_path(); at = at.parent_path()) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(at, ec))) break;
      run.madeFolders.insert(run.madeFolders.begin(), at);
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (!fs::is_directory(parent, ec))
      run.Fail("the output folder " + parent.string() + " cannot be made");
    try {
      run.stagingRoot = plx::MakeTempDir("." + run.output.filename().string() + ".new-", parent);
    } catch (const std::exception& e) {
      run.Fail("the output folder " + parent.string() + " is not writable (" + e.what() + ")");
    }
    {
      // Registered as soon as the root exists, so RemoveStagingOfRunsInProgress can find it during
      // the rest of the run. The root must be the first entry, because RemoveStaging deletes that
      // one with its contents.
      std::lock_guard lock(gStagingMutex);
      std::vector<fs::path>& inProgress = gStagingInProgress[&run];
      inProgress.push_back(run.stagingRoot);
      inProgress.insert(inProgress.end(), run.madeFolders.begin(), run.madeFolders.end());
    }
    // The publication is a folder inside the root, made with mode 0755 less the umask, so its
    // permissions do not depend on those MakeTempDir gives the root.
    run.staging = run.stagingRoot / "publication";
    if (::mkdir(run.staging.c_str(), 0755) != 0)
      run.Fail("no staging folder could be made in " + parent.string() + ": " +
               std::strerror(errno));
  } else {
    const fs::path temp = GetTempFolder();
    if (temp.empty()) run.Fail("no temporary folder could be made");
    try {
      // Here the root is itself the staging folder. It is not put in the map, so only this run's
      // own cleanup removes it.
      run.staging = run.stagingRoot = plx::MakeTempDir("px0", temp);
    } catch (const std::exception& e) {
      run.Fail(std::string("no staging folder could be made: ") + e.what());
    }
  }
  // The engine's remembered folder must be set before GetSWFPath is called: that call gets no
  // argument naming this run's staging folder.
  Engine().rememberedPublishFolder = run.staging;
  run.state.stagingFolder = run.staging;
  run.state.SWFPath = GetSWFPath();
  if (run.state.SWFPath.empty()) run.Fail("the staging movie folder could not be made");
}

// Fills the shared state for whichever road follows, so it must run before any of them. The
// state's settings, prompter and progress are in place before makeSteps receives it.
void SetUp(Run& run) {
  run.addIn = run.services.addInFolder.empty() ? GetAddInPath() : run.services.addInFolder;
  run.presenterLib = WithDefault(run.args.PresenterLib, run.addIn / "Objects" / "Presenters");
  run.playlistLib = WithDefault(run.args.PlaylistLib, run.addIn / "Objects" / "Playlists");
  run.templateLib = WithDefault(run.args.TemplateLib, run.addIn / "templates");

  PublishState& s = run.state;
  s.settings = run.services.settings;
  s.prompter = run.services.prompter;
  s.PresenterType = run.args.PresenterType;
  s.SwfCompression = 1;
  // The slide movies finished by the writer's workers, and JPEG pictures kept
  // as stored; "0" makes each movie in turn and encodes every picture again.
  s.MoviesInParallel = run.Setting("PublishInParallel", "1") != "0";
  s.KeepJpegPictures = run.Setting("KeepJpegPictures", "1") != "0";

  const fs::path base = GetBasePath(run.presentation.get());
  for (const char* folder : {"objects/logos", "objects/presenters", "objects/playlists"})
    ForceMKDir(base / folder);
  s.AudioPath = GetAudioPath(run.presentation.get());

  plx::Trace("Initializing Publish engine...");
  s.MovieFrameRate = FrameRateSetting(run);
  // Tracing to a file starts ahead of the next line, so the engine version and the time are traced
  // after it.
  if (run.Setting(plx::names::key::kTrace, "0") == "1") StartTraceToFile(*run.services.settings);
  plx::Trace("Initializing publish engine:" + EngineVersion() + " - " + Now());
  run.scaleFactor = ScaleFactorSetting(run);
  s.progress = run.form.Progress();

  // makeSteps is the caller's hook for replacing parts; the benchmark uses it to wrap the sprites,
  // text and effects in timers. The presenter GUID is passed only for a top-level presenter and is
  // empty otherwise.
  run.steps = run.services.makeSteps(
      s, {base, run.args.PublishTitle,
          run.args.PresenterType == pxPresenterPublishTopLevel ? run.args.PresenterGUID : "",
          run.templateLib, run.playlistLib, run.services.runner, run.services.showResult});
  // Presenters that cannot be loaded do not stop the publish; the trace alone records it.
  try {
    run.steps->presenters->LoadPresenters(run.presenterLib);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: presenters not loaded: " + std::string(e.what()));
  }
  run.DoEvents();
}

// ---- the roads -------------------------------------------------------------------------

void ProjectZipRoad(Run& run) {
  run.Label("lblOverall", "Preparing to zip presentation with narrations...");
  run.Label("lblMinor", "In progress...");
  run.AbortPoint("P1");
  run.Bar("prgOverAll", 1, 3);
  run.DoEvents();
  const fs::path parent = fs::path(run.Setting(plx::names::key::kLastPublishedFolder, ""));
  // The count taken before the call tells a failure of this step from an earlier one, so the
  // reason shown below is the zip's own.
  const size_t failuresBefore = run.state.failures.size();
  const fs::path zip = run.steps->outputs->PublishPPTToZip(
      run.state, *run.presentation, true, parent, run.args.PackWAVs, run.args.PublishTitle);
  if (zip.empty()) {
    // The author is told why, not only that it failed.
    const std::string why = run.state.failures.size() > failuresBefore
                                ? run.state.failures.back().reason
                                : std::string();
    run.Label("lblOverall", "Failed to zip presentation with narrations.");
    run.Bar("prgOverAll", 3);
    run.Label("lblMinor", "Operation aborted.");
    run.BarToMax("prgMinor");
    run.DoEvents();
    run.Message("Project files could not be zipped successfully." + (why.empty() ? "" : " " + why),
                plx::MessageButtons::OK, plx::MessageIcon::Exclamation);
    throw RunEnded{"the project files could not be zipped" + (why.empty() ? "" : ": " + why)};
  }
  run.BarToMax("prgOverAll");
  run.DoEvents();
  run.AbortPoint("P2");
  run.outcome.output = zip;
  // Delivery is one or the other: with both FTP and SendEmail set, the zip is uploaded and no mail
  // is made. The offer to open the folder comes only when neither is set.
  if (run.args.FTP) {
    // The zip goes to the server as a package does; the author keeps the copy
    // made in the published folder.
    plx::Trace("PLX7 ConversionProcess > Uploading to FTP site - " + zip.string());
    PublishToFTP(run, zip, false);
  } else if (run.args.SendEmail) {
    std::error_code ec;
    if (fs::exists(zip, ec)) {
      const bool sent = run.steps->outputs->SendMailWithAttachment("", "", "", zip);
      // The zip is removed once the mail call returns, whether or not it succeeded, so sent must
      // be tested after this and the output then points at what was delivered instead of the
      // removed file.
      fs::remove(zip, ec);
      if (!sent) throw RunEnded{"the e-mail with the project zip was not sent"};
      run.outcome.output = run.steps->outputs->Delivered();
      run.outcome.made = "an e-mail draft with the project zip " + zip.filename().string() +
                         " attached: " + run.outcome.output.string();
    }
  } else if (run.OffersToShow("Presentation and narrations have been zipped and copied "
                              "successfully. Do you wish to view the folder containing the file?",
                              "Presentation and narrations have been zipped and copied.",
                              "Do you wish to view the folder containing the file?")) {
    OpenInBrowser(0, zip.parent_path().string(), *run.services.runner);
  }
  run.outcome.completed = true;
}

void WordRoad(Run& run, bool notes) {
  run.Label("lblOverall", notes ? "Preparing to create notes..." : "Preparing to create storyboard...");
  run.Label("lblMinor", "In progress...");
  run.Bar("prgOverAll", 1, 3);
  const size_t failuresBefore = run.state.failures.size();
  if (notes) {
    run.steps->outputs->CreatePresenterNotes(run.state, *run.presentation, run.args.SendEmail,
                                             run.args.MakeZip);
  } else {
    run.steps->outputs->CreateStoryboard(run.state, *run.presentation, run.args.SendEmail,
                                         run.args.MakeZip);
  }
  run.BarToMax("prgOverAll");
  run.DoEvents();
  // The outputs calls return nothing that is used here, so a longer failures list is the sign that
  // the document was not made; the newest entry gives the reason.
  if (run.state.failures.size() > failuresBefore) run.Fail(run.state.failures.back().reason);
  run.outcome.output = run.steps->outputs->Delivered();
  if (!run.outcome.output.empty()) {
    const bool draft = run.args.SendEmail;
    run.outcome.made = std::string(notes ? "the presenter notes" : "the storyboard") +
                       (draft ? " as an e-mail draft: " : ": ") + run.outcome.output.string();
  }
  run.outcome.completed = true;
}

// A movie the loop or the master step did not write ends the run.
void CheckMovies(Run& run, std::string_view step) {
  // Reports the first failure by name and counts the others: three failures end in "and 2 more".
  // The list is not cleared between the two calls, which works because any entry found by the
  // first call ends the run.
  if (run.state.failures.empty()) return;
  const MovieFailure& f = run.state.failures.front();
  std::string reason = std::string(step) + ": " + f.movie + " was not written";
  if (!f.reason.empty()) reason += " (" + f.reason + ")";
  if (run.state.failures.size() > 1)
    reason += " and " + std::to_string(run.state.failures.size() - 1) + " more";
  run.Fail(reason);
}

void ConversionRoad(Run& run) {
  // A deck without slides publishes as one (an empty slide list); only slides
  // that cannot be counted end the run.
  long slides = -1;
  try {
    slides = run.presentation->Slides().Count();
  } catch (const std::exception&) {
  }
  if (slides < 0) run.Fail("the slides of the presentation cannot be read");

  run.AbortPoint("C1");
  // The publish benchmark finds its stages by the exact text of the lblOverall labels: this one
  // opens its loop time, "Publishing master slides..." closes it and "Compressing presentation..."
  // closes the masters. A reworded label must be changed there too, or its time point is not
  // found.
  run.Label("lblOverall", "Initializing Tessaly publish engine...");
  run.Label("lblMinor", "Processing presentation...");
  run.DoEvents();
  // The range grows by two for each slide: 30 slides give 80, an empty deck 20.
  run.Bar("prgOverAll", 0, 20 + 2 * slides);
  if (run.args.PresenterType == pxPresenterPublishTopLevel) {
    // A presenter photo that cannot be published is only traced; the slides are still converted.
    try {
      run.steps->core->PublishPresenterInfo(run.state, run.args.PresenterGUID);
    } catch (const std::exception& e) {
      plx::Trace("ConversionProcess: presenter photo: " + std::string(e.what()));
    }
  }
  plx::Trace("Overall Progress:" + (run.state.progress ? run.state.progress->Text("lblOverall") : ""));
  run.DoEvents();
  plx::Trace("Quality settings > " + std::to_string(run.args.QualitySettings));

  run.AbortPoint("C2");
  WarnModelLosses(run.state, *run.presentation);
  const auto qualities = QualitiesFor(run);
  const SlideLoopNeighbours neighbours = run.steps->Neighbours();
  if (qualities) CreateSWF(run.state, neighbours, qualities->slides);
  // Tested before CheckMovies, so that a loop stopped early counts as a cancel and is not reported
  // as movies that were not written.
  if (run.state.progress && run.state.progress->Cancelled()) {
    // Cancel pressed while the slides were written: the loop stopped early.
    plx::Trace("ConversionProcess: cancelled in the slide loop");
    run.outcome.cancelled = true;
    throw RunEnded{};
  }
  CheckMovies(run, "slide movies");
  if (!fs::exists(run.Data() / "presentation.xml")) run.Fail("presentation.xml was not written");
  run.hasChoices = run.state.HasChoices;
  run.hasWordQuiz = run.state.HasWordQuiz;
  run.hasSequence = run.state.HasSequence;
  run.hasWebObjects = run.state.HasWebObjectInPlayer;

  run.Label("lblOverall", "Publishing master slides...");
  run.Label("lblMinor", "");
  plx::Trace("Publishing master slides...");
  run.AbortPoint("C3");
  if (qualities) CreateMasterSWF(run.state, *run.presentation, qualities->masters, *run.steps->sprites);
  CheckMovies(run, "master movies");

  plx::Trace("ConversionProcess: Compressing prsentation...");
  run.Label("lblOverall", "Compressing presentation...");
  run.Label("lblMinor", "Please wait...");
  run.DoEvents();
  run.AbortPoint("C4");
  run.packageName = PackageName(run.args, run.presentation.get());
  run.form.Enable();
  run.BarToMax("prgOverAll");

  run.AbortPoint("C5");
  CopyPlayerCore(run);
  PreparePlayerTemplate(run);
  if (run.Lms()) CopyLmsTemplate(run);

  run.AbortPoint("C6");
  FillPlayerPage(run);
  run.AbortPoint("C7");
  FillLaunchPage(run);
  run.AbortPoint("C8");
  FillLmsPage(run);
  if (run.args.LMS != pxLMSPublishNone) FillLmsManifests(run);

  // The last abort point in this function. The logo and trust files are placed before
  // FinishOutput, and SetLastPublished comes last, so a run that throws in an earlier step does
  // not reach it.
  run.AbortPoint("C9");
  PlaceLogo(run);
  WriteTrustFiles(run);
  FinishOutput(run);
  SetLastPublished(run);
}

void CheckOutputFolder(Run& run) {
  plx::Result<fs::path> output =
      CheckPublishOutputFolder(*run.services.settings, run.presentation.get(), run.addIn);
  // Fail throws, so run.output is set only from a checked folder. BeginRunStaging later takes both
  // the parent and the name of its hidden folder from it.
  if (!output) run.Fail(output.Reason());
  run.output = *output;
  run.outcome.output = run.output;
}

void AbortEnding(Run& run) {
  run.DoEvents();
  run.form.Hide();
  run.DoEvents();
}

// The publish's tags go back into the deck; a read-only deck is left as it
// is, and a save that fails is the run's warning (the publication stands).
void EndSequence(Run& run) {
  std::string deck;
  try {
    const std::string full = run.presentation->FullName();
    deck = fs::path(full).filename().string();
    // A full name without a folder part means there is no file path to save to, so such a deck is
    // neither saved nor warned about.
    if (!full.empty() && fs::path(full).has_parent_path()) {
      if (run.presentation->ReadOnly) {
        Warn(run.state,
             {0, deck, "the deck is read-only: the publish's settings were not saved into it"});
      } else {
        run.presentation->Save();
      }
    }
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: presentation not saved: " + std::string(e.what()));
    run.outcome.deckNotSaved = true;
    Warn(run.state, {0, deck, "the deck was not saved: " + std::string(e.what())});
  }
  try {
    run.presentation->SetSaved(true);
  } catch (const std::exception&) {
  }
}

// What the run left out or changed, at its end: listed in the trace, and
// shown to an author who is asked (the dialogs) unless a closing message
// listed it already. Other callers show outcome.warnings themselves.
void TellWarnings(Run& run) {
  const std::vector<PublishWarning>& warnings = run.state.warnings;
  if (warnings.empty()) return;
  plx::Trace("ConversionProcess: " + std::to_string(warnings.size()) +
             " things left out or changed:");
  for (const PublishWarning& w : warnings) plx::Trace("ConversionProcess: - " + DescribeWarning(w));
  // Compares counts, so only what came after the closing message is shown: if that message listed
  // three warnings and saving the deck then added a fourth, this one lists just the fourth. It
  // also keeps Closing from returning its empty success text.
  if (!run.outcome.completed || run.services.showResult != ShowResult::kAsk ||
      run.warningsTold >= warnings.size())
    return;
  run.Message(run.Closing("", "Your presentation has been published.", ""), plx::MessageButtons::OK,
              plx::MessageIcon::Exclamation);
}

}  // namespace

ConversionOutcome RunConversion(ConversionArguments& args, PublishForm& form,
                                const AbortCheck& abort, const ConversionServices& services,
                                int automationSecurity) {
  ConversionOutcome outcome;
  plx::Trace("Entering Conversion Process.");
  // A wrong caller value returns before the settings or the application are touched, with accepted
  // still false.
  if (args.NameTag != kConversionCallerValue) return outcome;
  outcome.accepted = true;
  plx::Trace("Valid Conversion Process Request.");

  // The run reads the settings once; what it saves goes through to the store.
  plx::SettingsSnapshot settings(*services.settings);
  // The caller's services are copied so that the snapshot can replace the store for this run
  // alone. The snapshot, the copy and the outcome are declared before the Run that uses them and
  // so outlive it.
  ConversionServices runServices = services;
  runServices.settings = &settings;
  Run run(args, form, abort, runServices, outcome);
  run.app = Engine().application;
  try {
    if (!run.app) throw std::runtime_error("no presentation program");
    run.presentation = run.app->ActivePresentation();
  } catch (const std::exception& e) {
    outcome.failure = std::string("no presentation is open (") + e.what() + ")";
    return outcome;
  }

  // The security level goes back to what it was before the engine set it,
  // on every path.
  const bool xp = run.app->MajorVersion() >= 10;
  // The level comes in as a parameter because the application's own may already be 1, set by
  // SetPPTInstance. The guard is declared before the level is changed, so an exception from there
  // on still restores it. It runs after the cleanup below, as guards end in reverse order.
  auto restore = plx::ScopeExit([&] {
    if (xp) run.app->AutomationSecurity = automationSecurity;
  });
  if (xp) run.app->AutomationSecurity = 1;

  // Whatever happens, the staging folder goes, and the folders made for it
  // when nothing went into them.
  auto cleanup = plx::ScopeExit([&] {
    // Built when the guard runs, not when it is declared, since the root and the made folders are
    // still empty at that point.
    std::vector<fs::path> staging{run.stagingRoot};
    staging.insert(staging.end(), run.madeFolders.begin(), run.madeFolders.end());
    RemoveStaging(staging);
    {
      // The entry goes only after the folders are removed, so until then
      // RemoveStagingOfRunsInProgress still knows about them.
      std::lock_guard lock(gStagingMutex);
      gStagingInProgress.erase(&run);
    }
    // Cleared only while it still names this run's folder, so a folder remembered by another run
    // is left alone.
    if (Engine().rememberedPublishFolder == run.staging) Engine().rememberedPublishFolder.clear();
  });

  try {
    SetUp(run);
    // A project without MakeZip, or a Word publish with neither of the two known outputs, falls
    // through to the full conversion.
    const bool project = args.PublishType == pxPublishProject && args.MakeZip;
    const bool word = args.PublishType == pxPublishWord;
    if (project) {
      ProjectZipRoad(run);
    } else if (word && args.WordOutput == pxWordPublishNotes) {
      WordRoad(run, true);
    } else if (word && args.WordOutput == pxWordPublishStoryBoard) {
      WordRoad(run, false);
    } else {
      // What the author chose is checked before any slide is converted.
      CheckOutputFolder(run);
      CheckPlayerCore(run);
      ReadPlayerTemplate(run);
      CheckLogo(run);
      BeginRunStaging(run);
      ConversionRoad(run);
    }
    run.form.Hide();
  } catch (const RunEnded& ended) {
    if (!ended.reason.empty()) outcome.failure = ended.reason;
    // A road may have set completed before a later step threw, so it is taken back here. An empty
    // reason marks a cancel and leaves the failure text as it was.
    outcome.completed = false;
    AbortEnding(run);
  } catch (const std::exception& e) {
    outcome.failure = std::string("unexpected error: ") + e.what();
    outcome.completed = false;
    plx::Trace("ConversionProcess: " + outcome.failure);
    AbortEnding(run);
  }
  // Reached after success, failure and cancel alike. EndSequence may add a warning, so it comes
  // before TellWarnings, and the warnings are copied into the outcome last.
  EndSequence(run);
  TellWarnings(run);
  outcome.warnings = run.state.warnings;
  return outcome;
}

void RemoveStagingOfRunsInProgress() {
  // Holds the lock while deleting, so no run can add or erase its entry meanwhile. The entries
  // stay in the map; a run's own cleanup then finds nothing left to delete.
  std::lock_guard lock(gStagingMutex);
  for (const auto& [run, staging] : gStagingInProgress) RemoveStaging(staging);
}

// Where the finished output may go: never the user's home, the presentation's
// folder, its project folder or the data folder, nor a folder above any of
// them; the title is one path component a file system takes.
plx::Result<fs::path> CheckPublishOutputFolder(plx::SettingsStore& settings,
                                               ppt::Presentation* presentation,
                                               const fs::path& addIn) {
  const std::string title = settings.GetSetting(plx::names::kApp, plx::names::section::kOptions,
                                                plx::names::key::kPublishTitle, "");
  // Only a title with visible text is refused here; a blank one is left to OutputPublishFolder,
  // whose empty answer is caught next.
  if (!plx::Trim(title).empty() && plx::SafeFileName(title).empty())
    return plx::Failure{"the title \"" + title + "\" cannot name a folder"};
  const fs::path output = OutputPublishFolder(settings, presentation);
  if (output.empty()) return plx::Failure{"no output folder could be named from the title"};
  // size() counts bytes, not characters, so a name in UTF-8 with accented letters reaches the
  // limit sooner.
  if (output.filename().string().size() > 255)
    return plx::Failure{"the title is too long to name a folder (at most 255 bytes)"};
  // Whether the output folder is inner or a folder above it.
  auto parts = [](const fs::path& p) {
    std::error_code e;
    std::vector<std::string> out;
    // Resolves links and dots as far as the path exists, then drops the root and empty parts, so
    // two spellings of one folder compare equal.
    for (const auto& part : fs::weakly_canonical(fs::absolute(p, e), e))
      if (!part.empty() && part != "/") out.push_back(part.string());
    return out;
  };
  const std::vector<std::string> out = parts(output);
  auto covers = [&](const fs::path& inner) {
    if (inner.empty()) return false;
    const std::vector<std::string> in = parts(inner);
    // The output covers a folder when its parts are the beginning of that folder's parts. /home/u
    // covers /home/u/decks and is refused, while /home/u/decks/Deck is longer than /home/u and is
    // allowed. Comparing parts instead of text keeps /srv/pub from covering /srv/public. An output
    // with no parts, such as the root, covers everything.
    return out.size() <= in.size() && std::equal(out.begin(), out.end(), in.begin());
  };
  std::vector<fs::path> kept;
  if (const char* home = std::getenv("HOME"); home && *home) kept.emplace_back(home);
  kept.push_back(addIn.empty() ? GetAddInPath() : addIn);
  if (presentation) {
    kept.push_back(GetBasePath(presentation));  // the project folder
    try {
      const std::string full = presentation->FullName();
      if (fs::path(full).has_parent_path()) kept.push_back(fs::path(full).parent_path());
    } catch (const std::exception&) {
    }
  }
  for (const fs::path& k : kept) {
    if (covers(k))
      return plx::Failure{"the output folder " + output.string() + " would replace " + k.string()};
  }
  // A file in the folder's place, or in the place of a folder above it, is
  // told now rather than once every slide is converted.
  std::error_code ec;
  const fs::path absolute = fs::absolute(output, ec);
  for (fs::path at = absolute; !at.empty(); at = at.parent_path()) {
    // The output itself is looked at without following links, so a link in its place is refused
    // even when it leads to a folder; above it, links to folders are accepted. The climb ends at
    // the first existing folder, since everything below it is still to be made.
    const fs::file_status st = at == absolute ? fs::symlink_status(at, ec) : fs::status(at, ec);
    if (fs::is_directory(st)) break;
    if (fs::exists(st))
      return plx::Failure{"the output folder " + output.string() +
                          " cannot be made: " + at.string() + " is not a folder"};
    if (at == at.parent_path()) break;
  }
  return output;
}

}  // namespace tsy
