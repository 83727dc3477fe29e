// tsy-player-movies <ActionScript source> <player folder>: writes the player
// movie "player.swf" from our ActionScript source, and the small module
// movies the publish keeps or removes, into the player folder. Run at build
// time; exits non-zero when the script does not compile or a file cannot be
// written.
//
// The player's stage is a 720 x 540 point slide (11520 x 8640 twips) at 30
// frames per second. Its root holds two named clips, "back" (depth 1) and
// "slot" (depth 2), which the script loads the movies into: frame 0 runs the
// script, frame 1 ticks, frame 2 goes back to frame 1.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/paths.h"
#include "swfwriter/ascompiler/ascompiler.h"
#include "swfwriter/model/actions.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 11520, kHeight = 8640;

bool WriteMovie(const fs::path& path, const std::vector<std::string>& frameScripts,
                const std::vector<std::string>& clips) {
  rendivex::ByteStream body;
  rendivex::ShowFrame showFrame;
  int depth = 1;
  std::vector<std::unique_ptr<rendivex::DefineSprite>> sprites;
  for (const auto& name : clips) {
    auto sprite = std::make_unique<rendivex::DefineSprite>();
    sprite->AddTag(&showFrame);
    sprite->Write(body);
    rendivex::PlaceObject2 place(depth++, sprite->characterId);
    place.SetName(name);
    place.Write(body);
    sprites.push_back(std::move(sprite));
  }
  for (size_t frame = 0; frame < frameScripts.size(); ++frame) {
    if (!frameScripts[frame].empty() && !rendivex::WriteScriptDoAction(body, frameScripts[frame])) {
      std::fprintf(stderr, "tsy-player-movies: the script of frame %zu of %s does not compile\n",
                   frame, path.c_str());
      return false;
    }
    showFrame.Write(body);
  }
  rendivex::EndTag().Write(body);
  const rendivex::SwfHeader header(5, static_cast<uint32_t>(body.size()), kWidth, kHeight, 30,
                                   static_cast<uint16_t>(frameScripts.size()));
  rendivex::ByteStream file;
  header.Write(file);
  file.insert(file.end(), body.begin(), body.end());
  if (!plx::WriteFileAtomic(path.string(), std::string_view(reinterpret_cast<const char*>(file.data()),
                                                            file.size()))) {
    std::fprintf(stderr, "tsy-player-movies: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tsy-player-movies <player.as> <player folder>\n");
    return 2;
  }
  const auto source = plx::ReadFileBytes(argv[1]);
  if (!source) {
    std::fprintf(stderr, "tsy-player-movies: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> code;
  ascompiler::Diagnostic diag;
  if (!ascompiler::CompileActionScript(5, *source, code, &diag)) {
    std::fprintf(stderr, "%s:%d:%d: %s\n", argv[1], diag.line, diag.column, diag.message.c_str());
    return 1;
  }
  const fs::path folder(argv[2]);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!WriteMovie(folder / "player.swf", {*source, "tsyTick();", "gotoAndPlay(2);"},
                  {"back", "slot"}))
    return 1;
  // The modules: each says it is there and stops.
  for (const char* module : {"logopanel", "infopanel_standard", "mod_forward", "mod_bookmark",
                             "mod_reference", "multiplechoice", "wordquiz", "sequence"}) {
    const std::string script = std::string("trace(\"module: ") + module + "\");\nstop();";
    if (!WriteMovie(folder / (std::string(module) + ".swf"), {script}, {})) return 1;
  }
  return 0;
}
