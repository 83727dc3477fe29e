#pragma once
// The player's movies as our tools write them: SWF version 8, compressed, the scripts of
// the first frame compiled by our ActionScript compiler, named empty clips at
// the root, and frames that run a script each, some with a label.
#include <filesystem>
#include <string>
#include <vector>

namespace tsy::player {

struct MovieFrame {
  std::vector<std::string> scripts;  // each its own DoAction, in order
  std::string label;                 // a frame label, or ""
};

struct MovieLayout {
  int width = 11520, height = 8640;  // twips
  double frameRate = 30;
  std::vector<MovieFrame> frames;
};

// Writes the movie; on failure returns why (a script that does not compile
// names its frame, line and column), else "".
std::string WritePlayerMovie(const std::filesystem::path& file, const MovieLayout& options);

}  // namespace tsy::player
