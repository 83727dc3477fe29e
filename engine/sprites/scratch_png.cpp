/*
 * Builds a whole PNG in memory and writes it to a file in one go. The pixels are copied into rows
 * that each start with a filter byte, wrapped in a zlib stream, and framed with header and end
 * chunks. The zlib state is shared by successive pictures on the same thread, so threads need no
 * lock between them. Failures come back as a status, not an exception from zlib or the stream.
 */
#include "engine/sprites/scratch_png.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace tsy {

namespace {

// Each cast keeps the low 8 bits, so 258 goes out as 00 00 01 02.
void PutBigEndian(std::string& out, std::uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the data alone, while the CRC covers the four type bytes and the data. The CRC
// pointer is taken after both appends, since growing the string can move its buffer.
void PutChunk(std::string& out, const char* type, const std::uint8_t* data, std::size_t size) {
  PutBigEndian(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data), size);
  const auto* typed = reinterpret_cast<const Bytef*>(out.data() + start);
  PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(size + 4))));
}

// One deflate state per thread, reset for each picture: making and ending a
// state for every small picture costs more than storing it. Scratch pictures
// are stored: compressing them costs more than writing and reading the bytes.
class Deflater {
 public:
  Deflater() { ready_ = deflateInit(&stream_, Z_NO_COMPRESSION) == Z_OK; }
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }
  // A copy would share zlib's internal state and end it twice.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  bool Run(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    // Halving the limit leaves room for deflateBound's result, slightly larger than the input, to
    // fit the 32-bit avail_out.
    if (!ready_ || in.size() > std::numeric_limits<uInt>::max() / 2 ||
        deflateReset(&stream_) != Z_OK)
      return false;
    out.resize(deflateBound(&stream_, static_cast<uLong>(in.size())));
    stream_.next_in = const_cast<Bytef*>(in.data());
    stream_.avail_in = static_cast<uInt>(in.size());
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<uInt>(out.size());
    // One call must finish the stream; the output was sized by deflateBound for that.
    if (deflate(&stream_, Z_FINISH) != Z_STREAM_END) return false;
    out.resize(stream_.total_out);
    return true;
  }

 private:
  z_stream stream_{};
  bool ready_ = false;
};

bool Deflate(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  thread_local Deflater deflater;
  return deflater.Run(in, out);
}

}  // namespace

plx::Status WriteScratchPng(const ppt::Image& image, const std::filesystem::path& file) {
  if (image.empty() ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
    return plx::Failure{"no picture to write to " + file.string()};
  // Rows unfiltered: they are stored, not compressed.
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  // A 2x2 image has 8-byte rows, so raw takes 18 bytes and the second row starts at 9.
  std::vector<std::uint8_t> raw((row + 1) * image.height);
  for (int y = 0; y < image.height; ++y) {
    std::uint8_t* out = &raw[y * (row + 1)];
    out[0] = 0;
    std::memcpy(out + 1, &image.rgba[y * row], row);
  }
  std::vector<std::uint8_t> packed;
  if (!Deflate(raw, packed))
    return plx::Failure{"cannot compress the picture for " + file.string()};

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBigEndian(header, static_cast<std::uint32_t>(image.width));
  PutBigEndian(header, static_cast<std::uint32_t>(image.height));
  // The explicit length keeps the zero bytes, which would otherwise end the string.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(png, "IHDR", reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
  PutChunk(png, "IDAT", packed.data(), packed.size());
  PutChunk(png, "IEND", nullptr, 0);

  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  out.close();
  // Checked after close, so a failed open, write or final flush all show here.
  if (!out) return plx::Failure{"cannot write " + file.string()};
  return {};
}

}  // namespace tsy
