#include "tests/e2e/host/host_movie.h"

#include <algorithm>
#include <map>

#include "platform/base/paths.h"
#include "swfwriter/model/actions.h"
#include "swfwriter/model/display.h"
#include "swfwriter/model/format.h"

namespace e2e {

namespace {

std::string Bool(bool v) { return v ? "true" : "false"; }

// Bare names hold only letters, digits and "._-", so the name needs no escape
// inside the script string.
std::string SetUpScript(const HostMovie& host) {
  return "var tsySlideStopBeforePlay = " + Bool(host.stopBeforePlay) +
         ";\n"
         "function tsySlideEvent(name) {\n"
         "  trace(\"tsySlideEvent \" + name + \" \" + (slot._currentframe - 1));\n" +
         host.onEvent +
         "\n}\n"
         "slot.loadMovie(\"" +
         host.slideFile + "\");\n";
}

}  // namespace

// The host is put together from the writer's records directly: the slide
// movie needs a clip with an instance name to be loaded into, and the
// writer's own sprites are placed without one.
bool WriteHostMovie(const std::string& path, const HostMovie& host, std::string* error) {
  auto fail = [error](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  int last = std::max(host.frames - 1, 0);
  std::multimap<int, std::string> scripts{{0, SetUpScript(host)}};
  for (const auto& [frame, script] : host.scripts) {
    if (frame < 0) return fail("a host script has a negative frame");
    last = std::max(last, frame);
    scripts.emplace(frame, script);
  }
  // The root stops in a frame of its own after the last script (a timeline
  // loops otherwise, and would load the slide again; a last script may send
  // the root back to an earlier frame); the slot plays on.
  ++last;
  scripts.emplace(last, "stop();");

  rendivex::ByteStream body;
  rendivex::ShowFrame showFrame;
  rendivex::DefineSprite slot;
  slot.AddTag(&showFrame);
  slot.Write(body);
  rendivex::PlaceObject2 place(1, slot.characterId);
  place.SetName("slot");
  place.Write(body);
  for (int frame = 0; frame <= last; ++frame) {
    const auto [from, to] = scripts.equal_range(frame);
    for (auto it = from; it != to; ++it) {
      if (!rendivex::WriteScriptDoAction(body, it->second)) {
        return fail("the host script of frame " + std::to_string(frame) + " does not compile");
      }
    }
    showFrame.Write(body);
  }
  rendivex::EndTag().Write(body);

  const rendivex::SwfHeader header(5, static_cast<uint32_t>(body.size()), host.width, host.height,
                                   host.frameRate, static_cast<uint16_t>(last + 1));
  rendivex::ByteStream file;
  header.Write(file);
  file.insert(file.end(), body.begin(), body.end());
  if (!plx::WriteFileAtomic(
          path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) {
    return fail("cannot write " + path);
  }
  return true;
}

std::vector<std::string> Complaints(const Result& result) {
  std::vector<std::string> out;
  for (const auto& line : result.log) {
    // Remarks, not faults: a compressed SWF 5 movie, and Ruffle's MP3
    // decoder noting a stream block that starts inside the encoder's bit
    // reservoir (lame's MP3 split into blocks per movie frame).
    if (line.find("zlib compressed SWF is version 5") == std::string::npos &&
        line.find("invalid main_data_begin") == std::string::npos)
      out.push_back(line);
  }
  return out;
}

}  // namespace e2e
