#pragma once
// Test helper: the smallest SWF 5 movie that runs compiled scripts: FWS
// header, SetBackgroundColor, then per frame its DoActions (and, when given, a
// sprite that plays its own scripts), ShowFrame, End.

#include <cstdint>
#include <string>
#include <vector>

namespace ascompiler::testing {

class SwfBuilder {
 public:
  // Appends a tag with its short or long header.
  static void Tag(std::vector<uint8_t>& out, int code, const std::vector<uint8_t>& body) {
    if (body.size() < 63) {
      U16(out, static_cast<unsigned>((code << 6) | body.size()));
    } else {
      U16(out, static_cast<unsigned>((code << 6) | 63));
      U32(out, static_cast<uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
  }
  static void DoAction(std::vector<uint8_t>& out, std::vector<uint8_t> actions) {
    actions.push_back(0);
    Tag(out, 12, actions);
  }
  static void ShowFrame(std::vector<uint8_t>& out) { Tag(out, 1, {}); }
  static void FrameLabel(std::vector<uint8_t>& out, const std::string& label) {
    std::vector<uint8_t> body(label.begin(), label.end());
    body.push_back(0);
    Tag(out, 43, body);
  }

  // A sprite (character 1) whose frames hold the given action blocks, placed
  // on the root at depth 1 with instance name `name`.
  static void Sprite(std::vector<uint8_t>& out, const std::vector<std::vector<std::vector<uint8_t>>>& frames,
                     const std::string& name) {
    std::vector<uint8_t> body;
    U16(body, 1);
    U16(body, static_cast<unsigned>(frames.size()));
    for (const auto& frame : frames) {
      for (const auto& actions : frame) DoAction(body, actions);
      ShowFrame(body);
    }
    Tag(body, 0, {});
    Tag(out, 39, body);
    std::vector<uint8_t> place = {0x22, 0x01, 0x00, 0x01, 0x00};  // PlaceObject2: name, character
    place.insert(place.end(), name.begin(), name.end());
    place.push_back(0);
    Tag(out, 26, place);
  }

  // The file around `tags` (every frame ending with its ShowFrame).
  static std::vector<uint8_t> Movie(const std::vector<uint8_t>& tags, int frames, uint8_t version = 5) {
    std::vector<uint8_t> body = {0x78, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x0B, 0xB8, 0x00};  // RECT 0..8000 x 0..6000 twips
    body.push_back(0x00);
    body.push_back(0x0C);  // 12 frames per second
    U16(body, static_cast<unsigned>(frames));
    Tag(body, 9, {0xFF, 0xFF, 0xFF});  // SetBackgroundColor
    body.insert(body.end(), tags.begin(), tags.end());
    Tag(body, 0, {});
    std::vector<uint8_t> file = {'F', 'W', 'S', version};
    U32(file, static_cast<uint32_t>(body.size() + 8));
    file.insert(file.end(), body.begin(), body.end());
    return file;
  }

 private:
  static void U16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  static void U32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
};

}  // namespace ascompiler::testing
