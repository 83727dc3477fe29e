/*
 * Checks reading and writing sprite rows by name, on small tables built with Row. Lookups compare
 * names exactly and take the first match, for reads and writes alike. A missing name reads as 0,
 * or as state "1", and a write to it neither changes nor adds a row. Positions are stored as
 * fractions but read as whole numbers.
 */
#include "engine/animation/sprite_table.h"

#include <gtest/gtest.h>

namespace tsy {
namespace {

SpriteRecord Row(const std::string& name, float x, float currentX = 0) {
  SpriteRecord r;
  r.name = name;
  r.x = x;
  r.currentX = currentX;
  r.state = 1;
  return r;
}

TEST(SpriteTableTest, UnknownNameReadsZeroAndStateOne) {
  SpriteTable t{Row("Box", 100)};
  EXPECT_EQ(GetSpriteX(t, "Nope"), 0);
  EXPECT_EQ(GetSpriteWidth(t, "Nope"), 0);
  EXPECT_EQ(GetSpriteState(t, "Nope"), "1");
  SetSpriteState(t, "Nope", "0");
  SetSpriteCurrentX(t, "Nope", 5);
  EXPECT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].currentX, 0);
}

TEST(SpriteTableTest, ReadsRoundHalfToEven) {
  // Ties go to the even neighbour: 10.5 gives 10, 11.5 gives 12.
  SpriteTable t{Row("a", 10.5f), Row("b", 11.5f), Row("c", -2.5f)};
  EXPECT_EQ(GetSpriteX(t, "a"), 10);
  EXPECT_EQ(GetSpriteX(t, "b"), 12);
  EXPECT_EQ(GetSpriteX(t, "c"), -2);
}

TEST(SpriteTableTest, NamesAreCaseSensitiveAndTheFirstMatchCounts) {
  SpriteTable t{Row("Box", 1, 10), Row("box", 2, 20), Row("Box", 3, 30)};
  EXPECT_EQ(GetSpriteX(t, "box"), 2);
  SetSpriteCurrentX(t, "Box", 99);
  EXPECT_EQ(GetSpriteCurrentX(t, "Box"), 99);
  EXPECT_EQ(t[2].currentX, 30);
  SetSpriteCurrentX(t, "box", 7);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].currentX, 7);
  EXPECT_EQ(t[1].name, "box");
  SetSpriteState(t, "Box", "0");
  EXPECT_EQ(GetSpriteState(t, "Box"), "0");
  EXPECT_EQ(GetSpriteState(t, "box"), "1");
}

TEST(SpriteTableTest, RemoveFromCollectionRemovesEveryEqualElement) {
  // Two matches stand side by side at the end; removing one must not skip the other.
  std::vector<std::string> list{"a", "b", "a", "a"};
  RemoveFromCollection("a", list);
  EXPECT_EQ(list, std::vector<std::string>{"b"});
  std::vector<std::string> cased{"A", "a"};
  RemoveFromCollection("a", cased);
  EXPECT_EQ(cased, std::vector<std::string>{"A"});
}

}  // namespace
}  // namespace tsy
