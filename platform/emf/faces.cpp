/*
 * Finds the font file for a name and style and wraps it as a Cairo font face. The FreeType faces
 * sit in one table for the process, keyed by file and index and guarded by a mutex; FontFaceFor
 * looks a face up there and builds a new Cairo face round it on each call.
 */
#include "platform/emf/faces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>
#include <utility>

#include "platform/fonts/match.h"

namespace plx::emf {

namespace {

class Faces {
 public:
  static Faces& Get() {
    static Faces faces;
    return faces;
  }

  // The face of the match, loaded once; null when it cannot be.
  FT_Face Face(const plx::fonts::FaceMatch& match) {
    std::lock_guard lock(mutex_);
    const auto key = std::make_pair(match.file, match.index);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;
    FT_Face face = nullptr;
    if (library_ && !match.file.empty() &&
        FT_New_Face(library_, match.file.c_str(), match.index, &face) != 0)
      face = nullptr;
    // A failed load is stored as null too, so the same file is not tried again.
    faces_.emplace(key, face);
    return face;
  }

 private:
  Faces() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  // The faces must go first, because FT_Done_FreeType also destroys the faces that still belong to
  // the library.
  ~Faces() {
    for (auto& [key, face] : faces_)
      if (face) FT_Done_Face(face);
    if (library_) FT_Done_FreeType(library_);
  }

  std::mutex mutex_;
  FT_Library library_ = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces_;
};

}  // namespace

cairo_font_face_t* FontFaceFor(const std::string& name, bool bold, bool italic) {
  FT_Face face = Faces::Get().Face(plx::fonts::MatchFace(name, bold ? 700 : 400, italic));
  if (!face) return nullptr;
  cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  // A style the face itself lacks is made up, as the movies' glyphs make it.
  unsigned synthesize = 0;
  if (bold && !(face->style_flags & FT_STYLE_FLAG_BOLD)) synthesize |= CAIRO_FT_SYNTHESIZE_BOLD;
  if (italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC))
    synthesize |= CAIRO_FT_SYNTHESIZE_OBLIQUE;
  if (synthesize != 0) cairo_ft_font_face_set_synthesize(cf, synthesize);
  return cf;
}

}  // namespace plx::emf
