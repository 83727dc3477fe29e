/*
 * Turns a numeric entry-effect code into its text name. The names sit in one constant table
 * ordered by code, and the single public function finds a row there by binary search. One code
 * means different things for a shape and for a slide transition, so it is settled before the
 * search and has no row of its own. Nothing is kept between calls.
 */
#include "engine/export/entry_effects.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace tsy {

namespace {

using Row = std::pair<std::int32_t, std::string_view>;

// Families of 256: family × 256 + member. Sorted by code.
constexpr auto kNames = std::to_array<Row>({
    {-2, "Mixed"},
    {0, "None"},
    {258, "Cut Through Black"},
    {513, "Random"},
    {769, "Blinds Horizontal"},
    {770, "Blinds Vertical"},
    {1025, "Checkerboard Across"},
    {1026, "Checkerboard Down"},
    {1281, "Cover Left"},
    {1282, "Cover Up"},
    {1283, "Cover Right"},
    {1284, "Cover Down"},
    {1285, "Cover Left Up"},
    {1286, "Cover Right Up"},
    {1287, "Cover Left Down"},
    {1288, "Cover Right Down"},
    {1537, "Dissolve"},
    {1793, "Fade"},
    {2049, "Uncover Left"},
    {2050, "Uncover Up"},
    {2051, "Uncover Right"},
    {2052, "Uncover Down"},
    {2053, "Uncover Left Up"},
    {2054, "Uncover Right Up"},
    {2055, "Uncover Left Down"},
    {2056, "Uncover Right Down"},
    {2305, "Random Bars Horizontal"},
    {2306, "Random Bars Vertical"},
    {2561, "Strips Up Left"},
    {2562, "Strips Up Right"},
    {2563, "Strips Down Left"},
    {2564, "Strips Down Right"},
    {2565, "Strips Left Up"},
    {2566, "Strips Right Up"},
    {2567, "Strips Left Down"},
    {2568, "Strips Right Down"},
    {2817, "Wipe Left"},
    {2818, "Wipe Up"},
    {2819, "Wipe Right"},
    {2820, "Wipe Down"},
    {3073, "Box Out"},
    {3074, "Box In"},
    {3329, "Fly From Left"},
    {3330, "Fly From Top"},
    {3331, "Fly From Right"},
    {3332, "Fly From Bottom"},
    {3333, "Fly From Top Left"},
    {3334, "Fly From Top Right"},
    {3335, "Fly From Bottom Left"},
    {3336, "Fly From Bottom Right"},
    {3337, "Peek From Left"},
    {3338, "Peek From Down"},
    {3339, "Peek From Right"},
    {3340, "Peek From Up"},
    {3341, "Crawl From Left"},
    {3342, "Crawl From Up"},
    {3343, "Crawl From Right"},
    {3344, "Crawl From Down"},
    {3345, "Zoom In"},
    {3346, "Zoom In Slightly"},
    {3347, "Zoom Out"},
    {3348, "Zoom Out Slightly"},
    {3349, "Zoom Center"},
    {3350, "Zoom Bottom"},
    {3351, "Stretch Across"},
    {3352, "Stretch Left"},
    {3353, "Stretch Up"},
    {3354, "Stretch Right"},
    {3355, "Stretch Down"},
    {3356, "Swivel"},
    {3357, "Spiral"},
    {3585, "Split Horizontal Out"},
    {3586, "Split Horizontal In"},
    {3587, "Split Vertical Out"},
    {3588, "Split Vertical In"},
    {3841, "Flash Once Fast"},
    {3842, "Flash Once Medium"},
    {3843, "Flash Once Slow"},
    {3844, "Appear"},
    {3845, "Circle Out"},
    {3846, "Diamond Out"},
    {3847, "Comb Horizontal"},
    {3848, "Comb Vertical"},
    {3849, "Fade Smoothly"},
    {3850, "Newsflash"},
    {3851, "Plus Out"},
    {3852, "Push Down"},
    {3853, "Push Left"},
    {3854, "Push Right"},
    {3855, "Push Up"},
    {3856, "Wedge"},
    {3857, "Wheel1 Spoke"},
    {3858, "Wheel2 Spokes"},
    {3859, "Wheel3 Spokes"},
    {3860, "Wheel4 Spokes"},
    {3861, "Wheel8 Spokes"},
});

}  // namespace

std::string GetEntryEffectName(std::int32_t code, bool forShape) {
  // 257 is family 1, member 1 (1 × 256 + 1). The table starts that family at 258, so without this
  // line the code would come out as "No transition".
  if (code == 257) return forShape ? "Appear" : "Cut";
  // Finds the first row whose code is not below the wanted one. This relies on the rows staying in
  // ascending order: a row added out of place may never be found. The compare is signed, so -2
  // rightly stands before 0.
  const auto it = std::lower_bound(kNames.begin(), kNames.end(), code,
                                   [](const Row& row, std::int32_t c) { return row.first < c; });
  // For a code without a row the search stops at the next higher one: 1794 lands on 2049 and
  // differs, while 3862 runs past the last row. The end test comes first because the end iterator
  // may not be dereferenced.
  if (it == kNames.end() || it->first != code) return "No transition";
  return std::string(it->second);
}

}  // namespace tsy
