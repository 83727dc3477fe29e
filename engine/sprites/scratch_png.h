// Scratch pictures: PNG files that are written once and read once, at once,
// by the SWF writer. Stored without compression and written without syncing
// them to disk.
#pragma once

#include <filesystem>

#include "platform/base/result.h"
#include "platform/ppt/formats.h"

namespace tsy {

// An 8-bit RGBA PNG of the image (straight alpha, rows unfiltered, stored),
// written over file. Fails for an empty image or a file that cannot be written.
plx::Status WriteScratchPng(const ppt::Image& image, const std::filesystem::path& file);

}  // namespace tsy
