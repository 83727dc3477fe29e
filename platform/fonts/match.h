// The one font match of the system: a face name and style to the installed
// font file that stands for it. The SWF writer's glyphs and the presentation
// model's text metrics both ask here, so the text a movie shows and the text
// the model lays out come from the same face.
//
// fontconfig chooses (with the desktop's substitutions: the Liberation faces
// for the common presentation faces, DejaVu for the rest), after the faces
// made with the metrics of Calibri and Cambria (Carlito, Caladea) for those
// names. Answers are kept for the life of the process; calls may come from
// any thread.
#pragma once

#include <string>
#include <string_view>

namespace plx::fonts {

struct FaceMatch {
  std::string file;    // the font file; empty when nothing usable is installed
  int index = 0;       // the face's index inside the file
  std::string family;  // the family of the face chosen
  bool operator==(const FaceMatch&) const = default;
};

// weight: 400 regular, 700 bold (OpenType weight classes); an empty name asks
// for the default face.
FaceMatch MatchFace(std::string_view name, int weight, bool italic);

// The face that shows the character c where the face MatchFace gives has no
// glyph for it (CJK text in a Latin face): the first face of fontconfig's
// list of substitutes for the name and style that covers c. Empty file when
// no installed face covers it. Answers are cached per character.
FaceMatch MatchFaceFor(std::string_view name, int weight, bool italic, char32_t c);

}  // namespace plx::fonts
