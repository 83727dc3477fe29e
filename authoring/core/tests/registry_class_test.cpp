/*
 * Checks cRegistry over an in-memory store, with a plain plx::Registry on the same store to plant
 * values and inspect what was really written. cRegistry works on a current target: the class,
 * section and value keys and the value type are set first, and later reads, writes and deletes use
 * them. Reading an existing value also sets the value type. Failures come back as an error number,
 * with the wording fetched through TakeErrorInfo.
 */
#include "authoring/core/classes/registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/com/error_info.h"

namespace authoring {
namespace {

constexpr std::int32_t kClassesRoot = static_cast<std::int32_t>(plx::kHKeyClassesRoot);
// The predefined root keys have the top bit set, so as signed 32-bit numbers they turn negative.
// This one is -2147483647, the number that appears in the expected error texts.
constexpr std::int32_t kCurrentUser = static_cast<std::int32_t>(plx::kHKeyCurrentUser);

// Both registry objects are built on store, so it has to be declared before them.
struct Fixture {
  plx::MemorySettingsStore store;
  cRegistry reg{store};
  plx::Registry raw{store};
  Fixture() {
    reg.SetClassKey(kCurrentUser);
    reg.SetSectionKey("Software\\Tessaly");
    reg.SetValueKey("v");
  }
};

TEST(cRegistry, IsCreatedByItsProgId) {
  std::shared_ptr<cRegistry> r;
  EXPECT_TRUE(plx::SUCCEEDED(plx::CreateObject(cRegistry::kProgId, r)));
  EXPECT_NE(r, nullptr);
}

TEST(cRegistry, TextWritesPickTheirTypeByContent) {
  // Content decides the stored type, not the type asked for: a name between two percent signs
  // makes the text expandable. "50%" and "a%b" have a single sign and "%%" has nothing between its
  // signs, so all three stay plain, and "abc" stays plain although type 2 was requested.
  struct Case {
    std::int32_t valueType;
    const char* text;
    std::uint32_t stored;
  } cases[] = {
      {1, "%TEMP%\\x", plx::kRegExpandSz},
      {1, "50%", plx::kRegSz},
      {1, "a%b", plx::kRegSz},
      {1, "%%", plx::kRegSz},
      {2, "abc", plx::kRegSz},
      {2, "%A%", plx::kRegExpandSz},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.reg.SetValueType(c.valueType);
    ASSERT_TRUE(plx::SUCCEEDED(f.reg.SetValue(std::string(c.text)))) << c.text;
    // Read through raw, because cRegistry expands such texts when reading and the point here is
    // the type in the store.
    EXPECT_EQ(f.raw.GetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "v")->type, c.stored)
        << c.text;
  }
}

TEST(cRegistry, ReadsGiveEachTypeAsCallersExpect) {
  Fixture f;
  ::setenv("PLX_CREG_TEST", "/x", 1);
  f.raw.SetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "e",
                 plx::RegistryValue::Text("%PLX_CREG_TEST%/y", plx::kRegExpandSz));
  f.raw.SetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "m",
                 plx::RegistryValue::Strings({"a", "b"}));
  f.raw.SetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "s", plx::RegistryValue::Text(""));
  f.raw.SetValue(plx::kHKeyCurrentUser, "Software\\Tessaly", "b",
                 plx::RegistryValue::Bytes({1, 2}));
  // The expandable text comes back expanded, "%PLX_CREG_TEST%/y" as "/x/y". The list comes back as
  // one string with a null after each item, here four characters; its length is given explicitly
  // because a bare literal would stop at the first null.
  struct Case {
    const char* name;
    RegistryVariant value;
    std::int32_t type;
  } cases[] = {
      {"e", std::string("/x/y"), 2},
      {"m", std::string("a\0b\0", 4), 7},
      {"s", std::string(), 1},
      {"b", std::vector<std::uint8_t>{1, 2}, 3},
  };
  for (const Case& c : cases) {
    f.reg.SetValueKey(c.name);
    // Value has to be read before ValueType, since it is the read that sets the type.
    EXPECT_EQ(f.reg.Value(), c.value) << c.name;
    EXPECT_EQ(f.reg.ValueType(), c.type) << c.name;
  }
}

TEST(cRegistry, DwordsRoundTripAndNonIntegersAreRefused) {
  Fixture f;
  f.reg.SetValueType(5);
  // A negative number shows that the DWORD comes back signed, not as a large positive value.
  ASSERT_TRUE(plx::SUCCEEDED(f.reg.SetValue(std::int32_t{-7})));
  EXPECT_EQ(f.reg.Value(), RegistryVariant(std::int32_t{-7}));
  EXPECT_EQ(f.reg.ValueType(), 4) << "type 5 is written as a plain DWORD";

  f.reg.SetValueType(4);
  // Text is not converted even when it looks like a number, and the refused write names its target
  // and value in the error text.
  EXPECT_EQ(f.reg.SetValue(std::string("12")), kErrRegistryWrite);
  const plx::ErrorInfo e = plx::TakeErrorInfo();
  EXPECT_EQ(e.source, "cRegistry");
  EXPECT_EQ(e.description,
            "Failed to set registry value Key: '-2147483647',Section: 'Software\\Tessaly',Key: "
            "'v' to value: '12'");
  EXPECT_EQ(f.reg.Value(), RegistryVariant(std::int32_t{-7})) << "the old value stays";
}

TEST(cRegistry, MissingValuesGiveTheDefaultAndLeaveTheType) {
  Fixture f;
  f.reg.SetDefault(std::string("dflt"));
  // The type is set to a known number first. Falling back to the default must leave it at 3, so
  // after a missing value ValueType says nothing about the text returned.
  f.reg.SetValueType(3);
  f.reg.SetSectionKey("Nope");
  EXPECT_EQ(f.reg.Value(), RegistryVariant(std::string("dflt")));
  EXPECT_EQ(f.reg.ValueType(), 3);
}

TEST(cRegistry, FailedWritesRaiseTheirNumbers) {
  Fixture f;
  f.reg.SetValueType(0);
  EXPECT_EQ(f.reg.SetValue(std::string("x")), kErrRegistryWrite);
  plx::TakeErrorInfo();
  // Text does not fit type 3, the type of byte values. This failure has another number than type 0
  // above and an empty description.
  f.reg.SetValueType(3);
  EXPECT_EQ(f.reg.SetValue(std::string("x")), kErrRegistry);
  EXPECT_EQ(plx::TakeErrorInfo().description, "");
  // Not one of the predefined roots, so the key cannot be created.
  f.reg.SetClassKey(12345);
  EXPECT_EQ(f.reg.CreateKey(), kErrRegistry);
  EXPECT_EQ(plx::TakeErrorInfo().description, "Failed to create registry Key: 'Software\\Tessaly");
  f.reg.SetClassKey(kCurrentUser);
  EXPECT_EQ(f.reg.DeleteValue(), kErrRegistry) << "the failed writes made the key, not the value";
  EXPECT_EQ(plx::TakeErrorInfo().description,
            "Failed to delete registry Key: '-2147483647',Section: 'Software\\Tessaly',Key: 'v");
  // This section was never created, so deletion already fails on opening the key and the wording
  // differs from that for a missing value.
  f.reg.SetSectionKey("Other");
  EXPECT_EQ(f.reg.DeleteValue(), kErrRegistry);
  EXPECT_EQ(plx::TakeErrorInfo().description,
            "Failed to open key '-2147483647',Section: 'Other' for delete access");
}

TEST(cRegistry, EnumeratesValuesAndSubKeys) {
  Fixture f;
  f.reg.SetValueType(1);
  f.reg.SetValueKey("a");
  f.reg.SetValue(std::string("1"));
  f.reg.SetValueKey("b");
  f.reg.SetValue(std::string("2"));
  f.raw.CreateKey(plx::kHKeyCurrentUser, "Software\\Tessaly\\Sub");
  // The old entry and the count of -1 show that the call replaces both outputs and does not
  // append.
  std::vector<std::string> names{"stale"};
  std::int32_t count = -1;
  EXPECT_TRUE(f.reg.EnumerateValues(names, count));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(plx::SUCCEEDED(f.reg.EnumerateSections(names, count)));
  EXPECT_EQ(names, (std::vector<std::string>{"Sub"}));
  f.reg.SetSectionKey("Missing");
  // A missing section is not an error: the call succeeds and reports zero values.
  EXPECT_TRUE(f.reg.EnumerateValues(names, count));
  EXPECT_EQ(count, 0);
}

TEST(cRegistry, RegistersAFileTypeWithQuotedCommands) {
  Fixture f;
  ExeAssociation a;
  // Leading and trailing blanks and a lone opening quote must all be removed before the path is
  // quoted again, giving "/opt/t/plexivo" with exactly one pair of quotes in each command.
  a.exePath = "  \"/opt/t/plexivo  ";
  a.className = "Plexivo.Project";
  a.classDescription = "Plexivo project";
  a.association = "plx";
  a.supportPrint = true;
  a.supportInstall = true;
  a.defaultIconIndex = 0;
  ASSERT_TRUE(plx::SUCCEEDED(f.reg.CreateEXEAssociation(a)));
  // Reads the value with the empty name, which is the key's default value.
  auto text = [&](const char* key) { return f.raw.GetValue(plx::kHKeyClassesRoot, key, "")->text; };
  EXPECT_EQ(text(".plx"), "Plexivo.Project");
  EXPECT_EQ(text("Plexivo.Project"), "Plexivo project");
  EXPECT_EQ(text("Plexivo.Project\\shell\\open"), "&Open");
  EXPECT_EQ(text("Plexivo.Project\\shell\\open\\command"), "\"/opt/t/plexivo\" \"%1\"");
  EXPECT_EQ(text("Plexivo.Project\\shell\\print\\command"), "\"/opt/t/plexivo\" /p \"%1\"");
  EXPECT_EQ(text("Plexivo.Project\\shell\\add"), "&Install plx");
  EXPECT_EQ(text("Plexivo.Project\\DefaultIcon"), "\"/opt/t/plexivo\",0");
  // Support for this verb was never requested in the structure, so its key must not appear.
  EXPECT_FALSE(f.raw.KeyExists(plx::kHKeyClassesRoot, "Plexivo.Project\\shell\\new"));
  // The call leaves the object pointing at the classes root, although the fixture had chosen the
  // current user. The extra verbs below are written under that root as well.
  EXPECT_EQ(f.reg.ClassKey(), kClassesRoot);

  EXPECT_TRUE(plx::SUCCEEDED(f.reg.CreateAdditionalEXEAssociations(
      "Plexivo.Project", {"play", "&Play", "\"/opt/t/plexivo\" view \"%1\""})));
  EXPECT_EQ(text("Plexivo.Project\\shell\\play"), "&Play");
  EXPECT_EQ(text("Plexivo.Project\\shell\\play\\command"), "\"/opt/t/plexivo\" view \"%1\"");
}

TEST(cRegistry, AdditionalAssociationsRefuseBadListsAndUnknownClasses) {
  Fixture f;
  f.reg.SetClassKey(kClassesRoot);
  // The list is read in threes, as verb, menu text and command, so two items are refused.
  EXPECT_EQ(f.reg.CreateAdditionalEXEAssociations("X", {"a", "b"}), kErrRegistryTriples);
  plx::TakeErrorInfo();
  // The list is complete this time but the class has no key yet. The refusal must come before any
  // write, as the last check confirms.
  EXPECT_EQ(f.reg.CreateAdditionalEXEAssociations("X", {"a", "b", "c"}), kErrRegistryNoClass);
  EXPECT_EQ(plx::TakeErrorInfo().description,
            "Error - attempt to create additional associations before class defined.");
  EXPECT_FALSE(f.raw.KeyExists(plx::kHKeyClassesRoot, "X"));
}

}  // namespace
}  // namespace authoring
