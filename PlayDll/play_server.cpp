#include "PlayDll/play_server.h"

#include <exception>

#include "PlayDll/fill.h"
#include "PlayDll/stream_engine.h"
#include "PlayDll/wave_out_engine.h"
#include "audio/store/block_list_array.h"
#include "platform/base/trace.h"

namespace playdll {

namespace {

// The formats a wave may be played in: 8 or 16 bits, 1 or 2 channels, and a
// rate a sound device can be asked for (a rate of 0 would divide by zero,
// one beyond this would overflow the buffer's size).
constexpr std::int32_t kMaxRate = 1'000'000;

// What the store has to tell goes to the client as MsgBoxOb messages.
audio::StoreOptions ServerStoreOptions(const RaiseEvent& raise) {
  audio::StoreOptions options;
  options.mode = audio::StoreMode::Server;
  options.notify = [raise](const audio::StoreNotice& notice) { raise(notice.text, notice.caption); };
  options.title = "Playback Server";
  return options;
}

}  // namespace

PlayDllServer::PlayDllServer(EventLoop& loop, SinkFactory& sinks, RaiseEvent raise,
                             std::function<bool()> peerIsCaller)
    : loop_(loop),
      sinks_(sinks),
      raise_(std::move(raise)),
      peer_is_caller_(std::move(peerIsCaller)),
      store_(std::make_unique<audio::BlockStore>(ServerStoreOptions(raise_))),
      state_(*store_) {}

PlayDllServer::~PlayDllServer() {
  try {
    Shutdown();
  } catch (...) {
    plx::TraceCaught("~PlayDllServer");
  }
}

void PlayDllServer::Shutdown() {
  std::int32_t off = 0;
  DxObj(off);
  ReleaseFiles();
  engine_.reset();
}

bool PlayDllServer::DriverOff() const {
  if (engine_number_ != 0 && engine_) return false;
  Status("Driver is Off");
  return true;
}

void PlayDllServer::Refresh() {
  if (engine_) engine_->Refresh();
}

void PlayDllServer::DxObj(std::int32_t& MFrmHwnd) {
  try {
    engine_.reset();
    engine_number_ = 0;
    state_.PlayState = kStopped;
    if (MFrmHwnd <= 0) return;
    const SinkChoice& choice = sinks_.Choice();
    EngineHost host{state_, loop_, sinks_, raise_};
    if (choice.streamEngine) {
      auto stream = std::make_unique<StreamEngine>(host);
      if (stream->PutON()) {
        engine_ = std::move(stream);
        engine_number_ = 1;
        MFrmHwnd = 1;
        return;
      }
    }
    if (choice.waveOutEngine) {
      engine_ = std::make_unique<WaveOutEngine>(host);
      engine_number_ = 2;
      MFrmHwnd = 2;
      return;
    }
    // Only the stream engine was allowed, and it could not start.
    MFrmHwnd = 0;
  } catch (const std::exception& e) {
    plx::Trace("DxObj", e.what());
  }
}

std::int32_t PlayDllServer::PlayCurrentPosition() {
  if (engine_number_ == 0 || !engine_) return 0;
  // The wave-out engine's poll keeps the position only to within 40 ms: while
  // it plays or pauses, its device is read now too (stopped, the device was
  // reset and the poll's last position stands).
  if (engine_number_ == 1 || state_.PlayState != kStopped) engine_->UpdatePlayPosition();
  return state_.Position;
}

void PlayDllServer::StartOver(std::int32_t direction, const char* failedStatus) {
  if (DriverOff()) return;
  if (state_.WaveFrames < 1) {
    Status(failedStatus);
    Message("Not ready", "Do \"Play New\" first");
    return;
  }
  state_.Direction = direction;
  state_.StartPos = 1;
  if (!engine_->PlayMe()) Status("Play Failed");
}

void PlayDllServer::PlayAgain() { StartOver(1, "Play Again - Failed"); }
void PlayDllServer::PlayAgainRev() { StartOver(-1, "Play Again Rev. - Failed"); }

void PlayDllServer::PlayUTurn() {
  if (DriverOff()) {
    Status("U-Turn Failed");
    return;
  }
  if (!engine_->UTurn()) Status("U-Turn Failed");
}

void PlayDllServer::PlayAtPos(std::int32_t Pos) {
  state_.Direction = 1;
  state_.Position = Pos;
  if (DriverOff() || !engine_->PlayAtCurrentPosition()) Status("Play at.. failed");
}

void PlayDllServer::PlayAtPosRev(std::int32_t Pos) {
  state_.Direction = -1;
  state_.Position = Pos;
  if (DriverOff() || !engine_->PlayAtCurrentPosition()) Status("Play at.. failed");
}

void PlayDllServer::StopPlay() {
  try {
    if (!DriverOff()) engine_->StopPlay();
    // Whatever the engine, no handle stays open on the editor's files.
    store_->CloseCachedFiles();
  } catch (const std::exception& e) {
    plx::Trace("StopPlay", e.what());
    store_->CloseCachedFiles();
    Message("Stop Play error", "Stop Play error");
  }
}

void PlayDllServer::PlayPause() {
  try {
    if (!DriverOff()) engine_->PlayPause();
  } catch (const std::exception& e) {
    plx::Trace("PlayPause", e.what());
    Status("Play Pause error");
  }
}

void PlayDllServer::PlayContinue() {
  try {
    if (DriverOff()) return;
    if (state_.WaveFrames < 1) {
      Status("Nothing to Continue");
      return;
    }
    engine_->PlayContinue();
  } catch (const std::exception& e) {
    plx::Trace("PlayContinue", e.what());
    Status("Play Continue error");
  }
}

void PlayDllServer::UpdatePlayPosition() {
  try {
    if (engine_) engine_->UpdatePlayPosition();
  } catch (const std::exception& e) {
    plx::Trace("UpdatePlayPosition", e.what());
  }
}

void PlayDllServer::ReleaseFiles() {
  StopPlay();
  state_.LeftChannel = std::make_unique<audio::BlockCarrBuffClass>(*store_);
  state_.RightChannel = std::make_unique<audio::BlockCarrBuffClass>(*store_);
  state_.WaveFrames = 0;
  store_->CloseCachedFiles();
}

bool PlayDllServer::SetConfig(std::int32_t) {
  // The channel is the proof: only the process that started the server
  // holds the other end, and the kernel names it. The number passed is
  // kept for the call's shape and means nothing.
  if (!state_.ClientAccepted && peer_is_caller_ && peer_is_caller_()) state_.ClientAccepted = true;
  return state_.ClientAccepted;
}

void PlayDllServer::WriteWaveMemo(std::int32_t FmtBits, std::int32_t FmtChannal,
                                  std::int32_t FmtFriq, std::int32_t WaveNos,
                                  const std::vector<std::int32_t>& BlkInLstL,
                                  const std::vector<std::int32_t>& BlkInLstR) {
  Status("Writing to Play Buffer");
  if (WaveNos == 0) {
    Message("Zero size wave found", "Play wave error");
    Status("Sound Buffer Failed");
    return;
  }
  if ((FmtChannal != 1 && FmtChannal != 2) || (FmtBits != 8 && FmtBits != 16) || FmtFriq < 1 ||
      FmtFriq > kMaxRate) {
    Message("Format not Known to write wave file", "Play wave error");
    Status("Sound Buffer Failed");
    return;
  }
  state_.Direction = 1;
  state_.StartPos = 1;
  ReleaseFiles();
  state_.WaveFrames = WaveNos;

  // Every name is judged before a block is made or a file opened.
  std::vector<std::vector<audio::BlockListEntry>> lists;
  for (const auto* array : {&BlkInLstL, &BlkInLstR}) {
    if (array == &BlkInLstR && FmtChannal != 2) break;
    plx::Result<std::vector<audio::BlockListEntry>> entries = audio::ParseBlockListArray(*array);
    if (!entries) {
      state_.WaveFrames = 0;
      throw std::runtime_error(entries.Reason());
    }
    for (audio::BlockListEntry& e : *entries) {
      plx::Result<std::string> file = files_.Check(e);
      if (!file) {
        state_.WaveFrames = 0;
        plx::Trace("refused", file.Reason());
        Status("File refused: " + e.FileName);
        Status("Sound Buffer Failed");
        return;
      }
      e.FileName = *file;
    }
    lists.push_back(std::move(*entries));
  }
  for (std::size_t i = 0; i < lists.size(); ++i) {
    plx::Result<audio::BlockList> blocks = audio::BlockListFromEntries(*store_, lists[i], false);
    if (!blocks) {
      ReleaseFiles();
      throw std::runtime_error(blocks.Reason());
    }
    (i == 0 ? state_.LeftChannel : state_.RightChannel)->BuffBlocksPutFresh(std::move(*blocks));
  }
  state_.WaveBits = FmtBits;
  state_.WaveChannels = FmtChannal;
  state_.WaveRate = FmtFriq;
  // A tempo set before any wave was loaded is held to this wave's rate now.
  state_.TempoFor = ClampTempo(state_.TempoFor, FmtFriq, 1.0f);
  state_.TempoRev = ClampTempo(state_.TempoRev, FmtFriq, 1.0f);
  if (state_.ClientAccepted) {
    if (engine_number_ == 0 || !engine_) {
      Status("Driver is Off");
    } else if (!engine_->CreateSoundBuffer()) {
      Status("Sound Buffer Failed");
      // Nothing can be heard: the author is told why, once for this wave.
      const std::string& why = engine_->DeviceTrouble();
      Message("The sound device could not be used" + (why.empty() ? "." : ":\n" + why),
              "Play failed");
      return;
    }
  }
  Status("Done");
}

void PlayDllServer::MemorySizeToUse(std::int32_t bytes) {
  state_.MemorySizeToUse = bytes;
  store_->SetMemorySizeToUse(bytes);
}

void PlayDllServer::PlayTempoFor(float value) {
  state_.TempoFor = ClampTempo(value, state_.WaveRate, state_.TempoFor);
}

void PlayDllServer::PlayTempoRev(float value) {
  state_.TempoRev = ClampTempo(value, state_.WaveRate, state_.TempoRev);
}

void PlayDllServer::AppTmpDir(const std::string& folder) {
  state_.AppTmpDir = folder;
  store_->SetWorkFolder(folder);
  files_.SetWorkFolder(folder);
}

void PlayDllServer::AllowTrackFolder(const std::string& folder) { files_.AllowFolder(folder); }

}  // namespace playdll
