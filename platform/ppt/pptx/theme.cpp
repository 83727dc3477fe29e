/*
 * Resolves scheme colour names to RGB values, applies colour modifiers to them and looks up the
 * theme's fill and line styles. A name goes through the page's colour map to a theme colour name,
 * which is then looked up in the theme. ModifiedColor is separate: it takes an RGB value and runs
 * an element's children over it one after another. The slot functions use the same name mapping,
 * so the model's eight-slot scheme agrees with the colours resolved by name.
 */
#include "platform/ppt/pptx/theme.h"

#include <algorithm>
#include <cmath>

#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

// A colour as three channels from 0 to 1, for the modifiers.
struct Rgb {
  double r = 0, g = 0, b = 0;
  static Rgb Of(std::int32_t rgb) {
    return {ppt::RedOf(rgb) / 255.0, ppt::GreenOf(rgb) / 255.0, ppt::BlueOf(rgb) / 255.0};
  }
  std::int32_t ToInt() const {
    // Channels may leave 0 to 1 while modifiers run; they are clamped here before rounding.
    auto c = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 1.0) * 255)); };
    return ppt::RGB(c(r), c(g), c(b));
  }
};

struct Hsl {
  double h = 0, s = 0, l = 0;  // hue in turns
};

Hsl ToHsl(const Rgb& c) {
  Hsl o;
  const double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  o.l = (mx + mn) / 2;
  // A grey has no hue, and returning here also keeps the divisions by d and by the lightness terms
  // away from zero.
  if (mx == mn) return o;
  const double d = mx - mn;
  o.s = o.l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
  if (mx == c.r)
    o.h = (c.g - c.b) / d + (c.g < c.b ? 6 : 0);
  else if (mx == c.g)
    o.h = (c.b - c.r) / d + 2;
  else
    o.h = (c.r - c.g) / d + 4;
  // The branches give the hue in sixths of a turn: pure blue gets 0 / 1 + 4 = 4, so 4 / 6 = 0.667
  // turns.
  o.h /= 6;
  return o;
}

// One channel from its hue offset t. A single wrap is enough, since FromHsl passes a hue in 0 to 1
// shifted by at most a third.
double HueToRgb(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6) return p + (q - p) * 6 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
  return p;
}

Rgb FromHsl(const Hsl& c) {
  const double s = std::clamp(c.s, 0.0, 1.0), l = std::clamp(c.l, 0.0, 1.0);
  // The hue wraps rather than clamps, so hueOff and comp may push it past a turn: 1.25 becomes
  // 0.25 and -0.25 becomes 0.75.
  const double h = c.h - std::floor(c.h);
  if (s <= 0) return {l, l, l};
  const double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
  return {HueToRgb(p, q, h + 1.0 / 3), HueToRgb(p, q, h), HueToRgb(p, q, h - 1.0 / 3)};
}

// Tint and shade work on linear light, as the presentation program mixes them.
double ToLinear(double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); }
double FromLinear(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
Rgb OnLinear(const Rgb& c, double (*f)(double, double), double v) {
  return {FromLinear(f(ToLinear(c.r), v)), FromLinear(f(ToLinear(c.g), v)),
          FromLinear(f(ToLinear(c.b), v))};
}
// Moves a channel towards 1 and keeps the share v of its distance: x = 0.2 with v = 0.4 gives 1 -
// 0.8 * 0.4 = 0.68. A v of 1 changes nothing.
double TintChannel(double x, double v) { return 1 - (1 - x) * v; }
double ShadeChannel(double x, double v) { return x * v; }

// Changes one HSL component; the colour goes through whole channel values as
// the presentation program rounds it.
template <typename F>
Rgb InHsl(const Rgb& c, F change) {
  // Rounding happens at each step, so the order and number of modifiers affect the result: white
  // with lumMod 50 % gives 127.5, stored as 128, and the next modifier starts from 128 / 255.
  Hsl h = ToHsl(c);
  change(h);
  return Rgb::Of(FromHsl(h).ToInt());
}

}  // namespace

std::string ThemeColorName(const ColorContext& cc, std::string_view name) {
  // The page's map comes first, so an override beats the usual bg1 to lt1 pairing. Names in
  // neither table, such as accent3, are returned as they are.
  if (auto it = cc.map.find(std::string(name)); it != cc.map.end()) return it->second;
  static const std::map<std::string_view, std::string_view> kDefault = {
      {"bg1", "lt1"}, {"tx1", "dk1"}, {"bg2", "lt2"}, {"tx2", "dk2"}};
  if (auto it = kDefault.find(name); it != kDefault.end()) return std::string(it->second);
  return std::string(name);
}

std::int32_t ThemeColor(const ColorContext& cc, std::string_view name) {
  if (!cc.theme) return 0;
  auto it = cc.theme->colors.find(ThemeColorName(cc, name));
  return it == cc.theme->colors.end() ? 0 : it->second;
}

std::int32_t ModifiedColor(const pugi::xml_node& el, std::int32_t rgb, double* alpha,
                           bool* changed) {
  Rgb c = Rgb::Of(rgb);
  bool moved = false;
  for (auto m : el.children()) {
    const auto mod = Local(m);
    // Percentages come in thousandths, so 75000 is 0.75. Black with lumOff 25000 goes from
    // lightness 0 to 0.25, which is stored as 64 in each channel.
    const double v = Num(m.attribute("val"), 10000000.0) / 100000.0;
    if (mod == "alpha" || mod == "alphaMod" || mod == "alphaOff") {
      // alphaMod and alphaOff build on *alpha, so the caller must set it before the call. Alpha
      // does not count as a move of the colour.
      if (alpha)
        *alpha = std::clamp(mod == "alpha"      ? v
                            : mod == "alphaMod" ? *alpha * v
                                                : *alpha + v,
                            0.0, 1.0);
      continue;
    }
    if (mod == "lumMod")
      c = InHsl(c, [&](Hsl& h) { h.l *= v; });
    else if (mod == "lumOff")
      c = InHsl(c, [&](Hsl& h) { h.l += v; });
    else if (mod == "satMod")
      c = InHsl(c, [&](Hsl& h) { h.s *= v; });
    else if (mod == "satOff")
      c = InHsl(c, [&](Hsl& h) { h.s += v; });
    else if (mod == "hueMod")
      c = InHsl(c, [&](Hsl& h) { h.h *= v; });
    else if (mod == "hueOff")
      c = InHsl(c, [&](Hsl& h) { h.h += v * 100000.0 / 60000.0 / 360.0; });
    else if (mod == "tint")
      c = OnLinear(c, TintChannel, v);
    else if (mod == "shade")
      c = OnLinear(c, ShadeChannel, v);
    else if (mod == "comp")
      c = InHsl(c, [](Hsl& h) { h.h += 0.5; });
    else if (mod == "inv")
      c = {1 - c.r, 1 - c.g, 1 - c.b};
    else if (mod == "gray") {
      const double y = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
      c = {y, y, y};
    } else if (mod == "red")
      c.r = v;
    else if (mod == "green")
      c.g = v;
    else if (mod == "blue")
      c.b = v;
    else if (mod == "redMod")
      c.r *= v;
    else if (mod == "greenMod")
      c.g *= v;
    else if (mod == "blueMod")
      c.b *= v;
    else if (mod == "redOff")
      c.r += v;
    else if (mod == "greenOff")
      c.g += v;
    else if (mod == "blueOff")
      c.b += v;
    else
      continue;
    moved = true;
  }
  if (changed) *changed = moved;
  return moved ? c.ToInt() : rgb;
}

namespace {
// The names of the scheme's eight slots, in their order.
constexpr std::string_view kSlots[] = {"bg1",     "tx1",     "bg2",   "tx2",
                                       "accent1", "accent2", "hlink", "folHlink"};
}  // namespace

int SchemeSlotOf(const ColorContext& cc, std::string_view name) {
  // A slot's own name must be tried first: when two slots map to one theme colour, the search by
  // colour alone would give the earlier slot for both.
  for (int i = 0; i < 8; ++i)
    if (kSlots[i] == name) return i + 1;
  const std::string shown = ThemeColorName(cc, name);
  for (int i = 0; i < 8; ++i)
    if (ThemeColorName(cc, kSlots[i]) == shown) return i + 1;
  return ppt::ppNotSchemeColor;
}

ppt::ColorScheme SchemeOf(const ColorContext& cc) {
  ppt::ColorScheme scheme;
  if (!cc.theme) return scheme;
  // A slot whose colour the theme lacks keeps the scheme's initial value instead of ThemeColor's
  // black.
  for (int i = 0; i < 8; ++i)
    if (cc.theme->colors.contains(ThemeColorName(cc, kSlots[i])))
      scheme.SetColor(i + 1, ThemeColor(cc, kSlots[i]));
  return scheme;
}

namespace {
// Counts from 1, matching the indices in the file, and gives a null node past the end.
pugi::xml_node NthChild(const pugi::xml_node& list, int n) {
  int i = 0;
  for (auto c : list.children())
    if (++i == n) return c;
  return {};
}
pugi::xml_node FormatScheme(const Theme& theme) {
  return theme.doc ? Path(theme.doc->document_element(), {"themeElements", "fmtScheme"})
                   : pugi::xml_node();
}
}  // namespace

pugi::xml_node ThemeFillStyle(const Theme& theme, int idx) {
  if (idx <= 0) return {};
  // Index 1001 is the first entry of the background list, 1002 the second.
  if (idx >= 1001) return NthChild(Child(FormatScheme(theme), "bgFillStyleLst"), idx - 1000);
  return NthChild(Child(FormatScheme(theme), "fillStyleLst"), idx);
}

pugi::xml_node ThemeLineStyle(const Theme& theme, int idx) {
  return idx <= 0 ? pugi::xml_node() : NthChild(Child(FormatScheme(theme), "lnStyleLst"), idx);
}

}  // namespace pptx
