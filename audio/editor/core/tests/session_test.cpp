// The editing run: start-up figures and folders, the editor's settings file,
// and the command line.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/editor/core/editor_settings.h"
#include "audio/editor/core/session.h"
#include "audio/editor/core/tests/editor_fixture.h"

namespace audio::editor::testing {
namespace {

class SessionTest : public EditorTest {};

TEST(CommandLine, EmbeddingInAnyCaseServesTheCallerClass) {
  // Blanks around the text and the case of the switch must not matter, so the padded upper-case
  // form counts as the flag.
  EXPECT_EQ(ParseCommandLine("  -EMBEDDING ").kind, CommandText::Kind::Embedding);
  EXPECT_EQ(ParseCommandLine("", {"-Embedding"}).kind, CommandText::Kind::Embedding);
  EXPECT_EQ(ParseCommandLine("", {}).kind, CommandText::Kind::Empty);
  EXPECT_EQ(ParseCommandLine("   ", {" "}).kind, CommandText::Kind::Empty);
  // The words of the argument list are joined by one space, so an unquoted path with a space in it
  // comes back whole.
  const CommandText project = ParseCommandLine("", {"/home/a/My", "Deck.ini"});
  EXPECT_EQ(project.kind, CommandText::Kind::Project);
  EXPECT_EQ(project.text, "/home/a/My Deck.ini");
  // Text in the first argument wins over the word list. It loses its outer blanks, but its quotes
  // stay.
  EXPECT_EQ(ParseCommandLine(" \"x.ini\" ", {"other"}).text, "\"x.ini\"");
}

TEST_F(SessionTest, StartWritesItsFiguresAndMakesAPrivateWorkFolderUnderTmpDir0) {
  auto s = NewSession();
  ASSERT_TRUE(s);
  const fs::path work = s->EditorWorkFolder();
  EXPECT_EQ(work.parent_path(), root());
  // rfind with a start of 0 can match only at the front, so a result of 0 means the name begins
  // with "fm".
  EXPECT_EQ(work.filename().string().rfind("fm", 0), 0u);
  // The mask drops set-group-id and similar bits a folder may inherit; what is left must be
  // exactly read, write and search for the owner.
  EXPECT_EQ(fs::status(work).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(settings_.GetSetting(kEditorSettingsApp, "General", "InstalledPath"),
            plx::ProgramDir().string());
  EXPECT_FALSE(settings_.GetSetting(kEditorSettingsApp, "General", "FreeHardDisk").empty());
  EXPECT_GT(std::stoull(settings_.GetSetting(kEditorSettingsApp, "General", "PhyMemorySz")), 0u);
  EXPECT_FALSE(settings_.GetSetting(kEditorSettingsApp, "General", "PhyMemoryLoad").empty());
  EXPECT_EQ(s->MemorySizeToUse(), 10'000'000);
  // Two editors never share a work folder.
  auto other = NewSession();
  EXPECT_NE(other->EditorWorkFolder(), work);
  // Closing one session removes its own folder while the other session, still open, keeps its
  // folder.
  s->Close();
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(other->EditorWorkFolder()));
}

TEST_F(SessionTest, AMissingTmpDir0FallsBackToTheTemporaryFolder) {
  // "nowhere" is never created. The setting has to be saved before NewSession, because the work
  // folder is chosen as the session starts.
  settings_.SaveSetting(kEditorSettingsApp, "General", "TmpDir0",
                        (dir_.path() / "nowhere").string());
  auto s = NewSession();
  ASSERT_TRUE(s);
  EXPECT_NE(s->EditorWorkFolder().parent_path(), dir_.path() / "nowhere");
  EXPECT_TRUE(fs::is_directory(s->EditorWorkFolder()));
}

TEST_F(SessionTest, TheLoopSwitchIsOnOnlyForOne) {
  struct Case {
    const char* value;
    bool on;
  } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    // "2" and "yes" show that the switch compares with "1" and does not take any non-zero or
    // non-empty text as on.
    settings_.SaveSetting(kEditorSettingsApp, "Setting", "LoopOn", c.value);
    EXPECT_EQ(NewSession()->LoopOn(), c.on) << c.value;
  }
  EditorSettings settings(&settings_);
  settings.SetLoopOn(true);
  EXPECT_EQ(settings_.GetSetting(kEditorSettingsApp, "Setting", "LoopOn"), "1");
}

TEST_F(SessionTest, SettingsReadGeneralForAnEmptySectionAndAreCutToNinetyNine) {
  EditorSettings settings(&settings_);
  settings.Write("", "ChangeVol", "90");
  EXPECT_EQ(settings.Read("General", "ChangeVol", "150"), "90");
  settings.Write("General", "END", "end");
  // The empty key reads what was written under "END", just as the empty section reads "General";
  // the default "x" is not used.
  EXPECT_EQ(settings.Read("", "", "x"), "end");
  settings.Write("Path", "Last Wave Dir", std::string(120, 'a'));
  EXPECT_EQ(settings.Read("Path", "Last Wave Dir", ""), std::string(99, 'a'));
}

TEST(EditorSettingsFile, LivesInTheUsersConfigFolder) {
  plx::TempDir config("config");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // the pointer serves only to tell an unset variable from an empty one.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  plx::FileSettingsStore store(plx::FileSettingsStore::DefaultFolder());
  EditorSettings settings(&store);
  settings.Write("General", "SilceDur", "3");
  // The environment is restored before the checks, as a failing ASSERT_TRUE leaves the function at
  // once and would pass the temporary folder on to later tests.
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  const fs::path file = config.path() / "tessaly-plexivo" / "tessalyaudio.ini";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_NE(ReadAll(file).find("SilceDur=3"), std::string::npos);
}

}  // namespace
}  // namespace audio::editor::testing
