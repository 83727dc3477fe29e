/*
 * Turns a text choice into a capture source that is made but not yet opened; a choice it cannot
 * use comes back as a Failure with the reason.
 */
#include <cstdlib>

#include "audio/editor/recorder/alsa_capture.h"
#include "audio/editor/recorder/capture_source.h"
#include "audio/editor/recorder/file_capture.h"

namespace recorder {

plx::Result<std::unique_ptr<CaptureSource>> MakeCaptureSource(std::string_view choice) {
  if (choice.empty() || choice == "alsa")
    return std::unique_ptr<CaptureSource>(std::make_unique<AlsaCapture>());
  if (choice.starts_with("alsa:")) {
    // Only the prefix is cut, so later colons stay: "alsa:hw:1,0" names the device "hw:1,0".
    const std::string device(choice.substr(5));
    if (device.empty()) return plx::Failure{"the recording source alsa: names no device"};
    return std::unique_ptr<CaptureSource>(std::make_unique<AlsaCapture>(device));
  }
  if (choice.starts_with("file:")) {
    const std::string path(choice.substr(5));
    if (path.empty()) return plx::Failure{"the recording source file: names no file"};
    return std::unique_ptr<CaptureSource>(std::make_unique<FileCapture>(path));
  }
  return plx::Failure{"unknown recording source \"" + std::string(choice) +
                      "\" (alsa, alsa:DEVICE or file:PATH)"};
}

plx::Result<std::unique_ptr<CaptureSource>> MakeCaptureSourceFromEnvironment() {
  const char* choice = std::getenv(kSourceVariable);
  // getenv gives null for an unset variable, which a string_view must not be built from; ""
  // selects ALSA's default device.
  return MakeCaptureSource(choice ? choice : "");
}

}  // namespace recorder
