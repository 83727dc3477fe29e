// A parameter each effect name of the dispatch can read: colours, a turn, a
// scale, a transparency, a wave and paths that reverse or close.
#pragma once

#include <string>
#include <string_view>

namespace tsy::testing {

inline std::string ParameterFor(std::string_view name) {
  if (name == "Dim" || name == "Emphasis Flicker" || name == "Emphasis Vertical Grow") return "255";
  if (name.find("Color") != std::string_view::npos || name == "Emphasis Darken" ||
      name == "Emphasis Desaturate Darken" || name == "Emphasis Lighten" ||
      name == "Emphasis Teeter" || name == "Emphasis Blast")
    return "255,65280";
  if (name == "Emphasis Spin") return "360";
  if (name == "Emphasis Transparency") return "0.5";
  if (name == "Emphasis Grow Or Shrink") return "1.5,0.5";
  if (name == "Emphasis Wave") return "0 0 L 0.1 0";
  if (name == "Motion") return "0 0 L 0.25 0 E~-1~1";
  if (name == "Curve Motion") return "0 0 C 0.1 0 0.2 0.1 0.25 0.25 E~0~-1";
  if (name == "Mixed Motion") return "0 0 L 0.1 0 C 0.2 0 0.2 0.1 0.25 0.25 Z~-1~1";
  return "";
}

}  // namespace tsy::testing
