// Font metrics for text layout: the shared font match (platform/fonts) picks
// the face a font name stands for, FreeType measures it. Sizes are in points.
#pragma once

#include <string>

namespace ppt {

class FontMeasurer {
 public:
  // The process-wide measurer (faces are cached; calls are serialised).
  static FontMeasurer& Get();
  // Advance width of one character, in the face that draws it (FaceFor).
  double Advance(const std::string& name, bool bold, bool italic, double size, char32_t c);
  // The FreeType face (an FT_Face) for drawing; nullptr when none loads. It
  // lives as long as the process; draw from one thread at a time.
  void* Face(const std::string& name, bool bold, bool italic);
  // The face that draws the character c: the font's own face when it has a
  // glyph for c, else the installed face that covers c (CJK text in a Latin
  // face); the font's own face when none does.
  void* FaceFor(const std::string& name, bool bold, bool italic, char32_t c);
  // Whether the face the name stands for has a glyph for c (in a symbol
  // face, also at c's place in the symbol area); fallbacks are not asked.
  bool OwnFaceHas(const std::string& name, bool bold, bool italic, char32_t c);
  // The file fontconfig substitutes for a name (empty when none).
  std::string FileFor(const std::string& name, bool bold, bool italic);

 private:
  FontMeasurer();
  ~FontMeasurer();
  struct Impl;
  Impl* impl_;
};

// The character a bullet shows. A Wingdings bullet where that face is not
// installed shows the character Wingdings draws at its code (its arrowhead,
// check mark, squares and diamonds), or "•" for a code not known, never the
// letter the code is elsewhere. A bullet from the private-use area of a
// symbol font this machine lacks (office suites write such bullets, e.g.
// U+E00C in "starbats") means nothing in the face drawn instead: it shows
// as "•", not as an empty box.
char16_t ShownBulletCharacter(const std::string& font, char16_t c);

}  // namespace ppt
