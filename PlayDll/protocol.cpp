/*
 * Turns typed fields into length-prefixed frames and back. FrameWriter appends fields behind four
 * bytes held free for the length, FrameBuffer cuts the byte stream into payloads again, and
 * FrameReader takes the fields off a payload in the order they were written. The byte order is
 * spelled out by shifts in PutLe and GetLe, so it does not depend on the machine. Malformed input
 * comes back as a plx::Failure with a reason, not as an exception.
 */
#include "PlayDll/protocol.h"

#include <sys/socket.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace playdll {

const char* MemberName(Member member) {
  switch (member) {
    case Member::DxObj:
      return "DxObj";
    case Member::PlayCurrentPosition:
      return "PlayCurrentPosition";
    case Member::PlayAgain:
      return "PlayAgain";
    case Member::PlayAgainRev:
      return "PlayAgainRev";
    case Member::PlayRunningDx7State:
      return "PlayRunningDx7State";
    case Member::PlayUTurn:
      return "PlayUTurn";
    case Member::PlayAtPos:
      return "PlayAtPos";
    case Member::PlayAtPosRev:
      return "PlayAtPosRev";
    case Member::ReleaseFiles:
      return "ReleaseFiles";
    case Member::SetConfig:
      return "SetConfig";
    case Member::StopPlay:
      return "StopPlay";
    case Member::PlayContinue:
      return "PlayContinue";
    case Member::UpdatePlayPosition:
      return "UpdatePlayPosition";
    case Member::PlayPause:
      return "PlayPause";
    case Member::WriteWaveMemo:
      return "WriteWaveMemo";
    case Member::MemorySizeToUse:
      return "MemorySizeToUse";
    case Member::LoopPlayON:
      return "LoopPlayON";
    case Member::PlayTempoFor:
      return "PlayTempoFor";
    case Member::PlayTempoRev:
      return "PlayTempoRev";
    case Member::AppTmpDir:
      return "AppTmpDir";
    case Member::AllowTrackFolder:
      return "AllowTrackFolder";
    case Member::AdvanceClock:
      return "AdvanceClock";
  }
  // Reached when a number off the wire names no enumerator: Dispatcher::Serve casts to Member
  // before anything has checked the value.
  return "?";
}

namespace {

// Lowest byte first: 300 (0x012C) in two bytes goes out as 2C 01.
void PutLe(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller makes sure that in holds at least the given number of bytes. The step through
// unsigned char matters: a plain char of 0xFF may be negative, and widening it would set all the
// higher bits of the result.
std::uint64_t GetLe(std::string_view in, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[static_cast<std::size_t>(i)]))
         << (8 * i);
  return v;
}

}  // namespace

FrameWriter::FrameWriter(FrameType type) {
  // Room for the length, which is known only in Finish. With the type byte after it the fields
  // begin at offset 5, the number Fields() relies on.
  bytes_.assign(4, '\0');
  bytes_.push_back(static_cast<char>(type));
}

FrameWriter& FrameWriter::I16(std::int16_t v) {
  PutLe(bytes_, static_cast<std::uint16_t>(v), 2);
  return *this;
}
FrameWriter& FrameWriter::U16(std::uint16_t v) {
  PutLe(bytes_, v, 2);
  return *this;
}
FrameWriter& FrameWriter::I32(std::int32_t v) {
  PutLe(bytes_, static_cast<std::uint32_t>(v), 4);
  return *this;
}
FrameWriter& FrameWriter::U32(std::uint32_t v) {
  PutLe(bytes_, v, 4);
  return *this;
}
FrameWriter& FrameWriter::F32(float v) {
  PutLe(bytes_, std::bit_cast<std::uint32_t>(v), 4);
  return *this;
}
FrameWriter& FrameWriter::Str(std::string_view v) {
  U32(static_cast<std::uint32_t>(v.size()));
  bytes_.append(v);
  return *this;
}
FrameWriter& FrameWriter::Array(std::span<const std::int32_t> v) {
  U32(static_cast<std::uint32_t>(v.size()));
  for (std::int32_t x : v) I32(x);
  return *this;
}

FrameWriter& FrameWriter::Raw(std::string_view fields) {
  bytes_.append(fields);
  return *this;
}

// Fills in the length on a copy, so the writer can still be added to afterwards. The length counts
// the type byte but not itself: a call with only its u16 member is 7 bytes long and carries the
// length 3.
std::string FrameWriter::Finish() const {
  std::string frame = bytes_;
  const std::uint64_t n = frame.size() - 4;
  for (int i = 0; i < 4; ++i)
    frame[static_cast<std::size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  return frame;
}

// All reads come through here. at_ never passes the end, so the subtraction cannot wrap, whatever
// n the peer sent. A failed Take leaves at_ where it was; the view returned points into the
// payload, which must outlive it.
plx::Result<std::string_view> FrameReader::Take(std::size_t n) {
  if (data_.size() - at_ < n) return plx::Failure{"a message cut short"};
  std::string_view out = data_.substr(at_, n);
  at_ += n;
  return out;
}

plx::Result<std::uint8_t> FrameReader::U8() {
  auto b = Take(1);
  if (!b) return plx::Failure{b.Reason()};
  return static_cast<std::uint8_t>((*b)[0]);
}
plx::Result<std::int16_t> FrameReader::I16() {
  auto b = Take(2);
  if (!b) return plx::Failure{b.Reason()};
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(GetLe(*b, 2)));
}
plx::Result<std::uint16_t> FrameReader::U16() {
  auto b = Take(2);
  if (!b) return plx::Failure{b.Reason()};
  return static_cast<std::uint16_t>(GetLe(*b, 2));
}
plx::Result<std::int32_t> FrameReader::I32() {
  auto b = Take(4);
  if (!b) return plx::Failure{b.Reason()};
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLe(*b, 4)));
}
plx::Result<std::uint32_t> FrameReader::U32() {
  auto b = Take(4);
  if (!b) return plx::Failure{b.Reason()};
  return static_cast<std::uint32_t>(GetLe(*b, 4));
}
plx::Result<float> FrameReader::F32() {
  auto b = U32();
  if (!b) return plx::Failure{b.Reason()};
  return std::bit_cast<float>(*b);
}
// Anything but 0 counts as true, so a peer that writes 1 is understood as well as one that writes
// -1.
plx::Result<bool> FrameReader::Bool() {
  auto v = I16();
  if (!v) return plx::Failure{v.Reason()};
  return *v != 0;
}
plx::Result<std::string> FrameReader::Str() {
  auto n = U32();
  if (!n) return plx::Failure{n.Reason()};
  auto b = Take(*n);
  if (!b) return plx::Failure{b.Reason()};
  return std::string(*b);
}
plx::Result<std::vector<std::int32_t>> FrameReader::Array() {
  auto n = U32();
  if (!n) return plx::Failure{n.Reason()};
  // Checked before the vector is allocated, so that a false count cannot claim memory its message
  // does not back. Dividing avoids the overflow that count * 4 could have: with 12 bytes left, 3
  // elements pass and 4 are refused.
  if ((data_.size() - at_) / 4 < *n) return plx::Failure{"an array longer than its message"};
  std::vector<std::int32_t> out(*n);
  // The count check has shown that every element is there, so the result is dereferenced untested.
  for (auto& x : out) x = *I32();
  return out;
}

plx::Result<std::optional<std::string>> FrameBuffer::Next() {
  const std::size_t have = buffer_.size() - start_;
  if (have < 4) return std::optional<std::string>();
  const std::uint64_t n = GetLe(std::string_view(buffer_).substr(start_, 4), 4);
  // Each payload has at least its type byte, hence no zero length. start_ does not move on this
  // failure, so later calls fail the same way; the caller has to give up the stream.
  if (n > kMaxFrameBytes || n == 0) return plx::Failure{"a message of a length no peer sends"};
  if (have - 4 < n) return std::optional<std::string>();
  std::string payload = buffer_.substr(start_ + 4, static_cast<std::size_t>(n));
  start_ += 4 + static_cast<std::size_t>(n);
  if (start_ == buffer_.size()) {
    buffer_.clear();
    start_ = 0;
  } else if (start_ > (1u << 16) && start_ > buffer_.size() / 2) {
    // Moving the rest to the front costs a copy, so it waits until over 64 KB have been handed out
    // and they make up more than half of the buffer.
    buffer_.erase(0, start_);
    start_ = 0;
  }
  return std::optional<std::string>(std::move(payload));
}

// A send may take only part of the data, so the loop goes on with the remainder. After false, some
// of the data may already have gone out, and the peer could be left with half a frame.
bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace playdll
