// Slide transitions the model has no entry effect for: those of newer
// programs (written in alternate content) and the rarer ones of the file
// format, each shown as the nearest effect the model has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <pugixml.hpp>

namespace pptx {

// The transition element a newer program wrote in a slide's alternate
// content (its choice, which holds the real effect); empty when there is none.
pugi::xml_node NewerTransitionOf(const pugi::xml_node& slide_root);

// The nearest entry effect the model has for a transition's effect element
// (vortex, morph, push, wheel …, by local name and direction); nullopt for an
// element that is no effect.
std::optional<std::int32_t> NearestTransitionEffect(const pugi::xml_node& effect);

// The name of an effect NearestTransitionEffect gives ("Cover Up", "Fade" …).
std::string NearestEffectName(std::int32_t effect);

}  // namespace pptx
