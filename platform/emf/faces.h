// The faces of a metafile's text: the one font match of the system
// (platform/fonts) loaded with FreeType, so a picture's text is drawn in the
// face the movies and the model use, and nothing is asked of Cairo's own
// font lookup (whose caches keep fontconfig's objects beyond any release).
#pragma once

#include <cairo.h>

#include <string>

namespace plx::emf {

// A Cairo font face for the face name and style (a new reference, for the
// caller to destroy); null when no installed face can be loaded. The FreeType
// faces behind it are kept for the process and released at its end.
cairo_font_face_t* FontFaceFor(const std::string& name, bool bold, bool italic);

}  // namespace plx::emf
