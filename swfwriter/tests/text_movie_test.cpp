// AddText through ConversionModule: texts in whole movies, and the font cache
// across movies written one after another in one process.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/base/paths.h"
#include "platform/base/trace.h"
#include "swfwriter/conversion_module.h"
#include "swfwriter/media/fontcache.h"
#include "swfwriter/media/glyphs.h"
#include "tests/swf/swf_reader.h"

namespace rendivex {
namespace {

struct TextRun {
  std::string text, face;
  int bold = 0, italic = 0, underline = 0;
};

// What a movie's texts draw: for each text, the codes of its glyphs as its
// font holds them, checked against the movie's own DefineFont2 tags.
struct MovieTexts {
  std::map<uint16_t, swftest::Font> fonts;  // by id
  std::vector<std::string> drawn;           // per text, the low bytes of its glyphs' codes
  std::vector<uint16_t> order;              // tag codes of the top level
};

MovieTexts Inspect(const swftest::Movie& movie) {
  MovieTexts m;
  for (const auto& tag : movie.tags) {
    m.order.push_back(tag.code);
    if (tag.code == kTagDefineFont2) {
      auto f = swftest::ReadDefineFont2(tag.body);
      m.fonts.emplace(f.id, std::move(f));
    } else if (tag.code == kTagDefineText2) {
      const auto t = swftest::ReadDefineText2(tag.body);
      std::string drawn;
      for (const auto& r : t.records) {
        const auto font = m.fonts.find(r.fontId);
        if (r.flags & 0x08) {
          EXPECT_NE(font, m.fonts.end()) << "text uses a font not defined before it";
        }
        if (font == m.fonts.end()) continue;
        for (const auto& [glyph, advance] : r.entries) {
          EXPECT_LT(glyph, font->second.glyphs.size()) << "glyph index outside its font";
          const auto& codes = font->second.codes;
          if (glyph < codes.size()) drawn.push_back(static_cast<char>(codes[glyph]));
        }
      }
      m.drawn.push_back(drawn);
    }
  }
  return m;
}

class TextMovieTest : public ::testing::Test {
 protected:
  swftest::Movie Write(const std::string& name, const std::vector<TextRun>& runs) {
    ConversionModule module;
    const std::string path = (dir_.path() / name).string();
    EXPECT_EQ(module.OpenSwf(path, 6000, 4000, 12, 1), S_OK);
    EXPECT_EQ(module.BeginSprite("Slide", 0, 0, 6000, 4000, 1, 0), S_OK);
    int depth = 1;
    for (const TextRun& r : runs) {
      EXPECT_EQ(module.AddText("t" + std::to_string(depth), r.text, r.face, 200, 400 * depth,
                               depth, 0, 0, 0, 255, 14, r.bold, r.italic, r.underline),
                S_OK);
      ++depth;
    }
    EXPECT_EQ(module.EndSprite(), S_OK);
    EXPECT_EQ(module.CloseSwf(), S_OK);
    return swftest::ParseFile(path);
  }
  plx::TempDir dir_{"swftext"};
};

TEST_F(TextMovieTest, FontsComeFirstAndTextsDrawTheirCharacters) {
  const auto movie = Write("one.swf", {{"Hello", "Arial"}, {"World", "Arial", 1, 0, 1}});
  const MovieTexts m = Inspect(movie);
  ASSERT_EQ(m.fonts.size(), 2u);
  EXPECT_EQ(m.order[0], kTagDefineFont2);
  EXPECT_EQ(m.order[1], kTagDefineFont2);
  EXPECT_EQ(m.drawn, (std::vector<std::string>{"Hello", "World"}));
  EXPECT_TRUE(CachedFonts().empty());
  // The underlined run brings its bar; the slide sprite places both text sprites.
  EXPECT_EQ(swftest::CountCode(movie.tags, kTagDefineShape3), 1);
}

TEST_F(TextMovieTest, MoviesInOneProcessEachCarryTheGlyphsTheyUse) {
  ResetGlyphWorkStats();
  const MovieTexts first = Inspect(Write("a.swf", {{"abc", "Times New Roman"}, {"ab", "Arial"}}));
  const GlyphWorkStats afterFirst = GetGlyphWorkStats();
  const MovieTexts second = Inspect(Write("b.swf", {{"cab", "Times New Roman"}, {"d", "Arial"}}));
  const GlyphWorkStats afterSecond = GetGlyphWorkStats();

  EXPECT_EQ(first.drawn, (std::vector<std::string>{"abc", "ab"}));
  EXPECT_EQ(second.drawn, (std::vector<std::string>{"cab", "d"}));
  // Each movie defines its own fonts with new ids, holding exactly its own glyphs.
  std::set<uint16_t> ids;
  for (const auto& [id, f] : first.fonts) ids.insert(id);
  for (const auto& [id, f] : second.fonts) EXPECT_FALSE(ids.count(id));
  ASSERT_EQ(second.fonts.size(), 2u);
  EXPECT_EQ(second.fonts.begin()->second.codes, (std::vector<uint16_t>{'c', 'a', 'b'}));
  EXPECT_EQ(std::next(second.fonts.begin())->second.codes, (std::vector<uint16_t>{'d'}));
  // The same glyph has the same outline in both movies ...
  EXPECT_EQ(first.fonts.begin()->second.glyphs[2], second.fonts.begin()->second.glyphs[0]);
  // ... and only the new character was read from the font file.
  EXPECT_EQ(afterSecond.outlinesRead - afterFirst.outlinesRead, 1u);
}

// A shape of a hundred thousand paragraphs asks for more texts than a movie
// has character ids: the first text past the last id fails and is traced once,
// every later one fails at once without a trace, and the movie's close says why.
TEST_F(TextMovieTest, TextsPastTheLastCharacterIdAreToldOnce) {
  std::vector<std::string> traced;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) {
    if (fields.find("Too many characters") != std::string_view::npos) traced.emplace_back(fields);
  });
  ConversionModule module;
  ASSERT_EQ(module.OpenSwf((dir_.path() / "full.swf").string(), 100, 100, 12, 0), S_OK);
  ASSERT_EQ(module.BeginSprite("s", 0, 0, 100, 100, 1, 0), S_OK);
  int added = 0, refused = 0;
  for (int i = 0; i < 40000; ++i) {
    if (module.AddText("t" + std::to_string(i), "a", "Arial", 0, 0, i + 1, 0, 0, 0, 255, 12, 0, 0,
                       0) == S_OK)
      ++added;
    else
      ++refused;
  }
  module.EndSprite();
  EXPECT_GT(added, 20000);
  EXPECT_EQ(added + refused, 40000);
  EXPECT_EQ(traced.size(), 1u);
  std::string error;
  module.GetLastError(&error);
  EXPECT_NE(error.find("Too many characters in one movie"), std::string::npos) << error;
  // The movie is incomplete: its close fails with that reason, traced no more.
  const HRESULT closed = module.CloseSwf();
  plx::SetTraceTap(nullptr);
  EXPECT_EQ(closed, S_FALSE);
  EXPECT_EQ(traced.size(), 1u);
  module.GetLastError(&error);
  EXPECT_NE(error.find("Too many characters in one movie"), std::string::npos) << error;
  // The next movie has every id again.
  ASSERT_EQ(module.OpenSwf((dir_.path() / "next.swf").string(), 100, 100, 12, 0), S_OK);
  ASSERT_EQ(module.BeginSprite("s", 0, 0, 100, 100, 1, 0), S_OK);
  EXPECT_EQ(module.AddText("t", "a", "Arial", 0, 0, 1, 0, 0, 0, 255, 12, 0, 0, 0), S_OK);
  module.EndSprite();
  EXPECT_EQ(module.CloseSwf(), S_OK);
}

// What fails because characters were left out (a sprite never begun that is
// ended) is not told again: the last error stays why, and the movie is
// written with what it holds.
TEST_F(TextMovieTest, WhatFollowsFromRunningOutIsNotToldAgain) {
  std::vector<std::string> traced;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) { traced.emplace_back(fields); });
  ConversionModule module;
  const std::filesystem::path file = dir_.path() / "short.swf";
  const uint16_t first = PeekCharacterId();
  ASSERT_EQ(module.OpenSwf(file.string(), 100, 100, 12, 0), S_OK);
  ASSERT_EQ(module.BeginSprite("s", 0, 0, 100, 100, 1, 0), S_OK);
  EXPECT_EQ(module.AddText("t1", "a", "Arial", 0, 0, 1, 0, 0, 0, 255, 12, 0, 0, 0), S_OK);
  EXPECT_EQ(module.EndSprite(), S_OK);
  // The movie holds what it has so far, and not one character more.
  SetMostCharactersOfMovieForTesting(PeekCharacterId() - first);
  EXPECT_EQ(module.BeginSprite("u", 0, 0, 100, 100, 2, 0), S_FALSE);
  EXPECT_EQ(module.AddText("t2", "b", "Arial", 0, 0, 1, 0, 0, 0, 255, 12, 0, 0, 0), S_FALSE);
  EXPECT_EQ(module.EndSprite(), S_FALSE);
  const HRESULT closed = module.CloseSwf();
  plx::SetTraceTap(nullptr);
  SetMostCharactersOfMovieForTesting(0);
  EXPECT_EQ(closed, S_FALSE);
  std::string error;
  module.GetLastError(&error);
  EXPECT_TRUE(error.starts_with(kTooManyCharacters)) << error;
  const auto told = [&](std::string_view what) {
    return std::count_if(traced.begin(), traced.end(),
                         [&](const std::string& t) { return t.find(what) != t.npos; });
  };
  EXPECT_EQ(told(kTooManyCharacters), 1) << ::testing::PrintToString(traced);
  EXPECT_EQ(told("sprite"), 0) << ::testing::PrintToString(traced);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST_F(TextMovieTest, TextWithoutAnOpenMovieIsRefused) {
  ConversionModule module;
  EXPECT_EQ(module.AddText("t", "x", "Arial", 0, 0, 1, 0, 0, 0, 255, 12, 0, 0, 0), S_FALSE);
  std::string error;
  module.GetLastError(&error);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(CachedFonts().empty());  // nothing was started for the refused text
}

}  // namespace
}  // namespace rendivex
