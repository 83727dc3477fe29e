// plx-header-movies <folder>: writes the dialogs' header movies, stand-in
// movies of our own, into the data folder's header folder at build time:
// "templatex.swf" (the large header, 469 x 121 pixels) and "smallheader.swf"
// (the small one, 365 x 121). Each shows the variables vTitle, vInstructions
// and vSTEPs (hidden when hideSteps is "1") on a plain band and answers the
// Flash view's callbacks. On screen the dialogs show WizardBanner instead;
// the files are there for the dialogs that look for them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "swfwriter/standin/standin_movie.h"

namespace {

std::string HeaderScript(int width) {
  const std::string w = std::to_string(width);
  return rendivex::StandInCallbacksScript() + R"(
this.beginFill(0x1F3A5F);
this.moveTo(0, 0);
this.lineTo()" +
         w + R"(, 0);
this.lineTo()" +
         w + R"(, 121);
this.lineTo(0, 121);
this.lineTo(0, 0);
this.endFill();
this.createTextField("plxTitle", 1, 16, 12, )" +
         std::to_string(width - 130) + R"(, 28);
this.createTextField("plxText", 2, 16, 46, )" +
         std::to_string(width - 32) + R"(, 64);
this.createTextField("plxSteps", 3, )" +
         std::to_string(width - 110) + R"(, 14, 94, 24);
var titleFormat = new TextFormat();
titleFormat.font = "_sans";
titleFormat.size = 18;
titleFormat.bold = true;
titleFormat.color = 0xFFFFFF;
plxTitle.setNewTextFormat(titleFormat);
var textFormat = new TextFormat();
textFormat.font = "_sans";
textFormat.size = 12;
textFormat.color = 0xDDE6F0;
plxText.setNewTextFormat(textFormat);
plxText.wordWrap = true;
plxText.multiline = true;
var stepsFormat = new TextFormat();
stepsFormat.font = "_sans";
stepsFormat.size = 12;
stepsFormat.bold = true;
stepsFormat.color = 0xFFFFFF;
stepsFormat.align = "right";
plxSteps.setNewTextFormat(stepsFormat);
plxTitle.selectable = false;
plxText.selectable = false;
plxSteps.selectable = false;
function plxShown(v) {
  if (v == undefined) return "";
  return String(v);
}
this.onEnterFrame = function() {
  plxTitle.text = plxShown(vTitle);
  plxText.text = plxShown(vInstructions);
  plxSteps.text = plxShown(vSTEPs);
  plxSteps._visible = hideSteps != "1";
};
)";
}

bool Write(const std::filesystem::path& file, int width) {
  rendivex::StandInMovie movie{
      .width = width, .height = 121, .frameRate = 12, .backgroundColor = 0x1F3A5F};
  movie.frames = {{"", HeaderScript(width)}, {"", "stop();"}};
  const plx::Status s = rendivex::WriteStandInMovie(file, movie);
  if (!s) std::fprintf(stderr, "plx-header-movies: %s\n", s.Reason().c_str());
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plx-header-movies <header folder>\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!Write(folder / "templatex.swf", 469) || !Write(folder / "smallheader.swf", 365)) return 1;
  return 0;
}
