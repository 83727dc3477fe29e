// The names and parameters under which the effect dispatcher of the slide
// movies knows the effects of a 2002-and-later timeline: "Fly From Left",
// "Wipe Up", "Emphasis Color Blend", "Curve Motion", …, and for some of them a
// parameter it cannot learn from the sprite (a target colour, a scale, a
// motion path).
//
// Colours are written as the decimal text of their RGB value, a scheme
// colour through the slide's colour scheme; two colours are joined by ",";
// a motion parameter is "<path>~<-1 when it reverses, else 0>~<speed>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/ppt/ppt.h"

namespace tsy {

// The effect type that cannot be read (or reads -1) counts as: "Emphasis Blink".
inline constexpr int kUnreadableEffectType = 150;

// The direction's word ("Up", "Top Left", "Cycle Counterclockwise", …);
// "" for a value outside 0…44.
std::string GetAnimDirectionName(std::int32_t direction);

// The dispatcher's name for an effect of that type: built from the
// effect's direction, speed or motion path where the type needs them;
// "Not Supported" for a type the dispatcher does not play. Throws
// (ppt::ComError) when a member it reads fails.
std::string EffectName(ppt::Effect& effect, int type);

// The effect's parameter, or nullopt for a type without one. Throws when a
// member it needs fails; the parts that have a stand-in do not (a missing
// target colour of the colour waves takes the scheme's sixth colour; a
// shape without readable text colour gives the fill colour alone).
std::optional<std::string> EffectParameter(ppt::Effect& effect, int type, ppt::Slide& slide);

// A length in seconds the type always plays with, in place of the effect's own.
std::optional<float> FixedDuration(int type);

// Types whose parameter is looked up without reporting what fails, and
// whose remaining fields are read the same way.
bool ParameterFailsQuietly(int type);
bool LaterFieldsFailQuietly(int type);

}  // namespace tsy
