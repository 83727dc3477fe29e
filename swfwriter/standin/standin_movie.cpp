/*
 * Builds small SWF movies from frame labels and ActionScript source, and supplies the script
 * through which a host sets variables, reads them and runs labelled frames. WriteStandInMovie
 * checks the movie's limits, then collects all tags in one body: file attributes and background
 * first, then label, actions and ShowFrame for each frame, then the end tag. The header is made
 * last because it holds the body's size. Errors come back as a Status, and the file is written
 * only after every script has compiled.
 */
#include "swfwriter/standin/standin_movie.h"

#include <string_view>

#include "platform/base/paths.h"
#include "swfwriter/ascompiler/ascompiler.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"

namespace rendivex {

namespace {

constexpr uint8_t kVersion = 8;
constexpr uint16_t kSetBackgroundColorCode = 9;
constexpr uint16_t kDoActionCode = 12;
constexpr uint16_t kFrameLabelCode = 43;
constexpr uint16_t kFileAttributesCode = 69;
constexpr int kMaxStagePixels = 8191;  // what a 16-bit twip rectangle holds

}  // namespace

// Meant to open a frame's script. An undefined variable reads as an empty string, and call() runs
// a labelled frame's actions without moving the playhead.
std::string StandInCallbacksScript() {
  // The callbacks' parameters carry names no movie variable uses, so a
  // variable called "name" is still the root's and not the parameter.
  return R"(var plxEI = flash.external.ExternalInterface;
plxEI.addCallback("plxSetVariable", null, function(plxName, plxValue) {
  _root[plxName] = String(plxValue);
});
plxEI.addCallback("plxGetVariable", null, function(plxName) {
  var v = _root[plxName];
  if (v == undefined) return "";
  return String(v);
});
plxEI.addCallback("plxCallLabel", null, function(plxLabel) {
  call(plxLabel);
});
)";
}

plx::Status WriteStandInMovie(const std::filesystem::path& path, const StandInMovie& movie) {
  if (movie.frames.empty()) return plx::Failure{"a stand-in movie needs at least one frame"};
  // This cap also keeps the frame count within the header's 16-bit field.
  if (movie.frames.size() > 16000) return plx::Failure{"too many frames"};
  if (movie.width <= 0 || movie.height <= 0 || movie.width > kMaxStagePixels ||
      movie.height > kMaxStagePixels)
    return plx::Failure{"the stage size is out of range"};
  // Written as a negation so that NaN, which fails every comparison, is rejected too.
  if (!(movie.frameRate > 0 && movie.frameRate < 256)) return plx::Failure{"bad frame rate"};

  ByteStream body;
  ByteStream attributes;
  PutU32(attributes, 0);  // local playback, no network, ActionScript 1/2
  WriteTag(body, kFileAttributesCode, attributes);
  ByteStream colour;
  // Red, green, blue: 0x1F3A5F becomes the bytes 1F, 3A, 5F.
  PutU8(colour, (movie.backgroundColor >> 16) & 0xFF);
  PutU8(colour, (movie.backgroundColor >> 8) & 0xFF);
  PutU8(colour, movie.backgroundColor & 0xFF);
  WriteTag(body, kSetBackgroundColorCode, colour);

  ShowFrame showFrame;
  for (size_t i = 0; i < movie.frames.size(); ++i) {
    const StandInFrame& frame = movie.frames[i];
    if (!frame.label.empty()) {
      // The label is stored with a closing zero byte, so a NUL inside it would end it early.
      if (frame.label.find('\0') != std::string::npos)
        return plx::Failure{"a frame label holds a NUL"};
      ByteStream label(frame.label.begin(), frame.label.end());
      label.push_back(0);
      WriteTag(body, kFrameLabelCode, label);
    }
    if (!frame.script.empty()) {
      ByteStream actions;
      ascompiler::Diagnostic diag;
      if (!ascompiler::CompileActionScript(kVersion, frame.script, actions, &diag))
        return plx::Failure{"the script of frame " + std::to_string(i + 1) + " does not compile (" +
                            std::to_string(diag.line) + ":" + std::to_string(diag.column) + " " +
                            diag.message + ")"};
      actions.push_back(0);  // end of actions
      WriteTag(body, kDoActionCode, actions);
    }
    // Closes the frame, and the label and actions above belong to it. Even an empty frame gets
    // one, which keeps the tags in step with the header's frame count.
    showFrame.Write(body);
  }
  EndTag().Write(body);

  // Stage sizes are stored in twips, 20 to a pixel: a width of 469 becomes 9380.
  const SwfHeader header(kVersion, static_cast<uint32_t>(body.size()), movie.width * 20,
                         movie.height * 20, movie.frameRate,
                         static_cast<uint16_t>(movie.frames.size()));
  ByteStream file;
  header.Write(file);
  PutBytes(file, body);
  return plx::WriteFileAtomic(
      path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

}  // namespace rendivex
