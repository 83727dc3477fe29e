// The small routines both text paths call: runs split at tabs and at the
// blanks of justified text (the grey marks), the ruler's bullet indents, a
// bullet's width measured in a scratch text box, numbered bullets' text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ppt/ppt.h"

namespace tsy {

// The colour that marks a tab or a blank as a run of its own.
inline constexpr std::int32_t kGreyMark = ppt::RGB(127, 127, 127);

// Colours every tab (GreyOutTabs) or blank (GreyOutSpaces) of the range
// grey, so the model splits runs around it. Errors reach the caller.
void GreyOutTabs(const ppt::TextRange& range);
void GreyOutSpaces(const ppt::TextRange& range);

// The bullet indent of each outline level (index 0 for level 1), points:
// |LeftMargin - FirstMargin| of the frame's ruler, at least 9.
using RulerMargins = std::array<float, 5>;
inline constexpr float kMinBulletIndent = 9;
// Errors reach the caller.
RulerMargins LoadRulerMargins(ppt::Shape& shape);

// The width in points of a bullet's character as a scratch text box of the
// active presentation lays it out in the bullet's face and size; nullopt when
// it cannot be measured. The scratch slide goes on every path.
std::optional<float> GetTextWidth(ppt::Application& app, const ppt::BulletFormat& bullet);

// Upper-case Roman numeral ("" for 0); a negative number is an error
// (std::invalid_argument).
std::string ToRomanNumeral(long n);

// The text a numbered bullet shows (the model's one numbering routine on the
// bullet's Style and Number as read from its paragraph).
std::string GetBulletNumberText(const ppt::BulletFormat& bullet);

}  // namespace tsy
