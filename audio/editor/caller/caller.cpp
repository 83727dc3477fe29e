/*
 * Runs the narration editor as a child process and turns its end into an event or an error. Start
 * finds the program and spawns it, Finish waits on the child's process descriptor, reaps it and
 * judges its exit status, and StartWithCommandLine joins the two. The member editor_ holds the
 * child until it is reaped, and waiting_ marks a wait in progress; together they refuse a second
 * run on the same object. Finish needs an earlier successful Start.
 */
#include "audio/editor/caller/caller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/process/spawn.h"

namespace audioeditor {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCallerClassId = "{B7A2C1E4-4D2F-4F0A-9C36-2E5B7D10A481}";

plx::ClassRegistrar registrar{kCallerProgId, kCallerClassId,
                              [] { return std::make_shared<CallerClass>(); }};

// The regular-file test is needed because access() with X_OK also succeeds on folders that can be
// searched.
bool IsProgram(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// Waits up to timeout for fd to become readable; true when it did.
bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int n = 0;
  // A signal handler can interrupt poll, which then starts over with the full timeout.
  do n = ::poll(&p, 1, timeoutMs);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

// Takes the raw wait status: on Linux 768 (3 times 256) gives "ended with code 3", and 9 gives
// "was ended by signal 9".
std::string WaitStatusText(int status) {
  if (WIFEXITED(status)) return "ended with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

void BlockingWait::UntilReadable(int fd) { Readable(fd, -1); }

std::optional<fs::path> FindEditorProgram(const fs::path& folder) {
  // An empty folder is skipped, since joining it would give a bare file name that is looked up in
  // the working folder.
  if (!folder.empty() && IsProgram(folder / kEditorProgram)) return folder / kEditorProgram;
  return plx::FindProgramOnPath(kEditorProgram);
}

std::optional<fs::path> FindEditorProgram() { return FindEditorProgram(plx::ProgramDir()); }

CallerClass::~CallerClass() { EndEditor(); }

plx::HRESULT CallerClass::Fail(plx::HRESULT hr, std::string why) {
  lastError_ = std::move(why);
  plx::Trace("CallerClass: " + lastError_);
  return hr;
}

plx::HRESULT CallerClass::StartWithCommandLine(std::string& CmdLine) {
  plx::Trace("StartWithCommandLine: Entry");
  const std::string project(plx::Trim(CmdLine));
  plx::HRESULT hr = plx::S_OK;
  if (project.empty()) {
    // Nothing to edit: the run is over at once.
    if (waiting_ || editor_.Pid() > 0) return Fail(kEditorBusy, "the narration editor is already open");
    lastError_.clear();
    events_.Raise([](CallerEvents& l) { l.IsClosed(); });
  } else {
    hr = Start(project);
    if (plx::SUCCEEDED(hr)) hr = Finish();
  }
  plx::Trace("StartWithCommandLine: Exit");
  return hr;
}

plx::HRESULT CallerClass::Start(std::string_view projectFile) {
  // A child not yet reaped blocks a new start, because the assignment to editor_ below would
  // replace it.
  if (waiting_ || editor_.Pid() > 0) return Fail(kEditorBusy, "the narration editor is already open");
  lastError_.clear();
  fs::path program = program_;
  if (program.empty()) {
    const std::optional<fs::path> found = FindEditorProgram();
    if (!found)
      return Fail(kEditorUnavailable, "the narration editor (" + std::string(kEditorProgram) +
                                          ") is not installed: it is neither in " +
                                          plx::ProgramDir().string() + " nor on the PATH");
    program = *found;
  } else if (!IsProgram(program)) {
    return Fail(kEditorUnavailable,
                "the narration editor " + program.string() + " is missing or cannot be run");
  }

  // No input; our output streams for its diagnostics; no other descriptor of ours.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  plx::Result<plx::WatchedChild> editor =
      plx::WatchedChild::Start(program, {program.string(), std::string(projectFile)}, &actions);
  // Freed before the result is checked, so a failed start releases the actions too.
  posix_spawn_file_actions_destroy(&actions);
  if (!editor) return Fail(kEditorUnavailable, "the narration editor " + editor.Reason());
  editor_ = std::move(*editor);
  plx::Trace("CallerClass: started " + program.string() + " (" + std::to_string(editor_.Pid()) +
             ")");
  return plx::S_OK;
}

plx::HRESULT CallerClass::Finish() {
  if (editor_.Pid() <= 0) return Fail(kEditorUnavailable, "no narration editor was started");
  if (waiting_) return Fail(kEditorBusy, "the narration editor is already open");
  // A custom wait may run other code, which can call back into this object; the flag makes such a
  // call return kEditorBusy.
  waiting_ = true;
  BlockingWait blocking;
  EditorWait& wait = wait_ ? *wait_ : blocking;
  // A wait that returns early (its loop was left for another reason) waits again.
  while (editor_.Pid() > 0 && !editor_.WaitEnd(std::chrono::milliseconds(0)))
    wait.UntilReadable(editor_.PidFd());
  waiting_ = false;
  if (editor_.Pid() <= 0) return Fail(kEditorUnavailable, "the narration editor was ended");
  // It has ended: reaped without a signal.
  const std::optional<plx::WatchedChild::Ended> ended = editor_.End(0, std::chrono::milliseconds(-1));
  // Without a status the run counts as exit code 255 and so as a failure.
  const int status = ended ? ended->status : W_EXITCODE(255, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fail(kEditorUnavailable, "the narration editor " + WaitStatusText(status));
  // Raised after the child is reaped and waiting_ is cleared, so a listener finds the editor
  // process gone.
  events_.Raise([](CallerEvents& l) { l.IsClosed(); });
  return plx::S_OK;
}

void CallerClass::EndEditor() {
  // After a finished run no process is left to signal, and the destructor's call ends here.
  if (editor_.Pid() <= 0) return;
  plx::Trace("CallerClass: ending the narration editor (" + std::to_string(editor_.Pid()) + ")");
  editor_.End(SIGTERM, grace_);
}

}  // namespace audioeditor
