/*
 * Measures inserted movies by opening each file with a fresh reader and converting what it reports
 * to whole numbers. Nothing is kept between calls, and a failed read gives a default, all-zero
 * result.
 */
#include "engine/export/measurements.h"

#include <cstdlib>

#include "FlvReader/flv_reader.h"
#include "engine/support/classes/swf_header.h"
#include "platform/base/numbers.h"
#include "platform/base/trace.h"

namespace tsy {

MovieSize GetSWFSize(const std::string& path) {
  cSWFHeader header;
  if (!header.LoadSWF(path)) return {};
  // Twenty twips make a pixel: a right edge of 11000 gives 550, and 10010 gives 500.5, which goes
  // to the even 500.
  return {plx::CLng(std::abs(static_cast<double>(header.FrameRight())) / 20.0),
          plx::CLng(std::abs(static_cast<double>(header.FrameBottom())) / 20.0)};
}

MovieFrames GetSWFFrameInfo(const std::string& path) {
  cSWFHeader header;
  if (!header.LoadSWFEx(path)) return {};
  return {std::abs(header.FrameRate()), std::abs(header.TotalFrames())};
}

MovieSize GetFLVDimensions(const std::string& path) {
  vidsift::Vidsift reader;
  MovieSize size;
  if (reader.GetDimensions(path, size.width, size.height) != vidsift::S_OK) {
    plx::Trace("GetFLVDimensions > cannot read " + path);
    // Not size, which the reader may have half filled before failing.
    return {};
  }
  return size;
}

std::int32_t GetFLVDuration(const std::string& path) {
  vidsift::Vidsift reader;
  std::int32_t ms = 0;
  if (reader.GetDuration(path, ms) != vidsift::S_OK) {
    plx::Trace("GetFLVDuration > cannot read " + path);
    return 0;
  }
  // 2500 ms gives 2, 3500 ms gives 4.
  return plx::CLng(static_cast<double>(ms) / 1000.0);
}

}  // namespace tsy
