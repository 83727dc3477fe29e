// The names of the older animation model's entry-effect codes, as the
// animation effects compare them.
#pragma once

#include <cstdint>
#include <string>

namespace tsy {

// The name of the code; "No transition" for a code without one. Code 257 is
// "Appear" for a shape (forShape) and "Cut" for a slide transition.
std::string GetEntryEffectName(std::int32_t code, bool forShape);

}  // namespace tsy
