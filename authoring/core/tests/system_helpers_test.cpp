/*
 * Checks the folder memory of the open dialog, registry text lookup, random names and master
 * template matching. The dialog test runs on a scripted prompter: an answer is queued before the
 * call that takes it, and Questions() afterwards shows what was asked. The registry test points
 * the default store at a local one, because GetRegistryString is given no store.
 */
#include "authoring/core/system_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "authoring/core/file_helpers.h"
#include "authoring/core/testing/author_world.h"
#include "platform/base/names.h"
#include "platform/base/paths.h"
#include "platform/registry/registry.h"
#include "platform/ui/scripted_prompter.h"

namespace authoring {
namespace {

namespace fs = std::filesystem;

std::string LastImport(plx::SettingsStore& s) {
  return s.GetSetting(plx::names::kApp, plx::names::section::kOptions, "LastImportFolder", "");
}

TEST(ShowOpenDialog, RemembersTheFolderOfTheChosenFilesAndStartsThereNextTime) {
  authoring::testing::AuthorWorld world("open-dialog");
  auto& [dir, settings, prompter] = world;
  fs::create_directories(dir.path() / "Audio" / "Set");
  prompter.Queue(plx::PromptAnswer::Paths(
      {dir.path() / "Audio" / "Set" / "a.wav", dir.path() / "Audio" / "Set" / "b.wav"}));
  OpenDialogRequest several;
  several.multiSelect = true;
  const auto chosen = ShowOpenDialog(several, prompter, settings);
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(LastImport(settings), (dir.path() / "Audio" / "Set").string())
      << "the files' own folder, not its parent";
  // The request names no filter, so the *.wav pattern is a default.
  EXPECT_EQ(prompter.Questions()[0].file.filters.at(0).patterns, std::vector<std::string>{"*.wav"});

  // A cancelled dialog still starts in the remembered folder, yet must not overwrite or clear the
  // setting.
  prompter.Queue(plx::PromptAnswer::Cancel());
  EXPECT_TRUE(ShowOpenDialog({}, prompter, settings).empty());
  EXPECT_EQ(prompter.Questions()[1].file.initialFolder, dir.path() / "Audio" / "Set");
  EXPECT_EQ(LastImport(settings), (dir.path() / "Audio" / "Set").string()) << "unchanged";

  // The setting still names Audio/Set; only the folder on disk goes, which forces the fallback.
  fs::remove_all(dir.path() / "Audio");
  prompter.Queue(plx::PromptAnswer::Cancel());
  ShowOpenDialog({}, prompter, settings);
  EXPECT_EQ(prompter.Questions()[2].file.initialFolder,
            fs::path(GetSpecialFolderPath(kFolderPersonal)))
      << "a remembered folder that is gone: the documents folder";
}

TEST(GetRegistryString, GivesTextsWithExpandableOnesExpanded) {
  plx::MemorySettingsStore store;
  plx::SetDefaultRegistryStore(&store);
  plx::Registry reg(store);
  ::setenv("PLX_SYS_TEST", "/opt", 1);
  // Written under a lower-case key and read below as Software\T, so the lookup has to ignore case.
  reg.SetValue(plx::kHKeyLocalMachine, "software\\t", "s", plx::RegistryValue::Text("plain"));
  reg.SetValue(plx::kHKeyLocalMachine, "software\\t", "e",
               plx::RegistryValue::Text("%PLX_SYS_TEST%/x", plx::kRegExpandSz));
  // A number is not turned into text: 5 reads as "", the same as a missing value.
  reg.SetValue(plx::kHKeyLocalMachine, "software\\t", "d", plx::RegistryValue::Number(5));
  EXPECT_EQ(GetRegistryString(plx::kHKeyLocalMachine, "Software\\T", "s"), "plain");
  EXPECT_EQ(GetRegistryString(plx::kHKeyLocalMachine, "Software\\T", "e"), "/opt/x");
  EXPECT_EQ(GetRegistryString(plx::kHKeyLocalMachine, "Software\\T", "d"), "");
  EXPECT_EQ(GetRegistryString(plx::kHKeyLocalMachine, "Software\\T", "none"), "");
  // The store is a local, so the default must let go of it before it is destroyed.
  plx::SetDefaultRegistryStore(nullptr);
}

TEST(GetRandomString, DrawsFromTheSixtyTwoSymbolsAndDiffersWithinOneTick) {
  EXPECT_EQ(GetRandomString(0), "");
  EXPECT_EQ(GetRandomString(-3), "");
  const std::string a = GetRandomString(16), b = GetRandomString(16);
  EXPECT_EQ(a.size(), 16u);
  EXPECT_NE(a, b) << "two calls in the same instant give two names";
  // In the C locale isalnum accepts 26 + 26 + 10 = 62 symbols; the cast keeps a negative char out
  // of it.
  for (char c : a) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
  plx::SeededRandom seeded(7);
  EXPECT_EQ(GetRandomString(8, seeded).size(), 8u);
}

TEST(IsMasterTemplate, KnowsTheFourInAnyCaseAndNothingElse) {
  EXPECT_TRUE(IsMasterTemplate("Tradeshow LOOP"));
  EXPECT_TRUE(IsMasterTemplate("corporate communications"));
  EXPECT_TRUE(IsMasterTemplate("E-Learning Course (Multi-Level)"));
  // Case is ignored but the whole text must match: one trailing blank is enough to fail.
  EXPECT_FALSE(IsMasterTemplate("tradeshow loop "));
  EXPECT_FALSE(IsMasterTemplate("Default"));
}

}  // namespace
}  // namespace authoring
