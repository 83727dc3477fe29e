// The end of a publish: package name, the player's trust files, and the
// output proper (the finished staging folder put in place of the output
// folder, or zipped and then put in place, mailed or sent by FTP), the launch
// question (the start page served on 127.0.0.1 and opened) and the tag
// LastPublished.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <vector>

#include "engine/publish/run.h"
#include "engine/support/browser.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/text.h"
#include "platform/base/textfile.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

void Tag(Run& run, std::string_view name, std::string_view value) {
  try {
    ppt::SetTag(*run.presentation, name, value);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: tag " + std::string(name) + " not set: " + e.what());
  }
}

// ---- trust files ----------------------------------------------------------------------

std::string Folded(std::string_view line) {
  std::string s = plx::ToLowerAscii(plx::TrimWhitespace(line));
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Whether a line of the trust file names the folder: whole lines compared,
// letter case and a trailing separator aside.
bool Trusted(const std::string& text, const std::string& folder) {
  const std::string want = Folded(folder);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (Folded(line) == want) return true;
    start = end + 1;
  }
  return false;
}

// Adds the folder as the first line of the trust file in trustFolder;
// create: make the folder when missing.
void TrustIn(const fs::path& trustFolder, const std::string& folder, bool create,
             std::string_view what) {
  const fs::path file = trustFolder / "TessalyTrust.txt";
  std::error_code ec;
  std::string text;
  if (fs::exists(file, ec)) {
    plx::Trace("Flash Trust Section: Reading existing trust file " + std::string(what) + "...");
    text = plx::ReadTextFile(file).value_or("");
  }
  if (!text.empty() && Trusted(text, folder)) {
    plx::Trace("Flash Trust Section: Already trusted clean exit... " + std::string(what));
    return;
  }
  if (create) fs::create_directories(trustFolder, ec);
  if (!fs::is_directory(trustFolder, ec) || ::access(trustFolder.c_str(), W_OK) != 0) {
    plx::Trace("Flash Trust Section: Trust folder not writable - " + trustFolder.string());
    return;
  }
  const std::string updated = folder + "\r\n" + text;
  if (plx::WriteTextFile(file, updated, plx::TextEncoding::Ansi)) {
    plx::Trace("Flash Trust Section: Trust file save successful.");
  } else {
    plx::Trace("Flash Trust Section: Trust file save failed. " + std::string(what));
  }
}

// ---- putting the output in place -----------------------------------------------------

// Copies a folder tree (links as links) into a new folder to.
bool CopyTree(const fs::path& from, const fs::path& to, std::string& why) {
  std::error_code ec;
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) why = ec.message();
  return !ec;
}

// One file or link of the publication put in its place: the author's file
// of that name (when there was one) set aside until the whole publication is
// in, then removed; on a failure every step is undone.
struct PlacedFile {
  fs::path target;
  fs::path keptAside;  // empty: there was no file of that name
};

// Undoes the moves of a failed merge, last first: the publication's files go,
// the author's files come back, the folders it made are removed.
void UndoMerge(const std::vector<PlacedFile>& placed, const std::vector<fs::path>& madeFolders) {
  std::error_code ec;
  for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
    fs::remove(it->target, ec);
    if (!it->keptAside.empty()) ::rename(it->keptAside.c_str(), it->target.c_str());
  }
  for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) fs::remove(*it, ec);
}

// Moves every file of the finished publication (fresh) into out, folder by
// folder: a file of the same name is replaced, every other file and folder in
// out stays. The replaced files wait in aside until all are in; on a failure
// the old files are back and the reason is returned.
std::optional<std::string> MergeInto(const fs::path& fresh, const fs::path& out,
                                     const fs::path& aside) {
  std::vector<PlacedFile> placed;
  std::vector<fs::path> madeFolders;
  auto fail = [&](std::string why) {
    UndoMerge(placed, madeFolders);
    return std::optional<std::string>(std::move(why));
  };
  std::error_code ec;
  // A folder of the output that is a link or a file is never written through.
  auto folderAt = [&](const fs::path& folder) -> std::optional<std::string> {
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (fs::is_directory(st)) return std::nullopt;
    if (fs::exists(st)) return folder.string() + " is in the way (not a folder)";
    if (::mkdir(folder.c_str(), 0755) != 0) return folder.string() + ": " + std::strerror(errno);
    madeFolders.push_back(folder);
    return std::nullopt;
  };
  if (auto why = folderAt(out)) return fail(*why);
  std::vector<fs::path> entries;
  for (auto it = fs::recursive_directory_iterator(fresh, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    entries.push_back(it->path());
  if (ec) return fail("the publication could not be listed: " + ec.message());
  int n = 0;
  for (const fs::path& from : entries) {
    const fs::path rel = from.lexically_relative(fresh);
    const fs::path target = out / rel;
    const fs::file_status st = fs::symlink_status(from, ec);
    if (fs::is_directory(st)) {
      if (auto why = folderAt(target)) return fail(*why);
      continue;
    }
    PlacedFile p{target, {}};
    const fs::file_status old = fs::symlink_status(target, ec);
    if (fs::is_directory(old)) return fail(target.string() + " is a folder of the same name");
    if (fs::exists(old)) {
      p.keptAside = aside / std::to_string(n++);
      if (::rename(target.c_str(), p.keptAside.c_str()) != 0)
        return fail(target.string() + " could not be replaced: " + std::strerror(errno));
    }
    if (::rename(from.c_str(), target.c_str()) != 0) {
      const std::string why = std::strerror(errno);
      if (!p.keptAside.empty()) ::rename(p.keptAside.c_str(), target.c_str());
      return fail(target.string() + " could not be written: " + why);
    }
    placed.push_back(std::move(p));
  }
  return std::nullopt;
}

// The finished staging folder is put into the output folder. The publication
// is complete beside the output (staged there, else renamed there when both
// lie on one file system, else copied); a new output folder is that folder
// renamed, an existing one gets its files moved in one by one: files of the
// same name are replaced, the author's other files stay, and no folder is
// ever removed. When a move fails, the old files come back.
void MoveIntoPlace(Run& run) {
  const fs::path out = run.output;
  const fs::path parent = out.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (!fs::is_directory(parent, ec))
    run.Fail("the output folder " + parent.string() + " cannot be made");
  // Staged beside the output: the staging root is the work folder.
  const bool beside = run.staging.parent_path() == run.stagingRoot &&
                      run.stagingRoot.parent_path() == parent;
  fs::path work = beside ? run.stagingRoot : fs::path();
  if (!beside) {
    try {
      work = plx::MakeTempDir("." + out.filename().string() + ".new-", parent);
    } catch (const std::exception& e) {
      run.Fail("the output folder " + parent.string() + " is not writable (" + e.what() + ")");
    }
  }
  auto dropWork = plx::ScopeExit([&] {
    std::error_code e;
    if (!beside) fs::remove_all(work, e);
  });
  const fs::path fresh = work / "publication";
  const fs::path aside = work / "replaced";
  const std::lock_guard placing(OutputPlacementLock());
  if (!beside && ::rename(run.staging.c_str(), fresh.c_str()) != 0) {
    const int err = errno;
    std::string why = std::strerror(err);
    if (err != EXDEV || !CopyTree(run.staging, fresh, why))
      run.Fail("the presentation could not be copied to " + parent.string() + ": " + why);
  }
  // A new output folder: the publication takes its place whole.
  if (!fs::exists(fs::symlink_status(out, ec)) && ::rename(fresh.c_str(), out.c_str()) == 0) {
    run.staging.clear();
    return;
  }
  if (::mkdir(aside.c_str(), 0700) != 0)
    run.Fail("the output folder " + parent.string() + " is not writable: " + std::strerror(errno));
  if (auto why = MergeInto(fresh, out, aside))
    run.Fail("the presentation could not be moved to " + out.string() + ": " + *why);
  run.staging.clear();
}

fs::path StartPage(const Run& run) {
  const bool newWindow = run.NewWindow();
  if (newWindow) return run.output / (run.Lms() ? "index_lms.html" : "launcher.html");
  return run.output / "player.html";
}

// How long the launched server waits for the next request before it stops.
constexpr const char* kViewIdleSeconds = "1800";

// Shows the start page: a browser lets the page's player load its
// WebAssembly only from a web address, so `plexivo view` (beside the running
// program, else on PATH) serves the output folder on 127.0.0.1, opens the page
// and stops once the viewer has been idle a while. Without the program the
// page is opened as a file.
void ViewStartPage(Run& run, const fs::path& page) {
  std::error_code ec;
  const fs::path beside = plx::ProgramDir() / "plexivo";
  plx::ProcessRequest view;
  const std::string program = fs::is_regular_file(beside, ec) ? beside.string() : "plexivo";
  view.argv = {program,  "view",          run.output.string(), "--page", page.filename().string(),
               "--idle", kViewIdleSeconds};
  const plx::ProcessResult r = run.services.runner->Start(view);
  plx::Trace("ConversionProcess: view ", page.string(), plx::ToString(r.status));
  if (r.status != plx::ProcessStatus::Started)
    OpenInBrowser(0, page.string(), *run.services.runner);
}

void LaunchQuestion(Run& run) {
  if (run.services.showResult == ShowResult::kNever) {
    plx::Trace("ConversionProcess: the published presentation is not shown");
    return;
  }
  bool yes = run.services.showResult == ShowResult::kAlways ||
             run.Setting(plx::names::key::kLaunchWithoutPrompt, "0") == "1";
  if (!yes) {
    plx::MessageBoxRequest q;
    const std::string question = "Do you wish to view the published presentation?";
    const std::string folder = run.output.string();
    q.text = run.Closing(
        "Your presentation has been published successfully and copied to the folder: " + folder +
            ".\r\n\r\n" + question,
        "Your presentation has been published and copied to the folder: " + folder + ".",
        question);
    q.icon = plx::MessageIcon::Information;
    q.buttons = plx::MessageButtons::YesNo;
    q.checkBoxText = "Always launch presentation.";
    const plx::MessageBoxAnswer a = run.Ask(q);
    if (a.checked) run.SaveSetting(plx::names::key::kLaunchWithoutPrompt, "1");
    yes = a.button == plx::MessageResult::Yes;
  }
  if (!yes) return;
  Tag(run, "LaunchInNewWindow", run.NewWindow() ? "1" : "0");
  ViewStartPage(run, StartPage(run));
  run.DoEvents();
}

void WriteAutorun(Run& run) {
  std::error_code ec;
  for (const char* file : {kLauncherScript, "tsycon.ico"}) {
    fs::copy_file(run.addIn / file, run.staging / file, fs::copy_options::overwrite_existing, ec);
    if (ec) run.Fail(std::string("the CD file ") + file + " could not be copied: " + ec.message());
  }
  MakeLauncherExecutable(run.staging / kLauncherScript);
  const bool newWindow = run.NewWindow();
  Tag(run, "LaunchInNewWindow", newWindow ? "1" : "0");
  // The launcher on the disc is our small script in place of the projector.
  const std::string text = std::string("[autorun]\r\nOPEN=\"tsyplexivo OPEN ") +
                           (newWindow ? "launcher.html" : "player.html") +
                           "\"\r\nIcon = tsycon.ico\r\n";
  if (!plx::WriteTextFile(run.staging / "autorun.inf", text, plx::TextEncoding::Ansi,
                          plx::Sync::kScratch))
    run.Fail("autorun.inf could not be written");
}

// The uploader's last line on standard error, without its program's name:
// how its run ended in words.
std::string UploaderSaid(const std::string& err) {
  constexpr std::string_view kPrefix = "plexivo-uploader: ";
  std::string said;
  for (const std::string& line : plx::Split(err, "\n"))
    if (line.starts_with(kPrefix)) said = line.substr(kPrefix.size());
  return said;
}

// The hosting road: the package goes to the uploader (the program and the
// package's path and mode word as arguments of their own), and the run waits
// for its answer, letting messages run meanwhile (the author may work in the
// uploader's window). A package that was not uploaded is a warning in the
// uploader's words.
void UploadPackage(Run& run, const fs::path& package) {
  plx::ProcessRequest r;
  r.argv = {run.args.QVNUploaderPath, package.string(), "QVN"};
  if (run.services.replaceHostedItem) r.argv.emplace_back(plx::names::kUploaderReplaceSwitch);
  run.Label("lblOverall", "Uploading the package to the hosting server...");
  run.Label("lblMinor", "");
  run.DoEvents();
  plx::ProcessRunner& runner = *run.services.runner;
  std::future<plx::ProcessResult> answer =
      std::async(std::launch::async, [&runner, &r] { return runner.Run(r); });
  while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    run.DoEvents();
  const plx::ProcessResult result = answer.get();
  plx::Trace("PLX7 ConversionProcess > Uploader - " + run.args.QVNUploaderPath,
             plx::ToString(result.status), std::to_string(result.exitCode));
  namespace code = plx::names::uploader_exit;
  const std::string said = UploaderSaid(result.err);
  if (result.status == plx::ProcessStatus::Exited && result.exitCode == code::kUploaded) {
    run.outcome.upload = ConversionOutcome::Upload::kUploaded;
    run.outcome.made = "the package " + package.string() + ", uploaded to the hosting server";
    return;
  }
  std::string why;
  switch (result.status) {
    case plx::ProcessStatus::Exited:
      why =
          !said.empty() ? said : "the uploader ended with code " + std::to_string(result.exitCode);
      break;
    case plx::ProcessStatus::Signaled:
      why = "the uploader ended on signal " + std::to_string(result.signal) +
            " before it said whether the package was uploaded";
      break;
    default:
      why = "the uploader could not be started: " + result.error;
      break;
  }
  run.outcome.upload = ConversionOutcome::Upload::kNotUploaded;
  Warn(run.state, {0, "upload of " + package.filename().string(), why});
}

const char* LmsPackageFolder(pxLMSPublishType lms) {
  switch (lms) {
    case pxLMSPublishSCORM: return "SCORM";
    case pxLMSPublishSCORM2004: return "SCORM2004";
    case pxLMSPublishAICC: return "AICC";
    case pxLMSPublishQVN: return "QVN";
    default: return "";
  }
}

// The e-mail's text. Its third step names the folder's launcher: a browser
// does not play the start page opened as a file, so the launcher serves the
// folder and opens the page.
std::string MailBody(const Run& run) {
  std::string body =
      "Hello, \r\n\r\nAttached is a Flash presentation I created using a product called Tessaly "
      "Plexivo.\r\nTo view it:\r\n1)  Save the attached Zip file to your computer.\r\n2)  Extract "
      "the Zip file.  (Unzip it.)\r\n3)  Run the __LAUNCHER__ file in the extracted folder: it "
      "opens __LAUNCH_FILE__ in your web browser.  (A browser does not play __LAUNCH_FILE__ "
      "opened as a file.)\r\n\r\n\r\n** Powered by Tessaly - " +
      run.Setting("MakerAddress", "https://tessaly.example") + " **";
  body = plx::ReplaceAll(body, "__LAUNCHER__", kLauncherScript);
  return plx::ReplaceAll(body, "__LAUNCH_FILE__", run.launchFile);
}

void ZipRoad(Run& run) {
  const fs::path package = run.staging / run.packageName;
  fs::path lmsFolder;
  std::error_code ec;
  if (run.Lms()) {
    lmsFolder = run.Data() / LmsPackageFolder(run.args.LMS);
    fs::create_directories(lmsFolder, ec);
    fs::remove(lmsFolder / run.packageName, ec);
  }
  bool zipped = false;
  try {
    zipped = run.steps->outputs->ZipOutputFolder(run.state, package, run.staging);
  } catch (const std::exception& e) {
    plx::Trace("ConversionProcess: zip: " + std::string(e.what()));
  }
  if (!zipped) {
    run.Message("Zip creation failed.", plx::MessageButtons::OK, plx::MessageIcon::Critical);
    throw RunEnded{"the zip package could not be made"};
  }
  if (run.args.PublishType == pxPublishQVN) return;
  if (run.args.FTP) {
    plx::Trace("PLX7 ConversionProcess > Uploading to FTP site - " + run.staging.string());
    PublishToFTP(run, package, false);
    return;
  }
  if (run.args.SendEmail) {
    const bool sent = run.steps->outputs->SendMailWithAttachment("", run.args.PublishTitle,
                                                                 MailBody(run), package);
    fs::remove(package, ec);
    if (!sent) run.Fail("the e-mail could not be handed to a mail program");
    run.outcome.output = run.steps->outputs->Delivered();
    run.outcome.made = "an e-mail draft with the package " + run.packageName +
                       " attached: " + run.outcome.output.string();
    return;
  }
  fs::path shown = run.output;
  if (run.Lms()) {
    fs::copy_file(package, lmsFolder / run.packageName, fs::copy_options::overwrite_existing, ec);
    if (ec) run.Fail("the package could not be put in its LMS folder: " + ec.message());
    fs::remove(package, ec);
    MoveIntoPlace(run);
    shown = run.output / "data" / LmsPackageFolder(run.args.LMS);
    if (run.args.LMS == pxLMSPublishQVN) {
      const fs::path packagePath = shown / run.packageName;
      run.outcome.output = packagePath;
      if (run.args.QVNUploaderPath.empty()) {
        plx::Trace("PLX7 ConversionProcess > No uploader to start");
        return;
      }
      UploadPackage(run, packagePath);
      return;
    }
  } else {
    MoveIntoPlace(run);
  }
  if (run.OffersToShow(
          "Your presentation has been published and zipped successfully and copied "
          "to the folder: " +
              shown.string() + ". Do you wish to view the folder containing the file?",
          "Your presentation has been published and zipped and copied to the folder: " +
              shown.string() + ".",
          "Do you wish to view the folder containing the file?")) {
    OpenInBrowser(0, shown.string(), *run.services.runner);
  }
  run.DoEvents();
}

}  // namespace

std::mutex& OutputPlacementLock() {
  static std::mutex placing;
  return placing;
}

std::string PackageName(const ConversionArguments& args, const ppt::Presentation* p) {
  const bool portal = args.LMS == pxLMSPublishQVN;
  if (!plx::IsInvalidFileName(args.PublishTitle) && !plx::SafeFileName(args.PublishTitle).empty()) {
    return portal ? args.PublishTitle + ".tsy5" : plx::ToLowerAscii(args.PublishTitle) + ".zip";
  }
  std::string name;
  try {
    if (p) name = fs::path(p->Name()).stem().string();
  } catch (const std::exception&) {
  }
  name = plx::SafeFileName(name);
  if (name.empty()) name = "presentation";
  return plx::ToLowerAscii(name) + (portal ? ".tsy4" : ".zip");
}

void WriteTrustFiles(Run& run) {
  const std::string folder = run.output.string();
  // The trust file holds one path a line: a line break would trust a second one.
  if (plx::HasControlCharacters(folder)) {
    Warn(run.state, {0, folder, "a folder whose name holds a control character is not trusted"});
    return;
  }
  // The system-wide folder only when it is there and writable.
  TrustIn("/etc/adobe/FlashPlayerTrust", folder, false, "(system)");
  if (const char* home = std::getenv("HOME"); home && *home == '/') {
    TrustIn(fs::path(home) / ".macromedia" / "Flash_Player" / "#Security" / "FlashPlayerTrust",
            folder, true, "in user profile");
  }
}

namespace {
bool WebLike(pxPublishType type) {
  return type == pxPublishWeb || type == pxPublishLMS || type == pxPublishCD;
}
}  // namespace

bool PlacesOutputFolder(const ConversionArguments& args) {
  const pxPublishType type = args.PublishType;
  const bool webLike = WebLike(type);
  if (args.FTP) return false;
  if (webLike && !args.MakeZip) return true;
  return !args.SendEmail && type != pxPublishQVN;
}

bool MergesIntoOutputFolder(const ConversionArguments& args) {
  return WebLike(args.PublishType) && !args.MakeZip && !args.FTP;
}

void FinishOutput(Run& run) {
  const pxPublishType type = run.args.PublishType;
  const bool webLike = WebLike(type);
  if (webLike && !run.args.MakeZip) {
    if (run.args.MakeAutorun) WriteAutorun(run);
    if (run.args.FTP) {
      plx::Trace("PLX7 ConversionProcess > Uploading to FTP site - " + run.staging.string());
      PublishToFTP(run, run.staging, true);
    } else {
      MoveIntoPlace(run);
      run.outcome.completed = true;
      LaunchQuestion(run);
      return;
    }
    run.outcome.completed = true;
    return;
  }
  plx::Trace("PLX7 ConversionProcess > Publish Type - " + std::to_string(type) + ", Make Zip - " +
             (run.args.MakeZip ? "Yes" : "No"));
  if (type == pxPublishProject || type == pxPublishQVN || webLike) ZipRoad(run);
  run.outcome.completed = true;
}

void SetLastPublished(Run& run) {
  const fs::path page = StartPage(run);
  Tag(run, plx::names::tag::kLastPublished, page.string());
  run.outcome.launchPage = page;
  run.outcome.startPage = run.output / run.launchFile;
}

}  // namespace tsy
