#include "audio/editor/caller/caller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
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

bool IsProgram(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// Waits up to timeout for fd to become readable; true when it did.
bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  int n = 0;
  do n = ::poll(&p, 1, timeoutMs);
  while (n < 0 && errno == EINTR);
  return n > 0;
}

std::string WaitStatusText(int status) {
  if (WIFEXITED(status)) return "ended with code " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
  return "ended";
}

}  // namespace

void BlockingWait::UntilReadable(int fd) { Readable(fd, -1); }

std::optional<fs::path> FindEditorProgram(const fs::path& folder) {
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
    if (waiting_ || pid_ > 0) return Fail(kEditorBusy, "the narration editor is already open");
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
  if (waiting_ || pid_ > 0) return Fail(kEditorBusy, "the narration editor is already open");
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
  const plx::Result<pid_t> pid =
      plx::SpawnChild(program, {program.string(), std::string(projectFile)}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  if (!pid) return Fail(kEditorUnavailable, "the narration editor " + pid.Reason());
  pid_ = *pid;
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) {
    const std::string why = std::strerror(errno);
    EndEditor();
    return Fail(kEditorUnavailable, "the narration editor cannot be watched: " + why);
  }
  plx::Trace("CallerClass: started " + program.string() + " (" + std::to_string(pid_) + ")");
  return plx::S_OK;
}

plx::HRESULT CallerClass::Finish() {
  if (pid_ <= 0) return Fail(kEditorUnavailable, "no narration editor was started");
  if (waiting_) return Fail(kEditorBusy, "the narration editor is already open");
  waiting_ = true;
  BlockingWait blocking;
  EditorWait& wait = wait_ ? *wait_ : blocking;
  // A wait that returns early (its loop was left for another reason) waits again.
  while (pid_ > 0 && !Readable(pidfd_, 0)) wait.UntilReadable(pidfd_);
  waiting_ = false;
  if (pid_ <= 0) return Fail(kEditorUnavailable, "the narration editor was ended");
  const int status = Reap();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Fail(kEditorUnavailable, "the narration editor " + WaitStatusText(status));
  events_.Raise([](CallerEvents& l) { l.IsClosed(); });
  return plx::S_OK;
}

int CallerClass::Reap() {
  int status = 0;
  pid_t got = 0;
  do got = ::waitpid(pid_, &status, 0);
  while (got < 0 && errno == EINTR);
  if (got <= 0) status = W_EXITCODE(255, 0);
  pid_ = 0;
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  return status;
}

void CallerClass::EndEditor() {
  if (pid_ <= 0) return;
  plx::Trace("CallerClass: ending the narration editor (" + std::to_string(pid_) + ")");
  ::kill(pid_, SIGTERM);
  const bool ended = pidfd_ >= 0 && Readable(pidfd_, static_cast<int>(grace_.count()));
  if (!ended) ::kill(pid_, SIGKILL);
  Reap();
}

}  // namespace audioeditor
