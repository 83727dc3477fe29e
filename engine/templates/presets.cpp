/*
 * Builds the text of each built-in colour scheme from constant tables. A scheme is a column number
 * from 0 to 10, and that number selects its values in kValues, its outer line breaks in kLayouts
 * and its names in kEntries. The named getters pass their number straight to SchemeText, while
 * Scheme finds it by searching kEntries. The tables and the numbers in the getters must therefore
 * keep one common order.
 */
#include "engine/templates/presets.h"

#include <array>

#include "engine/templates/color_scheme_fields.h"

namespace tsy {

namespace {

// Constructed during static initialisation, which hands the class identifiers and a factory to the
// registrar. Each call of the factory makes a new object; the schemes themselves live in the
// constant tables below, so instances share them.
plx::ClassRegistrar registrar{cPresets::kProgId, cPresets::kClsid,
                              [] { return std::make_shared<cPresets>(); }};

// The width of every row in kValues and the length of kLayouts and kEntries. When it grows, each
// of them needs a new entry: an initialiser that is too short still compiles and leaves empty
// texts or false flags at the end, while one that is too long is rejected.
constexpr std::size_t kSchemes = 11;
// One row for "enabled" plus one for each of the 38 fields in the shared table.
constexpr std::size_t kElements = 39;

// Every scheme writes "enabled", then the fields in the table's order.
constexpr std::string_view ElementName(std::size_t e) {
  // Row 0 has no entry in the field table, so the other rows are shifted by one: row 1 takes its
  // name from field 0, and row 38 from field 37.
  return e == 0 ? std::string_view("enabled") : templates::kColorSchemeFieldTable[e - 1].name;
}
// Stops the build when a field is added to or removed from the shared table without changing the
// row count here. It compares counts only: if fields are reordered, the rows of kValues must be
// moved by hand, or values end up under the wrong element names.
static_assert(kElements == templates::kColorSchemeFieldCount + 1);

using Row = std::array<std::string_view, kSchemes>;

// One row per element, one column per scheme (in the order of the methods).
constexpr std::array<Row, kElements> kValues = {{
    {"true", "true", "true", "true", "true", "true", "true", "true", "true", "true", "true"},
    {"default", "blue deep", "blue light", "charcoal", "creamy", "green pharma", "green sci-fi",
     "gunship grey", "mocha bean", "red dawg", "southwestern"},
    {"0xffffff", "0x002b51", "0x263d60", "0x202020", "0xc0c0b1", "0xf0f0ec", "0x000000", "0x444444",
     "0x453e2c", "0x0c0c0c", "0x2f2f2f"},
    {"0xf4f4f4", "0x002a64", "0xd5dde9", "0x272727", "0xede6d4", "0xdaedd4", "0x063f03", "0x757575",
     "0x857455", "0xaa0e0e", "0x812708"},
    {"0xd5d5d5", "0x2c3f7a", "0xffffff", "0x323435", "0xd9cebf", "0xbdc8bd", "0x769c71", "0x575757",
     "0x79613f", "0x711208", "0x9a1f08"},
    {"0x686868", "0xcce7ff", "0x202020", "0xcfdce8", "0x363636", "0x575757", "0x04c702", "0x2f2f2f",
     "0x292518", "0xe1e1e1", "0xffffff"},
    {"true", "false", "false", "false", "true", "true", "false", "true", "false", "false", "false"},
    {"0xdaeafd", "0x6e86a2", "0x4169a4", "0x4e7aa1", "0xd06c54", "0x4d9161", "0x174d19", "0x717171",
     "0xa78b5a", "0xe90a0a", "0x7c3015"},
    {"0x666666", "0xcfdef4", "0xffffff", "0xeaeaea", "0xeaeaea", "0xffffff", "0x5cf569", "0xc1c1c1",
     "0xd3ceb9", "0xe6e6e6", "0xffffff"},
    {"0xe4e4e4", "0x000951", "0x91a9cc", "0x385774", "0x87423d", "0x54685c", "0x172218", "0x333333",
     "0x4a4633", "0x0e0e0e", "0x531606"},
    {"0xabd5f2", "0xc0d3f6", "0x4e78b6", "0xbdc2c9", "0xe5f450", "0x8bc19b", "0xbdc2c9", "0xa3a3a3",
     "0xd1a94c", "0xff0000", "0xf9aa46"},
    {"0x8e9093", "0x1b3a60", "0x1b3a60", "0xaac1d6", "0x363636", "0x363636", "0x51e350", "0xb3b3b3",
     "0xbeb086", "0xdec2bf", "0xffffff"},
    {"0xe4e4e4", "0x7a90b8", "0x92b5e0", "0x484647", "0xedc48e", "0xf4fef4", "0x2a2929", "0x3c3c3c",
     "0x444230", "0x390101", "0xc32d05"},
    {"0xdee9f2", "0x546e9e", "0x91b4df", "0x414851", "0xf5f5f5", "0xf5f5f5", "0x136d08", "0x848484",
     "0x4f3c26", "0xde372f", "0xf89211"},
    {"true", "false", "false", "true", "true", "true", "false", "true", "false", "false", "false"},
    {"true", "false", "true", "false", "true", "true", "false", "true", "false", "false", "false"},
    {"0xdee9f2", "0x0058a7", "0x91b4df", "0x191c1f", "0xe5afa2", "0xbee290", "0x0b1e0c", "0x5b5b5b",
     "0xbc9c62", "0xe71c1c", "0x531606"},
    {"0xe6e6eb", "0x08026c", "0xffffff", "0x414851", "0xedc48e", "0xffffff", "0x145c20", "0x808080",
     "0xa7986e", "0x870a0a", "0xf58f25"},
    {"0x2121fc", "0x7896f8", "0x2b2dee", "0x696969", "0xb7751d", "0x5eaa74", "0x92b08e", "0xa7a7a7",
     "0xe1d6c6", "0x2c0703", "0xc84905"},
    {"0xd6d6d6", "0x4e647e", "0xffffff", "0x696969", "0xd9cebf", "0xbdc8bd", "0x769c71", "0x575757",
     "0x79613f", "0x711208", "0xc84905"},
    {"0x686868", "0xcce7ff", "0x202020", "0xcfdce8", "0x363636", "0x575757", "0x04c702", "0x2f2f2f",
     "0x292518", "0xe1e1e1", "0xffffff"},
    {"0xfafaf7", "0x24487e", "0xb7c6dd", "0x383838", "0x87423d", "0x5f906d", "0x226316", "0x828282",
     "0xc0b491", "0xc40000", "0xaa3e04"},
    {"0xe6e6e6", "0x022253", "0xd5dde9", "0x181818", "0xbfb1a7", "0xacc0a6", "0x212121", "0x404040",
     "0x50483e", "0x580202", "0x580b01"},
    {"0x888888", "0xeaf5ff", "0x373737", "0xa4a4a4", "0xedc48e", "0xeeeeee", "0x98fd9c", "0x464646",
     "0x614936", "0x3f0101", "0xffffff"},
    {"0xd6d6d6", "0x4e647e", "0xffffff", "0x696969", "0xd9cebf", "0xbdc8bd", "0x769c71", "0x575757",
     "0x79613f", "0x711208", "0xc84905"},
    {"0x595959", "0xeaf5ff", "0x3f5678", "0xaac1d6", "0x3f3f3f", "0x3f3f3f", "0x43d349", "0xbbbbbb",
     "0xc7bd9a", "0xddd1d1", "0xffffff"},
    {"0xdee9f2", "0x546e9e", "0x91b4df", "0x414851", "0xf5f5f5", "0xf5f5f5", "0x136d08", "0x848484",
     "0x4f3c26", "0xde372f", "0xf89211"},
    {"0xf4f4f4", "0x000744", "0xbcc9dc", "0x2a2a2a", "0xedc48e", "0xffffff", "0x024408", "0x999999",
     "0x80704e", "0xf30505", "0x821002"},
    {"0xf4f4f4", "0x002a64", "0xd5dde9", "0x5a5a5a", "0xede6d4", "0xdcecd5", "0x278a0d", "0x353535",
     "0x392f1a", "0x891b16", "0x350d06"},
    {"0xefefef", "0x002a64", "0xd5dde9", "0x272727", "0xede6d4", "0xddedd4", "0x088a1b", "0x8e8e8e",
     "0xb29d78", "0xe61111", "0x821002"},
    {"0xe4e4e4", "0x284064", "0xebeff5", "0x1b1b1b", "0xf9f6f0", "0xf5f9f0", "0x074a03", "0x717171",
     "0x786249", "0x900b0b", "0xc96007"},
    {"0xededed", "0x002a64", "0xd5dde9", "0x272727", "0xede6d4", "0xc2e1b8", "0x0e8913", "0x5e5e5e",
     "0xa38d67", "0xe61111", "0xca6107"},
    {"0xf5f5f5", "0x00347b", "0xe6ebf2", "0x1b1b1b", "0xf8f6f0", "0xf0f0f0", "0x074a03", "0x606060",
     "0x786248", "0x9f0d0d", "0x821002"},
    {"0xf5f5f5", "0x00347b", "0xe5eaf1", "0x272727", "0xf8f6f0", "0xd2e7cb", "0x06800b", "0x737373",
     "0xa58c60", "0xe61111", "0x821002"},
    {"0xf7f7f7", "0x002a64", "0xc4d0e0", "0x454545", "0xefeadd", "0xf3f8f1", "0x132812", "0x484848",
     "0x5a473b", "0xba0e0e", "0xca6107"},
    {"0xdaeafd", "0x6e86a2", "0x4169a4", "0x67737f", "0xd06c54", "0x4d9161", "0x174d19", "0x717171",
     "0xa78b5a", "0xe90a0a", "0x7c3015"},
    {"0x666666", "0xcfdef4", "0xffffff", "0xeaeaea", "0xeaeaea", "0xffffff", "0x5cf569", "0xc1c1c1",
     "0xd3ceb9", "0xe6e6e6", "0xffffff"},
    {"0xd5d5d5", "0x2c3f7a", "0xffffff", "0x323435", "0xd9cebf", "0xbdc8bd", "0x769c71", "0x575757",
     "0x79613f", "0x711208", "0x9a1f08"},
    {"0x6c6c6c", "0x6c6c6c", "0x6c6c6c", "0x6c6c6c", "0x6c6c6c", "0x6c6c6c", "0x6c6c6c", "0x6c6c6c",
     "0xcfc6b4", "0x6c6c6c", "0x6c6c6c"},
}};

// Which texts begin and end with a line break (in the order of the methods).
struct Layout {
  // A CR LF before the opening colorscheme tag.
  bool leadingBreak;
  // A CR LF after the closing colorscheme tag.
  bool trailingBreak;
};
// For example, entry 0 gives a text that starts with a break and stops right at the closing tag,
// entry 2 has neither break, and entry 6 has both.
constexpr std::array<Layout, kSchemes> kLayouts = {{
    {true, false},
    {false, true},
    {false, false},
    {false, true},
    {true, false},
    {true, false},
    {true, true},
    {true, true},
    {false, true},
    {false, true},
    {true, true},
}};

// The position of an entry is also its column in kValues, so sorting this list for display alone
// would make Scheme return another scheme's text. The second name is separate from the one written
// into the text, which comes from row 1 of kValues and is in lower case.
constexpr std::array<cPresets::Entry, kSchemes> kEntries = {{
    {"GetDefaultScheme", "Default"},
    {"GetBlueDeepScheme", "Blue deep"},
    {"GetBlueLightScheme", "Blue light"},
    {"GetCharcoalScheme", "Charcoal"},
    {"GetCreamyScheme", "Creamy"},
    {"GetGreenPharmaScheme", "Green pharma"},
    {"GetGreenScifiScheme", "Green sci-fi"},
    {"GetGunshipGreyScheme", "Gunship grey"},
    {"GetMochaBeanScheme", "Mocha bean"},
    {"GetRedDawgScheme", "Red dawg"},
    {"GetSouthWesternScheme", "Southwestern"},
}};

// Scheme 1, for instance, has no leading break: its text opens with the colorscheme tag, goes on
// with "enabled" holding true and then the second row's "blue deep", and ends with a break after
// the closing tag. The index is not checked, so callers must pass a number below kSchemes.
std::string SchemeText(std::size_t scheme) {
  constexpr std::string_view kBreak = "\r\n";
  std::string out;
  // A starting capacity that saves reallocations, not a limit; the string still grows if the text
  // is longer.
  out.reserve(2048);
  if (kLayouts[scheme].leadingBreak) out += kBreak;
  out += "<colorscheme subversion=\"J (generated)\">";
  for (std::size_t e = 0; e < kElements; ++e) {
    // The break goes in front of each element, so the last one has none after it until the closing
    // tag adds its own.
    out += kBreak;
    out += "    <";
    out += ElementName(e);
    out += '>';
    // Values are copied in without XML escaping, so the table must not hold characters such as "<"
    // or "&".
    out += kValues[e][scheme];
    out += "</";
    out += ElementName(e);
    out += '>';
  }
  out += kBreak;
  out += "</colorscheme>";
  if (kLayouts[scheme].trailingBreak) out += kBreak;
  return out;
}

}  // namespace

// The numbers in these getters are columns of the tables above; nothing at compile time ties them
// to the method names.
std::string cPresets::GetDefaultScheme() const { return SchemeText(0); }
std::string cPresets::GetBlueDeepScheme() const { return SchemeText(1); }
std::string cPresets::GetBlueLightScheme() const { return SchemeText(2); }
std::string cPresets::GetCharcoalScheme() const { return SchemeText(3); }
std::string cPresets::GetCreamyScheme() const { return SchemeText(4); }
std::string cPresets::GetGreenPharmaScheme() const { return SchemeText(5); }
std::string cPresets::GetGreenScifiScheme() const { return SchemeText(6); }
std::string cPresets::GetGunshipGreyScheme() const { return SchemeText(7); }
std::string cPresets::GetMochaBeanScheme() const { return SchemeText(8); }
std::string cPresets::GetRedDawgScheme() const { return SchemeText(9); }
std::string cPresets::GetSouthWesternScheme() const { return SchemeText(10); }

// Compares names one after another, with case mattering. "GetCharcoalScheme" matches entry 3 and
// so gives the same text as calling that getter, while "Charcoal" matches nothing because list
// names are not searched.
std::optional<std::string> cPresets::Scheme(std::string_view methodName) const {
  for (std::size_t i = 0; i < kEntries.size(); ++i) {
    if (kEntries[i].method == methodName) return SchemeText(i);
  }
  return std::nullopt;
}

// The span refers to the constant table itself, so it stays valid for the life of the program and
// callers need not copy it.
std::span<const cPresets::Entry> cPresets::Schemes() { return kEntries; }

}  // namespace tsy
