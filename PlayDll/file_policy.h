// Which files the server may open: the editor's block files and the audio
// files of the project's tracks, nothing else.
//
// Default deny, from what the client states: block files (kind 3) lie
// directly in the editor's work folder (AppTmpDir); originals (kind 4) lie
// directly in it too (tracks the editor decoded there) or anywhere beneath a
// folder the client allowed (AllowTrackFolder: the project's narration
// folder, the folder of a file the author inserted). Names are judged as the
// files they lead to: an absolute path without "." or ".." parts, its links
// followed; the server then adopts the file it resolved, so what it opens is
// what was judged. A name that fails is refused before anything is opened.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "audio/store/block_list_array.h"
#include "platform/base/result.h"

namespace playdll {

class FilePolicy {
 public:
  void SetWorkFolder(const std::string& folder);
  void AllowFolder(const std::string& folder);
  // The file to open for the entry (resolved), or why it is refused.
  // Silence names no file and always passes, unchanged.
  plx::Result<std::string> Check(const audio::BlockListEntry& entry) const;

 private:
  std::filesystem::path work_;
  std::vector<std::filesystem::path> allowed_;
};

}  // namespace playdll
