/*
 * Builds a SWF movie in memory from a MovieLayout and writes it to disk as the last step, so a
 * script that fails to compile leaves the target file untouched. Tags for all frames collect in
 * one body first, because the header needs its size. An empty result means success; other text is
 * the error, which the caller prints.
 */
#include "engine/publish/player/player_movie.h"

#include <memory>

#include "platform/base/paths.h"
#include "swfwriter/ascompiler/ascompiler.h"
#include "swfwriter/model/actions.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"

namespace tsy::player {

namespace {
constexpr int kVersion = 8;
constexpr uint16_t kFileAttributes = 69, kFrameLabel = 43;
}  // namespace

std::string WritePlayerMovie(const std::filesystem::path& file, const MovieLayout& options) {
  rendivex::ByteStream body;
  // No network access from a local file: the player reads its folder.
  rendivex::WriteTag(body, kFileAttributes, rendivex::ByteStream{0, 0, 0, 0});
  rendivex::ShowFrame showFrame;
  for (size_t f = 0; f < options.frames.size(); ++f) {
    const MovieFrame& frame = options.frames[f];
    // A label belongs to the frame that the next ShowFrame closes, so it must be written before
    // that tag.
    if (!frame.label.empty()) {
      rendivex::ByteStream name(frame.label.begin(), frame.label.end());
      name.push_back(0);
      rendivex::WriteTag(body, kFrameLabel, name);
    }
    for (size_t s = 0; s < frame.scripts.size(); ++s) {
      rendivex::ByteStream code;
      ascompiler::Diagnostic diag;
      if (!ascompiler::CompileActionScript(kVersion, frame.scripts[s], code, &diag))
        return "frame " + std::to_string(f) + " script " + std::to_string(s + 1) + ":" +
               std::to_string(diag.line) + ":" + std::to_string(diag.column) + ": " + diag.message;
      rendivex::DoAction tag;
      tag.AddAction(std::make_unique<rendivex::RawActionRecord>(std::move(code)));
      tag.Write(body);
    }
    // Written even for a frame without scripts or label, which keeps the number of ShowFrame tags
    // equal to the header's frame count.
    showFrame.Write(body);
  }
  rendivex::EndTag().Write(body);
  const rendivex::SwfHeader header(kVersion, static_cast<uint32_t>(body.size()), options.width,
                                   options.height, options.frameRate,
                                   static_cast<uint16_t>(options.frames.size()));
  // Compressed ("CWS"): version 8 movies may be, and the player loads sooner.
  rendivex::SwfHeader packedHeader = header;
  packedHeader.compressed = true;
  rendivex::ByteStream out;
  packedHeader.Write(out);
  rendivex::ByteStream frameFields;
  // In a CWS file the signature, version and uncompressed length stay plain; compression starts at
  // the frame fields, so these go through the packer ahead of the body.
  packedHeader.WriteFrameFields(frameFields);
  rendivex::ZlibWriter packed(out);
  packed.Add(frameFields);
  packed.Add(body);
  if (!packed.Finish()) return "cannot compress " + file.string();
  if (!plx::WriteFileAtomic(file.string(),
                            std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))
           .Ok())
    return "cannot write " + file.string();
  return "";
}

}  // namespace tsy::player
