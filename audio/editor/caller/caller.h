// CallerClass ("TessalyAudio.CallerClass"): how the author's desktop starts
// the narration editor for one presentation and learns that it closed.
//
// StartWithCommandLine runs the program plexivo-audio-editor with the path of
// the narration project file as its only argument (an argument vector, never
// a shell) and returns when the program has ended: after a run that ended
// normally (exit code 0: the author closed the editor window) it raises
// IsClosed first and answers S_OK; a program that could not be started,
// ended with another code or by a signal raises nothing and answers a
// failure, LastError saying why. While the editor runs, the caller waits
// through its EditorWait: the default blocks the thread; the desktop keeps its
// window's event loop running (its input to the deck disabled).
//
// Releasing the object (its destructor) ends an editor it started that still
// runs: SIGTERM, then SIGKILL when it has not ended within a few seconds;
// the process is reaped either way.
//
//   auto caller = std::make_shared<audioeditor::CallerClass>();
//   caller->Events().Advise(listener);          // IsClosed
//   std::string project = "/home/ann/Deck/narration.ini";
//   if (plx::FAILED(caller->StartWithCommandLine(project))) tell(caller->LastError());
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/com/events.h"
#include "platform/com/hresult.h"
#include "platform/process/spawn.h"

namespace audioeditor {

inline constexpr std::string_view kCallerProgId = "TessalyAudio.CallerClass";
// The editor program's file name, beside the desktop's program (build tree
// and installed alike) or on the PATH.
inline constexpr std::string_view kEditorProgram = "plexivo-audio-editor";

// The editor ended other than by the author closing it (or never started).
inline constexpr plx::HRESULT kEditorUnavailable = plx::MakeHResult(0x800706BA);
// A run of this object is still going on.
inline constexpr plx::HRESULT kEditorBusy = plx::MakeHResult(0x8001010A);

// __CallerClass: the event interface.
class CallerEvents {
 public:
  virtual ~CallerEvents() = default;
  virtual void IsClosed() = 0;
};

// How the caller waits for the editor to end. UntilReadable returns once fd
// is readable (the editor process ended); it may run other work meanwhile.
class EditorWait {
 public:
  virtual ~EditorWait() = default;
  virtual void UntilReadable(int fd) = 0;
};

// Blocks the calling thread in poll().
class BlockingWait final : public EditorWait {
 public:
  void UntilReadable(int fd) override;
};

// The editor program: kEditorProgram in folder when it is an executable file
// there, else the first executable of that name on the PATH; nullopt when
// there is none.
std::optional<std::filesystem::path> FindEditorProgram(const std::filesystem::path& folder);
// The same for the running program's folder.
std::optional<std::filesystem::path> FindEditorProgram();

class CallerClass : public plx::ComObject {
 public:
  CallerClass() = default;
  ~CallerClass() override;
  CallerClass(const CallerClass&) = delete;
  CallerClass& operator=(const CallerClass&) = delete;

  // ---- _CallerClass ----------------------------------------------------------
  // Runs the editor once on CmdLine, the project file's path (blanks around
  // it dropped; kept otherwise, the editor removes enclosing quotes itself).
  // An empty path starts nothing and raises IsClosed at once.
  plx::HRESULT StartWithCommandLine(std::string& CmdLine);

  // ---- __CallerClass -----------------------------------------------------------
  plx::EventSource<CallerEvents>& Events() { return events_; }

  // ---- Added ---------------------------------------------------------------------
  // The editor program; empty (the default): FindEditorProgram().
  void SetProgram(std::filesystem::path program) { program_ = std::move(program); }
  // The wait used while the editor runs (not owned; nullptr: BlockingWait).
  void SetWait(EditorWait* wait) { wait_ = wait; }
  // How long a released editor has to end after SIGTERM before SIGKILL.
  void SetEndGrace(std::chrono::milliseconds grace) { grace_ = grace; }
  // Why the last call failed.
  const std::string& LastError() const { return lastError_; }
  // The running editor's process id; 0 when none runs.
  pid_t RunningPid() const { return editor_.Pid(); }

  // Starts the editor without waiting (StartWithCommandLine is Start, the
  // wait, then Finish). S_OK when it runs.
  plx::HRESULT Start(std::string_view projectFile);
  // Waits for the started editor to end and raises IsClosed when it ended
  // normally.
  plx::HRESULT Finish();

 private:
  plx::HRESULT Fail(plx::HRESULT hr, std::string why);
  // Ends a running editor and reaps it.
  void EndEditor();

  plx::EventSource<CallerEvents> events_;
  std::filesystem::path program_;
  EditorWait* wait_ = nullptr;
  std::chrono::milliseconds grace_{std::chrono::seconds(5)};
  std::string lastError_;
  plx::WatchedChild editor_;
  bool waiting_ = false;
};

}  // namespace audioeditor
