#include "platform/ppt/fonts.h"

#include "platform/base/text.h"
#include "platform/fonts/match.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

namespace ppt {

struct FontMeasurer::Impl {
  std::mutex mutex;
  FT_Library library = nullptr;
  // name|bold|italic -> face (nullptr when nothing could be loaded)
  std::map<std::tuple<std::string, bool, bool>, FT_Face> faces;
  // file|index -> face (each file opened once; nullptr when it cannot be)
  std::map<std::pair<std::string, int>, FT_Face> files;
  // face -> (char -> advance in font units)
  std::map<FT_Face, std::unordered_map<char32_t, long>> advances;

  plx::fonts::FaceMatch Match(const std::string& name, bool bold, bool italic) {
    return plx::fonts::MatchFace(name, bold ? 700 : 400, italic);
  }

  FT_Face Face(const std::string& name, bool bold, bool italic) {
    auto key = std::make_tuple(name, bold, italic);
    if (auto it = faces.find(key); it != faces.end()) return it->second;
    FT_Face face = Open(Match(name, bold, italic));
    faces[key] = face;
    return face;
  }

  FT_Face Open(const plx::fonts::FaceMatch& match) {
    if (auto it = files.find({match.file, match.index}); it != files.end()) return it->second;
    FT_Face face = nullptr;
    if (library && !match.file.empty() &&
        FT_New_Face(library, match.file.c_str(), match.index, &face) != 0)
      face = nullptr;
    files[{match.file, match.index}] = face;
    return face;
  }

  // The face that has a glyph for c: the font's own, else the fallback.
  FT_Face FaceFor(const std::string& name, bool bold, bool italic, char32_t c) {
    FT_Face face = Face(name, bold, italic);
    if (!face || c < 0x20 || FT_Get_Char_Index(face, c) != 0) return face;
    // Symbol faces keep their 8-bit codes in the private area at 0xF000.
    if (c <= 0xFF && FT_Get_Char_Index(face, 0xF000 + c) != 0) return face;
    const auto match = plx::fonts::MatchFaceFor(name, bold ? 700 : 400, italic, c);
    if (match.file.empty()) return face;
    FT_Face fallback = Open(match);
    return fallback ? fallback : face;
  }
};

FontMeasurer& FontMeasurer::Get() {
  static FontMeasurer instance;
  return instance;
}

FontMeasurer::FontMeasurer() : impl_(new Impl) {
  if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

FontMeasurer::~FontMeasurer() {
  for (auto& [key, face] : impl_->files)
    if (face) FT_Done_Face(face);
  if (impl_->library) FT_Done_FreeType(impl_->library);
  delete impl_;
}

void* FontMeasurer::Face(const std::string& name, bool bold, bool italic) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Face(name, bold, italic);
}

void* FontMeasurer::FaceFor(const std::string& name, bool bold, bool italic, char32_t c) {
  std::lock_guard lock(impl_->mutex);
  return impl_->FaceFor(name, bold, italic, c);
}

bool FontMeasurer::OwnFaceHas(const std::string& name, bool bold, bool italic, char32_t c) {
  std::lock_guard lock(impl_->mutex);
  FT_Face face = impl_->Face(name, bold, italic);
  if (!face) return false;
  return FT_Get_Char_Index(face, c) != 0 || (c <= 0xFF && FT_Get_Char_Index(face, 0xF000 + c) != 0);
}

namespace {

// The characters Wingdings shows at the codes decks use for bullets (its
// codes as the file gives them, or in the private area at 0xF000), sorted.
constexpr std::pair<char16_t, char16_t> kWingdings[] = {
    {0x46, 0x261E},  // F: a hand pointing right
    {0x4A, 0x263A},  // J: a smiling face
    {0x6C, 0x25CF},  // l: a black circle
    {0x6D, 0x274D},  // m: a shadowed white circle
    {0x6E, 0x25A0},  // n: a black square
    {0x6F, 0x25A1},  // o: a white square
    {0x71, 0x2751},  // q: a shadowed white square
    {0x72, 0x2752},  // r: the same, shadowed above
    {0x75, 0x25C6},  // u: a black diamond
    {0x76, 0x2756},  // v: a black diamond with a white cross
    {0x77, 0x25C6},  // w: a small black diamond
    {0x9F, 0x2022},  // a bullet
    {0xA7, 0x25AA},  // §: a small black square
    {0xA8, 0x25FB},  // a white square
    {0xAA, 0x2726},  // a four-pointed star
    {0xAB, 0x2605},  // a black star
    {0xD8, 0x27A2},  // Ø: a lit arrowhead pointing right
    {0xE8, 0x2794},  // è: a heavy arrow pointing right
    {0xEF, 0x21E6},  // a white arrow pointing left
    {0xF0, 0x21E8},  // right
    {0xF1, 0x21E7},  // up
    {0xF2, 0x21E9},  // down
    {0xFB, 0x2717},  // û: a ballot cross
    {0xFC, 0x2713},  // ü: a check mark
    {0xFD, 0x2612},  // a ballot box with a cross
    {0xFE, 0x2611},  // a ballot box with a check
};

// Whether the face the name stands for is that face itself, not a substitute.
bool InstalledAsNamed(const std::string& font) {
  return plx::EqualsNoCase(plx::fonts::MatchFace(font, 400, false).family, font);
}

}  // namespace

char16_t ShownBulletCharacter(const std::string& font, char16_t c) {
  if (plx::EqualsNoCase(font, "Wingdings") && !InstalledAsNamed(font)) {
    // The character Wingdings shows at that code; a bullet for a code the
    // table does not know, never the letter the code stands for elsewhere.
    const char16_t code = c >= 0xF000 && c <= 0xF0FF ? static_cast<char16_t>(c - 0xF000) : c;
    const auto it = std::lower_bound(std::begin(kWingdings), std::end(kWingdings), code,
                                     [](const auto& e, char16_t v) { return e.first < v; });
    return it != std::end(kWingdings) && it->first == code ? it->second : u'\u2022';
  }
  const bool privateUse = c >= 0xE000 && c <= 0xF8FF;
  if (!privateUse || FontMeasurer::Get().OwnFaceHas(font, false, false, c)) return c;
  return u'\u2022';
}

std::string FontMeasurer::FileFor(const std::string& name, bool bold, bool italic) {
  std::lock_guard lock(impl_->mutex);
  return impl_->Match(name, bold, italic).file;
}

double FontMeasurer::Advance(const std::string& name, bool bold, bool italic, double size, char32_t c) {
  std::lock_guard lock(impl_->mutex);
  FT_Face face = impl_->FaceFor(name, bold, italic, c);
  if (!face || face->units_per_EM == 0) return size * 0.5;
  auto& cache = impl_->advances[face];
  auto it = cache.find(c);
  if (it == cache.end()) {
    long adv = 0;
    const FT_UInt glyph = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
      adv = face->glyph->metrics.horiAdvance;
    it = cache.emplace(c, adv).first;
  }
  return static_cast<double>(it->second) * size / face->units_per_EM;
}

}  // namespace ppt
