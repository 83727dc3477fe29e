// The metafile player's text: drawn in the faces of the system's one font
// match. The binary runs under LeakSanitizer: a font lookup that kept what it
// took would fail it at exit.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/emf/player.h"

namespace plx::emf {
namespace {

void U16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void U32(std::string& s, std::uint32_t v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}
void Record(std::string& s, unsigned function, const std::string& params) {
  U32(s, static_cast<std::uint32_t>(3 + params.size() / 2));
  U16(s, function);
  s += params;
}

// A placeable WMF of 1000 x 1000 units (an inch is 1440) writing each text in
// its face, one line under the other.
std::string TextMetafile(const std::vector<std::pair<std::string, int>>& faces,
                         const std::string& text) {
  std::string body;
  int line = 0;
  for (const auto& [face, weight] : faces) {
    std::string font;
    U16(font, static_cast<unsigned>(-160) & 0xFFFF);  // height: 160 units of character
    U16(font, 0);
    U16(font, 0);
    U16(font, 0);
    U16(font, static_cast<unsigned>(weight));
    font += std::string(8, '\0');  // italic, underline, strike-out, character set, ...
    std::string name = face;
    name.resize(32, '\0');
    Record(body, 0x02FB, font + name);  // CREATEFONTINDIRECT
    std::string select;
    U16(select, static_cast<unsigned>(line));
    Record(body, 0x012D, select);  // SELECTOBJECT
    std::string out;
    U16(out, static_cast<unsigned>(text.size()));
    out += text;
    if (text.size() % 2) out += '\0';
    U16(out, static_cast<unsigned>(100 + 200 * line));  // y
    U16(out, 50);                                       // x
    Record(body, 0x0521, out);                          // TEXTOUT
    ++line;
  }
  Record(body, 0x0000, "");
  std::string file;
  U32(file, 0x9AC6CDD7);
  for (unsigned v : {0u, 0u, 0u, 1000u, 1000u, 1440u}) U16(file, v);
  U32(file, 0);
  unsigned sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 2)
    sum ^= static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8;
  U16(file, sum);
  std::string header;
  U16(header, 1);
  U16(header, 9);
  U16(header, 0x300);
  U32(header, static_cast<std::uint32_t>((18 + body.size()) / 2));
  U16(header, static_cast<unsigned>(faces.size()));
  U32(header, 64);
  U16(header, 0);
  return file + header + body;
}

// Pixels with ink in the band of rows [top, bottom).
int InkIn(const Played& p, int top, int bottom) {
  int ink = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
    for (int x = 0; x < p.width; ++x)
      if (p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4 + 3] > 128) ++ink;
  return ink;
}

TEST(MetafileText, IsDrawnInTheMatchedFaceOfEveryName) {
  const std::vector<std::pair<std::string, int>> faces = {
      {"Arial", 400}, {"Times New Roman", 700}, {"NoSuchFace", 400}, {"Wingdings", 400}};
  // Played twice: the faces are loaded once and kept for the process.
  for (int round = 0; round < 2; ++round) {
    const auto played = PlayMetafile(TextMetafile(faces, "Hello"), 1, 256);
    ASSERT_TRUE(played) << played.Reason();
    // Each line's band (200 units of 1000 apart, the picture 1000 units high).
    const double unit = static_cast<double>(played->height) / 1000;
    for (std::size_t line = 0; line < faces.size(); ++line) {
      const int top = static_cast<int>((100 + 200 * line) * unit);
      EXPECT_GT(InkIn(*played, top, top + static_cast<int>(200 * unit)), 10) << faces[line].first;
    }
  }
}

}  // namespace
}  // namespace plx::emf
