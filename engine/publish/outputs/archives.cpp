/*
 * Makes zip archives by running the external program tsy-compress. Both zip functions follow one
 * path: the compressor writes to a scratch archive, and only after it succeeds does MoveFileOver
 * put the result at the target. A failed run therefore leaves an earlier archive untouched. The
 * program's location comes from CompressorPath, which a ScopedCompressor can override for the
 * whole process while it lives.
 */
#include "engine/publish/outputs/archives.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/publish/outputs/runtime_files.h"
#include "platform/base/paths.h"
#include "platform/base/scope.h"
#include "platform/base/trace.h"

namespace tsy {

namespace fs = std::filesystem;

namespace {

// Empty means no override. As a static inside a function, the path is built on first use and does
// not depend on the initialisation order of other files.
fs::path& CompressorOverride() {
  static fs::path path;
  return path;
}

// The compressor gets a whole run; an archive of a large publication takes a while.
constexpr std::chrono::minutes kCompressorTimeLimit{60};

// A bar already at its maximum stays there, so a caller that has used up its steps cannot push it
// past the end.
void StepBelowMax(plx::ProgressSink& progress, std::string_view bar) {
  if (progress.Value(bar) < progress.Max(bar)) progress.Step(bar);
}

// An archive name in a fresh scratch folder of the run.
struct ScratchArchive {
  // The order of the members matters: path is built from dir. Only a name is formed here, so the
  // compressor starts a new archive instead of adding to an old one.
  plx::TempDir dir{"zip"};
  fs::path path = dir.path() / "archive.zip";
};

}  // namespace

// An override wins, then a program beside our own, and last the bare name, which is left to the
// process runner to find. The error code keeps an unreadable folder from throwing; it simply
// counts as not found.
fs::path CompressorPath() {
  if (!CompressorOverride().empty()) return CompressorOverride();
  std::error_code ec;
  const fs::path beside = plx::ProgramDir() / "tsy-compress";
  if (fs::is_regular_file(beside, ec)) return beside;
  return "tsy-compress";
}

// The old path is saved before the new one is set, so scopes nest: with A set and then B inside
// it, leaving B brings back A, and leaving A brings back what was there before.
ScopedCompressor::ScopedCompressor(fs::path path) : previous_(CompressorOverride()) {
  CompressorOverride() = std::move(path);
}
ScopedCompressor::~ScopedCompressor() { CompressorOverride() = previous_; }

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// The working directory counts, because callers pass names relative to it. Failures are traced
// here, so callers need only test Succeeded().
plx::ProcessResult RunCompressor(const std::vector<std::string>& args,
                                 const fs::path& working_dir) {
  plx::ProcessRequest request;
  request.argv.push_back(CompressorPath().string());
  request.argv.insert(request.argv.end(), args.begin(), args.end());
  request.workingDir = working_dir;
  request.timeLimit = kCompressorTimeLimit;
  plx::ProcessResult result = plx::DefaultProcessRunner().Run(request);
  if (!result.Succeeded())
    plx::Trace("tsy-compress", plx::ToString(result.status), result.exitCode, result.err,
               result.error);
  return result;
}

// A rename replaces the target in one step but cannot cross file systems (EXDEV). In that case the
// file is first copied beside the target and renamed there, so a half-written archive never stands
// under the final name.
plx::Status MoveFileOver(const fs::path& from, const fs::path& target) {
  if (std::rename(from.c_str(), target.c_str()) == 0) return {};
  if (errno != EXDEV) {
    return plx::Failure{"cannot put " + target.string() +
                        " in place: " + std::generic_category().message(errno)};
  }
  fs::path beside;
  try {
    beside = plx::MakeTempFile(".tsy-", ".part", target.parent_path());
  } catch (const std::exception& e) {
    return plx::Failure{"cannot write beside " + target.string() + ": " + e.what()};
  }
  // Removes the partial copy on each early return below; it is dismissed once the rename has used
  // up that name.
  auto remove_beside = plx::ScopeExit([&] {
    std::error_code ignored;
    fs::remove(beside, ignored);
  });
  std::error_code ec;
  fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec);
  if (ec) return plx::Failure{"cannot copy to " + beside.string() + ": " + ec.message()};
  if (std::rename(beside.c_str(), target.c_str()) != 0)
    return plx::Failure{"cannot put " + target.string() +
                        " in place: " + std::generic_category().message(errno)};
  remove_beside.Dismiss();
  // The target is already in place, so a source that cannot be removed does not turn the result
  // into a failure.
  fs::remove(from, ec);
  return {};
}

bool ZipOutputFolder(const fs::path& zip_path, const fs::path& folder,
                     plx::ProgressSink& progress) {
  StepBelowMax(progress, "prgOverAll");
  progress.SetMax("prgMinor", 4);
  progress.SetValue("prgMinor", 0);
  progress.SetText("lblMinor", "Preparing for zip...");
  StepBelowMax(progress, "prgMinor");

  bool done = false;
  try {
    ScratchArchive scratch;
    // The runtime goes in once: the files the page loads, not the
    // compressed twins only our loopback servers send.
    std::vector<std::string> args = {"-r", scratch.path.string(), ".", "-x",
                                     std::string(kRuntimeTwins)};
    // A file at the archive's own path inside the folder is the archive this
    // run replaces: it is not zipped into its successor. Wildcards in its
    // name match themselves.
    std::error_code ec;
    // With folder /out/site, the zip /out/site/course.zip gives "course.zip" and is excluded;
    // /out/course.zip gives "../course.zip", lies outside and needs no exclusion. Both paths are
    // made canonical first, so links and ".." do not hide a match.
    const fs::path inside =
        fs::weakly_canonical(zip_path, ec).lexically_relative(fs::weakly_canonical(folder, ec));
    if (!inside.empty() && *inside.begin() != "..") {
      std::string pattern = inside.generic_string();
      // A "*" in the name becomes "?", which matches exactly one character: "a*b.zip" is excluded
      // as "a?b.zip", not as everything from a to b.
      for (char& c : pattern)
        if (c == '*') c = '?';
      args.push_back(pattern);
    }
    const plx::ProcessResult run = RunCompressor(args, folder);
    if (run.Succeeded()) {
      const plx::Status moved = MoveFileOver(scratch.path, zip_path);
      if (!moved) plx::Trace("ZipOutputFolder:", moved.Reason());
      done = moved.Ok();
    }
  } catch (const std::exception& e) {
    plx::Trace("ZipOutputFolder:", e.what());
  }

  // Reached after success, failure and a caught exception alike, so the label is cleared in each
  // case.
  StepBelowMax(progress, "prgMinor");
  progress.SetText("lblMinor", "");
  return done;
}

// False means a refused name, a declined overwrite or a failed run; the caller cannot tell them
// apart.
bool ZipFile(const fs::path& zip_path, const fs::path& file_path, plx::Prompter& prompter) {
  if (HasWildcard(file_path.filename().string())) {
    plx::Trace("ZipFile error: a name with a wildcard cannot be zipped alone -",
               file_path.string());
    return false;
  }
  std::error_code ec;
  // symlink_status does not follow links, so even a link to a missing file prompts the question.
  if (fs::exists(fs::symlink_status(zip_path, ec))) {
    plx::MessageBoxRequest ask;
    ask.text = "The file " + zip_path.stem().string() + ".zip already exists in the folder " +
               (zip_path.parent_path() / "").string() + ". Do you wish to overwrite this file?";
    ask.buttons = plx::MessageButtons::YesNo;
    ask.icon = plx::MessageIcon::Question;
    if (prompter.MessageBox(ask).button != plx::MessageResult::Yes) return false;
  }
  try {
    ScratchArchive scratch;
    // Running in the file's own folder with its bare name keeps the folder path out of the
    // archive.
    const plx::ProcessResult run = RunCompressor(
        {scratch.path.string(), file_path.filename().string()}, file_path.parent_path());
    if (!run.Succeeded()) return false;
    const plx::Status moved = MoveFileOver(scratch.path, zip_path);
    if (!moved) plx::Trace("ZipFile error:", moved.Reason());
    return moved.Ok();
  } catch (const std::exception& e) {
    plx::Trace("ZipFile error:", e.what());
    return false;
  }
}

}  // namespace tsy
