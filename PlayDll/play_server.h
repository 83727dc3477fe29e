// The server side of PlayDllClass: validates, keeps the play state, forwards
// each command to the engine in use and reports through MsgBoxOb. One object
// per server process; every member runs on the loop's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PlayDll/engine.h"
#include "PlayDll/file_policy.h"
#include "PlayDll/play_state.h"
#include "audio/store/block_store.h"

namespace playdll {

class StreamEngine;
class WaveOutEngine;

class PlayDllServer {
 public:
  // peerIsCaller: whether the one peer of the channel is the process that
  // started the server (SetConfig's check).
  PlayDllServer(EventLoop& loop, SinkFactory& sinks, RaiseEvent raise,
                std::function<bool()> peerIsCaller);
  ~PlayDllServer();
  PlayDllServer(const PlayDllServer&) = delete;
  PlayDllServer& operator=(const PlayDllServer&) = delete;

  // ---- _PlayDllClass, in the order of its slots ------------------------------
  void DxObj(std::int32_t& MFrmHwnd);
  std::int32_t PlayCurrentPosition();
  void PlayAgain();
  void PlayAgainRev();
  std::int32_t PlayRunningDx7State() const { return state_.PlayState; }
  void PlayUTurn();
  void PlayAtPos(std::int32_t Pos);
  void PlayAtPosRev(std::int32_t Pos);
  void ReleaseFiles();
  bool SetConfig(std::int32_t NewConfig);
  void StopPlay();
  void PlayContinue();
  void UpdatePlayPosition();
  void PlayPause();
  // Throws (a failed call) when an array cannot be read.
  void WriteWaveMemo(std::int32_t FmtBits, std::int32_t FmtChannal, std::int32_t FmtFriq,
                     std::int32_t WaveNos, const std::vector<std::int32_t>& BlkInLstL,
                     const std::vector<std::int32_t>& BlkInLstR);
  void MemorySizeToUse(std::int32_t bytes);
  void LoopPlayON(bool on) { state_.LoopPlayON = on; }
  void PlayTempoFor(float value);
  void PlayTempoRev(float value);
  void AppTmpDir(const std::string& folder);
  // ---- Added ----------------------------------------------------------------------
  void AllowTrackFolder(const std::string& folder);

  // The client let go: the driver off, every file let go.
  void Shutdown();
  // Before each call: positions and notifications brought up to date.
  void Refresh();

  const ServerPlayState& State() const { return state_; }
  audio::BlockStore& Store() { return *store_; }
  PlayEngine* Engine() { return engine_.get(); }

 private:
  void Status(const std::string& text) const { raise_(kStatus, text); }
  void Message(const std::string& text, const std::string& title) const { raise_(text, title); }
  bool DriverOff() const;
  void StartOver(std::int32_t direction, const char* failedStatus);

  EventLoop& loop_;
  SinkFactory& sinks_;
  RaiseEvent raise_;
  std::function<bool()> peer_is_caller_;
  std::unique_ptr<audio::BlockStore> store_;
  ServerPlayState state_;
  FilePolicy files_;
  std::int32_t engine_number_ = 0;
  std::unique_ptr<PlayEngine> engine_;
};

}  // namespace playdll
