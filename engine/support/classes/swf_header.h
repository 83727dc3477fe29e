// cSWFHeader: the frame rectangle, frame rate and frame count of a Flash movie.
//
// Reads the movie header itself: "FWS" (plain), "CWS" (zlib after the first
// eight bytes) and "ZWS" (LZMA after the first twelve: the compressed length,
// then the LZMA properties and data). A file that cannot be read as a movie
// leaves every field as it was and traces why; nothing is shown to the user
// and nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/com.h"

namespace tsy {

struct SwfHeaderInfo {
  int version = 0;
  std::int32_t frame_left = 0;    // twips, x minimum
  std::int32_t frame_right = 0;   // x maximum
  std::int32_t frame_top = 0;     // y minimum
  std::int32_t frame_bottom = 0;  // y maximum
  std::int32_t frame_rate = 0;    // frames per second, rounded to a whole number
  std::int32_t total_frames = 0;
};

// Parses the header from the first bytes of a movie file (the whole file will
// do; at most the bytes the header needs are inflated). nullopt when the bytes
// are not an FWS, CWS or ZWS movie header or stop before its end.
std::optional<SwfHeaderInfo> ParseSwfHeader(std::string_view file_bytes);

// True when the bytes begin as a movie does ("FWS", "CWS" or "ZWS"), whether
// or not its header can be read.
bool HasSwfSignature(std::string_view file_bytes);
// The same for a regular file's first bytes; false when it cannot be read
// (a FIFO or device is not read).
bool HasSwfSignatureFile(const std::string& path);

// Reads the header from a file; nullopt when the file cannot be read or holds
// no movie header.
std::optional<SwfHeaderInfo> ReadSwfHeader(const std::string& path);

// The largest side of a movie's stage (pixels) a player shows.
inline constexpr std::int32_t kMostMoviePixels = 8191;
// The most a compressed movie may inflate to.
inline constexpr std::uint64_t kMostMovieBytes = std::uint64_t{256} << 20;

// "" when the file reads as a Flash movie: a regular file whose header
// decodes ("FWS", "CWS" or "ZWS" with a whole frame rectangle, rate and
// count), whose stage is at least a pixel and at most kMostMoviePixels on
// each side, whose body is as long as the header says (a compressed body
// inflates to exactly that, at most kMostMovieBytes); otherwise why it is no
// movie. A FIFO or device is refused before it is read. The one check of a
// movie the author names (a logo, a quiz's movie).
std::string FlashMovieRefusal(const std::filesystem::path& file);

class cSWFHeader : public plx::ComObject {
 public:
  // LoadSWF fills the frame rectangle and the frame rate; LoadSWFEx the frame
  // count as well. Both answer whether the file was read; on failure every
  // field keeps its value.
  bool LoadSWF(const std::string& Pathname);
  bool LoadSWFEx(const std::string& Pathname);

  std::int32_t FrameLeft() const { return info_.frame_left; }
  std::int32_t FrameRight() const { return info_.frame_right; }
  std::int32_t FrameTop() const { return info_.frame_top; }
  std::int32_t FrameBottom() const { return info_.frame_bottom; }
  std::int32_t FrameRate() const { return info_.frame_rate; }
  // Meaningful after LoadSWFEx; traced as it is read.
  std::int32_t TotalFrames() const;

  static constexpr std::string_view kProgId = "TsyPPTConvXP.cSWFHeader";
  static constexpr std::string_view kClsid = "{04431FFF-E54F-474A-B7D6-CD13790947B2}";

 private:
  bool Load(const std::string& path, bool with_frame_count);

  SwfHeaderInfo info_;
};

}  // namespace tsy
