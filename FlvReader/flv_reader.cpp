#include "FlvReader/flv_reader.h"

#include <stdio.h>

#include <array>
#include <cstring>
#include <optional>

#include "platform/base/openfile.h"

namespace vidsift {
namespace {

constexpr int kDimensionTagLimit = 100;
constexpr std::uint8_t kTagAudio = 8;
constexpr std::uint8_t kTagVideo = 9;
constexpr std::uint8_t kCodecSorensonH263 = 2;
constexpr std::uint8_t kCodecScreenVideo = 3;
// Bytes of a video body we look at; the rest is read past.
constexpr std::size_t kBodyPrefix = 16;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::uint32_t BigEndian(const std::uint8_t* p, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | p[i];
  return value;
}

// Reads and throws away count bytes; false when the file ends first.
bool Skip(std::FILE* file, std::uint64_t count) {
  std::array<char, 65536> scratch;
  while (count > 0) {
    std::size_t want = count < scratch.size() ? static_cast<std::size_t>(count) : scratch.size();
    std::size_t got = std::fread(scratch.data(), 1, want, file);
    count -= got;
    if (got < want) return false;
  }
  return true;
}

struct Tag {
  std::uint8_t type = 0;
  std::uint32_t timestamp = 0;  // low 24 bits only
  std::uint32_t data_size = 0;
  // The first bytes of the body (at most kBodyPrefix), only for video tags.
  std::array<std::uint8_t, kBodyPrefix> prefix{};
  std::size_t prefix_len = 0;
};

// Reads the file header and discards everything up to DataOffset; false when
// the file ends inside the header.
bool ReadHeader(std::FILE* file) {
  std::uint8_t header[9];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return false;
  std::uint32_t data_offset = BigEndian(header + 5, 4);
  if (data_offset > sizeof header) return Skip(file, data_offset - sizeof header);
  return true;
}

// One step of the walk: PreviousTagSize, tag header and body. False at the end
// of the file or at a tag cut off by it; a cut-off tag yields nothing.
bool NextTag(std::FILE* file, Tag& tag) {
  std::uint8_t head[4 + 11];
  if (std::fread(head, 1, sizeof head, file) != sizeof head) return false;
  const std::uint8_t* t = head + 4;
  tag.type = t[0];
  tag.data_size = BigEndian(t + 1, 3);
  tag.timestamp = BigEndian(t + 4, 3);
  tag.prefix_len = 0;
  std::uint64_t rest = tag.data_size;
  if (tag.type == kTagVideo) {
    std::size_t want = rest < kBodyPrefix ? static_cast<std::size_t>(rest) : kBodyPrefix;
    tag.prefix_len = std::fread(tag.prefix.data(), 1, want, file);
    if (tag.prefix_len < want) return false;
    rest -= want;
  }
  return Skip(file, rest);
}

enum class Decision { Pass, NoSize, Size };

Decision DecideVideo(std::string_view body, FlvSize& size) {
  if (body.empty()) return Decision::Pass;
  auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(body[i]); };
  std::uint8_t codec = b(0) & 0x0F;
  if (codec == kCodecScreenVideo) {
    // BlockWidth 4 bits, ImageWidth 12 bits, BlockHeight 4 bits, ImageHeight 12 bits.
    if (body.size() < 5) return Decision::Pass;
    size.width = ((b(1) & 0x0F) << 8) | b(2);
    size.height = ((b(3) & 0x0F) << 8) | b(4);
    return Decision::Size;
  }
  if (codec != kCodecSorensonH263) return Decision::Pass;
  if (body.size() < 6) return Decision::Pass;
  int picture_size = ((b(4) & 0x03) << 1) | (b(5) >> 7);
  switch (picture_size) {
    case 0:
      if (body.size() < 8) return Decision::Pass;
      size.width = ((b(5) & 0x7F) << 1) | (b(6) >> 7);
      size.height = ((b(6) & 0x7F) << 1) | (b(7) >> 7);
      return Decision::Size;
    case 1:
      if (body.size() < 10) return Decision::Pass;
      size.width = ((b(5) & 0x7F) << 9) | (b(6) << 1) | (b(7) >> 7);
      size.height = ((b(7) & 0x7F) << 9) | (b(8) << 1) | (b(9) >> 7);
      return Decision::Size;
    case 2: size = {352, 288}; return Decision::Size;
    case 3: size = {176, 144}; return Decision::Size;
    case 4: size = {128, 96}; return Decision::Size;
    case 5: size = {320, 240}; return Decision::Size;
    case 6: size = {160, 120}; return Decision::Size;
    default: return Decision::NoSize;
  }
}

// The file for reading, or null when it is missing or not a regular file (a
// FIFO would block the open, a device such as /dev/zero never ends).
FilePtr Open(const std::string& filename) {
  plx::OpenedFile opened = plx::OpenRegularFile(filename);
  if (!opened) return nullptr;
  FilePtr file(::fdopen(opened.fd.get(), "rb"));
  if (file) opened.fd.release();
  return file;
}

plx::ClassRegistrar registrar{kVidsiftProgIdVersioned, kVidsiftClsid,
                              [] { return std::make_shared<Vidsift>(); }};
plx::ClassRegistrar registrar_current{kVidsiftProgId, {},
                                      [] { return std::make_shared<Vidsift>(); }};

}  // namespace

std::optional<FlvSize> VideoBodySize(std::string_view body) {
  FlvSize size;
  if (DecideVideo(body, size) == Decision::Size) return size;
  return std::nullopt;
}

std::optional<FlvSize> ReadFlvDimensions(std::FILE* file) {
  if (!ReadHeader(file)) return std::nullopt;
  Tag tag;
  for (int n = 0; n < kDimensionTagLimit && NextTag(file, tag); ++n) {
    if (tag.type != kTagVideo) continue;
    FlvSize size;
    std::string_view body(reinterpret_cast<const char*>(tag.prefix.data()), tag.prefix_len);
    switch (DecideVideo(body, size)) {
      case Decision::Pass: continue;
      case Decision::NoSize: return std::nullopt;
      case Decision::Size: return size;
    }
  }
  return std::nullopt;
}

std::int32_t ReadFlvDuration(std::FILE* file) {
  std::int32_t duration = 0;
  if (!ReadHeader(file)) return duration;
  Tag tag;
  while (NextTag(file, tag)) {
    if (tag.type == kTagAudio || tag.type == kTagVideo)
      duration = static_cast<std::int32_t>(tag.timestamp);
  }
  return duration;
}

HRESULT Vidsift::GetDimensions(const std::string& filename, std::int32_t& width,
                               std::int32_t& height) {
  try {
    FilePtr file = Open(filename);
    if (!file) return S_FALSE;
    if (auto size = ReadFlvDimensions(file.get())) {
      width = size->width;
      height = size->height;
    }
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

HRESULT Vidsift::GetDuration(const std::string& filename, std::int32_t& ms_duration) {
  try {
    FilePtr file = Open(filename);
    if (!file) return S_FALSE;
    ms_duration = ReadFlvDuration(file.get());
    return S_OK;
  } catch (...) {
    return S_FALSE;
  }
}

}  // namespace vidsift
