// The localisation library as its callers meet it: loaded by file, asked for
// texts and pictures by id.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "localres/client.h"

namespace localres {
namespace {

// Overwrites the variable, so a value from the outer environment cannot choose the library. EXPECT
// is used because a function returning a value cannot use ASSERT; each caller stops its own test
// on null.
std::shared_ptr<IResourceClass> Open() {
  setenv(kEnvLibrary, LOCALRES_LIBRARY, 1);
  auto resources = OpenResources();
  EXPECT_NE(resources, nullptr) << LibraryPath();
  return resources;
}

// Looks the text up through a copy of the id, then compares the two to prove the by-reference
// argument was left alone.
std::string Text(IResourceClass& r, std::int16_t id) {
  std::int16_t asked = id;
  std::string text = r.GetTessalyString(asked);
  EXPECT_EQ(asked, id) << "the id is passed by reference and must not change";
  return text;
}

// Reads a little-endian number from the highest byte down: 28 00 00 00 in hex gives 40. The
// bounds-checked at() throws if the file is too short, instead of reading past its end.
std::uint32_t Le(const std::string& b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
  return v;
}

TEST(LocalResources, MenuTextsAreFoundByTheirIds) {
  auto r = Open();
  ASSERT_TRUE(r);
  const struct {
    std::int16_t id;
    const char* text;
  } cases[] = {
      {101, "&Tessaly"},
      {102, "&Record Narration..."},
      {104, "&Publish..."},
      {106, "Slide &Properties..."},
      {113, "&Options..."},
      {116, "&About"},
      {117, "Tessaly Archive..."},
      {119, "Insert/Edit Flash Movie/Web Object..."},
      {120, "Clear Flash Movie/Web Object"},
      {0, ""},
      {100, ""},
      {121, ""},
      {-1, ""},
  };
  // The cases include 100 and 121, the ids just outside the menu's range, which must give an empty
  // string and not a neighbour's text.
  for (const auto& c : cases) EXPECT_EQ(Text(*r, c.id), c.text) << c.id;
}

TEST(LocalResources, TheRepositoryItemTakesALetterOfTheMakersNameNoOtherItemUses) {
  auto r = Open();
  ASSERT_TRUE(r);
  // The access key is the character after the first '&', in lower case so that 'T' and 't' clash.
  // No '&', or one at the very end, gives '\0'.
  auto key = [](const std::string& text) {
    const auto at = text.find('&');
    return at == std::string::npos || at + 1 >= text.size()
               ? '\0'
               : static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 1])));
  };
  const std::string repository = Text(*r, 114);
  ASSERT_EQ(repository.rfind("Access ", 0), 0u) << repository;
  ASSERT_NE(repository.find(" Repository..."), std::string::npos) << repository;
  // "Access " is 7 characters and " Repository..." is 14, so this cuts out just the name, with its
  // '&' still inside for key() to find.
  std::string name = repository.substr(7, repository.size() - 7 - 14);
  const char chosen = key(name);
  ASSERT_NE(chosen, '\0') << repository;
  // Erasing needs a '&' to be there, which the check on the chosen key has just established.
  name.erase(name.find('&'), 1);
  EXPECT_EQ(name, "Tessaly");
  for (std::int16_t id = 102; id <= 120; ++id) {
    // The repository item would clash with itself.
    if (id == 114) continue;
    EXPECT_NE(key(Text(*r, id)), chosen) << Text(*r, id);
  }
}

// A run of ids that share one size, both ends included.
struct Expected {
  std::int16_t first, last;
  int width, height;
};

TEST(LocalResources, EveryPictureIsABitmapOfItsSizeAndDepth) {
  auto r = Open();
  ASSERT_TRUE(r);
  const Expected table[] = {
      {101, 101, 286, 153}, {102, 122, 173, 41}, {123, 125, 37, 19},  {126, 128, 47, 19},
      {129, 131, 37, 19},   {132, 137, 41, 19},  {138, 138, 111, 16}, {139, 141, 44, 16},
      {142, 144, 51, 16},   {146, 156, 32, 32},
  };
  for (const Expected& e : table) {
    for (std::int16_t id = e.first; id <= e.last; ++id) {
      std::int16_t asked = id, type = 0;
      const auto picture = r->GetTessalyPicture(asked, type);
      ASSERT_NE(picture, nullptr) << id;
      const int bits = id == 155 ? 8 : 24;
      EXPECT_EQ(picture->width, e.width) << id;
      EXPECT_EQ(picture->height, e.height) << id;
      EXPECT_EQ(picture->bitsPerPixel, bits) << id;
      // The bytes are a whole bitmap file whose headers agree with the size.
      const std::string& b = picture->bmp;
      // 54 is the 14-byte file header plus the 40-byte info header; the fixed offsets read below
      // lie within it.
      ASSERT_GE(b.size(), 54u) << id;
      EXPECT_EQ(b.substr(0, 2), "BM") << id;
      EXPECT_EQ(Le(b, 2, 4), b.size()) << id;
      EXPECT_EQ(Le(b, 14, 4), 40u) << id;
      EXPECT_EQ(static_cast<int>(Le(b, 18, 4)), e.width) << id;
      EXPECT_EQ(static_cast<int>(Le(b, 22, 4)), e.height) << id;
      EXPECT_EQ(static_cast<int>(Le(b, 28, 2)), bits) << id;
      const std::uint32_t palette = bits == 8 ? 256 : 0;
      EXPECT_EQ(Le(b, 46, 4), palette) << id;
      // Rows are padded to a multiple of four bytes: 173 pixels at 24 bits take 519 bytes, stored
      // as 520.
      const std::uint32_t stride = ((e.width * bits / 8) + 3) & ~3u;
      // The pixel offset skips both headers and four bytes per palette entry, so it is 54 at 24
      // bits and 54 + 1024 = 1078 for picture 155.
      EXPECT_EQ(Le(b, 10, 4), 54 + 4 * palette) << id;
      EXPECT_EQ(b.size(), 54 + 4 * palette + stride * e.height) << id;
    }
  }
}

TEST(LocalResources, IdsWithoutAPictureGiveNoObject) {
  auto r = Open();
  ASSERT_TRUE(r);
  // 145 is a gap between the last button and the first icon; 100 and 157 lie just outside the
  // range.
  for (std::int16_t id : {0, 100, 145, 157, 200}) {
    std::int16_t asked = id, type = 0;
    EXPECT_EQ(r->GetTessalyPicture(asked, type), nullptr) << id;
  }
}

TEST(LocalResources, ThePictureTypeChangesNeitherThePictureNorItself) {
  auto r = Open();
  ASSERT_TRUE(r);
  std::string first;
  for (std::int16_t type : {0, 1, 7, -3}) {
    std::int16_t id = 147, asked = type;
    const auto picture = r->GetTessalyPicture(id, asked);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(id, 147);
    EXPECT_EQ(asked, type);
    // The first type's bytes become the reference that the later types are compared with.
    if (first.empty()) first = picture->bmp;
    EXPECT_EQ(picture->bmp, first) << type;
  }
}

TEST(LocalResources, AButtonsPressedDisabledAndNormalPicturesDiffer) {
  auto r = Open();
  ASSERT_TRUE(r);
  for (std::int16_t first : {102, 108, 123, 139}) {
    std::set<std::string> seen;
    for (std::int16_t id = first; id < first + 3; ++id) {
      std::int16_t asked = id, type = 0;
      seen.insert(r->GetTessalyPicture(asked, type)->bmp);
    }
    // The set merges equal byte strings, so three entries mean that no two states look alike.
    EXPECT_EQ(seen.size(), 3u) << first;
  }
}

// Each ctest test is its own process, so each sees the library its
// environment names.
TEST(LocalResources, ASecondBuildPutInPlaceAnswersWithItsOwnTexts) {
  ASSERT_EQ(setenv(kEnvLibrary, LOCALRES_TRANSLATED, 1), 0);
  auto r = OpenResources();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Text(*r, 104), "&Veröffentlichen...");
  EXPECT_EQ(Text(*r, 107), "") << "an id the translated table leaves out";
  std::int16_t id = 101, type = 0;
  // The translated library replaces only the strings here; it must still serve pictures.
  EXPECT_NE(r->GetTessalyPicture(id, type), nullptr);
}

TEST(LocalResources, AMissingLibraryGivesNoObject) {
  ASSERT_EQ(setenv(kEnvLibrary, "/nonexistent/libtsylocalres.so", 1), 0);
  EXPECT_EQ(OpenResources(), nullptr);
  const char* source = std::getenv("PLX_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  // This file exists but is not a shared library, so it exercises a failed load and not just a
  // missing path. The test needs PLX_SOURCE_DIR in its environment to find it.
  const std::string notALibrary = std::string(source) + "/localres/strings.inc";
  ASSERT_EQ(setenv(kEnvLibrary, notALibrary.c_str(), 1), 0);
  EXPECT_EQ(OpenResources(), nullptr) << "a file that is no library";
}

}  // namespace
}  // namespace localres
