#pragma once
// Comparing a text run in a player's screenshot with the installed font's own
// rendering of the same string at the same size. Test helper.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/base/text.h"
#include "swfwriter/media/glyphs.h"
#include "swfwriter/media/image_decode.h"

namespace rendivex::testing {

// One AddText call of a test movie (on a white stage).
struct ExpectedRun {
  std::string text, face;
  int x = 0, y = 0;  // twips
  int fontSize = 12;
  int r = 0, g = 0, b = 0;
  int bold = 0, italic = 0, underline = 0;
  FontKey Key() const {
    return FontKey{plx::Utf8ToUtf16(face), italic != 0, underline != 0, bold ? 700 : 400};
  }
};

// How much of the run's colour a screenshot pixel holds, 0 ... 1, on white.
inline double InkOf(const RgbaImage& shot, int px, int py, const ExpectedRun& run) {
  if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) return 0;
  const uint8_t* p = &shot.rgba[(static_cast<size_t>(py) * shot.width + px) * 4];
  const int colour[3] = {run.r, run.g, run.b};
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (colour[i] < colour[k]) k = i;  // the channel with the most contrast to white
  const double contrast = 255.0 - colour[k];
  return contrast <= 0 ? 0 : std::clamp((255.0 - p[k]) / contrast, 0.0, 1.0);
}

struct RunMatch {
  double similarity = 0;  // intersection over union of the ink, pixel by pixel (0 ... 1)
  int dx = 0, dy = 0;     // offset of the best match from the expected place, pixels
};

// Compares the run on the screenshot with a reference picture drawn by the
// font at the movie's sizes (glyph em 811/1024 and advance em 4/5 of the
// text height), trying offsets of up to `slack` pixels around the expected place.
inline RunMatch CompareRun(const RgbaImage& shot, const ExpectedRun& run,
                           double advanceScale = 1.0, int slack = 3) {
  const FontKey key = run.Key();
  // The pen starts at (x, y) twips; y is the glyph origin line, which lies on
  // the font's underline position below the baseline.
  const double penX = run.x / 20.0;
  const double baseline = run.y / 20.0 + MatchFont(key).underlinePosition * run.fontSize / 1024.0;
  const RunPicture ref = RenderRun(key, plx::Utf8ToUtf16(run.text), run.fontSize * 811.0 / 1024,
                                   run.fontSize * 0.8 * advanceScale, penX - std::floor(penX),
                                   baseline - std::floor(baseline));
  const int left = static_cast<int>(std::floor(penX)) - ref.originX;
  const int top = static_cast<int>(std::floor(baseline)) - ref.originY;
  // The underline bar is no part of the font's drawing: its rows are left out.
  const int barTop = static_cast<int>(std::floor(run.y / 20.0)) - 1;
  const int barBottom = static_cast<int>(std::ceil((run.y + run.fontSize) / 20.0)) + 1;
  RunMatch best;
  for (int dy = -slack; dy <= slack; ++dy) {
    for (int dx = -slack; dx <= slack; ++dx) {
      double both = 0, either = 0;
      for (int y = 0; y < ref.height; ++y) {
        const int shotY = top + y + dy;
        if (run.underline && shotY >= barTop && shotY <= barBottom) continue;
        for (int x = 0; x < ref.width; ++x) {
          const double inRef = ref.coverage[static_cast<size_t>(y) * ref.width + x] / 255.0;
          const double inShot = InkOf(shot, left + x + dx, shotY, run);
          both += std::min(inRef, inShot);
          either += std::max(inRef, inShot);
        }
      }
      const double s = either > 0 ? both / either : 0;
      if (s > best.similarity) best = {s, dx, dy};
    }
  }
  return best;
}

// Share of the underline bar's middle row that is inked, and of the row just
// past its end (which should be bare).
struct BarInk {
  double along = 0, past = 0;
};
inline BarInk UnderlineInk(const RgbaImage& shot, const ExpectedRun& run) {
  const FontKey key = run.Key();
  int width = 0;
  for (char16_t c : plx::Utf8ToUtf16(run.text)) {
    width += std::max(CharAdvance(key, c, run.fontSize), 0);
  }
  const int row = static_cast<int>(std::floor((run.y + run.fontSize / 2.0) / 20.0));
  const int from = run.x / 20 + 1, to = (run.x + width) / 20 - 1;
  BarInk ink;
  int n = 0;
  for (int x = from; x <= to; ++x, ++n) ink.along += InkOf(shot, x, row, run) >= 0.5;
  ink.along = n ? ink.along / n : 0;
  n = 0;
  for (int x = to + 4; x <= to + 24; ++x, ++n) ink.past += InkOf(shot, x, row, run) >= 0.5;
  ink.past /= n;
  return ink;
}

}  // namespace rendivex::testing
