/*
 * Pins down the colour scheme helpers on fixed inputs: which names count as masters, how hex text
 * becomes a number, and when two scheme texts match.
 */
#include "authoring/templatemodel/color_schemes.h"

#include <gtest/gtest.h>

#include "engine/templates/presets.h"
#include "platform/base/text.h"

namespace authoring {
namespace {

TEST(ColorSchemeHelpers, MasterNames) {
  EXPECT_TRUE(IsMasterColorScheme("Charcoal"));
  EXPECT_TRUE(IsMasterColorScheme("GREEN SCI-FI"));
  EXPECT_TRUE(IsMasterColorScheme("default"));
  EXPECT_FALSE(IsMasterColorScheme(" charcoal"));
  EXPECT_FALSE(IsMasterColorScheme("charcoal.xml"));
  EXPECT_FALSE(IsMasterColorScheme(""));
}

TEST(ColorSchemeHelpers, HexToRGB) {
  // The first hex pair is the low byte: 0x0000FF gives 255 * 65536 = 16711680. "#FF0000" gives
  // 240, or 0xF0, as if two leading characters were skipped unseen.
  const struct {
    const char* text;
    int rgb;
  } rows[] = {
      {"0xFF0000", 255}, {"0x0000FF", 16711680}, {"#FF0000", 240}, {"0x12", 0}, {"0xGG0000", 0},
      {"", 0},           {"0xffffff", 16777215}, {"<script>", 0}};
  for (const auto& r : rows) EXPECT_EQ(HexToRGB(r.text), r.rgb) << r.text;
}

TEST(ColorSchemeHelpers, SchemesMatchOnTheirColoursOnly) {
  const std::string a = tsy::cPresets().GetCharcoalScheme();
  std::string renamed = plx::ReplaceAll(a, "<schemename>", "<schemename>x");
  EXPECT_TRUE(ColorSchemesMatch(a, renamed));
  // The tag is 12 characters long, so at is where the value starts and at + 2 is past its 0x.
  const std::size_t at = a.find("<textColor1>") + 12;
  std::string cased = a;
  for (std::size_t i = at + 2; i < at + 8; ++i) {
    if (cased[i] >= 'a' && cased[i] <= 'f') cased[i] = static_cast<char>(cased[i] - 32);
    // Comparing with a[i] stops a letter just raised from being lowered again.
    if (cased[i] >= 'A' && cased[i] <= 'F' && a[i] == cased[i])
      cased[i] = static_cast<char>(cased[i] + 32);
  }
  if (cased != a) {
    EXPECT_FALSE(ColorSchemesMatch(a, cased));
  }
  EXPECT_FALSE(ColorSchemesMatch(a, tsy::cPresets().GetDefaultScheme()));
  EXPECT_TRUE(ColorSchemesMatch("", ""));
}

}  // namespace
}  // namespace authoring
