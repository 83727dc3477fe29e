/*
 * Checks the registry layer through Registry calls on top of a settings store, mostly an in-memory
 * one that each test creates for itself. The tests cover value types surviving a write and a read,
 * key ancestry and deletion, value order, refused input and environment references in text. The
 * last test swaps in file stores, where separate store objects on one directory must see each
 * other's writes. Keys and value names are often written in one letter case and read in another,
 * so lookups have to ignore case.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace plx {
namespace {

namespace fs = std::filesystem;

// The label does double duty: it is the name the value is stored under and the message printed
// when that case fails.
struct RoundTrip {
  const char* what;
  RegistryValue value;
};

TEST(Registry, EveryTypeReadsBackAsWritten) {
  // The last case passes its length, 9, because the text holds a NUL: without it the string would
  // end after the third character, and the "=", "[" and "]" that could upset a text format would
  // go untested.
  const RoundTrip cases[] = {
      {"text", RegistryValue::Text("C:\\x y")},
      {"empty text", RegistryValue::Text("")},
      {"text kept unexpanded", RegistryValue::Text("%HOME%\\x", kRegExpandSz)},
      {"strings", RegistryValue::Strings({"a", "", "b c"})},
      {"no strings", RegistryValue::Strings({})},
      {"dword", RegistryValue::Number(0xFFFFFFFFu)},
      {"big-endian dword", RegistryValue::Number(7, kRegDwordBigEndian)},
      {"bytes", RegistryValue::Bytes({0, 1, 0xAB, 0xFF})},
      {"control characters", RegistryValue::Text(std::string("a\nb\0c=[d]", 9))},
  };
  MemorySettingsStore store;
  Registry reg(store);
  for (const RoundTrip& c : cases) {
    ASSERT_TRUE(reg.SetValue(kHKeyCurrentUser, "Software\\T", c.what, c.value)) << c.what;
    EXPECT_EQ(reg.GetValue(kHKeyCurrentUser, "software\\t", c.what), c.value) << c.what;
  }
}

// Leading and trailing backslashes are dropped, and creating a\b\c also creates a and a\b. Listing
// a then gives b and B2 but not c, with the case used at creation.
TEST(Registry, KeysHaveAncestorsAndListOnlyDirectChildren) {
  MemorySettingsStore store;
  Registry reg(store);
  ASSERT_TRUE(reg.CreateKey(kHKeyClassesRoot, "\\a\\b\\c\\"));
  ASSERT_TRUE(reg.CreateKey(kHKeyClassesRoot, "a\\B2"));
  EXPECT_TRUE(reg.KeyExists(kHKeyClassesRoot, "A"));
  EXPECT_TRUE(reg.KeyExists(kHKeyClassesRoot, "a\\b"));
  EXPECT_FALSE(reg.KeyExists(kHKeyLocalMachine, "a"));
  EXPECT_EQ(reg.SubKeys(kHKeyClassesRoot, "a"), (std::vector<std::string>{"b", "B2"}));
  EXPECT_EQ(reg.SubKeys(kHKeyClassesRoot, ""), (std::vector<std::string>{"a"}));
  EXPECT_EQ(reg.SubKeys(kHKeyClassesRoot, "nope"), std::nullopt);

  // Deletion has to go from the leaf upwards: a\b can be removed once a\b\c is gone.
  EXPECT_FALSE(reg.DeleteKey(kHKeyClassesRoot, "a\\b")) << "a key with sub-keys stays";
  EXPECT_TRUE(reg.DeleteKey(kHKeyClassesRoot, "a\\b\\c"));
  EXPECT_TRUE(reg.DeleteKey(kHKeyClassesRoot, "a\\b"));
  EXPECT_FALSE(reg.DeleteKey(kHKeyClassesRoot, "a\\b")) << "already gone";
  EXPECT_FALSE(reg.DeleteKey(kHKeyClassesRoot, "")) << "the root itself";
}

TEST(Registry, ValuesListInWritingOrderAndDeleteOneByOne) {
  MemorySettingsStore store;
  Registry reg(store);
  // A missing key gives nullopt, which callers can tell apart from a key that has no values.
  EXPECT_EQ(reg.ValueNames(kHKeyCurrentUser, "k"), std::nullopt);
  reg.SetValue(kHKeyCurrentUser, "k", "b", RegistryValue::Text("1"));
  reg.SetValue(kHKeyCurrentUser, "k", "", RegistryValue::Text("default"));
  reg.SetValue(kHKeyCurrentUser, "k", "a", RegistryValue::Number(2));
  EXPECT_EQ(reg.ValueNames(kHKeyCurrentUser, "k"), (std::vector<std::string>{"b", "", "a"}));
  EXPECT_TRUE(reg.DeleteValue(kHKeyCurrentUser, "k", "B"));
  EXPECT_FALSE(reg.DeleteValue(kHKeyCurrentUser, "k", "b"));
  EXPECT_EQ(reg.GetValue(kHKeyCurrentUser, "k", "b"), std::nullopt);
}

TEST(Registry, RefusesUnknownRootsPathsWithEmptyPartsAndUnknownTypes) {
  MemorySettingsStore store;
  Registry reg(store);
  EXPECT_FALSE(reg.CreateKey(0x12345678, "a"));
  EXPECT_FALSE(reg.CreateKey(kHKeyCurrentUser, "a\\\\b"));
  EXPECT_FALSE(reg.SetValue(kHKeyCurrentUser, "a", "v", RegistryValue::Number(1, 11)));
  // The doubled backslash above also started with a, so this shows that neither refused call left
  // a partial key behind.
  EXPECT_FALSE(reg.KeyExists(kHKeyCurrentUser, "a")) << "a refused write makes no key";
}

TEST(Registry, ExpandsSetVariablesAndKeepsTheRest) {
  ::setenv("PLX_REG_TEST", "/t", 1);
  ::unsetenv("PLX_REG_UNSET");
  EXPECT_EQ(ExpandEnvironmentReferences("%PLX_REG_TEST%\\x"), "/t\\x");
  EXPECT_EQ(ExpandEnvironmentReferences("%PLX_REG_UNSET%\\x"), "%PLX_REG_UNSET%\\x");
  // The first percent sign opens no known variable, so it stays, and the second must still be able
  // to open a reference.
  EXPECT_EQ(ExpandEnvironmentReferences("50% of %PLX_REG_TEST%"), "50% of /t");
  EXPECT_EQ(ExpandEnvironmentReferences("a%b"), "a%b");
  EXPECT_EQ(ExpandEnvironmentReferences("%%"), "%%");
}

TEST(Registry, FileStoreKeepsAFilePerRootAndLosesNoWriteOfTwoWritersAtOnce) {
  const fs::path dir = fs::path(::testing::TempDir()) / "plx_registry_two_writers";
  fs::remove_all(dir);
  FileSettingsStore a(dir), b(dir);
  // A failed ASSERT here ends just this writer's lambda; the names it did not write then show up
  // in the count of 80 below.
  auto writer = [](SettingsStore& store, const std::string& prefix) {
    Registry reg(store);
    for (int i = 0; i < 40; ++i)
      ASSERT_TRUE(reg.SetValue(kHKeyCurrentUser, "Software\\W", prefix + std::to_string(i),
                               RegistryValue::Number(static_cast<std::uint32_t>(i))));
  };
  std::thread t1(writer, std::ref(a), "a"), t2(writer, std::ref(b), "b");
  t1.join();
  t2.join();
  // A new store object has to get all 2 x 40 names from the directory instead of from what a or b
  // may hold in memory.
  FileSettingsStore fresh(dir);
  const auto names = Registry(fresh).ValueNames(kHKeyCurrentUser, "Software\\W");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 80u);
  EXPECT_TRUE(fs::exists(dir / "hkey_current_user.ini"));
  const std::string big(1 << 20, 'x');
  Registry reg(fresh);
  ASSERT_TRUE(reg.SetValue(kHKeyLocalMachine, "Big", "v", RegistryValue::Text(big)));
  // Written through fresh and read through b, so b has to notice a change made after its own last
  // write.
  EXPECT_EQ(Registry(b).GetValue(kHKeyLocalMachine, "big", "V")->text, big);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace plx
