// Pictures made ready ahead of the slide loop: the reduced copies that the
// picture sprites of a deck's slides will draw from (a photograph drawn much
// smaller than its pixels is decoded, halved and scaled: the loop's largest
// cost) are made on the writer's workers while the loop builds its first
// slides. A sprite that asks for exactly such a copy takes it instead of
// making its own; the pixels are the same either way, only sooner. A copy
// not asked for as foreseen is made when drawn, as ever.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/slidemovie/neighbours.h"
#include "platform/ppt/ppt.h"
#include "platform/ppt/render.h"

namespace tsy {

// Starts making the copies; the ones not taken are forgotten when the answer
// goes (hold it while the loop runs). Call on the loop's thread, before it.
std::shared_ptr<void> PrepareSlidePictures(ppt::Presentation& presentation,
                                           const ImageQualitySettings& quality);

// Starts making the parts a drawing to come will ask for (ppt::PartsWanted,
// ppt::PagePartsWanted), in that order, on three of the writer's workers; the
// ones not taken are forgotten when the answer goes, and the run traces
// "Pictures made ahead for the <what>: N of M drawn". Call on the drawing
// thread.
std::shared_ptr<void> MakePartsAhead(const std::vector<ppt::WantedPart>& wanted,
                                     std::string what);

}  // namespace tsy
