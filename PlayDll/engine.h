// What the server object calls on the engine in use, and what an engine gets
// from the server: the shared play state, the loop, the sinks and the event.
#pragma once

#include <functional>
#include <string>

#include "PlayDll/loop.h"
#include "PlayDll/pcm_sink.h"
#include "PlayDll/play_state.h"

namespace playdll {

// MsgBoxOb(Msg, Ttl): a status report is Msg "S2" with the text in Ttl.
using RaiseEvent = std::function<void(const std::string& Msg, const std::string& Ttl)>;

inline constexpr const char* kStatus = "S2";

struct EngineHost {
  ServerPlayState& state;
  EventLoop& loop;
  SinkFactory& sinks;
  RaiseEvent raise;

  void Status(const std::string& text) const { raise(kStatus, text); }
};

class PlayEngine {
 public:
  virtual ~PlayEngine() = default;
  virtual bool CreateSoundBuffer() = 0;
  virtual bool PlayMe() = 0;
  virtual void PlayPause() = 0;
  virtual void PlayContinue() = 0;
  virtual void UpdatePlayPosition() = 0;
  virtual bool StopPlay() = 0;
  virtual bool UTurn() = 0;
  virtual bool PlayAtCurrentPosition() = 0;
  // Brings positions and notifications up to date before a call is served.
  virtual void Refresh() = 0;
  // Why the last CreateSoundBuffer failed (the device's words); empty after
  // one that succeeded.
  virtual const std::string& DeviceTrouble() const = 0;
};

}  // namespace playdll
