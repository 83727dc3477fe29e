// The playback server's wire: what crosses the socket between the editor's
// playback client and tessaly-audio-playd.
//
// One connected stream socket (a socketpair made by the client; the server
// holds the other end as its only open descriptor besides its standard
// streams). Every message is a frame: a 32-bit little-endian length, then
// that many bytes: a type byte and the fields in order.
//
//   Call   (client -> server)  u16 member, then the member's arguments
//   Reply  (server -> client)  u16 member, i32 result code, string error,
//                              then the member's results and out-arguments
//   Event  (server -> client)  string Msg, string Ttl  (MsgBoxOb)
//
// Field encodings: i32 and f32 little-endian (f32 as IEEE bits); Booleans
// as a 16-bit value, True = -1; strings as a u32 byte count and their UTF-8
// bytes; arrays of 32-bit integers as a u32 count and the elements. Events
// are never answered, and the server never waits for the client: an event
// raised during a call reaches the client before that call's reply.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/result.h"

namespace playdll {

// The members of _PlayDllClass, numbered in the order of its slots; after
// them the members this server adds.
enum class Member : std::uint16_t {
  DxObj = 1,
  PlayCurrentPosition = 2,
  PlayAgain = 3,
  PlayAgainRev = 4,
  PlayRunningDx7State = 5,
  PlayUTurn = 6,
  PlayAtPos = 7,
  PlayAtPosRev = 8,
  ReleaseFiles = 9,
  SetConfig = 10,
  StopPlay = 11,
  PlayContinue = 12,
  UpdatePlayPosition = 13,
  PlayPause = 14,
  WriteWaveMemo = 15,
  MemorySizeToUse = 16,
  LoopPlayON = 17,
  PlayTempoFor = 18,
  PlayTempoRev = 19,
  AppTmpDir = 20,
  // Added: a folder whose files (at any depth) may be read as originals.
  AllowTrackFolder = 21,
  // Tests: moves the virtual sink's stepped clock on (refused otherwise).
  AdvanceClock = 100,
};

const char* MemberName(Member member);

enum class FrameType : std::uint8_t { Call = 1, Reply = 2, Event = 3 };

// Frames longer than this are refused: the longest block list of an hour of
// edited narration is far below it.
inline constexpr std::uint32_t kMaxFrameBytes = 256u << 20;

// Builds one frame's payload.
class FrameWriter {
 public:
  explicit FrameWriter(FrameType type);
  FrameWriter& I16(std::int16_t v);
  FrameWriter& U16(std::uint16_t v);
  FrameWriter& I32(std::int32_t v);
  FrameWriter& U32(std::uint32_t v);
  FrameWriter& F32(float v);
  FrameWriter& Bool(bool v) { return I16(v ? -1 : 0); }
  FrameWriter& Str(std::string_view v);
  FrameWriter& Array(std::span<const std::int32_t> v);
  // Fields already encoded (another writer's Fields()), as they are.
  FrameWriter& Raw(std::string_view fields);
  // The fields written so far (no length, no type).
  std::string_view Fields() const { return std::string_view(bytes_).substr(5); }
  // The whole frame, length prefix included.
  std::string Finish() const;

 private:
  std::string bytes_;
};

// Reads one frame's payload; every read is checked against the payload's end.
class FrameReader {
 public:
  explicit FrameReader(std::string_view payload) : data_(payload) {}
  plx::Result<std::uint8_t> U8();
  plx::Result<std::int16_t> I16();
  plx::Result<std::uint16_t> U16();
  plx::Result<std::int32_t> I32();
  plx::Result<std::uint32_t> U32();
  plx::Result<float> F32();
  plx::Result<bool> Bool();
  plx::Result<std::string> Str();
  plx::Result<std::vector<std::int32_t>> Array();
  bool AtEnd() const { return at_ == data_.size(); }
  // What has not been read yet.
  std::string_view Rest() const { return data_.substr(at_); }

 private:
  plx::Result<std::string_view> Take(std::size_t n);
  std::string_view data_;
  std::size_t at_ = 0;
};

// Collects bytes read from a stream socket and hands out whole frames.
class FrameBuffer {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next whole frame's payload, nullopt when it has not all arrived; a
  // failure when the length is beyond kMaxFrameBytes (the stream is unusable).
  plx::Result<std::optional<std::string>> Next();

 private:
  std::string buffer_;
  std::size_t start_ = 0;
};

// Writes all of data to a blocking socket (MSG_NOSIGNAL), retrying after
// signals. False when the peer is gone or the write fails.
bool SendAll(int fd, std::string_view data);

}  // namespace playdll
