// How closely a published slide's picture (a snap of it playing) shows what
// the model draws of the same slide.
#pragma once

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tsy::publish_tests {

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

inline Pixels ReadPng(const std::string& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Pixels p;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return p;
  image.format = PNG_FORMAT_RGBA;
  p.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr)) return {};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// How much of what the model draws the movie shows: among the pixels that
// are not the page's white in either picture, the share whose colour agrees
// within 48 in every channel with the model's pixel there or one pixel
// beside it (the player and the model's drawing may round an edge to
// neighbouring pixels; a shape missing or misplaced counts against it by its
// whole area, and the blank page does not dilute it).
inline double Similarity(const Pixels& movie, const Pixels& model) {
  const int w = std::min(movie.width, model.width), h = std::min(movie.height, model.height);
  if (w == 0 || h == 0) return 0;
  auto at = [](const Pixels& p, int x, int y, int c) { return p.rgba[(y * p.width + x) * 4 + c]; };
  auto white = [&](const Pixels& p, int x, int y) {
    return at(p, x, y, 0) > 240 && at(p, x, y, 1) > 240 && at(p, x, y, 2) > 240;
  };
  long ink = 0, agree = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (white(movie, x, y) && white(model, x, y)) continue;
      ++ink;
      bool same = false;
      for (int dy = -1; dy <= 1 && !same; ++dy)
        for (int dx = -1; dx <= 1 && !same; ++dx) {
          const int mx = std::clamp(x + dx, 0, w - 1), my = std::clamp(y + dy, 0, h - 1);
          same = true;
          for (int c = 0; c < 3; ++c)
            same = same && std::abs(at(movie, x, y, c) - at(model, mx, my, c)) <= 48;
        }
      agree += same;
    }
  return ink == 0 ? 1.0 : static_cast<double>(agree) / static_cast<double>(ink);
}

}  // namespace tsy::publish_tests
