// The publish's fast paths against the publish without them, deck by deck: a
// deck published with "PublishInParallel" and "KeepJpegPictures" off (each
// movie in turn, every picture encoded again) and, from a copy of the same
// file, with them on. Both give the same files and the same saved tags; the
// movies are the same byte for byte but for the JPEG pictures kept as stored,
// which must be the deck's own files and show the picture the encoded one
// shows (and only the rectangle that shows such a picture may differ, by its
// fill's scale).
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "engine/publish/bench/picture_deck.h"
#include "engine/publish/tests/publish_world.h"
#include "platform/base/clock.h"
#include "platform/base/text.h"
#include "platform/base/trace.h"
#include "platform/ppt/tags.h"
#include "swfwriter/media/bitmap.h"
#include "swfwriter/model/format.h"
#include "swfwriter/media/image_decode.h"
#include "tests/swf/swf_reader.h"

namespace tsy::publish_tests {
namespace {

constexpr uint16_t kJpeg2 = 21, kJpeg3 = 35, kLossless2 = 36, kShape3 = 32;

rendivex::RgbaImage Decoded(const std::string& jpeg) {
  plx::Result<rendivex::RgbaImage> image = rendivex::DecodePicture(jpeg);
  if (!image) throw std::runtime_error(image.Reason());
  return *std::move(image);
}

// A picture as a movie's bitmap tag holds it: straight RGBA.
rendivex::RgbaImage BitmapPixels(const swftest::Tag& tag) {
  const swftest::Bytes& b = tag.body;
  if (tag.code == kJpeg2) return Decoded(std::string(b.begin() + 6, b.end() - 2));  // between FF D9 FF D8 and FF D9
  if (tag.code == kJpeg3) {
    const size_t length = swftest::U32(b, 2);
    rendivex::RgbaImage image =
        Decoded(std::string(b.begin() + 6, b.begin() + 6 + static_cast<long>(length)));
    const swftest::Bytes alpha = swftest::Inflate(b, 6 + length);
    for (size_t i = 0; i < alpha.size() && i * 4 + 3 < image.rgba.size(); ++i)
      image.rgba[i * 4 + 3] = alpha[i];
    return image;
  }
  // DefineBitsLossless2, format 5: premultiplied ARGB.
  rendivex::RgbaImage image{swftest::U16(b, 3), swftest::U16(b, 5), {}};
  const swftest::Bytes argb = swftest::Inflate(b, 7);
  for (size_t i = 0; i + 3 < argb.size(); i += 4) {
    const unsigned a = argb[i];
    auto un = [&](uint8_t c) { return uint8_t(a ? std::min(255u, c * 255u / a) : 0); };
    image.rgba.insert(image.rgba.end(), {un(argb[i + 1]), un(argb[i + 2]), un(argb[i + 3]),
                                         uint8_t(a)});
  }
  return image;
}

// The root-mean-square difference of two pictures' colours (0 … 1), the
// second sampled (bilinearly) at the first's size; 1 when either has
// transparent pixels (a picture kept as stored is opaque).
double Difference(const rendivex::RgbaImage& a, const rendivex::RgbaImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const double fx = std::clamp((x + 0.5) * b.width / a.width - 0.5, 0.0, b.width - 1.0);
      const double fy = std::clamp((y + 0.5) * b.height / a.height - 0.5, 0.0, b.height - 1.0);
      const int x0 = int(fx), y0 = int(fy);
      const int x1 = std::min(x0 + 1, b.width - 1), y1 = std::min(y0 + 1, b.height - 1);
      const uint8_t* p = &a.rgba[(size_t(y) * a.width + x) * 4];
      if (p[3] != 255) return 1;
      for (int c = 0; c < 3; ++c) {
        auto at = [&](int xx, int yy) { return b.rgba[(size_t(yy) * b.width + xx) * 4 + c]; };
        const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * (fx - x0);
        const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * (fx - x0);
        const double d = (p[c] - (top + (bottom - top) * (fy - y0))) / 255.0;
        sum += d * d;
      }
    }
  }
  return std::sqrt(sum / (3.0 * a.width * a.height));
}

// Every file of a folder by its path inside it.
std::map<std::string, std::string> Files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file())
      files[e.path().lexically_relative(folder).string()] = plx::ReadFileBytes(e.path()).value();
  return files;
}

// The deck's tags as saved: the presentation's and every slide's, the
// world's folder written as "<root>".
std::vector<std::string> SavedTags(PublishWorld& w, const fs::path& deck) {
  auto p = w.app->PresentationsOpen(deck);
  std::vector<std::string> tags;
  auto add = [&](const std::string& owner, ppt::Tags& t) {
    for (int i = 1; i <= t.Count(); ++i)
      tags.push_back(owner + " " + t.Name(i) + "=" +
                     plx::ReplaceAll(t.Value(i), w.root.path().string(), "<root>"));
  };
  add("deck", p->Tags());
  for (int i = 1; i <= p->Slides().Count(); ++i) add("slide" + std::to_string(i), p->Slides()(i)->Tags());
  p->Close();
  return tags;
}

struct Published {
  std::map<std::string, std::string> files;
  std::vector<std::string> tags;
  std::vector<std::string> madeAhead;  // the run's "Pictures made ahead" lines
};

Published Publish(const fs::path& deck, bool fast) {
  // Character ids go on from movie to movie in a process: both publishes
  // start from the same one.
  rendivex::SetNextCharacterIdForTesting(1);
  PublishWorld w;
  plx::SeededRandom random(61);
  plx::SetDefaultRandom(&random);
  const fs::path file = w.root.path() / "deck.pptx";
  fs::copy_file(deck, file);
  w.deck = w.app->PresentationsOpen(file);
  w.Set("PublishInParallel", fast ? "1" : "0");
  w.Set("KeepJpegPictures", fast ? "1" : "0");
  std::vector<std::string> ahead;
  plx::SetTraceTap([&](std::string_view, std::string_view fields) {
    if (fields.starts_with("Pictures made ahead")) ahead.emplace_back(fields);
  });
  const ConversionOutcome& o = w.Publish();
  plx::SetTraceTap({});
  plx::SetDefaultRandom(nullptr);
  EXPECT_TRUE(o.completed) << o.failure;
  return {Files(w.Output()), SavedTags(w, file), ahead};
}

// The deck's media parts, read with the test's zip reader.
std::set<std::string> MediaOf(const fs::path& deck) {
  std::set<std::string> media;
  int error = 0;
  zip_t* z = zip_open(deck.c_str(), ZIP_RDONLY, &error);
  if (!z) return media;
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) != 0 || !std::string(st.name).starts_with("ppt/media/"))
      continue;
    std::string bytes(st.size, '\0');
    if (zip_file_t* f = zip_fopen_index(z, i, 0)) {
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
      media.insert(std::move(bytes));
    }
  }
  zip_close(z);
  return media;
}

// Compares one movie of each publish; counts the pictures kept as stored.
void CompareMovies(const std::string& name, const std::string& slow, const std::string& fast,
                   const std::set<std::string>& media, int& kept) {
  SCOPED_TRACE(name);
  if (slow == fast) return;
  const swftest::Movie a = swftest::Parse(swftest::Bytes(slow.begin(), slow.end()));
  const swftest::Movie b = swftest::Parse(swftest::Bytes(fast.begin(), fast.end()));
  ASSERT_EQ(a.tags.size(), b.tags.size());
  EXPECT_EQ(std::tie(a.signature, a.xmax, a.ymax, a.frameRate, a.frameCount),
            std::tie(b.signature, b.xmax, b.ymax, b.frameRate, b.frameCount));
  std::map<uint16_t, std::pair<int, int>> keptSizes;  // a kept picture's bitmap id: its size
  for (size_t i = 0; i < a.tags.size(); ++i) {
    const swftest::Tag& x = a.tags[i];
    const swftest::Tag& y = b.tags[i];
    if (x.code == y.code && x.body == y.body) continue;
    if (y.code == kJpeg2 && (x.code == kJpeg3 || x.code == kLossless2)) {
      EXPECT_EQ(swftest::U16(x.body, 0), swftest::U16(y.body, 0)) << "tag " << i;
      const std::string stored(y.body.begin() + 6, y.body.end() - 2);
      EXPECT_TRUE(media.count(stored)) << "tag " << i << ": not a picture of the deck";
      const rendivex::RgbaImage raster = BitmapPixels(x), jpeg = BitmapPixels(y);
      EXPECT_LE(jpeg.width, raster.width);
      EXPECT_LE(jpeg.height, raster.height);
      EXPECT_LT(Difference(raster, jpeg), 0.04) << "tag " << i;
      keptSizes[swftest::U16(y.body, 0)] = {jpeg.width, jpeg.height};
      ++kept;
      continue;
    }
    // The rectangle of a kept picture may differ by its fill alone.
    ASSERT_EQ(x.code, kShape3) << "tag " << i << " differs";
    ASSERT_EQ(y.code, kShape3) << "tag " << i << " differs";
    const auto f = swftest::FirstBitmapFill(x), g = swftest::FirstBitmapFill(y);
    ASSERT_TRUE(f && g && keptSizes.count(g->bitmap)) << "tag " << i << " differs";
    const swftest::Rect r = swftest::ShapeBounds(x), s = swftest::ShapeBounds(y);
    EXPECT_EQ(std::tie(r.xmin, r.xmax, r.ymin, r.ymax), std::tie(s.xmin, s.xmax, s.ymin, s.ymax));
    EXPECT_EQ(f->bitmap, g->bitmap);
    EXPECT_DOUBLE_EQ(f->sx, 20.0);
  }
  // Every kept picture is stretched over the whole rectangle that shows it.
  for (const swftest::Tag& y : b.tags) {
    if (y.code != kShape3) continue;
    const auto g = swftest::FirstBitmapFill(y);
    const auto size = g ? keptSizes.find(g->bitmap) : keptSizes.end();
    if (size == keptSizes.end()) continue;
    const swftest::Rect r = swftest::ShapeBounds(y);
    EXPECT_NEAR(g->sx * size->second.first, r.xmax - r.xmin, 20.0);
    EXPECT_NEAR(g->sy * size->second.second, r.ymax - r.ymin, 20.0);
  }
}

struct DeckCase {
  const char* name;
  std::function<fs::path(const fs::path& folder)> deck;
  int keptAtLeast;  // pictures the fast publish keeps as stored
  int aheadAtLeast;  // picture parts the fast publish makes ahead (slides and thumbnails), every one taken
};

fs::path Fixture(const char* relative) { return fs::path(PLX_SOURCE_DIR) / relative; }

// A title slide and one slide of each kind of photograph; the sample (text,
// bullets, shapes, a group, a table, animations); a picture of every format a
// deck holds (PNG, TIFF, PDF, WMF, EMF).
const DeckCase kDecks[] = {
    {.name = "photographs",
     .deck =
         [](const fs::path& folder) {
           const fs::path deck = folder / "photos.pptx";
           bench::WritePhotoDeck(deck, 4);
           return deck;
         },
     .keptAtLeast = 1,
     .aheadAtLeast = 3},
    {.name = "sample",
     .deck = [](const fs::path&) { return Fixture("samples/sample.pptx"); },
     .keptAtLeast = 0,
     .aheadAtLeast = 0},
    {.name = "pictures",
     .deck = [](const fs::path&) { return Fixture("engine/publish/tests/fixtures/slides/pictures.pptx"); },
     .keptAtLeast = 0,
     .aheadAtLeast = 0},
};

void PrintTo(const DeckCase& c, std::ostream* out) { *out << c.name; }

class FastPaths : public ::testing::TestWithParam<DeckCase> {};

TEST_P(FastPaths, PublishTheSameAsEachMovieInTurnWithEveryPictureEncoded) {
  const DeckCase& c = GetParam();
  plx::TempDir folder("fastpaths");
  const fs::path deck = c.deck(folder.path());
  const Published slow = Publish(deck, false);
  const Published fast = Publish(deck, true);
  const std::set<std::string> media = MediaOf(deck);
  std::vector<std::string> slowNames, fastNames;
  for (const auto& [name, bytes] : slow.files) slowNames.push_back(name);
  for (const auto& [name, bytes] : fast.files) fastNames.push_back(name);
  ASSERT_EQ(slowNames, fastNames);
  int kept = 0;
  for (const auto& [name, bytes] : slow.files) {
    if (name.ends_with(".swf")) {
      CompareMovies(name, bytes, fast.files.at(name), media, kept);
    } else {
      EXPECT_TRUE(bytes == fast.files.at(name)) << name;
    }
  }
  EXPECT_GE(kept, c.keptAtLeast);
  EXPECT_EQ(slow.tags, fast.tags);
  // Made ahead only with the workers, and every part made ahead drawn: a
  // sprite drawn otherwise than foreseen makes its own, slower.
  EXPECT_TRUE(slow.madeAhead.empty());
  int ahead = 0;
  for (const std::string& line : fast.madeAhead) {
    int taken = -1, offered = -1;
    char what[32] = "";
    ASSERT_EQ(std::sscanf(line.c_str(), "Pictures made ahead for the %31[a-z]:\t%d\tof\t%d", what,
                          &taken, &offered),
              3)
        << line;
    EXPECT_EQ(taken, offered) << line;
    ahead += offered;
  }
  EXPECT_GE(ahead, c.aheadAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Decks, FastPaths, ::testing::ValuesIn(kDecks),
                         [](const ::testing::TestParamInfo<DeckCase>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace tsy::publish_tests
