// The slide's timing tree mapped to the model's main and interactive sequences.
#pragma once

#include <map>
#include <pugixml.hpp>

#include "platform/ppt/ppt.h"

namespace pptx {

// Reads <p:timing> of a slide. by_id maps the slide's shape ids (cNvPr id) to
// its shapes; nodes nested deeper than max_depth are skipped with a trace.
void ReadTiming(const pugi::xml_node& timing, ppt::Slide& slide,
                const std::map<long long, ppt::ShapePtr>& by_id, int max_depth);

// The effect type and direction of a preset (class "entr", "emph", "exit",
// "path"; id; subtype).
struct PresetEffect {
  int effect_type = ppt::msoAnimEffectCustom;
  int direction = ppt::msoAnimDirectionNone;
};
PresetEffect EffectOfPreset(const std::string& preset_class, int preset_id, int subtype);

}  // namespace pptx
