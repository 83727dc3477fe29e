/*
 * Runs TextRule::Apply over a table of rules, each with a typed text and the text that must be
 * left after filtering and cutting.
 */
#include "platform/ui/form_fields.h"

#include <gtest/gtest.h>

#include <cctype>

namespace plx::ui {
namespace {

std::string DigitsAndPoints(std::string_view typed) {
  std::string kept;
  // The cast is needed because std::isdigit is undefined for negative values, which the bytes of a
  // non-ASCII character can be.
  for (char c : typed)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') kept += c;
  return kept;
}

TEST(TextRule, KeepsWhatTheRuleAllowsAndCutsWithoutSplittingACharacter) {
  struct Case {
    TextRule rule;
    std::string typed;
    std::string held;
  };
  // "v1.2.3.4.5" is first filtered to "1.2.3.4.5" and then cut to six units, "1.2.3.". "ab𝄞" is
  // four units long; a limit of three would fall inside the last character, so that goes as a
  // whole.
  const Case cases[] = {
      {.rule = {.name = "title", .caption = "Title:"}, .typed = "any length at all", .held = "any length at all"},
      {.rule = {.name = "id", .caption = "ID:", .maxLength = 5}, .typed = "abcdefgh", .held = "abcde"},
      {.rule = {.name = "id", .caption = "ID:", .maxLength = 5}, .typed = "abc", .held = "abc"},
      // Counted as the widget counts: "é" is one unit, "𝄞" two.
      {.rule = {.name = "t", .caption = "T:", .maxLength = 3}, .typed = "éééé", .held = "ééé"},
      {.rule = {.name = "t", .caption = "T:", .maxLength = 3}, .typed = "ab𝄞", .held = "ab"},
      {.rule = {.name = "t", .caption = "T:", .maxLength = 4}, .typed = "ab𝄞c", .held = "ab𝄞"},
      // keep runs before the cut, so the limit counts what is kept.
      {.rule = {.name = "version", .caption = "Version:", .maxLength = 6, .keep = DigitsAndPoints},
       .typed = "v1.2.3.4.5", .held = "1.2.3."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.rule.Apply(c.typed), c.held) << c.typed;
}

}  // namespace
}  // namespace plx::ui
