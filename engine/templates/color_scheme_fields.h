// The fields of a colour scheme: the one list every reader, writer and editor
// of schemes derives its view from. Scheme files write the fields in the
// table's order (after "enabled"); the preview text the editors give the
// player shell, and a scheme's values in memory, follow previewPosition (the
// two shading switches change places there).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace tsy::templates {

// The scheme's name, a colour ("0x" and six digits), an on/off switch.
enum class FieldKind { kName, kColor, kFlag };

struct ColorSchemeField {
  std::string_view name;
  std::string_view caption;  // what the colour panel calls it ("" for the name)
  FieldKind kind;
  bool plain;           // unindented, after the others, in the preview text
  int previewPosition;  // 0-based place in the preview text and in memory
};

inline constexpr std::size_t kColorSchemeFieldCount = 38;

// In the order scheme files write them.
inline constexpr std::array<ColorSchemeField, kColorSchemeFieldCount> kColorSchemeFieldTable = {{
    {"schemename", "", FieldKind::kName, false, 0},
    {"backgroundColorMaster", "Player background", FieldKind::kColor, false, 1},
    {"backgroundColor1", "Panel background", FieldKind::kColor, false, 2},
    {"backgroundColor1accent", "Panel accent", FieldKind::kColor, false, 3},
    {"textColor1", "Main text", FieldKind::kColor, false, 4},
    {"slideEnableShadow", "Slide shadow", FieldKind::kFlag, false, 5},
    {"seekbarBarColor", "Seek bar", FieldKind::kColor, false, 6},
    {"seekbarTextColor", "Seek bar text", FieldKind::kColor, false, 7},
    {"seekbarBackgroundColor", "Seek bar background", FieldKind::kColor, false, 8},
    {"waitforuserHighlightColor", "Waiting highlight", FieldKind::kColor, false, 9},
    {"buttonTextColor", "Button text", FieldKind::kColor, false, 10},
    {"buttonFaceColor", "Button face", FieldKind::kColor, false, 11},
    {"buttonRolloverColor", "Button rollover", FieldKind::kColor, true, 12},
    {"sidebarEnableShade", "Sidebar shading", FieldKind::kFlag, false, 14},
    {"outlineEnableShade", "Outline shading", FieldKind::kFlag, false, 13},
    {"outlineHighlightColor", "Outline highlight", FieldKind::kColor, false, 15},
    {"outlineRolloverColor", "Outline rollover", FieldKind::kColor, false, 16},
    {"outlineTouchColor", "Outline touched", FieldKind::kColor, true, 17},
    {"outlineSeperatorColor", "Outline separator", FieldKind::kColor, true, 18},
    {"outlineIconColor", "Outline icons", FieldKind::kColor, true, 19},
    {"scrollbarColor1", "Scroll bar", FieldKind::kColor, false, 20},
    {"scrollbarBackgroundColor", "Scroll bar track", FieldKind::kColor, false, 21},
    {"scrollbarArrowColor", "Scroll bar arrows", FieldKind::kColor, false, 22},
    {"tabLineColor", "Tab lines", FieldKind::kColor, false, 23},
    {"tabTextColor", "Tab text", FieldKind::kColor, false, 24},
    {"tabRolloverColor", "Tab rollover", FieldKind::kColor, false, 25},
    {"tabActiveColor1", "Active tab 1", FieldKind::kColor, false, 26},
    {"tabActiveColor2", "Active tab 2", FieldKind::kColor, false, 27},
    {"gradColor1a", "Gradient 1 start", FieldKind::kColor, false, 28},
    {"gradColor1b", "Gradient 1 end", FieldKind::kColor, false, 29},
    {"gradColor2a", "Gradient 2 start", FieldKind::kColor, false, 30},
    {"gradColor2b", "Gradient 2 end", FieldKind::kColor, false, 31},
    {"gradColor3a", "Gradient 3 start", FieldKind::kColor, false, 32},
    {"gradColor3b", "Gradient 3 end", FieldKind::kColor, false, 33},
    {"ttBgColor", "Tooltip background", FieldKind::kColor, true, 34},
    {"ttTextColor", "Tooltip text", FieldKind::kColor, true, 35},
    {"ttBorderColor", "Tooltip border", FieldKind::kColor, true, 36},
    {"htmlBgColor", "Page background", FieldKind::kColor, true, 37},
}};

// The field names in preview order.
inline constexpr std::array<std::string_view, kColorSchemeFieldCount> kColorSchemePreviewOrder =
    [] {
      std::array<std::string_view, kColorSchemeFieldCount> names{};
      for (const ColorSchemeField& f : kColorSchemeFieldTable)
        names[static_cast<std::size_t>(f.previewPosition)] = f.name;
      return names;
    }();

// The field of that name, or nullptr.
constexpr const ColorSchemeField* FindColorSchemeField(std::string_view name) {
  for (const ColorSchemeField& f : kColorSchemeFieldTable)
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace tsy::templates
