// What the publish run tells the presentation export besides PublishState.
#pragma once

#include <filesystem>
#include <string>

#include "engine/export/audio/encoder.h"

namespace tsy {

struct ExportOptions {
  // The title of the publish dialog; blank gives "Untitled".
  std::string publishTitle;
  // The presentation-level presenter of the run ("" for none).
  std::string presenterGUID;
  // The template library: "flashobject_template.html" for movies shown in a
  // new window.
  std::filesystem::path templateLibrary;
  // The playlist library: one folder per playlist with its "playlist.xml".
  std::filesystem::path playlistLibrary;
  // The outside programs; settings, prompter and narration folder are taken
  // from the run's PublishState.
  AudioTools audio;
};

}  // namespace tsy
