// Colour emphasis: the dim after-effect and the colour emphasis names as
// keyframes of the colour channels, with the HSL conversions they use.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/animation/effects.h"
#include "platform/base/numbers.h"
#include "platform/base/text.h"

namespace tsy::fx {

namespace {

// Same order as Rgb::c, because WriteChannels pairs the two by index. Reordering one without the
// other would swap colours.
constexpr std::array<int, 3> kChannels{kPropRed, kPropGreen, kPropBlue};

struct Rgb {
  std::int32_t c[3] = {0, 0, 0};
};

// The channel numbers are one-based while the array is zero-based: channel 1 lands in c[0].
Rgb Channels(std::int32_t color) {
  return {{GetColorChannel(color, 1), GetColorChannel(color, 2), GetColorChannel(color, 3)}};
}

// Field k of the parameter cut at ","; raises when it is not there.
std::string_view Field(const std::vector<std::string_view>& fields, size_t k) {
  if (k >= fields.size()) Fail(kErrSubscript, "Subscript out of range");
  return fields[k];
}

// There is always at least one part: an empty text gives one empty part, "5," gives "5" and an
// empty one. The parts are views into p, so p's text must outlive them.
std::vector<std::string_view> Split(std::string_view p) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = p.find(',', start);
    parts.push_back(p.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Matches in any letter case and anywhere in the name, so "MyParagraph 3" counts.
bool IsParagraphSprite(std::string_view sprite) {
  return plx::ToLowerAscii(sprite).find("paragraph") != std::string::npos;
}

// The three channels share one start and length, which keeps the blend in step. The values are
// absolute channel levels, not offsets.
void WriteChannels(const Fx& fx, Name sprite, const Rgb& from, const Rgb& to, int S, int frames) {
  for (int k = 0; k < 3; ++k) fx.Animate(sprite, kChannels[k], from.c[k], to.c[k], S, frames);
}

using Fields = std::vector<std::string_view>;

// The HSL rules: the colour with its saturation and lightness moved by the
// name's steps (the text's colour for a paragraph sprite).
void HslRule(const Fx& fx, Name sprite, int S, float speed, const Fields& fields, double dS,
             double dL) {
  // A paragraph sprite takes the second field, so a parameter without a comma raises the subscript
  // error for it.
  const std::int32_t base = ColorOf(Field(fields, IsParagraphSprite(sprite) ? 1 : 0));
  const Rgb from = Channels(base);
  float H = 0, Sa = 0, L = 0;
  RGBToHSL(from.c[0], from.c[1], from.c[2], H, Sa, L);
  // Neither sum is limited here. A lightness of 0.1 darkened by 0.2509 goes below zero, and the
  // clamp after the conversion back brings the channels into range.
  Sa = plx::ToSingle(Sa + dS);
  L = plx::ToSingle(L + dL);
  Rgb to;
  HSLToRGB(H, Sa, L, to.c[0], to.c[1], to.c[2]);
  // A channel of -1 would read as "as drawn": the results stay in 0 … 255.
  for (std::int32_t& c : to.c) c = std::clamp(c, 0, 255);
  WriteChannels(fx, sprite, from, to, S, fx.d(speed));
}

void Darken(const Fx& fx, Name s, int S, float speed, const Fields& p) {
  HslRule(fx, s, S, speed, p, -0.1254, -0.2509);
}
// Only saturation drops; a colour whose saturation is below 0.7058 gets a negative value that
// HSLToRGB still computes with.
void DesaturateDarken(const Fx& fx, Name s, int S, float speed, const Fields& p) {
  HslRule(fx, s, S, speed, p, -0.7058, 0);
}
void Lighten(const Fx& fx, Name s, int S, float speed, const Fields& p) {
  HslRule(fx, s, S, speed, p, 0.1254, 0.2509);
}

// The sprite takes the dim colour (the whole parameter) at S.
void Dim(const Fx& fx, Name s, int S, float, const Fields& p) {
  // Equal ends over one frame set the colour at once, without a blend; the speed is not used.
  const Rgb c = Channels(ColorOf(Field(p, 0)));
  WriteChannels(fx, s, c, c, S, 1);
}

// Goes from the first colour to the second within one frame, whatever the speed. Both fields must
// be there.
void BrushOn(const Fx& fx, Name s, int S, float, const Fields& p) {
  WriteChannels(fx, s, Channels(ColorOf(Field(p, 0))), Channels(ColorOf(Field(p, 1))), S, 1);
}

void Blend(const Fx& fx, Name s, int S, float speed, const Fields& p) {
  WriteChannels(fx, s, Channels(ColorOf(Field(p, 0))), Channels(ColorOf(Field(p, 1))), S,
                fx.d(speed));
}

// A paragraph also grows by half over four fifths of the effect.
void GrowWithColor(const Fx& fx, Name s, int S, float speed, const Fields& p) {
  // The colour runs first and for all sprites; only paragraph sprites go on to the scale
  // keyframes.
  Blend(fx, s, S, speed, p);
  if (!IsParagraphSprite(s)) return;
  // The frame rate is narrowed to float before the product is taken in double. At a rate of 30 and
  // a speed of 2 the growth lasts 30 * 2 * 0.8 = 48 frames.
  const int grow = rFrames(static_cast<double>(static_cast<float>(fx.FR())) * speed * 0.8);
  fx.Animate(s, kPropScaleX, 0, 128, S, grow, true);
  fx.Animate(s, kPropScaleY, 0, 128, S, grow, true);
}

// All rules share this signature so the table can hold them; Dim and BrushOn simply leave the
// speed unnamed.
struct ColorRow {
  std::string_view name;
  void (*rule)(const Fx&, Name, int, float, const Fields&);
};

constexpr std::array<ColorRow, 8> kColorRules{{
    {"Dim", Dim},
    {"Emphasis Brush On Color", BrushOn},
    {"Emphasis Grow With Color", GrowWithColor},
    {"Emphasis Color Blend", Blend},
    {"Emphasis Color Wave", Blend},
    {"Emphasis Darken", Darken},
    {"Emphasis Desaturate Darken", DesaturateDarken},
    {"Emphasis Lighten", Lighten},
}};

// The pointer leads into the constant table and stays valid for the whole run; null means the name
// is no colour rule.
const ColorRow* FindRule(std::string_view name) {
  for (const ColorRow& row : kColorRules)
    if (row.name == name) return &row;
  return nullptr;
}

}  // namespace

// Red is the lowest byte. 16744448 gives 0 for channel 1, 128 for channel 2 and 255 for channel 3.
// Any other channel number yields 0.
std::int32_t GetColorChannel(std::int32_t color, int channel) {
  switch (channel) {
    case 1:
      return color % 256;
    case 2:
      return (color / 256) % 256;
    case 3:
      return (color / 65536) % 256;
    default:
      return 0;
  }
}

// Sa and L come out in 0 … 1, but H counts sixths of the colour circle from -1 to 5, not degrees.
// (255, 128, 0) gives L 0.5, Sa 1 and H about 0.502.
void RGBToHSL(std::int32_t R, std::int32_t G, std::int32_t B, float& H, float& Sa, float& L) {
  const float r = plx::ToSingle(R / 255.0), g = plx::ToSingle(G / 255.0),
              b = plx::ToSingle(B / 255.0);
  float max = r > g ? r : g;
  if (b > max) max = b;
  float min = r < g ? r : g;
  if (b < min) min = b;
  L = plx::ToSingle((static_cast<double>(max) + min) / 2);
  // Greys leave here, since the divisions below would have a zero divisor: delta for every grey,
  // and the saturation's too for black or white.
  if (max == min) {
    Sa = 0;
    H = 0;
    return;
  }
  if (L <= 0.5) {
    Sa = plx::ToSingle((static_cast<double>(max) - min) / (static_cast<double>(max) + min));
  } else {
    Sa = plx::ToSingle((static_cast<double>(max) - min) / (2.0 - max - min));
  }
  const float delta = plx::ToSingle(static_cast<double>(max) - min);
  // The exact comparison works because max is a copy of one of the three. On a tie red wins over
  // green, and green over blue.
  if (r == max) {
    H = plx::ToSingle((static_cast<double>(g) - b) / delta);
  } else if (g == max) {
    H = plx::ToSingle(2 + (static_cast<double>(b) - r) / delta);
  } else {
    H = plx::ToSingle(4 + (static_cast<double>(r) - g) / delta);
  }
}

// Inverse of RGBToHSL, with H in the same -1 … 5 range. m1 is the weakest channel, m2 the
// strongest, and the third lies between them according to H.
void HSLToRGB(float H, float Sa, float L, std::int32_t& R, std::int32_t& G, std::int32_t& B) {
  // Without saturation all three channels equal the lightness and H has no influence.
  float r = L, g = L, b = L;
  if (Sa != 0) {
    const double l = L, s = Sa, h = H;
    // With L 0.5 and Sa 1, m1 is 0 and m2 is 1; an H of 0.5 then gives r 1, g 0.5 and b 0.
    const float m1 = plx::ToSingle(L <= 0.5 ? l * (1 - s) : l - (1 - l) * s);
    const float m2 = plx::ToSingle(2 * l - m1);
    const double d = static_cast<double>(m2) - m1;
    if (h < 0) {
      r = m2, g = m1, b = plx::ToSingle(m1 - d * h);
    } else if (h < 1) {
      r = m2, b = m1, g = plx::ToSingle(m1 + d * h);
    } else if (h < 2) {
      g = m2, b = m1, r = plx::ToSingle(m1 - d * (h - 2));
    } else if (h < 3) {
      g = m2, r = m1, b = plx::ToSingle(m1 + d * (h - 2));
    } else if (h < 4) {
      b = m2, r = m1, g = plx::ToSingle(m1 - d * (h - 4));
    } else {
      b = m2, g = m1, r = plx::ToSingle(m1 + d * (h - 4));
    }
  }
  // Nothing is clamped here, so a caller passing Sa or L outside 0 … 1 must limit the channels
  // itself, as HslRule does.
  R = plx::CLng(r * 255.0);
  G = plx::CLng(g * 255.0);
  B = plx::CLng(b * 255.0);
}

std::int32_t ColorOf(std::string_view text) {
  const double v = plx::RoundHalfEven(plx::Val(text));
  // Written as a negated range test so that NaN, which fails every comparison, also raises. The
  // test must precede the cast, which is undefined for values outside the integer's range.
  if (!(v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())) {
    Fail(kErrOverflow, "Overflow");
  }
  return static_cast<std::int32_t>(v);
}

bool IsColorRule(std::string_view name) { return FindRule(name) != nullptr; }

// An unknown name writes nothing and raises nothing; IsColorRule tells beforehand whether the name
// is known. The fields are views into parameter, which lives through the call.
void PlayColorRule(const Fx& fx, std::string_view name, Name sprite, int S, float speed,
                   const std::string& parameter) {
  if (const ColorRow* row = FindRule(name)) {
    // "Dim" reads the whole parameter as its colour.
    const Fields fields = row->rule == Dim ? Fields{parameter} : Split(parameter);
    row->rule(fx, sprite, S, speed, fields);
  }
}

}  // namespace tsy::fx
