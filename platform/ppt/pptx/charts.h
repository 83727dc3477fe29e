// Chart parts (c:chartSpace) read into the model's chart from their cached
// values (internal to the module).
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ppt/chart.h"
#include "platform/ppt/pptx/package.h"

namespace pptx {

// What a chart part needs of the page that shows it.
struct ChartSource {
  const Package& package;
  std::string part;  // the chart part
  // The colour of a fill-like element (solidFill …) through the page's theme
  // and colour map; nullopt when it names none.
  std::function<std::optional<std::int32_t>(const pugi::xml_node&)> color;
  std::array<std::int32_t, 6> accents{};  // the theme's accent1 … accent6
  std::string font = "Calibri";           // the theme's body font
};

// The chart, or nullptr when the part holds none the model can draw. What is
// drawn simplified (3-D drawn flat, an unknown kind left out) is added to
// losses as a short text.
std::shared_ptr<ppt::Chart> ReadChart(const ChartSource& source, std::vector<std::string>& losses);

}  // namespace pptx
