// tsy-player-movies <player folder> <script>...: writes the player movie
// "player.swf" from our ActionScript sources (run in the first frame, in the
// order given), and the small module movies of the template, into the player
// folder. Run at build time; exits non-zero when a script does not compile or
// a file cannot be written.
//
// The player's stage is 576 x 432 pixels; the page gives it the window and
// the player lays itself out for the size it gets. Frame 0 runs the scripts,
// frame 1 ticks, frame 2 goes back to frame 1; the frame labelled
// "ReColorize" paints the colours again (a host calls that label).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/publish/player/player_movie.h"
#include "platform/base/paths.h"

namespace {

namespace fs = std::filesystem;
using tsy::player::MovieFrame;
using tsy::player::MovieLayout;

bool Write(const fs::path& file, const MovieLayout& options) {
  const std::string why = tsy::player::WritePlayerMovie(file, options);
  if (why.empty()) return true;
  std::fprintf(stderr, "tsy-player-movies: %s: %s\n", file.c_str(), why.c_str());
  return false;
}

// A module: a small panel that says what it is and stops.
std::string ModuleScript(const std::string& name, const std::string& caption) {
  return "trace(\"module: " + name +
         "\");\n"
         "this.createTextField(\"caption\", 1, 4, 4, 214, 28);\n"
         "var f = new TextFormat();\nf.font = \"_sans\";\nf.size = 14;\nf.bold = true;\n"
         "f.color = 0x5a6a7a;\ncaption.setNewTextFormat(f);\ncaption.selectable = false;\n"
         "caption.text = \"" +
         caption + "\";\nstop();";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: tsy-player-movies <player folder> <script>...\n");
    return 2;
  }
  MovieLayout player;
  MovieFrame first;
  for (int i = 2; i < argc; ++i) {
    const auto source = plx::ReadFileBytes(argv[i]);
    if (!source) {
      std::fprintf(stderr, "tsy-player-movies: cannot read %s\n", argv[i]);
      return 1;
    }
    first.scripts.push_back(*source);
  }
  player.frames = {first,
                   {{"tsyTick();"}, ""},
                   {{"gotoAndPlay(2);"}, ""},
                   {{"tsyReColorize();\ngotoAndPlay(2);"}, "ReColorize"}};
  const fs::path folder(argv[1]);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!Write(folder / "player.swf", player)) return 1;
  struct Module {
    const char* name;
    const char* caption;
  };
  for (const Module& m :
       {Module{"logopanel", "Tessaly Plexivo"}, Module{"infopanel_standard", ""},
        Module{"mod_forward", ""}, Module{"mod_bookmark", ""}, Module{"mod_reference", ""},
        Module{"multiplechoice", ""}, Module{"wordquiz", ""}, Module{"sequence", ""}}) {
    MovieLayout options;
    options.width = 222 * 20;
    options.height = 37 * 20;
    options.frames = {{{ModuleScript(m.name, m.caption)}, ""}};
    if (!Write(folder / (std::string(m.name) + ".swf"), options)) return 1;
  }
  return 0;
}
