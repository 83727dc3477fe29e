// Pattern fills: the presentation program's patterns (MsoPatternType) by
// the names files give them, and the eight-by-eight cell each repeats.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ppt {

// The cell of a pattern: eight rows from the top, the leftmost pixel in the
// high bit, a set bit in the foreground colour.
using PatternCell = std::array<std::uint8_t, 8>;

// The pattern a file's preset name (pattFill prst: "pct50", "dkHorz",
// "smCheck" …) stands for; nullopt for a name not known.
std::optional<int> PatternOfName(std::string_view name);

// The cell of a pattern; a pattern not known here shows half its pixels.
PatternCell PatternCellOf(int pattern);

}  // namespace ppt
