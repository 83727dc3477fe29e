/*
 * Maps transition elements without an entry effect of their own to the closest effect the model
 * has. NewerTransitionOf finds the transition element inside alternate content,
 * NearestTransitionEffect picks an effect from an effect element's local name and its dir
 * attribute, and NearestEffectName gives a readable name for the result. The two static tables
 * belong together: an effect added to the rules needs an entry among the names as well.
 */
#include "platform/ppt/pptx/transitions.h"

#include <map>
#include <string_view>

#include "platform/ppt/constants.h"
#include "platform/ppt/pptx/xml.h"

namespace pptx {

namespace {

// Effects that move the new slide in from a side: as a cover from that side.
std::int32_t CoverFrom(std::string_view dir, std::string_view fallback) {
  // The fallback serves only an absent or empty dir. A direction outside u, r and d, such as a
  // diagonal, ends as a cover from the left.
  const std::string_view d = dir.empty() ? fallback : dir;
  if (d == "u") return ppt::ppEffectCoverUp;
  if (d == "r") return ppt::ppEffectCoverRight;
  if (d == "d") return ppt::ppEffectCoverDown;
  return ppt::ppEffectCoverLeft;
}

std::int32_t SplitAlong(std::string_view dir) {
  // A missing dir counts as vertical, since just "horz" is tested.
  return dir == "horz" ? ppt::ppEffectSplitHorizontalOut : ppt::ppEffectSplitVerticalOut;
}

}  // namespace

pugi::xml_node NewerTransitionOf(const pugi::xml_node& slide_root) {
  // Looks at the root's direct children and takes the first Choice that holds a transition; a
  // Choice without one is passed over, and Fallback content is not read.
  for (auto ac : slide_root.children()) {
    if (Local(ac) != "AlternateContent") continue;
    for (auto choice : ac.children())
      if (Local(choice) == "Choice")
        if (auto t = Child(choice, "transition")) return t;
  }
  return {};
}

std::optional<std::int32_t> NearestTransitionEffect(const pugi::xml_node& effect) {
  const std::string_view k = Local(effect);
  // Nodes without a name, extension lists and sounds are not effects. They must be sorted out
  // here, or the fade at the end would claim them.
  if (k.empty() || k == "extLst" || k == "sndAc") return std::nullopt;
  // A missing dir reads as an empty string, which the rules treat as their default direction.
  const std::string_view dir = effect.attribute("dir").as_string();
  using Rule = std::int32_t (*)(std::string_view);
  // Keys are local names, so the namespace prefix plays no part. The lambdas capture nothing and
  // therefore convert to the plain function pointer Rule. Rules that ignore their argument give
  // one effect for every direction: pull is an uncover to the left whatever its dir says.
  static const std::map<std::string_view, Rule> kRules = {
      {"push", [](std::string_view d) { return CoverFrom(d, "l"); }},
      {"pan", [](std::string_view d) { return CoverFrom(d, "u"); }},
      {"switch", [](std::string_view d) { return CoverFrom(d, "r"); }},
      {"flip", [](std::string_view d) { return CoverFrom(d, "r"); }},
      {"ferris", [](std::string_view d) { return CoverFrom(d, "l"); }},
      {"gallery", [](std::string_view d) { return CoverFrom(d, "l"); }},
      {"conveyor", [](std::string_view d) { return CoverFrom(d, "l"); }},
      {"prism", [](std::string_view d) { return CoverFrom(d, "l"); }},
      {"pull", [](std::string_view) { return std::int32_t{ppt::ppEffectUncoverLeft}; }},
      {"strips", [](std::string_view) { return std::int32_t{ppt::ppEffectStripsUpLeft}; }},
      {"comb",
       [](std::string_view d) {
         return std::int32_t{d == "vert" ? ppt::ppEffectBlindsVertical
                                         : ppt::ppEffectBlindsHorizontal};
       }},
      {"doors", SplitAlong},
      {"window", SplitAlong},
      {"circle", [](std::string_view) { return std::int32_t{ppt::ppEffectBoxOut}; }},
      {"diamond", [](std::string_view) { return std::int32_t{ppt::ppEffectBoxOut}; }},
      {"plus", [](std::string_view) { return std::int32_t{ppt::ppEffectBoxOut}; }},
      {"ripple", [](std::string_view) { return std::int32_t{ppt::ppEffectBoxOut}; }},
      {"newsflash", [](std::string_view) { return std::int32_t{ppt::ppEffectBoxIn}; }},
      {"warp",
       [](std::string_view d) {
         // The defaults of warp and flythrough are opposite: without a dir, warp opens outward and
         // flythrough closes inward.
         return std::int32_t{d == "in" ? ppt::ppEffectBoxIn : ppt::ppEffectBoxOut};
       }},
      {"flythrough",
       [](std::string_view d) {
         return std::int32_t{d == "out" ? ppt::ppEffectBoxOut : ppt::ppEffectBoxIn};
       }},
      {"vortex", [](std::string_view) { return std::int32_t{ppt::ppEffectDissolve}; }},
      {"glitter", [](std::string_view) { return std::int32_t{ppt::ppEffectDissolve}; }},
      {"honeycomb", [](std::string_view) { return std::int32_t{ppt::ppEffectDissolve}; }},
      {"shred", [](std::string_view) { return std::int32_t{ppt::ppEffectDissolve}; }},
  };
  if (auto it = kRules.find(k); it != kRules.end()) return it->second(dir);
  // Everything else (morph, the preset transitions, wheels, reveals, flashes)
  // changes the whole slide at once: a fade is the nearest.
  return ppt::ppEffectFade;
}

std::string NearestEffectName(std::int32_t effect) {
  static const std::map<std::int32_t, std::string_view> kNames = {
      {ppt::ppEffectBlindsHorizontal, "Blinds Horizontal"},
      {ppt::ppEffectBlindsVertical, "Blinds Vertical"},
      {ppt::ppEffectCoverLeft, "Cover Left"},
      {ppt::ppEffectCoverUp, "Cover Up"},
      {ppt::ppEffectCoverRight, "Cover Right"},
      {ppt::ppEffectCoverDown, "Cover Down"},
      {ppt::ppEffectDissolve, "Dissolve"},
      {ppt::ppEffectFade, "Fade"},
      {ppt::ppEffectUncoverLeft, "Uncover Left"},
      {ppt::ppEffectStripsUpLeft, "Strips Up Left"},
      {ppt::ppEffectBoxOut, "Box Out"},
      {ppt::ppEffectBoxIn, "Box In"},
      {ppt::ppEffectSplitHorizontalOut, "Split Horizontal Out"},
      {ppt::ppEffectSplitVerticalOut, "Split Vertical Out"},
  };
  // Effects outside the table still get a text, made of "effect " and their number.
  const auto it = kNames.find(effect);
  return it == kNames.end() ? "effect " + std::to_string(effect) : std::string(it->second);
}

}  // namespace pptx
