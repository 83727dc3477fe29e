// Chart parts (c:chartSpace) read into the model's chart from their cached
// values (internal to the module).
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ppt/chart.h"
#include "platform/ppt/pptx/package.h"
#include "platform/ppt/pptx/theme.h"

namespace pptx {

// What a chart part needs of the page that shows it.
struct ChartSource {
  const Package& package;
  std::string part;     // the chart part
  ColorContext colors;  // the page's theme and colour map
  // The colour of a fill-like element (solidFill …) through a theme and
  // colour map (the page's, or the chart's own override of the map); nullopt
  // when it names none.
  std::function<std::optional<std::int32_t>(const pugi::xml_node&, const ColorContext&)> color;
  std::string font = "Calibri";  // the theme's body font
};

// The chart, or nullptr when the part holds none the model can draw. What is
// drawn simplified (3-D drawn flat, an unknown kind left out) is added to
// losses as a short text.
std::shared_ptr<ppt::Chart> ReadChart(const ChartSource& source, std::vector<std::string>& losses);

}  // namespace pptx
