// AddGraphic of a 1024 x 768 PNG with alpha, measured against the bare library
// work it cannot avoid, on the same pixels in the same run:
//   BM_AddGraphicLossless  vs BM_BareLossless  (libpng decode + zlib level 9)
//   BM_AddGraphicJpeg      vs BM_BareJpeg      (libpng decode + libjpeg-turbo, quality 75),
//                          for the picture with alpha (/1) and an opaque one (/0)
// The writer's figure includes its resampling check, premultiplication, the
// alpha plane of the JPEG bitmap, the rectangle shape and the placement.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <jpeglib.h>

#include "platform/base/paths.h"
#include "swfwriter/conversion_module.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// A smooth picture with some texture, written once: with a radial alpha
// falloff (the alpha plane is then costly to compress), or opaque.
std::string WritePicture(bool withAlpha) {
  {
    static plx::TempDir dir("swfmedia-bench");
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint8_t* p = &rgba[(size_t(y) * kWidth + x) * 4];
        const double dx = x - kWidth / 2.0, dy = y - kHeight / 2.0;
        const double r = std::sqrt(dx * dx + dy * dy) / (kHeight / 2.0);
        p[0] = uint8_t(x * 255 / kWidth);
        p[1] = uint8_t(y * 255 / kHeight);
        p[2] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.03));
        p[3] = withAlpha ? uint8_t(std::clamp(255 * (1.2 - r), 0.0, 255.0)) : 255;
      }
    const std::string file = (dir.path() / (withAlpha ? "alpha.png" : "opaque.png")).string();
    FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) png_write_row(png, &rgba[size_t(y) * kWidth * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return file;
  }
}

const std::string& PicturePath(bool withAlpha = true) {
  static const std::string alpha = WritePicture(true), opaque = WritePicture(false);
  return withAlpha ? alpha : opaque;
}

std::vector<uint8_t> DecodePng(const std::string& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  const size_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  std::vector<uint8_t> rgba(w * h * 4);
  std::vector<png_bytep> rows(h);
  for (size_t y = 0; y < h; ++y) rows[y] = &rgba[y * w * 4];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rgba;
}

void BM_BareLossless(benchmark::State& state) {
  const std::string& file = PicturePath();
  for (auto _ : state) {
    std::vector<uint8_t> rgba = DecodePng(file);
    uLongf length = compressBound(uLong(rgba.size()));
    std::vector<uint8_t> out(length);
    compress2(out.data(), &length, rgba.data(), uLong(rgba.size()), 9);
    benchmark::DoNotOptimize(length);
  }
}

void BM_BareJpeg(benchmark::State& state) {
  const std::string& file = PicturePath(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<uint8_t> rgba = DecodePng(file);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = kWidth;
    cinfo.image_height = kHeight;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 75, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = &rgba[size_t(cinfo.next_scanline) * kWidth * 4];
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    benchmark::DoNotOptimize(size);
    std::free(buffer);
  }
}

void AddGraphic(benchmark::State& state, int compressionType) {
  const std::string& file = PicturePath(state.range(0) != 0);
  plx::TempDir out("swfmedia-bench-out");
  const std::string movie = (out.path() / "m.swf").string();
  for (auto _ : state) {
    state.PauseTiming();
    rendivex::ConversionModule m;
    m.OpenSwf(movie, 20480, 15360, 12, 0);
    m.BeginSprite("S", 0, 0, 20480, 15360, 1, 0);
    state.ResumeTiming();
    if (m.AddGraphic("pic", file, 0, 0, 2, kWidth, kHeight, compressionType) != rendivex::S_OK)
      state.SkipWithError("AddGraphic failed");
  }
}

void BM_AddGraphicLossless(benchmark::State& state) { AddGraphic(state, 0); }
void BM_AddGraphicJpeg(benchmark::State& state) { AddGraphic(state, 1); }

}  // namespace

// Argument: 1 the picture with alpha, 0 the opaque one.
BENCHMARK(BM_BareLossless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddGraphicLossless)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareJpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddGraphicJpeg)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
