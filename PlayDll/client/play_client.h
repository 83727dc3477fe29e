// The editor's playback client: PlayDllClass, the narration editor's handle
// on its playback server.
//
// Creating the client starts tessaly-audio-playd as a child process whose
// only channel is a socket pair; releasing the client ends the server (and
// the server ends by itself when its client dies). Every member of
// _PlayDllClass is a synchronous call, in the order of the class's slots,
// and answers an HRESULT: S_OK when the call was served (what it did is then
// in its results and in the events it raised), a failure code when it was
// not (LastError says why): kServerUnavailable once the server is gone,
// E_FAIL when the member failed inside the server.
//
// Events (MsgBoxOb) are delivered to the listener on the caller's thread:
// those raised during a call right after the call returns, those raised
// while nothing was called (the end of a play) by DispatchEvents, which the
// editor runs when EventFd() becomes readable. A listener may call the
// client. Status reports (Msg "S2") are delivered too: the editor shows only
// the others. One thread uses a client (the editor's user-interface thread).
//
//   auto client = playdll::PlayDllClass::Create();        // starts the server
//   client->Advise(&editor);                               // MsgBoxOb
//   client->MemorySizeToUse(budget);
//   bool ok = false; client->SetConfig(0, ok);             // no sound buffer before
//   client->AppTmpDir(workFolder);                         // block files live here
//   client->AllowTrackFolder(narrationFolder);            // originals may live here
//   std::int32_t engine = 1; client->DxObj(engine);        // 1 stream, 2 wave-out, 0 off
//   client->WriteWaveMemo(16, 2, 44100, n, left, right);   // block list arrays
//   client->PlayAgain();
//   std::int32_t pos = 0; client->PlayCurrentPosition(pos);
//   client.reset();                                        // ends the server
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PlayDll/protocol.h"
#include "platform/base/result.h"
#include "platform/com/hresult.h"
#include "platform/process/spawn.h"

namespace playdll {

using plx::HRESULT;

// The server is gone (ended, died or never answered).
inline constexpr HRESULT kServerUnavailable = plx::MakeHResult(0x800706BA);

// The Msg of a status report (its text is in Ttl): the editor does not show it.
inline constexpr std::string_view kStatusReport = "S2";

class PlayDllEvents {
 public:
  virtual ~PlayDllEvents() = default;
  virtual void MsgBoxOb(const std::string& Msg, const std::string& Ttl) = 0;
};

struct PlayClientOptions {
  // The server program; empty: tessaly-audio-playd beside the running program.
  std::filesystem::path program;
  // The sink ("alsa", "alsa:DEVICE", "virtual:FILE", "virtual-realtime:FILE");
  // empty: the server reads TESSALY_PLAYD_SINK, else plays to ALSA's default.
  std::string sink;
  // "stream,waveout", "stream" or "waveout"; empty: TESSALY_PLAYD_ENGINES, else both.
  std::string engines;
};

class PlayDllClass {
 public:
  // Starts the server; a failure says why it could not be started.
  static plx::Result<std::unique_ptr<PlayDllClass>> Create(const PlayClientOptions& options = {});
  // Ends the server and waits for it (Release).
  ~PlayDllClass();
  PlayDllClass(const PlayDllClass&) = delete;
  PlayDllClass& operator=(const PlayDllClass&) = delete;

  // The listener of MsgBoxOb (not owned; nullptr: none).
  void Advise(PlayDllEvents* listener) { listener_ = listener; }

  // ---- _PlayDllClass, in the order of its slots ------------------------------
  // In: a window (any positive number) or 0; out: the engine number.
  HRESULT DxObj(std::int32_t& MFrmHwnd);
  HRESULT PlayCurrentPosition(std::int32_t& value);
  HRESULT PlayAgain();
  HRESULT PlayAgainRev();
  HRESULT PlayRunningDx7State(std::int32_t& value);
  HRESULT PlayUTurn();
  HRESULT PlayAtPos(std::int32_t Pos);
  HRESULT PlayAtPosRev(std::int32_t Pos);
  HRESULT ReleaseFiles();
  HRESULT SetConfig(std::int32_t NewConfig, bool& accepted);
  HRESULT StopPlay();
  HRESULT PlayContinue();
  HRESULT UpdatePlayPosition();
  HRESULT PlayPause();
  HRESULT WriteWaveMemo(std::int32_t FmtBits, std::int32_t FmtChannal, std::int32_t FmtFriq,
                        std::int32_t WaveNos, const std::vector<std::int32_t>& BlkInLstL,
                        const std::vector<std::int32_t>& BlkInLstR);
  HRESULT MemorySizeToUse(std::int32_t bytes);
  HRESULT LoopPlayON(bool on);
  HRESULT PlayTempoFor(float tempo);
  HRESULT PlayTempoRev(float tempo);
  HRESULT AppTmpDir(const std::string& folder);
  // ---- Added ----------------------------------------------------------------------
  // A folder whose audio files (at any depth) the server may read as
  // originals: the project's narration folder, the folder of an inserted
  // file. Block files are read only directly in AppTmpDir.
  HRESULT AllowTrackFolder(const std::string& folder);

  // ---- Events -----------------------------------------------------------------------
  // Readable when events (or the server's end) wait.
  int EventFd() const { return fd_; }
  // Delivers the events that have arrived, without waiting.
  void DispatchEvents();
  // Waits until at least one event arrived and delivers it with those
  // queued; false when the server is gone.
  bool WaitForEvent();

  // Why the last call failed.
  const std::string& LastError() const { return last_error_; }
  bool Connected() const { return fd_ >= 0; }
  pid_t ServerPid() const { return server_.Pid(); }

  // Tests: moves the virtual sink's clock on by ms and returns when the
  // server has done everything due meanwhile (refused for other sinks).
  HRESULT AdvanceClock(std::int32_t ms);

  // Ends the server now: the channel is closed, the server lets go of every
  // file and ends; waited for (ended by force after 5 s). The server's
  // resource use, when it could be read.
  std::optional<rusage> Release();

 private:
  PlayDllClass(int fd, plx::WatchedChild server) : fd_(fd), server_(std::move(server)) {}
  // Sends a call and waits for its reply; the reply's results in `results`.
  HRESULT Call(FrameWriter& call, std::string* results = nullptr);
  // Reads at least one frame (blocking) or what has arrived (not); replies go
  // to reply_, events to the queue. False when the server is gone.
  bool Receive(bool block);
  void Deliver();
  HRESULT Gone(const std::string& why);

  int fd_;
  plx::WatchedChild server_;
  PlayDllEvents* listener_ = nullptr;
  FrameBuffer frames_;
  std::deque<std::pair<std::string, std::string>> events_;
  std::optional<std::string> reply_;
  int depth_ = 0;
  bool delivering_ = false;
  std::string last_error_;
};

}  // namespace playdll
