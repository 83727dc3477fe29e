// Where the server's sound goes: one interface over the sound systems it
// speaks (ALSA) and the virtual-clock sink of tests and silent machines.
//
// A sink is a stream device: it takes interleaved 16-bit frames at one rate
// and channel count, plays them in the order written without gaps, and says
// how far it has played. It starts playing with the first frames written
// after Open or Drop. A pause is a Drop by its owner, who keeps the frames
// not yet played and writes them again to go on. Both engines drive a sink;
// how the sink is woken (period events or the engine's own poll) is its road.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "PlayDll/loop.h"
#include "platform/base/result.h"

namespace playdll {

// How an engine drives its sink.
enum class SinkRoad {
  // Period events: the sink wakes the loop at every period it plays (ALSA
  // poll descriptors, non-blocking writes), and the engine feeds it then.
  Events,
  // Polled: the engine's own timer feeds the sink and reads its position; the
  // sink wakes nobody (ALSA blocking writes, never asked to wait: each write
  // fits the room the device reports).
  Polled,
};

class PcmSink : public LoopSource {
 public:
  // Opens (or reopens) the device for rate and channels, 16-bit. Prepared,
  // not yet playing; positions count from 0.
  virtual plx::Status Open(int rate, int channels) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  // Frames that can be written now without waiting.
  virtual std::int64_t Writable() = 0;
  // Writes whole frames (at most Writable()); the frames taken, or a failure
  // when the device is gone or in an error it cannot leave.
  virtual plx::Result<std::int64_t> Write(std::span<const std::int16_t> interleaved) = 0;
  // Frames played since Open or the last Drop (never more than written).
  virtual std::int64_t Played() = 0;
  // Stops at once, discarding what was written and not played; the position
  // goes back to 0 and the next write starts the device again.
  virtual void Drop() = 0;
  // Frames one period holds (the granularity of the sink's events).
  virtual std::int64_t PeriodFrames() const = 0;
  // Called by the owner after the sink served its descriptors or its time:
  // the owner feeds the sink and reads its position here.
  void OnPeriod(std::function<void()> handler) { on_period_ = std::move(handler); }
  // A short description for traces and messages ("alsa:default", "virtual").
  virtual std::string Name() const = 0;

 protected:
  void PeriodElapsed() {
    if (on_period_) on_period_();
  }

 private:
  std::function<void()> on_period_;
};

// Which sink the server plays to, and which engines DxObj may use.
//
//   alsa[:DEVICE]              ALSA, DEVICE "default" unless given
//   virtual:FILE               virtual clock, stepped by the client (tests)
//   virtual-realtime:FILE      virtual clock following the monotonic clock
//
// taken from the client's --sink argument, else the environment variable
// TESSALY_PLAYD_SINK, else "alsa". Engines: "stream,waveout" (both, the stream
// engine first), "waveout" (the fallback only) or "stream"; from --engines,
// else TESSALY_PLAYD_ENGINES.
struct SinkChoice {
  enum class Kind { Alsa, Virtual, VirtualRealtime };
  Kind kind = Kind::Alsa;
  std::string device = "default";
  std::filesystem::path file;
  bool streamEngine = true;
  bool waveOutEngine = true;
};

plx::Result<SinkChoice> ParseSinkChoice(std::string_view sink, std::string_view engines);

inline constexpr const char* kSinkVariable = "TESSALY_PLAYD_SINK";
inline constexpr const char* kEnginesVariable = "TESSALY_PLAYD_ENGINES";

// Makes the sinks an engine plays to.
class SinkFactory {
 public:
  virtual ~SinkFactory() = default;
  virtual std::unique_ptr<PcmSink> Make(SinkRoad road) = 0;
  virtual const SinkChoice& Choice() const = 0;
};

std::unique_ptr<SinkFactory> MakeSinkFactory(const SinkChoice& choice, EventLoop& loop);

}  // namespace playdll
