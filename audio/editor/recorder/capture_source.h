// Where recorded sound comes from: one interface over the sound input the
// recorder speaks (ALSA capture) and the test source that plays a WAV file in
// place of a microphone.
//
// A source is read by the recorder's capture thread only: Open, Start, Read,
// Stop and Close come from one thread at a time (the dialog opens and starts
// the source, the capture thread reads it, the dialog stops it after the
// thread has ended); Interrupt may come from any thread while Read waits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/editor/recorder/record_format.h"
#include "platform/base/result.h"

namespace recorder {

// Why a device could not be used, in the terms the recorder's messages use.
enum class DeviceFault {
  None,
  NoDevice,          // no input device at all
  OutOfRange,        // the named device does not exist
  Busy,              // in use by another program
  NoDriver,          // the sound system is not there
  NoMemory,          // buffers could not be had
  BadFormat,         // the format is refused
  BadHandle,         // the device went away under us
  InvalidParameter,  // the device refused a request as malformed
  Other,
};

struct DeviceStatus {
  DeviceFault fault = DeviceFault::None;
  // The sound system's own words, for traces and for faults of no other kind.
  std::string detail;

  bool Ok() const { return fault == DeviceFault::None; }
  static DeviceStatus Fail(DeviceFault fault, std::string detail) {
    return DeviceStatus{fault, std::move(detail)};
  }
};

struct ReadResult {
  // Frames put into the buffer (0 when interrupted).
  std::int64_t frames = 0;
  // Frames the device dropped just before these (an overrun it recovered
  // from), as far as it can tell: the recording gets silence in their place.
  std::int64_t lostBefore = 0;
  // Set when the device failed and cannot go on.
  DeviceStatus status;

  static ReadResult Got(std::int64_t frames, std::int64_t lostBefore = 0) {
    ReadResult r;
    r.frames = frames;
    r.lostBefore = lostBefore;
    return r;
  }
  static ReadResult Failed(DeviceStatus status) {
    ReadResult r;
    r.status = std::move(status);
    return r;
  }
};

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;

  // A short description for traces and messages ("alsa:default", "file:...").
  virtual std::string Name() const = 0;
  // Opens the device for the format: ready, not yet capturing.
  virtual DeviceStatus Open(const RecordFormat& format) = 0;
  // Whether the open device takes the format as it is (without converting);
  // nullopt when that cannot be asked.
  virtual std::optional<bool> TakesFormat(const RecordFormat& format) = 0;
  // Starts capturing; frames are kept from here on.
  virtual DeviceStatus Start() = 0;
  // Waits for the next period of sound and puts its frames into out
  // (interleaved, left first; 16-bit samples as they are, 8-bit ones centred,
  // -128 .. 127, as the document holds them). Returns 0 frames at once when
  // Interrupt was called since the last Read.
  virtual ReadResult Read(std::vector<std::int16_t>& out) = 0;
  // Makes a waiting (or the next) Read return 0 frames. Any thread.
  virtual void Interrupt() = 0;
  // Stops capturing and drops what the device still holds.
  virtual void Stop() = 0;
  virtual void Close() = 0;
  // Frames one period holds (the granularity of Read).
  virtual std::int64_t PeriodFrames() const = 0;
};

// Which source the recorder records from:
//
//   alsa[:DEVICE]   ALSA capture, DEVICE "default" unless given
//   file:PATH       the test source: the WAV file PATH played in real time in
//                   place of a microphone, silence after its end
//
// taken from the environment variable TESSALY_RECORD_SOURCE, else "alsa".
inline constexpr const char* kSourceVariable = "TESSALY_RECORD_SOURCE";

plx::Result<std::unique_ptr<CaptureSource>> MakeCaptureSource(std::string_view choice);
// The source TESSALY_RECORD_SOURCE names (ALSA's default device without it).
plx::Result<std::unique_ptr<CaptureSource>> MakeCaptureSourceFromEnvironment();

}  // namespace recorder
