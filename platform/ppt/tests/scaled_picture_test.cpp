// Pictures drawn much smaller than their pixels: made and scaled once for
// every copy and every picture sharing the pixels, and drawn as before.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/ppt/builder.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/render.h"
#include "platform/ppt/scaled_picture.h"

namespace ppt {
namespace {

// width x height pixels, the left half red and the right half blue.
Image Halves(int width, int height) {
  Image img{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t(y) * width + x) * 4];
      p[0] = x < width / 2 ? 255 : 0;
      p[2] = x < width / 2 ? 0 : 255;
      p[3] = 255;
    }
  return img;
}

std::array<int, 4> At(const Image& img, int x, int y) {
  const std::uint8_t* p = &img.rgba[(std::size_t(y) * img.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

class ScaledPictures : public ::testing::Test {
 protected:
  void SetUp() override { b_.Slide(); }
  std::shared_ptr<Application> app_ = Application::Create();
  PresentationBuilder b_{*app_};
  Shapes& shapes() { return b_.slide().Shapes(); }
};

TEST_F(ScaledPictures, APictureDrawnSmallIsMadeAndScaledOnceForEveryPictureSharingIt) {
  int made = 0;
  const PictureData data = PictureData::Deferred([&] {
    ++made;
    return Halves(1200, 600);
  });
  // 90 x 45 points: 120 x 60 pixels at 96 dpi, a tenth of the picture.
  auto first = shapes().AddPicture(data, 0, 0, 90, 45);
  auto second = shapes().AddPicture(PictureData::SharingPixels(data), 200, 0, 90, 45);
  EXPECT_FALSE(second->picture_data_raw().ready()) << "made for a shape on its own first use";
  const Image a = RenderShapes({first});
  const Image b = RenderShapes({second});
  const Image again = RenderShapes({first});
  EXPECT_EQ(made, 1);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, again);
  ASSERT_EQ(a.width, 120);
  EXPECT_EQ(At(a, 10, 30), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(At(a, 110, 30), (std::array<int, 4>{0, 0, 255, 255}));
  // A thumbnail draws from the scaled copy too; the picture's own pixels
  // were let go and are made again only when asked for.
  const Image thumb = RenderShapes({first}, 24, 12);
  EXPECT_EQ(At(thumb, 2, 6), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(made, 1);
  EXPECT_EQ(first->PictureImage().width, 1200);
  EXPECT_EQ(made, 2);
}

TEST_F(ScaledPictures, CropsAndSizesDrawAsTheFullPictureWould) {
  // The right half cropped away (crop values are points of the picture at 96 dpi).
  auto cropped =
      shapes().AddPicture(PictureData::Deferred([] { return Halves(800, 400); }), 0, 0, 60, 60);
  cropped->PictureFormat().CropRight = 300;  // 400 pixels
  const Image red = RenderShapes({cropped});
  ASSERT_EQ(red.width, 80);
  for (int x : {1, 40, 78}) EXPECT_EQ(At(red, x, 40), (std::array<int, 4>{255, 0, 0, 255})) << x;
  // The same pixels drawn larger than they are are not scaled ahead.
  auto large = shapes().AddPicture(Halves(40, 20), 0, 0, 60, 30);
  const Image big = RenderShapes({large});
  EXPECT_EQ(At(big, 5, 20), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(At(big, 75, 20), (std::array<int, 4>{0, 0, 255, 255}));
  EXPECT_TRUE(large->picture_data_raw().pixels()->scaled.empty());
}

// A picture whose rows can be read one by one is reduced from them without
// its whole image being made, to the very pixels the image would give; rows
// that stop short leave the image to be made after all.
TEST_F(ScaledPictures, APictureReducedFromItsRowsDrawsAsFromItsWholeImage) {
  // Grain, so that every block of the reduction has pixels of its own.
  Image grain{1000, 700, std::vector<std::uint8_t>(std::size_t(1000) * 700 * 4)};
  std::uint32_t seed = 61;
  for (std::size_t i = 0; i < grain.rgba.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    grain.rgba[i] = i % 4 == 3 ? (i / 4 % 5 == 0 ? 128 : 255) : std::uint8_t(seed >> 24);
  }
  struct Case {
    const char* name;
    int rowsGiven;  // before the rows stop short (all of them: grain.height)
    int made;       // times the whole image is made
  };
  for (const Case c : {Case{.name = "all rows", .rowsGiven = 700, .made = 0},
                       Case{.name = "rows stopping short", .rowsGiven = 300, .made = 1}}) {
    SCOPED_TRACE(c.name);
    int made = 0, rowsRead = 0;
    PictureData rows = PictureData::Deferred([&] {
      ++made;
      return grain;
    });
    rows.WithRows(
        [&](const PictureData::RowSink& row) {
          ++rowsRead;
          for (int y = 0; y < c.rowsGiven; ++y)
            row(y, &grain.rgba[std::size_t(y) * grain.width * 4]);
          return c.rowsGiven == grain.height;
        },
        [&] { return std::optional<std::pair<int, int>>({grain.width, grain.height}); });
    // Drawn small and cropped on every side, so that the rows start inside.
    auto fromRows = shapes().AddPicture(rows, 0, 0, 75, 45);
    auto fromImage = shapes().AddPicture(grain, 0, 0, 75, 45);
    for (auto* shape : {fromRows.get(), fromImage.get()}) {
      shape->PictureFormat().CropLeft = 30;
      shape->PictureFormat().CropTop = 45;
      shape->PictureFormat().CropRight = 15;
      shape->PictureFormat().CropBottom = 7.5;
    }
    EXPECT_EQ(RenderShapes({fromRows}), RenderShapes({fromImage}));
    EXPECT_EQ(rowsRead, 1);
    EXPECT_EQ(made, c.made);
  }
}

// Grain, so that every block of a reduction has pixels of its own.
Image Grain(int width, int height) {
  Image grain{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
  std::uint32_t seed = 61;
  for (std::size_t i = 0; i < grain.rgba.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    grain.rgba[i] = i % 4 == 3 ? 255 : std::uint8_t(seed >> 24);
  }
  return grain;
}

// A deferred picture whose rows can be read on any thread, as a file
// reader's JPEG pictures are.
PictureData DetachedRows(const Image& image, int* made) {
  const auto rows = [&image](const PictureData::RowSink& row) {
    for (int y = 0; y < image.height; ++y) row(y, &image.rgba[std::size_t(y) * image.width * 4]);
    return true;
  };
  PictureData p = PictureData::Deferred([&image, made] {
    ++*made;
    return image;
  });
  p.WithRows(rows, [&image] { return std::optional<std::pair<int, int>>({image.width, image.height}); },
             [rows] { return std::function<bool(const PictureData::RowSink&)>(rows); });
  return p;
}

// Parts made ahead on another thread: the drawing takes the very part made
// for what it asks and draws what it draws without it; an offer for another
// part, or one whose making failed, is not taken and the drawing makes its
// own.
TEST_F(ScaledPictures, APartMadeAheadIsTakenWhenItIsExactlyWhatTheDrawingAsksFor) {
  const Image grain = Grain(1000, 700);
  int madeHere = 0;
  const PictureData alone = DetachedRows(grain, &madeHere);
  auto plain = shapes().AddPicture(alone, 0, 0, 75, 45);
  plain->PictureFormat().CropLeft = 30;
  const Image expected = RenderShapes({plain}, 90, 60);

  struct Case {
    const char* name;
    int widthAhead;  // the part made ahead (0: as the drawing asks)
    bool fails;
    bool taken;
  };
  for (const Case c : {Case{.name = "as asked", .widthAhead = 0, .fails = false, .taken = true},
                       Case{.name = "another size", .widthAhead = 50, .fails = false, .taken = false},
                       Case{.name = "failed", .widthAhead = 0, .fails = true, .taken = false}}) {
    SCOPED_TRACE(c.name);
    int made = 0;
    auto shape = shapes().AddPicture(DetachedRows(grain, &made), 0, 0, 75, 45);
    shape->PictureFormat().CropLeft = 30;
    const std::vector<WantedPart> wanted = PartsWanted({shape}, 90, 60);
    ASSERT_EQ(wanted.size(), 1u);
    EXPECT_TRUE(shape->picture_data_raw().pixels()->scaled.empty()) << "nothing made by looking";
    PartRequest r = wanted[0].request;
    EXPECT_EQ(r.x0, 40);  // 30 points at 96 dpi
    if (c.widthAhead) r.width = c.widthAhead;
    auto make = PartMaker(wanted[0].picture, r);
    ASSERT_TRUE(make);
    std::promise<std::shared_ptr<const ScaledPicture>> promise;
    std::thread worker([&] {
      if (c.fails) {
        promise.set_exception(std::make_exception_ptr(std::bad_alloc()));
      } else {
        promise.set_value(make());
      }
    });
    std::shared_future<std::shared_ptr<const ScaledPicture>> ahead = promise.get_future().share();
    OfferPart(wanted[0].picture, r, ahead);
    worker.join();
    EXPECT_EQ(RenderShapes({shape}, 90, 60), expected);
    const auto& kept = shape->picture_data_raw().pixels()->scaled;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(!c.fails && kept[0] == ahead.get(), c.taken);
    EXPECT_EQ(DropOfferedParts(wanted[0].picture), c.taken ? 0u : c.widthAhead ? 1u : 0u);
    EXPECT_EQ(made, 0) << "the rows are read, the whole image never made";
  }
}

// A reduction by whole blocks gives each block the rounded mean of its
// premultiplied pixels, from the whole image and from its rows alike: opaque
// rows, rows with translucent and transparent pixels, and blocks mixing both.
TEST(ScaledPart, BlocksAreTheMeansOfTheirPremultipliedPixels) {
  Image img{16, 8, std::vector<std::uint8_t>(16 * 8 * 4)};
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      std::uint8_t* p = &img.rgba[(std::size_t(y) * 16 + x) * 4];
      p[0] = std::uint8_t(x * 16 + y), p[1] = std::uint8_t(255 - x * 9), p[2] = std::uint8_t(y * 31);
      // Rows 0, 2, 3 opaque; row 1 with one translucent pixel; rows 4 to 7
      // translucent or transparent on the right half.
      p[3] = (y == 1 && x == 5) ? 77 : (y >= 4 && x >= 8) ? std::uint8_t((x - 8) * 30) : 255;
    }
  std::array<std::uint32_t, 8> expected{};
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 4; ++bx) {
      std::uint32_t sum[4] = {};
      for (int y = by * 4; y < by * 4 + 4; ++y)
        for (int x = bx * 4; x < bx * 4 + 4; ++x) {
          const std::uint8_t* p = &img.rgba[(std::size_t(y) * 16 + x) * 4];
          for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3] / 255;
          sum[3] += p[3];
        }
      const auto mean = [](std::uint32_t v) { return (v + 8) / 16; };
      expected[by * 4 + bx] =
          (mean(sum[3]) << 24) | (mean(sum[0]) << 16) | (mean(sum[1]) << 8) | mean(sum[2]);
    }
  int made = 0;
  PictureData rows = PictureData::Deferred([&] {
    ++made;
    return img;
  });
  rows.WithRows(
      [&](const PictureData::RowSink& row) {
        for (int y = 0; y < 8; ++y) row(y, &img.rgba[std::size_t(y) * 16 * 4]);
        return true;
      },
      [] { return std::optional<std::pair<int, int>>({16, 8}); });
  // The size as the drawing reads it before it reduces a picture.
  rows.pixels()->width = 16;
  rows.pixels()->height = 8;
  for (const PictureData& picture : {PictureData(img), rows}) {
    const auto part = ScaledPart(picture, 0, 0, 16, 8, 4, 2);
    ASSERT_TRUE(part);
    ASSERT_EQ(part->argb.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(part->argb[i], expected[i]) << "block " << i;
  }
  EXPECT_EQ(made, 0) << "reduced from its rows";
}

}  // namespace
}  // namespace ppt
