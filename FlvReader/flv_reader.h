// Vidsift: tells the picture size and the duration of an FLV video file.
//
// The class keeps no state: every call opens the file, walks its tags forward
// and closes it. Every length read from the file is checked before it is used,
// so a cut-off or crafted file can never make the reader look past the bytes
// it actually read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/com/hresult.h"

namespace vidsift {

using plx::HRESULT;
using plx::S_FALSE;
using plx::S_OK;

// The reader's interface, in the order of its methods.
class IFlvReader {
 public:
  virtual ~IFlvReader() = default;

  // S_OK when the file could be opened, whether or not a size was found;
  // S_FALSE when it could not. width and height are written only when the
  // first deciding video tag (Sorenson H.263, screen video, a VP6 key frame or
  // an AVC sequence header) carries a size.
  virtual HRESULT GetDimensions(const std::string& filename, std::int32_t& width,
                                std::int32_t& height) = 0;

  // S_OK when the file could be opened (ms_duration is the timestamp of the
  // last complete audio or video tag, 0 when there is none); S_FALSE when it
  // could not (ms_duration untouched).
  virtual HRESULT GetDuration(const std::string& filename, std::int32_t& ms_duration) = 0;
};

// Created through the class registry as "Vidsift.Vidsift" (or
// "Vidsift.Vidsift.1", or its class id).
class Vidsift final : public plx::ComObject, public IFlvReader {
 public:
  HRESULT GetDimensions(const std::string& filename, std::int32_t& width,
                        std::int32_t& height) override;
  HRESULT GetDuration(const std::string& filename, std::int32_t& ms_duration) override;
};

// ---- The walk itself, over any stdio stream (used by the class and the fuzzer)

struct FlvSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The picture size of the first deciding video tag within the first 100 tags,
// or nothing (also when that tag's picture size is 7 or its body is too short).
std::optional<FlvSize> ReadFlvDimensions(std::FILE* file);

// The timestamp (low 24 bits) of the last complete audio or video tag; 0 when
// there is none.
std::int32_t ReadFlvDuration(std::FILE* file);

// The picture size carried by one video tag body (first byte: frame type and
// codec id): Sorenson H.263 and screen video from their picture header, VP6
// (with or without alpha) from a key frame's macroblock counts less the
// body's adjustment, AVC from the first sequence parameter set of its
// sequence header (cropping applied). nullopt when the codec carries no size
// we read or the body is too short for the fields it announces.
std::optional<FlvSize> VideoBodySize(std::string_view body);

// True when the stream begins with the FLV signature "FLV".
bool HasFlvSignature(std::FILE* file);
// True when the file is a regular file that begins with "FLV".
bool IsFlvFile(const std::string& filename);

// Class identity for the class registry.
inline constexpr std::string_view kVidsiftProgId = "Vidsift.Vidsift";
inline constexpr std::string_view kVidsiftProgIdVersioned = "Vidsift.Vidsift.1";
inline constexpr std::string_view kVidsiftClsid = "{E16E71E3-8217-4739-8AD7-2689581A75F1}";

}  // namespace vidsift
