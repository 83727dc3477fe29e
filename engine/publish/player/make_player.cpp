// tsy-player-movies <player folder> <script>... [--game <name> <script>...]...:
// writes the player movie "player.swf" from our ActionScript sources (run in
// the first frame, in the order given), each game movie "<name>.swf" from
// the scripts after its --game, and the small module movies of the template,
// into the player folder. Run at build time; exits non-zero when a script
// does not compile or a file cannot be written.
//
// The player's stage is 576 x 432 pixels; the page gives it the window and
// the player lays itself out for the size it gets. Frame 0 runs the scripts,
// frame 1 ticks, frame 2 goes back to frame 1; the frame labelled
// "ReColorize" paints the colours again (a host calls that label). A game
// movie is one frame of 576 x 432 that runs its scripts and stops; it keeps
// time with its own clock.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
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

// A module: a small panel that says what it is and stops (in the player's
// device face, draw.as's tsyFace).
std::string ModuleScript(const std::string& name, const std::string& caption) {
  return "trace(\"module: " + name +
         "\");\n"
         "this.createTextField(\"caption\", 1, 4, 4, 214, 28);\n"
         "var f = new TextFormat();\nf.font = \"Arial\";\nf.size = 14;\n"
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
  // The player's scripts, then each game's name and scripts.
  std::vector<std::pair<std::string, std::vector<std::string>>> movies{{"player", {}}};
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--game") {
      if (i + 1 >= argc || !plx::IsSafeFileName(argv[i + 1])) {
        std::fprintf(stderr, "tsy-player-movies: --game needs a plain movie name\n");
        return 2;
      }
      movies.push_back({argv[++i], {}});
      continue;
    }
    const auto source = plx::ReadFileBytes(arg);
    if (!source) {
      std::fprintf(stderr, "tsy-player-movies: cannot read %s\n", argv[i]);
      return 1;
    }
    movies.back().second.push_back(*source);
  }
  MovieLayout player;
  MovieFrame first;
  first.scripts = movies.front().second;
  // The player ticks 15 times a second: frame 2 ticks, frame 3 rests and
  // frame 4 goes back to 2 (a goto runs the target frame's script at once).
  player.frames = {first,
                   {{"tsyTick();"}, ""},
                   {{}, ""},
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
  for (size_t g = 1; g < movies.size(); ++g) {
    MovieLayout game;
    game.frames = {{movies[g].second, ""}};
    if (!Write(folder / (movies[g].first + ".swf"), game)) return 1;
  }
  for (const Module& m :
       {Module{"logopanel", "Tessaly Plexivo"}, Module{"infopanel_standard", ""},
        Module{"mod_forward", ""}, Module{"mod_bookmark", ""}, Module{"mod_reference", ""}}) {
    MovieLayout options;
    options.width = 222 * 20;
    options.height = 37 * 20;
    options.frames = {{{ModuleScript(m.name, m.caption)}, ""}};
    if (!Write(folder / (std::string(m.name) + ".swf"), options)) return 1;
  }
  return 0;
}
